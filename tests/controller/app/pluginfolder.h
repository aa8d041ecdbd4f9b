// Plug-in folders for the tests: packages written from given descriptions, the real packages of
// build/app/plugins copied in, and the test plug-in program installed under a package's name
// (a symbolic link to tests/testplugin/jv_testplugin), in a temporary folder whose name may hold
// blanks, ";" or "#". Removed with everything in it.
#pragma once

#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <unistd.h>

#include "tests/support/vxmsimprocess.h"
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace apptest
{

// A "meta.xml" with a name and description per language ("" leaves a language out).
inline std::string PluginMeta(const std::string& nameEn, const std::string& nameDe,
                              const std::string& modes = "0;1;2;3;4",
                              const std::string& root = "plugin")
{
    std::string name, description;
    if (!nameEn.empty())
    {
        name += "<en>" + nameEn + "</en>";
        description += "<en>About " + nameEn + "</en>";
    }
    if (!nameDe.empty())
    {
        name += "<de>" + nameDe + "</de>";
        description += "<de>Über " + nameDe + "</de>";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + "><name>" + name +
           "</name><description>" + description + "</description><measuringmodes>" + modes +
           "</measuringmodes></" + root + ">\n";
}

// A zip archive with the given entries, in order.
inline bool WriteZip(const std::string& path,
                     const std::vector<std::pair<std::string, std::string>>& entries)
{
    wxFFileOutputStream out(wxString::FromUTF8(path));
    wxZipOutputStream zip(out);
    for (const auto& [name, data] : entries)
    {
        zip.PutNextEntry(wxString::FromUTF8(name));
        zip.Write(data.data(), data.size());
    }
    return zip.Close() && out.Close();
}

class PluginDir
{
public:
    // The folder's own name ends with `suffix` (which may hold blanks, ";", "#").
    explicit PluginDir(const std::string& suffix = "plugins")
    {
        m_base = yrk::test::MakeTempDir("plugins");
        m_dir = m_base + "/" + suffix;
        std::filesystem::create_directories(m_dir);
    }
    ~PluginDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_base, ignored);
    }
    PluginDir(const PluginDir&) = delete;
    PluginDir& operator=(const PluginDir&) = delete;

    const std::string& Dir() const { return m_dir; }
    std::string Path(const std::string& name) const { return m_dir + "/" + name; }

    // A package "<program>.rsc" with this description (and a picture unless told otherwise).
    bool AddPackage(const std::string& program, const std::string& meta, bool withMeta = true)
    {
        std::vector<std::pair<std::string, std::string>> entries;
        if (withMeta)
            entries.emplace_back("meta.xml", meta);
        entries.emplace_back("pixmap.png", std::string("\x89PNG\r\n\x1a\n", 8));
        return WriteZip(Path(program + ".rsc"), entries);
    }
    // The test plug-in program under the name.
    bool AddProgram(const std::string& program)
    {
        std::error_code ec;
        std::filesystem::create_symlink(
            std::string(JUVANO_BINARY_DIR) + "/tests/testplugin/jv_testplugin", Path(program), ec);
        return !ec;
    }
    // A shell script under the program's name (its lines after "#!/bin/sh").
    bool AddScript(const std::string& program, const std::string& body)
    {
        {
            std::ofstream script(Path(program));
            script << "#!/bin/sh\n" << body;
            if (!script)
                return false;
        }
        std::error_code ec;
        std::filesystem::permissions(Path(program), std::filesystem::perms::owner_all, ec);
        return !ec;
    }
    // In place of the program, a script that only writes the first line of a launched plug-in's
    // journal (launchedplugins.h) and then waits, as a plug-in that never connects does, until
    // the controller's end ends it: a start that costs next to nothing.
    bool AddJournalScript(const std::string& program)
    {
        return AddScript(program, "log=$(printf '%s' \"$JV_TESTPLUGIN_LOG\" | sed \"s/%p/$$/\")\n"
                                  "echo \"started pid=$$ args=$*\" >> \"$log\"\n"
                                  "exec sleep 120\n");
    }
    // The real plug-in's own package with that script for its program.
    bool AddJournalScriptAs(const std::string& program)
    {
        std::error_code ec;
        std::filesystem::copy_file(std::string(JUVANO_APP_DIR) + "/plugins/" + program + ".rsc",
                                   Path(program + ".rsc"), ec);
        return !ec && AddJournalScript(program);
    }
    // The test plug-in with a package of its own.
    bool AddTestPlugin(const std::string& program, const std::string& meta)
    {
        return AddPackage(program, meta) && AddProgram(program);
    }
    // The test plug-in installed as one of the real plug-ins: that plug-in's own package.
    bool AddAs(const std::string& program)
    {
        std::error_code ec;
        std::filesystem::copy_file(std::string(JUVANO_APP_DIR) + "/plugins/" + program + ".rsc",
                                   Path(program + ".rsc"), ec);
        return !ec && AddProgram(program);
    }
    // The test plug-in with its own package from the test build.
    bool AddTest(const std::string& program = "addon_test")
    {
        std::error_code ec;
        std::filesystem::copy_file(std::string(JUVANO_BINARY_DIR) +
                                       "/tests/testplugin/addon_test.rsc",
                                   Path(program + ".rsc"), ec);
        return !ec && AddProgram(program);
    }

private:
    std::string m_base, m_dir;
};

// The settings file of a controller's HOME ("~/.Juvano") with the plug-in folder set.
inline void WritePluginSetting(const std::string& home, const std::string& folder)
{
    std::ofstream(home + "/.Juvano", std::ios::app) << "[paths]\nplugins=" << folder << "\n";
}

} // namespace apptest
