/*
 * Writes table rows as one SpreadsheetML workbook, in which each part of a split export is a
 * worksheet of the same file. The first NextPart opens the file and writes the preamble; later
 * calls end the current worksheet and start another, and Close ends the last one and the workbook.
 * Rows go through WriteCells, which builds a whole row in m_buffer before writing it. Cell types
 * are only proposals: a text that does not fit its type is written as a string.
 */
#include "controller/recording/export/writers/jvspreadsheetmlwriter.h"

#include "controller/recording/export/settings/jvexportsettings.h"

#include <cstdio>

namespace yrk
{

namespace
{

// The cells refer to the style IDs "h", "d", "t" and "ts" by name, so an ID renamed here must be
// renamed there too. The text stops inside the open Workbook element, which Close ends.
const char* const kPreamble =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<?mso-application progid=\"Excel.Sheet\"?>\n"
    "<Workbook\n"
    "xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"\n"
    "xmlns:o=\"urn:schemas-microsoft-com:office:office\"\n"
    "xmlns:x=\"urn:schemas-microsoft-com:office:excel\"\n"
    "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"\n"
    "xmlns:html=\"http://www.w3.org/TR/REC-html40\">\n"
    "<DocumentProperties xmlns=\"urn:schemas-microsoft-com:office:office\">\n"
    "<Author>Juvano</Author>\n"
    "<Created>2007-03-15T23:04:04Z</Created>\n"
    "<Company>YRK HALVEK</Company>\n"
    "</DocumentProperties>\n"
    "<Styles>\n"
    "<Style ss:ID=\"Default\" ss:Name=\"Normal\">\n"
    "<Alignment ss:Vertical=\"Bottom\" />\n"
    "<Borders />\n"
    "<Font />\n"
    "<Interior />\n"
    "<NumberFormat ss:Format=\"###.#####E+#\"/>\n"
    "<Protection />\n"
    "</Style>\n"
    "<Style ss:ID=\"h\">\n"
    "<Font x:Family=\"Swiss\" ss:Bold=\"1\" />\n"
    "</Style>\n"
    "<Style ss:ID=\"d\">\n"
    "<NumberFormat ss:Format=\"Short Date\"/></Style>\n"
    "<Style ss:ID=\"t\">\n"
    "<NumberFormat ss:Format=\"hh:mm:ss\"/></Style>\n"
    "<Style ss:ID=\"ts\">\n"
    "<NumberFormat ss:Format=\"0\"/></Style>\n"
    "<Style ss:ID=\"n\">\n"
    "<NumberFormat ss:Format=\"###.#####E+#\"/></Style>\n"
    "</Styles>";

const char* const kHeading = "ss:StyleID=\"h\"";

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Digits, "-", digits, "-", digits: a date as the value texts write one (with "/" turned).
bool IsDate(std::string_view text)
{
    // Each round takes one run of digits and, after the first two, a "-". "2024-03-15" passes;
    // "2024-03" and "2024-03-15 10:00" do not, the latter because text is left over at the end.
    size_t i = 0;
    for (int field = 0; field < 3; ++field)
    {
        const size_t start = i;
        while (i < text.size() && IsDigit(text[i]))
        {
            ++i;
        }
        if (i == start)
        {
            return false;
        }
        if (field < 2)
        {
            if (i >= text.size() || text[i] != '-')
            {
                return false;
            }
            ++i;
        }
    }
    return i == text.size();
}

// The length of the valid UTF-8 sequence at p of a character XML 1.0 can hold, or 0.
size_t XmlCharLength(const unsigned char* p, const unsigned char* end)
{
    // The lead byte gives the length and the first bits of the code. 0xC0, 0xC1 and anything above
    // 0xF4 cannot start a valid sequence, nor can a continuation byte.
    const unsigned char c = p[0];
    size_t n = 0;
    uint32_t code = 0;
    if (c >= 0xC2 && c <= 0xDF)
    {
        n = 2;
        code = c & 0x1Fu;
    }
    else if (c >= 0xE0 && c <= 0xEF)
    {
        n = 3;
        code = c & 0x0Fu;
    }
    else if (c >= 0xF0 && c <= 0xF4)
    {
        n = 4;
        code = c & 0x07u;
    }
    else
    {
        return 0;
    }
    if (static_cast<size_t>(end - p) < n)
    {
        return 0;
    }
    for (size_t k = 1; k < n; ++k)
    {
        if ((p[k] & 0xC0u) != 0x80u)
        {
            return 0;
        }
        // Each continuation byte adds six bits: E2 82 AC starts with 0x2, becomes 0x82 and ends as
        // 0x20AC.
        code = (code << 6) | (p[k] & 0x3Fu);
    }
    // The smallest code that needs n bytes; a lower one is an overlong form and is refused, as are
    // surrogates and the two noncharacters XML 1.0 excludes.
    const uint32_t least = n == 2 ? 0x80u : n == 3 ? 0x800u : 0x10000u;
    if (code < least || code > 0x10FFFFu || (code >= 0xD800u && code <= 0xDFFFu) ||
        code == 0xFFFEu || code == 0xFFFFu)
    {
        return 0;
    }
    return n;
}

} // namespace

void JVSpreadsheetMLWriter::AppendEscaped(std::string& out, std::string_view text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end)
    {
        const unsigned char c = *p;
        if (c < 0x80)
        {
            switch (c)
            {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\r':
                // Written as a reference because an XML parser turns a literal carriage return
                // into a line feed.
                out += "&#13;";
                break;
            case '\t':
            case '\n':
                out += static_cast<char>(c);
                break;
            default:
                // The remaining control characters cannot appear in XML 1.0, not even as
                // references, so they are dropped.
                if (c >= 0x20)
                {
                    out += static_cast<char>(c);
                }
                break;
            }
            ++p;
            continue;
        }
        const size_t n = XmlCharLength(p, end);
        if (n == 0)
        {
            ++p; // not a character XML can carry: left out
            continue;
        }
        out.append(reinterpret_cast<const char*>(p), n);
        p += n;
    }
}

