// vxmprobe: connects to one instrument, identifies it and prints its identity,
// date, time and error queue; or downloads its configuration into a file, or uploads one;
// or writes the problem report.
#include "controller/device/config/configtool.h"
#include "controller/device/config/vxmtoolthreads.h"
#include "controller/device/report/document/pdfreport.h"
#include "controller/device/report/document/reportform.h"
#include "controller/device/report/job/vxmreportjob.h"
#include "controller/device/search/devicesearch.h"
#include "controller/device/tools/yrkeventqueue.h"
#include "platform/files/readfile.h"
#include "platform/io/gpiblib.h"
#include "src/config/jvconfig.h"
#include "src/files/jvfileproblem.h"
#include "tools/cmdline/commandline.h"

#include <wx/config.h>

#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/init.h>
#include <wx/intl.h>
#include <wx/stdpaths.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

void Usage()
{
    std::fprintf(stderr, "usage: vxmprobe TTY [--baud RATE]\n"
                         "       vxmprobe --gpib ADDRESS [--board gpib0] [--buffered]\n"
                         "       either with [--save-config FILE | --load-config FILE] "
                         "[--db vxmcommands.db]\n"
                         "       or with [--report FILE [--form FILE]]\n"
                         "       vxmprobe --search [PORT,BOARD,...]\n");
}

// A mistake on the command line: what was wrong, then the usage; exit code 2.
int Mistake(const std::string& error)
{
    std::fprintf(stderr, "vxmprobe: %s\n", error.c_str());
    Usage();
    return 2;
}

bool ReadNumber(const char* text, long& value)
{
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    return end != text && *end == '\0';
}

void Print(const char* label, const wxString& text)
{
    std::printf("%-10s %s\n", label, static_cast<const char*>(text.utf8_str()));
}

const char* ConnectError(int code)
{
    switch (code)
    {
    case -1:
        return "the port did not open";
    case -2:
        return "the port refused the baud rate";
    case -5:
        return "no interface";
    default:
        return "connection failed";
    }
}

void PrintError(const wxString& text)
{
    std::fprintf(stderr, "%s\n", static_cast<const char*>(text.utf8_str()));
}

// A file of the application folder (the command database, the report's template archive): beside
// the program (build/app), so that it is found from any working directory; else below the
// working directory.
wxString FromAppFolder(const wxString& relative)
{
    const wxFileName exe(wxStandardPaths::Get().GetExecutablePath());
    const wxString beside = exe.GetPath() + "/" + relative;
    return wxFileName::FileExists(beside) ? beside : relative;
}

// The problem report as the configuration tool makes it, without its windows: the instrument
// is given back to its front panel and its values frozen ("GTL", "inim"), the report is made
// from the form's texts and written. Whatever the outcome, the instrument is given back.
int WriteProblemReport(yrk::VXMConfigDevice& device, const wxString& path, const wxString& form)
{
    // A target that is no file on the disk is refused first: before the form is read and the
    // instrument asked.
    const wxString target = yrk::JVSaveTargetProblem(path);
    if (!target.empty())
    {
        PrintError("vxmprobe: " + target);
        return 1;
    }
    wxArrayString entries;
    if (!form.empty())
    {
        // A form is a few lines of text: a file far larger is not one, and a FIFO or a device
        // named by mistake is refused at once instead of waited on.
        constexpr size_t kMaxFormSize = 1024 * 1024;
        std::string bytes;
        int error = 0;
        const yrk::ReadFileResult read =
            yrk::ReadFileContents(form.utf8_string(), kMaxFormSize, bytes, &error);
        if (read != yrk::ReadFileResult::Ok)
        {
            PrintError("vxmprobe: the form could not be read: " +
                       yrk::JVFileProblemText(form, read, error, kMaxFormSize));
            return 1;
        }
        entries = yrk::ReadReportForm(wxString::FromUTF8(bytes.data(), bytes.size()));
    }
    else
        entries = yrk::ReadReportForm(wxString());
    device.GoToLocal();
    device.Send("inim");
    yrk::VXMReportJob::RegisterArchiveHandler();
    wxFileSystem fs;
    yrk::PDFReport report;
    report.SetFormData(entries);
    yrk::VXMReportJob job(device, report, fs);
    job.SetArchivePath(FromAppFolder(yrk::VXMReportJob::kArchive));
    job.message = [](int level, const wxString& text)
    { PrintError((level < 0 ? "error: " : "warning: ") + text); };
    const yrk::ReportOutcome outcome = job.Run();
    int result = 1;
    if (outcome.code < 0)
    {
        if (!outcome.text.empty())
            PrintError(outcome.text);
        PrintError(_("Action aborted."));
    }
    else
    {
        // The completion is told only of a report that was written: a failed write gives its
        // reason alone.
        wxString text;
        if (yrk::VXMReportJob::SaveReport(report, path, text))
        {
            // A report with values not read is kept, but the run did not succeed.
            if (outcome.code > 0)
                PrintError("warning: " + outcome.text);
            else
                Print("Report", outcome.text);
            Print("Report", text);
            result = outcome.code > 0 ? 1 : 0;
        }
        else
            PrintError(text);
    }
    device.GoToLocal();
    return result;
}

