// One handler object per element of a menu description: what the element's parameters say and,
// for containers, its children in text order. Handlers read themselves from the description's
// text; the windows are built from them elsewhere (the menu GUI library), so this tree links no
// window code.
#pragma once

#include "controller/menus/core/vxmdtext.h"

#include <memory>
#include <string>
#include <vector>

namespace yrk
{

class VXMDesc;

// Element kinds; 0 to 2 are the abstract kinds and never stand in a description.
enum VXMDKind
{
    VXMD_HANDLER = 0,
    VXMD_SIZABLE = 1,
    VXMD_CONTAINER = 2,
    VXMD_BOXSIZER = 3,
    VXMD_GRIDSIZER = 4,
    VXMD_NOTEBOOK = 5,
    VXMD_NBPAGE = 6,
    VXMD_CHOICE = 7,
    VXMD_TEXT = 8,
    VXMD_INPUT = 9,
    VXMD_DATE = 10,
    VXMD_TIME = 11,
    VXMD_CHECK = 12,
    VXMD_SPIN = 13,
    VXMD_BUTTON = 14,
    VXMD_OPTION = 15,
};

// The element word of a kind ("BOXSIZER"), empty for the abstract kinds.
const char* VXMDKindWord(int kind);
inline bool VXMDIsSizer(int kind)
{
    return kind == VXMD_BOXSIZER || kind == VXMD_GRIDSIZER;
}

class VXMDHandler
{
public:
    // The factory of one element word.
    struct plug
    {
        explicit plug(const char* word) : m_word(word) {}
        virtual ~plug() = default;
        const std::string& GetWord() const { return m_word; }
        size_t GetWordLength() const { return m_word.size(); }
        // A new handler of the plug's kind below parent (nullptr for the top-level element).
        virtual VXMDHandler* Create(VXMDHandler* parent) const = 0;

    private:
        std::string m_word;
    };

    VXMDHandler(int kind, VXMDHandler* parent);
    virtual ~VXMDHandler();
    VXMDHandler(const VXMDHandler&) = delete;
    VXMDHandler& operator=(const VXMDHandler&) = delete;

    // Reads the element that begins at pos (its word); the position after it, or npos.
    virtual size_t Parse(size_t pos) = 0;
    // Takes one parameter; false when the element does not know it or refuses its value.
    virtual bool HandleParam(const vxmd::VXMDParam& param);

    int GetKind() const { return m_kind; }
    VXMDHandler* GetParent() const { return m_parent; }
    VXMDesc* GetDesc() const { return m_desc; }
    int GetId() const { return m_id; }
    bool IsEnabled() const { return m_enabled; }
    const std::vector<int>& GetAffects() const { return m_affects; }
    // Levels above this element (0 for the top-level one).
    int GetDepth() const { return m_depth; }

