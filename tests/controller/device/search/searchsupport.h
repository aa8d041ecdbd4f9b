// A device search run to its end in a test: its events kept in order, the probes' exits with
// their codes and texts, the instruments found and the search's own end.
#pragma once

#include "controller/device/search/devicesearch.h"
#include "controller/device/tools/yrkeventqueue.h"
#include "tests/support/waitscale.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace searchtest
{

struct Exit
{
    int code;
    std::string text;
};

class SearchRun
{
public:
    SearchRun() { m_search.SetHandler(&m_queue); }

    yrk::DeviceSearch& Search() { return m_search; }

    // Takes the events until the search thread's own exit (user value 0) came, at most
    // `seconds`; false when it did not come.
    bool Collect(int seconds = 90)
    {
        const auto end = yrk::test::DeadlineIn(std::chrono::seconds(seconds));
        while (std::chrono::steady_clock::now() < end)
        {
            if (TakeOne(200) && m_ended)
                return true;
        }
        return false;
    }
    // Takes events until one of this type came (kept like the others); false after `seconds`.
    bool WaitFor(wxEventType type, int seconds = 30)
    {
        const auto end = yrk::test::DeadlineIn(std::chrono::seconds(seconds));
        while (std::chrono::steady_clock::now() < end)
        {
            if (auto* e = TakeOne(200); e && e->GetEventType() == type)
                return true;
        }
        return false;
    }

    // Takes events until `probes` different probes have reported progress; false after
    // `seconds`.
    bool WaitForProgressOf(size_t probes, int seconds = 30)
    {
        const auto end = yrk::test::DeadlineIn(std::chrono::seconds(seconds));
        while (std::chrono::steady_clock::now() < end)
        {
            std::set<decltype(m_events.front()->GetThreadId())> reporting;
            for (const auto& e : m_events)
                if (e->GetEventType() == yrk::YRKEVT_STATUS && e->GetUserValue() >= 1)
                    reporting.insert(e->GetThreadId());
            if (reporting.size() >= probes)
                return true;
            TakeOne(200);
        }
        return false;
    }
    const std::vector<std::unique_ptr<yrk::YRKEvent>>& Events() const { return m_events; }
    std::vector<Exit> ProbeExits() const { return Exits(true); }
    // The search thread's own exit.
    Exit SearchExit() const
    {
        const auto all = Exits(false);
        return all.empty() ? Exit{999, "(none)"} : all.back();
    }
    std::vector<yrk::DeviceData> Found() const
    {
        std::vector<yrk::DeviceData> found;
        for (const auto& e : m_events)
            if (e->GetEventType() == yrk::YRKEVT_DEVICE_FOUND)
                found.push_back(e->GetDeviceData());
        return found;
    }
    // The value of the search-done event; -1 when none came.
    int DoneCount() const
    {
        for (const auto& e : m_events)
            if (e->GetEventType() == yrk::YRKEVT_SEARCH_DONE)
                return e->GetValue();
        return -1;
    }
    int CountOf(wxEventType type, int value) const
    {
        int n = 0;
        for (const auto& e : m_events)
            n += e->GetEventType() == type && e->GetValue() == value;
        return n;
    }

private:
    yrk::YRKEvent* TakeOne(long waitMs)
    {
        auto e = m_queue.Next(waitMs);
        if (!e)
            return nullptr;
        if (e->GetEventType() == yrk::YRKEVT_THREAD_EXIT && e->GetUserValue() < 1)
            m_ended = true;
        m_events.push_back(std::move(e));
        return m_events.back().get();
    }
    std::vector<Exit> Exits(bool probes) const
    {
        std::vector<Exit> exits;
        for (const auto& e : m_events)
            if (e->GetEventType() == yrk::YRKEVT_THREAD_EXIT && (e->GetUserValue() >= 1) == probes)
                exits.push_back({e->GetValue(), std::string(e->GetText().utf8_str())});
        return exits;
    }

    yrk::YRKEventQueue m_queue;
    yrk::DeviceSearch m_search;
    std::vector<std::unique_ptr<yrk::YRKEvent>> m_events;
    bool m_ended = false;
};

} // namespace searchtest
