// The configuration store the controller and the plug-in programs share: the per-user file
// ~/.Juvano first, the machine-wide file /etc/Juvano.conf as fallback; writes go to the per-user
// file and are flushed at once, so the other programs see them. The file is replaced whole
// (written beside it, synced, renamed over it): there is a settings file at every moment, also
// when a program is killed while it saves. Every key is named here.
#pragma once

#include <memory>

#include <wx/string.h>

class wxConfigBase;

namespace yrk
{

namespace key
{
constexpr const char* AppDir = "/paths/appdir";
constexpr const char* Plugins = "/paths/plugins";
constexpr const char* ExportDir = "/paths/exportdir";
constexpr const char* RecordDir = "/paths/recorddir";
constexpr const char* ProjectDir = "/paths/projectdir";
constexpr const char* Language = "/misc/language";
constexpr const char* LogDebug = "/settings/logdebug";
constexpr const char* LocaleEnable = "/settings/localenable";
constexpr const char* NumDigits = "/settings/numdigits";
constexpr const char* DeviceParams = "/device/params";
// Serial ports the device search tries besides the machine's own, comma-separated (by-id links).
constexpr const char* DevicePorts = "/device/ports";
constexpr const char* DeviceIdn = "idn";
constexpr const char* DeviceType = "type";
constexpr const char* DevicePort = "port";
constexpr const char* DeviceBaud = "baud";
} // namespace key

// Where the per-user file lies ($HOME/.Juvano).
wxString ConfigLocalFilePath();

// Opens the store of the application "Juvano".
std::unique_ptr<wxConfigBase> OpenJuvanoConfig();
// Why the last Flush of a store OpenJuvanoConfig made could not write its file: an errno value;
// 0 when it could.
int ConfigSaveError(const wxConfigBase& config);

// Writes one value and flushes it to the per-user file; false when the value could not be
// stored or the file not written (the library's own complaint is kept quiet: the caller says
// what failed).
bool WriteFlushed(wxConfigBase& config, const char* name, const wxString& value);
bool WriteFlushed(wxConfigBase& config, const char* name, long value);
bool WriteFlushed(wxConfigBase& config, const char* name, bool value);

// "/misc/language", written back as 56 when missing.
long ReadLanguageNumber(wxConfigBase& config);
// "/device/ports": the serial ports the user named for the device search; empty when missing.
wxString ReadDevicePorts(wxConfigBase& config);
// "/settings/numdigits" within 3 to 9, 6 when missing.
int ReadNumDigits(wxConfigBase& config);
// The same from the store as its files hold it now: an open store keeps what it read when it
// was opened, and the controller's options change the files meanwhile.
int ReadCurrentNumDigits();

} // namespace yrk
