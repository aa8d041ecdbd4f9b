// The controller's configuration store: the per-user file ~/.Juvano first, the machine-wide file
// /etc/Juvano.conf as fallback; writes go to the per-user file and are flushed at once. This is
// the only place that touches wxConfig; every key is named here.
#pragma once

#include <wx/string.h>

#include <atomic>

class wxFileConfig;

namespace yrk
{

namespace key
{
constexpr const char* AppDir = "/paths/appdir";
constexpr const char* Plugins = "/paths/plugins";
constexpr const char* ExportDir = "/paths/exportdir";
constexpr const char* Language = "/misc/language";
constexpr const char* LogDebug = "/settings/logdebug";
constexpr const char* LocaleEnable = "/settings/localenable";
constexpr const char* NumDigits = "/settings/numdigits";
constexpr const char* DeviceParams = "/device/params";
constexpr const char* DeviceIdn = "idn";
constexpr const char* DeviceType = "type";
constexpr const char* DevicePort = "port";
constexpr const char* DeviceBaud = "baud";
} // namespace key

class JVSettings
{
public:
    // Opens the store of the application "Juvano" and makes it the process's one store.
    static void Open();
    // Deletes the store (and any store the library created by itself).
    static void Close();
    static bool IsOpen();

    static wxString ReadString(const char* name, const wxString& fallback = wxString());
    static long ReadLong(const char* name, long fallback);
    static bool ReadBool(const char* name, bool fallback);
    static bool Exists(const char* name);
    static void Write(const char* name, const wxString& value);
    static void Write(const char* name, long value);
    static void Write(const char* name, bool value);

    // "/settings/logdebug" as last read or written. Any thread may ask; the store itself is
    // touched by the GUI thread only (a file store is not safe between threads).
    static bool IsDebugLogging() { return s_logDebug.load(); }

    // Where the per-user file lies ($HOME/.Juvano).
    static wxString LocalFilePath();

private:
    static wxFileConfig* s_config;
    static std::atomic<bool> s_logDebug;
};

} // namespace yrk
