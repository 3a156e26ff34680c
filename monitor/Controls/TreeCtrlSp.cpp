/*
 * Keeps the group tree as owned nodes and shows it through CRowView as a flat list of the rows of
 * open groups. Each change to the nodes (insert, delete, expand, select) ends in Rebuild, which
 * flattens the open groups into m_visible and puts the row view's selection back on m_selected,
 * the one selected node. The row view's own selection changes flow the other way:
 * OnSelectionChanged sets m_selected from the first selected row. A row number indexes m_visible,
 * so it holds only until the next Rebuild.
 */
#include "monitor/Controls/TreeCtrlSp.h"

#include <algorithm>

#include "monitor/Skin/SkinPack.h"
#include "monitor/Controls/SkinDrawing.h"
#include "platform/window/WindowDefs.h"

using namespace plat;

// One group, owned by its parent's children list or by m_roots, with a raw pointer back to its
// parent and a depth fixed when it is inserted.
struct CTreeNode {
    std::u16string text;
    uintptr_t data = 0;
    bool expanded = false;
    int level = 0;  // 0 for a top-level group
    CTreeNode* parent = nullptr;
    std::vector<std::unique_ptr<CTreeNode>> children;

    CTreeNode() = default;
    CTreeNode(const CTreeNode&) = delete;
    CTreeNode& operator=(const CTreeNode&) = delete;
    // The groups below go one at a time, each without children of its own by
    // then, so that a chain thousands deep never nests destructors.
    ~CTreeNode() {
        std::vector<std::unique_ptr<CTreeNode>> pending = std::move(children);
        while (!pending.empty()) {
            std::unique_ptr<CTreeNode> node = std::move(pending.back());
            pending.pop_back();
            // Moving the children out leaves null pointers in the node, which the clear drops, so
            // the node's own destructor at the end of this pass has nothing left to free.
            for (auto& child : node->children) pending.push_back(std::move(child));
            node->children.clear();
        }
    }
};

namespace {
// The side of the expand icon and the gap left of a level-0 icon, in pixels.
constexpr int kIcon = 16;
constexpr int kLeftPad = 4;
}  // namespace

CTreeCtrlSp::CTreeCtrlSp() : CRowView(kDefaultRowHeight, false) {}
CTreeCtrlSp::~CTreeCtrlSp() = default;

bool CTreeCtrlSp::Create(HWND parent, int id, const RECT& r) {
    // DrawRow draws an icon only when its bitmap tests true.
    m_openIcon = LoadPackIcon(u"expand1.ico", IconPackIndexPath(), IconPackDataPath());
    m_closedIcon = LoadPackIcon(u"unexpand1.ico", IconPackIndexPath(), IconPackDataPath());
    if (!CreateChild(parent, id, r.left, r.top, r.Width(), r.Height())) return false;
    Rebuild();
    return true;
}

// Depth first with a stack of its own: the rows of the open groups in order.
void CTreeCtrlSp::Flatten() {
    m_visible.clear();
    std::vector<CTreeNode*> pending;
    // Roots and children go on the stack in reverse, so the first pops first and rows come out top
    // to bottom: roots A and B, with A open over A1 and A2, give A, A1, A2, B. A closed group adds
    // only its own row.
    for (auto it = m_roots.rbegin(); it != m_roots.rend(); ++it) pending.push_back(it->get());
    while (!pending.empty()) {
        CTreeNode* node = pending.back();
        pending.pop_back();
        m_visible.push_back(node);
        if (!node->expanded) continue;
        for (auto it = node->children.rbegin(); it != node->children.rend(); ++it)
            pending.push_back(it->get());
    }
}

// Counts the node itself and every descendant, open or closed; DeleteItem takes this off m_count.
int CTreeCtrlSp::CountSubtree(const CTreeNode* node) {
    int n = 0;
    std::vector<const CTreeNode*> pending{node};
    while (!pending.empty()) {
        const CTreeNode* next = pending.back();
        pending.pop_back();
        ++n;
        for (const auto& child : next->children) pending.push_back(child.get());
    }
    return n;
}

