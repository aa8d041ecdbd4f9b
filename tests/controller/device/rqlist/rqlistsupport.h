// Catalogue values and requests for the request list's tests.
#pragma once

#include "controller/device/commands/valuecatalogue.h"
#include "src/common/jvcommon.h"

namespace yrk::test
{

inline CatalogueValue MakeValue(const wxString& name, int suffixCount, int first = -1,
                                int last = -1)
{
    CatalogueValue value;
    value.SetShortName(name);
    value.SetRequestText(name);
    value.GetModes().SetAll();
    value.SetSuffix(suffixCount);
    value.SetList(first, last);
    return value;
}

// A request in every mode; the request string is the name unless given.
inline JVRq Rq(const wxString& name, int channel = -1, int first = -1, int last = -1,
               const wxString& requestString = wxString())
{
    JVRq request;
    request.SetName(name);
    request.SetRequestString(requestString.empty() ? name : requestString);
    request.SetModes(MeasuringModeList(31));
    request.SetChannel(channel);
    request.SetList(first, last);
    return request;
}

} // namespace yrk::test
