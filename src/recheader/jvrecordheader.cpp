/*
 * Turns a recording's header into XML text and back, and finds the request and value behind a
 * column of a row. ToXml and FromXml handle the shared elements, then hand the head element to
 * SaveXml or LoadXml of the recording kind. Loading a request list ends in SetRequests, which
 * rebuilds the column map and sets column count and row size from it, so that these agree. Columns
 * follow the order of the requests, and the lookups in both directions depend on that.
 */
#include "src/recheader/jvrecordheader.h"

#include <tinyxml2.h>

#include <ctime>
#include <limits>

namespace yrk
{

// Stops at the largest uint32_t instead of wrapping: with 4294967290 rows room is 5, so adding 10
// gives 4294967295.
void JVRecordHeaderBase::AddRows(uint32_t n)
{
    const uint32_t room = std::numeric_limits<uint32_t>::max() - m_numRows;
    m_numRows += n < room ? n : room;
}

void JVRecordHeaderBase::SetNumCols(uint32_t columns)
{
    m_numCols = columns;
    m_recordRowSize = 4 * columns + 8;
}

wxString JVRecordHeaderBase::GetColumnName(uint32_t column) const
{
    const JVRq rq = GetColumnRequest(column);
    // The value's place within its request: if the request's first value is column 4, column 6
    // gives k = 2.
    const int k = static_cast<int>(column) - GetColumnIndex(rq);
    return rq.GetDisplayName(k);
}

int JVRecordHeaderBase::GetColumnOfRequest(const JVRq& rq) const
{
    int64_t before = 0;
    for (const JVRq& r : GetRequests())
    {
        if (r.Contains(rq))
        {
            // With one value in the first request and a second request starting at list entry 2,
            // an rq starting at entry 4 gives 1 + 4 - 2 = 3. The sum is 64 bits wide so that a
            // result outside int can be seen and turned into -1.
            const int64_t column = before + static_cast<int64_t>(rq.GetMinList()) - r.GetMinList();
            return column >= 0 && column <= std::numeric_limits<int>::max()
                       ? static_cast<int>(column)
                       : -1;
        }
        before += r.GetValueCount();
    }
    return -1;
}

std::string JVRecordHeaderBase::ToXml() const
{
    tinyxml2::XMLDocument doc;
    doc.InsertEndChild(doc.NewDeclaration("xml version=\"1.0\" encoding=\"iso8859-1\""));
    tinyxml2::XMLElement* head = doc.NewElement("head");
    doc.InsertEndChild(head);

    head->InsertNewChildElement("Juvano")->SetAttribute(
        "version", FormatC("%i.%i", JUVANO_VERSION_MAJOR, JUVANO_VERSION_MINOR).c_str());
    SetAttrText(head->InsertNewChildElement("device"), "idn", m_deviceIdn);

    const time_t t = static_cast<time_t>(m_time);
    struct tm local = {};
    localtime_r(&t, &local);
    tinyxml2::XMLElement* date = head->InsertNewChildElement("date");
    date->SetAttribute("year", FormatC("%d", local.tm_year + 1900).c_str());
    // Written as tm_mon counts, January being 0; FromXml puts the number straight back into
    // tm_mon, so both must change together.
    date->SetAttribute("month", FormatC("%d", local.tm_mon).c_str());
    date->SetAttribute("day", FormatC("%d", local.tm_mday).c_str());
    tinyxml2::XMLElement* tod = head->InsertNewChildElement("time");
    tod->SetAttribute("hour", FormatC("%d", local.tm_hour).c_str());
    tod->SetAttribute("minute", FormatC("%d", local.tm_min).c_str());
    tod->SetAttribute("second", FormatC("%d", local.tm_sec).c_str());
    SetAttrText(head->InsertNewChildElement("comment"), "text", m_comment);

    SaveXml(head);

    return PrintXml(doc);
}

// Members are set as the elements are read, so after a false result some may hold new values and
// others their earlier ones.
bool JVRecordHeaderBase::FromXml(const std::string& text)
{
    m_damage.clear();
    tinyxml2::XMLDocument doc;
    if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS)
    {
        return false;
    }
    const tinyxml2::XMLElement* head = doc.FirstChildElement("head");
    const tinyxml2::XMLElement* juvano = Child(head, "Juvano");
    if (!juvano)
    {
        return false;
    }
    wxString version;
    AttrText(juvano, "version", &version);
    m_version = version.Left(4);

