// SPDX-License-Identifier: GPL-3.0-or-later
// The slide show's thumbnail strip: a band of cells, one per photo of the show, that highlights
// the current photo, scrolls with the show and jumps to a photo on a click. Thumbnails are held
// only for the cells in view and one on each side.
//
// The strip is a report list of one row with a column per photo, which it draws itself. The
// thumbnails come from the media services; a tip shows each photo's path.
#pragma once

#include <list>
#include <string>
#include <utility>
#include <vector>

#include "kba/folder_items.h"
#include "kba/kim.h"
#include "klu/controls/lists/list_ctrl_custom_draw.h"
#include "platform/com/unknown.h"
#include "platform/ui/afx/afxctl.h"
#include "platform/win/types.h"

class ViewerImageList;
struct ViewerImageNode;
struct tagKdaContext;
struct KdaNotify;

// One photo of the strip: its path, its own reference to the list entry's path object and its
// thumbnail while it has one.
struct ThumbStripEntry {
  ThumbStripEntry(std::wstring entryPath, IKluPath* entryPathObject, int tool)
      : path(std::move(entryPath)), pathObject(entryPathObject), toolId(tool) {}
  ~ThumbStripEntry() { DropThumbnail(); }
  ThumbStripEntry(const ThumbStripEntry&) = delete;
  ThumbStripEntry& operator=(const ThumbStripEntry&) = delete;

  // Frees the thumbnail when the entry owns it and forgets it.
  void DropThumbnail();

  std::wstring path;
  kp::ComPtr<IKluPath> pathObject;
  HIMAGE thumbnail = 0;
  BOOL noThumbnail = 0;  // the last request ended without an image; no new one is made
  int toolId = 0;        // the cell's tooltip tool: its position at filling + 1
  KdaOperation* request = nullptr;
  BOOL ownsThumbnail = 0;
  unsigned flags = 0;  // bit 0: removed
};

constexpr unsigned kThumbStripRemoved = 0x1;

// The strip's entries in column order. While the list is locked, removal only marks an entry,
// so that entries held while the list is walked stay valid; the last unlock lets them go.
class ThumbStripList {
 public:
  ThumbStripEntry& Append(std::wstring path, IKluPath* pathObject, int toolId);
  // The entry of a column, counting only entries not marked removed; null past the end.
  ThumbStripEntry* At(int position);
  // The entry waiting for that request; null when none.
  ThumbStripEntry* FindRequest(const KdaOperation* request);
  // Frees the entry (its thumbnail when owned, its path reference), or marks it while locked.
  void Remove(ThumbStripEntry* entry);
  void RemoveAll();
  void Lock() { ++lockCount; }
  void Unlock();
  // The entries not marked removed.
  int Count() const { return liveCount; }
  // The column of an entry; -1 when it is not in the list or marked removed.
  int PositionOf(const ThumbStripEntry* entry) const;
  // Calls f(column, entry) for every entry not marked removed, in column order.
  template <class F>
  void ForEachColumn(F f) {
    int column = 0;
    for (ThumbStripEntry& entry : entries) {
      if ((entry.flags & kThumbStripRemoved) == 0) f(column++, entry);
    }
  }

  int lockCount = 0;
  BOOL hasRemoved = 0;

 private:
  void DropMarked();

  std::list<ThumbStripEntry> entries;
  int liveCount = 0;
};

