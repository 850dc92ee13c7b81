// SPDX-License-Identifier: GPL-3.0-or-later
// The keyword tree control: a child window that draws the keyword store's
// hierarchy as rows of raised bars (categories with a triangle, keywords with a
// dot), indented by depth, scrolled with the themed scroll bar, with an
// optional edit bar (a field and a button) under the rows. Selected rows take
// the highlight colour, grayed rows the grey text colour. The store's timer
// poll loads the file again when another writer changed it; every batch of
// changes ends in one layout and one repaint.
#pragma once

#include <new>
#include <string>
#include <vector>

#include "kbadlgs/export.h"
#include "kbadlgs/keywords/keyword_store.h"
#include "kbadlgs/keywords/multiline_tooltip.h"
#include "klu/controls/themed/theme_button.h"
#include "klu/controls/themed/theme_edit.h"
#include "klu/controls/themed/theme_scrollbar.h"
#include "platform/ui/afx/afxwnd.h"
#include "platform/win/types.h"

// A node of the tree (one shown keyword), and a keyword of the set's name table (as a parent,
// a category; null names the top level). Callers only pass them back.
using KwgKeywordHandle = KwgKeywordSet::PlaceNode*;
using KwgCategoryHandle = KwgKeywordSet::Entry*;

struct AFX_MODULE_STATE;

class CKwgKeywords : public CWnd {
 public:
  using NodeData = KwgNodeData;
  using Node = KwgKeywordSet::PlaceNode;

  // Where a point lies on the rows.
  enum Zone { kNoRow = 0, kMarker = 1, kRow = 2 };
  struct Hit {
    Node* node = nullptr;
    int zone = kNoRow;
  };

  static constexpr UINT kEditId = 104;
  static constexpr UINT kButtonId = 103;
  static constexpr UINT_PTR kTimerId = 1;
  // A pause in typing this long ends the type-ahead search.
  static constexpr DWORD kTypeAheadPauseMs = 1000;
  static constexpr int kIndent = 15;  // pixels per ancestor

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
  static constexpr int kForwardedCount = 6;

  KBADLGS_API CKwgKeywords();
  KBADLGS_API ~CKwgKeywords() override;

  // ---- The window and the options ----

  // Creates the window (a child clipping its children) with the extended style:
  // 0 or E_FAIL, which leaves no window.
  KBADLGS_API HRESULT Create(const RECT& rect, CWnd* parent, DWORD style, DWORD extendedStyle);
  // Destroys the window; the object lives on.
  KBADLGS_API void Destroy();

  // Options: set before Create or, for the edit bar, at any time.
  KBADLGS_API void EnableDragDropSource(int on);
  KBADLGS_API void EnableFocusMonitor(int on);
  // A caption strip (an icon and the window text) above the rows, in the non-client area.
  KBADLGS_API void EnableCaption(int on);
  KBADLGS_API void EnableEditBar(int on);
  KBADLGS_API void UseDialogFont(int on);
  KBADLGS_API void UseTheme(int on);
  // The command sent to the owner on a double click; 0 toggles a category instead.
  KBADLGS_API void SetCmdNotify_LButtonDblClk(UINT command);
  // The owner's id for a forwarded menu command, the module state its update handler runs
  // under, and whether the item leaves the menu while disabled.
  KBADLGS_API void SetCmdNotify_IDM_KEYWORDS_ADDTOBROWSESELECTION(UINT command, AFX_MODULE_STATE* state, int remove);
  KBADLGS_API void SetCmdNotify_IDM_KEYWORDS_BROWSEFILTER_AND(UINT command, AFX_MODULE_STATE* state, int remove);
  KBADLGS_API void SetCmdNotify_IDM_KEYWORDS_BROWSEFILTER_OR(UINT command, AFX_MODULE_STATE* state, int remove);
  KBADLGS_API void SetCmdNotify_IDM_KEYWORDS_BROWSEFILTER_NOT(UINT command, AFX_MODULE_STATE* state, int remove);
  KBADLGS_API void SetCmdNotify_IDM_KEYWORDS_BROWSEFILTER_NONE(UINT command, AFX_MODULE_STATE* state, int remove);
  KBADLGS_API void SetCmdNotify_IDM_KEYWORDS_BROWSEFILTER_WO(UINT command, AFX_MODULE_STATE* state, int remove);

