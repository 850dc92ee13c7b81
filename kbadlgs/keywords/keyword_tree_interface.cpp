// SPDX-License-Identifier: GPL-3.0-or-later
// The keyword tree's exported operations: making and freeing the control, its options, the
// queries and walks over its nodes, the changes of their state and the editing of the
// keywords, and the selection dumps. Each operation that changes the tree is one batch of
// changes of the store; the batch's end lays the rows out and repaints, and writes the file
// when keywords were added, updated or deleted.
#include <algorithm>
#include <new>

#include "kbadlgs/keywords/keyword_tree.h"
#include "kbadlgs/library/library_object.h"
#include "klu/utils/text_helpers.h"
#include "platform/win/global_memory.h"

namespace {

using Node = KwgKeywordSet::PlaceNode;

// A movable, zeroed block that may be handed to another program.
constexpr UINT kStringListFlags = 0x2042;

// Gives null for a plain keyword. The list hangs on the keyword that the place shows, so two steps
// lead to it: from the node to its keyword entry, then to the value. The node itself must not be
// null, so the exported callers test it first.
KwgKeywordSet::PlaceList* ChildrenOf(const Node* node) {
  return node->value.keyword->value->IsCategory() ? node->value.keyword->value->children.get() : nullptr;
}

// An empty category counts as not expanded. The two expanded walks can therefore take First() or
// Last() of the children right after this test without checking for an empty list.
bool IsExpandedCategoryWithChildren(const Node* node) {
  const KwgKeywordSet::PlaceList* children = ChildrenOf(node);
  return children && !node->value.payload.collapsed && !children->Empty();
}

}  // namespace

CKwgKeywords* KwgAllocateKeywordsCtrl() {
  // Stands before the new so that the constructor already runs inside the library's state. The
  // nothrow form turns a failed allocation of the object into null.
  CKbaDlgsEntry entry;
  return new (std::nothrow) CKwgKeywordTree;
}

void KwgFreeKeywordsCtrl(CKwgKeywords* keywords) { kbadlgs::DeleteWindowObject(keywords); }

// ---- The window and the options ----

void CKwgKeywords::Destroy() {
  CKbaDlgsEntry entry;
  // A null or stale handle fails IsWindow, so calling this before the window is made, or a second
  // time, does nothing.
  if (::IsWindow(m_hWnd)) DestroyWindow();
}

void CKwgKeywords::EnableDragDropSource(int on) {
  CKbaDlgsEntry entry;
  TreeOf(*this).dragSource_ = on != 0;
}

void CKwgKeywords::EnableFocusMonitor(int on) {
  CKbaDlgsEntry entry;
  TreeOf(*this).focusMonitor_ = on != 0;
}

void CKwgKeywords::EnableCaption(int on) {
  CKbaDlgsEntry entry;
  TreeOf(*this).caption_ = on != 0;
  // The frame's size is worked out again only because of SWP_FRAMECHANGED; the other flags keep
  // place, size, z-order and activation, so the zeros are ignored. Without a window just the
  // option is kept.
  if (::IsWindow(m_hWnd)) ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE |
                                                                         SWP_NOZORDER | SWP_NOACTIVATE);
}

void CKwgKeywords::UseDialogFont(int on) {
  CKbaDlgsEntry entry;
  TreeOf(*this).dialogFont_ = on != 0;
}

void CKwgKeywords::UseTheme(int on) {
  CKbaDlgsEntry entry;
  TreeOf(*this).themeColours_ = on != 0;
}

void CKwgKeywords::SetCmdNotify_LButtonDblClk(UINT command) {
  CKbaDlgsEntry entry;
  TreeOf(*this).doubleClickCommand_ = command;
}

// The index is used unchecked, so it must be one of the slots that the six setters below pass, 0
// to 5. A second call for the same command replaces the first one's entry.
void CKwgKeywordTree::SetForward(int index, UINT command, AFX_MODULE_STATE* state, int remove) {
  CKbaDlgsEntry entry;
  forwards_[index] = Forward{command, state, remove};
}

