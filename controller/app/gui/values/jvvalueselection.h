// The rules of the value selection that need no window: which values a search shows, whether a
// plug-in has room for one more value, the request made from the chosen parameters, where the
// parameters move after an addition, and the texts the dialog shows.
#pragma once

#include <wx/string.h>

#include <cstddef>
#include <vector>

#include "controller/device/commands/valuecatalogue.h"
#include "src/common/jvcommon.h"

namespace yrk
{

// Lower-case copies of the four texts a value is found by.
struct JVValueSearchTexts
{
    wxString name, script, description, scpi;
};

JVValueSearchTexts JVLowerSearchTexts(const VXMMeasuringValue& value);

enum JVSearchKind
{
    // The name begins with the search text.
    JVSEARCH_NAME_PREFIX = 0,
    // Name, script name, description or SCPI name holds the search text anywhere.
    JVSEARCH_ANYWHERE = 1
};

// `search` is lower-case already.
bool JVMatchesSearch(const JVValueSearchTexts& texts, int kind, const wxString& search);
// The indexes of the values to show for the typed text, in list order; every index for an
// empty text. Letter case does not count.
std::vector<size_t> JVFilterValues(const std::vector<JVValueSearchTexts>& texts, int kind,
                                   const wxString& typed);

enum class JVRoom
{
    Free,
    // A plug-in that takes one value only: the new one takes the place of the held one.
    Replace,
    Full
};

// 0 as the maximum means no limit.
JVRoom JVCheckRoom(int maxRequests, size_t heldRanges);

// A script variable's request text names its one list element ("VAR? (i:i)").
bool JVIsScriptVariable(const CatalogueValue& value);

// The request for the value with the chosen channel and list (-1 where nothing is chosen); a
// list given backwards is turned round. A script variable keeps its own list element, which its
// request text names.
JVRq JVMakeRequest(const CatalogueValue& value, int channel, int listMin, int listMax);

// The name, the channel when above 0, and " (first:last)" for a list.
wxString JVRequestCaption(const JVRq& request);

// Where the parameters go after a request was added, so that adding again takes the next part
// of the value, or the next value.
struct JVNextParameters
{
    enum Step
    {
        // The list rows move behind the added elements.
        List,
        // The channel row moves to the next channel.
        Channel,
        // The search list selects its next value.
        NextValue
    };
    Step step = NextValue;
    int listMin = -1;
    int listMax = -1;
    int channel = -1;
};

JVNextParameters JVNextParametersAfter(const JVRq& added, const CatalogueValue& value);

// The status line after the request packet's result; false when the result leaves the status
// line as it is. `replaced` is the request whose place the added one took, or null.
bool JVAddStatusText(int result, const JVRq& added, const JVRq* replaced, wxString& status);

// The capacity of the continuous-output query: the queue gauge's range.
constexpr size_t JVQueueCapacity = 512;

// "Size of queue: 50.00% (3 values / 96 bits)".
wxString JVQueueText(size_t queryLength, int valueCount, unsigned rowBits);

} // namespace yrk