  // ---- The store and the registry ----

  // Takes the folder (or the one its redirect file names) and loads its keywords; nothing for
  // no folder or the current one.
  KBADLGS_API void SetKeywordStorage(const wchar_t* folder);
  // Each category's expansion as a value of its name under "<path>\\KeywordPanel" below the
  // application's registry root; nothing for a null or empty path. Loading leaves the values
  // of names the tree does not hold alone and collapses a category that has no value.
  KBADLGS_API void SaveToRegistry(const wchar_t* path) const;
  KBADLGS_API void LoadFromRegistry(const wchar_t* path);
  // 1 when the store file cannot be written.
  KBADLGS_API int IsReadOnly() const;

  // ---- Queries, finding and walking (a null handle gives null or 0) ----

  KBADLGS_API int HasInplaceEditFocus() const;
  KBADLGS_API int IsSelection() const;
  KBADLGS_API int GetSelectionCount() const;
  // The node of the keyword of that name (without regard to case); null when none is placed.
  KBADLGS_API KwgKeywordHandle FindKeyword(const wchar_t* name) const;
  KBADLGS_API KwgKeywordHandle GetParentKeyword(KwgKeywordHandle node) const;
  KBADLGS_API KwgCategoryHandle GetKeywordCategory(KwgKeywordHandle node) const;
  KBADLGS_API KwgCategoryHandle Resolve(KwgKeywordHandle node) const;
  // For null: the first (last) top-level node.
  KBADLGS_API KwgKeywordHandle GetFirstChildKeyword(KwgKeywordHandle node) const;
  KBADLGS_API KwgKeywordHandle GetLastChildKeyword(KwgKeywordHandle node) const;
  KBADLGS_API KwgKeywordHandle GetNextKeyword(KwgKeywordHandle node) const;
  KBADLGS_API KwgKeywordHandle GetPrevKeyword(KwgKeywordHandle node) const;
  // The next (previous) shown node in tree order; for null the first (last) shown node.
  KBADLGS_API KwgKeywordHandle GetNextExpandedKeyword(KwgKeywordHandle node) const;
  KBADLGS_API KwgKeywordHandle GetPrevExpandedKeyword(KwgKeywordHandle node) const;
  // Moves the handle to the next category of the name table (from null: the first), in the
  // order the keywords were added: 0 found, 1 at the end (null then), E_INVALIDARG for no
  // pointer.
  KBADLGS_API HRESULT EnumCategoryNext(KwgCategoryHandle* category) const;
  KBADLGS_API const wchar_t* GetCategoryName(KwgCategoryHandle category) const;

  KBADLGS_API const wchar_t* GetKeywordName(KwgKeywordHandle node) const;
  // Null when the keyword has no description.
  KBADLGS_API const wchar_t* GetKeywordDescription(KwgKeywordHandle node) const;
  KBADLGS_API int IsKeywordCategory(KwgKeywordHandle node) const;
  KBADLGS_API int IsKeywordCollapsed(KwgKeywordHandle node) const;
  KBADLGS_API int IsKeywordSelected(KwgKeywordHandle node) const;
  KBADLGS_API int IsKeywordGrayed(KwgKeywordHandle node) const;

  // ---- State changes: each a batch of changes that does not write the file ----

  KBADLGS_API void ExpandKeyword(KwgKeywordHandle node);
  KBADLGS_API void CollapseKeyword(KwgKeywordHandle node);
  KBADLGS_API void ToggleKeywordExpand(KwgKeywordHandle node);
  // Expands the node's ancestors (the node itself unchanged).
  KBADLGS_API void ExpandTo(KwgKeywordHandle node);
  // Expands the node's ancestors and scrolls its row into view.
  KBADLGS_API void EnsureVisible(KwgKeywordHandle node);
  KBADLGS_API void SelectKeyword(KwgKeywordHandle node);
  KBADLGS_API void DeselectKeyword(KwgKeywordHandle node);
  KBADLGS_API void ToggleKeywordSelect(KwgKeywordHandle node);
  KBADLGS_API void DeselectAllKeywords();
  KBADLGS_API void GrayKeyword(KwgKeywordHandle node);
  KBADLGS_API void UngrayKeyword(KwgKeywordHandle node);
  KBADLGS_API void UngrayAll();

