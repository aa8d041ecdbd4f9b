/*
 * Splits an instrument's comma-separated identity answer into four text fields, accepts it only if
 * the last two read as numbers, and keeps it beside the interface type, port and port parameter.
 * The list type owns each identity in its own allocation, so copying a list copies the identities
 * too. IdentityText cuts the identity out of a raw answer line and uses TextToInt to read a
 * block's length.
 */
#include "controller/device/link/devicedata.h"

#include <wx/intl.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace yrk
{

namespace
{

// strtod in the C locale, whatever the program's locale: the instrument writes
// "3.091" everywhere.
locale_t CLocale()
{
    // Created at the first call and never freed; later calls on any thread share it.
    static locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
    return c;
}

// The whole text is a floating-point number (leading white space allowed).
bool IsNumber(const wxString& text)
{
    const wxScopedCharBuffer bytes = text.mb_str(wxConvISO8859_1);
    const char* begin = bytes.data();
    // A character outside Latin-1 makes the conversion fail, so the lengths differ and the text is
    // refused.
    if (begin == nullptr || *begin == '\0' || bytes.length() != text.length())
        return false;
    char* end = nullptr;
    // strtod_l sets errno on a range error but does not clear it on success, so a stale ERANGE
    // would refuse a good number.
    errno = 0;
    strtod_l(begin, &end, CLocale());
    if (errno == ERANGE || end == begin)
        return false;
    // Parsing "3.091A" stops at the "A", so the text is refused.
    return *end == '\0';
}

} // namespace

DeviceData::DeviceData(const wxString& idn)
{
    m_valid = ParseIdn(idn) == 0;
}

// The identity fields stay empty and the object is not valid until SetIdn succeeds.
DeviceData::DeviceData(int interfaceType, const wxString& port, long portParameter)
    : m_port(port), m_portParameter(static_cast<int32_t>(portParameter)),
      m_interfaceType(interfaceType)
{
}

DeviceData::DeviceData(const wxString& idn, const wxString& port, long portParameter,
                       int interfaceType)
    : m_port(port), m_portParameter(static_cast<int32_t>(portParameter)),
      m_interfaceType(interfaceType)
{
    m_valid = ParseIdn(idn) == 0;
}

int DeviceData::ParseIdn(const wxString& idn)
{
    std::vector<wxString> fields;
    size_t start = 0;
    for (;;)
    {
        const size_t comma = idn.find(',', start);
        fields.push_back(
            idn.substr(start, comma == wxString::npos ? wxString::npos : comma - start));
        if (comma == wxString::npos)
            break;
        start = comma + 1;
    }
    // Empty fields after the last non-empty one do not count: a trailing ","
    // adds no field.
    while (!fields.empty() && fields.back().empty())
        fields.pop_back();
    // "A,B,1,2," splits into five fields, loses the empty last one and passes; "A,B,1," is left
    // with three and fails. An empty field before a filled one still counts, as in ",B,1,2".
    if (fields.size() != 4)
        return -1;
    m_manufacturer = fields[0];
    m_model = fields[1];
    m_serialNumber = fields[2];
    m_firmware = fields[3];
    return IsNumber(m_serialNumber) && IsNumber(m_firmware) ? 0 : -1;
}

int DeviceData::SetIdn(const wxString& idn)
{
    const int r = ParseIdn(idn);
    m_valid = r == 0;
    return r;
}

long DeviceData::GetBaudRate() const
{
    return m_interfaceType == INTERFACE_SERIAL ? m_portParameter : -1;
}

long DeviceData::GetPrimaryAddress() const
{
    return m_interfaceType == INTERFACE_GPIB || m_interfaceType == INTERFACE_GPIB_BUFFERED
               ? m_portParameter
               : -1;
}

int DeviceData::SetPortParameter(long value)
{
    m_portParameter = static_cast<int32_t>(value);
    return 0;
}

int DeviceData::SetInterface(int interfaceType, const wxString& port, long portParameter)
{
    m_interfaceType = interfaceType;
    m_port = port;
    m_portParameter = static_cast<int32_t>(portParameter);
    return 0;
}

wxString DeviceData::GetIdnString() const
{
    return m_manufacturer + "," + m_model + "," + m_serialNumber + "," + m_firmware;
}

wxString DeviceData::ToString() const
{
    return m_manufacturer + ", " + m_model + ", " + m_serialNumber + ", " + m_firmware +
           wxString::Format(" %i ", static_cast<int>(m_interfaceType)) + m_port +
           wxString::Format(" %li", static_cast<long>(m_portParameter));
}

DeviceDataArray::DeviceDataArray(const DeviceDataArray& other)
{
    *this = other;
}

DeviceDataArray& DeviceDataArray::operator=(const DeviceDataArray& other)
{
    if (this == &other)
        return *this;
    // The copies are built aside, so an exception while copying leaves this list as it was.
    std::vector<std::unique_ptr<DeviceData>> copy;
    copy.reserve(other.m_items.size());
    for (const auto& item : other.m_items)
        copy.push_back(std::make_unique<DeviceData>(*item));
    m_items = std::move(copy);
    return *this;
}

void DeviceDataArray::Add(const DeviceData& data, size_t n)
{
    // The argument may be an element of this list: growth moves the pointers, not the identities
    // they own.
    for (size_t i = 0; i < n; ++i)
        m_items.push_back(std::make_unique<DeviceData>(data));
}

void DeviceDataArray::RemoveAt(size_t index)
{
    // An index past the end is ignored here, whereas Item throws for it.
    if (index < m_items.size())
        m_items.erase(m_items.begin() + static_cast<long>(index));
}

wxString IdentityText(const wxString& line)
{
    // Without a "#" and a digit from 1 to 9 there is no block frame, and the first answer ends at
    // the first ";".
    if (line.length() < 2 || line[0] != '#' || line[1] < '1' || line[1] > '9')
        return line.BeforeFirst(';');
    const size_t digits = size_t(line[1].GetValue() - '0');
    int length = 0;
    // For "#15HELLO;1" the one length digit gives 5, the line needs at least 2 + 1 + 5 = 8
    // characters, and the result is "HELLO".
    if (line.length() < 2 + digits || !TextToInt(line.substr(2, digits), length) ||
        line.length() < 2 + digits + size_t(length))
        return wxString();
    return line.substr(2 + digits, size_t(length));
}

bool TextToInt(const wxString& text, int& value)
{
    if (text.empty())
        return false;
    long long v = 0;
    for (wxUniChar c : text)
    {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (static_cast<int>(c.GetValue()) - '0');
        // Checked after each digit, so v never exceeds ten times INT_MAX plus 9 and cannot
        // overflow, however long the text.
        if (v > INT_MAX)
            return false;
    }
    // Stored only here, so a refused text leaves the caller's value unchanged.
    value = static_cast<int>(v);
    return true;
}

} // namespace yrk
