// The project file: what it holds and in which form (read back by this program and by another
// zip and XML reader), that a write that fails leaves the old file as it was, that every
// damaged file is refused as a whole, and that entries the project does not name are never read.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>

#include "controller/app/core/project/jvproject.h"
#include "tests/controller/app/guisupport.h"
#include "tests/controller/app/pluginfolder.h"
#include "tests/controller/app/projectfiletestdata.h"
#include "tests/support/runprogram.h"
#include "tests/support/vxmsimprocess.h"

using namespace yrk;
using apptest::FillProject;
using apptest::PluginXml;

static auto* const g_env = ::testing::AddGlobalTestEnvironment(new guitest::GuiEnvironment);

namespace
{

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class ProjectFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_base = yrk::test::MakeTempDir("project");
        m_dir = m_base + "/bench #2";
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_base, ignored);
    }
    std::string File(const std::string& name) const { return m_dir + "/" + name; }
    // The names in the folder besides the given ones (left-over temporary files).
    std::vector<std::string> Others(const std::vector<std::string>& known) const
    {
        std::vector<std::string> others;
        for (const auto& e : std::filesystem::directory_iterator(m_dir))
        {
            const std::string name = e.path().filename().string();
            if (std::find(known.begin(), known.end(), name) == known.end())
                others.push_back(name);
        }
        return others;
    }
    std::string m_base, m_dir;
};

TEST_F(ProjectFile, HoldsEveryPartInOrderAsLatin1AndReadsBack)
{
    const std::string path = File("Pr\xC3\xBC"
                                  "fstand \xE2\x82\xAC.jvp");
    JVProject project;
    EXPECT_EQ(project.GetName(), "no project");
    project.SetPath(wxString::FromUTF8(path));
    EXPECT_EQ(project.GetName(), wxString::FromUTF8("Pr\xC3\xBC"
                                                    "fstand \xE2\x82\xAC"));
    FillProject(project);
    ASSERT_TRUE(project.Save());
    EXPECT_TRUE(Others({std::filesystem::path(path).filename().string()}).empty());
    std::ofstream(File("plugin_0.expected"), std::ios::binary) << PluginXml(0);
    std::ofstream(File("plugin_1.expected"), std::ios::binary) << PluginXml(1);

    const std::string script = R"(
import sys, time, zipfile, xml.etree.ElementTree as ET
path, folder = sys.argv[1], sys.argv[2]
z = zipfile.ZipFile(path)
assert z.testzip() is None
assert z.namelist() == ["project.xml", "plugin_0.xml", "plugin_1.xml"], z.namelist()
doc = z.read("project.xml")
assert doc.startswith(b'<?xml version="1.0" encoding="iso8859-1"?>'), doc[:60]
# Latin-1 for real: the name's u-umlaut is one byte, the euro sign a reference.
assert b'name="Pr\xfcfstand &#8364;"' in doc, doc[:200]
assert b"\xc3" not in doc, "UTF-8 bytes in a Latin-1 document"
root = ET.fromstring(doc)
assert root.tag == "project"
assert list(root.attrib) == ["name", "software_version"]
assert root.get("name") == "Pr\u00fcfstand \u20ac" and root.get("software_version") == "1.18"
tags = [c.tag for c in root]
assert tags == ["controllergui", "date", "time", "device", "recordingtriggerlist",
                "VXMConfiguration", "plugin", "plugin"], tags
gui, date, tim, dev = root[0], root[1], root[2], root[3]
assert list(gui.attrib.items()) == [("xpos", "12"), ("ypos", "34"), ("width", "1000"),
                                    ("height", "700"), ("plugins_hidden", "1")], gui.attrib
now = time.localtime()
assert list(date.attrib) == ["year", "month", "day"]
assert int(date.get("year")) == now.tm_year and int(date.get("month")) == now.tm_mon - 1
assert list(tim.attrib) == ["hour", "minute", "second"]
assert list(dev.attrib.items()) == [("idn", "YRK,VXM240,4711,1.180"), ("type", "0"),
    ("port", '/tmp/bench #2/tty"VXM"'), ("baud", "115200"), ("parity", "0"), ("rtscts", "0"),
    ("stopbits", "1"), ("wordlen", "8"), ("xonxoff", "0")], dev.attrib
triggers = [c.tag for c in root[4]]
assert triggers == ["timetrigger", "durationtrigger", "measuringvaluetrigger"], triggers
assert root[4][2].get("unit") == "V\u00b5"
config = root[5]
assert [c.tag for c in config] == ["info", "configvalues"]
assert [(v.get("name"), v.get("value")) for v in config[1]] == [("MODE", "3"),
    ("URNG", "300;60;300;300"), ("TEXT", 'a<b>&"c" \u00e4')], [v.attrib for v in config[1]]
plugins = [(p.get("file"), p.get("exec")) for p in root if p.tag == "plugin"]
assert plugins == [("plugin_0.xml", "/opt/p q;x/addon_test"),
                   ("plugin_1.xml", "C:\\prog\\addon_chart.exe")], plugins
for i in range(2):
    assert z.read("plugin_%d.xml" % i) == open(folder + "/plugin_%d.expected" % i, "rb").read(), i
print("ok")
)";
    const auto run = yrk::test::RunProgram({"/usr/bin/python3", "-c", script, path, m_dir});
    EXPECT_EQ(run.out, "ok\n") << run.All();

    JVProject back;
    ASSERT_TRUE(back.Load(wxString::FromUTF8(path)));
    EXPECT_EQ(back.GetPath(), wxString::FromUTF8(path));
    EXPECT_EQ(back.GetName(), project.GetName());
    EXPECT_EQ(back.GetSoftwareVersion(), "1.18");
    ASSERT_TRUE(back.HasDevice());
    EXPECT_EQ(back.GetDevice().GetIdnString(), "YRK,VXM240,4711,1.180");
    EXPECT_EQ(back.GetDevice().GetPort(), wxString("/tmp/bench #2/tty\"VXM\""));
    EXPECT_EQ(back.GetDevice().GetPortParameter(), 115200);
    EXPECT_EQ(back.GetDevice().GetInterfaceType(), INTERFACE_SERIAL);
    EXPECT_EQ(back.GetGeometry(), wxRect(12, 34, 1000, 700));
    EXPECT_TRUE(back.GetPluginsExpanded());
    EXPECT_EQ(back.GetTriggers().GetDescriptions(), project.GetTriggers().GetDescriptions());
    EXPECT_EQ(back.GetConfiguration().GetValues().GetCount(), 3u);
    EXPECT_LE(std::llabs(back.GetSavedAt() - static_cast<int64_t>(std::time(nullptr))), 5);
    ASSERT_EQ(back.GetPlugins().size(), 2u);
    for (int i = 0; i < 2; ++i)
    {
        const JVProjectPlugin* entry = back.FindPlugin(i);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->xml, PluginXml(i)) << "byte for byte";
        EXPECT_EQ(entry->number, i);
    }
    EXPECT_EQ(back.GetPlugins()[1].executable, "C:\\prog\\addon_chart.exe");
    EXPECT_EQ(back.FindPlugin(2), nullptr);
}

