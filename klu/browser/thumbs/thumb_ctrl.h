// SPDX-License-Identifier: GPL-3.0-or-later
// The window in which the browser shows the items of its folder: it places the cells of the
// current item class, keeps the folder's in-view list, renders everything into one back buffer
// and copies that buffer when painting.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kba/folder_items.h"
#include "kba/kim.h"
#include "klu/browser/operations/rename_session.h"
#include "klu/browser/thumbs/browser_columns.h"
#include "klu/browser/thumbs/thumb_layout.h"
#include "klu/browser/thumbs/view_modes.h"
#include "platform/ui/afx/afxctl.h"
#include "platform/ui/afx/afxwnd.h"
#include "platform/win/types.h"

namespace klu::browser {
class CKluBrowserItem;
}
class CKluBrowser;
class CKluBrowserTool;
class CThumbCtrlDropTarget;
struct tagKdaContext;
struct KdaNotify;
struct KdaOperation;
struct NMTTCUSTOMDRAW;
struct NMTTDISPINFOW;

// Private messages of the control.
constexpr UINT kThumbMsgRedraw = 0x806F;          // posted by PostRedraw; queued ones are thinned
constexpr UINT kThumbMsgActivation = 0x8072;      // the main frame's activation changed; ignored
constexpr UINT kThumbMsgColorsChanged = 0x809D;   // the colour theme changed
constexpr UINT_PTR kThumbTimerWheel = 1;          // 62 ms, the final render after wheel scrolling
constexpr UINT_PTR kThumbTimerAutoScroll = 2;     // 62 ms while a mouse tool's cursor is outside the view
constexpr UINT_PTR kThumbTimerRetry = 3;          // 300 ms one shot after a draw without its picture
constexpr UINT_PTR kThumbTimerAdded = 4;          // 50 ms after the last item added outside a listing
constexpr UINT kThumbHeaderId = 1;  // the column header's child window
constexpr UINT kThumbRetryDelay = 300;
constexpr UINT kThumbWheelPeriod = 62;
constexpr DWORD kThumbWheelSettle = 250;  // quiet time after the last wheel message
constexpr DWORD kThumbTypeAheadWindow = 1000;  // a longer pause between typed letters starts a new search

// Draw-state bits given to an item draw in the low 16 bits of the entry flags.
constexpr uint32_t kThumbDrawFocused = 1;
constexpr uint32_t kThumbDrawSelected = 2;
constexpr uint32_t kThumbDrawHot = 4;

class CKluBrowserThumbCtrl : public CWnd, public IBrowserColumnsClient {
 public:
  CKluBrowserThumbCtrl();
  ~CKluBrowserThumbCtrl() override;

  // Binds the control to its browser: the thumbnails layout draws the items, and the browser's
  // focused item is drawn focused.
  BOOL AttachBrowser(tagKdaContext* context, CKluBrowser* browser);
  CKluBrowser* GetBrowser() const { return browser_; }
  // Shows the items in the layout of the view mode (0-7) with the item size of the variable
  // modes; FALSE leaves the current layout (an unknown mode, or its layout cannot be made).
  BOOL SetViewMode(int mode, int size);
  // Installs a layout (owned, already initialised); its cells draw the items. Lays out again
  // when a folder is attached.
  void SetItemClass(klu::browser::CKluBrowserItem* itemClass);
  // The options changed (the coordinator's mask): the layout applies them and the items are
  // laid out and drawn again.
  void NotifyOptionsChanged(uint32_t mask);
  klu::browser::CKluBrowserItem* GetItemClass() const { return itemClass_; }
  BOOL AttachFolder(IKdaFolder* folder);
  void DetachFolder(BOOL keepDisplay);
  // Flags: 4 rebuild the layout table, 1 drop the previews of the visible items.
  void RecalcLayout(uint32_t flags);
  void Relayout() { RecalcLayout(6); }
  void Redraw(BOOL updateNow) { Render(updateNow); }
  // Renders only the items on the folder's changed list into the back buffer at once; their
  // cells reach the window at its next paint, once the thread has no message waiting, so that
  // thumbnails arriving together are shown in one paint.
  void RedrawChanged();
  void RedrawItem(KDAITEM item, BOOL updateNow);
  void PostRedraw() { PostMessage(kThumbMsgRedraw); }
  // Scrolls to the positions (-1 keeps one); items draw cheaply until a final step.
  void ScrollTo(int x, int y, BOOL final);
  // Scrolls the item's cell into the view; 1 when it scrolled.
  BOOL EnsureVisible(KDAITEM item);
  // Folder events, forwarded by the browser.
  void OnItemAdded(KDAITEM item);
  void OnItemRemoved(KDAITEM item);
  void OnItemChanged(KDAITEM item);
  void OnItemPreviewReady(KDAITEM item);
  // The item under the mouse, drawn hot; null for none.
  void SetHotItem(KDAITEM item);
  KDAITEM GetHotItem() const { return hot_; }
  // The drop target registered for the window while the control is attached to its browser.
  CThumbCtrlDropTarget* DropTarget() const { return dropTarget_; }
  // The first in-view item whose cell contains the point given in a space other than the item space.
  BOOL HitTest(POINT point, int space, SThumbLayoutEntry* entry) const;
  BOOL ConvertPoint(POINT* point, int from, int to, KDAITEM item) const;
  BOOL ConvertRect(RECT* rect, int from, int to, KDAITEM item) const;

