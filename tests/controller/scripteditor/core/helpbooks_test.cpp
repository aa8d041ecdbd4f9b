// The script editor's help books and picture archive as built: python3's zipfile finds every
// page that a book's project, contents and index name, and every picture the tool bar loads.
#include <gtest/gtest.h>

#include "tests/support/runprogram.h"

namespace
{

// Checks one archive; prints what is missing, exits 0 when nothing is.
const char* const kCheck = R"py(
import re, sys, zipfile
book = zipfile.ZipFile(sys.argv[1])
names = set(book.namelist())
missing = []
project = book.read('vxmsed.hhp').decode('ascii')
options = dict(l.split('=', 1) for l in project.splitlines() if '=' in l)
wanted = [options['Contents file'], options['Index file'], options['Default topic']]
files = project.split('[FILES]', 1)[1].split()
wanted += files
for listing in (options['Contents file'], options['Index file']):
    text = book.read(listing).decode('ascii')
    wanted += [v.split('#')[0] for v in re.findall(r'name="Local" value="([^"]+)"', text)]
for page in names:
    if page.endswith('.html'):
        text = book.read(page).decode('ascii')
        if '<title>' not in text:
            missing.append(page + ' has no title')
        wanted += [h.split('#')[0] for h in re.findall(r'href="([^"#]+)', text)]
missing += [w for w in wanted if w not in names]
pages = sorted(n for n in names if n.endswith('.html'))
if sorted(set(files)) != pages:
    missing.append('pages not listed: %s' % (set(pages) ^ set(files)))
print(' '.join(missing))
sys.exit(1 if missing else 0)
)py";

} // namespace

// The script gathers every name the book refers to: the project's contents, index and default
// topic, its [FILES] section, the "Local" entries of both listings and the links between pages.
// Anchors are cut off at '#', as only the page is an archive member. It also fails on a page
// without a title and on a page that [FILES] does not list.
TEST(HelpBooks, EveryPageTheBooksNameIsInTheArchive)
{
    for (const char* book : {"help/vxmsed_help_en.zip", "help/vxmsed_help_de.zip"})
    {
        // With -c, Python puts the first argument after the script into sys.argv[1], here the
        // archive's path.
        const auto run = yrk::test::RunProgram(
            {"/usr/bin/python3", "-c", kCheck, std::string(JUVANO_APP_DIR "/") + book});
        EXPECT_EQ(run.exitCode, 0) << book << ": " << run.All();
    }
}

TEST(HelpBooks, BothLanguagesHaveTheSamePagesAndTopics)
{
    // The name lists are sorted before they are compared, so the order in which the archives were
    // packed does not matter.
    const auto run = yrk::test::RunProgram(
        {"/usr/bin/python3", "-c",
         "import sys, zipfile\n"
         "a = zipfile.ZipFile(sys.argv[1]); b = zipfile.ZipFile(sys.argv[2])\n"
         "sys.exit(0 if sorted(a.namelist()) == sorted(b.namelist()) else 1)\n",
         JUVANO_APP_DIR "/help/vxmsed_help_en.zip", JUVANO_APP_DIR "/help/vxmsed_help_de.zip"});
    EXPECT_EQ(run.exitCode, 0) << run.All();
    // Looked up in the English book only; the comparison above carries the result over to the
    // German one.
    for (const char* topic : {"editor", "language", "transfer", "settings", "printing"})
    {
        const auto check = yrk::test::RunProgram(
            {"/usr/bin/python3", "-c",
             "import sys, zipfile\n"
             "sys.exit(0 if sys.argv[2] + '.html' in zipfile.ZipFile(sys.argv[1]).namelist() "
             "else 1)\n",
             JUVANO_APP_DIR "/help/vxmsed_help_en.zip", topic});
        EXPECT_EQ(check.exitCode, 0) << topic;
    }
}

TEST(HelpBooks, ThePictureArchiveHoldsEveryToolPicture)
{
    // Reads the sizes straight from the PNG header: after the 8-byte signature and the first
    // chunk's length and type, bytes 16 to 23 hold width and height as big-endian 32-bit numbers.
    // A failed Python assert ends the script with a nonzero exit code.
    const auto run = yrk::test::RunProgram(
        {"/usr/bin/python3", "-c",
         "import struct, sys, zipfile\n"
         "z = zipfile.ZipFile(sys.argv[1])\n"
         "sizes = {}\n"
         "for n in z.namelist():\n"
         "    d = z.read(n)\n"
         "    assert d[:8] == b'\\x89PNG\\r\\n\\x1a\\n', n\n"
         "    sizes[n] = struct.unpack('>II', d[16:24])\n"
         "tools = 'quit filenew fileopen filesave filesaveas download upload configure help'\n"
         "for t in tools.split():\n"
         "    assert sizes[t + '.png'] == (22, 22), t\n"
         "assert 'vxmsed.png' in sizes\n"
         "print(len(sizes))\n",
         JUVANO_APP_DIR "/dist/scripteditor.rsc"});
    EXPECT_EQ(run.exitCode, 0) << run.All();
    // Nine tool pictures and vxmsed.png make ten, so an extra file in the archive fails the test
    // as well as a lost one.
    EXPECT_EQ(run.out, "10\n");
}
