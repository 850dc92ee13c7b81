// SPDX-License-Identifier: GPL-3.0-or-later
// The slide show's thumbnail strip: a band of cells, one per photo of the show, that highlights
// the current photo, scrolls with the show and jumps to a photo on a click. Thumbnails are held
// only for the cells in view and one on each side.
//
// This file holds the strip's entries and its geometry so far: the width of a column for its
// thumbnail, which columns are in view, where a thumbnail sits in its cell, which cell a click
// hits and how far the strip scrolls when a photo becomes current. The window that uses them
// follows with the slide show window.
#pragma once

#include <list>
#include <string>
#include <utility>
#include <vector>

#include "kba/folder_items.h"
#include "kba/kim.h"
#include "platform/com/unknown.h"
#include "platform/ui/afx/afxwnd.h"
#include "platform/win/types.h"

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
  int Count() const;

  int lockCount = 0;
  BOOL hasRemoved = 0;

 private:
  void DropMarked();

  std::list<ThumbStripEntry> entries;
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

struct tagKdaContext;
class ViewerImageList;

// The strip window as the slide show drives it so far: it follows the viewer's list and keeps
// the photo the show selects (message 0x8086, the zero-based position in wParam). Its cells
// and drawing follow.
class CKluSlideShowThumbList : public CWnd {
 public:
  static constexpr const wchar_t* kClassName = L"KLU_WND_THUMBSTRIP";
  static constexpr UINT kSelectMessage = 0x8086;

  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  void Attach(tagKdaContext* context, ViewerImageList* list) {
    mediaContext = context;
    imageList = list;
  }
  void Detach() { imageList = nullptr; }
  // Takes the photos of the attached list.
  void Fill() { filled = imageList != nullptr; }

  tagKdaContext* mediaContext = nullptr;
  ViewerImageList* imageList = nullptr;
  BOOL filled = FALSE;
  int selected = -1;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