void CTreeCtrlSp::Rebuild() {
    // Flatten comes first because m_visible may still hold a node a delete has just freed;
    // RowOfItem then finds the selected item among the new rows, or gives -1 when it is inside a
    // closed group or null.
    Flatten();
    // The selection lives on the item; the rows only mirror it.
    int row = RowOfItem(m_selected);
    // The row view is told of the new rows before it is given the selected row's number among
    // them.
    RowsChanged();
    SelectOnly(row);
}

HTREEITEM CTreeCtrlSp::InsertItem(std::u16string_view text, HTREEITEM parent, uintptr_t data) {
    auto node = std::make_unique<CTreeNode>();
    node->text = text;
    node->data = data;
    node->parent = parent;
    // A group under a level-1 group is level 2.
    node->level = parent ? parent->level + 1 : 0;
    HTREEITEM h = node.get();
    (parent ? parent->children : m_roots).push_back(std::move(node));
    // m_count counts every node, whether or not it has a row.
    ++m_count;
    // Below a closed group the rows stay as they are; only its icon may change.
    if (parent && !parent->expanded)
        Redraw();
    else
        Rebuild();
    return h;
}

void CTreeCtrlSp::Forget(CTreeNode* node) {
    // Climbs from the selected node through its parents, so the selection is dropped when the node
    // is the selected one or any ancestor of it.
    for (CTreeNode* p = m_selected; p; p = p->parent)
        if (p == node) {
            m_selected = nullptr;
            break;
        }
}

bool CTreeCtrlSp::DeleteItem(HTREEITEM item) {
    if (!item) return false;
    // A node sits in its parent's children or, at the top level, in m_roots; a handle not found
    // there is refused.
    auto& siblings = item->parent ? item->parent->children : m_roots;
    auto it = std::find_if(siblings.begin(), siblings.end(),
                           [&](const auto& n) { return n.get() == item; });
    if (it == siblings.end()) return false;
    // lostSelection ends true only when there was a selection and Forget cleared it, so the notice
    // after Rebuild fires just for a deleted subtree that held the selection.
    bool lostSelection = m_selected != nullptr;
    Forget(item);
    lostSelection = lostSelection && !m_selected;
    // Counted before the erase, which frees the whole subtree.
    m_count -= CountSubtree(item);
    siblings.erase(it);
    Rebuild();
    if (lostSelection) OnSelectionChanged();
    return true;
}

void CTreeCtrlSp::DeleteAllItems() {
    bool hadSelection = m_selected != nullptr;
    m_selected = nullptr;
    m_roots.clear();
    m_count = 0;
    // Scrolls back to the top before the empty rows are built.
    SetTopLine(0);
    Rebuild();
    // As the system's tree does: the parent hears that nothing is selected.
    if (hadSelection) OnSelectionChanged();
}

std::u16string CTreeCtrlSp::GetItemText(HTREEITEM item) const { return item ? item->text : u""; }
uintptr_t CTreeCtrlSp::GetItemData(HTREEITEM item) const { return item ? item->data : 0; }
bool CTreeCtrlSp::SetItemData(HTREEITEM item, uintptr_t data) {
    if (!item) return false;
    item->data = data;
    return true;
}
HTREEITEM CTreeCtrlSp::GetParentItem(HTREEITEM item) const { return item ? item->parent : nullptr; }

HTREEITEM CTreeCtrlSp::GetChildItem(HTREEITEM item) const {
    // A null item stands for the top level, so GetChildItem(TVI_ROOT) gives the first top-level
    // group.
    const auto& list = item ? item->children : m_roots;
    return list.empty() ? nullptr : list.front().get();
}

HTREEITEM CTreeCtrlSp::GetNextSiblingItem(HTREEITEM item) const {
    if (!item) return nullptr;
    const auto& siblings = item->parent ? item->parent->children : m_roots;
    // A linear search of the siblings; the last sibling and a handle not among them both give
    // null.
    for (size_t i = 0; i + 1 < siblings.size(); ++i)
        if (siblings[i].get() == item) return siblings[i + 1].get();
    return nullptr;
}

