/*
 * Implements the file handling shared by the table writers. Open starts a part on a ReplacingFile
 * and wraps its descriptor in a buffered stream, and WriteBytes feeds that stream and counts the
 * bytes. CloseFile ends only the stream, while the part waits in m_parts until Close commits them
 * all or Discard drops them. A write or close failure sets m_failed, which makes later writes and
 * the final Close fail too.
 */
#include "controller/recording/export/writers/jvtablewriter.h"

#include "controller/recording/export/settings/jvexportsettings.h"
#include "src/common/jvcommon.h"
#include "src/files/jvfileproblem.h"

#include <wx/intl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace yrk
{

JVTableWriterBase::~JVTableWriterBase()
{
    Discard();
}

bool JVTableWriterBase::Open(const std::string& path)
{
    // The previous stream must end first, since all parts share m_file and m_streamBuffer.
    if (m_file && !CloseFile())
    {
        return false;
    }
    // A name loaded by LoadSettings also counts as set: it is kept even if path differs, and
    // m_partNo stays as it is.
    if (m_fileName.empty())
    {
        m_fileName = path;
        m_partNo = 0;
    }
    // Opening a name again empties it: its earlier part goes.
    for (size_t i = 0; i < m_parts.size(); ++i)
    {
        if (m_parts[i].final == path)
        {
            m_parts.erase(m_parts.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    m_rowsInPart = 0;
    m_filePos = 0;
    Part part;
    part.final = path;
    if (!part.file.Begin(path))
    {
        if (part.file.TargetNotAFile())
        {
            m_error =
                JVFileProblemText(wxString::FromUTF8(path.c_str()), ReadFileResult::NotAFile, 0);
            return false;
        }
        SetError(_("Cannot create the file"), path, part.file.Error());
        return false;
    }
    m_file = ::fdopen(part.file.Descriptor(), "wb");
    if (!m_file)
    {
        SetError(_("Cannot create the file"), path, errno);
        return false;
    }
    // The stream closes the descriptor from now on.
    part.file.TakeDescriptor();
    // The stream uses this memory until fclose, so the vector must not be resized while a file is
    // open. setvbuf must come before the first write.
    m_streamBuffer.resize(StreamBufferSize);
    std::setvbuf(m_file, m_streamBuffer.data(), _IOFBF, m_streamBuffer.size());
    m_parts.push_back(std::move(part));
    if (std::find(m_partNames.begin(), m_partNames.end(), path) == m_partNames.end())
    {
        m_partNames.push_back(path);
    }
    return true;
}

bool JVTableWriterBase::CloseFile()
{
    if (!m_file)
    {
        // With no stream open, the result still reports an earlier failure.
        return !m_failed;
    }
    FILE* file = m_file;
    m_file = nullptr;
    // Cleared so that a failure which sets no errno adds no stale system text; SetError leaves the
    // reason out for 0.
    errno = 0;
    const bool flushed = std::fflush(file) == 0 && !std::ferror(file);
    const int flushError = errno;
    const bool closed = std::fclose(file) == 0;
    const int closeError = errno;
    // An earlier write error keeps its own text, as it is nearer to the cause than the failing
    // flush.
    if (!m_failed && !(flushed && closed))
    {
        m_failed = true;
        const int error = !flushed ? flushError : closeError;
        SetError(_("Cannot write the file"), m_parts.empty() ? m_fileName : m_parts.back().final,
                 error);
    }
    return !m_failed;
}

int JVTableWriterBase::Close()
{
    // Nothing is committed until the last stream has closed well, so a late write error still
    // leaves all the old files in place.
    if (!CloseFile())
    {
        Discard();
        return Failed;
    }
    for (Part& part : m_parts)
    {
        // An export can be made again: its files are not waited for on the disk.
        if (!part.file.Commit(false))
        {
            m_failed = true;
            SetError(_("Cannot write the file"), part.final, part.file.Error());
            // The parts that took their names before are whole files; the rest go.
            m_parts.clear();
            return Failed;
        }
    }
    m_parts.clear();
    return 0;
}

void JVTableWriterBase::Discard()
{
    if (m_file)
    {
        std::fclose(m_file);
        m_file = nullptr;
    }
    // Each part's temporary file goes with it.
    m_parts.clear();
}

std::vector<std::string> JVTableWriterBase::GetPartNames() const
{
    return m_partNames;
}

int JVTableWriterBase::WriteBytes(const char* data, size_t size)
{
    if (m_failed)
    {
        return Failed;
    }
    if (!m_file)
    {
        return NoFile;
    }
    errno = 0;
    if (std::fwrite(data, 1, size, m_file) != size)
    {
        m_failed = true;
        SetError(_("Cannot write the file"), m_parts.empty() ? m_fileName : m_parts.back().final,
                 errno);
        return Failed;
    }
    // Counts bytes handed to the stream, including those still in its buffer.
    m_filePos += size;
    return RowWritten;
}

void JVTableWriterBase::SetError(const wxString& what, const std::string& path, int error)
{
    m_error = what + " \"" + wxString::FromUTF8(path.c_str()) + "\"";
    if (error != 0)
    {
        m_error += ": " + JVSystemErrorText(error);
    }
}

int JVTableWriterBase::WriteRow(const JVTextRow& texts)
{
    // Type 0 for each column. A WriteTypedRow override must not call this version, or the two
    // would recurse endlessly.
    return WriteTypedRow(texts, std::vector<int32_t>(texts.size(), 0));
}

int JVTableWriterBase::WriteHeaderRow(const JVTextRow& texts)
{
    return WriteRow(texts);
}

void JVTableWriterBase::SaveSettings(tinyxml2::XMLElement* element) const
{
    SetXmlAttribute(element, exportkey::FileName, m_fileName);
    SetXmlAttribute(element, exportkey::MaxNumRows, m_maxNumRows);
    // No limit is saved as 4294967295, which LoadSettings turns back into NoSizeLimit.
    SetXmlAttribute(element, exportkey::MaxFileSize,
                    m_maxFileSize == NoSizeLimit ? uint64_t(NoRowLimit) : m_maxFileSize);
}

bool JVTableWriterBase::LoadSettings(const tinyxml2::XMLElement* element)
{
    if (!GetXmlAttribute(element, exportkey::FileName, &m_fileName))
    {
        return false;
    }
    if (!GetXmlAttribute(element, exportkey::MaxNumRows, &m_maxNumRows))
    {
        m_maxNumRows = NoRowLimit;
    }
    // Sizes are 64 bits: a limit of many gigabytes is one. The old "no limit" value still is.
    if (!GetXmlAttribute(element, exportkey::MaxFileSize, &m_maxFileSize) ||
        m_maxFileSize == NoRowLimit)
    {
        m_maxFileSize = NoSizeLimit;
    }
    return true;
}

std::string JVTableWriterBase::PartName(const std::string& name, uint32_t number)
{
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "_%05u", number);
    const size_t slash = name.rfind('/');
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = name.rfind('.');
    // A dot in a directory name or at the start of the file name begins no extension: "a.b/data"
    // gives "a.b/data_00001" and ".csv" gives ".csv_00001".
    if (dot == std::string::npos || dot <= start)
    {
        return name + suffix;
    }
    return name.substr(0, dot) + suffix + name.substr(dot);
}

} // namespace yrk
