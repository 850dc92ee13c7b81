// SPDX-License-Identifier: GPL-3.0-or-later
// The suite's own list control: an array of item records laid out as rows, fixed columns of
// rows or a grid of thumbnail cells, scrolled by its own themed bar, drawn pixel by pixel by
// the look object, with groups, check boxes, hot tracking, tips, thumbnails from the media
// context, reordering by dragging items and files dropped from the desktop. Everything it
// reports reaches the parent as WM_EXTLIST_NOTIFY with the code in the high word of wParam.
#pragma once

#include <vector>

#include "kba/kim.h"
#include "klu/controls/lists/simple_file_drop_target.h"
#include "platform/ui/afx/afxctl.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/ui/afx/afxwnd.h"
#include "platform/win/types.h"

class CThemeScrollBar;
struct KdaNotify;
struct KdaOperation;
struct tagKdaContext;

constexpr UINT WM_EXTLIST_NOTIFY = 0x807C;

// Notification codes (high word of wParam).
enum ExtListCode : int {
  kExtListCurrentChanged = 0,
  kExtListDoubleClick = 1,
  kExtListCheckToggled = 3,
  kExtListFileDropped = 4,
  kExtListDeleting = 5,
  kExtListInsertKey = 0x0A,
  kExtListDeleteKey = 0x0B,
  kExtListCanStartDrag = 0x14,
  kExtListCanDropBefore = 0x15,
  kExtListQueryMoveItem = 0x16,
  kExtListBeginUpdate = 0x17,
  kExtListEndUpdate = 0x18,
  kExtListKeyExpand = 0x19,
  kExtListKeyCollapse = 0x1A,
};

// Display modes.
enum ExtListMode : int { kExtListRows = 0, kExtListColumns = 1, kExtListGrid = 2 };

// One item; the list owns the records it holds and frees them with their file string,
// thumbnail and pending preview request.
struct ExtListItem {
  CString* file = nullptr;
  int selected = 0;
  int enabled = 0;
  int check = 0;
  void* data = nullptr;
  int icon = 0;
  FILETIME time{};
  int head = 0;
  int expanded = 0;
  int level = 0;
  int allIndex = 0;
  HIMAGE thumbnail = 0;
  KdaOperation* pendingRequest = nullptr;
  wchar_t text[260]{};
  int thumbnailWanted = 0;
};

// A new record with the defaults every caller starts from: enabled, checked and wanting a
// thumbnail, the text copied (cut to 259 characters).
ExtListItem* NewExtListItem(const wchar_t* text = nullptr);