  // Whether the column header shows also outside the details mode, stored as
  // "ColumnHeaderVisible" under the browser's key (off when never saved).
  void ToggleColumnHeader();
  void HideColumnHeader();
  BOOL IsColumnHeaderVisible() const { return headerFlag_; }
  // The column layout is read and written under `columnsKey` (relative to the registry root)
  // when one is given.
  void LoadSettings(HKEY key, const wchar_t* columnsKey = nullptr);
  void SaveSettings(HKEY key, const wchar_t* columnsKey = nullptr) const;
  void CopySettingsFrom(const CKluBrowserThumbCtrl& other);

  // ---- The column header (thumb_header.cpp).
  // The header above the view: child window 1, shown always in the details view and in the
  // other views while the header flag is set. The view starts below it.
  CKluBrowserColumns& GetColumns() { return columns_; }
  const CKluBrowserColumns& GetColumns() const { return columns_; }
  void OnColumnsChanged() override;
  // The widest cell of the header position over the folder's items in the theme's font; -1
  // outside the details view, without a folder, or when no item has a text there.
  int MeasureColumnWidth(int position) override;
  // ---- End of the column header.

  // The empty-folder state the browser knows; picks the text an empty view shows.
  void SetEmptyFolderState(const EmptyFolderState& state) { emptyState_ = state; }

  // Picks the colour scheme of the theme manager for the window colour.
  BOOL useThemeColors = FALSE;

  IKdaFolder* GetFolder() const { return folder_; }
  HIMAGE GetBackBuffer() const { return backBuffer_; }
  BOOL IsFastScroll() const { return fastScroll_; }
  BOOL GetItemEntry(KDAITEM item, SThumbLayoutEntry* entry) const;
  RECT GetViewRect() const;
  const ThumbKeySteps& GetKeySteps() const { return steps_; }

  // ---- The control as a drag source and the insertion mark of its own drags (thumb_drag.cpp).
  // Drags the browser's selection, the marker of the drag going to the control's drop target
  // before the drag starts, so that a drop back onto the control is known as its own; the call
  // the mouse makes once a press on an item leaves the item's cell. FALSE without a browser or
  // when nothing is dragged.
  BOOL BeginSelectionDrag();
  // The insertion place nearest to the point (in `space`) among the in-view items: the item to
  // insert before or the one to insert after (exactly one is set). FALSE when there is none, or
  // when the point lies on a folder item, a drop there going into that folder.
  BOOL FindInsertPosition(POINT point, int space, KDAITEM* before, KDAITEM* after) const;
  // FindInsertPosition in client space, only while the browser shows its own (user) order.
  BOOL HitTestInsert(POINT client, KDAITEM* before, KDAITEM* after) const;
  // Shows the mark before (side 0) or after (1) the item, clearing the hot item; a null item
  // removes it. The side; nothing changes when the mark already stands there.
  int ShowInsertMark(KDAITEM item, int side, BOOL updateNow);
  void HideInsertMark(BOOL updateNow);
  BOOL IsInsertMarkShown() const { return insertShown_; }
  KDAITEM GetInsertMarkItem() const { return insertItem_; }
  int GetInsertMarkSide() const { return insertSide_; }
  // Draws the shown mark as a red bar 3 pixels thick, the DC's origin standing for `space`.
  void DrawInsertMark(HDC dc, int space) const;
  // ---- End of the drag source and the insertion mark.

