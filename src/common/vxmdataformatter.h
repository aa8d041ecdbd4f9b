#pragma once

#include <cstdint>
#include <string>

#include <wx/string.h>
#include <wx/unichar.h>

namespace yrk
{

// Turns one measuring value into text by its data type: whole numbers,
// numbers with an SI prefix or in engineering notation, dates, times of day
// and bit fields. One formatter serves one column; it reads no settings
// itself. Each result is the formatter's own text, valid until the next call.
class VXMDataFormatter
{
public:
    VXMDataFormatter();
    // A separator outside ASCII (from a locale, or a byte of a setting's UTF-8 text) cannot be
    // put into a number's text: "." is used in its place.
    VXMDataFormatter(int digits, char separator, int dataType, const wxString& unit, bool gmt);
    VXMDataFormatter(int digits, wxUniChar separator, int dataType, const wxString& unit, bool gmt);

    void SetDigits(int digits) { m_digits = digits; }
    void SetSeparator(char separator) { m_separator = AsciiSeparator(separator); }
    void SetSeparator(wxUniChar separator) { m_separator = AsciiSeparator(separator); }
    void SetDataType(int dataType) { m_dataType = dataType; }
    void SetUnit(const wxString& unit) { m_unit = unit; }
    void SetShowUnit(bool show) { m_showUnit = show; }
    void SetGmt(bool gmt) { m_gmt = gmt; }

    int GetDigits() const { return m_digits; }
    char GetSeparator() const { return m_separator; }
    int GetDataType() const { return m_dataType; }
    const wxString& GetUnit() const { return m_unit; }
    bool GetShowUnit() const { return m_showUnit; }
    bool GetGmt() const { return m_gmt; }

    // Whether a date cell (seconds since 1970) holds a date: a row without its date holds -1
    // (what an old recording's update writes where a time stamp gives none), and no recording
    // was made before 1970. The one rule of "no date", for the date texts here and the rows'
    // dates of a recording.
    static bool IsDate(double seconds) { return seconds >= 0.0 && seconds < 9.0e15; }

    // By data type; "----" for a value that is not a number or infinite, and for a date cell
    // that holds no date.
    const wxString& Format(double value);
    // Format's text in UTF-8, appended to out, for callers that turn many
    // values into bytes (exports): the common texts are made without a wide
    // string, the rare ones through Format itself.
    void AppendFormatted(double value, std::string& out);
    // The common texts alone (numbers and whole numbers), written at `out`,
    // which has room for FastRoom bytes; the end of the text, or none when
    // the value takes the long way (AppendFormatted).
    static constexpr size_t FastRoom = 48;
    char* FormatFast(double value, char* out) const
    {
        if (m_dataType == 2)
            return FormatNumberFast(value, out);
        if (m_dataType == 1 || m_dataType == 4)
            return FormatWholeFast(value, out);
        return nullptr;
    }
    // The automatic SI prefix and the unit (the show-unit switch ends off).
    const wxString& FormatNumber(double value);
    // Scaled to the prefix, or in engineering notation for the empty prefix;
    // "------" for a value that is not a number or infinite.
    const wxString& FormatWithPrefix(double value, const wxString& prefix);
    // The prefix that brings the value into [1, 1000), as far as the table
    // ("p" to "T") reaches; the empty text for zero, NaN and infinity.
    const wxString& GetAutoPrefix(double value) const;
    // digits characters, the least significant bit leftmost.
    const wxString& FormatBits(int32_t bits);

private:
    static char AsciiSeparator(char separator)
    {
        return static_cast<unsigned char>(separator) < 0x80 ? separator : '.';
    }
    static char AsciiSeparator(wxUniChar separator)
    {
        return separator.IsAscii() ? static_cast<char>(separator.GetValue()) : '.';
    }
    void FillPrefixes();
    void FormatDate(double value);
    void FormatTime(double value);
    char* FormatNumberFast(double value, char* out) const;
    char* FormatWholeFast(double value, char* out) const;

    int m_digits = 6;
    char m_separator = '.';
    int m_dataType = 2;
    wxString m_unit;
    bool m_showUnit = false;
    bool m_gmt = true;
    wxString m_prefixes[9];
    wxString m_result;
};

} // namespace yrk
