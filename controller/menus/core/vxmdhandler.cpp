/*
 * Reads the elements of a menu description, one handler object for each, by recursive descent over
 * the shared text. ParseParams passes the parameters one by one to the virtual HandleParam, where
 * a class takes the names it knows and hands the rest to its base class. Containers then read as
 * many children as CHILDREN says, creating them through FindElement. A reading returns the
 * position after the element, or npos, which travels up to the top while the containers on the way
 * add their messages. Text, messages and the ID map belong to the VXMDesc, which must be set
 * before reading starts.
 */
#include "controller/menus/core/vxmdhandler.h"

#include "controller/menus/core/vxmdesc.h"

#include <cstring>

namespace yrk
{

using vxmd::Format;
using vxmd::npos;
using vxmd::VXMDParam;

const char* VXMDKindWord(int kind)
{
    // Indexed by VXMDKind, so the order must follow the enum: entry 3 is BOXSIZER, entry 15
    // OPTION.
    static const char* const kWords[] = {
        "",     "",      "",     "BOXSIZER", "GRIDSIZER", "NOTEBOOK", "NBPAGE", "CHOICE",
        "TEXT", "INPUT", "DATE", "TIME",     "CHECK",     "SPIN",     "BUTTON", "OPTION"};
    return kind >= 0 && kind <= VXMD_OPTION ? kWords[kind] : "";
}

// The description is copied from the parent at this moment, so the top-level handler must have its
// own before it creates children.
VXMDHandler::VXMDHandler(int kind, VXMDHandler* parent)
    : m_parent(parent), m_desc(parent ? parent->m_desc : nullptr), m_kind(kind),
      m_depth(parent ? parent->m_depth + 1 : 0)
{
}

// Runs after a container's children are gone, as the derived part is destroyed first. A handler
// that was given no description has nothing to withdraw.
VXMDHandler::~VXMDHandler()
{
    if (m_desc)
        for (int id : m_registered)
            m_desc->Forget(id, this);
}

const std::string& VXMDHandler::Text() const
{
    return m_desc->GetText();
}

VXMDMessages& VXMDHandler::Messages() const
{
    return m_desc->Messages();
}

// The end of the HandleParam chain: a name that is unknown here too gives false, and ParseParams
// then fails the whole element.
bool VXMDHandler::HandleParam(const VXMDParam& param)
{
    if (param.name == "ID")
    {
        const int id = vxmd::ParseNumber(param.value);
        // 20000 + ID must stay a window identifier the toolkit accepts.
        if (id < 0 || id > vxmd::kMaxId)
            return false;
        // ID 0, also the default, stays out of the map, so several elements may go without an ID
        // of their own.
        if (id != 0)
        {
            if (!m_desc->RegisterId(id, this))
            {
                Messages().push_back(Format("ID '%d' is already used!", id));
                return false;
            }
            // A list, because a repeated ID parameter enters a further number while m_id keeps the
            // last; the destructor has to withdraw them all.
            m_registered.push_back(id);
        }
        m_id = id;
        return true;
    }
    if (param.name == "ENABLED")
    {
        m_enabled = vxmd::ParseFlag(param.value);
        return true;
    }
    if (param.name == "AFFECTS")
        return vxmd::ParseList(param.value, m_affects, Messages());
    return false;
}

// Relies on the caller having matched the word at pos through FindElement. The length comes from
// VXMDKindWord, so that table and the factory words must agree: for BUTTON at position 10 the
// parameters are read from 16.
size_t VXMDHandler::ParseParams(size_t pos)
{
    const std::string& text = Text();
    pos += std::strlen(VXMDKindWord(m_kind));
    VXMDParam param;
    for (;;)
    {
        const vxmd::VXMDParamResult read = vxmd::ReadParam(text, pos, param, Messages());
        if (read.kind == vxmd::VXMDParamResult::Failed)
            return npos;
        if (read.kind == vxmd::VXMDParamResult::End)
            return read.next;
        // A virtual call, so it starts at the element's own class and works down to VXMDHandler.
        if (!HandleParam(param))
        {
            Messages().push_back(Format("Error handling the parameter '%s'. Please check for "
                                        "syntactical and semantical correctness.",
                                        vxmd::Quoted(param.name).c_str()));
            return npos;
        }
        pos = read.next;
    }
}

bool VXMDHSizable::HandleParam(const VXMDParam& param)
{
    if (param.name == "W")
        m_w = vxmd::ParseNumber(param.value);
    else if (param.name == "H")
        m_h = vxmd::ParseNumber(param.value);
    else if (param.name == "BORDER")
        m_border = vxmd::ParseNumber(param.value);
    else
        return VXMDHandler::HandleParam(param);
    return true;
}

// Stores the count only; the children themselves are read once the parameters are complete.
bool VXMDHContainer::HandleParam(const VXMDParam& param)
{
    if (param.name != "CHILDREN")
        return VXMDHSizable::HandleParam(param);
    const int n = vxmd::ParseNumber(param.value);
    // A count below zero would read as some four thousand million children.
    if (n < 0)
        return false;
    m_childrenParam = unsigned(n);
    return true;
}

// The parameters have to come first, since they say how many children follow. With CHILDREN=3 and
// two elements in the text, the third round finds the end and reports 1 missing.
size_t VXMDHContainer::ParseContainer(size_t pos)
{
    pos = ParseParams(pos);
    if (pos == npos)
    {
        Messages().push_back(Format("failed to parse container, ID %d", GetId()));
        return npos;
    }
    const std::string& text = Text();
    // The children are counted, never reserved: CHILDREN comes from outside.
    for (unsigned i = 0; i < m_childrenParam; ++i)
    {
        pos = vxmd::SkipBetweenElements(text, pos);
        if (pos >= text.size())
        {
            Messages().push_back(
                Format("Unexpected end of input. %d children missing", int(m_childrenParam - i)));
            return npos;
        }
        const VXMDHandler::plug* plug = nullptr;
        // Tested before the child exists, because reading recurses once per level and the text
        // decides the depth. A child at exactly kMaxDepth is still read.
        if (GetDepth() + 1 > vxmd::kMaxDepth)
            Messages().push_back(
                Format("The elements are nested more than %d levels deep", vxmd::kMaxDepth));
        else
            plug = FindElement(text, pos, Messages());
        // An unknown word and too deep a nesting both leave child empty, so they share the failure
        // path below with a child that could not read itself.
        std::unique_ptr<VXMDHandler> child(plug ? plug->Create(this) : nullptr);
        const size_t next = child ? child->Parse(pos) : npos;
        if (next == npos)
        {
            Messages().push_back(Format("Error parsing the child nr. %d of the container, ID %d!",
                                        int(i + 1), GetId()));
            return npos;
        }
        // Joins the tree only after it was read completely; a failed child is destroyed on return
        // and gives its IDs back.
        m_children.push_back(std::move(child));
        pos = next;
    }
    return pos;
}

bool VXMDHBoxSizer::HandleParam(const VXMDParam& param)
{
    if (param.name != "ORIENT")
        return VXMDHContainer::HandleParam(param);
    m_orient = vxmd::ParseNumber(param.value);
    return true;
}

// The grow lists are stored unchecked here, as ROWS and COLS may stand after them in the text;
// Parse compares them at the end.
bool VXMDHGridSizer::HandleParam(const VXMDParam& param)
{
    if (param.name == "ROWS")
        m_rows = vxmd::ParseNumber(param.value);
    else if (param.name == "COLS")
        m_cols = vxmd::ParseNumber(param.value);
    else if (param.name == "GROWCOLS")
        return vxmd::ParseList(param.value, m_growCols, Messages());
    else if (param.name == "GROWROWS")
        return vxmd::ParseList(param.value, m_growRows, Messages());
    else
        return VXMDHContainer::HandleParam(param);
    return true;
}

size_t VXMDHGridSizer::Parse(size_t pos)
{
    pos = ParseContainer(pos);
    if (pos == npos)
        return npos;
    // Indices count from 0: with COLS=2, 0 and 1 pass and 2 is refused. With COLS 0 no index
    // passes.
    for (int col : m_growCols)
        if (col < 0 || col >= m_cols)
        {
            Messages().push_back(Format("invalid growcols value for gridsizer, ID %d", GetId()));
            return npos;
        }
    // ROWS 0 sets no upper bound, unlike COLS, so then just a negative index is refused.
    for (int row : m_growRows)
        if (row < 0 || (m_rows != 0 && row >= m_rows))
        {
            Messages().push_back(Format("invalid growrows value for gridsizer, ID %d", GetId()));
            return npos;
        }
    // A grid of children needs a column; a negative count has no layout at all.
    if (m_cols < 0 || (m_cols == 0 && GetChildCount() > 0))
    {
        Messages().push_back(Format("invalid cols value for gridsizer, ID %d", GetId()));
        return npos;
    }
    return pos;
}

// The range is left to the Parse of NOTEBOOK and CHOICE, since the number of children is not known
// yet.
bool VXMDHActiveContainer::HandleParam(const VXMDParam& param)
{
    if (param.name != "ACTIVE")
        return VXMDHContainer::HandleParam(param);
    m_active = vxmd::ParseNumber(param.value);
    return true;
}

// ACTIVE starts at -1, which is refused here, so a notebook must state it and needs at least one
// page: with three pages 0 to 2 are valid. Failures set pos instead of returning, so that the
// closing message is added to each of them.
size_t VXMDHNotebook::Parse(size_t pos)
{
    pos = ParseContainer(pos);
    if (pos != npos && (GetActive() < 0 || size_t(GetActive()) >= GetChildCount()))
    {
        Messages().push_back(
            Format("The ACTIVE parameter is out of range, notebook ID '%d'", GetId()));
        pos = npos;
    }
    for (size_t i = 0; pos != npos && i < GetChildCount(); ++i)
        if (GetChild(i)->GetKind() != VXMD_NBPAGE)
        {
            Messages().push_back("A notebook must only have notebook pages as children.");
            pos = npos;
        }
    if (pos == npos)
        Messages().push_back("Error parsing the notebook");
    return pos;
}

bool VXMDHNBPage::HandleParam(const VXMDParam& param)
{
    if (param.name != "LABEL")
        return VXMDHContainer::HandleParam(param);
    m_label = param.value;
    return true;
}

// The parent is tested before anything is read. A page may be empty; a single child must be a box
// or grid sizer.
size_t VXMDHNBPage::Parse(size_t pos)
{
    if (!GetParent() || GetParent()->GetKind() != VXMD_NOTEBOOK)
    {
        Messages().push_back("A notebook-page must have a notebook as parent!");
        pos = npos;
    }
    else
    {
        pos = ParseContainer(pos);
    }
    if (pos != npos &&
        (GetChildCount() > 1 || (GetChildCount() == 1 && !VXMDIsSizer(GetChild(0)->GetKind()))))
    {
        Messages().push_back(
            Format("The notebook-page, ID '%d', must only have one sizer as child.", GetId()));
        pos = npos;
    }
    if (pos == npos)
        Messages().push_back("Error parsing the notebook-page");
    return pos;
}

size_t VXMDHChoice::Parse(size_t pos)
{
    pos = ParseContainer(pos);
    // Unlike a notebook, a choice accepts -1, the default, and without options it is the one valid
    // value. The count is cast to int because -1 compared with a size_t would turn into a huge
    // number.
    if (pos == npos)
        return npos;
    // An ACTIVE out of range has no message of its own: the enclosing container reports.
    if (GetActive() < -1 || GetActive() >= int(GetChildCount()))
        return npos;
    for (size_t i = 0; i < GetChildCount(); ++i)
        if (GetChild(i)->GetKind() != VXMD_OPTION)
        {
            Messages().push_back("a choice can only have OPTION children");
            return npos;
        }
    return pos;
}

// DATE and TIME inherit this, so they take the same parameters, MULTILINE included. VALUE stays
// text, where CHECK and SPIN turn it into a number.
bool VXMDHInput::HandleParam(const VXMDParam& param)
{
    if (param.name == "VALUE")
        m_value = param.value;
    else if (param.name == "MULTILINE")
        m_multiline = vxmd::ParseFlag(param.value);
    else if (param.name == "IFACE")
        m_iface = param.value;
    else
        return VXMDHSizable::HandleParam(param);
    return true;
}

bool VXMDHButton::HandleParam(const VXMDParam& param)
{
    if (param.name == "LABEL")
        m_label = param.value;
    else if (param.name == "IFACE")
        m_iface = param.value;
    else
        return VXMDHSizable::HandleParam(param);
    return true;
}

bool VXMDHText::HandleParam(const VXMDParam& param)
{
    if (param.name != "LABEL")
        return VXMDHSizable::HandleParam(param);
    m_label = param.value;
    return true;
}

bool VXMDHCheck::HandleParam(const VXMDParam& param)
{
    if (param.name == "LABEL")
        m_label = param.value;
    else if (param.name == "VALUE")
        m_value = vxmd::ParseNumber(param.value);
    else if (param.name == "IFACE")
        m_iface = param.value;
    else
        return VXMDHSizable::HandleParam(param);
    return true;
}

// VALUE, MIN and MAX are stored as they come, in whatever order, and are not compared with one
// another here.
bool VXMDHSpin::HandleParam(const VXMDParam& param)
{
    if (param.name == "VALUE")
        m_value = vxmd::ParseNumber(param.value);
    else if (param.name == "MIN")
        m_min = vxmd::ParseNumber(param.value);
    else if (param.name == "MAX")
        m_max = vxmd::ParseNumber(param.value);
    else if (param.name == "IFACE")
        m_iface = param.value;
    else
        return VXMDHSizable::HandleParam(param);
    return true;
}

// Passes on straight to VXMDHandler, as an option is not sizable: W, H and BORDER are refused.
bool VXMDHOption::HandleParam(const VXMDParam& param)
{
    if (param.name == "LABEL")
        m_label = param.value;
    else if (param.name == "IFACE")
        m_iface = param.value;
    else
        return VXMDHandler::HandleParam(param);
    return true;
}

// The counterpart of the test in VXMDHChoice::Parse: that one keeps other kinds out of a choice,
// this one keeps options out of other containers and off the top level.
size_t VXMDHOption::Parse(size_t pos)
{
    if (!GetParent() || GetParent()->GetKind() != VXMD_CHOICE)
    {
        Messages().push_back("OPTION can only be within CHOICE!");
        return npos;
    }
    return ParseParams(pos);
}

} // namespace yrk