  // ---- Editing: a result that is not negative writes the file at the end of the batch ----

  KBADLGS_API HRESULT AddKeyword(KwgCategoryHandle parent, const wchar_t* name, const wchar_t* description,
                                 const wchar_t* imagePath, int category, KwgKeywordHandle* node);
  KBADLGS_API HRESULT UpdateKeyword(KwgKeywordHandle node, KwgCategoryHandle parent, const wchar_t* name,
                                    const wchar_t* description, const wchar_t* imagePath, int category,
                                    int deleteChildren);
  // 1 when the node was deleted.
  KBADLGS_API int DeleteKeyword(KwgKeywordHandle node, int withChildren);
  // Asks the user, then deletes the selection.
  KBADLGS_API void DeleteSelectedKeywords();
  KBADLGS_API HRESULT TestKeywordLink(KwgKeywordHandle node, KwgCategoryHandle target) const;

  // With an array and a count above 0: the array cleared, then at most count selected nodes in
  // tree order, and their number; otherwise the selection count.
  KBADLGS_API int DumpSelection(KwgKeywordHandle* nodes, int count) const;
  // The selected names in tree order, each ended by a zero and the list by one more, in a
  // movable global block the caller owns; null without a selection or memory.
  KBADLGS_API HGLOBAL DumpSelectionAsStringList() const;

  // ---- Within the library ----

  CKwgKeywordStore& Store() { return store_; }
  KwgKeywordSet& Set() { return store_.Set(); }
  bool ReadOnly() const { return store_.ReadOnly(); }
  int CaptionHeight() const;
  bool EditBarOn() const { return editBar_; }

  // The metrics of the rows.
  HFONT Font() const;
  int RowHeight() const;
  RECT TreeRect() const;
  bool ScrollBarShown() const { return scrollBarShown_; }
  int ScrollPosition() const;

  // Layout: the edit bar's fields, the scroll range and the scroll bar's place.
  void Layout();
  void RecomputeScrollRange();
  Hit HitTest(POINT client) const;
  // The node's row from the tree's left to its right edge; false when it is not
  // in view.
  bool RowRect(const Node* node, RECT* rect) const;

  // The type-ahead match (its first characters drawn bold while the text is not
  // empty).
  void SetTypeAhead(Node* match, const std::wstring& text);
  Node* TypeAheadMatch() const { return typeAheadMatch_; }

  CThemeEdit& EditField() { return edit_; }
  CThemeButton& EditButton() { return button_; }
  CThemeScrollBar& ScrollBar() { return scrollBar_; }
  // The tip that shows the whole name of a row whose name did not fit; null before creation.
  CKwgMultiLineToolTip* RowTip() { return rowTip_; }
  // Gives the row tip one tool for each row in view.
  void RebuildRowTips();

  // The keyboard: type-ahead, the keys of the tree, Tab between the tree and the edit bar.
  BOOL PreTranslateMessage(MSG* msg) override;
  // The tree's commands and their update handlers, and the forwarded ones through the owner.
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;

 protected:
  BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // The store of the tree: the end of every batch lays the rows out and
  // repaints.
  class TreeStore : public CKwgKeywordStore {
   public:
    explicit TreeStore(CKwgKeywords& tree) : tree_(tree) {}

   protected:
    void OnBatchEnd() override { tree_.OnBatchEnd(); }

   private:
    CKwgKeywords& tree_;
  };

  struct Colours;
  Colours SchemeColours() const;
  // The width of every row: the tree's or the minimum row width, whichever is
  // larger.
  int RowRight(const RECT& tree) const;