  // ---- Mouse input and the rubber band (thumb_mouse.cpp).
  // An item class takes every button and move message while it holds the capture; a non-null
  // item also captures the mouse.
  void SetCapturedItem(KDAITEM item);
  // Releases the mouse when an item held it and ends the press of every button.
  void ReleaseCapturedItem();
  KDAITEM GetCapturedItem() const { return captured_; }
  // Cancels and deletes the mouse tool (the rubber band), if one runs.
  void CancelMouseTool();
  CKluBrowserTool* GetMouseTool() const { return tool_; }
  // The control's own state bits (high 16) of the item's layout entry; 0 without an entry.
  void SetEntryFlags(KDAITEM item, uint32_t flags);
  uint32_t GetEntryFlags(KDAITEM item) const;
  // The bounding box of all cells, content space, inclusive.
  RECT GetContentExtent() const { return RECT{extent_.left, extent_.top, extent_.right, extent_.bottom}; }
  // Mouse messages go on to the tooltip; Esc cancels a running mouse tool and is consumed.
  BOOL PreTranslateMessage(MSG* msg) override;
  // ---- End of mouse input.

  // ---- The tooltip over the view, with a preview picture below its text in the modes
  // without thumbnails (thumb_tooltip.cpp).
  // The tooltip's window, null before WM_CREATE and after WM_DESTROY.
  HWND GetToolTipWindow() const { return tooltip_.m_hWnd; }
  KDAITEM GetTooltipItem() const { return tipItem_; }
  int GetTooltipRegion() const { return tipRegion_; }
  HIMAGE GetTooltipPreview() const { return tipPreview_; }
  KdaOperation* GetTooltipRequest() const { return tipRequest_; }
  BOOL IsTooltipPreviewAllowed() const { return tipPreviewAllowed_; }
  // Follows the item and the part of it under the point (in `space`): a new item drops the
  // preview, and any change pops the tooltip so that it asks for its text again.
  void UpdateTooltipHover(POINT point, int space);
  // Moves the tool to the view area, dropping the hover state; every layout calls it.
  void UpdateToolRect();
  // Asks the media layer for the hovered item's preview, once per item.
  void RequestTooltipPreview();
  // The delivered preview (event 100) of the pending request; any other answer is dropped.
  static HRESULT OnTooltipPreviewReady(void* user, tagKdaContext* context, int32_t code, KdaOperation* operation,
                                       void* data);
  // Where the preview box lies in the tooltip's client area; empty when none is shown.
  void GetTooltipPreviewRect(RECT* rect) const;
  // Makes room below the text for the preview box and keeps the rectangle (screen) inside the
  // work area of the control's monitor.
  void GrowTooltipRect(RECT* rect) const;
  // ---- End of the tooltip.
  // ---- The keyboard, type-ahead and the context menu (thumb_keys.cpp).
  // Walks |count| listed items from the focused one (backwards for a negative count) and
  // selects the target as a key does; past an end a clamped walk stops at the first or last
  // item, an unclamped one stays on the focused item. Without a focused item the first item is
  // focused.
  void MoveFocus(int count, BOOL shift, BOOL control, BOOL clamp);
  // Selects the item the typed letters name: the same letter again walks on through the items
  // beginning with it, else the first item beginning with the whole text; no match drops the text.
  void TypeAheadSearch();
  void ResetTypeAhead();
  const std::wstring& GetTypedText() const { return typed_; }
  // ---- End of the keyboard.

