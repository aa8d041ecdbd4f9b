// Motor parameter files: the form saved (through a temporary file, so that a failed write
// leaves the old file and the form's unsaved state) and loaded back, by the fields' names or
// by position.
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include "platform/files/readfile.h"
#include "plugins/addon_drive/core/motorparamfile.h"
#include "plugins/addon_drive/gui/motorframe.h"
#include "src/files/jvfileproblem.h"

namespace yrk
{

namespace
{

wxString Filter()
{
    return _("Scp file (*.scp)|*.scp|All files (*.*)|*.*");
}

} // namespace

bool MotorFrame::SaveToFile()
{
    const wxString path =
        JVPluginFileSelector(_("Save to..."), m_saveDir, wxEmptyString, wxEmptyString, Filter(),
                             wxFD_SAVE | wxFD_OVERWRITE_PROMPT | wxFD_CHANGE_DIR, this);
    if (path.empty())
        return false;
    m_saveDir = wxFileName(path).GetPath();
    std::vector<double> values;
    if (!ReadValues(values))
        return false;
    int error = 0;
    if (!WriteFileReplacing(std::string(path.fn_str()),
                            FormatParameterFile(MotorFieldNames(), values), error))
    {
        // The system's reason (a full disk, a missing folder), or the file rule's for a FIFO:
        // the file was never to be opened.
        ShowError(
            wxString::Format(_("Cannot write the file '%s': %s"), path, JVSaveErrorText(error)));
        return false;
    }
    ClearModified();
    return true;
}

void MotorFrame::LoadFromFile()
{
    if (HasUnsavedChanges() && AskSaveChanges())
        return;
    const wxString path =
        JVPluginFileSelector(_("Load from..."), m_loadDir, wxEmptyString, wxEmptyString, Filter(),
                             wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_CHANGE_DIR, this);
    if (path.empty())
        return;
    m_loadDir = wxFileName(path).GetPath();
    std::string bytes;
    switch (ReadFileContents(std::string(path.fn_str()), MaxParameterFileSize, bytes))
    {
    case ReadFileResult::CannotOpen:
    case ReadFileResult::NotAFile:
    case ReadFileResult::TooLarge:
        ShowError(_("File could not be opened"));
        return;
    case ReadFileResult::CannotRead:
        ShowError(_("The file seems to be empty"));
        return;
    case ReadFileResult::Ok:
        break;
    }
    const ParameterFileContents contents = ParseParameterFile(bytes, MotorFieldNames());
    if (contents.status == ParameterFileContents::NoValidValues)
    {
        ShowError(_("The file does not contain any valid values"));
        return;
    }
    if (contents.status == ParameterFileContents::WrongCount)
    {
        ShowError(_("The file seems to be empty"));
        return;
    }
    std::vector<wxString> texts;
    for (const std::string& text : contents.texts)
        texts.push_back(wxString::From8BitData(text.data(), text.size()));
    ApplyValues(texts);
}

} // namespace yrk
