/*
 * Splits a text into display lines in one pass, remembering the position behind the last break
 * character, and adds up the entry's height as it goes.
 */
#include "controller/app/core/startup/jvlogwrap.h"

namespace yrk
{

JVLogWrap WrapLogText(const wxString& text, int maxChars, int lineHeight)
{
    JVLogWrap wrap;
    const size_t m = maxChars > 0 ? static_cast<size_t>(maxChars) : 0;
    size_t start = 0, lastBreak = 0;
    int h = 2;
    size_t p = 0;
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it, ++p)
    {
        const wxUniChar c = *it;
        if (c != ' ' && c != ',' && c != ';' && c != '\n')
        {
            continue;
        }
        if (p - start > m)
        {
            wrap.lengths.push_back(lastBreak - start);
            start = lastBreak;
            h += lineHeight + 2;
        }
        else if (c == '\n')
        {
            wrap.lengths.push_back(p - start + 1);
            start = p + 1;
            h += lineHeight + 2;
        }
        lastBreak = p + 1;
    }
    if (p - start > m)
    {
        // With maxChars 5, "ab cd ef" is 8 long at the end and lastBreak is 6, so lengths is {6}
        // and "ef" is the rest. With lineHeight 10 the height is 2 + 12 + 12 = 26.
        wrap.lengths.push_back(lastBreak - start);
        h += lineHeight + 2;
    }
    wrap.height = h + lineHeight + 2;
    return wrap;
}

} // namespace yrk