  // ---- Renaming in place (thumb_rename.cpp).
  // Opens the edit over the item's label, or the rename dialog (captioned for a new folder with
  // `dialog`) where the view's cells show no label; FALSE when the item has no cell in view or no
  // object.
  BOOL BeginRename(KDAITEM item, BOOL dialog);
  // Opens the rename edit at the client rectangle with the alignment (ES_LEFT, ES_CENTER,
  // ES_RIGHT), an earlier one going without renaming; FALSE when it could not be made or filled.
  BOOL CreateRenameEdit(const RECT& rect, KDAITEM item, DWORD align);
  // Closes the edit, renaming its item unless it was cancelled or left empty.
  void EndRename();
  // The folder goes: the edit goes without renaming.
  void DropRename();
  bool IsRenaming() const { return rename_ && rename_->IsEditing(); }
  CItemRenameSession* RenameSession() const { return rename_.get(); }
  // ---- End of renaming.

 protected:
  BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // Places the header above the view, scrolled with the content, or hides it.
  void LayoutHeader();
  void LoadHeaderFlag(HKEY key);
  BOOL IsDetailsView() const;

  ThumbLayoutMetrics Metrics() const;
  void BuildLayoutTable(const RECT& view);
  void FreeLayoutTable();
  void ClearInViewList();
  void ResetView();
  void SetUpBar(int bar, BOOL needed, int viewSize, int extentSize, int previous);
  POINT ScrollPositions() const;
  // Draws the view into the back buffer and onto the screen; a view nobody can see waits for
  // its first paint.
  void Render(BOOL updateNow);
  // Makes the back buffer of the view's size and draws every cell in view into it.
  void FillBackBuffer();
  // The content in view and that grown by a page each way.
  void ViewAreas(RECT* shown, RECT* nearby) const;
  // The thumbnails of the cells near the view but outside it are asked for in the background.
  void RequestThumbnailsAhead();
  ThumbSpaceOrigins Origins() const;
  // Renders the changed items; the cells drawn, in view coordinates (empty when none).
  RECT RenderChanged(HDC dc);
  void RenderAll(HDC dc);
  void RenderEmptyText(HDC dc, const RECT& view);
  void DrawEntry(HDC dc, const SThumbLayoutEntry& entry, const POINT& offset);
  void OnPaint();
  void OnScroll(int bar, int code);
  void OnTimer(UINT_PTR id);
  void OnRedrawMessage();
  void OnColorsChanged();
  void OnFocusMoved(BOOL gained);
  BOOL IsFocusWithin() const;
  // Any button going down cancels the browser's pending focus (a rename the item class asked for).
  void OnButtonDown();
  // ---- Mouse input (thumb_mouse.cpp): TRUE with the answer in *result when the message was
  // handled, FALSE for the default handling.
  BOOL OnMouseMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  BOOL OnCapturedMessage(UINT message, WPARAM keys, POINT client, LRESULT* result);
  BOOL OnPress(UINT message, WPARAM keys, POINT client);
  BOOL OnRelease(UINT message, WPARAM keys, POINT client);
  BOOL OnDoubleClick(UINT message, WPARAM keys, POINT client);
  void OnMouseMove(WPARAM keys, POINT client);
  void OnMouseLeave();
  BOOL OnSetCursor();
  void OnMouseWheel(WPARAM wParam);
  void OnHorizontalWheel(WPARAM wParam);
  void StartWheelTimer();
  void OnAutoScrollTimer();
  void StopAutoScroll();
  // The matching operation of the entry's item class with the point in the entry's cell.
  int CallItemClass(const SThumbLayoutEntry& entry, UINT message, WPARAM keys, POINT client);
  POINT ClientToView(POINT client) const;
  BOOL leftPressed_ = FALSE, rightPressed_ = FALSE, middlePressed_ = FALSE;
  BOOL focusAtPress_ = FALSE;
  BOOL pressOnItem_ = FALSE;
  BOOL deferredSelection_ = FALSE;
  SThumbLayoutEntry pressedEntry_;
  BOOL leaveTracking_ = FALSE;
  KDAITEM captured_ = nullptr;
  CKluBrowserTool* tool_ = nullptr;
  BOOL autoScrollTimer_ = FALSE;
  // ---- End of mouse input.

