// SPDX-License-Identifier: GPL-3.0-or-later
// The column header of the thumbnail control. It keeps which columns of the catalogue are
// shown, in which order and how wide. In the details view it is a resizable header whose
// columns the details cells follow; in the other views it is a compact sort bar with captions
// only. A left click sorts the browser's folder by the column (a second click reverses the
// order) and the context menu adds and removes columns. The layout is stored under a registry
// key the control names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kba/folder_items.h"
#include "klu/browser/thumbs/browser_column_defs.h"
#include "klu/controls/themed/theme_header_ctrl.h"

class CKluBrowser;

// What the header asks of the control it belongs to.
class IBrowserColumnsClient {
 public:
  // The columns changed (shown set, order or a width): the cells are laid out again.
  virtual void OnColumnsChanged() = 0;
  // The widest cell text of the header position over the folder's items; -1 when the control
  // cannot measure.
  virtual int MeasureColumnWidth(int position) = 0;

 protected:
  ~IBrowserColumnsClient() = default;
};

// A shown column.
struct SBrowserColumn {
  const SBrowserColumnDef* def;
  int width;
  uint8_t sortMark;  // the browser sorts by this column
};

// The shown columns in header order, as the items of every view mode read them.
class CKluBrowserColumnArray {
 public:
  int GetCount() const { return static_cast<int>(columns_.size()); }
  const SBrowserColumn& operator[](int position) const { return columns_[static_cast<size_t>(position)]; }

  // The cell text of the item in the column at the position: FALSE for a position outside the
  // shown columns or a null item, else TRUE with the text (empty for a missing value). For a
  // column with marked search hits the hits are wrapped in "<h>" and "</h>", and `pending` is
  // set while the item's hits are still being looked up.
  BOOL GetCellText(int position, IKdaItem* item, std::wstring* text, BOOL* pending) const;
  // Whether the column at the position marks search hits.
  BOOL IsHighlightColumn(int position) const;

 private:
  friend class CKluBrowserColumns;
  std::vector<SBrowserColumn> columns_;
};

class CKluBrowserColumns : public CThemeHeaderCtrl {
 public:
  // Private message: the overflow menu from the position in lParam.
  static constexpr UINT kOverflowMenuMessage = 0x8069;
  // The layout version written beside the layout; others load the default set.
  static constexpr int kLayoutVersion = 1;
  static constexpr int kMinTrackWidth = 50;
  static constexpr int kMaxStoredWidth = 1000;

  CKluBrowserColumns();
  ~CKluBrowserColumns() override;
  CKluBrowserColumns(const CKluBrowserColumns&) = delete;
  CKluBrowserColumns& operator=(const CKluBrowserColumns&) = delete;

  // The parent must be a thumbnail control inside a browser; FALSE and no window otherwise.
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // The control that hears of changes and measures cells (null: none).
  void SetClient(IBrowserColumnsClient* client) { client_ = client; }

  const CKluBrowserColumnArray& GetColumnArray() const { return shown_; }
  // The header position of the column, -1 when it is not shown.
  int GetColumnPosition(int id) const;
  // The column's width, kept while it is hidden.
  int GetColumnWidth(int id) const;

  // The layout under the key (relative to the registry root). Each answers TRUE on success;
  // all but the save rebuild the items.
  BOOL LoadColumns(const wchar_t* key);
  BOOL SaveColumns(const wchar_t* key) const;
  BOOL ResetColumns();
  BOOL CopyColumns(const CKluBrowserColumns& other);

  // Compact sort bar (thumbnails, icons, tiles) or resizable header (details).
  void EnableCompactMode();
  void DisableCompactMode();
  BOOL IsCompactMode() const { return compact_; }

  // Marks the column the browser sorts by; called after every change of the sort order.
  void UpdateSortMarks();
  BOOL RebuildItems();

  BOOL ShowColumn(int id);
  BOOL HideColumn(int id);
  BOOL IsColumnShown(int id) const;
  static std::wstring GetColumnCaption(int id);

  // The context menu of the columns (command = identifier + 1) and the overflow menu of the
  // shown columns from the position on; the caller destroys them.
  HMENU BuildColumnMenu() const;
  HMENU BuildOverflowMenu(int first) const;
  // The command of the context menu: shows a hidden column or hides a shown one.
  void ToggleColumnCommand(UINT command);
  // Sorts the browser's folder by the column, reversing the order when it already sorts by it.
  void SortByColumn(int id);

 protected:
  BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

 private:
  LRESULT OnNotifyFromHeader(const NMHEADERW& header);
  void OnItemClick(const NMHEADERW& header);
  LRESULT OnTrack(const NMHEADERW& header);
  void OnDividerDblClick(const NMHEADERW& header);
  void OnEndDrag(const NMHEADERW& header);
  void OnContextMenu(POINT screen);
  void OnOverflowMenu(int first);
  BOOL IsOverDivider(POINT client);
  void SetCompactMode(bool compact);
  // The positions follow the shown columns' order.
  void RenumberPositions();
  void ClearLayout();
  void NotifyColumnsChanged();
  // The header's items from the shown columns; FALSE without a screen DC in compact mode.
  BOOL InsertItems();
  int ItemWidth(HDC dc, int position, const std::wstring& caption) const;

  int positions_[kBrowserColumnCount];
  int widths_[kBrowserColumnCount];
  CKluBrowserColumnArray shown_;
  HFONT font_ = nullptr;
  bool compact_ = false;
  CKluBrowser* browser_ = nullptr;
  IBrowserColumnsClient* client_ = nullptr;
};