void CKwgKeywords::SetCmdNotify_IDM_KEYWORDS_ADDTOBROWSESELECTION(UINT command, AFX_MODULE_STATE* state, int remove) {
  // The slot numbers of these setters must agree with ForwardIndex, which numbers the command ids
  // from kAddToBrowseSelection on; this first one is therefore slot 0.
  TreeOf(*this).SetForward(0, command, state, remove);
}
void CKwgKeywords::SetCmdNotify_IDM_KEYWORDS_BROWSEFILTER_AND(UINT command, AFX_MODULE_STATE* state, int remove) {
  TreeOf(*this).SetForward(1, command, state, remove);
}
void CKwgKeywords::SetCmdNotify_IDM_KEYWORDS_BROWSEFILTER_OR(UINT command, AFX_MODULE_STATE* state, int remove) {
  TreeOf(*this).SetForward(2, command, state, remove);
}
void CKwgKeywords::SetCmdNotify_IDM_KEYWORDS_BROWSEFILTER_NOT(UINT command, AFX_MODULE_STATE* state, int remove) {
  TreeOf(*this).SetForward(3, command, state, remove);
}
void CKwgKeywords::SetCmdNotify_IDM_KEYWORDS_BROWSEFILTER_NONE(UINT command, AFX_MODULE_STATE* state, int remove) {
  TreeOf(*this).SetForward(4, command, state, remove);
}
void CKwgKeywords::SetCmdNotify_IDM_KEYWORDS_BROWSEFILTER_WO(UINT command, AFX_MODULE_STATE* state, int remove) {
  TreeOf(*this).SetForward(5, command, state, remove);
}

int CKwgKeywordTree::ForwardIndex(UINT id) {
  // The lower bound is tested before the subtraction, because an unsigned id below it would wrap
  // to a huge value. The id two above kAddToBrowseSelection gives 2; an id outside the range gives
  // -1, which must not be used as an index.
  return id >= kAddToBrowseSelection && id <= kBrowseFilterWithout ? static_cast<int>(id - kAddToBrowseSelection) : -1;
}

// ---- The store ----

void CKwgKeywords::SetKeywordStorage(const wchar_t* folder) {
  CKbaDlgsEntry entry;
  try {
    TreeOf(*this).store_.SetKeywordStorage(folder);
  } catch (const std::bad_alloc&) {
    // The folder's names did not fit in memory: the store stays as it was.
  }
}

int CKwgKeywords::IsReadOnly() const { return TreeOf(*this).store_.ReadOnly() ? 1 : 0; }

// ---- Queries, finding and walking ----

int CKwgKeywords::HasInplaceEditFocus() const {
  const CKwgKeywordTree& self = TreeOf(*this);
  // The window test matters: GetFocus returns null when no window of this thread has the focus,
  // and that would equal the handle of an edit field that was never created.
  return self.editBar_ && ::IsWindow(self.edit_.m_hWnd) && ::GetFocus() == self.edit_.m_hWnd ? 1 : 0;
}

int CKwgKeywords::IsSelection() const {
  CKbaDlgsEntry entry;
  // Uses the running count that the select, deselect and delete operations keep, so no walk over
  // the nodes is needed.
  return TreeOf(*this).selectionCount_ > 0 ? 1 : 0;
}

int CKwgKeywords::GetSelectionCount() const {
  CKbaDlgsEntry entry;
  return TreeOf(*this).selectionCount_;
}

KwgKeywordHandle CKwgKeywords::FindKeyword(const wchar_t* name) const {
  const KwgKeywordSet::Entry* found = SetOf(*this).FindKeyword(name);
  // The search yields the keyword's entry, while callers work with its place in the tree. Resolve
  // goes the other way, from the place to the entry.
  return found ? found->value->place : nullptr;
}

KwgKeywordHandle CKwgKeywords::GetParentKeyword(KwgKeywordHandle node) const {
  CKbaDlgsEntry entry;
  // A top-level keyword has no parent, so null is the answer both for it and for a null node.
  return node ? node->value.parent : nullptr;
}

KwgCategoryHandle CKwgKeywords::GetKeywordCategory(KwgKeywordHandle node) const {
  CKbaDlgsEntry entry;
  return node && node->value.parent ? node->value.parent->value.keyword : nullptr;
}

KwgCategoryHandle CKwgKeywords::Resolve(KwgKeywordHandle node) const {
  CKbaDlgsEntry entry;
  return node ? node->value.keyword : nullptr;
}

KwgKeywordHandle CKwgKeywords::GetFirstChildKeyword(KwgKeywordHandle node) const {
  CKbaDlgsEntry entry;
  // Null stands for the root, so a walk over the tree can begin with it. GetLastChildKeyword
  // treats null the same way.
  if (!node) return SetOf(*this).TopList().First();
  const KwgKeywordSet::PlaceList* children = ChildrenOf(node);
  return children ? children->First() : nullptr;
}

