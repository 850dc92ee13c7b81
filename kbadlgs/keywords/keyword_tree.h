// SPDX-License-Identifier: GPL-3.0-or-later
// The keyword tree control: a child window that draws the keyword store's
// hierarchy as rows of raised bars (categories with a triangle, keywords with a
// dot), indented by depth, scrolled with the themed scroll bar, with an
// optional edit bar (a field and a button) under the rows. Selected rows take
// the highlight colour, grayed rows the grey text colour. The store's timer
// poll loads the file again when another writer changed it; every batch of
// changes ends in one layout and one repaint.
#pragma once

#include <string>

#include "kbadlgs/keywords/keyword_store.h"
#include "kbadlgs/keywords/multiline_tooltip.h"
#include "klu/controls/themed/theme_button.h"
#include "klu/controls/themed/theme_edit.h"
#include "klu/controls/themed/theme_scrollbar.h"
#include "platform/ui/afx/afxwnd.h"
#include "platform/win/types.h"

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
  static constexpr int kIndent = 15;  // pixels per ancestor

  CKwgKeywords();
  ~CKwgKeywords() override;

  // Creates the window (a child clipping its children) with the extended style:
  // 0 or E_FAIL, which leaves no window.
  HRESULT Create(const RECT& rect, CWnd* parent, DWORD style, DWORD extendedStyle);

  CKwgKeywordStore& Store() { return store_; }
  KwgKeywordSet& Set() { return store_.Set(); }
  bool ReadOnly() const { return store_.ReadOnly(); }

  // Options: set before Create or, for the edit bar, at any time
  // (EnableEditBar).
  void SetFocusMonitor(bool on) { focusMonitor_ = on; }
  void SetDialogFont(bool on) { dialogFont_ = on; }
  void SetThemeColours(bool on) { themeColours_ = on; }
  // A caption strip (an icon and the window text) above the rows, in the non-client area.
  void SetCaption(bool on) { caption_ = on; }
  int CaptionHeight() const;
  void EnableEditBar(bool on);
  bool EditBarOn() const { return editBar_; }

  // The metrics of the rows.
  HFONT Font() const;
  int RowHeight() const;
  RECT TreeRect() const;
  bool ScrollBarShown() const { return scrollBarShown_; }
  int ScrollPosition() const;
  int SelectionCount() const { return selectionCount_; }

  // Layout: the edit bar's fields, the scroll range and the scroll bar's place.
  void Layout();
  void RecomputeScrollRange();
  Hit HitTest(POINT client) const;
  // The node's row from the tree's left to its right edge; false when it is not
  // in view.
  bool RowRect(const Node* node, RECT* rect) const;
  // Expands the node's ancestors and scrolls its row into view.
  void EnsureVisible(Node* node);
  static void ExpandTo(Node* node);

  // Each category's expansion as a value of its name under "<path>\\KeywordPanel" below the
  // application's registry root; nothing for a null or empty path. Loading leaves the values
  // of names the tree does not hold alone and collapses a category that has no value.
  void SaveToRegistry(const wchar_t* path);
  void LoadFromRegistry(const wchar_t* path);

  // The type-ahead match (its first characters drawn bold while the text is not
  // empty).
  void SetTypeAhead(Node* match, const std::wstring& text);

  CThemeEdit& EditField() { return edit_; }
  CThemeButton& EditButton() { return button_; }
  CThemeScrollBar& ScrollBar() { return scrollBar_; }
  // The tip that shows the whole name of a row whose name did not fit; null before creation.
  CKwgMultiLineToolTip* RowTip() { return rowTip_; }
  // Makes the row tip's window again with one tool for each row in view.
  void RebuildRowTips();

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
  HFONT boldFont_ = nullptr;  // the bold form of the font, made for the type-ahead match
};