    const tinyxml2::XMLElement* device = Child(head, "device");
    if (!device)
    {
        return false;
    }
    m_deviceIdn.clear();
    AttrText(device, "idn", &m_deviceIdn);

    const tinyxml2::XMLElement* date = Child(head, "date");
    const tinyxml2::XMLElement* tod = Child(head, "time");
    struct tm local = {};
    int32_t year = 0;
    if (!AttrInt32(date, "year", &year) || !AttrInt32(date, "month", &local.tm_mon) ||
        !AttrInt32(date, "day", &local.tm_mday) || !AttrInt32(tod, "hour", &local.tm_hour) ||
        !AttrInt32(tod, "minute", &local.tm_min) || !AttrInt32(tod, "second", &local.tm_sec))
    {
        return false;
    }
    local.tm_year = year - 1900;
    local.tm_isdst = -1; // as it applies on that date
    // mktime takes the fields as local time and carries over those out of range: day 32 of January
    // becomes 1 February.
    m_time = static_cast<int64_t>(mktime(&local));

    const tinyxml2::XMLElement* comment = Child(head, "comment");
    if (!comment)
    {
        return false;
    }
    m_comment.clear();
    AttrText(comment, "text", &m_comment);
    return LoadXml(head);
}

// ---------------------------------------------------------------------------

void JVRecordHeader::SetRequests(const std::vector<JVRq>& requests)
{
    m_rqList = requests;
    m_columnMap.clear();
    for (size_t i = 0; i < m_rqList.size(); ++i)
    {
        const int n = m_rqList[i].GetValueCount();
        for (int k = 0; k < n; ++k)
        {
            // Requests of 2 and 3 values give the map 0, 0, 1, 1, 1 and so 5 columns.
            m_columnMap.push_back(static_cast<uint32_t>(i));
        }
    }
    SetNumCols(static_cast<uint32_t>(m_columnMap.size()));
}

void JVRecordHeader::SaveXml(tinyxml2::XMLElement* head) const
{
    tinyxml2::XMLElement* set = head->InsertNewChildElement("recordset");
    set->SetAttribute("rows", FormatC("%u", m_numRows).c_str());
    set->SetAttribute("requests", FormatC("%u", static_cast<unsigned>(m_rqList.size())).c_str());
    for (const JVRq& rq : m_rqList)
    {
        rq.SaveXML(set->InsertNewChildElement("request"));
    }
}

bool JVRecordHeader::LoadXml(const tinyxml2::XMLElement* head)
{
    // Read into a local list, so a refused header leaves m_rqList and the column map as they were;
    // m_numRows may have changed already.
    std::vector<JVRq> list;
    if (!ReadRecordset(Child(head, "recordset"), &m_numRows, &list,
                       [](JVRq& rq, const tinyxml2::XMLElement* e) { rq.LoadXML(e); }))
    {
        return false;
    }
    // A list that ends before it begins holds no value, yet counts back over the values before
    // it: every later column would be read from another value's cells. No writer makes one,
    // so the header is damaged. A damaged list range must not make a column map of billions
    // of entries either.
    int64_t columns = 0;
    for (const JVRq& rq : list)
    {
        if (rq.GetMaxList() < rq.GetMinList())
        {
            m_damage = rq.GetDisplayName();
            // An empty m_damage means no damage, so the plain name is taken when there is no
            // display name.
            if (m_damage.empty())
            {
                m_damage = rq.GetName();
            }
            return false;
        }
        columns += rq.GetValueCount();
    }
    // Must come before SetRequests, which stores one map entry per column. 1048576 columns still
    // pass; a refusal here leaves m_damage empty.
    if (columns > MaxColumns)
    {
        return false;
    }
    SetRequests(list);
    return true;
}

int JVRecordHeader::GetColumnIndex(const JVRq& rq) const
{
    int64_t sum = 0;
    for (const JVRq& r : m_rqList)
    {
        if (r.Contains(rq))
        {
            return static_cast<int>(sum + rq.GetMinList() - r.GetMinList());
        }
        sum += r.GetValueCount();
    }
    return -1;
}

int32_t JVRecordHeader::GetColumnType(uint32_t column) const
{
    return GetColumnRequest(column).GetDataType();
}

// The caller keeps column below GetNumCols(), as JVRec::GetValue does. The reference points into
// m_rqList, so it must not be used after the next SetRequests.
const JVRq& JVRecordHeader::GetColumnRequest(uint32_t column) const
{
    return m_rqList[m_columnMap[column]];
}

} // namespace yrk
