// The controller's configuration store, the one the plug-ins share (src/config/jvconfig.h names the
// keys and opens it). This is the only place in the controller that touches wxConfig.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include "src/config/jvconfig.h"

#include <atomic>
#include <functional>

class wxConfigBase;

namespace yrk
{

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
    // The entry as a whole number: false (value untouched) when it is missing or not a number.
    static bool ReadNumber(const char* name, long* value);
    // The names of the entries of a group ("/settings"), in the store's order.
    static wxArrayString EntryNames(const char* group);
    // False when the store could not keep the value or its file could not be written. A write
    // that fails is told once, with the system's reason (SetProblemTeller), unless the caller
    // tells it in its own words (tell false; the text in LastProblem).
    static bool Write(const char* name, const wxString& value, bool tell = true);
    static bool Write(const char* name, long value, bool tell = true);
    static bool Write(const char* name, bool value, bool tell = true);
    // Several values that belong together: each Put only in the store, then one Save writes the
    // file (and tells a failure once).
    static bool Put(const char* name, const wxString& value);
    static bool Put(const char* name, long value);
    static bool Save(bool tell = true);
    // Why the last write that failed failed, as the user is told: the file and the system's
    // reason.
    static const wxString& LastProblem() { return s_problem; }
    // Who tells the user of a write that failed (the controller's log); none: nobody.
    static void SetProblemTeller(std::function<void(const wxString& text)> teller);

    // "de" when "/misc/language" holds a German language, else "en": the language the command
    // database's descriptions and the plug-in packages' texts are read in.
    static wxString LanguageCode();

    // "/settings/logdebug" as last read or written. Any thread may ask; the store itself is
    // touched by the GUI thread only (a file store is not safe between threads).
    static bool IsDebugLogging() { return s_logDebug.load(); }

    // Where the per-user file lies ($HOME/.Juvano).
    static wxString LocalFilePath() { return ConfigLocalFilePath(); }

private:
    static bool Saved(bool stored, bool tell);

    static wxConfigBase* s_config;
    static wxString s_problem;
    static std::function<void(const wxString&)> s_teller;
    static std::atomic<bool> s_logDebug;
};

} // namespace yrk
