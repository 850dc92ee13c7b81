// SPDX-License-Identifier: GPL-3.0-or-later
// The small menus a right click on a cell's rating or colour label opens: the chosen value is
// written into the entry's file, and only when it differs from the one it holds.
#include <cwchar>
#include <string>

#include "kba/kim_info.h"
#include "klu/browser/browser_frame.h"
#include "klu/browser/items/browser_item.h"
#include "klu/browser/photo_edits/rating_label_edits.h"
#include "klu/browser/plugins/file_loop_prompts.h"
#include "klu/browser/plugins/per_file_loop.h"
#include "klu/browser/thumbs/thumb_ctrl.h"
#include "klu/controls/menus/ext_menu.h"
#include "klu/shell/files/file_access.h"
#include "klu/shell/menus/run_time_submenus.h"
#include "platform/ui/menu.h"

namespace klu::browser {

namespace {

// The item object without reading its file.
constexpr uint32_t kItemWithoutReading = 0x80000000u;
// The rating menu: commands 1 to 5 set that rating, 6 ("-") clears it.
constexpr UINT kRatingClearCommand = 6;
constexpr UINT kMenuFlags = TPM_RETURNCMD | TPM_RIGHTBUTTON;

// The item may take a metadata change: its file can be read (asking on access errors) and,
// when it is read-only, the user agrees to change it all the same.
bool CheckItemWritable(IKdaItem* item, HWND window, IPerFileLoopPrompts& loop) {
  uint32_t state = kSingleAccess;
  TryItemAccess(window, item, &state);
  const uint32_t outcome = state & kAccessOutcomeMask;
  if (outcome != 0 && outcome != kAccessRetried) return false;
  wchar_t path[MAX_PATH] = {};
  if (FAILED(item->GetFilePath(path, MAX_PATH)) || !IsReadOnlyFile(path)) return true;
  return loop.AskReadOnly(path, false, nullptr) == IDYES;
}

// A popup menu destroyed with its scope.
class PopupMenu {
 public:
  PopupMenu() : menu_(CreatePopupMenu()) {}
  ~PopupMenu() { DestroyMenu(menu_); }
  PopupMenu(const PopupMenu&) = delete;
  PopupMenu& operator=(const PopupMenu&) = delete;
  HMENU get() const { return menu_; }

 private:
  HMENU menu_;
};

}  // namespace

POINT CKluBrowserItem::ScreenPoint(int x, int y, KDAITEM entry) const {
  POINT screen{x, y};
  control->ConvertPoint(&screen, kThumbSpaceItem, kThumbSpaceScreen, entry);
  return screen;
}

int CKluBrowserItem::OnRButtonUp(UINT /*keys*/, int x, int y, KDAITEM entry, BOOL /*selected*/,
                                 BOOL /*focus_at_press*/, HWND window) {
  if (!control || !control->GetBrowser()) return 0;
  const kp::ComPtr<IKdaItem> item = ItemObject(entry, kItemWithoutReading);
  if (!item) return 0;
  switch (HitTestPart(x, y, item.Get())) {
    case kPartRating: return ShowRatingMenu(item.Get(), x, y, entry, window);
    case kPartColorLabel: return ShowLabelMenu(item.Get(), x, y, entry, window);
    default: return 0;
  }
}

int CKluBrowserItem::ShowRatingMenu(IKdaItem* item, int x, int y, KDAITEM entry, HWND window) {
  CBrowserFileLoopPrompts loop(control->GetBrowser(), 0, 0);
  if (!CheckItemWritable(item, window, loop)) return 0;
  int32_t rating = 0;
  if (FAILED(item->GetRating(&rating, FALSE))) rating = 0;
  PopupMenu menu;
  for (UINT command = 1; command <= kRatingClearCommand; ++command) {
    const bool current = command == kRatingClearCommand ? rating == 0 : static_cast<int32_t>(command) == rating;
    const std::wstring text = command == kRatingClearCommand ? L"-" : std::to_wstring(command);
    AppendMenuW(menu.get(), MF_STRING | (current ? MF_CHECKED : 0), command, text.c_str());
  }
  const POINT screen = ScreenPoint(x, y, entry);
  const UINT chosen = ExtTrackPopupMenu(menu.get(), kMenuFlags, screen.x, screen.y, 0, window, nullptr, TRUE);
  const int value = chosen == kRatingClearCommand ? 0 : static_cast<int>(chosen);
  if (chosen != 0 && value != rating) {
    KluWriteRating({item}, value, KluBrowserSelectionEditPrompts(loop, window).askFailure);
  }
  return 1;
}

int CKluBrowserItem::ShowLabelMenu(IKdaItem* item, int x, int y, KDAITEM entry, HWND window) {
  CBrowserFileLoopPrompts loop(control->GetBrowser(), 0, 0);
  if (!CheckItemWritable(item, window, loop)) return 0;
  wchar_t current[256] = {};
  if (FAILED(item->GetLabel(current, 255, FALSE))) current[0] = 0;
  sLabelInfo table[kInfoMaxLabels] = {};
  int count = kInfoMaxLabels;
  if (!KimInfoGetLabelInfo(&count, table)) count = 0;
  PopupMenu menu;
  AppendMenuW(menu.get(), MF_STRING, ID_COLOR_LABEL_PLACEHOLDER, L"");
  FillColorLabelMenu(menu.get());
  for (int i = 0; i < count; ++i) {
    if (table[i].name[0] && wcscasecmp(table[i].name, current) == 0)
      CheckMenuItem(menu.get(), ID_COLOR_LABEL_FIRST + static_cast<UINT>(i), MF_BYCOMMAND | MF_CHECKED);
  }
  const POINT screen = ScreenPoint(x, y, entry);
  const UINT chosen = ExtTrackPopupMenu(menu.get(), kMenuFlags, screen.x, screen.y, 0, window, nullptr, TRUE);
  std::wstring label;
  // The write skips a label that differs from the stored one only in case.
  if (KluLabelOfCommand(chosen, table, count, label) && wcscasecmp(label.c_str(), current) != 0) {
    KluWriteLabel({item}, label, KluBrowserSelectionEditPrompts(loop, window).askFailure);
  }
  return 1;
}

}  // namespace klu::browser
