/*
 * Keeps one process-wide configuration store behind static methods. Open must come before the
 * store is of use: until then reads give their fallback and writes fail. Write calls and Save end
 * in Saved, which flushes the store to its file and builds and reports the failure text, while Put
 * changes the store alone. The debug flag is mirrored in an atomic so that it can be read without
 * touching the store.
 */
#include "controller/app/core/startup/jvsettings.h"

#include <wx/config.h>
#include <wx/intl.h>
#include <wx/log.h>

#include "src/common/jvcommon.h"
#include "src/config/jvlanguage.h"

#include <cstring>

namespace yrk
{

wxConfigBase* JVSettings::s_config = nullptr;
std::atomic<bool> JVSettings::s_logDebug{false};
wxString JVSettings::s_problem;
std::function<void(const wxString&)> JVSettings::s_teller;

void JVSettings::Open()
{
    Close();
    // The store's ownership passes from the smart pointer to s_config; Close deletes it.
    s_config = OpenJuvanoConfig().release();
    wxConfigBase::Set(s_config);
    s_logDebug = ReadBool(key::LogDebug, false);
}

void JVSettings::Close()
{
    if (s_config)
    {
        s_config->Flush();
        // Get(false) does not create a store. Unregistering ours before the delete keeps the
        // library from holding a dead pointer, and the last line of Close from deleting it a
        // second time.
        if (wxConfigBase::Get(false) == s_config)
        {
            wxConfigBase::Set(nullptr);
        }
        delete s_config;
        s_config = nullptr;
    }
    // A store the library made by itself (any call of wxConfig::Get before ours).
    delete wxConfigBase::Set(nullptr);
}

bool JVSettings::IsOpen()
{
    return s_config != nullptr;
}

wxString JVSettings::ReadString(const char* name, const wxString& fallback)
{
    return s_config ? s_config->Read(name, fallback) : fallback;
}

long JVSettings::ReadLong(const char* name, long fallback)
{
    return s_config ? s_config->ReadLong(name, fallback) : fallback;
}

bool JVSettings::ReadBool(const char* name, bool fallback)
{
    return s_config ? s_config->ReadBool(name, fallback) : fallback;
}

bool JVSettings::Exists(const char* name)
{
    return s_config && s_config->Exists(name);
}

bool JVSettings::ReadNumber(const char* name, long* value)
{
    // Reading into a local keeps the caller's value untouched on failure.
    long read = 0;
    if (!s_config || !s_config->Read(name, &read))
    {
        return false;
    }
    *value = read;
    return true;
}

wxArrayString JVSettings::EntryNames(const char* group)
{
    wxArrayString names;
    // SetPath would create a missing group, so its existence is checked first.
    if (!s_config || !s_config->HasGroup(group))
    {
        return names;
    }
    const wxString old = s_config->GetPath();
    s_config->SetPath(group);
    wxString name;
    long cookie = 0;
    for (bool more = s_config->GetFirstEntry(name, cookie); more;
         more = s_config->GetNextEntry(name, cookie))
    {
        names.Add(name);
    }
    // The current path is shared by all users of the store, and relative names depend on it, so it
    // is put back.
    s_config->SetPath(old);
    return names;
}

bool JVSettings::Put(const char* name, const wxString& value)
{
    return s_config && s_config->Write(name, value);
}

bool JVSettings::Put(const char* name, long value)
{
    return s_config && s_config->Write(name, value);
}

bool JVSettings::Save(bool tell)
{
    return Saved(true, tell);
}

// The file is flushed even when stored is false, so values put earlier still reach it.
bool JVSettings::Saved(bool stored, bool tell)
{
    if (!s_config)
    {
        return false;
    }
    bool flushed = false;
    {
        // The library's own complaint would say it a second time, without the reason.
        wxLogNull quiet;
        flushed = s_config->Flush();
    }
    if (stored && flushed)
    {
        return true;
    }
    // The system's reason is asked for only when the flush failed; if just the store refused the
    // value, the text names the file alone.
    const int error = flushed ? 0 : ConfigSaveError(*s_config);
    s_problem =
        wxString::Format(_("The settings could not be saved to '%s'."), ConfigLocalFilePath());
    if (error != 0)
    {
        s_problem += "\n" + JVSystemErrorText(error);
    }
    if (tell && s_teller)
    {
        s_teller(s_problem);
    }
    return false;
}

void JVSettings::SetProblemTeller(std::function<void(const wxString& text)> teller)
{
    s_teller = std::move(teller);
}

bool JVSettings::Write(const char* name, const wxString& value, bool tell)
{
    return Saved(Put(name, value), tell);
}

bool JVSettings::Write(const char* name, long value, bool tell)
{
    return Saved(Put(name, value), tell);
}

bool JVSettings::Write(const char* name, bool value, bool tell)
{
    // The mirrored flag follows the new value at once, even if saving it then fails.
    if (std::strcmp(name, key::LogDebug) == 0)
    {
        s_logDebug = value;
    }
    return Saved(s_config && s_config->Write(name, value), tell);
}

wxString JVSettings::LanguageCode()
{
    return JVLanguage::Code(static_cast<int>(ReadLong(key::Language, JVLANGUAGE_ENGLISH)));
}

} // namespace yrk
