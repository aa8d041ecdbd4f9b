// Table writers: they receive the rows of an export as texts and write them to files. The base
// owns the output file, counts the rows of the current part and tells when a part is full, by
// rows or by file size. Every part is written under a temporary name beside its final one and
// takes that name (ReplacingFile) only when the whole export is closed, so a cancelled or
// failed export leaves nothing under the chosen names and an earlier file of that name
// unchanged; a chosen name that is a link keeps leading to the file it names.
#pragma once

#include "controller/recording/export/writers/jvtextrow.h"
#include "platform/files/replacingfile.h"

#include <wx/string.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tinyxml2
{
class XMLElement;
}

namespace yrk
{

class JVTableWriterBase
{
public:
    static constexpr uint32_t NoRowLimit = 0xffffffffu;
    static constexpr uint64_t NoSizeLimit = UINT64_MAX;

    // Row results. Negative results are failures: the text says what went wrong.
    enum
    {
        RowWritten = 0,
        NoFile = 1,
        PartFull = 2,
        FileFull = 3,
        Failed = -5
    };

    JVTableWriterBase() = default;
    JVTableWriterBase(const JVTableWriterBase&) = delete;
    JVTableWriterBase& operator=(const JVTableWriterBase&) = delete;
    // A writer that was not closed whole takes its parts with it.
    virtual ~JVTableWriterBase();

    // Begins a file: the current one is closed first; a first call fixes the export's name.
    virtual bool Open(const std::string& path);
    // Ends the export: the open file is flushed and closed and every part takes its final name.
    // 0, or Failed.
    virtual int Close();
    virtual int NextPart() = 0;
    virtual int EndPart() = 0;
    virtual int WriteRow(const JVTextRow& texts);
    virtual int WriteHeaderRow(const JVTextRow& texts);
    virtual int WriteTypedRow(const JVTextRow& texts, const std::vector<int32_t>& types) = 0;
    // The export type: 1 CSV, 2 SpreadsheetML.
    virtual int GetKind() const = 0;
    virtual void SaveSettings(tinyxml2::XMLElement* element) const;
    virtual bool LoadSettings(const tinyxml2::XMLElement* element);

    // Removes every part written so far; nothing stays under any name.
    void Discard();

    const std::string& GetFileName() const { return m_fileName; }
    uint32_t GetMaxNumRows() const { return m_maxNumRows; }
    uint64_t GetMaxFileSize() const { return m_maxFileSize; }
    bool HasLimit() const { return m_maxNumRows != NoRowLimit || m_maxFileSize != NoSizeLimit; }
    uint32_t GetPartNo() const { return m_partNo; }
    // The final names of the parts begun, in order (after a failure none of them exists).
    std::vector<std::string> GetPartNames() const;
    // Why the last failure happened (translated).
    const wxString& GetErrorText() const { return m_error; }
    // The buffer of the output stream; larger buffers mean fewer write calls.
    static constexpr size_t StreamBufferSize = 1 << 18;

    // `name` with "_%05u" of the number put before its extension: data.csv gives
    // data_00001.csv, data gives data_00001. Only the last path element's extension counts.
    static std::string PartName(const std::string& name, uint32_t number);

protected:
    bool IsOpen() const { return m_file != nullptr; }
    bool HasFailed() const { return m_failed; }
    // The bytes written into the current file.
    uint64_t FilePosition() const { return m_filePos; }
    // One block into the current file: RowWritten, or Failed when the system refuses it.
    int WriteBytes(const char* data, size_t size);
    int WriteBytes(const std::string& text) { return WriteBytes(text.data(), text.size()); }
    // Flushes and closes the current file; false (with the reason kept) when that fails.
    bool CloseFile();
    void SetError(const wxString& what, const std::string& path, int error);

    std::string m_fileName;
    uint32_t m_maxNumRows = NoRowLimit;
    uint64_t m_maxFileSize = NoSizeLimit;
    uint32_t m_rowsInPart = 0;
    uint32_t m_partNo = 0;
    FILE* m_file = nullptr;

private:
    struct Part
    {
        ReplacingFile file;
        std::string final;
    };

    std::vector<Part> m_parts;
    std::vector<std::string> m_partNames;
    std::vector<char> m_streamBuffer;
    uint64_t m_filePos = 0;
    bool m_failed = false;
    wxString m_error;
};

} // namespace yrk
