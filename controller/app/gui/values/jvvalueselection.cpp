/*
 * Keeps the rules for finding a measuring value and adding it as a request, in functions that hold
 * no state and touch no window. Typed text filters the values through search texts lowered
 * beforehand; the chosen value and numbers become a JVRq. After an attempt to add it, further
 * functions word the result and the queue's fill and work out which list element or channel to
 * offer next.
 */
#include "controller/app/gui/values/jvvalueselection.h"

#include <wx/intl.h>

#include "controller/device/rqlist/jvrqlist.h"

#include <algorithm>
#include <utility>

namespace yrk
{

namespace
{

// Formats a translated text with numbers in the C locale, whatever the user's language.
wxString FormatNumbers(const wxString& format, double a)
{
    // The format travels as UTF-8 in both directions, so that translated letters outside ASCII
    // survive the byte-based FormatC.
    return wxString::FromUTF8(FormatC(format.utf8_str(), a).c_str());
}

wxString FormatNumbers(const wxString& format, long a, long b)
{
    return wxString::FromUTF8(FormatC(format.utf8_str(), a, b).c_str());
}

} // namespace

JVValueSearchTexts JVLowerSearchTexts(const VXMMeasuringValue& value)
{
    // The order must match the members of JVValueSearchTexts, as the braces fill them by position.
    return {value.GetShortName().Lower(), value.GetScriptName().Lower(),
            value.GetDescription().Lower(), value.GetScpiName().Lower()};
}

bool JVMatchesSearch(const JVValueSearchTexts& texts, int kind, const wxString& search)
{
    // The search must already be lower case. "rms" finds the name "urms" in the general search but
    // not by prefix, which looks at the name alone.
    if (kind == JVSEARCH_NAME_PREFIX)
    {
        return texts.name.StartsWith(search);
    }
    return texts.name.Contains(search) || texts.script.Contains(search) ||
           texts.description.Contains(search) || texts.scpi.Contains(search);
}

std::vector<size_t> JVFilterValues(const std::vector<JVValueSearchTexts>& texts, int kind,
                                   const wxString& typed)
{
    const wxString search = typed.Lower();
    std::vector<size_t> shown;
    for (size_t i = 0; i < texts.size(); ++i)
    {
        if (search.empty() || JVMatchesSearch(texts[i], kind, search))
        {
            // Positions in texts are returned, in ascending order, so they are valid only for a
            // value list in that same order.
            shown.push_back(i);
        }
    }
    return shown;
}

JVRoom JVCheckRoom(int maxRequests, size_t heldRanges)
{
    // A limit of 0 or less means no limit, and testing it first keeps a negative number out of the
    // cast. With a limit of 3, two held ranges are Free and three are Full; with a limit of 1, one
    // held range means Replace.
    if (maxRequests <= 0 || heldRanges < static_cast<size_t>(maxRequests))
    {
        return JVRoom::Free;
    }
    return maxRequests == 1 ? JVRoom::Replace : JVRoom::Full;
}

bool JVIsScriptVariable(const CatalogueValue& value)
{
    return value.GetRequestText().Contains("VAR");
}

JVRq JVMakeRequest(const CatalogueValue& value, int channel, int listMin, int listMax)
{
    if (JVIsScriptVariable(value))
    {
        // The list rows may still show another value's list; the variable's request text
        // decides which element the instrument sends.
        listMin = value.GetListMin();
        listMax = value.GetListMax();
    }
    if (listMax < listMin)
    {
        // A range chosen backwards is turned round: 7 to 3 becomes 3 to 7.
        std::swap(listMin, listMax);
    }
    JVRq request;
    request.Init(value, channel, listMin, listMax);
    return request;
}

wxString JVRequestCaption(const JVRq& request)
{
    // Name "U", channel 2 and list 1 to 5 give "U2 (1:5)"; a channel below 1 or a negative list
    // minimum drops its part.
    wxString caption = request.GetName();
    if (request.GetChannel() > 0)
    {
        caption += IntToString(request.GetChannel());
    }
    if (request.GetMinList() >= 0)
    {
        caption += wxString(FormatC(" (%i:%i)", request.GetMinList(), request.GetMaxList()));
    }
    return caption;
}

JVNextParameters JVNextParametersAfter(const JVRq& added, const CatalogueValue& value)
{
    JVNextParameters next;
    const int last = added.GetMaxList();
    if (last < value.GetListMax())
    {
        next.step = JVNextParameters::List;
        next.listMin = last + 1;
        // For a list up to 20, a single element 3:3 leads to 4:4, while the range 1:5 leads to
        // 6:20. Once 20 is reached, the channel is next.
        next.listMax = added.GetMinList() == last ? last + 1 : value.GetListMax();
    }
    // A value without channels has no channel to move to (its request's channel is -1, below
    // the suffix count 0): it goes on to the next value.
    else if (value.GetSuffix() > 0 && added.GetChannel() < value.GetSuffix())
    {
        next.step = JVNextParameters::Channel;
        next.channel = added.GetChannel() + 1;
    }
    return next;
}

bool JVAddStatusText(int result, const JVRq& added, const JVRq* replaced, wxString& status)
{
    const wxString caption = JVRequestCaption(added);
    switch (result)
    {
    case JVRqListManager::Accepted:
        // A null replaced means a plain addition, so it is dereferenced only in the first branch.
        status = replaced ? wxString::Format(_("'%s' replaced by '%s'"),
                                             JVRequestCaption(*replaced), caption)
                          : wxString::Format(_("'%s' added"), caption);
        return true;
    case JVRqListManager::AlreadyReceived:
        status =
            wxString::Format(_("'%s' ignored, the plugin already receives this value"), caption);
        return true;
    case JVRqListManager::TooLarge:
        status = wxString::Format(_("'%s' cannot be added, because the request queue is full."),
                                  caption);
        return true;
    default:
        // For other results status stays untouched, and the caller must not show it.
        return false;
    }
}

wxString JVQueueText(size_t queryLength, int valueCount, unsigned rowBits)
{
    // Multiplying as double keeps the fraction: an eighth of the capacity shows as 12.50%.
    const double percent = static_cast<double>(queryLength) * 100.0 / JVQueueCapacity;
    return FormatNumbers(_("Size of queue: %.2lf%%"), percent) +
           FormatNumbers(_(" (%li values / %li bits)"), static_cast<long>(valueCount),
                         static_cast<long>(rowBits));
}

} // namespace yrk