KwgKeywordHandle CKwgKeywords::GetLastChildKeyword(KwgKeywordHandle node) const {
  CKbaDlgsEntry entry;
  if (!node) return SetOf(*this).TopList().Last();
  const KwgKeywordSet::PlaceList* children = ChildrenOf(node);
  return children ? children->Last() : nullptr;
}

KwgKeywordHandle CKwgKeywords::GetNextKeyword(KwgKeywordHandle node) const {
  CKbaDlgsEntry entry;
  // Null gives null here and does not mean the root, so a sibling loop ends on its own after the
  // last node.
  return node ? SetOf(*this).ListOf(node).Next(node) : nullptr;
}

KwgKeywordHandle CKwgKeywords::GetPrevKeyword(KwgKeywordHandle node) const {
  CKbaDlgsEntry entry;
  return node ? SetOf(*this).ListOf(node).Previous(node) : nullptr;
}

// Steps through the rows in display order: first into an open category, then to the next sibling,
// then to the next sibling of the nearest ancestor that has one. Null starts at the first
// top-level keyword.
KwgKeywordHandle CKwgKeywords::GetNextExpandedKeyword(KwgKeywordHandle node) const {
  CKbaDlgsEntry entry;
  KwgKeywordSet& set = SetOf(*this);
  if (!node) return set.TopList().First();
  if (IsExpandedCategoryWithChildren(node)) return ChildrenOf(node)->First();
  // With Places{Asia Europe{Paris Prague}} followed by a, the step from Prague finds no next node
  // beside Prague or Europe, climbs to Places and returns a.
  for (Node* at = node; at; at = at->value.parent) {
    if (Node* next = set.ListOf(at).Next(at)) return next;
  }
  // The climb has passed the top level, so the node was the last row.
  return nullptr;
}

// The reverse of GetNextExpandedKeyword. Null starts at the last row, which is the last top-level
// keyword or, when that is open, the last row inside it.
KwgKeywordHandle CKwgKeywords::GetPrevExpandedKeyword(KwgKeywordHandle node) const {
  CKbaDlgsEntry entry;
  KwgKeywordSet& set = SetOf(*this);
  // The previous sibling is only the start: its open categories are then followed down to their
  // last child. With Places and Europe open, the step back from a goes to Places, then Europe,
  // then ends at Prague.
  Node* at = node ? set.ListOf(node).Previous(node) : set.TopList().Last();
  // The first child of a category comes right below that category's own row. For the first
  // top-level keyword the parent is null, which ends the walk.
  if (node && !at) return node->value.parent;
  while (at && IsExpandedCategoryWithChildren(at)) at = ChildrenOf(at)->Last();
  return at;
}

// The argument is both cursor and result: null starts, and the category from the last call
// continues. At the end it is set to null and S_FALSE is returned, so one more call would begin
// again.
HRESULT CKwgKeywords::EnumCategoryNext(KwgCategoryHandle* category) const {
  CKbaDlgsEntry entry;
  if (!category) return E_INVALIDARG;
  KwgKeywordSet::KeywordList& keywords = SetOf(*this).Keywords();
  // Goes through the flat list of keywords, not the tree, so parents and collapsed states play no
  // part. The entry passed in must still be in that list.
  KwgKeywordSet::Entry* at = *category ? keywords.Next(*category) : keywords.First();
  while (at && !at->value->IsCategory()) at = keywords.Next(at);
  *category = at;
  return at ? S_OK : S_FALSE;
}

const wchar_t* CKwgKeywords::GetCategoryName(KwgCategoryHandle category) const {
  CKbaDlgsEntry entry;
  // The pointer leads into the keyword's own string and holds only until that name changes or the
  // keyword is deleted; GetKeywordName gives the same kind of pointer.
  return category ? category->value->name.c_str() : nullptr;
}

const wchar_t* CKwgKeywords::GetKeywordName(KwgKeywordHandle node) const {
  CKbaDlgsEntry entry;
  return node ? node->value.keyword->value->name.c_str() : nullptr;
}

const wchar_t* CKwgKeywords::GetKeywordDescription(KwgKeywordHandle node) const {
  CKbaDlgsEntry entry;
  // An empty description is reported as null, never as an empty string, so callers have one case
  // to test.
  if (!node || node->value.keyword->value->description.empty()) return nullptr;
  return node->value.keyword->value->description.c_str();
}

int CKwgKeywords::IsKeywordCategory(KwgKeywordHandle node) const {
  CKbaDlgsEntry entry;
  return node && node->value.keyword->value->IsCategory() ? 1 : 0;
}

