/*
 * Turns the text of a menu description into one tree of handlers and keeps what the tree shares:
 * the text, the map of IDs and the messages. Parse looks up the factory of the first element word
 * and lets the new handler read on from there; containers come back to FindElement for their
 * children. The factories sit in one program-wide registry behind a lock, filled at module start
 * or at the first look-up and emptied at module exit.
 */
#include "controller/menus/core/vxmdesc.h"

#include <algorithm>
#include <mutex>

namespace yrk
{

namespace
{

// The thirteen factories sorted by word, and a cache of words already looked up. Menus are read
// in the GUI thread, but a lock costs nothing here and keeps tests that read in threads sound.
struct Registry
{
    // Taken by the callers of Fill, Find and Clear. Those must not take it themselves, since a
    // std::mutex cannot be locked twice by one thread.
    std::mutex lock;
    std::vector<std::unique_ptr<VXMDHandler::plug>> plugs;
    // Points to the factory objects that plugs owns; growing the vector moves the unique_ptrs, not
    // the objects.
    std::unordered_map<std::string, const VXMDHandler::plug*> cache;

    // Keeps plugs sorted, which the binary search in Find relies on: BOXSIZER, inserted after
    // BUTTON, goes in front of it.
    void Insert(std::unique_ptr<VXMDHandler::plug> plug)
    {
        const auto at =
            std::lower_bound(plugs.begin(), plugs.end(), plug->GetWord(),
                             [](const std::unique_ptr<VXMDHandler::plug>& p,
                                const std::string& word) { return p->GetWord() < word; });
        plugs.insert(at, std::move(plug));
    }

    // Callers hold the lock.
    void Fill()
    {
        if (!plugs.empty())
            return;
        Insert(std::make_unique<VXMDHButton::plug>());
        Insert(std::make_unique<VXMDHBoxSizer::plug>());
        Insert(std::make_unique<VXMDHGridSizer::plug>());
        Insert(std::make_unique<VXMDHInput::plug>());
        Insert(std::make_unique<VXMDHDate::plug>());
        Insert(std::make_unique<VXMDHTime::plug>());
        Insert(std::make_unique<VXMDHCheck::plug>());
        Insert(std::make_unique<VXMDHChoice::plug>());
        Insert(std::make_unique<VXMDHOption::plug>());
        Insert(std::make_unique<VXMDHSpin::plug>());
        Insert(std::make_unique<VXMDHNotebook::plug>());
        Insert(std::make_unique<VXMDHNBPage::plug>());
        Insert(std::make_unique<VXMDHText::plug>());
    }

    // Both go together, as cached pointers would dangle without their factories. A later Find
    // fills the registry again.
    void Clear()
    {
        cache.clear();
        plugs.clear();
    }

    const VXMDHandler::plug* Find(const std::string& word)
    {
        Fill();
        const auto hit = cache.find(word);
        if (hit != cache.end())
            return hit->second;
        // This gives the first word not less than the one sought, so equality must still be
        // tested: "BUTTONS" lands on CHECK.
        const auto at = std::lower_bound(plugs.begin(), plugs.end(), word,
                                         [](const std::unique_ptr<VXMDHandler::plug>& p,
                                            const std::string& w) { return p->GetWord() < w; });
        const VXMDHandler::plug* found =
            at != plugs.end() && (*at)->GetWord() == word ? at->get() : nullptr;
        // Only the thirteen words are cached: a description full of bad words must not grow
        // the cache without bound.
        if (found)
            cache.emplace(word, found);
        return found;
    }
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

} // namespace

// The lock covers the look-up alone. The returned factory stays owned by the registry and is valid
// until the module's OnExit.
const VXMDHandler::plug* FindElement(const std::string& text, size_t pos, VXMDMessages& messages)
{
    const std::string word = vxmd::WordAt(text, pos);
    const VXMDHandler::plug* found = nullptr;
    {
        Registry& registry = TheRegistry();
        std::lock_guard<std::mutex> hold(registry.lock);
        found = registry.Find(word);
    }
    if (!found)
        messages.push_back(
            vxmd::Format("handler for element '%s' not found!", vxmd::Quoted(word).c_str()));
    return found;
}

wxIMPLEMENT_DYNAMIC_CLASS(wxVXMDescMod, wxModule);

bool wxVXMDescMod::OnInit()
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> hold(registry.lock);
    registry.Fill();
    return true;
}

void wxVXMDescMod::OnExit()
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> hold(registry.lock);
    registry.Clear();
}

VXMDesc::VXMDesc()
{
    m_ids.reserve(100);
}

// Without the explicit reset, m_ids, declared after m_top, would be destroyed first and the
// handlers would call Forget on a dead map.
VXMDesc::~VXMDesc()
{
    // The tree goes first; its handlers leave the map on their way.
    m_top.reset();
}

// emplace leaves an existing entry alone, so the first holder keeps the ID; the same handler may
// enter it again.
bool VXMDesc::RegisterId(int id, VXMDHandler* handler)
{
    const auto [at, inserted] = m_ids.emplace(id, handler);
    return inserted || at->second == handler;
}

VXMDHandler* VXMDesc::FindHandler(int id) const
{
    const auto at = m_ids.find(id);
    return at == m_ids.end() ? nullptr : at->second;
}

// The holder is compared so that a handler cannot remove an entry that belongs to another.
void VXMDesc::Forget(int id, VXMDHandler* handler)
{
    const auto at = m_ids.find(id);
    if (at != m_ids.end() && at->second == handler)
        m_ids.erase(at);
}

bool VXMDesc::Parse(const std::string& text)
{
    if (m_parsed)
        return false;
    // Set before reading, so a failed reading uses up the object too.
    m_parsed = true;
    m_text = text;
    size_t pos = vxmd::SkipBetweenElements(m_text, 0);
    if (pos >= m_text.size())
        return true;
    const VXMDHandler::plug* plug = FindElement(m_text, pos, m_messages);
    if (!plug)
    {
        m_messages.push_back("Parsing the source failed!");
        return false;
    }
    std::unique_ptr<VXMDHandler> top(plug->Create(nullptr));
    // Must come before Parse: a handler without a parent has no description yet, and its text and
    // messages are reached through it.
    top->SetDesc(this);
    pos = top->Parse(pos);
    if (pos == vxmd::npos)
    {
        m_messages.push_back("Parsing the source failed!");
        return false;
    }
    if (vxmd::SkipBetweenElements(m_text, pos) < m_text.size())
    {
        m_messages.push_back("Only one sizer is allowed as top-level element");
        m_messages.push_back("Parsing the source failed!");
        return false;
    }
    // Until here the tree belongs to the local pointer; on a failure it dies there and takes its
    // IDs out of the map.
    m_top = std::move(top);
    return true;
}

} // namespace yrk
