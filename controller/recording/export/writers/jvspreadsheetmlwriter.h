// One XML Spreadsheet 2003 workbook, UTF-8, that spreadsheet programs open directly; a split
// export becomes several worksheets of the one file, split by rows only.
#pragma once

#include "controller/recording/export/writers/jvtablewriter.h"

namespace yrk
{

class JVSpreadsheetMLWriter : public JVTableWriterBase
{
public:
    JVSpreadsheetMLWriter() = default;
    ~JVSpreadsheetMLWriter() override = default;

    // Already open: true and nothing else; otherwise the file with the workbook's preamble.
    bool Open(const std::string& path) override;
    // Ends the last worksheet and the workbook, then closes as the base does.
    int Close() override;
    // The first part opens the file; every further one ends the worksheet before it. The
    // worksheets are named "export 00000", "export 00001", ...
    int NextPart() override;
    int EndPart() override;
    // Text cells; the heading row in the bold style "h".
    int WriteRow(const JVTextRow& texts) override;
    int WriteHeaderRow(const JVTextRow& texts) override;
    // Cells typed by the column's data type. A Number cell always holds a number written with
    // '.', whatever decimal separator the texts use; a text that is no number goes as String.
    int WriteTypedRow(const JVTextRow& texts, const std::vector<int32_t>& types) override;
    int GetKind() const override { return 2; }
    // The base keys, and the decimal separator of the texts (read only; the exporter writes it).
    bool LoadSettings(const tinyxml2::XMLElement* element) override;

    // The text with & < > " escaped and what XML 1.0 cannot hold left out (control characters
    // other than tabulator, line feed and carriage return, bytes that are no UTF-8, U+FFFE and
    // U+FFFF); a carriage return becomes a character reference, so it survives reading.
    static void AppendEscaped(std::string& out, std::string_view text);
    // A number as XML Schema writes one: an optional minus, digits with an optional point and
    // fraction, an optional exponent.
    static bool IsNumber(std::string_view text);

private:
    int WriteCells(const JVTextRow& texts, const char* style, const std::vector<int32_t>* types);
    void AppendTypedCell(std::string_view text, int32_t type);

    char m_decimalSeparator = '.';
    std::string m_buffer;
    std::string m_work;
};

} // namespace yrk