int CKwgKeywords::IsKeywordCollapsed(KwgKeywordHandle node) const {
  CKbaDlgsEntry entry;
  return node ? node->value.payload.collapsed : 0;
}

int CKwgKeywords::IsKeywordSelected(KwgKeywordHandle node) const {
  CKbaDlgsEntry entry;
  return node ? node->value.payload.selected : 0;
}

int CKwgKeywords::IsKeywordGrayed(KwgKeywordHandle node) const {
  CKbaDlgsEntry entry;
  return node ? node->value.payload.grayed : 0;
}

// ---- State changes ----

void CKwgKeywords::ExpandKeyword(KwgKeywordHandle node) {
  CKbaDlgsEntry entry;
  // Sets the flag without looking at its old value or at whether the node is a category. On a
  // plain keyword it has no effect on the expanded walks, which ask for children first.
  if (node) TreeOf(*this).StateBatch([node] { node->value.payload.collapsed = 0; });
}

void CKwgKeywords::CollapseKeyword(KwgKeywordHandle node) {
  CKbaDlgsEntry entry;
  if (node) TreeOf(*this).StateBatch([node] { node->value.payload.collapsed = 1; });
}

void CKwgKeywords::ToggleKeywordExpand(KwgKeywordHandle node) {
  CKbaDlgsEntry entry;
  if (node) TreeOf(*this).StateBatch([node] { node->value.payload.collapsed = !node->value.payload.collapsed; });
}

void CKwgKeywords::ExpandTo(KwgKeywordHandle node) {
  CKbaDlgsEntry entry;
  if (!node) return;
  TreeOf(*this).StateBatch([node] {
    // Starts at the parent, so the node's own flag stays as it is and a top-level node changes
    // nothing. All ancestors open within one batch.
    for (Node* parent = node->value.parent; parent; parent = parent->value.parent) parent->value.payload.collapsed = 0;
  });
}

void CKwgKeywords::SelectKeyword(KwgKeywordHandle node) {
  CKbaDlgsEntry entry;
  CKwgKeywordTree& self = TreeOf(*this);
  // Leaving early for a selected node keeps the count right: without the test, selecting the same
  // node twice would add 2 for one node. DeselectKeyword has the matching test, so it cannot take
  // a node off twice.
  if (!node || node->value.payload.selected) return;
  self.StateBatch([&self, node] {
    node->value.payload.selected = 1;
    ++self.selectionCount_;
  });
}

void CKwgKeywords::DeselectKeyword(KwgKeywordHandle node) {
  CKbaDlgsEntry entry;
  CKwgKeywordTree& self = TreeOf(*this);
  if (!node || !node->value.payload.selected) return;
  self.StateBatch([&self, node] {
    node->value.payload.selected = 0;
    --self.selectionCount_;
  });
}

void CKwgKeywords::ToggleKeywordSelect(KwgKeywordHandle node) {
  CKbaDlgsEntry entry;
  if (!node) return;
  // Hands over to the two calls that also adjust the selection count, rather than flipping the
  // flag here.
  if (node->value.payload.selected) {
    DeselectKeyword(node);
  } else {
    SelectKeyword(node);
  }
}

void CKwgKeywords::DeselectAllKeywords() {
  CKbaDlgsEntry entry;
  CKwgKeywordTree& self = TreeOf(*this);
  if (self.selectionCount_ == 0) return;
  self.StateBatch([&self] {
    // Selection returns a finished list, so clearing the flags does not disturb a walk that picks
    // nodes by that same flag.
    for (Node* node : self.Selection()) node->value.payload.selected = 0;
    self.selectionCount_ = 0;
  });
}

void CKwgKeywords::GrayKeyword(KwgKeywordHandle node) {
  CKbaDlgsEntry entry;
  // The test only saves a batch that would change nothing; no count of grayed nodes is kept.
  if (node && !node->value.payload.grayed) TreeOf(*this).StateBatch([node] { node->value.payload.grayed = 1; });
}

void CKwgKeywords::UngrayKeyword(KwgKeywordHandle node) {
  CKbaDlgsEntry entry;
  if (node && node->value.payload.grayed) TreeOf(*this).StateBatch([node] { node->value.payload.grayed = 0; });
}

void CKwgKeywords::UngrayAll() {
  CKbaDlgsEntry entry;
  CKwgKeywordTree& self = TreeOf(*this);
  self.StateBatch([&self] {
    // Since grayed nodes are not counted or listed anywhere here, the walk visits all the nodes
    // and clears each flag.
    KwgKeywordSet::Walker walker(self.Set(), KdaKeywordWalk::kEvery);
    while (Node* node = walker.Next()) node->value.payload.grayed = 0;
  });
}

