// The name a save dialog hands back, completed by the filter chosen: every wildcard the programs'
// save dialogs use, names typed with and without their extension, with dots of their own, folders
// with dots, the "all files" filter and filters the index does not name; names that are only an
// extension refused; and the filters of every dialog made to list their files in either case.
#include "src/common/jvsavename.h"

#include <gtest/gtest.h>

#include <string>

using namespace yrk;

namespace
{

const char* const kRecording = "VXM recording (*.jvr)|*.jvr";
const char* const kImages = "Image files (*.bmp;*.png;*.jpg)|*.bmp;*.png;*.jpg|Bitmap files "
                            "(*.bmp)|*.bmp|PNG files (*.png)|*.png|JPG files (*.jpg)|*.jpg";
const char* const kMotor = "Scp file (*.scp)|*.scp|All files (*.*)|*.*";

std::string S(const wxString& s)
{
    return std::string(s.utf8_str());
}

} // namespace

TEST(JVSaveName, ANameWithoutExtensionGetsTheChosenFiltersOne)
{
    struct Case
    {
        const char* path;
        const char* wildcard;
        int filter;
        const char* completed;
    };
    const Case cases[] = {
        {"/data/run1", kRecording, 0, "/data/run1.jvr"},
        {"/data/run1.", kRecording, 0, "/data/run1.jvr"},
        {"/data/run1.jvr", kRecording, 0, "/data/run1.jvr"},
        // A dot of the name's own is no extension of the kind: the filter's is added.
        {"/data/run_1.5", kRecording, 0, "/data/run_1.5.jvr"},
        {"/data/test 2024.06.01", kRecording, 0, "/data/test 2024.06.01.jvr"},
        {"/data/probe.v2", "VXM Configuration Files(*.vxm)|*.vxm", 0, "/data/probe.v2.vxm"},
        {"/data/bench.2", "Juvano projects (*.jvp)|*.jvp", 0, "/data/bench.2.jvp"},
        {"/data/run1export.dat", "CSV files(*.csv)|*.csv", 0, "/data/run1export.dat.csv"},
        {"/data/run1export", "CSV files(*.csv)|*.csv", 0, "/data/run1export.csv"},
        // Dots at the end separate no extension.
        {"/data/x..", kRecording, 0, "/data/x.jvr"},
        {"/data/run1.jvr.", kRecording, 0, "/data/run1.jvr"},
        // The kind's extension in any case is its extension.
        {"/data/RUN.JVR", kRecording, 0, "/data/RUN.JVR"},
        {"/data/run4.Jvr", kRecording, 0, "/data/run4.Jvr"},
        // A leading dot before a word that is no extension of the kind names a hidden file: it
        // gets the filter's extension as any other name does.
        {"/data/.hidden", kRecording, 0, "/data/.hidden.jvr"},
        {"/data/.png", kRecording, 0, "/data/.png.jvr"},
        {"/data/..run1", kRecording, 0, "/data/..run1.jvr"},
        {"/data/.hidden", kImages, 2, "/data/.hidden.png"},
        {"/data/.hidden", kMotor, 1, "/data/.hidden"},
        // A dot in a folder's name is no extension of the file.
        {"/data/bench.d/run1", kRecording, 0, "/data/bench.d/run1.jvr"},
        {"run1", kRecording, 0, "run1.jvr"},
        // Several patterns: the first; each filter its own.
        {"/data/plot", kImages, 0, "/data/plot.bmp"},
        {"/data/plot", kImages, 2, "/data/plot.png"},
        {"/data/plot", kImages, 3, "/data/plot.jpg"},
        // Any extension the dialog's filters name, whichever filter is chosen; JPEG's other
        // spelling among them; one they do not name gets the chosen filter's.
        {"/data/plot.png", kImages, 1, "/data/plot.png"},
        {"/data/plot.JPEG", kImages, 0, "/data/plot.JPEG"},
        {"/data/s7.gif", kImages, 0, "/data/s7.gif.bmp"},
        {"/data/s7.gif", kImages, 2, "/data/s7.gif.png"},
        // All files: nothing to add.
        {"/data/motor", kMotor, 0, "/data/motor.scp"},
        {"/data/motor", kMotor, 1, "/data/motor"},
        {"/data/motor.v2", kMotor, 0, "/data/motor.v2.scp"},
        {"/data/motor.v2", kMotor, 1, "/data/motor.v2"},
        // A filter the index does not name, and no filter at all.
        {"/data/run1", kRecording, 1, "/data/run1"},
        {"/data/run1", kRecording, -1, "/data/run1"},
        {"/data/run1", "", 0, "/data/run1"},
        // Nothing chosen, and a folder: as they are.
        {"", kRecording, 0, ""},
        {"/data/", kRecording, 0, "/data/"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(S(JVWithFilterExtension(c.path, c.wildcard, c.filter)), c.completed)
            << c.path << " with filter " << c.filter << " of " << c.wildcard;
    }
}

TEST(JVSaveName, ADefaultExtensionNamesTheFilterThatHoldsIt)
{
    EXPECT_EQ(JVFilterIndexOf(kImages, ".png"), 0) << "the first filter holds it too";
    EXPECT_EQ(JVFilterIndexOf(kImages, "jpg"), 0);
    EXPECT_EQ(JVFilterIndexOf("PNG files (*.png)|*.png|JPG files (*.jpg)|*.jpg", ".JPG"), 1);
    EXPECT_EQ(JVFilterIndexOf(kRecording, ".jvs"), 0) << "none holds it: the first";
    EXPECT_EQ(JVFilterIndexOf(kRecording, ""), 0);
    EXPECT_EQ(JVFilterExtension(kMotor, 1), "");
    EXPECT_EQ(JVFilterExtension("Odd (*.j?r)|*.j?r", 0), "");
}

// The export writes txt, csv, xml and xls files from its one "*.csv" filter: a name with one of
// them keeps it, any other gets ".csv".
TEST(JVSaveName, ExtensionsTheKindTakesBeyondItsFiltersAreKept)
{
    const char* const csv = "CSV files(*.csv)|*.csv";
    wxArrayString writers;
    for (const char* ext : {"txt", ".csv", "XML", "xls"})
        writers.Add(ext);
    EXPECT_EQ(JVAcceptedExtensions(csv, writers), wxSplit("csv;txt;xml;xls", ';'));
    EXPECT_EQ(JVAcceptedExtensions(kImages), wxSplit("bmp;png;jpg;jpeg", ';'));
    EXPECT_EQ(JVAcceptedExtensions(kMotor), wxSplit("scp", ';')) << "all files names none";
    const struct
    {
        const char* path;
        const char* completed;
    } cases[] = {
        {"/data/book.xml", "/data/book.xml"},
        {"/data/book.XLS", "/data/book.XLS"},
        {"/data/rows.txt", "/data/rows.txt"},
        {"/data/rows.dat", "/data/rows.dat.csv"},
        {"/data/rows_1.5", "/data/rows_1.5.csv"},
        // A hidden name of its own; an extension of the writers alone is no name.
        {"/data/.hidden", "/data/.hidden.csv"},
        {"/data/.rows.txt", "/data/.rows.txt"},
        {"/data/.xml", "/data/.xml"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(S(JVWithFilterExtension(c.path, csv, 0, writers)), c.completed) << c.path;
}

// A name that is only an extension of the dialog's kind, or only dots, names no file: refused
// (GTK would save ".jvr" as a hidden file, and the completion make it ".jvr.jvr"). A name with a
// leading dot and a name of its own is a name, and so is a dot before a word that is no extension
// of the kind: ".hidden" was refused as "only an extension" in every dialog.
TEST(JVSaveName, ANameThatIsOnlyAnExtensionIsRefused)
{
    const char* const csv = "CSV files(*.csv)|*.csv";
    const wxArrayString writers = wxSplit("txt;csv;xml;xls", ';');
    // A name typed into a dialog of a kind: its wildcard and the extensions it takes beyond it.
    struct Typed
    {
        const char* path;
        const char* wildcard;
        wxArrayString alsoAccepted;
    };
    const Typed refused[] = {
        {"/data/.jvr", kRecording, {}},
        {"/data/.JVR", kRecording, {}},
        {".png", kImages, {}},
        {".jpeg", kImages, {}},
        {"/data/..jvr", kRecording, {}},
        {"/data/.jvr.", kRecording, {}},
        {"/data/...", kRecording, {}},
        {"/data/.", kRecording, {}},
        {"/data/.", "", {}},
        {"/data/.scp", kMotor, {}},
        {"/data/.csv", csv, writers},
        {"/data/.XLS", csv, writers},
    };
    for (const auto& c : refused)
    {
        EXPECT_FALSE(JVSaveNameError(c.path, c.wildcard, c.alsoAccepted).empty())
            << c.path << " in " << c.wildcard;
        EXPECT_EQ(S(JVWithFilterExtension(c.path, c.wildcard, 0, c.alsoAccepted)), c.path)
            << "left as it is";
    }
    EXPECT_NE(S(JVSaveNameError("/data/.jvr", kRecording)).find("\".jvr\""), std::string::npos)
        << "the message names what was typed: " << S(JVSaveNameError("/data/.jvr", kRecording));
    const Typed names[] = {
        {"", kRecording, {}},
        {"/data/", kRecording, {}},
        {"/data/run1", kRecording, {}},
        {"/data/.hidden.jvr", kRecording, {}},
        {"/da.ta/x", kRecording, {}},
        {"x.", kRecording, {}},
        {"/data/.hidden", csv, writers},
        {"/data/.hidden", kRecording, {}},
        {"/data/.png", kRecording, {}},
        {"/data/.xml", csv, {}},
        {"/data/.jvr", "", {}},
    };
    for (const auto& c : names)
        EXPECT_TRUE(JVSaveNameError(c.path, c.wildcard, c.alsoAccepted).empty())
            << c.path << " in " << c.wildcard;
}

// GTK's chooser compares names with a filter's patterns letter by letter: each plain pattern
// gets its case-free twin after it, the first pattern staying first (the library takes a
// filter's extension from it), descriptions and the other patterns as they were.
TEST(JVSaveName, EveryFilterListsItsFilesInEitherCase)
{
    EXPECT_EQ(S(JVCaseFreeWildcard(kRecording)), "VXM recording (*.jvr)|*.jvr;*.[jJ][vV][rR]");
    EXPECT_EQ(S(JVCaseFreeWildcard("VXM recording (*.jvr)|*.jvr|VXM spectrum recording "
                                   "(*.jvh)|*.jvh")),
              "VXM recording (*.jvr)|*.jvr;*.[jJ][vV][rR]|VXM spectrum recording "
              "(*.jvh)|*.jvh;*.[jJ][vV][hH]");
    EXPECT_EQ(S(JVCaseFreeWildcard(kMotor)),
              "Scp file (*.scp)|*.scp;*.[sS][cC][pP]|All files (*.*)|*.*");
    EXPECT_EQ(S(JVCaseFreeWildcard("Odd (*.mp3)|*.mp3;*.j?r")),
              "Odd (*.mp3)|*.mp3;*.[mM][pP]3;*.j?r");
    EXPECT_EQ(S(JVCaseFreeWildcard("*.vxm")), "*.vxm;*.[vV][xX][mM]") << "patterns alone";
    EXPECT_EQ(S(JVCaseFreeWildcard("")), "");
    // The completion reads the case-free wildcard as it reads the original.
    EXPECT_EQ(S(JVWithFilterExtension("/data/run_1.5", JVCaseFreeWildcard(kRecording), 0)),
              "/data/run_1.5.jvr");
    EXPECT_EQ(JVAcceptedExtensions(JVCaseFreeWildcard(kImages)), JVAcceptedExtensions(kImages));
}
