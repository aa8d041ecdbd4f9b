#include "controller/device/config/configtool.h"

namespace yrk
{

ConfigTool::ConfigTool(const wxString& databasePath) : m_database(databasePath)
{
}

ConfigTool::~ConfigTool()
{
    if (m_actionThread && m_actionThread->IsRunning())
        m_actionThread->Delete();
    m_actionThread.reset();
}

} // namespace yrk