TEST_F(ProjectFile, GpibInstrumentsAndProjectsWithoutAnyAreWritten)
{
    JVProject gpib;
    gpib.SetDevice(DeviceData("YRK,VXM360,12,2.010", "gpib0", 7, INTERFACE_GPIB));
    ASSERT_TRUE(gpib.Save(wxString::FromUTF8(File("g.jvp"))));
    JVProject none;
    ASSERT_TRUE(none.Save(wxString::FromUTF8(File("n.jvp"))));
    const std::string script = R"(
import sys, zipfile, xml.etree.ElementTree as ET
g = ET.fromstring(zipfile.ZipFile(sys.argv[1]).read("project.xml"))
assert list(g.find("device").attrib.items()) == [("idn", "YRK,VXM360,12,2.010"), ("type", "1"),
    ("port", "gpib0"), ("primary_address", "7"), ("timeout", "5")], g.find("device").attrib
z = zipfile.ZipFile(sys.argv[2])
assert z.namelist() == ["project.xml"]
n = ET.fromstring(z.read("project.xml"))
assert n.find("device") is None and n.get("name") == "no project"
assert [c.tag for c in n] == ["controllergui", "date", "time", "recordingtriggerlist",
                              "VXMConfiguration"]
assert n.find("controllergui").attrib == {"xpos": "0", "ypos": "0", "width": "800",
                                          "height": "600", "plugins_hidden": "0"}
print("ok")
)";
    const auto run =
        yrk::test::RunProgram({"/usr/bin/python3", "-c", script, File("g.jvp"), File("n.jvp")});
    EXPECT_EQ(run.out, "ok\n") << run.All();
    JVProject back;
    ASSERT_TRUE(back.Load(wxString::FromUTF8(File("g.jvp"))));
    EXPECT_EQ(back.GetDevice().GetPrimaryAddress(), 7);
    EXPECT_EQ(back.GetDevice().GetInterfaceType(), INTERFACE_GPIB);
    JVProject empty;
    ASSERT_TRUE(empty.Load(wxString::FromUTF8(File("n.jvp"))));
    EXPECT_FALSE(empty.HasDevice());
    EXPECT_TRUE(empty.GetPlugins().empty());
    // Without a path of its own and without an argument nothing is written.
    JVProject untitled;
    EXPECT_FALSE(untitled.Save());
}