bool CTreeCtrlSp::ItemHasChildren(HTREEITEM item) const { return item && !item->children.empty(); }
bool CTreeCtrlSp::IsExpanded(HTREEITEM item) const { return item && item->expanded; }

int CTreeCtrlSp::GetCount() const { return m_count; }

bool CTreeCtrlSp::Expand(HTREEITEM item, ExpandCode code) {
    if (!item) return false;
    // TVE_TOGGLE flips the state, TVE_EXPAND opens, any other code closes. Asking for the state
    // the group already has returns true with no rebuild and no notice.
    bool open = code == TVE_TOGGLE ? !item->expanded : code == TVE_EXPAND;
    if (open == item->expanded) return true;
    item->expanded = open;
    bool selectionMoved = false;
    if (!open) {
        // A selected descendant of a closed group hands the selection to it.
        for (CTreeNode* p = m_selected ? m_selected->parent : nullptr; p; p = p->parent)
            if (p == item) {
                m_selected = item;
                selectionMoved = true;
                break;
            }
    }
    Rebuild();
    // The parent hears TVN_ITEMEXPANDED after the rows are rebuilt, and the selection notice after
    // that.
    SendNotify(TVN_ITEMEXPANDED);
    if (selectionMoved) OnSelectionChanged();
    return true;
}

HTREEITEM CTreeCtrlSp::GetSelectedItem() const { return m_selected; }

bool CTreeCtrlSp::SelectItem(HTREEITEM item, bool notify) {
    // Every ancestor is opened first so the item has a row for EnsureVisible; a null item clears
    // the selection. The result is always true.
    for (CTreeNode* p = item ? item->parent : nullptr; p; p = p->parent) p->expanded = true;
    bool changed = item != m_selected;
    m_selected = item;
    Rebuild();
    EnsureVisible(RowOfItem(item));
    if (notify && changed) OnSelectionChanged();
    return true;
}

HTREEITEM CTreeCtrlSp::ItemOfRow(int row) const {
    return row >= 0 && row < int(m_visible.size()) ? m_visible[size_t(row)] : nullptr;
}

int CTreeCtrlSp::RowOfItem(HTREEITEM item) const {
    if (!item) return -1;
    auto it = std::find(m_visible.begin(), m_visible.end(), item);
    return it == m_visible.end() ? -1 : int(it - m_visible.begin());
}

int CTreeCtrlSp::GetItemLevel(HTREEITEM item) const { return item ? item->level : 0; }

RECT CTreeCtrlSp::IconRect(int row) const {
    RECT r = RowRect(row);
    // The indent stops growing at kMaxIndentLevels: level 2 puts the icon at left+4+32, level 40
    // at left+4+512 like level 32. The 16-pixel icon is centred vertically, 5 pixels down in a
    // 26-pixel row.
    const int indent = std::min(GetItemLevel(ItemOfRow(row)), kMaxIndentLevels);
    int x = r.left + kLeftPad + indent * kIndent;
    int y = r.top + (r.Height() - kIcon) / 2;
    return {x, y, x + kIcon, y + kIcon};
}

RECT CTreeCtrlSp::TextRect(int row) const {
    const RECT r = RowRect(row);
    // The text starts 4 pixels right of the icon's box, whether an icon is drawn or not, and stops
    // 4 pixels short of the row's right edge.
    return {IconRect(row).right + 4, r.top, r.right - 4, r.bottom};
}

CRowView::RowText CTreeCtrlSp::TextAt(int row, int x, int y) const {
    const HTREEITEM item = ItemOfRow(row);
    const RECT box = TextRect(row);
    // Only a point inside the text box of an existing row yields text; anything else gives an
    // empty RowText.
    if (!item || !PtInRect(box, x, y)) return {};
    return {box, item->text};
}

