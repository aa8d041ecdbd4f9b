// One parsed menu description: its text, the handler tree, the map from element IDs to handlers
// and the messages of its reading, innermost first. Reading is pure: text in, tree or messages
// out. The registry of element words is a library module (wxVXMDescMod).
#pragma once

#include "controller/menus/core/vxmdhandler.h"

#include <wx/module.h>

#include <memory>
#include <string>
#include <unordered_map>

namespace yrk
{

class VXMDesc
{
public:
    VXMDesc();
    ~VXMDesc();
    VXMDesc(const VXMDesc&) = delete;
    VXMDesc& operator=(const VXMDesc&) = delete;

    // Reads the whole description. True on success, also for an empty description; a second
    // call on the same object is refused with false (and changes nothing).
    bool Parse(const std::string& text);

    // The top-level handler; nullptr for an empty description or a failed reading.
    VXMDHandler* GetTop() const { return m_top.get(); }
    const std::string& GetText() const { return m_text; }

    // Enters the handler under the ID; false when another handler already holds it.
    bool RegisterId(int id, VXMDHandler* handler);
    VXMDHandler* FindHandler(int id) const;
    // A handler that dies leaves the map.
    void Forget(int id, VXMDHandler* handler);

    VXMDMessages& Messages() { return m_messages; }
    const VXMDMessages& GetMessages() const { return m_messages; }

private:
    bool m_parsed = false;
    std::string m_text;
    std::unique_ptr<VXMDHandler> m_top;
    std::unordered_map<int, VXMDHandler*> m_ids;
    VXMDMessages m_messages;
};

// The factory of the element word at pos; nullptr (with "handler for element '%s' not found!")
// when the word is not one of the thirteen.
const VXMDHandler::plug* FindElement(const std::string& text, size_t pos, VXMDMessages& messages);

// Creates the thirteen factories at program start and deletes them at its end. Reading works
// without it too (a test without the library's start-up): the factories are then made at the
// first look-up.
class wxVXMDescMod : public wxModule
{
public:
    bool OnInit() override;
    void OnExit() override;

private:
    wxDECLARE_DYNAMIC_CLASS(wxVXMDescMod);
};

} // namespace yrk
