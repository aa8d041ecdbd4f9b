/*
 * Sets up the command database and the file system, and ends a worker still running before the
 * members go.
 */
#include "controller/device/config/configtool.h"

#include <wx/filesys.h>

namespace yrk
{

ConfigTool::ConfigTool(const wxString& databasePath)
    : m_database(databasePath), m_fileSystem(std::make_unique<wxFileSystem>())
{
}

ConfigTool::~ConfigTool()
{
    if (m_actionThread && m_actionThread->IsRunning())
        m_actionThread->Delete();
    m_actionThread.reset();
}

} // namespace yrk
