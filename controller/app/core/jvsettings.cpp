/*
 * Keeps one configuration store behind static functions, from Open to Close. While it is closed,
 * reads return the caller's fallback and writes store nothing. The debug flag is mirrored in an
 * atomic, so asking for it does not touch the store.
 */
#include "controller/app/core/jvsettings.h"

#include <wx/config.h>

#include <cstring>

namespace yrk
{

wxConfigBase* JVSettings::s_config = nullptr;
std::atomic<bool> JVSettings::s_logDebug{false};

void JVSettings::Open()
{
    // Opening twice is allowed: the earlier store is flushed and deleted first.
    Close();
    s_config = OpenJuvanoConfig().release();
    wxConfigBase::Set(s_config);
    // Needs s_config already set, otherwise the read would just return false.
    s_logDebug = ReadBool(key::LogDebug, false);
}

void JVSettings::Close()
{
    if (s_config)
    {
        s_config->Flush();
        // Passing false keeps Get from creating a store. Ours is unregistered before its deletion,
        // or the last line of Close would delete it a second time.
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

void JVSettings::Write(const char* name, const wxString& value)
{
    if (s_config)
    {
        WriteFlushed(*s_config, name, value);
    }
}

void JVSettings::Write(const char* name, long value)
{
    if (s_config)
    {
        WriteFlushed(*s_config, name, value);
    }
}

void JVSettings::Write(const char* name, bool value)
{
    if (s_config)
    {
        WriteFlushed(*s_config, name, value);
    }
    // Done even without an open store, so the flag follows the latest request.
    if (std::strcmp(name, key::LogDebug) == 0)
    {
        s_logDebug = value;
    }
}

} // namespace yrk
