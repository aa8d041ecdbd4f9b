#include "controller/app/gui/jvmessagebox.h"

#include <wx/msgdlg.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace yrk
{

namespace
{
JVMessageBoxRecorder& Recorder()
{
    static JVMessageBoxRecorder recorder;
    return recorder;
}

const char* TestFile()
{
    const char* path = std::getenv("JUVANO_TEST_MESSAGES");
    return (path && *path) ? path : nullptr;
}

void AppendLine(const wxString& line)
{
    static std::mutex lock;
    const char* path = TestFile();
    if (!path)
    {
        return;
    }
    std::lock_guard<std::mutex> hold(lock);
    if (FILE* f = std::fopen(path, "a"))
    {
        wxString one = line;
        one.Replace("\n", "\\n");
        std::fputs(one.utf8_str().data(), f);
        std::fputc('\n', f);
        std::fclose(f);
    }
}
} // namespace

int JVDefaultAnswer(long style)
{
    if (style & wxYES_NO)
    {
        return (style & wxNO_DEFAULT) ? wxID_NO : wxID_YES;
    }
    return wxID_OK;
}

int JVMessageBox(const wxString& text, const wxString& caption, long style, wxWindow* parent)
{
    if (Recorder())
    {
        return Recorder()(text, caption, style);
    }
    wxMessageDialog box(parent, text, caption, style);
    return box.ShowModal();
}

void JVSetMessageBoxRecorder(const JVMessageBoxRecorder& recorder)
{
    Recorder() = recorder;
}

void JVInstallTestRecorderFromEnvironment()
{
    if (!TestFile())
    {
        return;
    }
    JVSetMessageBoxRecorder(
        [](const wxString& text, const wxString& caption, long style)
        {
            AppendLine("box " + caption + ": " + text);
            return JVDefaultAnswer(style);
        });
}

void JVTestNote(const wxString& line)
{
    AppendLine(line);
}

} // namespace yrk
