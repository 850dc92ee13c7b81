// SPDX-License-Identifier: GPL-3.0-or-later
// The keyword tree control as the dialogs library exports it: a child window that shows the
// user's keyword hierarchy from the keyword store of a folder as rows, lets the user pick
// keywords (the selection), shows the owner's mark on some of them (grayed) and edits the
// hierarchy. The library alone makes and frees the control (KwgAllocateKeywordsCtrl,
// KwgFreeKeywordsCtrl); callers drive it through the methods below and the window it is.
#pragma once

#include <cstdint>

#include "kba/keyword_hierarchy.h"
#include "kbadlgs/export.h"
#include "platform/ui/afx/afxwnd.h"
#include "platform/win/types.h"

// The state of a place in the tree: four flags in this order.
struct KwgNodeData {
  int32_t collapsed = 1;
  int32_t selected = 0;
  int32_t grayed = 0;
  int32_t clipped = 0;  // the name did not fit when drawn: it asks for a tooltip
};

using KwgKeywordSet = CKdaKeywordSet<KwgNodeData>;

// A node of the tree (one shown keyword), and a keyword of the set's name table (as a parent,
// a category; null names the top level). Callers only pass them back.
using KwgKeywordHandle = KwgKeywordSet::PlaceNode*;
using KwgCategoryHandle = KwgKeywordSet::Entry*;

struct AFX_MODULE_STATE;

class KBADLGS_API CKwgKeywords : public CWnd {
 public:
  // The commands of the tree's menu; the six forwarded ones go to the owner under its own ids.
  enum Command : UINT {
    kNew = 40032,
    kEdit = 40033,
    kDelete = 40034,
    kExpand = 40035,
    kMakeCategory = 40039,
    kMakeKeyword = 40043,
    kCollapse = 40044,
    kAddToBrowseSelection = 40045,
    kBrowseFilterAnd = 40046,
    kBrowseFilterOr = 40047,
    kBrowseFilterNot = 40048,
    kBrowseFilterNone = 40049,
    kBrowseFilterWithout = 40050,
    kCollapseAll = 40051,
  };

  ~CKwgKeywords() override;
  CKwgKeywords(const CKwgKeywords&) = delete;
  CKwgKeywords& operator=(const CKwgKeywords&) = delete;

  // ---- The window and the options ----

  // Creates the window (a child clipping its children) with the extended style:
  // 0 or E_FAIL, which leaves no window.
  HRESULT Create(const RECT& rect, CWnd* parent, DWORD style, DWORD extendedStyle);
  // Destroys the window; the object lives on.
  void Destroy();

  // Options: set before Create or, for the edit bar, at any time.
  void EnableDragDropSource(int on);
  void EnableFocusMonitor(int on);
  // A caption strip (an icon and the window text) above the rows, in the non-client area.
  void EnableCaption(int on);
  void EnableEditBar(int on);
  void UseDialogFont(int on);
  void UseTheme(int on);
  // The command sent to the owner on a double click; 0 toggles a category instead.
  void SetCmdNotify_LButtonDblClk(UINT command);
  // The owner's id for a forwarded menu command, the module state its update handler runs
  // under, and whether the item leaves the menu while disabled.
  void SetCmdNotify_IDM_KEYWORDS_ADDTOBROWSESELECTION(UINT command, AFX_MODULE_STATE* state, int remove);
  void SetCmdNotify_IDM_KEYWORDS_BROWSEFILTER_AND(UINT command, AFX_MODULE_STATE* state, int remove);
  void SetCmdNotify_IDM_KEYWORDS_BROWSEFILTER_OR(UINT command, AFX_MODULE_STATE* state, int remove);
  void SetCmdNotify_IDM_KEYWORDS_BROWSEFILTER_NOT(UINT command, AFX_MODULE_STATE* state, int remove);
  void SetCmdNotify_IDM_KEYWORDS_BROWSEFILTER_NONE(UINT command, AFX_MODULE_STATE* state, int remove);
  void SetCmdNotify_IDM_KEYWORDS_BROWSEFILTER_WO(UINT command, AFX_MODULE_STATE* state, int remove);

  // ---- The store and the registry ----

  // Takes the folder (or the one its redirect file names) and loads its keywords; nothing for
  // no folder or the current one.
  void SetKeywordStorage(const wchar_t* folder);
  // Each category's expansion as a value of its name under "<path>\\KeywordPanel" below the
  // application's registry root; nothing for a null or empty path. Loading leaves the values
  // of names the tree does not hold alone and collapses a category that has no value.
  void SaveToRegistry(const wchar_t* path) const;
  void LoadFromRegistry(const wchar_t* path);
  // 1 when the store file cannot be written.
  int IsReadOnly() const;