    // The top-level handler learns its description from VXMDesc::Parse.
    void SetDesc(VXMDesc* desc) { m_desc = desc; }

protected:
    // Skips the element word at pos and reads the parameters up to the line end; the position
    // after the line end, or npos (the message logged).
    size_t ParseParams(size_t pos);
    const std::string& Text() const;
    VXMDMessages& Messages() const;

private:
    VXMDHandler* m_parent;
    VXMDesc* m_desc;
    int m_kind;
    int m_depth;
    int m_id = 0;
    bool m_enabled = true;
    std::vector<int> m_affects;
    std::vector<int> m_registered; // the IDs this handler holds in the description's map
};

class VXMDHSizable : public VXMDHandler
{
public:
    using VXMDHandler::VXMDHandler;
    bool HandleParam(const vxmd::VXMDParam& param) override;
    int GetW() const { return m_w; }
    int GetH() const { return m_h; }
    int GetBorder() const { return m_border; }

private:
    int m_w = 0;
    int m_h = 0;
    int m_border = 2;
};

class VXMDHContainer : public VXMDHSizable
{
public:
    using VXMDHSizable::VXMDHSizable;
    bool HandleParam(const vxmd::VXMDParam& param) override;
    size_t GetChildCount() const { return m_children.size(); }
    VXMDHandler* GetChild(size_t index) const { return m_children[index].get(); }
    // The CHILDREN parameter: how many elements of the text are this one's children.
    unsigned GetChildrenParam() const { return m_childrenParam; }

protected:
    // Parameters, then the children.
    size_t ParseContainer(size_t pos);

private:
    std::vector<std::unique_ptr<VXMDHandler>> m_children;
    unsigned m_childrenParam = 0;
};

class VXMDHBoxSizer : public VXMDHContainer
{
public:
    struct plug;
    explicit VXMDHBoxSizer(VXMDHandler* parent) : VXMDHContainer(VXMD_BOXSIZER, parent) {}
    size_t Parse(size_t pos) override { return ParseContainer(pos); }
    bool HandleParam(const vxmd::VXMDParam& param) override;
    // 0: a row; any other value: a column.
    int GetOrient() const { return m_orient; }
    bool IsVertical() const { return m_orient != 0; }

private:
    int m_orient = 0;
};

class VXMDHGridSizer : public VXMDHContainer
{
public:
    struct plug;
    explicit VXMDHGridSizer(VXMDHandler* parent) : VXMDHContainer(VXMD_GRIDSIZER, parent) {}
    size_t Parse(size_t pos) override;
    bool HandleParam(const vxmd::VXMDParam& param) override;
    const std::vector<int>& GetGrowRows() const { return m_growRows; }
    const std::vector<int>& GetGrowCols() const { return m_growCols; }
    int GetRows() const { return m_rows; }
    int GetCols() const { return m_cols; }

private:
    std::vector<int> m_growRows;
    std::vector<int> m_growCols;
    int m_rows = 0;
    int m_cols = 0;
};

// NOTEBOOK and CHOICE share their parameters: ACTIVE, CHILDREN, then the sizable ones.
class VXMDHActiveContainer : public VXMDHContainer
{
public:
    using VXMDHContainer::VXMDHContainer;
    bool HandleParam(const vxmd::VXMDParam& param) override;
    int GetActive() const { return m_active; }

private:
    int m_active = -1;
};

class VXMDHNotebook : public VXMDHActiveContainer
{
public:
    struct plug;
    explicit VXMDHNotebook(VXMDHandler* parent) : VXMDHActiveContainer(VXMD_NOTEBOOK, parent) {}
    size_t Parse(size_t pos) override;
};

class VXMDHNBPage : public VXMDHContainer
{
public:
    struct plug;
    explicit VXMDHNBPage(VXMDHandler* parent) : VXMDHContainer(VXMD_NBPAGE, parent) {}
    size_t Parse(size_t pos) override;
    bool HandleParam(const vxmd::VXMDParam& param) override;
    const std::string& GetLabel() const { return m_label; }

private:
    std::string m_label;
};

class VXMDHChoice : public VXMDHActiveContainer
{
public:
    struct plug;
    explicit VXMDHChoice(VXMDHandler* parent) : VXMDHActiveContainer(VXMD_CHOICE, parent) {}
    size_t Parse(size_t pos) override;
};

// INPUT, DATE and TIME: a text entry.
class VXMDHInput : public VXMDHSizable
{
public:
    struct plug;
    explicit VXMDHInput(VXMDHandler* parent, int kind = VXMD_INPUT) : VXMDHSizable(kind, parent) {}
    size_t Parse(size_t pos) override { return ParseParams(pos); }
    bool HandleParam(const vxmd::VXMDParam& param) override;
    const std::string& GetValue() const { return m_value; }
    const std::string& GetIface() const { return m_iface; }
    bool IsMultiline() const { return m_multiline; }

private:
    std::string m_value;
    std::string m_iface;
    bool m_multiline = false;
};

class VXMDHDate : public VXMDHInput
{
public:
    struct plug;
    explicit VXMDHDate(VXMDHandler* parent) : VXMDHInput(parent, VXMD_DATE) {}
};

class VXMDHTime : public VXMDHInput
{
public:
    struct plug;
    explicit VXMDHTime(VXMDHandler* parent) : VXMDHInput(parent, VXMD_TIME) {}
};

class VXMDHButton : public VXMDHSizable
{
public:
    struct plug;
    explicit VXMDHButton(VXMDHandler* parent) : VXMDHSizable(VXMD_BUTTON, parent) {}
    size_t Parse(size_t pos) override { return ParseParams(pos); }
    bool HandleParam(const vxmd::VXMDParam& param) override;
    const std::string& GetIface() const { return m_iface; }
    const std::string& GetLabel() const { return m_label; }

private:
    std::string m_iface;
    std::string m_label;
};

class VXMDHText : public VXMDHSizable
{
public:
    struct plug;
    explicit VXMDHText(VXMDHandler* parent) : VXMDHSizable(VXMD_TEXT, parent) {}
    size_t Parse(size_t pos) override { return ParseParams(pos); }
    bool HandleParam(const vxmd::VXMDParam& param) override;
    const std::string& GetLabel() const { return m_label; }

private:
    std::string m_label;
};

class VXMDHCheck : public VXMDHSizable
{
public:
    struct plug;
    explicit VXMDHCheck(VXMDHandler* parent) : VXMDHSizable(VXMD_CHECK, parent) {}
    size_t Parse(size_t pos) override { return ParseParams(pos); }
    bool HandleParam(const vxmd::VXMDParam& param) override;
    const std::string& GetIface() const { return m_iface; }
    const std::string& GetLabel() const { return m_label; }
    int GetValue() const { return m_value; }

private:
    std::string m_iface;
    std::string m_label;
    int m_value = 0;
};

class VXMDHSpin : public VXMDHSizable
{
public:
    struct plug;
    explicit VXMDHSpin(VXMDHandler* parent) : VXMDHSizable(VXMD_SPIN, parent) {}
    size_t Parse(size_t pos) override { return ParseParams(pos); }
    bool HandleParam(const vxmd::VXMDParam& param) override;
    const std::string& GetIface() const { return m_iface; }
    int GetValue() const { return m_value; }
    int GetMin() const { return m_min; }
    int GetMax() const { return m_max; }

private:
    std::string m_iface;
    int m_value = 0;
    int m_min = 0;
    int m_max = 100;
};

class VXMDHOption : public VXMDHandler
{
public:
    struct plug;
    explicit VXMDHOption(VXMDHandler* parent) : VXMDHandler(VXMD_OPTION, parent) {}
    size_t Parse(size_t pos) override;
    bool HandleParam(const vxmd::VXMDParam& param) override;
    const std::string& GetIface() const { return m_iface; }
    const std::string& GetLabel() const { return m_label; }

private:
    std::string m_iface;
    std::string m_label;
};

// The factories, one per element word.
#define VXMD_DECLARE_PLUG(Class, Word)                                                             \
    struct Class::plug : VXMDHandler::plug                                                         \
    {                                                                                              \
        plug() : VXMDHandler::plug(Word) {}                                                        \
        VXMDHandler* Create(VXMDHandler* parent) const override { return new Class(parent); }      \
    };
VXMD_DECLARE_PLUG(VXMDHBoxSizer, "BOXSIZER")
VXMD_DECLARE_PLUG(VXMDHGridSizer, "GRIDSIZER")
VXMD_DECLARE_PLUG(VXMDHNotebook, "NOTEBOOK")
VXMD_DECLARE_PLUG(VXMDHNBPage, "NBPAGE")
VXMD_DECLARE_PLUG(VXMDHChoice, "CHOICE")
VXMD_DECLARE_PLUG(VXMDHText, "TEXT")
VXMD_DECLARE_PLUG(VXMDHInput, "INPUT")
VXMD_DECLARE_PLUG(VXMDHDate, "DATE")
VXMD_DECLARE_PLUG(VXMDHTime, "TIME")
VXMD_DECLARE_PLUG(VXMDHCheck, "CHECK")
VXMD_DECLARE_PLUG(VXMDHSpin, "SPIN")
VXMD_DECLARE_PLUG(VXMDHButton, "BUTTON")
VXMD_DECLARE_PLUG(VXMDHOption, "OPTION")
#undef VXMD_DECLARE_PLUG

} // namespace yrk
