// Word wrap of one log entry for the log window: where its display lines end.
#pragma once

#include <wx/string.h>

#include <vector>

namespace yrk
{

struct JVLogWrap
{
    // Lengths of the display lines except the last, which is the rest of the text.
    std::vector<size_t> lengths;
    // Height of the entry in pixels.
    int height = 0;
};

// Lines break after a blank, ",", ";" or a newline once a line would exceed maxChars characters;
// a newline always ends its line. A word longer than a line is not split: it goes below an empty
// line. lineHeight is the font's character height.
JVLogWrap WrapLogText(const wxString& text, int maxChars, int lineHeight);

// Characters per line for a client width and a character width.
inline int LogCharsPerLine(int clientWidth, int charWidth)
{
    return (clientWidth >= 10 && charWidth > 0) ? (clientWidth - 10) / charWidth : 0;
}

} // namespace yrk