  // ---- Queries, finding and walking (a null handle gives null or 0) ----

  int HasInplaceEditFocus() const;
  int IsSelection() const;
  int GetSelectionCount() const;
  // The node of the keyword of that name (without regard to case); null when none is placed.
  KwgKeywordHandle FindKeyword(const wchar_t* name) const;
  KwgKeywordHandle GetParentKeyword(KwgKeywordHandle node) const;
  KwgCategoryHandle GetKeywordCategory(KwgKeywordHandle node) const;
  KwgCategoryHandle Resolve(KwgKeywordHandle node) const;
  // For null: the first (last) top-level node.
  KwgKeywordHandle GetFirstChildKeyword(KwgKeywordHandle node) const;
  KwgKeywordHandle GetLastChildKeyword(KwgKeywordHandle node) const;
  KwgKeywordHandle GetNextKeyword(KwgKeywordHandle node) const;
  KwgKeywordHandle GetPrevKeyword(KwgKeywordHandle node) const;
  // The next (previous) shown node in tree order; for null the first (last) shown node.
  KwgKeywordHandle GetNextExpandedKeyword(KwgKeywordHandle node) const;
  KwgKeywordHandle GetPrevExpandedKeyword(KwgKeywordHandle node) const;
  // Moves the handle to the next category of the name table (from null: the first), in the
  // order the keywords were added: 0 found, 1 at the end (null then), E_INVALIDARG for no
  // pointer.
  HRESULT EnumCategoryNext(KwgCategoryHandle* category) const;
  const wchar_t* GetCategoryName(KwgCategoryHandle category) const;

  const wchar_t* GetKeywordName(KwgKeywordHandle node) const;
  // Null when the keyword has no description.
  const wchar_t* GetKeywordDescription(KwgKeywordHandle node) const;
  int IsKeywordCategory(KwgKeywordHandle node) const;
  int IsKeywordCollapsed(KwgKeywordHandle node) const;
  int IsKeywordSelected(KwgKeywordHandle node) const;
  int IsKeywordGrayed(KwgKeywordHandle node) const;

  // ---- State changes: each a batch of changes that does not write the file ----

  void ExpandKeyword(KwgKeywordHandle node);
  void CollapseKeyword(KwgKeywordHandle node);
  void ToggleKeywordExpand(KwgKeywordHandle node);
  // Expands the node's ancestors (the node itself unchanged).
  void ExpandTo(KwgKeywordHandle node);
  // Expands the node's ancestors and scrolls its row into view.
  void EnsureVisible(KwgKeywordHandle node);
  void SelectKeyword(KwgKeywordHandle node);
  void DeselectKeyword(KwgKeywordHandle node);
  void ToggleKeywordSelect(KwgKeywordHandle node);
  void DeselectAllKeywords();
  void GrayKeyword(KwgKeywordHandle node);
  void UngrayKeyword(KwgKeywordHandle node);
  void UngrayAll();

  // ---- Editing: a result that is not negative writes the file at the end of the batch ----

  HRESULT AddKeyword(KwgCategoryHandle parent, const wchar_t* name, const wchar_t* description,
                     const wchar_t* imagePath, int category, KwgKeywordHandle* node);
  HRESULT UpdateKeyword(KwgKeywordHandle node, KwgCategoryHandle parent, const wchar_t* name,
                        const wchar_t* description, const wchar_t* imagePath, int category, int deleteChildren);
  // 1 when the node was deleted.
  int DeleteKeyword(KwgKeywordHandle node, int withChildren);
  // Asks the user, then deletes the selection.
  void DeleteSelectedKeywords();
  HRESULT TestKeywordLink(KwgKeywordHandle node, KwgCategoryHandle target) const;

  // With an array and a count above 0: the array cleared, then at most count selected nodes in
  // tree order, and their number; otherwise the selection count.
  int DumpSelection(KwgKeywordHandle* nodes, int count) const;
  // The selected names in tree order, each ended by a zero and the list by one more, in a
  // movable global block the caller owns; null without a selection or memory.
  HGLOBAL DumpSelectionAsStringList() const;

 protected:
  // Only the library's own control class derives from this one.
  CKwgKeywords();
};

extern "C" {

// A control with the default options and an empty tree, without a window; null when memory
// runs out.
KBADLGS_API CKwgKeywords* KwgAllocateKeywordsCtrl();
// Deletes the control (and its window); null does nothing.
KBADLGS_API void KwgFreeKeywordsCtrl(CKwgKeywords* keywords);

}  // extern "C"
