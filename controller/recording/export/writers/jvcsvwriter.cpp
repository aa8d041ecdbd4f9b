#include "controller/recording/export/writers/jvcsvwriter.h"

#include "controller/recording/export/settings/jvexportsettings.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace yrk
{

int JVCSVWriter::NextPart()
{
    ++m_partNo;
    const std::string name = HasLimit() ? PartName(m_fileName, m_partNo) : m_fileName;
    return Open(name) ? 0 : Failed;
}

namespace
{

// The bytes that make a field quoted: the separator, the double quote, CR and LF.
std::array<bool, 256> SpecialBytes(char separator)
{
    std::array<bool, 256> special{};
    special[static_cast<uint8_t>(separator)] = true;
    special[static_cast<uint8_t>('"')] = true;
    special[static_cast<uint8_t>('\r')] = true;
    special[static_cast<uint8_t>('\n')] = true;
    return special;
}

// The field at p, quoted where it has to be; the end of what was written. There must be room
// for twice the text and two quotes. A plain field is copied and checked in one pass.
char* PutField(char* p, std::string_view text, const std::array<bool, 256>& special)
{
    const char* s = text.data();
    const size_t n = text.size();
    size_t i = 0;
    for (; i < n; ++i)
    {
        const char c = s[i];
        if (special[static_cast<uint8_t>(c)])
        {
            break;
        }
        p[i] = c;
    }
    if (i == n)
    {
        return p + n;
    }
    *p++ = '"';
    for (const char c : text)
    {
        if (c == '"')
        {
            *p++ = '"';
        }
        *p++ = c;
    }
    *p++ = '"';
    return p;
}

} // namespace

void JVCSVWriter::AppendField(std::string& line, std::string_view text, char separator)
{
    const size_t at = line.size();
    line.resize(at + 2 * text.size() + 2);
    char* end = PutField(&line[at], text, SpecialBytes(separator));
    line.resize(static_cast<size_t>(end - line.data()));
}

int JVCSVWriter::WriteTypedRow(const JVTextRow& texts, const std::vector<int32_t>& types)
{
    if (!IsOpen())
    {
        return HasFailed() ? Failed : NoFile;
    }
    if (texts.empty())
    {
        return RowWritten;
    }
    if (m_rowsInPart >= m_maxNumRows)
    {
        return PartFull;
    }
    // The line is built in place: room for every text quoted, the separators and the line feed;
    // the buffer only ever grows, so a row costs no allocation once the first rows are done.
    size_t room = texts.size() + 1;
    room += 2 * texts.TextBytes() + 2 * texts.size();
    room = std::max(room, 20 * texts.size());
    if (m_line.size() < room)
    {
        m_line.resize(room);
    }
    char* const begin = &m_line[0];
    char* p = begin;
    for (size_t i = 0; i < texts.size(); ++i)
    {
        if (i > 0)
        {
            *p++ = m_separator;
        }
        p = PutField(p, texts[i], m_special);
    }
    *p++ = '\n';
    const size_t length = static_cast<size_t>(p - begin);
    if (m_maxFileSize != NoSizeLimit && FilePosition() + length > m_maxFileSize)
    {
        return FileFull;
    }
    const int result = WriteBytes(begin, length);
    if (result == RowWritten)
    {
        ++m_rowsInPart;
    }
    return result;
}

void JVCSVWriter::SaveSettings(tinyxml2::XMLElement* element) const
{
    JVTableWriterBase::SaveSettings(element);
    SetXmlAttribute(element, exportkey::CsvSeparator, m_separator);
}

JVCSVWriter::JVCSVWriter() : m_special(SpecialBytes(m_separator))
{
}

bool JVCSVWriter::LoadSettings(const tinyxml2::XMLElement* element)
{
    if (!GetXmlAttribute(element, exportkey::CsvSeparator, &m_separator))
    {
        m_separator = ';';
    }
    m_special = SpecialBytes(m_separator);
    return JVTableWriterBase::LoadSettings(element);
}

} // namespace yrk