// Accepts an optional "-", digits with at most one period, and an optional exponent, over the
// whole text. "5.", ".5" and "-1.2E+3" pass; "+5", ".", "1E" and a text with blanks do not.
bool JVSpreadsheetMLWriter::IsNumber(std::string_view text)
{
    size_t i = 0;
    const size_t n = text.size();
    if (i < n && text[i] == '-')
    {
        ++i;
    }
    size_t digits = 0;
    while (i < n && IsDigit(text[i]))
    {
        ++i;
        ++digits;
    }
    if (i < n && text[i] == '.')
    {
        ++i;
        while (i < n && IsDigit(text[i]))
        {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
    {
        return false;
    }
    if (i < n && (text[i] == 'E' || text[i] == 'e'))
    {
        ++i;
        if (i < n && (text[i] == '-' || text[i] == '+'))
        {
            ++i;
        }
        const size_t start = i;
        while (i < n && IsDigit(text[i]))
        {
            ++i;
        }
        if (i == start)
        {
            return false;
        }
    }
    return i == n;
}

bool JVSpreadsheetMLWriter::Open(const std::string& path)
{
    // A second call must not write the preamble again in the middle of the workbook.
    if (IsOpen())
    {
        return true;
    }
    return JVTableWriterBase::Open(path) &&
           WriteBytes(kPreamble, std::char_traits<char>::length(kPreamble)) == RowWritten;
}

int JVSpreadsheetMLWriter::Close()
{
    if (IsOpen())
    {
        // The counts here and in EndPart are the exact lengths of the literals and must change
        // with them. If the end cannot be written, the incomplete workbook goes to Discard instead
        // of the normal close.
        if (EndPart() != 0 || WriteBytes("</Workbook>", 11) != RowWritten)
        {
            Discard();
            return Failed;
        }
    }
    return JVTableWriterBase::Close();
}

int JVSpreadsheetMLWriter::NextPart()
{
    // m_partNo is still 0 only before the first worksheet, so the file is opened once and there is
    // no earlier worksheet to end.
    if (m_partNo != 0)
    {
        const int ended = EndPart();
        if (ended != 0)
        {
            return ended;
        }
        m_rowsInPart = 0;
    }
    else if (!Open(m_fileName))
    {
        return Failed;
    }
    char start[64];
    // The number is used before it is raised, so the worksheets are named "export 00000", "export
    // 00001" and so on.
    std::snprintf(start, sizeof start, "<Worksheet ss:Name=\"export %05u\">\n<Table>\n", m_partNo);
    if (WriteBytes(start, std::char_traits<char>::length(start)) != RowWritten)
    {
        return Failed;
    }
    ++m_partNo;
    return 0;
}

int JVSpreadsheetMLWriter::EndPart()
{
    const int result = WriteBytes("</Table></Worksheet>\n", 21);
    return result == RowWritten ? 0 : result == NoFile ? NoFile : Failed;
}

int JVSpreadsheetMLWriter::WriteRow(const JVTextRow& texts)
{
    return WriteCells(texts, "", nullptr);
}

int JVSpreadsheetMLWriter::WriteHeaderRow(const JVTextRow& texts)
{
    return WriteCells(texts, kHeading, nullptr);
}

int JVSpreadsheetMLWriter::WriteTypedRow(const JVTextRow& texts, const std::vector<int32_t>& types)
{
    return WriteCells(texts, "", &types);
}

int JVSpreadsheetMLWriter::WriteCells(const JVTextRow& texts, const char* style,
                                      const std::vector<int32_t>* types)
{
    if (!IsOpen())
    {
        return HasFailed() ? Failed : NoFile;
    }
    if (texts.empty())
    {
        return RowWritten;
    }
    // Tested before anything is built or written, so the same row can be passed again after
    // NextPart. Header rows count towards the limit as well.
    if (m_rowsInPart >= m_maxNumRows)
    {
        return PartFull;
    }
    m_buffer.clear();
    m_buffer.reserve(100 * texts.size());
    m_buffer += "<Row>";
    for (size_t i = 0; i < texts.size(); ++i)
    {
        if (types)
        {
            // A column beyond the end of the type list gets type 0, which takes the default case:
            // a number if it reads as one, otherwise a string.
            AppendTypedCell(texts[i], i < types->size() ? (*types)[i] : 0);
            continue;
        }
        m_buffer += "<Cell ";
        m_buffer += style;
        m_buffer += "><Data ss:Type=\"String\">";
        AppendEscaped(m_buffer, texts[i]);
        m_buffer += "</Data></Cell>";
    }
    m_buffer += "</Row>\n";
    const int result = WriteBytes(m_buffer);
    if (result == RowWritten)
    {
        ++m_rowsInPart;
    }
    return result;
}

void JVSpreadsheetMLWriter::AppendTypedCell(std::string_view text, int32_t type)
{
    // The values index the names array below, so both must keep the same order.
    enum Kind
    {
        Number,
        String,
        DateTime
    };
    Kind kind = Number;
    const char* style = "";
    switch (type)
    {
    case 2:
        break;
    case 9:
        kind = String;
        break;
    case 5:
    case 7:
    case 12:
        kind = String;
        style = "ss:StyleID=\"t\"";
        break;
    case 1:
        style = "ss:StyleID=\"ts\"";
        break;
    case 8:
        // Bits, least significant first: "000001" is no number and keeps its zeros.
        kind = String;
        break;
    case 3:
    case 6:
    case 11:
        kind = DateTime;
        style = "ss:StyleID=\"d\"";
        break;
    default:
        break;
    }
    m_buffer += "<Cell ";
    m_buffer += style;
    // Tested before the type is considered, so a text such as "---" becomes an error cell in any
    // column. "-5" and "1E-5" are not caught, as their "-" stands elsewhere.
    if (text.size() >= 2 && text[1] == '-')
    {
        m_buffer += "><Data ss:Type=\"Error\">#N/A</Data></Cell>";
        return;
    }
    std::string_view content = text;
    if (kind == Number)
    {
        // SpreadsheetML numbers need a period: with a comma as separator "3,14" is stored as
        // "3.14". If the result is still no number, as with "1,2,3", the text goes out unchanged
        // as a string.
        if (m_decimalSeparator != '.' && text.find(m_decimalSeparator) != std::string_view::npos)
        {
            m_work.assign(text.data(), text.size());
            for (char& c : m_work)
            {
                if (c == m_decimalSeparator)
                {
                    c = '.';
                }
            }
            content = m_work;
        }
        if (!IsNumber(content))
        {
            kind = String;
            content = text;
        }
    }
    else if (kind == DateTime)
    {
        m_work.assign(text.data(), text.size());
        for (char& c : m_work)
        {
            if (c == '/')
            {
                c = '-';
            }
        }
        if (IsDate(m_work))
        {
            // A date alone reads as day 0 of the spreadsheet's calendar: the time makes it one.
            m_work += "T00:00:00.000";
            content = m_work;
        }
        else
        {
            kind = String;
        }
    }
    static const char* const names[] = {"Number", "String", "DateTime"};
    m_buffer += "><Data ss:Type=\"";
    m_buffer += names[kind];
    m_buffer += "\">";
    AppendEscaped(m_buffer, content);
    m_buffer += "</Data></Cell>";
}

bool JVSpreadsheetMLWriter::LoadSettings(const tinyxml2::XMLElement* element)
{
    // Falls back to the period when the key is missing, so that a separator from an earlier load
    // does not stay in force.
    if (!GetXmlAttribute(element, exportkey::DecimalSeparator, &m_decimalSeparator))
    {
        m_decimalSeparator = '.';
    }
    return JVTableWriterBase::LoadSettings(element);
}

} // namespace yrk
