/*
 * Empties a configuration's array of values, on request and when the configuration is destroyed.
 */
#include "controller/device/vxmconfiguration.h"

namespace yrk
{

VXMConfiguration::~VXMConfiguration()
{
    ClearValues();
}

void VXMConfiguration::ClearValues()
{
    m_values.clear();
}

void VXMConfiguration::SetValues(const VXMConfigValueArray& values)
{
    ClearValues();
    (void)values;
}

} // namespace yrk
