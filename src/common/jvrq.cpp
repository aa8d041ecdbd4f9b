// The request descriptor: derived texts, comparisons, wire record and XML form.
#include "src/common/jvcommon.h"
#include "src/common/vxmdataformatter.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cstring>

namespace yrk
{

// Stores by shifts, so the byte order is the same on every host: 0x12345678 becomes 78 56 34 12.
// The caller provides four writable bytes.
void PutU32LE(uint8_t* p, uint32_t value)
{
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
    p[2] = static_cast<uint8_t>(value >> 16);
    p[3] = static_cast<uint8_t>(value >> 24);
}

uint32_t GetU32LE(const uint8_t* p)
{
    // Each byte is widened before its shift; as a plain int, a byte from 0x80 up would be shifted
    // into the sign bit.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void PutI32LE(uint8_t* p, int32_t value)
{
    PutU32LE(p, static_cast<uint32_t>(value));
}

int32_t GetI32LE(const uint8_t* p)
{
    return static_cast<int32_t>(GetU32LE(p));
}

// The caller vouches for Size readable bytes. Nothing is interpreted here; FromRaw does that.
JVRqRaw JVRqRaw::FromBytes(const uint8_t* data)
{
    JVRqRaw raw;
    std::memcpy(raw.bytes.data(), data, Size);
    return raw;
}

void JVRqRaw::CopyTo(uint8_t* data) const
{
    std::memcpy(data, bytes.data(), Size);
}

namespace
{

// Copies at most size - 1 bytes of the text and zero-fills the rest of the
// field, so the text is always terminated inside its own field.
void PutText(uint8_t* field, size_t size, const wxString& text)
{
    const std::string bytes = ToLatin1(text);
    // The size must be at least 1, since size - 1 is unsigned and would wrap at 0.
    const size_t n = std::min(bytes.size(), size - 1);
    std::memset(field, 0, size);
    std::memcpy(field, bytes.data(), n);
}

// Reads up to the first zero byte, never past the field's end.
wxString GetText(const uint8_t* field, size_t size)
{
    const void* zero = std::memchr(field, 0, size);
    const size_t n = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - field) : size;
    return FromLatin1(reinterpret_cast<const char*>(field), n);
}

} // namespace

int JVRq::GetValueCount() const
{
    if (!IsValid())
    {
        return 0;
    }
    // Both ends count, so 3 to 7 gives 5. The sum is made in 64 bits because 0 to INT32_MAX has
    // one value more than an int32_t can hold.
    return ClampToInt32(static_cast<int64_t>(m_maxList) - m_minList + 1);
}

wxString JVRq::NameAndChannel() const
{
    wxString text = m_name;
    if (m_channel > 0)
    {
        text += IntToString(m_channel);
    }
    return text;
}

wxString JVRq::GetDisplayName() const
{
    if (!IsValid())
    {
        return wxString();
    }
    wxString text = NameAndChannel();
    // A negative first index stands for a value without a list, so no range is shown;
    // GetQueryString goes by the same rule.
    if (m_minList >= 0)
    {
        text += wxString(FormatC(" (%i:%i)", m_minList, m_maxList));
    }
    return text;
}

wxString JVRq::GetDisplayName(int index) const
{
    if (!IsValid())
    {
        return wxString();
    }
    wxString text = NameAndChannel();
    if (m_minList >= 0)
    {
        // The index counts from the start of the list, not from zero of the instrument's
        // numbering: with a list of 3 to 7, index 2 shows " (:5)". An index outside the list, such
        // as -1, shows the whole range instead.
        if (index >= 0 && index < GetValueCount())
        {
            text += wxString(FormatC(" (:%i)", m_minList + index));
        }
        else
        {
            text += wxString(FormatC(" (%i:%i)", m_minList, m_maxList));
        }
    }
    if (!m_unit.empty())
    {
        text += "/" + m_unit;
    }
    return text;
}

wxString JVRq::GetQueryString() const
{
    // A request that already holds a "?" is taken as complete: neither channel nor list is added.
    if (m_requestString.find('?') != wxString::npos)
    {
        return m_requestString;
    }
    wxString text = m_requestString;
    // The channel goes before the question mark and the list after it, padded to two digits:
    // request "X" with channel 2 and list 1 to 4 gives "X2? (01:04)".
    text += m_channel < 1 ? wxString("?") : wxString(FormatC("%i?", m_channel));
    if (m_minList >= 0)
    {
        text += wxString(FormatC(" (%.2i:%.2i)", m_minList, m_maxList));
    }
    return text;
}

VXMDataFormatter JVRq::GetFormatter() const
{
    VXMDataFormatter formatter;
    // For a type 2 value the digits include those before the point, so 12.34567 shows four
    // decimals; for type 8 they are the number of bits shown.
    formatter.SetDigits(6);
    formatter.SetSeparator('.');
    formatter.SetDataType(m_dataType);
    formatter.SetUnit(m_unit);
    return formatter;
}

// Measured in Latin-1 bytes, the form PutText writes. ToRaw does not ask this itself and cuts
// longer texts without notice, so a caller that must not lose text asks here first.
bool JVRq::IsWithinRawLimits() const
{
    return ToLatin1(m_name).size() <= MaxNameLength &&
           ToLatin1(m_requestString).size() <= MaxRequestLength &&
           ToLatin1(m_unit).size() <= MaxUnitLength;
}

// Writes the named fields only; any byte of the record between them keeps what it held before.
void JVRq::ToRaw(JVRqRaw& raw) const
{
    uint8_t* b = raw.bytes.data();
    PutText(b + JVRqRaw::NameOffset, JVRqRaw::NameSize, m_name);
    PutText(b + JVRqRaw::RequestOffset, JVRqRaw::RequestSize, m_requestString);
    PutU32LE(b + JVRqRaw::ModesOffset, m_modes.GetMask());
    PutI32LE(b + JVRqRaw::DataTypeOffset, m_dataType);
    PutText(b + JVRqRaw::UnitOffset, JVRqRaw::UnitSize, m_unit);
    PutI32LE(b + JVRqRaw::ChannelOffset, m_channel);
    PutI32LE(b + JVRqRaw::MinListOffset, m_minList);
    PutI32LE(b + JVRqRaw::MaxListOffset, m_maxList);
}

void JVRq::FromRaw(const JVRqRaw& raw)
{
    const uint8_t* b = raw.bytes.data();
    m_name = GetText(b + JVRqRaw::NameOffset, JVRqRaw::NameSize);
    m_requestString = GetText(b + JVRqRaw::RequestOffset, JVRqRaw::RequestSize);
    m_modes.SetMask(GetU32LE(b + JVRqRaw::ModesOffset));
    m_dataType = GetI32LE(b + JVRqRaw::DataTypeOffset);
    m_unit = GetText(b + JVRqRaw::UnitOffset, JVRqRaw::UnitSize);
    m_channel = GetI32LE(b + JVRqRaw::ChannelOffset);
    m_minList = GetI32LE(b + JVRqRaw::MinListOffset);
    m_maxList = GetI32LE(b + JVRqRaw::MaxListOffset);
}

void JVRq::SaveXML(tinyxml2::XMLElement* element) const
{
    // Our XML documents are ISO-8859-1; the numbers are written with "%d", the
    // mode mask as a signed number.
    element->SetAttribute("value", ToLatin1(m_name).c_str());
    element->SetAttribute("request_string", ToLatin1(m_requestString).c_str());
    // A mask with the top bit set comes out negative: 0x80000001 is written as "-2147483647", and
    // LoadXML's cast restores the same bits.
    element->SetAttribute("modes", FormatC("%d", static_cast<int32_t>(m_modes.GetMask())).c_str());
    element->SetAttribute("datatype", FormatC("%d", m_dataType).c_str());
    element->SetAttribute("unit", ToLatin1(m_unit).c_str());
    element->SetAttribute("channel", FormatC("%d", m_channel).c_str());
    element->SetAttribute("minlist", FormatC("%d", m_minList).c_str());
    element->SetAttribute("maxlist", FormatC("%d", m_maxList).c_str());
}

// Reads straight into the members and stops at the first missing attribute. After false, the
// fields read before it are already changed, so the object should not be used as if it were
// untouched.
bool JVRq::LoadXML(const tinyxml2::XMLElement* element)
{
    if (!element)
    {
        return false;
    }
    auto text = [element](const char* name, wxString& out)
    {
        const char* value = element->Attribute(name);
        if (!value)
        {
            return false;
        }
        out = FromLatin1(value, std::strlen(value));
        return true;
    };
    // Numbers are read as the decimal integer at the start of the text, in
    // our own parser: tinyxml2's would take hexadecimal and wrap negatives.
    auto number = [element](const char* name, int32_t& out)
    {
        const char* value = element->Attribute(name);
        if (!value)
        {
            return false;
        }
        out = ClampToInt32(LeadingInteger(value));
        return true;
    };
    if (!text("value", m_name) || !text("request_string", m_requestString))
    {
        return false;
    }
    const char* modes = element->Attribute("modes");
    if (!modes)
    {
        return false;
    }
    // Written signed; a mask above 2^31 written unsigned is taken as well.
    const int64_t mask = LeadingInteger(modes);
    // Both signed and unsigned spellings end in the same bits: -2147483647 and 2147483649 each
    // give 0x80000001. Only numbers outside both ranges are clamped.
    m_modes.SetMask(mask >= -2147483648LL && mask <= 4294967295LL
                        ? static_cast<uint32_t>(mask)
                        : static_cast<uint32_t>(ClampToInt32(mask)));
    return number("datatype", m_dataType) && text("unit", m_unit) && number("channel", m_channel) &&
           number("minlist", m_minList) && number("maxlist", m_maxList);
}

bool JVRq::operator==(const JVRq& other) const
{
    if (!IsValid())
    {
        return true;
    }
    return SameValue(other) && m_minList == other.m_minList && m_maxList == other.m_maxList;
}

// Orders by name, channel and first index only. Two descriptors that differ just in their last
// index are equivalent here, though operator== can tell them apart, so an ordered set using this
// would keep one of them.
bool JVRq::operator<(const JVRq& other) const
{
    const int c = m_name.compare(other.m_name);
    if (c != 0)
    {
        return c < 0;
    }
    if (m_channel != other.m_channel)
    {
        return m_channel < other.m_channel;
    }
    return m_minList < other.m_minList;
}

// Both ends are inclusive: 0 to 9 contains 3 to 9, and a list contains itself.
bool JVRq::Contains(const JVRq& other) const
{
    return SameValue(other) && m_minList <= other.m_minList && other.m_maxList <= m_maxList;
}

bool JVRq::Overlaps(const JVRq& other) const
{
    if (!SameValue(other))
    {
        return false;
    }
    // Testing the other list's ends is not enough: 3 to 5 holds neither end of 0 to 9, though they
    // overlap. The last test below catches the case where the other list encloses this one.
    auto holds = [this](int32_t i) { return m_minList <= i && i <= m_maxList; };
    return holds(other.m_minList) || holds(other.m_maxList) ||
           (other.m_minList <= m_minList && m_maxList <= other.m_maxList);
}

// Tells whether two lists of the same value would join without a gap, in either order: 0 to 3 and
// 4 to 7 do, 0 to 3 and 5 to 7 do not.
bool JVRq::OverlapsOrAdjoins(const JVRq& other) const
{
    if (Overlaps(other))
    {
        return true;
    }
    // 64-bit sums: a last index of INT32_MAX must not wrap.
    return SameValue(other) && (static_cast<int64_t>(m_maxList) + 1 == other.m_minList ||
                                static_cast<int64_t>(other.m_maxList) + 1 == m_minList);
}

} // namespace yrk