  int OnCreate();
  void OnDestroy();
  void OnBatchEnd();
  void SetUpEditBar();
  void EnableEditBarFields();
  // Draws the rows through a memory bitmap of the tree rectangle, copied in one
  // block.
  void Paint(HDC target);
  void DrawRow(HDC dc, Node* node, size_t depth, const RECT& row, const RECT& tree, const Colours& colours);
  void DrawMarker(HDC dc, const Node* node, const RECT& inner, COLORREF colour) const;
  void DrawName(HDC dc, Node* node, const RECT& inner, const RECT& tree, const RECT& row, COLORREF colour);
  bool FocusInside() const;
  LRESULT OnRowTipNotify(NMHDR* header);
  void PaintCaption();
  void RedrawFrame();
  void OnVScroll(int code);
  void OnMouseWheel(int distance);
  void ScrollTo(int position);

  // ---- Input and commands ----
  struct Forward {
    UINT ownerId = 0;
    AFX_MODULE_STATE* state = nullptr;
    int removeWhenDisabled = 0;
  };
  void SetForward(int index, UINT command, AFX_MODULE_STATE* state, int remove);
  // The forwarded command's index for a menu id, -1 for another id.
  static int ForwardIndex(UINT id);
  // The selected nodes in tree order.
  std::vector<Node*> Selection() const;
  Node* FirstSelected() const;
  void SelectOnly(Node* node);
  void OnButtonDown(POINT point, bool left, UINT keys);
  void Release();
  void OnMouseMove(POINT point);
  void StartDrag();
  void OnDoubleClick(POINT point);
  bool OnKey(UINT key);
  void OnChar(wchar_t character, DWORD time);
  void SearchTypeAhead();
  void ClearTypeAhead();
  void OnEditChange();
  void OnEditBarButton();
  void OnContextMenu(POINT client);
  // Runs the keyword dialog for the node (null: a new keyword under the category, with the name);
  // the focus comes back to the tree.
  void OpenKeywordDialog(Node* node, KwgCategoryHandle category, const wchar_t* name);
  // The state of a tree command: enabled, and for an unknown id false.
  bool CommandEnabled(UINT id) const;
  void RunCommand(UINT id);
  void MakeKind(bool category);
  void ExpandSelection(bool expand);
  void CollapseAllShown();
  // DeleteSelectedKeywords unless the file is read-only.
  void DeleteSelection();
  int Ask(UINT textId, UINT buttons);
  void MoveSelectionTo(KwgCategoryHandle category);
  void AddMoveToMenu(HMENU menu, UINT firstId, const std::vector<Node*>& selection);
  // Runs a change as one batch (which writes the file only when the change marked it). Memory
  // running out inside ends the change there, silently, with the batch closed.
  template <typename Change>
  void StateBatch(Change change) {
    store_.BeginUpdate();
    try {
      change();
    } catch (const std::bad_alloc&) {
    }
    store_.EndUpdate();
  }

  bool dragSource_ = false;
  UINT doubleClickCommand_ = 0;
  Forward forwards_[kForwardedCount];
  bool tracking_[2] = {false, false};  // left, right
  Node* pressed_ = nullptr;
  RECT pressedRect_{};
  bool deselectOnRelease_ = false;
  bool selectOnlyOnRelease_ = false;
  DWORD typeAheadTick_ = 0;

  TreeStore store_{*this};
  CThemeScrollBar scrollBar_;
  CKwgMultiLineToolTip* rowTip_ = nullptr;
  CThemeEdit edit_;
  CThemeButton button_;
  bool focusMonitor_ = false;
  bool editBar_ = false;
  bool caption_ = false;
  bool dialogFont_ = true;
  bool themeColours_ = false;
  bool scrollBarShown_ = false;
  int minRowWidth_ = 300;
  int selectionCount_ = 0;
  DWORD extendedStyle_ = 0;
  Node* typeAheadMatch_ = nullptr;
  std::wstring typeAheadText_;
  HFONT boldFont_ = nullptr;
  std::vector<UINT_PTR> rowTools_;  // the row tip's tools now  // the bold form of the font, made for the type-ahead match
};

extern "C" {

// A control with the default options and an empty tree, without a window; null when memory
// runs out.
KBADLGS_API CKwgKeywords* KwgAllocateKeywordsCtrl();
// Deletes the control (and its window); null does nothing.
KBADLGS_API void KwgFreeKeywordsCtrl(CKwgKeywords* keywords);

}  // extern "C"
