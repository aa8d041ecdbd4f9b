/*
 * Keeps the state of the open exchange in one record per thread and nests by saving and restoring
 * it: the constructor that opens an exchange puts the surrounding record aside in its own object
 * and starts a fresh one, and the destructor puts it back. Such objects must therefore end in
 * reverse order of their construction, on the thread that built them, as local variables do.
 */
#include "controller/device/link/vxmexchange.h"

namespace yrk
{

namespace
{
thread_local VXMExchange::State t_open;
} // namespace

VXMExchange::VXMExchange(const void* loop)
{
    if (t_open.open && t_open.loop == loop)
        return;
    m_opener = true;
    m_outer = t_open;
    t_open = State();
    t_open.open = true;
    t_open.loop = loop;
}

VXMExchange::~VXMExchange()
{
    if (!m_opener)
        return;
    // Copied first, because restoring the outer record overwrites the flags that are still to be
    // handed on.
    const State inner = t_open;
    t_open = m_outer;
    // Silence found inside holds for the rest of the exchange around it, told as it was.
    if (t_open.open && inner.silent && !t_open.silent)
    {
        t_open.silent = true;
        t_open.told = inner.told;
    }
}

bool VXMExchange::IsOpen()
{
    return t_open.open;
}

bool VXMExchange::WasUnanswered()
{
    return t_open.open && t_open.unanswered;
}

bool VXMExchange::IsSilent()
{
    return t_open.open && t_open.silent;
}

void VXMExchange::NoteUnanswered()
{
    if (t_open.open)
        t_open.unanswered = true;
}

void VXMExchange::NoteAnswered()
{
    t_open.unanswered = false;
}

void VXMExchange::NoteSilent()
{
    if (t_open.open)
        t_open.silent = true;
}

void VXMExchange::NoteReconnected()
{
    t_open.unanswered = false;
    t_open.silent = false;
}

void VXMExchange::NoteTold()
{
    if (t_open.open)
        t_open.told = true;
}

bool VXMExchange::IsSilentUntold()
{
    return t_open.open && t_open.silent && !t_open.told;
}

} // namespace yrk
