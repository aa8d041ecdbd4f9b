/*
 * Turns a parsed menu description into toolkit windows and sizers by walking its elements
 * recursively. CreateControl sends each element to CreateSizer or CreateWindow, and containers
 * call back into CreateControl for their children. The parent of a new window is the top of the
 * window stack: notebooks and pages push themselves while their content is made and pop again, on
 * failure too. A null result means failure and travels upwards, with sizers and notebooks adding a
 * message that names the failed child. Controls with a nonzero ID are connected to the sink, if
 * there is one.
 */
#include "controller/menus/gui/controls/vxmdbuilder.h"

#include "controller/menus/gui/controls/vxmtextctrl.h"
#include "src/common/jvcommon.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/stattext.h>

#include <algorithm>

namespace yrk
{

using vxmd::Format;

namespace
{

// Shares and margins from outside are kept in a range where the toolkit's sums of them cannot
// overflow; a negative share or margin means nothing and counts as none.
constexpr int kMaxProportion = 10000;
constexpr int kMaxBorder = 1000;

int Bounded(int value, int max)
{
    // With kMaxProportion, -5 becomes 0 and 20000 becomes 10000.
    return std::min(std::max(value, 0), max);
}

// Each text is a format with exactly one %d, which CreateControl fills with the element's ID. A
// text added here has to keep that form.
const char* ParentMessage(int kind)
{
    switch (kind)
    {
    case VXMD_INPUT:
    case VXMD_DATE:
    case VXMD_TIME:
        return "The input, ID '%d', must have a parent!";
    case VXMD_BUTTON:
        return "The button, ID '%d', must have a parent!";
    case VXMD_TEXT:
        return "The text, ID '%d', must have a parent!";
    case VXMD_CHOICE:
        return "The choice, ID '%d', must have a parent!";
    case VXMD_CHECK:
        return "The checkbox, ID '%d', must have a parent!";
    case VXMD_SPIN:
        return "The spin, ID '%d', must have a parent!";
    case VXMD_NBPAGE:
        return "The notebook-page, ID '%d', must have a parent!";
    default:
        return "The notebook, ID '%d', must have a parent!";
    }
}

} // namespace

// ID 7 gives 20007. For ID 0, anyForZero lets the toolkit choose an identifier, so that several
// controls without an ID do not share 20000; without it they get 20000 itself.
wxWindowID VXMDControlBuilder::WindowId(const VXMDHandler& element, bool anyForZero)
{
    if (element.GetId() == 0 && anyForZero)
        return wxID_ANY;
    return vxmd::kWindowIdBase + element.GetId();
}

wxWindow* VXMDControlBuilder::PopWindow()
{
    wxWindow* top = TopWindow();
    if (top)
        m_windows.pop_back();
    return top;
}

bool VXMDControlBuilder::BuildPage(wxWindow* panel)
{
    // Has to precede CreateControl, which takes the parent of the first windows from the stack.
    PushWindow(panel);
    VXMDHandler* top = m_desc.GetTop();
    // An empty description is a success: the panel stays without a sizer.
    if (!top)
        return true;
    wxObject* created = CreateControl(*top);
    if (!created)
        return false;
    // The kind decides what the returned wxObject really is, so this test must stand before the
    // cast to wxSizer.
    if (!VXMDIsSizer(top->GetKind()))
    {
        Fail("The first element must be a sizer");
        return false;
    }
    auto* sizer = static_cast<wxSizer*>(created);
    sizer->SetSizeHints(panel);
    // From here the panel owns the sizer, and through it the nested ones.
    panel->SetSizer(sizer);
    return true;
}

wxObject* VXMDControlBuilder::CreateControl(VXMDHandler& element)
{
    const int kind = element.GetKind();
    // Sizers are handled before the parent test because they are not windows; it is the controls
    // inside them that need a parent.
    if (VXMDIsSizer(kind))
        return CreateSizer(static_cast<VXMDHContainer&>(element));
    // For AddChildren this null is a failure, so an OPTION placed directly in a sizer stops the
    // build.
    if (kind == VXMD_OPTION || kind < VXMD_BOXSIZER)
        return nullptr; // an OPTION is an entry of its CHOICE, not a control
    wxWindow* parent = TopWindow();
    if (!parent)
    {
        Fail(Format(ParentMessage(kind), element.GetId()));
        return nullptr;
    }
    wxWindow* window = CreateWindow(element, parent);
    // Done here once for all kinds of window; disabling a notebook also makes the controls on its
    // pages unusable.
    if (window && !element.IsEnabled())
        window->Disable();
    return window;
}

wxWindow* VXMDControlBuilder::CreateWindow(VXMDHandler& element, wxWindow* parent)
{
    switch (element.GetKind())
    {
    case VXMD_NOTEBOOK:
        return CreateNotebook(static_cast<VXMDHNotebook&>(element), parent);
    case VXMD_NBPAGE:
        return CreateNBPage(static_cast<VXMDHNBPage&>(element), parent);
    case VXMD_CHOICE:
    {
        auto& choice = static_cast<VXMDHChoice&>(element);
        PushWindow(parent);
        wxArrayString items;
        // The options are read for their labels only. Their order gives the selection index, which
        // GetActive refers to.
        for (size_t i = 0; i < choice.GetChildCount(); ++i)
            items.Add(FromLatin1(static_cast<VXMDHOption*>(choice.GetChild(i))->GetLabel()));
        const wxWindowID id = WindowId(choice, true);
        auto* control = new wxChoice(parent, id, wxDefaultPosition, wxDefaultSize, items, 0,
                                     wxDefaultValidator, "choice");
        // A negative index means that the list starts with nothing selected.
        if (choice.GetActive() >= 0)
            control->SetSelection(choice.GetActive());
        PopWindow();
        Connect(parent, choice, id, wxEVT_CHOICE);
        return control;
    }
    case VXMD_TEXT:
        // A static text has nothing to send, so it is neither given a toolkit-chosen identifier
        // nor connected.
        return new wxStaticText(parent, WindowId(element, false),
                                FromLatin1(static_cast<VXMDHText&>(element).GetLabel()),
                                wxDefaultPosition, wxDefaultSize, 0, "staticText");
    case VXMD_INPUT:
    case VXMD_DATE:
    case VXMD_TIME:
    {
        auto& input = static_cast<VXMDHInput&>(element);
        const wxWindowID id = WindowId(input, true);
        // wxTE_PROCESS_ENTER is what makes the entry send wxEVT_TEXT_ENTER; without it neither the
        // sink nor KeepEnterOf would see the key.
        auto* control = new wxVxmTextCtrl(
            parent, id, FromLatin1(input.GetValue()), wxDefaultPosition, wxDefaultSize,
            wxTE_PROCESS_ENTER | (input.IsMultiline() ? wxTE_MULTILINE : 0), wxDefaultValidator,
            "text");
        // The two calls complement each other: Connect acts only on a nonzero ID, KeepEnterOf only
        // on ID 0.
        Connect(parent, input, id, wxEVT_TEXT_ENTER);
        KeepEnterOf(input, control);
        return control;
    }
    case VXMD_CHECK:
    {
        auto& check = static_cast<VXMDHCheck&>(element);
        const wxWindowID id = WindowId(check, true);
        auto* control = new wxCheckBox(parent, id, FromLatin1(check.GetLabel()), wxDefaultPosition,
                                       wxDefaultSize, 0, wxDefaultValidator, "check");
        // Only 1 ticks the box; every other value leaves it clear.
        control->SetValue(check.GetValue() == 1);
        Connect(parent, check, id, wxEVT_CHECKBOX);
        return control;
    }
    case VXMD_SPIN:
    {
        auto& spin = static_cast<VXMDHSpin&>(element);
        const wxWindowID id = WindowId(spin, false);
        // The spin element is built as a text entry with limits, so it reports its value on Enter
        // like an input, not on arrow clicks.
        auto* control = new wxVxmBoundedTextCtrl(
            parent, id, wxString::Format("%d", spin.GetValue()), spin.GetMin(), spin.GetMax(),
            wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER, wxDefaultValidator, "text");
        Connect(parent, spin, id, wxEVT_TEXT_ENTER);
        KeepEnterOf(spin, control);
        return control;
    }
    case VXMD_BUTTON:
    {
        auto& button = static_cast<VXMDHButton&>(element);
        const wxWindowID id = WindowId(button, true);
        auto* control = new wxButton(parent, id, FromLatin1(button.GetLabel()), wxDefaultPosition,
                                     wxDefaultSize, 0, wxDefaultValidator, "button");
        Connect(parent, button, id, wxEVT_BUTTON);
        return control;
    }
    default:
        // Null is reported as a failure by whoever asked for the child, so a new kind needs its
        // own case above.
        return nullptr;
    }
}

wxWindow* VXMDControlBuilder::CreateNotebook(VXMDHNotebook& element, wxWindow* parent)
{
    auto* notebook = new wxNotebook(parent, WindowId(element, false), wxDefaultPosition,
                                    wxDefaultSize, 0, "notebook");
    notebook->SetName("VXMDHNotebook");
    // The toolkit requires a page to be a child of its notebook, so the notebook is the current
    // parent while the pages are made.
    PushWindow(notebook);
    for (size_t i = 0; i < element.GetChildCount(); ++i)
    {
        auto* child = static_cast<VXMDHNBPage*>(element.GetChild(i));
        auto* page = static_cast<wxWindow*>(CreateControl(*child));
        if (!page)
        {
            // Pages are numbered from 0 in this message, while AddChildren counts from 1.
            Fail(Format("Error creating notebook-page nr. %d", int(i)));
            PopWindow();
            return nullptr;
        }
        // The third argument selects the page. If GetActive matches no index, no page is asked for
        // and the toolkit's own choice stands.
        notebook->AddPage(page, FromLatin1(child->GetLabel()), int(i) == element.GetActive());
    }
    PopWindow();
    return notebook;
}

wxWindow* VXMDControlBuilder::CreateNBPage(VXMDHNBPage& element, wxWindow* parent)
{
    auto* panel = new wxPanel(parent, WindowId(element, false), wxDefaultPosition, wxDefaultSize,
                              wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    PushWindow(panel);
    // A page without a child is valid and becomes an empty panel. A single child must be a sizer,
    // as the cast relies on it.
    if (element.GetChildCount() == 1)
    {
        auto* sizer = static_cast<wxSizer*>(CreateControl(*element.GetChild(0)));
        if (!sizer)
        {
            // The panel leaves the stack before it is destroyed, so no later control can take it
            // as parent.
            PopWindow();
            // Never added as a page, it would hang below the notebook unseen.
            panel->Destroy();
            return nullptr;
        }
        sizer->SetSizeHints(panel);
        panel->SetSizer(sizer);
    }
    PopWindow();
    return panel;
}

wxSizer* VXMDControlBuilder::CreateSizer(VXMDHContainer& container)
{
    if (container.GetKind() == VXMD_BOXSIZER)
    {
        const bool vertical = static_cast<VXMDHBoxSizer&>(container).IsVertical();
        auto* sizer = new wxBoxSizer(vertical ? wxVERTICAL : wxHORIZONTAL);
        // On failure AddChildren has already deleted the sizer; deleting it here again would free
        // it twice.
        if (!AddChildren(container, sizer, vertical, false))
            return nullptr;
        return sizer;
    }
    auto& grid = static_cast<VXMDHGridSizer&>(container);
    const int children = int(grid.GetChildCount());
    // Columns beyond the children stay empty; not asking the toolkit for them keeps its row
    // arithmetic small whatever COLS says. Rows and columns that are not built cannot grow.
    const int cols = children > 0 ? std::min(grid.GetCols(), children) : grid.GetCols();
    // Rounds up: 7 children in 3 columns give (7 + 2) / 3 = 3 rows. With COLS 10 and 3 children,
    // cols is 3 and there is one row. cols must be at least 1 for the division.
    const int rows = children > 0 ? (children + cols - 1) / cols : 0;
    auto* sizer = new wxFlexGridSizer(cols, 0, 0);
    // Indexes count from 0, so with 3 columns 2 is taken and 3 is dropped. The second test skips
    // repeated entries, since the toolkit does not accept a column as growable twice.
    for (int col : grid.GetGrowCols())
        if (col < cols && !sizer->IsColGrowable(size_t(col)))
            sizer->AddGrowableCol(size_t(col));
    for (int row : grid.GetGrowRows())
        if (row < rows && !sizer->IsRowGrowable(size_t(row)))
            sizer->AddGrowableRow(size_t(row));
    if (!AddChildren(container, sizer, false, true))
        return nullptr;
    return sizer;
}

// Translates each child's W, H and border into the sizer's terms, creates the child and adds it,
// in description order. The sizer belongs to this method until it succeeds: on failure it is
// deleted, and the caller must not touch it.
bool VXMDControlBuilder::AddChildren(VXMDHContainer& container, wxSizer* sizer, bool vertical,
                                     bool grid)
{
    for (size_t i = 0; i < container.GetChildCount(); ++i)
    {
        VXMDHandler* child = container.GetChild(i);
        int proportion = 0;
        int flags = 0;
        int border = 0;
        // An OPTION is not a VXMDHSizable, so the cast must not be reached for it.
        if (child->GetKind() != VXMD_OPTION)
        {
            const auto* sizable = static_cast<const VXMDHSizable*>(child);
            const int w = sizable->GetW();
            const int h = sizable->GetH();
            if (grid)
            {
                // In a grid W and H only act as a switch: any nonzero value gives share 1, and the
                // child is not expanded.
                if (w != 0 || h != 0)
                    proportion = 1;
            }
            else if (vertical)
            {
                // Along the sizer's direction the size is a share, across it merely a wish to
                // fill. W=1, H=3 in a vertical sizer gives wxEXPAND and share 3; in a horizontal
                // one it gives share 1 and wxEXPAND.
                if (w != 0)
                    flags |= wxEXPAND;
                if (h != 0)
                    proportion = Bounded(h, kMaxProportion);
            }
            else
            {
                if (w != 0)
                    proportion = Bounded(w, kMaxProportion);
                if (h != 0)
                    flags |= wxEXPAND;
            }
            // Without wxALL the border width would have no effect, as no side would be chosen for
            // it.
            flags |= wxALL;
            border = Bounded(sizable->GetBorder(), kMaxBorder);
        }
        // A sizer pushes nothing onto the stack, so controls in nested sizers all become children
        // of the same window.
        wxObject* created = CreateControl(*child);
        if (!created)
        {
            Fail(Format(grid ? "Error creating the child nr. %d of the gridsizer, ID %d!"
                             : "Error creating the child nr. %d of the boxsizer, ID %d!",
                        int(i + 1), container.GetId()));
            // The windows made so far stay children of their window; the sizers go.
            delete sizer;
            return false;
        }
        // Relies on the order of the kinds: sizers up to VXMD_GRIDSIZER, windows above it. The
        // cast picks the matching Add overload, and an added sizer then belongs to this one, so
        // deleting the outer sizer frees it too.
        if (child->GetKind() > VXMD_GRIDSIZER)
            sizer->Add(static_cast<wxWindow*>(created), proportion, flags, border);
        else
            sizer->Add(static_cast<wxSizer*>(created), proportion, flags, border);
    }
    return true;
}

void VXMDControlBuilder::Connect(wxWindow* parent, const VXMDHandler& element, wxWindowID id,
                                 wxEventType type)
{
    // ID 0 marks an element that sends nothing. Without a sink the page is built all the same, but
    // its controls report to nobody.
    if (m_sink && element.GetId() != 0)
        m_sink->ConnectControl(parent, id, type);
}

void VXMDControlBuilder::KeepEnterOf(const VXMDHandler& element, wxWindow* entry)
{
    // The Enter of a one-line entry that sends nothing is still the entry's: left unhandled, the
    // toolkit hands it on to the default button, and the remote menu dialog's "Close" ends the
    // dialog. A multi-line entry takes Enter as a line end, unless the enter event is handled.
    if (element.GetId() == 0 && !entry->HasFlag(wxTE_MULTILINE))
        entry->Bind(wxEVT_TEXT_ENTER, [](wxCommandEvent&) {});
}

} // namespace yrk