// The pop-up that shows the image of the dragged row.
class CExtListDragWnd : public CWnd {
 public:
  HIMAGE image = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CExtListCtrl : public CWnd, public CSimpleFileDropTarget {
 public:
  CExtListCtrl();
  ~CExtListCtrl() override;
  CExtListCtrl(const CExtListCtrl&) = delete;
  CExtListCtrl& operator=(const CExtListCtrl&) = delete;

  // ---- Creation and options ----
  BOOL Create(const RECT& rect, CWnd* parent, UINT id, BOOL border);
  void CreateFromPlaceholder(CWnd* parent, UINT id, BOOL border);
  void SetViewMode(int mode) { viewMode = mode; }
  void SetMultiSelect(BOOL on) { multiSelect = on; }
  void EnableCheckBoxes(BOOL on) { checkBoxes = on; }
  void EnableKeyboardFocus(BOOL on) { keyboard = on; }
  void EnableDrag(BOOL on) { dragItems = on; }
  void EnableBottomBar(BOOL on) { bottomBand = on; }
  void SetAdjustedIcons(int value, BOOL repaint);
  void SetCacheOnlyPreviews(BOOL on);
  void EnableGroups(BOOL on);
  void SetLargeIcons(BOOL large);
  void SetItemSize(int cx, int cy);
  BOOL IsMultiSelect() const { return multiSelect; }
  SIZE GetItemSize() const { return SIZE{cellWidth, rowHeight}; }
  RECT GetListRect() const;
  // Stores the four settings of file drops; before Create.
  void EnableFileDrop(BOOL enabled, int imageClass, BOOL resolveLinks, const wchar_t* extensions);

  // ---- Items ----
  void AddItem(ExtListItem* item, BOOL makeCurrent, BOOL relayout);
  void InsertItem(ExtListItem* item, int index);
  void DeleteItem(int index, BOOL repaint, BOOL notify, BOOL relayout);
  void DeleteSelectedItems(BOOL repaint, BOOL notify);
  void DeleteAllItems();
  void MoveItemUp(int index);
  void MoveItemDown(int index);
  void MoveItem(int from, int before);
  void SortItems();
  ExtListItem* GetItem(int index) const;
  ExtListItem* GetAllItem(int index) const;
  int GetItemCount() const { return static_cast<int>(rows.size()); }
  int GetAllItemCount() const { return static_cast<int>(allItems.size()); }
  void* GetItemData(int index) const;
  void* SetItemData(int index, void* data);
  int GetItemIcon(int index) const;
  int FindItemByIcon(int icon) const;
  const wchar_t* GetItemText(int index) const;
  // The first item whose text is the path, compared without regard to case; -1 when none is.
  int FindItemByPath(const wchar_t* path) const;
  const wchar_t* GetItemFile(int index) const;
  void SetItemFile(int index, const wchar_t* text);
  wchar_t* GetItemFileList() const;
  void SetItemEnabled(int index, int value);
  void SetItemCheck(int index, int state);
  int GetItemCheck(int index) const;
  BOOL IsItemChecked(int index) const { return GetItemCheck(index) == 1; }
  int GetCheckedCount() const;
  void CheckAll(int state);
  BOOL IsItemSelected(int index) const;
  // Sets one item's own selected flag (multiple selection only); no notice, no repaint.
  void SetItemSelected(int index, BOOL selected);
  int GetSelectedCount() const;

  // ---- Current item, view, groups ----
  int GetCurSel() const { return current; }
  void SetCurSel(int index, BOOL notify, BOOL repaint);
  int SetCurrent(int index, BOOL notify, BOOL force, BOOL repaint);
  int GetTopIndex() const { return topIndex; }
  int GetLastVisibleIndex() const;
  int GetDblClkItem() const { return dblClkIndex; }
  void RestoreView(int top, int currentIndex);
  // Scrolls the item's row into view when it is outside and repaints; FALSE when it was seen.
  BOOL EnsureVisible(int index);
  RECT GetItemRect(int index) const;
  // The look object's state of a row: 1 normal, 2 hot, 3 selected, 4 disabled, 5 selected
  // without the focus, 6 hot and selected.
  int GetItemVisualState(int index, BOOL selected) const;
  int HitTest(POINT point, BOOL inflate) const;
  void RecalcLayout();
  void ToggleExpand(int row);
  void ExpandAll();
  void CollapseAll();
  int GetVisibleRows() const { return visibleRows; }
  int GetColumns() const { return columns; }
  int GetTotalRows() const { return totalRows; }
  BOOL IsScrollBarVisible() const { return scrollBarVisible; }
  CThemeScrollBar* GetScrollBar() const { return scrollBar; }

  // ---- Thumbnails ----
  void EnableMediaNotifications(tagKdaContext* context, BOOL on);
  KdaNotify* AddFiles(tagKdaContext* context, const wchar_t* const* paths, int count);
  void RedrawItem(int index);
  void DrawRowStockIcon(HDC dc, const RECT& rowRect, int iconIndex, BOOL enabled);
  static HRESULT OnPreviewEvent(void* list, tagKdaContext* context, int32_t event, KdaOperation* request, void* image);

  // ---- Overridable operations ----
  virtual void OnCreateBottomBar() {}
  virtual void BeginUpdate();
  virtual void NotifyText(const wchar_t* text);
  virtual void EndUpdate();
  virtual void PaintItem(HDC dc, int index, BOOL selected, BOOL erase);
  virtual void DrawBackground(HDC dc);
  virtual void DrawItem(HDC dc, int index, BOOL selected, BOOL erase);
  virtual void DrawFocusRect(HDC dc, int index, const RECT& rect);
  virtual void DrawItemImage(HDC dc, int index);
  virtual void DrawItemText(HDC dc, const wchar_t* text, BOOL selected, BOOL enabled, const RECT& rect, BOOL bold);
  virtual void DrawItemLabel(HDC dc, int index, BOOL selected, BOOL enabled, const RECT* rect);
  virtual void DrawLabel(HDC dc, int index, BOOL selected, const RECT* rect);
  virtual void DrawCheckBox(HDC dc, int index);
  virtual void DrawExpandGlyph(HDC dc, int index, BOOL selected);
  virtual void DrawItemIcon(HDC dc, int index);
  virtual RECT GetCheckBoxRect(int index) const;
  virtual RECT GetExpandGlyphRect(int index) const;
  virtual RECT GetIconRect(int index) const;
  virtual RECT GetTextRect(int index) const;
  virtual RECT GetImageRect(int index) const;
  virtual BOOL CanStartDrag();
  virtual BOOL CanDropBefore(int index);
  virtual BOOL QueryMoveItem(int from, int before);
  virtual void OnBeginPaintItems(int /*first*/, int /*last*/) {}
  virtual void OnEndPaintItems() {}
  virtual void OnItemHidden(int /*index*/) {}
  virtual const wchar_t* GetExtraText() { return L""; }
  virtual const wchar_t* GetToolTipText(int index);
  virtual UINT GetToolTipResource(int /*index*/, HINSTANCE* /*module*/) { return 0; }
  virtual void ToggleCheck(int index);
  virtual void OnKeyExpand() { Notify(kExtListKeyExpand, 0); }
  virtual void OnKeyCollapse() { Notify(kExtListKeyCollapse, 0); }

  BOOL PreTranslateMessage(MSG* msg) override;

  // ---- File drops ----
  DWORD CanAcceptFiles(const wchar_t* files, POINT point) override;
  BOOL OnDropFiles(const wchar_t* files, DWORD effect, POINT point) override;

  // ---- Metrics and options (public as the derived lists and their owners set them) ----
  int hGap = 3, vGap = 3;
  int cellWidth = 0, rowHeight = 0;
  int iconSize = 16;
  BOOL largeIcons = FALSE;
  int scrollBarWidth = 0;
  BOOL bottomBand = FALSE;
  int bottomBandHeight = 28;
  int marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
  int viewMode = kExtListRows;
  BOOL multiSelect = FALSE, checkBoxes = FALSE, groupMode = FALSE, keyboard = FALSE, dragItems = FALSE;
  BOOL thumbnails = FALSE, cacheOnly = FALSE, box43 = FALSE, imagesWithoutMedia = FALSE;
  BOOL tooltipsOff = TRUE, paintSuppressed = FALSE;
  int keyOptions = 0;
  BOOL useScheme = FALSE;
  int adjustedIcons = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT Notify(int code, LPARAM lParam) const;
  BOOL IsDrawingIntoImage() const { return drawingIntoImage; }

 private:
  friend class CExtListDragWnd;
  // Layout and scrolling.
  void LayOut(const RECT& area);
  void LayOutGrid(int width, int height);
  void OnVScroll(int code, int position);
  void OnSize();
  void HideItemsOutside(int first, int last);
  void UpdateToolTips();
  BOOL OnToolTipText(NMHDR* header);
  void RebuildRows();
  void SetAllExpanded(int expanded);
  void FreeItem(ExtListItem* item);
  std::vector<ExtListItem*>& ItemStore() { return groupMode ? allItems : rows; }
  void SetOnlySelected(int index);
  BOOL RowSelected(int index) const;

  // Input.
  void OnLButtonDown(UINT flags, POINT point);
  void OnLButtonDblClk(UINT flags, POINT point);
  void OnMouseMove(UINT flags, POINT point);
  void OnMouseLeave();
  void OnLButtonUp(UINT flags, POINT point);
  BOOL OnKeyDown(UINT key);
  BOOL OnNavigationKey(UINT key);
  void MoveCurrentByKey(int target);
  void RepaintRowNow(int index, BOOL selected);

  // Painting.
  void OnPaint();
  HBITMAP PaintBitmap(HDC like, const RECT& area);
  void OnNcPaint();
  void RequestThumbnail(ExtListItem& item);
  void DrawPlaceholder(HDC dc, const ExtListItem& item, const RECT& box);
  void ReleaseThumbnail(ExtListItem& item);

  // Item drag.
  void BeginDrag(int index);
  void CancelDrag();
  void OnDragMove(POINT point);
  void OnDragTimer();
  void ShowMark(int index, int after);
  void DrawInsertMark(int index);
  void DropItems();
  void MoveSelectedItems(int drop);
  BOOL PathPassesFilter(const wchar_t* path, wchar_t* resolved) const;

  // Layout state.
  int topIndex = 0;
  int visibleRows = 1, columns = 100, totalRows = 100;
  int rowsPerColumn = 1;
  BOOL scrollBarVisible = FALSE;

  // Items and selection.
  std::vector<ExtListItem*> rows;
  std::vector<ExtListItem*> allItems;
  int current = -1, hotIndex = -1, dblClkIndex = -1, shiftAnchor = -1;

  // Owned objects.
  CThemeScrollBar* scrollBar = nullptr;
  CToolTipCtrl toolTip;
  CExtListDragWnd dragWnd;
  HFONT glyphFont = nullptr;
  KdaNotify* mediaNotify = nullptr;
  tagKdaContext* mediaContext = nullptr;

  // File drops.
  BOOL fileDrop = FALSE;
  int fileDropClass = -1;
  BOOL resolveLinks = FALSE;
  CString extensionList;

  // Item drag.
  BOOL mouseDown = FALSE;
  POINT mouseDownPoint{};
  BOOL deferredClick = FALSE;
  BOOL dragging = FALSE;
  UINT_PTR dragTimer = 0;
  BOOL scrollUp = FALSE, scrollDown = FALSE;
  HIMAGE dragImage = 0;
  RECT dragImageRect{};
  int markIndex = -1, drawnMarkIndex = -1;
  int markAfter = 0, drawnMarkAfter = 0;
  int dragSource = -1, dropIndex = -1;
  BOOL drawingIntoImage = FALSE;
  BOOL tracking = FALSE;

  // Painting.
  HBITMAP paintBitmap = nullptr;
  SIZE paintBitmapSize{};
};

// Redraws the window at once when it exists.
void RedrawWnd(CWnd* window);