void CTreeCtrlSp::OnSelectionChanged() {
    std::vector<int> rows = SelectedRows();
    // The row view's selection is the source here: m_selected follows its first selected row, or
    // becomes null with none, before the parent hears TVN_SELCHANGED and the base class runs.
    m_selected = rows.empty() ? nullptr : ItemOfRow(rows.front());
    SendNotify(TVN_SELCHANGED);
    CRowView::OnSelectionChanged();
}

bool CTreeCtrlSp::OnRowPress(int row, int x, int y) {
    HTREEITEM item = ItemOfRow(row);
    // Only a press on the expand icon of a group with subgroups is taken; any other press returns
    // false and stays with the row view.
    if (!ItemHasChildren(item) || !PtInRect(IconRect(row), x, y)) return false;
    Expand(item, TVE_TOGGLE);
    return true;
}

void CTreeCtrlSp::OnRowDoubleClick(int row) {
    HTREEITEM item = ItemOfRow(row);
    // NM_DBLCLK goes out for every row, before a group toggles; a row past the end has a null
    // item, which ItemHasChildren treats as having none.
    SendNotify(NM_DBLCLK);
    if (ItemHasChildren(item)) Expand(item, TVE_TOGGLE);
}

bool CTreeCtrlSp::OnViewKey(UINT key) {
    HTREEITEM item = m_selected;
    if (!item) return false;
    // Right opens a closed group and on an open one steps to its first subgroup; Left closes an
    // open group and otherwise steps to the parent. Both keys are taken even when they do nothing,
    // as on a leaf or a closed top-level group; other keys return false.
    if (key == VK_RIGHT) {
        if (ItemHasChildren(item) && !item->expanded)
            Expand(item, TVE_EXPAND);
        else if (ItemHasChildren(item))
            SelectItem(item->children.front().get(), true);
        return true;
    }
    if (key == VK_LEFT) {
        if (item->expanded)
            Expand(item, TVE_COLLAPSE);
        else if (item->parent)
            SelectItem(item->parent, true);
        return true;
    }
    return false;
}

void CTreeCtrlSp::DrawRow(Canvas& dc, int row, const RECT& r, bool selected, bool hot) {
    HTREEITEM item = ItemOfRow(row);
    RECT icon = IconRect(row);
    RECT text = TextRect(row);
    SIZE ext = MeasureText(item->text, m_font);
    // The highlight covers the measured text plus a few pixels, not the whole row, and stops 2
    // pixels short of the row's right edge: text at x 56 and 80 wide ends it at 140.
    RECT back{text.left - 3, r.top + 3, std::min(r.right - 2, text.left + ext.cx + 4),
              r.bottom - 3};
    if (selected)
        dc.FillSolidRect(back, HasFocus() ? kSkinSelectionColour : RGB(228, 234, 242));
    else if (hot)
        dc.FillSolidRect(back, kSkinHoverColour);
    if (ItemHasChildren(item)) {
        const Bitmap& b = item->expanded ? m_openIcon : m_closedIcon;
        // The whole bitmap is stretched into the 16-pixel icon box.
        if (b) dc.StretchBlt(icon, b, RECT{0, 0, b.Width(), b.Height()});
    }
    // ShownText is drawn, not the raw text, so a kept ending survives the cut; the text is greyed
    // while the window is disabled.
    dc.DrawText(ShownText(row), text,
                DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS, m_font,
                IsEnabled() ? kWidgetTextColour : kWidgetGreyText);
}

void CTreeCtrlSp::SetKeptEnding(std::u16string_view ending) {
    m_keptEnding = ending;
    // Only a redraw: the ending changes how rows look, not how many there are.
    Redraw();
}

std::u16string CTreeCtrlSp::ShownText(int row) const {
    const HTREEITEM item = ItemOfRow(row);
    if (!item) return {};
    // With no ending set, or a text that lacks it, the text is shown whole and DT_END_ELLIPSIS
    // alone cuts it.
    if (m_keptEnding.empty() || !std::u16string_view(item->text).ends_with(m_keptEnding))
        return item->text;
    // The cut is made against this row's text box, which narrows as the indent grows.
    return CutBeforeEnding(item->text, m_keptEnding.size(), TextRect(row).Width(), m_font);
}
