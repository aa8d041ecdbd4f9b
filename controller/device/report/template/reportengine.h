// The template engine of the problem report: walks a report template group by group, asks the
// instrument for every entry's value, turns the answers into words and hands tables and
// headings to a sink. Channel and measuring-group templates are expanded on the way.
// Pure: the instrument and the document are behind the two small interfaces below.
#pragma once

#include "controller/device/report/template/reporttemplate.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <functional>
#include <vector>

namespace yrk
{

// What the engine asks of the instrument.
class ReportQueries
{
public:
    virtual ~ReportQueries() = default;
    // One query and its answer: 0 with the answer, negative when it failed.
    virtual int Query(const wxString& query, wxString& answer) = 0;
    // The channel numbers the instrument offers.
    virtual std::vector<int> QueryChannels() = 0;
    // The reference channel of each measuring group.
    virtual std::vector<int> GetGroupChannels() = 0;
    // The number of measuring groups; negative when unknown.
    virtual int GetGroupCount() = 0;
};

// Where the engine writes.
class ReportSink
{
public:
    virtual ~ReportSink() = default;
    virtual void PrintTable(const wxArrayString& cells, int columns,
                            const std::vector<double>& extraWidths, double rowHeight) = 0;
    virtual void LineBreak() = 0;
    // A heading in bold of the given size, as flowing text followed by a line break; the
    // regular font afterwards.
    virtual void Heading(const wxString& text, double fontSize) = 0;
};

class ReportEngine
{
public:
    static constexpr int kPairsPerRow = 4;
    static constexpr double kLineHeight = 5.0;
    static constexpr int kTopDepth = 3;

    // language: the language of the answer texts ("en"; "de" or one containing "de_" takes
    // the German forms).
    ReportEngine(ReportQueries& queries, ReportSink& sink, const wxString& language);

    std::function<bool()> stopRequested;       // polled at each group and subgroup
    std::function<void(int percent)> progress; // once per entry, 0 to 100

    // The estimate of all entries, against which the progress is measured.
    void SetProgressTotal(double total) { m_total = total; }

    // Writes the template from its root. False when a stop was requested.
    bool Process(ReportTemplate& tpl);
    bool ProcessGroup(TemplateGroup& group, int depth);

    // The key with "::" written as "=" and "|" as "/".
    static wxString ReplaceKeySyntax(const wxString& key);
    // The printed label of a key (after ReplaceKeySyntax): without its sort prefix and its
    // answer map, followed by ": ".
    static wxString PrintedLabel(const wxString& key);
    // The printed heading of a group name.
    static wxString PrintedHeading(const wxString& name);
    // The printed text of an answer by the key's answer map (key after ReplaceKeySyntax).
    static wxString TranslateAnswer(const wxString& key, const wxString& answer,
                                    const wxString& language);
    // The font size of the headings of the subgroups of a group at this depth: 16 for the
    // top level, 2 points less per level, never below 2.
    static double HeadingSize(int depth);
    // The progress in percent: counter / total, rounded half up, within 0 and 100.
    static int Percent(double counter, double total);

private:
    bool StopRequested() const { return stopRequested && stopRequested(); }
    void ExpandChannels(TemplateGroup& parent, TemplateGroup*& group);
    void ExpandMeasuringGroups(TemplateGroup& parent, TemplateGroup*& group);

    ReportQueries& m_queries;
    ReportSink& m_sink;
    wxString m_language;
    wxString m_readError;
    double m_counter = 1.0;
    double m_total = 100.0;
};

} // namespace yrk
