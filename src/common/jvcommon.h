// Measuring modes, mode sets, the measuring-value request descriptor and the
// small number and text helpers shared by the controller and every plug-in.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace tinyxml2
{
class XMLElement;
}

namespace yrk
{

class VXMDataFormatter;

// The program's version, written into recording headers and project files.
constexpr int JUVANO_VERSION_MAJOR = 1;
constexpr int JUVANO_VERSION_MINOR = 18;

// ---------------------------------------------------------------------------
// Number and text helpers. Every number is formatted and parsed in the C
// locale, whatever locale the program runs in.

wxString IntToString(int value);
wxString LongToString(long value);
wxString FloatToString(float value);
wxString DoubleToString(double value);
// True and the value when the whole text is a decimal number (an optional sign
// and at least one digit, nothing else, within the range of long).
bool StringToLong(const wxString& text, long* value);
float RoundHalfUp(float value);
int32_t RoundToInt(float value);
int64_t RoundToInt64(float value);
wxArrayString SplitString(const wxString& text, const wxString& separator);
wxString RemoveAll(const wxString& text, const wxString& separator);
bool IsDigit(wxUniChar c);

// printf-style formatting in the C locale (a point as decimal mark).
std::string FormatC(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
// The decimal integer at the start of the text (after blanks, with an optional
// sign), as atoi reads it but saturated to the int64 range; 0 when the text
// does not start with a number.
int64_t LeadingInteger(const char* text);
// The number clamped to the int32 range.
int32_t ClampToInt32(int64_t value);

// Texts that cross a wire or land in a file declared ISO-8859-1. Characters
// that ISO-8859-1 cannot carry become "?".
std::string ToLatin1(const wxString& text);
wxString FromLatin1(const char* bytes, size_t length);
inline wxString FromLatin1(const std::string& bytes)
{
    return FromLatin1(bytes.data(), bytes.size());
}

// The system's words for an errno value ("No space left on device", in the user's language):
// why a file could not be written or read. EIO's words for 0, so that a failure always has a
// reason.
wxString JVSystemErrorText(int error);

// A byte of outside input (a file's type letter) as a message names it: a printable ASCII
// character in quotes ("X"), any other byte by its value (0xC8), never as a character the
// text cannot hold.
wxString JVByteText(char byte);

// ---------------------------------------------------------------------------
// One measuring mode of the instrument: 0..4, or -1 when invalid.
class MeasuringMode
{
public:
    enum
    {
        Invalid = -1,
        Norm = 0,
        CEharm = 1,
        Flick = 2,
        Harm = 3,
        Trans = 4
    };

    MeasuringMode() = default;
    explicit MeasuringMode(int value) : m_value(IsValid(value) ? value : Invalid) {}
    explicit MeasuringMode(const wxString& text);

    static bool IsValid(int value) { return value >= 0 && value <= 4; }
    int GetValue() const { return m_value; }
    wxString GetName() const;
    wxString ToString() const;

    bool operator==(const MeasuringMode& other) const { return m_value == other.m_value; }
    bool operator!=(const MeasuringMode& other) const { return m_value != other.m_value; }

private:
    int32_t m_value = Invalid;
};

// A set of measuring modes as a 32-bit mask (bit n = mode n; 31 = all five).
// The mask may hold any 32-bit value when replaced as a whole; single modes
// only ever touch bits 0..4.
class MeasuringModeList
{
public:
    static constexpr uint32_t AllModes = 31;

    MeasuringModeList() = default;
    // Only the value 31 gives the full set; anything else the empty set.
    explicit MeasuringModeList(int all) : m_mask(all == 31 ? AllModes : 0) {}
    // Tokens between any of the delimiter characters that are mode numbers
    // 0..4 add that mode; every other token is skipped.
    MeasuringModeList(const wxString& text, const wxString& delimiters);

    int Add(const MeasuringMode& mode) { return Add(mode.GetValue()); }
    int Add(int mode);
    int Remove(int mode);
    bool Contains(const MeasuringMode& mode) const { return Contains(mode.GetValue()); }
    bool Contains(int mode) const;
    int Count() const;
    bool IsEmpty() const { return Count() == 0; }
    void Clear() { m_mask = 0; }
    void SetAll() { m_mask = AllModes; }
    uint32_t GetMask() const { return m_mask; }
    void SetMask(uint32_t mask) { m_mask = mask; }
    bool Intersects(const MeasuringModeList& other) const { return (m_mask & other.m_mask) != 0; }

    // Bit searches: First restarts at bit 0; Next continues behind the last
    // bit found. Both give -1 (cursor unchanged) when no bit below 32 fits.
    int First(bool set) const;
    int Next(bool set) const;
    // The mode at that index among the set bits, ascending; invalid when the
    // index is not below Count. Moves the cursor behind the bit returned.
    MeasuringMode Get(int index) const;

    wxString ToNames() const;
    wxString ToNumbers(const wxString& separator) const;

private:
    uint32_t m_mask = 0;
    // The search cursor is not part of the set's value; searching a const set
    // is allowed.
    mutable int m_cursor = 0;
};

// ---------------------------------------------------------------------------
// The 62-byte wire record of a request descriptor, kept as bytes: every field
// is read and written at its fixed offset, little endian, so that alignment and
// the host's byte order never matter.
struct JVRqRaw
{
    static constexpr size_t Size = 62;
    static constexpr size_t NameOffset = 0, NameSize = 16;
    static constexpr size_t RequestOffset = 16, RequestSize = 16;
    static constexpr size_t ModesOffset = 32;
    static constexpr size_t DataTypeOffset = 36;
    static constexpr size_t UnitOffset = 40, UnitSize = 10;
    static constexpr size_t ChannelOffset = 50;
    static constexpr size_t MinListOffset = 54;
    static constexpr size_t MaxListOffset = 58;

    std::array<uint8_t, Size> bytes{};

    static JVRqRaw FromBytes(const uint8_t* data);
    void CopyTo(uint8_t* data) const;
};

// Little-endian field access at any offset of a byte buffer.
void PutU32LE(uint8_t* p, uint32_t value);
uint32_t GetU32LE(const uint8_t* p);
void PutI32LE(uint8_t* p, int32_t value);
int32_t GetI32LE(const uint8_t* p);

// One measuring value (or a run of its list elements) a plug-in or the
// controller asks the instrument for.
class JVRq
{
public:
    // What the wire record's limits allow each text to hold.
    static constexpr size_t MaxNameLength = 7;
    static constexpr size_t MaxRequestLength = 15;
    static constexpr size_t MaxUnitLength = 7;

    JVRq() = default;
    explicit JVRq(const JVRqRaw& raw) { FromRaw(raw); }

    // From a value the controller offers (any type with GetShortName,
    // GetDataType, GetModes, GetUnit and GetRequestText).
    template <typename Value>
    bool Init(const Value& value, int32_t channel, int32_t first, int32_t last)
    {
        m_name = value.GetShortName();
        m_dataType = value.GetDataType();
        m_modes = value.GetModes();
        m_unit = value.GetUnit();
        m_requestString = value.GetRequestText();
        m_channel = channel;
        SetList(first, last);
        return true;
    }
    // From the first definition of that name (a list of measuring-value
    // definitions with GetShortName, GetDataType and GetUnit; the request
    // string is the short name). The modes stay; false and nothing changed
    // when no definition has the name.
    template <typename List> bool InitByName(const List& definitions, const wxString& name)
    {
        for (const auto& d : definitions)
        {
            if (d.GetShortName() == name)
            {
                m_name = d.GetShortName();
                m_requestString = d.GetShortName();
                m_dataType = d.GetDataType();
                m_unit = d.GetUnit();
                m_channel = -1;
                SetList(-1, -1);
                return true;
            }
        }
        return false;
    }

    bool IsValid() const { return !m_modes.IsEmpty(); }
    int GetValueCount() const;
    wxString GetDisplayName() const;
    wxString GetDisplayName(int index) const;
    wxString GetQueryString() const;
    // A formatter with 6 digits, "." as decimal mark, this data type and unit.
    VXMDataFormatter GetFormatter() const;
    // True when every text keeps within the limits above.
    bool IsWithinRawLimits() const;

    // Texts longer than their field less one byte are cut, so every text field
    // is always zero-terminated within the record.
    void ToRaw(JVRqRaw& raw) const;
    void FromRaw(const JVRqRaw& raw);

    void SaveXML(tinyxml2::XMLElement* element) const;
    bool LoadXML(const tinyxml2::XMLElement* element);

    bool operator==(const JVRq& other) const;
    bool operator!=(const JVRq& other) const { return !(*this == other); }
    bool operator<(const JVRq& other) const;
    bool Contains(const JVRq& other) const;
    bool Overlaps(const JVRq& other) const;
    bool OverlapsOrAdjoins(const JVRq& other) const;

    const wxString& GetName() const { return m_name; }
    void SetName(const wxString& name) { m_name = name; }
    const wxString& GetRequestString() const { return m_requestString; }
    void SetRequestString(const wxString& request) { m_requestString = request; }
    const MeasuringModeList& GetModes() const { return m_modes; }
    MeasuringModeList& GetModes() { return m_modes; }
    void SetModes(const MeasuringModeList& modes) { m_modes = modes; }
    int32_t GetDataType() const { return m_dataType; }
    void SetDataType(int32_t type) { m_dataType = type; }
    const wxString& GetUnit() const { return m_unit; }
    void SetUnit(const wxString& unit) { m_unit = unit; }
    int32_t GetChannel() const { return m_channel; }
    void SetChannel(int32_t channel) { m_channel = channel; }
    int32_t GetMinList() const { return m_minList; }
    int32_t GetMaxList() const { return m_maxList; }
    void SetList(int32_t first, int32_t last)
    {
        m_minList = first;
        m_maxList = last;
    }

private:
    bool SameValue(const JVRq& other) const
    {
        return m_name == other.m_name && m_channel == other.m_channel;
    }
    wxString NameAndChannel() const;

    wxString m_name;
    wxString m_requestString;
    MeasuringModeList m_modes;
    int32_t m_dataType = 2;
    wxString m_unit;
    int32_t m_channel = -1;
    int32_t m_minList = -1;
    int32_t m_maxList = -1;
};

} // namespace yrk