namespace thumb_strip {

constexpr int kDefaultColumnWidth = 100;
constexpr int kMargin = 3;         // inner margin of a cell around its thumbnail
constexpr int kColumnPadding = 10;  // added to the thumbnail's width for its column

// The first and last column in view; both -1 without columns.
struct VisibleRange {
  int first = -1;
  int last = -1;
};

// The column width that fits a thumbnail: its own width when it is lower than the client height
// less twice the margin, else its width scaled to that height; plus the padding.
int ColumnWidth(int thumbWidth, int thumbHeight, int clientHeight, int margin = kMargin);

// The columns in view, from their cells' left edges in client coordinates (in column order):
// the last is the rightmost whose left edge lies left of the client's right edge, the first the
// nearest one to its left whose left edge is negative (or column 0).
VisibleRange FindVisibleColumns(const std::vector<LONG>& lefts, LONG clientRight);

// Where a thumbnail is drawn in its cell: the cell shrunk by the margin, the thumbnail unscaled and
// centred when it is smaller in both directions, else scaled by the smaller ratio (whole pixels)
// and centred.
RECT ThumbnailRect(const RECT& cell, int thumbWidth, int thumbHeight, int margin = kMargin);

// The column whose cell holds x, looked for from the last column down; -1 when none does.
int HitColumn(const std::vector<RECT>& cells, LONG x);

// How far the strip scrolls (positive moves the cells left) when the column of `cell` becomes
// current after `oldCurrent`: towards the cell's left edge at the parent's middle, going back
// only when that scrolls left or the cell lies beyond the parent's right edge, going forward only
// when that scrolls right or the cell lies left of the client area; 0 for no scrolling.
LONG SelectScroll(const RECT& cell, int position, int oldCurrent, LONG parentWidth);

// Whether column `column` keeps its thumbnail with the given columns in view: from one column
// before the first to one after the last.
bool KeepsThumbnail(int column, VisibleRange visible);

}  // namespace thumb_strip

// The thumbnail strip window. The slide show creates it as its child (a report list without column
// header), attaches it to its media context and photo list, fills it when first shown, posts the
// messages below and detaches it before destroying it.
class CKluSlideShowThumbList : public CListCtrlWithCustomDraw {
 public:
  // wParam: the zero-based position. Select answers -1 when there is no such photo.
  static constexpr UINT kSelectMessage = 0x8086;
  static constexpr UINT kRemoveMessage = 0x8087;
  static constexpr UINT kRenamedMessage = 0x8088;  // lParam: the list's node, holding the new path
  static constexpr UINT kChangedMessage = 0x8089;  // the file changed: its thumbnail is dropped
  static constexpr UINT kNoPreviewText = 31452;
  static constexpr int kThumbnailRequestKind = 2;
  static constexpr UINT kToolTipDelay = 500;

  CKluSlideShowThumbList() = default;
  ~CKluSlideShowThumbList() override;

  void Attach(tagKdaContext* context, ViewerImageList* list);
  // Builds a column, an entry and a tip per photo of the attached list; once per attachment.
  void Fill();
  void Detach();

  BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
  BOOL PreTranslateMessage(MSG* message) override;

  int currentIndex = 0;
  int highlightedIndex = -1;
  int firstVisibleIndex = 0;
  BOOL filled = 0;
  BOOL detached = 0;
  int margin = thumb_strip::kMargin;
  ThumbStripEntry* cachedEntry = nullptr;
  int cachedIndex = -1;
  std::vector<int> placedTools;  // the tips the last paint placed over a cell
  tagKdaContext* mediaContext = nullptr;
  ViewerImageList* imageList = nullptr;
  ThumbStripList entries;
  KdaNotify* notify = nullptr;
  CToolTipCtrl toolTip;
  BOOL painting = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  BOOL IsItemNotifyWanted() override { return TRUE; }
  BOOL IsItemDrawn(int, UINT, LPARAM) override { return TRUE; }
  BOOL DrawItem(CDC* dc, int item, UINT state, LPARAM param) override;

 private:
  static HRESULT OnMediaEvent(void* user, tagKdaContext* context, int32_t event, KdaOperation* request, void* data);
  void OnThumbnail(KdaOperation* request, HIMAGE image);

  // Draws the whole strip into one memory bitmap and copies it to dc.
  void DrawItems(HDC dc);
  void DrawCell(HDC dc, int column, const RECT& cell, const ThumbStripEntry& entry);
  // Asks for the thumbnails of `count` entries from column `last` backwards, then delivers the
  // finished ones.
  void RequestThumbnails(int last, int count);
  // Widens or narrows the column to its thumbnail, keeping the cells in view in place.
  void FitColumn(int position);
  // The cell of a column across the strip's height; empty past the last column.
  RECT CellRect(int column) const;
  std::vector<RECT> CellRects() const;
  ThumbStripEntry* EntryAt(int position);
  void InvalidateCurrent();

  LRESULT Select(int position);
  LRESULT Remove(int position);
  LRESULT Rename(int position, const ViewerImageNode* node);
  LRESULT Changed(int position);
  void OnLeftButtonDown(LONG x);
  void OnEscape();
};
