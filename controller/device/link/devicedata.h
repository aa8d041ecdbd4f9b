// Which instrument the system talks to and how it is reached.
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace yrk
{

// How an instrument is reached (the interface type of DeviceData).
enum InterfaceType : int32_t
{
    INTERFACE_NONE = -1,
    INTERFACE_SERIAL = 0,
    INTERFACE_GPIB = 1,
    INTERFACE_GPIB_BUFFERED = 2,
    // The transport a connection already holds from an earlier connection.
    INTERFACE_ATTACHED = 3,
};

class DeviceData
{
public:
    DeviceData() = default;
    // From an "*IDN?" answer; valid when it is well formed.
    explicit DeviceData(const wxString& idn);
    DeviceData(int interfaceType, const wxString& port, long portParameter);
    DeviceData(const wxString& idn, const wxString& port, long portParameter, int interfaceType);
    DeviceData(const DeviceData&) = default;
    DeviceData& operator=(const DeviceData&) = default;
    virtual ~DeviceData() = default;

    // Splits an "*IDN?" answer into the four identity fields: -1 when it does not
    // have exactly four fields (the fields stay as they were), or when the serial
    // number or firmware is not a number (the fields are stored even so); else 0.
    // Leaves the valid flag alone.
    int ParseIdn(const wxString& idn);
    // ParseIdn, and the valid flag from its result.
    int SetIdn(const wxString& idn);
    bool IsValid() const { return m_valid; }
    void Invalidate() { m_valid = false; }

    const wxString& GetManufacturer() const { return m_manufacturer; }
    const wxString& GetModel() const { return m_model; }
    const wxString& GetSerialNumber() const { return m_serialNumber; }
    const wxString& GetFirmware() const { return m_firmware; }
    const wxString& GetPort() const { return m_port; }
    int GetInterfaceType() const { return m_interfaceType; }
    long GetPortParameter() const { return m_portParameter; }
    // The port parameter of a serial identity, else -1.
    long GetBaudRate() const;
    // The port parameter of a GPIB or buffered GPIB identity, else -1.
    long GetPrimaryAddress() const;

    int SetPortParameter(long value);
    int SetInterface(int interfaceType, const wxString& port, long portParameter);

    // "manufacturer,model,serial,firmware": the stored form of an identity.
    wxString GetIdnString() const;
    // "manufacturer, model, serial, firmware type port parameter".
    wxString ToString() const;

private:
    bool m_valid = false;
    wxString m_manufacturer;
    wxString m_model;
    wxString m_serialNumber;
    wxString m_firmware;
    wxString m_port;
    int32_t m_portParameter = -1;
    int32_t m_interfaceType = INTERFACE_NONE;
};

// An owning list of separately allocated identities.
class DeviceDataArray
{
public:
    DeviceDataArray() = default;
    DeviceDataArray(const DeviceDataArray& other);
    DeviceDataArray& operator=(const DeviceDataArray& other);
    DeviceDataArray(DeviceDataArray&&) = default;
    DeviceDataArray& operator=(DeviceDataArray&&) = default;
    ~DeviceDataArray() = default;

    // Appends n separate copies of the identity.
    void Add(const DeviceData& data, size_t n = 1);
    void RemoveAt(size_t index);
    void Clear() { m_items.clear(); }
    size_t GetCount() const { return m_items.size(); }
    bool IsEmpty() const { return m_items.empty(); }
    DeviceData& Item(size_t index) { return *m_items.at(index); }
    const DeviceData& Item(size_t index) const { return *m_items.at(index); }
    DeviceData& operator[](size_t index) { return Item(index); }
    const DeviceData& operator[](size_t index) const { return Item(index); }

private:
    std::vector<std::unique_ptr<DeviceData>> m_items;
};

// The identity in one line answered to "*IDN?" (several questions in one line answer in one
// line): the first answer's text. An instrument left in the binary output format ("FRMT 1", by a
// controller that ended without giving it back) frames each answer as a definite-length block
// ("#222YRK,VXM12,..."): then the first block's contents, or an empty text when that block is
// cut short.
wxString IdentityText(const wxString& line);

// Converts the whole text as an unsigned base-10 number that fits an int; true
// (and the value stored) when the text is non-empty, all digits and in range.
bool TextToInt(const wxString& text, int& value);

// Deletes every element of an owning array of pointers through its virtual
// destructor and leaves null pointers behind; the caller then empties the array.
template <class Array> void DeleteAllItems(Array& items)
{
    for (auto& item : items)
    {
        delete item;
        item = nullptr;
    }
}

} // namespace yrk
