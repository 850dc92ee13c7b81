// SPDX-License-Identifier: GPL-3.0-or-later
// The keyword tree control inside the library: the exported class's state and its window. It
// draws the keyword store's hierarchy as rows of raised bars (categories with a triangle,
// keywords with a dot), indented by depth, scrolled with the themed scroll bar, with an
// optional edit bar (a field and a button) under the rows. Selected rows take the highlight
// colour, grayed rows the grey text colour. The store's timer poll loads the file again when
// another writer changed it; every batch of changes ends in one layout and one repaint.
#pragma once

#include <new>
#include <string>
#include <vector>

#include "kbadlgs/keyword_tree.h"
#include "kbadlgs/keywords/keyword_store.h"
#include "kbadlgs/keywords/multiline_tooltip.h"
#include "klu/controls/themed/theme_button.h"
#include "klu/controls/themed/theme_edit.h"
#include "klu/controls/themed/theme_scrollbar.h"
#include "platform/ui/afx/afxwnd.h"
#include "platform/win/types.h"

// Every control the library makes is one of these; the exported methods reach its state
// through TreeOf.
class CKwgKeywordTree final : public CKwgKeywords {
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
  static constexpr int kForwardedCount = 6;

  CKwgKeywordTree();
  ~CKwgKeywordTree() override;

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
  friend class CKwgKeywords;

  // The store of the tree: the end of every batch lays the rows out and
  // repaints.
  class TreeStore : public CKwgKeywordStore {
   public:
    explicit TreeStore(CKwgKeywordTree& tree) : tree_(tree) {}

   protected:
    void OnBatchEnd() override { tree_.OnBatchEnd(); }

   private:
    CKwgKeywordTree& tree_;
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

// The control's state behind the exported class.
inline CKwgKeywordTree& TreeOf(CKwgKeywords& control) { return static_cast<CKwgKeywordTree&>(control); }
inline const CKwgKeywordTree& TreeOf(const CKwgKeywords& control) {
  return static_cast<const CKwgKeywordTree&>(control);
}

// The keyword set behind a control; the const queries walk it without changing it.
inline KwgKeywordSet& SetOf(const CKwgKeywords& control) {
  return const_cast<CKwgKeywordTree&>(TreeOf(control)).Set();
}
