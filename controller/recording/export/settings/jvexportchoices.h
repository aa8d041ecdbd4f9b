// What the export dialog decides, without its windows: the values offered and chosen, the
// columns they give, the separators and their defaults, the checks before an export, the
// settings element handed to the exporter, and the texts the dialog shows. The dialog keeps
// only its controls and passes their states here.
#pragma once

#include "controller/recording/export/jvexport.h"
#include "src/common/jvcommon.h"

#include <wx/arrstr.h>
#include <wx/datetime.h>
#include <wx/string.h>

#include <cstdint>
#include <vector>

namespace tinyxml2
{
class XMLElement;
}

namespace yrk
{

class JVRec;

class JVExportChoices
{
public:
    // The dialog's limits and defaults.
    static constexpr int MaxNthValue = 10000;
    static constexpr int MaxSplitRows = 10000000;
    static constexpr int DefaultSplitRows = 65500;
    static constexpr int MaxSplitKilobytes = 10000000;
    static constexpr int DefaultSplitKilobytes = 1024;
    // More columns than standard spreadsheet programs take.
    static constexpr uint64_t ColumnWarningLimit = 256;
    // The choice entries.
    enum
    {
        CsvComma = 0,
        CsvSemicolon = 1,
        CsvTabulator = 2,
        CsvSpace = 3
    };
    enum
    {
        DecimalPeriod = 0,
        DecimalComma = 1
    };

    // What the user set in the dialog, control by control.
    struct Options
    {
        wxString fileName;
        bool writeHeader = true;
        bool writeColumnHeaders = true;
        bool everyNth = false;
        int nthValue = 1;
        int csvChoice = CsvComma;
        int decimalChoice = DecimalPeriod;
        // "/settings/numdigits".
        int numDigits = 6;
        bool splitRows = false;
        int splitRowsValue = DefaultSplitRows;
        bool splitSize = false;
        int splitKilobytes = DefaultSplitKilobytes;
        // The rows: by index for sampling and spectrum recordings, by date and time for
        // continuous ones.
        uint32_t fromRow = 0;
        uint32_t toRow = 0;
        wxDateTime fromTime;
        wxDateTime toTime;
    };

    // The values the recording offers: for continuous and sampling recordings a time-stamp
    // entry first, then every value of the header. Every value starts out selected.
    explicit JVExportChoices(const JVRec& rec);

    int GetKind() const { return m_kind; }
    // The date and time of the first and of the last row that carries one (invalid without
    // rows; the first row's reading for both when no row carries a date): what the dialog offers
    // as the range, the earlier first. An end left as offered exports the recording to its own
    // end, the rows there without a date included.
    const wxDateTime& GetFirstTime() const { return m_firstTime; }
    const wxDateTime& GetLastTime() const { return m_lastTime; }
    const std::vector<JVRq>& GetRecordedValues() const { return m_recordedValues; }
    const std::vector<JVRq>& GetSelectedValues() const { return m_selectedValues; }
    // The display names for the two lists.
    wxArrayString GetRecordedNames() const;
    wxArrayString GetSelectedNames() const;
    // "Recorded values (n)" with the number of entries; "Selected values (n)" with the number of
    // columns the selection gives.
    wxString GetRecordedLabel() const;
    wxString GetSelectedLabel() const;
    uint64_t GetSelectedColumnCount() const;

    void AddAll();
    enum AddResult
    {
        NothingToAdd,
        Added,
        // An indexed value: the harmonics selection decides what is added (AddValues).
        NeedsHarmonics
    };
    // The recorded value at that position (-1: no selection).
    AddResult Add(int index);
    void AddValues(const std::vector<JVRq>& values);
    void Remove(int index);
    void RemoveAll();

    // The recording's columns for the selection, in its order; -1 for the time stamp. A value
    // the header does not hold gives none.
    std::vector<int32_t> BuildColumnList() const;

    // The separators of the choices; anything unknown is a comma or a period.
    static wxString GetCsvSeparator(int choice);
    static wxString GetDecimalSeparator(int choice);
    // Semicolon and comma for a German language (87 to 92), comma and period otherwise.
    static int DefaultCsvChoice(int language);
    static int DefaultDecimalChoice(int language);
    static wxArrayString GetCsvChoices();
    static wxArrayString GetDecimalChoices();

    // The checks of the export button, in its order: a CSV file (by the name chosen) whose
    // separators are the same text stops it with this message, a workbook has no field
    // separator; more columns than spreadsheets take ask this question first.
    static bool SeparatorsClash(const Options& options);
    static wxString SeparatorClashText();
    bool NeedsColumnWarning() const { return GetSelectedColumnCount() > ColumnWarningLimit; }
    static wxString ColumnWarningText();
    // The label of the size split: it holds for CSV files only.
    static wxString SplitSizeNote();
    // Why the file cannot take the export (its name ends in no extension of a writer); empty
    // when it can.
    static wxString FileNameError(const wxString& path);
    // The extensions of the writers (txt, csv, xml, xls): a name typed with one keeps it.
    static wxArrayString FileExtensions();
    // The files that an export split into part files (CSV with a limit of lines or of size)
    // would replace: those of its folder named as one of its parts (data_00001.csv, ...), in
    // the parts' order. How many parts an export makes is known only once it has been made, so
    // every such file counts. None for an export that is not split into files.
    static std::vector<wxString> ExistingParts(const Options& options);
    // The one question that names them before anything is written; its caption.
    static wxString ReplacePartsText(const std::vector<wxString>& parts);
    static wxString ReplacePartsCaption();

    // The settings element of one export: the exporter's keys, then the dialog's over them.
    // The size limit is kilobytes times 1024 in 64 bits.
    static void FillSettings(const JVExportBase& exporter, const Options& options,
                             tinyxml2::XMLElement* element);
    // Columns, rows and settings into the exporter, then the export itself; its result. The
    // range offered at first is the whole recording; a time typed at either end is applied by
    // date and time (JVExportContOn::SetTimeRange), the other end staying the recording's own.
    // A typed time stands for its whole second, as the fields show it: "Export to" 09:38:07
    // holds the rows up to 09:38:07.999. Typed in the second of the time offered, it is the end
    // left as offered.
    int Run(JVExportBase& exporter, const Options& options, JVExportProgress* progress) const;
    // The rows without a date that the range Run applied left out (no date placed them).
    static uint32_t UndatedLeftOut(const JVExportBase& exporter);

    // What the progress dialog shows at the end, and at which value; a finished export says how
    // many rows it left out for lack of a date, when it left any out.
    static wxString OutcomeText(int result, const wxString& errorText, uint32_t undatedLeftOut = 0);
    static int OutcomeValue(int result) { return result == JVExportBase::Done ? 100 : 0; }

    // "%d.%m.%y, %H:%M:%S", as the dialog shows dates and times.
    static wxString DateTimeText(const wxDateTime& when);

private:
    const JVRecordHeaderBase* m_header;
    int m_kind;
    wxDateTime m_firstTime;
    wxDateTime m_lastTime;
    std::vector<JVRq> m_recordedValues;
    std::vector<JVRq> m_selectedValues;
};

} // namespace yrk
