// The script's conversions between editor, files and instrument, and the mapping of an error
// position from the sent form into the editor's text.
#include <gtest/gtest.h>

#include "controller/scripteditor/core/scripttext.h"

using namespace yrk;

namespace
{
const wxString kDegree = wxString(wxUniChar(0xB0));
} // namespace

TEST(ScriptText, FileBytesAreLatin1)
{
    // One byte of 128 or more is that character; the text is never emptied by it.
    EXPECT_EQ(ScriptBytesToText("# 20\xB0"
                                "C\r\nx=1;\n"),
              "# 20" + kDegree + "C\nx=1;\n");
    EXPECT_EQ(ScriptBytesToText(std::string("a\xE4\xFF", 3)),
              wxString("a") + wxUniChar(0xE4) + wxUniChar(0xFF));
    EXPECT_EQ(ScriptBytesToText(std::string("ab\0cd", 5)), "ab") << "the text ends at a zero";
    EXPECT_EQ(ScriptBytesToText("a\r\r\nb\r"), "a\r\nb\r") << "only CR LF pairs become LF";
    EXPECT_EQ(ScriptBytesToText(""), "");
}

TEST(ScriptText, FileBytesKeepTheLineEndsUnderDosAndLoseTheCrUnderUnix)
{
    // Lines from a file (LF), typed lines (CR LF) and a lone CR: with DOS the text is written as
    // it stands; with Unix only a CR LF pair becomes LF.
    const wxString mixed = "a\nb\r\nc\rd" + kDegree;
    EXPECT_EQ(ScriptTextToBytes(mixed, SCRIPT_EOL_DOS), "a\nb\r\nc\rd\xB0");
    EXPECT_EQ(ScriptTextToBytes(mixed, SCRIPT_EOL_UNIX), "a\nb\nc\rd\xB0");
    EXPECT_EQ(ScriptTextToBytes("\r\n\r\n", SCRIPT_EOL_UNIX), "\n\n");
    EXPECT_EQ(ScriptTextToBytes("\r\r\n", SCRIPT_EOL_UNIX), "\r\n");
    EXPECT_EQ(ScriptTextToBytes("", SCRIPT_EOL_DOS), "");
    // Open and save give the same bytes back for a file of LF line ends, whatever the setting.
    for (const int eol : {SCRIPT_EOL_DOS, SCRIPT_EOL_UNIX})
    {
        const std::string bytes = "x=1;\ny=2;\n# \xB0\n";
        EXPECT_EQ(ScriptTextToBytes(ScriptBytesToText(bytes), eol), bytes) << eol;
    }
    // A DOS file is read with LF line ends, and so written again.
    EXPECT_EQ(ScriptTextToBytes(ScriptBytesToText("x=1;\r\ny=2;\r\n"), SCRIPT_EOL_DOS),
              "x=1;\ny=2;\n");
}

TEST(ScriptText, FormAndReceivedText)
{
    EXPECT_EQ(ScriptTextToForm("a\tb;\r\nc\t=1;\n"), "a b;\nc =1;\n");
    EXPECT_EQ(ScriptFormToText("\"a b;\nc=1;\""), "a\tb;\nc=1;");
    EXPECT_EQ(ScriptTextToForm(ScriptFormToText("\"x = 1;\"")), "x = 1;");
    EXPECT_EQ(FindBeyondLatin1("ab" + kDegree + wxUniChar(0xFF)), wxString::npos);
    EXPECT_EQ(FindBeyondLatin1(wxString("ab") + wxUniChar(0x20AC)), 2u);
}

TEST(ScriptText, TransferAnswer)
{
    const struct
    {
        const char* answer;
        long position;
        const char* message;
    } cases[] = {
        {"-1;\"No error\"", -1, "\"No error\""},
        {"-1", -1, ""},
        {"12;\"Missing ;\"", 12, "\"Missing ;\""},
        {"5", 5, ""},
        {"  +7;a;b", 7, "a;b"},
        {"-113,\"Undefined header\"", -113, ""},
        {"abc", 0, ""},
        {"", 0, ""},
        {";x", 0, "x"},
        {"99999999999999999999;x", 999999999, "x"},
    };
    for (const auto& c : cases)
    {
        const ScriptTransferAnswer a = ParseScriptTransferAnswer(c.answer);
        EXPECT_EQ(a.position, c.position) << c.answer;
        EXPECT_EQ(a.message, c.message) << c.answer;
        EXPECT_EQ(a.Accepted(), c.position < 0) << c.answer;
    }
}

TEST(ScriptText, ErrorPositionFindsTheSameCharacter)
{
    // The editor: a comment with a degree sign (two bytes in UTF-8), a line from a file (LF),
    // typed lines (CR LF); the instrument counted the sent form (LF, one byte a character).
    const wxString editor = "# 20" + kDegree + "C\nx=1;\r\ny=2;\r\nz=Q:99;\r\n";
    const wxString form = ScriptTextToForm(editor);
    const std::string utf8 = editor.utf8_string();
    for (long p = 0; p < long(form.length()); ++p)
    {
        const long at = FormPositionToEditor(editor, p);
        ASSERT_GE(at, 0);
        ASSERT_LT(at, long(utf8.size()));
        // The character at the editor position is the one the form has at p; a line end sent
        // as the LF of a CR LF pair is the pair, found at its CR.
        const wxString here = wxString::FromUTF8(utf8.substr(at));
        if (here.StartsWith("\r\n"))
            EXPECT_EQ(form[p], '\n') << "form position " << p;
        else
            EXPECT_EQ(here[0], form[p]) << "form position " << p;
        EXPECT_FALSE(at > 0 && utf8[at - 1] == '\r' && utf8[at] == '\n')
            << "never between CR and LF: form position " << p;
    }
    EXPECT_EQ(FormPositionToEditor(editor, long(form.find("99"))), long(utf8.find("99")));
    EXPECT_EQ(FormPositionToEditor(editor, long(form.find("1;\n") + 2)),
              long(utf8.find("1;\r\n") + 2));
    EXPECT_EQ(FormPositionToEditor(editor, 1000), long(utf8.size())) << "past the end: the end";
    EXPECT_EQ(FormPositionToEditor("", 0), 0);
}