void PrintMessage(const yrk::YRKEvent& event)
{
    const int level = event.GetValue();
    const char* kind = level < 0 ? "error" : level == 0 ? "warning" : "message";
    std::printf("%s: %s\n", kind, static_cast<const char*>(event.GetText().utf8_str()));
    std::fflush(stdout);
}

// Runs the worker as the configuration tool would and prints every message it posts; true
// when it ended with a code of 0 or more and transferred every value (a value refused, left out
// or not read was named among the messages).
bool RunTool(yrk::VXMToolThread& worker, yrk::YRKEventQueue& events)
{
    if (worker.Run() != 0)
    {
        std::fprintf(stderr, "vxmprobe: the worker did not start\n");
        return false;
    }
    while (true)
    {
        std::unique_ptr<yrk::YRKEvent> event = events.Next(1000);
        if (!event)
            continue;
        if (event->GetEventType() == yrk::YRKEVT_MESSAGE)
            PrintMessage(*event);
        else if (event->GetEventType() == yrk::YRKEVT_THREAD_EXIT)
        {
            worker.Wait();
            const int code = event->GetValue();
            std::printf("%s %s (%d)\n", code < 0 ? "Failed" : "Done",
                        static_cast<const char*>(event->GetText().utf8_str()), code);
            return code >= 0 && worker.GetNotTransferred().empty();
        }
    }
}

