// SPDX-License-Identifier: GPL-3.0-or-later
// The film strip's items and their marks: the thumbnail box, the progress bar, the icons of the
// theme's shared strip, the stored-settings mark read from the photo once, and the fade of the
// just-changed mark.
#include "kdrk/panels/raw_list_ctrl.h"

#include <cmath>

#include "kdrk/settings/param_lib.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/ui/keys.h"
#include "platform/ui/messages.h"
#include "platform/ui/user.h"

namespace kdrk {

namespace {

constexpr int kCellWidth = 124, kCellHeight = 93;
// COLORREF holds blue, green and red from the high byte down, so both ends of the gradient are
// pure green, 64 and 255 strong.
constexpr COLORREF kBarDark = 0x004000, kBarBright = 0x00FF00;
// Icons of the theme's 16-pixel strip.
constexpr unsigned kQueuedIcon = 214, kChangedIcon = 21, kDoneIcon = 17, kFailedIcon = 162, kOwnSettingsIcon = 212;

// Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2. A plain cast would cut towards
// zero and shift centred boxes in cells smaller than the thumbnail.
int RoundHalfUp(double value) { return static_cast<int>(std::floor(value + 0.5)); }

}  // namespace

// The height counts the picture and the bar below it, so that both are centred together. For size
// 96 in a 124 x 93 cell at the origin it is 64 + 5 = 69, left is 14 and top 12. The box ends at 12
// + 69 - 4 = 77, and the remaining 4 pixels are the gap and the bar, 79 to 81.
RECT FilmStripThumbnailRect(const RECT& cell, int size) {
  const int height = RoundHalfUp(2.0 * size / 3.0) + 5;
  const int left = cell.left + RoundHalfUp((cell.right - cell.left - size) / 2.0);
  const int top = cell.top + RoundHalfUp((cell.bottom - cell.top - height) / 2.0);
  return RECT{left, top, left + size, top + height - 4};
}

RECT FilmStripProgressBar(const RECT& thumbnail) {
  return RECT{thumbnail.left, thumbnail.bottom + 2, thumbnail.right, thumbnail.bottom + 4};
}

// At 50 percent a bar from 14 to 110 is filled up to 62. The percentage is not limited here;
// DrawMarks passes 1 to 100 only.
RECT FilmStripProgressFill(const RECT& bar, int progress) {
  RECT fill = bar;
  fill.right = bar.left + RoundHalfUp((bar.right - bar.left) * progress / 100.0);
  return fill;
}

// From 255 it takes 11 steps of 5 to reach 200 and 20 steps of 10 to reach 0, so at 50 ms a tick
// the mark lasts about one and a half seconds.
int FadeHighlight(int highlight) {
  if (highlight <= 0) return 0;
  return std::max(0, highlight - (highlight > 200 ? 5 : 10));
}

CRawListCtrl::CRawListCtrl() = default;

// The list owns the marks behind each item's data pointer and must free them itself. Jobs still
// waiting are not cancelled here.
CRawListCtrl::~CRawListCtrl() {
  for (int i = 0; i < GetItemCount(); ++i) delete static_cast<RawListItemInfo*>(SetItemData(i, nullptr));
}

void CRawListCtrl::CreateFilmStrip(CWnd* parent, UINT id) {
  SetViewMode(kExtListGrid);
  SetItemSize(kCellWidth, kCellHeight);
  SetMultiSelect(TRUE);
  EnableKeyboardFocus(TRUE);
  useScheme = TRUE;
  CreateFromPlaceholder(parent, id, TRUE);
  SetCurrent(-1, FALSE, FALSE, FALSE);
}

// The pointers are borrowed: the strip does not delete them, so they must stay valid as long as it
// uses them.
void CRawListCtrl::SetOwners(CArchitect* architect, CParamLib* params, CDevelopHistory* history, CRawListOwner* owner) {
  architect_ = architect;
  params_ = params;
  history_ = history;
  owner_ = owner;
}

// The layout is computed once after the whole batch, and only if the window exists. No marks are
// made yet; Info() does that when an item is first asked for.
void CRawListCtrl::AddPhotos(const std::vector<std::wstring>& paths) {
  for (const std::wstring& path : paths) AddItem(NewExtListItem(path.c_str()), FALSE, FALSE);
  if (::IsWindow(m_hWnd)) RecalcLayout();
}

RawListItemInfo* CRawListCtrl::Info(int index) {
  if (index < 0 || index >= GetItemCount()) return nullptr;
  auto* info = static_cast<RawListItemInfo*>(GetItemData(index));
  if (!info) {
    info = new RawListItemInfo{};
    SetItemData(index, info);
  }
  return info;
}

// The order matters: CancelJob reads the job from the data, the data is freed next, and the item
// goes last, because its index may then belong to the following photo.
void CRawListCtrl::RemovePhoto(int index) {
  if (index < 0 || index >= GetItemCount()) return;
  CancelJob(index);
  delete static_cast<RawListItemInfo*>(SetItemData(index, nullptr));
  DeleteItem(index, TRUE, FALSE, TRUE);
}

void CRawListCtrl::SetJob(int index, int job) {
  RawListItemInfo* info = Info(index);
  if (!info) return;
  info->job = job;
  // Clearing an earlier done or failed state makes Waiting() true again, so the new job can be
  // cancelled or moved.
  info->progress = kProgressNone;
  info->settings_mark = kMarkUnsettled;
  RedrawItem(index);
}

// An unknown path ends at the null test. While a photo develops, its non-zero progress alone makes
// Waiting() false, although the job number stays until the end.
void CRawListCtrl::SetProgress(const wchar_t* path, int progress) {
  const int index = FindItemByPath(path);
  RawListItemInfo* info = Info(index);
  if (!info) return;
  info->progress = progress;
  if (progress == kProgressDone || progress == kProgressFailed) info->job = 0;
  RedrawItem(index);
}

void CRawListCtrl::ResetSettingsMark(const wchar_t* path) {
  const int index = FindItemByPath(path);
  RawListItemInfo* info = Info(index);
  if (!info) return;
  info->settings_mark = kMarkUnsettled;
  RedrawItem(index);
}

RECT CRawListCtrl::GetImageRect(int index) const { return FilmStripThumbnailRect(GetItemRect(index), cellWidth); }

RECT CRawListCtrl::GetProgressBarRect(int index) const { return FilmStripProgressBar(GetImageRect(index)); }

// The marks are drawn over what the base class paints, so they have to come second.
void CRawListCtrl::PaintItem(HDC dc, int index, BOOL selected, BOOL erase) {
  CExtListCtrl::PaintItem(dc, index, selected, erase);
  DrawMarks(dc, index);
}

// A photo's stored settings are read once, and again after ResetSettingsMark; unreadable
// settings count as none of its own.
void CRawListCtrl::SettleMark(int index) {
  RawListItemInfo* info = Info(index);
  // This runs during painting, so the answer is kept in the item. A fading item is redrawn every
  // 50 ms and would otherwise have its settings loaded from the photo at each tick.
  if (!info || info->settings_mark != kMarkUnsettled) return;
  CParamLib stored;
  const bool own = stored.LoadFromPhoto(GetItemText(index)) && !stored.IsDefault();
  info->settings_mark = own ? kMarkOwnSettings : kMarkNoOwnSettings;
}

void CRawListCtrl::DrawMarks(HDC dc, int index) {
  SettleMark(index);
  const RawListItemInfo* info = Info(index);
  if (!info) return;
  const RECT box = GetImageRect(index);
  // The range also keeps out the done and failed values, 200 and -200, which would give a fill
  // twice as wide as the bar or one with a negative width.
  if (info->progress > 0 && info->progress <= 100) {
    GradientFillH(dc, FilmStripProgressFill(GetProgressBarRect(index), info->progress), kBarDark, kBarBright);
  }
  const auto icon = [&](int x, int y, unsigned number, BYTE alpha) {
    theThemeManager.DrawStockIcon(dc, x, y, number, TRUE, FALSE, FALSE, alpha);
  };
  const bool finished = info->progress == kProgressDone || info->progress == kProgressFailed;
  // Each mark has its own corner, so they can appear together: queued top left, changed bottom
  // left, finished top right, own settings bottom right. The queued icon stays beside the progress
  // bar while the photo develops, since the job number is still set.
  if (info->job != 0 && !finished) icon(box.left + 1, box.top + 1, kQueuedIcon, 255);
  if (info->highlight > 0) icon(box.left + 1, box.bottom - 15, kChangedIcon, static_cast<BYTE>(info->highlight));
  if (finished) icon(box.right - 16, box.top + 1, info->progress == kProgressDone ? kDoneIcon : kFailedIcon, 255);
  if (info->settings_mark == kMarkOwnSettings) icon(box.right - 16, box.bottom - 15, kOwnSettingsIcon, 255);
}

// This neither repaints nor starts the timer. Paste and Spread call it per photo, then StartFade
// and one redraw for the whole strip.
void CRawListCtrl::MarkChanged(int index) {
  RawListItemInfo* info = Info(index);
  if (!info) return;
  info->highlight = 255;
  info->settings_mark = kMarkUnsettled;
}

// One timer serves all items. If it already runs, a newly marked photo simply joins in from 255.
void CRawListCtrl::StartFade() {
  if (!fade_timer_) fade_timer_ = SetTimer(kHighlightTimer, kHighlightTickMs, nullptr);
}

BOOL CRawListCtrl::FadeHighlights() {
  BOOL changed = FALSE;
  for (int i = 0; i < GetItemCount(); ++i) {
    // The data is read directly, because Info() would allocate marks for photos that have none.
    auto* info = static_cast<RawListItemInfo*>(GetItemData(i));
    if (!info || info->highlight <= 0) continue;
    info->highlight = FadeHighlight(info->highlight);
    changed = TRUE;
    RedrawItem(i);
  }
  // Paints at once, so the steps of the fade do not wait for the message queue to empty.
  if (changed) UpdateWindow();
  return changed;
}

LRESULT CRawListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_RBUTTONUP:
      OnContextMenu(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_TIMER:
      // Other timers are left to the base class.
      if (wParam != kHighlightTimer) break;
      // The tick that brings the last mark to 0 still counts as a change, so the timer stops one
      // tick later.
      if (!FadeHighlights()) {
        KillTimer(kHighlightTimer);
        fade_timer_ = 0;
      }
      return 0;
    case WM_DESTROY:
      // The timer has to be stopped while the window still exists. The message then goes on to the
      // base class.
      if (fade_timer_) KillTimer(kHighlightTimer);
      fade_timer_ = 0;
      break;
    default: break;
  }
  return CExtListCtrl::WindowProc(message, wParam, lParam);
}

}  // namespace kdrk
