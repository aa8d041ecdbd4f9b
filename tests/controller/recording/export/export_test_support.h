#pragma once
// Recordings written with the real recording file class, export settings built as the dialog
// builds them, and looks into the files an export leaves.

#include "controller/recording/export/jvexport.h"
#include "controller/recording/export/settings/jvexportsettings.h"
#include "src/recfile/jvrec.h"
#include "src/recheader/jvwaverecordheader.h"
#include "tests/src/recfile/rec_test_support.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <algorithm>
#include <dirent.h>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace yrk::test
{

// A continuous recording of `rows` rows: time stamps 1000 * row + 250, values from `value`.
inline bool WriteContinuous(const std::string& path, const std::vector<JVRq>& requests,
                            uint32_t rows, const std::function<double(uint32_t, uint32_t)>& value,
                            const std::function<uint64_t(uint32_t)>& stamp = nullptr)
{
    JVRec rec(JVREC_NORMAL, NewRecordHeader(requests));
    rec.GetHeader()->SetDeviceIdn("YRK,VXM240,1234,1.230");
    rec.GetHeader()->SetTime(1210118400); // 2008-05-07 00:00:00 UTC
    rec.GetHeader()->SetComment("test");
    if (!rec.Create(path))
    {
        return false;
    }
    const uint32_t columns = rec.GetNumCols();
    std::vector<double> values(columns);
    for (uint32_t r = 0; r < rows; ++r)
    {
        for (uint32_t c = 0; c < columns; ++c)
        {
            values[c] = value(r, c);
        }
        if (!rec.AppendRow(stamp ? stamp(r) : 1000ull * r + 250, values))
        {
            return false;
        }
    }
    return rec.Flush();
}

// A sampling-value recording of u1 and i1 at `rate` samples per second.
inline bool WriteSampling(const std::string& path, uint32_t rows, float rate)
{
    auto* header = new JVWaveRecordHeader({JVSamplingRq('u', 1, 0, 0), JVSamplingRq('i', 1, 0, 0)});
    header->GetWaveformParams().m_recordRate = rate;
    JVRec rec(JVREC_SAMPLING, header);
    if (!rec.Create(path))
    {
        return false;
    }
    for (uint32_t r = 0; r < rows; ++r)
    {
        const double values[2] = {r * 0.5, -1.0 * r};
        if (!rec.AppendRow(r, values))
        {
            return false;
        }
    }
    return rec.Flush();
}

// An "exportsettings" element with the columns and the given keys, as the dialog hands it on.
class Settings
{
public:
    explicit Settings(const std::vector<int32_t>& columns = {-1, 0})
    {
        m_element = m_doc->NewElement(exportkey::Element);
        m_doc->InsertEndChild(m_element);
        SetXmlList(m_element, exportkey::SelectedColumns, exportkey::Column, columns);
        Set(exportkey::ExportType, "0");
    }
    Settings& Set(const char* key, const std::string& value)
    {
        m_element->SetAttribute(key, value.c_str());
        return *this;
    }
    Settings& Remove(const char* key)
    {
        m_element->DeleteAttribute(key);
        return *this;
    }
    tinyxml2::XMLElement* Element() { return m_element; }
    operator const tinyxml2::XMLElement*() { return m_element; }

private:
    std::shared_ptr<tinyxml2::XMLDocument> m_doc = std::make_shared<tinyxml2::XMLDocument>();
    tinyxml2::XMLElement* m_element = nullptr;
};

inline std::string ReadText(const std::string& path)
{
    const std::vector<uint8_t> bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// The lines of a text without their "\n"; a last line without one counts too.
inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
        {
            end = text.size();
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The names in a folder, sorted, hidden ones included.
inline std::vector<std::string> FolderNames(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* d = ::opendir(folder.c_str()))
    {
        while (const dirent* e = ::readdir(d))
        {
            const std::string name = e->d_name;
            if (name != "." && name != "..")
            {
                names.push_back(name);
            }
        }
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

inline size_t CountOf(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    {
        ++n;
    }
    return n;
}

// A progress that records what it was told and asks to stop at a given share.
class RecordingProgress : public JVExportProgress
{
public:
    explicit RecordingProgress(int stopAt = 1000) : m_stopAt(stopAt) {}
    bool Update(int percent) override
    {
        m_values.push_back(percent);
        return percent < m_stopAt;
    }
    const std::vector<int>& Values() const { return m_values; }

private:
    int m_stopAt;
    std::vector<int> m_values;
};

} // namespace yrk::test