// Runs a step in a child process (as nobody when `unprivileged`, so that a folder without write
// permission really is one for root too); its exit code.
template <typename F> int InChild(bool unprivileged, F step)
{
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        if (unprivileged && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(100);
        ::_exit(step());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(ProjectFile, AWriteThatFailsKeepsTheOldFile)
{
    const std::string path = File("kept.jvp");
    {
        JVProject old;
        FillProject(old);
        ASSERT_TRUE(old.Save(wxString::FromUTF8(path)));
    }
    const std::string before = ReadAll(path);

    // A file size limit the new file runs into.
    const int limited = InChild(false,
                                [&]
                                {
                                    std::signal(SIGXFSZ, SIG_IGN);
                                    rlimit limit{};
                                    limit.rlim_cur = limit.rlim_max = 4096;
                                    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                                        return 99;
                                    JVProject big;
                                    // Bytes that no compression makes small.
                                    std::mt19937 random(7);
                                    std::string noise;
                                    for (int i = 0; i < 200000; ++i)
                                        noise += char(random());
                                    big.AddPlugin("/x", noise);
                                    return big.Save(wxString::FromUTF8(path)) ? 1 : 0;
                                });
    EXPECT_EQ(limited, 0) << "the failed write reports failure";
    EXPECT_TRUE(ReadAll(path) == before) << "the old file changed";
    EXPECT_EQ(Others({"kept.jvp"}), std::vector<std::string>{}) << "nothing left behind";

    // A folder nobody may write in.
    ASSERT_EQ(::chmod(m_dir.c_str(), 0755), 0);
    const int readOnly = InChild(true,
                                 [&]
                                 {
                                     JVProject other;
                                     return other.Save(wxString::FromUTF8(path)) ? 1 : 0;
                                 });
    EXPECT_EQ(readOnly, 0);
    EXPECT_TRUE(ReadAll(path) == before) << "the old file changed";
    EXPECT_EQ(Others({"kept.jvp"}), std::vector<std::string>{});

    // A target that is a folder: the rename fails, the new file goes.
    std::filesystem::create_directories(File("folder.jvp"));
    JVProject onto;
    EXPECT_FALSE(onto.Save(wxString::FromUTF8(File("folder.jvp"))));
    EXPECT_EQ(Others({"kept.jvp", "folder.jvp"}), std::vector<std::string>{});
}

// One damaged variant of a good project.
struct Damage
{
    const char* what;
    std::function<void(std::string& xml, std::vector<std::pair<std::string, std::string>>&)> change;
};

void Replace(std::string& text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

// Removes the first element "<name ...>...</name>" or "<name .../>".
void RemoveElement(std::string& text, const std::string& name)
{
    const size_t start = text.find("<" + name);
    ASSERT_NE(start, std::string::npos) << name;
    size_t end = text.find("</" + name + ">", start);
    const size_t close = text.find(">", start);
    end = (text[close - 1] == '/') ? close + 1 : end + name.size() + 3;
    text.erase(start, end - start);
}

TEST_F(ProjectFile, EveryDamagedProjectIsRefusedAsAWhole)
{
    JVProject good;
    FillProject(good);
    const std::string document = good.BuildDocument();
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"project.xml", document}, {"plugin_0.xml", PluginXml(0)}, {"plugin_1.xml", PluginXml(1)}};
    const std::string reference = File("good.jvp");
    ASSERT_TRUE(apptest::WriteZip(reference, entries));
    {
        JVProject back;
        ASSERT_TRUE(back.Load(wxString::FromUTF8(reference))) << "the reference itself is good";
    }

    const Damage damages[] = {
        {"garbled XML", [](std::string& x, auto&) { x = x.substr(0, x.size() / 2); }},
        {"another root", [](std::string& x, auto&) { Replace(x, "<project ", "<projekt "); }},
        {"no controllergui", [](std::string& x, auto&) { RemoveElement(x, "controllergui"); }},
        {"no date", [](std::string& x, auto&) { RemoveElement(x, "date"); }},
        {"no time", [](std::string& x, auto&) { RemoveElement(x, "time"); }},
        {"a date without its month", [](std::string& x, auto&) { Replace(x, " month=", " m="); }},
        {"no trigger list",
         [](std::string& x, auto&) { RemoveElement(x, "recordingtriggerlist"); }},
        {"a device without its identity",
         [](std::string& x, auto&) { Replace(x, "<device idn=", "<device id="); }},
        {"a serial device without its speed",
         [](std::string& x, auto&) { Replace(x, " baud=", " bd="); }},
        {"a plug-in without its program",
         [](std::string& x, auto&) { Replace(x, " exec=", " ex="); }},
        {"a plug-in file that is no entry", [](std::string& x, auto&)
         { Replace(x, "file=\"plugin_1.xml\"", "file=\"plugin_7.xml\""); }},
        {"no project.xml", [](std::string&, auto& e) { e.erase(e.begin()); }},
        {"an entry over 16 MB",
         [](std::string&, auto& e) { e[1].second.assign(16u * 1024u * 1024u + 1u, ' '); }},
        {"more entries than any project holds",
         [](std::string&, auto& e)
         {
             for (int i = 0; i < 4096; ++i)
                 e.emplace_back("empty_" + std::to_string(i), std::string());
         }},
        {"the entries it uses over 32 MB together",
         [](std::string&, auto& e)
         {
             e[1].second.assign(16u * 1024u * 1024u, ' ');
             e[2].second.assign(16u * 1024u * 1024u, ' ');
         }},
    };
    for (const Damage& d : damages)
    {
        std::string xml = document;
        auto changed = entries;
        d.change(xml, changed);
        if (!changed.empty() && changed[0].first == "project.xml")
            changed[0].second = xml;
        const std::string path = File("damaged.jvp");
        ASSERT_TRUE(apptest::WriteZip(path, changed)) << d.what;
        JVProject project;
        EXPECT_FALSE(project.Load(wxString::FromUTF8(path))) << d.what;
    }

    // What the project does not name is never read, however large: it is no damage.
    {
        auto padded = entries;
        padded.insert(padded.begin(), {"padding.bin", std::string(16u * 1024u * 1024u + 1u, ' ')});
        padded.emplace_back("plugin_2.xml", std::string(16u * 1024u * 1024u + 1u, ' '));
        const std::string path = File("padded.jvp");
        ASSERT_TRUE(apptest::WriteZip(path, padded));
        JVProject project;
        EXPECT_TRUE(project.Load(wxString::FromUTF8(path)));
        EXPECT_EQ(project.GetPlugins().size(), 2u);
    }

    // Damage to the archive itself.
    const std::string bytes = ReadAll(reference);
    const auto loads = [&](const std::string& content)
    {
        const std::string path = File("broken.jvp");
        std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
        JVProject project;
        return project.Load(wxString::FromUTF8(path));
    };
    EXPECT_FALSE(loads(bytes.substr(0, bytes.size() / 2))) << "cut in half";
    EXPECT_FALSE(loads(bytes.substr(0, bytes.size() - 30))) << "directory cut off";
    EXPECT_FALSE(loads(""));
    EXPECT_FALSE(loads("not a zip archive at all"));
    // The same archive with its entries stored, one byte of the plug-in's text changed: only
    // the checksum shows it.
    {
        wxFFileOutputStream out(wxString::FromUTF8(File("stored.jvp")));
        wxZipOutputStream zip(out, 0);
        for (const auto& [name, data] : entries)
        {
            zip.PutNextEntry(wxString::FromUTF8(name));
            zip.Write(data.data(), data.size());
        }
        ASSERT_TRUE(zip.Close() && out.Close());
    }
    std::string stored = ReadAll(File("stored.jvp"));
    ASSERT_TRUE(loads(stored));
    const size_t at = stored.find("raw</config>");
    ASSERT_NE(at, std::string::npos);
    stored[at] = 'R';
    EXPECT_FALSE(loads(stored)) << "wrong checksum";
    EXPECT_FALSE(JVProject().Load(wxString::FromUTF8(File("missing.jvp"))));
}

} // namespace
