// Text for the PDF core fonts: UTF-8 in, WinAnsi (Windows code page 1252) bytes out.
#pragma once

#include <string>

namespace yrk
{

// Every character of the UTF-8 text as one WinAnsi byte. Characters the code page does not
// have, and malformed UTF-8 sequences, become "?"; "\r" is dropped, "\t" and the other control
// characters but "\n" become a blank, so that a text from anywhere prints as one flow of glyphs.
std::string ToWinAnsi(const std::string& utf8);

// The WinAnsi byte of one Unicode code point, or 0 when the code page has none.
unsigned char WinAnsiByte(char32_t codePoint);

} // namespace yrk
