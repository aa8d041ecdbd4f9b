// The XML header at the start of every recording file: what all kinds share
// (version, instrument identity, date, time, comment) and the header of
// continuous recordings, whose columns are the values of a request list.
#pragma once

#include "src/common/jvcommon.h"

#include <wx/string.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tinyxml2
{
class XMLElement;
}

namespace yrk
{

class JVRecordHeaderBase
{
public:
    JVRecordHeaderBase() = default;
    JVRecordHeaderBase(const JVRecordHeaderBase&) = default;
    JVRecordHeaderBase& operator=(const JVRecordHeaderBase&) = default;
    virtual ~JVRecordHeaderBase() = default;

    // Appends the kind's own elements to "head" / reads them from it.
    virtual void SaveXml(tinyxml2::XMLElement* head) const {}
    virtual bool LoadXml(const tinyxml2::XMLElement* head) { return true; }
    virtual uint32_t GetNumRows() const { return m_numRows; }
    virtual void AddRows(uint32_t n);
    virtual void SetNumRows(uint32_t n) { m_numRows = n; }
    virtual uint32_t GetNumCols() const { return m_numCols; }
    virtual uint32_t GetNumValues() const { return m_numCols; }
    virtual uint32_t GetRowSize() const { return m_recordRowSize; }
    virtual const std::vector<JVRq>& GetRequests() const = 0;
    // The column of the request's first value, or -1.
    virtual int GetColumnIndex(const JVRq& rq) const = 0;
    // 2 means float cells, every other type signed 32-bit integer cells.
    virtual int32_t GetColumnType(uint32_t column) const = 0;
    virtual const JVRq& GetColumnRequest(uint32_t column) const = 0;
    virtual wxString GetColumnName(uint32_t column) const;
    // The column of the given request's first value, found among the request
    // list (every kind's value list) by the first request that contains it;
    // -1 when none does.
    virtual int GetColumnOfRequest(const JVRq& rq) const;

    // The header document (ISO-8859-1 bytes, no terminating zero). It always
    // carries the running program's version.
    std::string ToXml() const;
    bool FromXml(const std::string& text);

    void SetTime(int64_t seconds) { m_time = seconds; }
    int64_t GetTime() const { return m_time; }
    const wxString& GetVersion() const { return m_version; }
    void SetDeviceIdn(const wxString& idn) { m_deviceIdn = idn; }
    const wxString& GetDeviceIdn() const { return m_deviceIdn; }
    void SetComment(const wxString& comment) { m_comment = comment; }
    const wxString& GetComment() const { return m_comment; }
    // After a failed FromXml: the value (its display name) whose columns cannot be right, for
    // a header that was well formed but describes impossible columns; empty otherwise.
    const wxString& GetDamage() const { return m_damage; }

protected:
    // Sets the column count and the row size 8 + 4 * columns.
    void SetNumCols(uint32_t columns);

    int64_t m_time = 0;
    uint32_t m_numRows = 0;
    uint32_t m_numCols = 0;
    wxString m_version;
    wxString m_deviceIdn;
    wxString m_comment;
    uint32_t m_recordRowSize = 0;
    wxString m_damage;
};

// Reads a "recordset" element: "rows" and "requests" must both be numbers,
// every child an element "request" (white space between elements aside), and
// exactly "requests" of them. Each child is read by load(item, element); an
// incomplete one is kept as far as it was read.
template <typename T, typename Load>
bool ReadRecordset(const tinyxml2::XMLElement* set, uint32_t* rows, std::vector<T>* list,
                   Load load);

class JVRecordHeader : public JVRecordHeaderBase
{
public:
    // More columns than a reader accepts from a file: far beyond the 4095
    // values an instrument record can carry.
    static constexpr int64_t MaxColumns = 1 << 20;

    JVRecordHeader() = default;
    explicit JVRecordHeader(const std::vector<JVRq>& requests) { SetRequests(requests); }

    void SetRequests(const std::vector<JVRq>& requests);

    void SaveXml(tinyxml2::XMLElement* head) const override;
    bool LoadXml(const tinyxml2::XMLElement* head) override;
    const std::vector<JVRq>& GetRequests() const override { return m_rqList; }
    int GetColumnIndex(const JVRq& rq) const override;
    int32_t GetColumnType(uint32_t column) const override;
    const JVRq& GetColumnRequest(uint32_t column) const override;
    const std::vector<uint32_t>& GetColumnMap() const { return m_columnMap; }

private:
    std::vector<JVRq> m_rqList;
    std::vector<uint32_t> m_columnMap;
};

} // namespace yrk

#include "src/recheader/jvrecordheader_impl.h"
