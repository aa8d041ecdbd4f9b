// The command line and the language numbers, without windows.
#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/init.h>

#include <vector>

#include "controller/app/core/startup/jvcommandline.h"
#include "src/config/jvlanguage.h"

using namespace yrk;

namespace
{
// Turns a list of strings into a C argument array, has it parsed and compares the result's fields
// with a table of expected values. The second half looks up language entries by text, numbers by
// system locale name and codes by number. Each test holds a wxInitializer to its end, so the
// library stays set up while wx calls run. Parse adds the program name itself, so the rows hold
// only what follows it.
JVCommandLine Parse(std::vector<wxString> args)
{
    args.insert(args.begin(), "Juvano");
    std::vector<wxChar*> argv;
    std::vector<std::wstring> keep;
    for (const wxString& a : args)
    {
        keep.push_back(a.ToStdWstring());
    }
    // The pointers are taken only once keep is complete: a push_back that grows the vector may
    // move the strings and leave earlier pointers dangling.
    for (auto& k : keep)
    {
        argv.push_back(k.data());
    }
    argv.push_back(nullptr);
    return JVCommandLine::Parse(static_cast<int>(args.size()), argv.data());
}
} // namespace

TEST(CommandLine, SwitchesOptionAndInputFile)
{
    wxInitializer wx;
    const wxString cwd = wxGetCwd();
    struct Case
    {
        std::vector<wxString> args;
        bool version;
        wxString language;
        wxString input;
        bool recording, project;
    };
    // A relative path is expected back as an absolute one with its dots resolved: a/../b/x.jvr
    // becomes the working directory plus /b/x.jvr.
    const Case cases[] = {
        {{}, false, "", "", false, false},
        {{"-v"}, true, "", "", false, false},
        {{"-h", "-l", "de"}, false, "de", "", false, false},
        {{"a/../b/x.jvr"}, false, "", cwd + "/b/x.jvr", true, false},
        {{"./p.jvp"}, false, "", cwd + "/p.jvp", false, true},
        {{"/tmp/s.jvs"}, false, "", "/tmp/s.jvs", true, false},
        {{"/tmp/h.jvh"}, false, "", "/tmp/h.jvh", true, false},
        {{"/tmp/X.JVR"}, false, "", "/tmp/X.JVR", false, false}, // letter case counts
        {{"/tmp/$HOME.jvp"}, false, "", "/tmp/$HOME.jvp", false, true},
        {{"--unknown", "/tmp/r.jvr"}, false, "", "", false, false}, // a wrong line keeps what it
                                                                    // read
    };
    for (const Case& c : cases)
    {
        const JVCommandLine line = Parse(c.args);
        const wxString what = c.args.empty() ? wxString("(none)") : c.args.back();
        EXPECT_EQ(line.version, c.version) << what;
        EXPECT_EQ(line.language, c.language) << what;
        EXPECT_EQ(line.inputFile, c.input) << what;
        EXPECT_EQ(line.inputIsRecording, c.recording) << what;
        EXPECT_EQ(line.inputIsProject, c.project) << what;
    }
}

TEST(Language, NumbersNamesAndSystemLanguages)
{
    wxInitializer wx;
    const std::pair<const char*, int> lookups[] = {{"de", 87},
                                                   {"DE", 87},
                                                   {"en", 56},
                                                   {"de_CH", 92},
                                                   {"german", 87},
                                                   {"English (U.S.)", 58},
                                                   {"German (Swiss)", 92}};
    for (const auto& [text, number] : lookups)
    {
        const JVLanguageEntry* e = JVLanguage::Lookup(text);
        // Ends the test on a null entry, because the next line dereferences it.
        ASSERT_NE(e, nullptr) << text;
        EXPECT_EQ(e->number, number) << text;
    }
    // "d" is the beginning of "de" and still has to find nothing.
    for (const char* unknown : {"", "xx", "fr", "d"})
    {
        EXPECT_EQ(JVLanguage::Lookup(unknown), nullptr) << unknown;
    }
    // de_AT has a number of its own, 88, while de_IT gets 87, the number of plain "de". C, the
    // empty name and fr_FR get 56, the number of "en".
    const std::pair<const char*, int> systems[] = {
        {"de_AT.UTF-8", 88}, {"de_IT", 87}, {"en_US", 58}, {"C", 56}, {"", 56}, {"fr_FR", 56}};
    for (const auto& [name, number] : systems)
    {
        EXPECT_EQ(JVLanguage::FromSystemName(name), number) << name;
    }
    for (int n = 87; n <= 92; ++n)
    {
        EXPECT_EQ(JVLanguage::Code(n), "de");
        EXPECT_GE(JVLanguage::ToLibrary(n), 0) << n;
    }
    EXPECT_EQ(JVLanguage::Code(56), "en");
    EXPECT_EQ(JVLanguage::Code(93), "en");
}