  // ---- The tooltip (thumb_tooltip.cpp).
  void CreateToolTip();
  void CloseToolTip();
  // Cancels a pending preview request and deletes the preview; the next one may be asked for.
  void DropTooltipPreview();
  // No item, no region and no preview.
  void ClearTooltipHover();
  // The preview is shown in the modes without thumbnails while the option is on.
  BOOL IsTooltipPreviewWanted() const;
  // TRUE with the answer in *result for a notification of the tooltip.
  BOOL OnTooltipNotify(const NMHDR* header, LRESULT* result);
  void OnTooltipGetText(NMTTDISPINFOW* info);
  BOOL OnTooltipShow();
  void OnTooltipPop();
  LRESULT OnTooltipCustomDraw(NMTTCUSTOMDRAW* draw);
  void DrawTooltipPreview(HDC dc) const;
  // The cursor went onto the tooltip.
  BOOL IsCursorOnToolTip() const;
  CToolTipCtrl tooltip_;
  KdaNotify* tipNotify_ = nullptr;
  KDAITEM tipItem_ = nullptr;
  int tipRegion_ = 0;
  HIMAGE tipPreview_ = 0;
  KdaOperation* tipRequest_ = nullptr;
  BOOL tipPreviewAllowed_ = TRUE;
  wchar_t tipText_[1024] = {};  // handed to the tooltip, valid until its next text request
  // ---- End of the tooltip.
  // ---- The keyboard (thumb_keys.cpp): TRUE when the key is one of the control's.
  BOOL OnKeyDown(UINT key);
  void OnTypedChar(wchar_t typed);
  void OnContextMenu(LPARAM lParam);
  std::wstring LoweredName(KDAITEM item) const;
  // The next listed item after `selected` whose name begins with the lowered letter, wrapping
  // round; `selected` when no other does.
  KDAITEM NextNamedFrom(KDAITEM selected, wchar_t letter) const;
  std::wstring typed_;
  DWORD lastTyped_ = 0;  // tick count of the last typed letter; 0 while no typing runs
  // ---- End of the keyboard.

  // ---- Renaming (thumb_rename.cpp).
  // The label rectangle of the item's cell in client coordinates; FALSE when the view's cells
  // show no label.
  BOOL LabelEditRect(KDAITEM item, RECT* rect, DWORD* align) const;
  BOOL RenameInDialog(IKdaItem* item, BOOL newFolder);
  // The edit's text grew: it widens to hold it, within the view.
  void OnRenameTextChanged();
  // The edit's notices; FALSE for other commands.
  BOOL OnRenameCommand(WPARAM wParam, LPARAM lParam);
  std::unique_ptr<CItemRenameSession> rename_;
  // ---- End of renaming.

  klu::browser::CKluBrowserItem* itemClass_ = nullptr;
  CKluBrowser* browser_ = nullptr;
  tagKdaContext* context_ = nullptr;
  IKdaFolder* folder_ = nullptr;
  KdaDataSlot* slot_ = nullptr;
  std::vector<SThumbLayoutEntry> layout_;
  RECT extent_{};
  HIMAGE backBuffer_ = 0;
  BOOL rendering_ = FALSE;
  // The back buffer no longer shows the view: it was to be drawn while the control was hidden.
  bool stale_ = false;
  BOOL layoutRunning_ = FALSE;
  BOOL fastScroll_ = FALSE;
  BOOL hBar_ = FALSE, vBar_ = FALSE;
  int hPage_ = 0, vPage_ = 0;
  BOOL retryTimer_ = FALSE;
  BOOL wheelTimer_ = FALSE;
  DWORD lastWheel_ = 0;  // message time of the last wheel message
  int itemCount_ = 0;
  // The cells near the view at the last layout; those outside are invisible to the folder.
  ThumbCellSpan near_;
  bool nearKnown_ = false;
  KDAITEM hot_ = nullptr;
  CThumbCtrlDropTarget* dropTarget_ = nullptr;
  // The focused item a plain left press went down on while the control had the keyboard.
  BOOL headerFlag_ = TRUE;
  CKluBrowserColumns columns_;
  int headerHeight_ = 0;
  // A new layout is being made while the old one is still installed: header changes wait.
  bool columnsQuiet_ = false;
  ThumbKeySteps steps_;
  EmptyFolderState emptyState_;
  BOOL insertShown_ = FALSE;  // the insertion mark of an own drag
  KDAITEM insertItem_ = nullptr;
  int insertSide_ = 0;  // 0 before the item, 1 after it
};