// ---- Editing ----

HRESULT CKwgKeywords::AddKeyword(KwgCategoryHandle parent, const wchar_t* name, const wchar_t* description,
                                 const wchar_t* imagePath, int category, KwgKeywordHandle* node) {
  CKbaDlgsEntry entry;
  // No StateBatch around this call, as a new keyword leaves the control's selection count alone.
  return TreeOf(*this).store_.AddKeyword(parent, name, description, imagePath, category != 0, nullptr, node);
}

HRESULT CKwgKeywords::UpdateKeyword(KwgKeywordHandle node, KwgCategoryHandle parent, const wchar_t* name,
                                    const wchar_t* description, const wchar_t* imagePath, int category,
                                    int deleteChildren) {
  CKbaDlgsEntry entry;
  return TreeOf(*this).store_.UpdateKeyword(node, parent, name, description, imagePath, category != 0, deleteChildren != 0);
}

int CKwgKeywords::DeleteKeyword(KwgKeywordHandle node, int withChildren) {
  CKbaDlgsEntry entry;
  CKwgKeywordTree& self = TreeOf(*this);
  if (!node) return 0;
  // Read before the delete, because the node must not be touched once the store has removed it.
  const bool selected = node->value.payload.selected != 0;
  bool deleted = false;
  self.StateBatch([&] {
    deleted = SUCCEEDED(self.store_.DeleteKeyword(node, withChildren != 0));
    // A refused delete leaves the keyword in place and still selected, so the count may drop only
    // after success.
    if (deleted && selected) --self.selectionCount_;
  });
  return deleted ? 1 : 0;
}

HRESULT CKwgKeywords::TestKeywordLink(KwgKeywordHandle node, KwgCategoryHandle target) const {
  CKbaDlgsEntry entry;
  return SetOf(*this).TestLink(node, target);
}

// ---- Selection dumps ----

std::vector<Node*> CKwgKeywordTree::Selection() const {
  std::vector<Node*> nodes;
  try {
    // The lower limit of 0 keeps a negative count from turning into a huge size_t; reserve would
    // answer that with std::length_error, which the handler below does not catch.
    nodes.reserve(static_cast<size_t>(std::max(selectionCount_, 0)));
    KwgKeywordSet::Walker walker(SetOf(*this), KdaKeywordWalk::kSelected);
    while (Node* node = walker.Next()) nodes.push_back(node);
  } catch (const std::bad_alloc&) {
    nodes.clear();  // no memory: no selection to work on
  }
  return nodes;
}

int CKwgKeywords::DumpSelection(KwgKeywordHandle* nodes, int count) const {
  CKbaDlgsEntry entry;
  // Without a usable array the call tells how many entries are needed, so a caller can ask first,
  // allocate and then call again.
  if (!nodes || count <= 0) return TreeOf(*this).selectionCount_;
  // Slots beyond the last selected node stay null. With 2 nodes selected and room for 4, the
  // result is 2 and the last two slots are null; with 5 selected and room for 3, it is 3.
  std::fill_n(nodes, count, nullptr);
  int written = 0;
  KwgKeywordSet::Walker walker(SetOf(*this), KdaKeywordWalk::kSelected);
  for (Node* node = walker.Next(); node && written < count; node = walker.Next()) nodes[written++] = node;
  return written;
}

HGLOBAL CKwgKeywords::DumpSelectionAsStringList() const {
  CKbaDlgsEntry entry;
  const std::vector<Node*> selection = TreeOf(*this).Selection();
  if (selection.empty()) return nullptr;
  // One character for the null that closes the whole list, then each name with its own terminator.
  // For Anna and pier that makes 1 + 5 + 5 = 11 characters.
  size_t characters = 1;
  for (const Node* node : selection) characters += node->value.keyword->value->name.size() + 1;
  const HGLOBAL block = GlobalAlloc(kStringListFlags, characters * sizeof(wchar_t));
  if (!block) return nullptr;
  // The block is movable, so its handle is not an address; it has to be locked while the names are
  // written.
  auto* list = static_cast<wchar_t*>(GlobalLock(block));
  for (const Node* node : selection) AppendMultiString(list, node->value.keyword->value->name.c_str(), characters, FALSE);
  GlobalUnlock(block);
  // Nothing here keeps the handle: the block now belongs to the caller, who must free it or pass
  // it on. Null means an empty selection or no memory.
  return block;
}
