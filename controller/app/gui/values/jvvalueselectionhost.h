// What the value selection dialog needs from the window that hosts the plug-ins: the same request
// paths a plug-in's request and removal packets take, the values on offer, the merged request
// list, and whether values come from the instrument or from a recording.
#pragma once

#include "src/common/jvcommon.h"

namespace yrk
{

class JVPluginRecord;
class JVRqListManager;
class ValueCatalogue;

class JVValueSelectionHost
{
public:
    virtual ~JVValueSelectionHost() = default;

    // The result of a request packet for the plug-in: 0 accepted (the plug-in is told), 7 the
    // plug-in already receives the value, 14 the continuous-output query is full, any other
    // code a refusal the dialog does not explain.
    virtual int AddRequestFor(const JVRq& request, JVPluginRecord& plugin) = 0;
    // The result of a removal packet: 0 when the plug-in no longer receives the request.
    virtual int RemoveRequestFor(const JVRq& request, JVPluginRecord& plugin) = 0;
    virtual const ValueCatalogue& GetCatalogue() = 0;
    virtual const JVRqListManager& GetRequestList() = 0;
    // True while the values come from the instrument; false while a recording is written or
    // viewed (its values then carry their recorded channel and list).
    virtual bool IsInteractive() = 0;
};

} // namespace yrk
