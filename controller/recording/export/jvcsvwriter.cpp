/*
 * Writes table rows as lines of separated text, split into numbered files when a limit is set.
 * NextPart opens a file, after which WriteTypedRow builds each line in m_line, using AppendField
 * for the quoting, and checks the limits before any byte goes out. A row refused as PartFull or
 * FileFull has not been written, so it can be offered again after the next NextPart.
 */
#include "controller/recording/export/jvcsvwriter.h"

#include "controller/recording/export/jvexportsettings.h"

#include <cstring>

namespace yrk
{

int JVCSVWriter::NextPart()
{
    ++m_partNo;
    const std::string name = HasLimit() ? PartName(m_fileName, m_partNo) : m_fileName;
    return Open(name) ? 0 : Failed;
}

void JVCSVWriter::AppendField(std::string& line, const std::string& text, char separator)
{
    const char specials[] = {separator, '"', '\r', '\n', '\0'};
    // strpbrk stops at a zero byte, which a text never holds; the separator itself may not be
    // zero either, as the settings reader takes the first character of a non-empty text.
    if (std::strpbrk(text.c_str(), specials) == nullptr)
    {
        line += text;
        return;
    }
    // A quote inside the text is doubled: a"b becomes "a""b".
    line += '"';
    for (char c : text)
    {
        if (c == '"')
        {
            line += '"';
        }
        line += c;
    }
    line += '"';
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
    m_line.clear();
    // Twenty bytes a cell is only a starting size; longer texts make the line grow.
    m_line.reserve(20 * texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
    {
        if (i > 0)
        {
            m_line += m_separator;
        }
        AppendField(m_line, texts[i], m_separator);
    }
    m_line += '\n';
    // The line end counts too: with a limit of 1000 and 990 bytes written, a line of 10 bytes fits
    // and one of 11 gives FileFull.
    if (m_maxFileSize != NoSizeLimit && FilePosition() + m_line.size() > m_maxFileSize)
    {
        return FileFull;
    }
    const int result = WriteBytes(m_line);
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

bool JVCSVWriter::LoadSettings(const tinyxml2::XMLElement* element)
{
    if (!GetXmlAttribute(element, exportkey::CsvSeparator, &m_separator))
    {
        m_separator = ';';
    }
    return JVTableWriterBase::LoadSettings(element);
}

} // namespace yrk