// The device search as the device panel runs it: every instrument found on one line
// (DeviceData::ToString), then the count. Without a list, every interface of the machine and
// the ports of the store's "/device/ports". 0 when at least one instrument was found.
int RunSearch(const wxString& interfaces)
{
    yrk::YRKEventQueue events;
    yrk::DeviceSearch search;
    search.SetHandler(&events);
    search.SetConfiguredPorts(yrk::ReadDevicePorts(*yrk::OpenJuvanoConfig()));
    if (search.StartAll(interfaces, wxString()) != 0)
        return 1;
    int found = -1;
    wxString doneText;
    for (;;)
    {
        std::unique_ptr<yrk::YRKEvent> event = events.Next(1000);
        if (!event)
            continue;
        const wxEventType type = event->GetEventType();
        if (type == yrk::YRKEVT_DEVICE_FOUND)
        {
            std::printf("%s\n",
                        static_cast<const char*>(event->GetDeviceData().ToString().utf8_str()));
            std::fflush(stdout);
        }
        else if (type == yrk::YRKEVT_SEARCH_DONE)
        {
            found = event->GetValue();
            doneText = event->GetText();
        }
        else if (type == yrk::YRKEVT_THREAD_EXIT && event->GetUserValue() < 1)
        {
            search.Wait();
            if (found < 0)
            {
                PrintError(event->GetText());
                return 1;
            }
            std::printf("%d %s\n", found, static_cast<const char*>(doneText.utf8_str()));
            return found > 0 ? 0 : 1;
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    wxInitializer init;
    if (!init.IsOk())
        return 1;

    std::string port;
    std::string board = "gpib0";
    long baud = 115200;
    long address = -1;
    bool buffered = false;
    wxString saveTo, loadFrom, database;
    wxString reportPath;
    wxString formPath;
    using yrk::cmdline::OptionKind;
    static const std::vector<yrk::cmdline::OptionSpec> kOptions = {
        {"--search", OptionKind::OptionalValue}, {"--baud", OptionKind::Value},
        {"--gpib", OptionKind::Value},           {"--board", OptionKind::Value},
        {"--buffered", OptionKind::Flag},        {"--save-config", OptionKind::Value},
        {"--load-config", OptionKind::Value},    {"--db", OptionKind::Value},
        {"--report", OptionKind::Value},         {"--form", OptionKind::Value},
    };
    std::vector<yrk::cmdline::CommandLineItem> items;
    std::string error;
    if (!yrk::cmdline::SplitCommandLine(argc, argv, kOptions, 1, items, error))
        return Mistake(error);
    if (!items.empty() && items[0].name == "--search")
    {
        if (items.size() > 1)
            return Mistake("--search takes no other option");
        return RunSearch(wxString::FromUTF8(items[0].value));
    }
    for (const yrk::cmdline::CommandLineItem& item : items)
    {
        const std::string& name = item.name;
        const char* value = item.value.c_str();
        if (name.empty())
            port = item.value;
        else if (name == "--search")
            return Mistake("--search takes no other option");
        else if (name == "--baud" && !ReadNumber(value, baud))
            return Mistake("--baud needs a number");
        else if (name == "--gpib" && !ReadNumber(value, address))
            return Mistake("--gpib needs a number");
        else if (name == "--board")
            board = item.value;
        else if (name == "--buffered")
            buffered = true;
        else if (name == "--save-config")
            saveTo = wxString::FromUTF8(value);
        else if (name == "--load-config")
            loadFrom = wxString::FromUTF8(value);
        else if (name == "--db")
            database = wxString::FromUTF8(value);
        else if (name == "--report")
            reportPath = wxString::FromUTF8(value);
        else if (name == "--form")
            formPath = wxString::FromUTF8(value);
    }
    if (!saveTo.empty() && !loadFrom.empty())
        return Mistake("--save-config and --load-config exclude each other");
    if (reportPath.empty() && !formPath.empty())
        return Mistake("--form goes with --report");
    if (!reportPath.empty() && (!saveTo.empty() || !loadFrom.empty()))
        return Mistake("--report goes without --save-config and --load-config");
    if (address < 0 && port.empty())
        return Mistake("a TTY or --gpib ADDRESS is needed");

    yrk::DeviceData data;
    if (address >= 0)
    {
        if (!yrk::GpibLibrary::IsAvailable())
        {
            std::fprintf(stderr, "%s\n", yrk::GpibLibrary::LoadError().c_str());
            return 1;
        }
        data = yrk::DeviceData(buffered ? yrk::INTERFACE_GPIB_BUFFERED : yrk::INTERFACE_GPIB,
                               wxString::FromUTF8(board), address);
    }
    else
        data = yrk::DeviceData(yrk::INTERFACE_SERIAL, wxString::FromUTF8(port), baud);

    yrk::ConfigTool tool(database.empty() ? FromAppFolder("dist/vxmcommands.db") : database);
    yrk::VXMConfigDevice& device = tool.GetDevice();
    device.SetDeviceData(data);
    const int connected = device.Connect();
    if (connected != 0)
    {
        std::fprintf(stderr, "vxmprobe: %s (%d)\n", ConnectError(connected), connected);
        return 1;
    }
    const wxString model = device.GetModel();
    if (model == "invalid")
    {
        wxString errors;
        device.QueryErrors(errors);
        std::fprintf(stderr, "vxmprobe: the instrument gave no valid identity\n");
        device.Close();
        return 1;
    }
    Print("Connected", device.GetDescription());
    Print("Identity", device.GetDeviceData().GetIdnString());
    Print("Model", model);
    Print("Serial", device.GetSerialNumber());
    Print("Firmware", device.GetFirmware());
    if (!saveTo.empty() || !loadFrom.empty())
    {
        // The transfer reads and writes text answers.
        device.Send("*CLS;FRMT 0");
        device.ClearStatus();
        yrk::YRKEventQueue events;
        std::unique_ptr<yrk::VXMToolThread> worker;
        if (!saveTo.empty())
            worker = std::make_unique<yrk::VXMSaveThread>(tool, saveTo, &events);
        else
        {
            tool.SetConfigFilePath(loadFrom);
            worker = std::make_unique<yrk::VXMLoadThread>(tool, &events);
        }
        const bool done = RunTool(*worker, events);
        worker.reset();
        device.Close();
        return done ? 0 : 1;
    }
    Print("Date", device.QueryDate());
    Print("Time", device.QueryTime());
    wxString errors;
    if (device.QueryErrors(errors) == 0)
        Print("Errors", errors);
    else
        Print("Errors", "(no answer)");
    int result = 0;
    if (!reportPath.empty())
        result = WriteProblemReport(device, reportPath, formPath);
    else
        device.GoToLocal();
    device.Close();
    return result;
}
