// SPDX-License-Identifier: GPL-3.0-or-later
// The property sheet: a dialog of the dialog manager with a tab control, the button row and
// one child panel per page, made when the page first becomes active.
#include "platform/ui/property_sheet.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/core/src/api_guard.h"
#include "platform/ui/dialog/src/property_sheet_pages.h"
#include "platform/ui/keys.h"
#include "platform/ui/monitor.h"
#include "platform/ui/static_control.h"
#include "platform/ui/tab_control.h"
#include "platform/ui/user.h"
#include "platform/win/resource.h"

namespace kp::ui {

namespace {

// The least header: everything up to the callback.
constexpr DWORD kLeastHeaderSize = offsetof(PROPSHEETHEADERW, hbmWatermark);

// Layout in dialog units of the sheet's font.
constexpr int kMargin = 7;
// The button sizes become pixels through DialogUnits, so they follow the sheet's font.
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;
constexpr int kButtonGap = 4;

// The window stays null until EnsurePageWindow makes it. The handle belongs to the sheet, which
// destroys it in RemovePage or at WM_NCDESTROY.
struct Page {
  HPROPSHEETPAGE handle = nullptr;
  HWND window = nullptr;
};

// ShowSheet allocates the state and CreateSheet passes it through pending_state to SheetProc,
// which keeps it in DWLP_USER and deletes it at WM_NCDESTROY. After any call that may destroy the
// sheet, the state must not be touched until the window is known to exist.
struct SheetState {
  DWORD flags = 0;
  std::vector<Page> pages;
  // Index into pages and of the selected tab; -1 while no page is active. RemovePage has to shift
  // it when an earlier page goes.
  int current = -1;
  SIZE page_size{};
  // Where the pages sit in the sheet's client area.
  POINT page_origin{};
  // Windows of the pages that reported a change. Apply is enabled while the set is not empty.
  std::set<HWND> changed;
  // Set by a successful Apply or Finish and not cleared again, so a modal sheet that was applied
  // and then cancelled still returns 1.
  bool saved = false;
  // Closing sets this flag and leaves the window in place. The modal loop stops on it; the owner
  // of a modeless sheet sees it as a null answer to PSM_GETCURRENTPAGEHWND.
  bool ended = false;
  int start = 0;
  PFNPROPSHEETCALLBACK callback = nullptr;

  bool Wizard() const { return (flags & (PSH_WIZARD | PSH_WIZARD97)) != 0; }
  HWND CurrentWindow() const { return current >= 0 ? pages[static_cast<size_t>(current)].window : nullptr; }
};

// The state of the sheet being made, until its procedure first runs.
thread_local SheetState* pending_state = nullptr;

// Null before the sheet's procedure first runs and again after WM_NCDESTROY, so callers outside
// the procedure must check.
SheetState* StateOf(HWND sheet) { return reinterpret_cast<SheetState*>(GetWindowLongPtrW(sheet, DWLP_USER)); }

// Gives the page's answer. A page with no window answers 0, which callers read as consent, so
// pages the user never opened do not block Apply or Cancel.
LRESULT NotifyPage(HWND sheet, HWND page, UINT code, LPARAM param = 0) {
  if (page == nullptr || !IsWindow(page)) return 0;
  PSHNOTIFY notify{};
  notify.hdr.hwndFrom = sheet;
  notify.hdr.idFrom = 0;
  notify.hdr.code = code;
  notify.lParam = param;
  return SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
}

HWND Item(HWND sheet, int id) { return GetDlgItem(sheet, id); }

void ShowItem(HWND sheet, int id, bool show) {
  if (HWND item = Item(sheet, id)) ShowWindow(item, show ? SW_SHOWNA : SW_HIDE);
}

void EnableItem(HWND sheet, int id, bool enable) {
  if (HWND item = Item(sheet, id)) EnableWindow(item, enable ? TRUE : FALSE);
}

// Visibility is not checked: a hidden but enabled button counts as usable, which PressButton
// relies on.
bool IsUsable(HWND sheet, int id) {
  HWND item = Item(sheet, id);
  return item != nullptr && IsWindowEnabled(item);
}

// Takes a string or a string resource id packed into the pointer. Resource text is cut at 255
// characters, and a failed load leaves the zeroed buffer, so the result is empty.
std::wstring TextOrString(HINSTANCE instance, LPCWSTR text) {
  if (text == nullptr) return {};
  if (!IS_INTRESOURCE(text)) return text;
  wchar_t buffer[256] = {};
  LoadStringW(instance, LOWORD(reinterpret_cast<uintptr_t>(text)), buffer, 256);
  return buffer;
}

// ---- Pages ----

int IndexOfTemplateId(const SheetState& state, LRESULT id) {
  for (size_t i = 0; i < state.pages.size(); ++i) {
    // An id of 0 matches nothing, even if a page reports 0 as its template id.
    if (id != 0 && PageTemplateId(state.pages[i].handle) == id) return static_cast<int>(i);
  }
  return -1;
}

int IndexOfHandle(const SheetState& state, HPROPSHEETPAGE handle) {
  for (size_t i = 0; i < state.pages.size(); ++i) {
    if (state.pages[i].handle == handle) return static_cast<int>(i);
  }
  return -1;
}

// Makes the page's window on first use and places it in the area LayOut worked out, so LayOut must
// have run. The new window is not shown here; SetActivePage does that once the page accepts.
bool EnsurePageWindow(HWND sheet, SheetState& state, int index) {
  Page& page = state.pages[static_cast<size_t>(index)];
  if (page.window != nullptr) return true;
  // The page's own start-up code runs inside this call and may add pages, which can move the
  // vector's storage. The reference taken above must not be used afterwards.
  HWND window = CreatePageWindow(sheet, page.handle);
  if (window == nullptr) return false;
  // The state may have moved while the page initialised itself (PSM_ADDPAGE).
  state.pages[static_cast<size_t>(index)].window = window;
  // The page lies just above the tab control, which clips its siblings above it: the tabs'
  // painting then never covers the page.
  const HWND above_tabs = GetWindow(Item(sheet, ID_PSTABCONTROL), GW_HWNDPREV);
  SetWindowPos(window, above_tabs != nullptr ? above_tabs : HWND_TOP, state.page_origin.x, state.page_origin.y,
               state.page_size.cx, state.page_size.cy, SWP_NOACTIVATE);
  return true;
}

// The focus, when it was on the page just hidden, goes to the new page's first control.
void MoveFocusInto(HWND sheet, HWND page) {
  HWND focus = GetFocus();
  // A focused control that is no longer visible sat on the page just hidden. Focus on the tabs or
  // a visible button stays, so this must run after the old page is hidden.
  if (focus == nullptr || !IsChild(sheet, focus) || IsWindowVisible(focus)) return;
  HWND first = GetNextDlgTabItem(page, nullptr, FALSE);
  if (first != nullptr) SendMessageW(sheet, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(first), TRUE);
}

// Makes page `index` active: the current page may refuse to be left (PSN_KILLACTIVE) when
// `ask_current`; in a wizard the new page may send the sheet on (PSN_SETACTIVE answers -1 for
// the next page in `step`'s direction, or a template id).
bool SetActivePage(HWND sheet, SheetState& state, int index, int step, bool ask_current) {
  // PSN_KILLACTIVE comes before any other step, so a refusal leaves the tabs, the pages and
  // current as they were.
  if (ask_current && state.CurrentWindow() != nullptr && NotifyPage(sheet, state.CurrentWindow(), PSN_KILLACTIVE)) {
    return false;
  }
  // Each page is asked at most once; pages that keep sending the sheet on refuse it.
  bool accepted = false;
  // In a three-page wizard going forward from page 0, page 1 answering -1 moves index to 2. If
  // page 2 answers 0 it becomes active; if it answers -1 too, index 3 fails the range check and
  // page 0 remains current.
  for (size_t tries = 0; !accepted && tries < state.pages.size(); ++tries) {
    // Also catches the -1 that IndexOfTemplateId gives for an unknown id.
    if (index < 0 || index >= static_cast<int>(state.pages.size()) || !EnsurePageWindow(sheet, state, index)) {
      return false;
    }
    const LRESULT answer = NotifyPage(sheet, state.pages[static_cast<size_t>(index)].window, PSN_SETACTIVE);
    // The page may have destroyed the sheet while answering, and the state went with it.
    if (!IsWindow(sheet)) return false;
    // Just a wizard's pages can turn the activation down; in a tabbed sheet the answer is ignored.
    accepted = answer == 0 || !state.Wizard();
    if (!accepted) index = answer == -1 ? index + step : IndexOfTemplateId(state, answer);
  }
  if (!accepted) return false;
  HWND before = state.CurrentWindow();
  HWND after = state.pages[static_cast<size_t>(index)].window;
  state.current = index;
  // Keeps the tabs in step when the change came from a key, a message or a removed page and not
  // from a click.
  SendMessageW(Item(sheet, ID_PSTABCONTROL), TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
  // The new page shows before the old one hides, so the page area is not left bare between them.
  // Activating the current page again must not hide it, hence the comparison.
  ShowWindow(after, SW_SHOWNA);
  if (before != nullptr && before != after) ShowWindow(before, SW_HIDE);
  MoveFocusInto(sheet, after);
  return true;
}

// A change of page the user asks for by the tabs or the page keys.
bool SwitchPage(HWND sheet, SheetState& state, int index) {
  // Choosing the page already shown succeeds without any notification to it.
  if (index == state.current) return true;
  return SetActivePage(sheet, state, index, 1, true);
}

// ---- Buttons ----

void End(HWND sheet, SheetState& state) {
  // The window is not destroyed here: callers are often still inside a message of the sheet, and
  // RunModalSheet has yet to read saved.
  state.ended = true;
  if (!(state.flags & PSH_MODELESS)) PostMessageW(sheet, WM_NULL, 0, 0);  // wakes the modal loop
}

// PSN_APPLY to every page that exists, after the current one agreed to be left.
bool Apply(HWND sheet, SheetState& state, bool closing) {
  // The current page gets its chance to validate first; a refusal here means no page hears
  // PSN_APPLY.
  if (NotifyPage(sheet, state.CurrentWindow(), PSN_KILLACTIVE)) return false;
  for (size_t i = 0; i < state.pages.size(); ++i) {
    const LRESULT answer = NotifyPage(sheet, state.pages[i].window, PSN_APPLY, closing ? TRUE : FALSE);
    // PSNRET_INVALID brings the refusing page to the front without asking the current one;
    // PSNRET_INVALID_NOCHANGEPAGE leaves the view alone. Both stop the loop, so later pages are
    // not asked, while earlier ones have already applied.
    if (answer == PSNRET_INVALID) SetActivePage(sheet, state, static_cast<int>(i), 1, false);
    if (answer == PSNRET_INVALID || answer == PSNRET_INVALID_NOCHANGEPAGE) return false;
  }
  state.changed.clear();
  state.saved = true;
  HWND apply = Item(sheet, ID_APPLY_NOW);
  // The focus has to leave Apply before the button is disabled, or the keyboard would be stuck on
  // a disabled window.
  if (apply != nullptr && GetFocus() == apply) SendMessageW(sheet, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(sheet, IDOK)), TRUE);
  EnableItem(sheet, ID_APPLY_NOW, false);
  // The page that was left for the apply is active again.
  if (!closing) NotifyPage(sheet, state.CurrentWindow(), PSN_SETACTIVE);
  return true;
}

// The current page alone can veto. After that, each page that has a window hears PSN_RESET and the
// sheet ends.
void Cancel(HWND sheet, SheetState& state) {
  if (NotifyPage(sheet, state.CurrentWindow(), PSN_QUERYCANCEL)) return;
  for (const Page& page : state.pages) NotifyPage(sheet, page.window, PSN_RESET);
  End(sheet, state);
}

// Back and Next: the page may stay (-1) or name the page to go to.
void Travel(HWND sheet, SheetState& state, UINT code, int step) {
  const LRESULT answer = NotifyPage(sheet, state.CurrentWindow(), code);
  if (answer == -1) return;
  // From page 2, an answer of 0 to Back gives index 1. Other answers are looked up as template
  // ids, and an unknown one gives -1, which SetActivePage turns down.
  const int index = answer == 0 ? state.current + step : IndexOfTemplateId(state, answer);
  SetActivePage(sheet, state, index, step, true);
}

// Only the current page is asked, first to be left and then to finish; either refusal keeps the
// wizard open. The other pages get no notification.
void Finish(HWND sheet, SheetState& state) {
  if (NotifyPage(sheet, state.CurrentWindow(), PSN_KILLACTIVE)) return;
  if (NotifyPage(sheet, state.CurrentWindow(), PSN_WIZFINISH)) return;
  state.saved = true;
  End(sheet, state);
}

bool OnButton(HWND sheet, SheetState& state, int id) {
  // Once ended, the closing buttons are swallowed, so a second press cannot apply or cancel again
  // before the window goes.
  if (state.ended) return id == IDOK || id == IDCANCEL || id == ID_WIZFINISH;
  switch (id) {
    case IDOK:
      if (Apply(sheet, state, true)) End(sheet, state);
      return true;
    case IDCANCEL: Cancel(sheet, state); return true;
    case ID_APPLY_NOW: Apply(sheet, state, false); return true;
    case IDHELP: NotifyPage(sheet, state.CurrentWindow(), PSN_HELP); return true;
    case ID_WIZBACK: Travel(sheet, state, PSN_WIZBACK, -1); return true;
    case ID_WIZNEXT: Travel(sheet, state, PSN_WIZNEXT, 1); return true;
    case ID_WIZFINISH: Finish(sheet, state); return true;
    default: return false;
  }
}

// 0 stands for an unknown button, and PressButton refuses it.
int ButtonOf(WPARAM button) {
  switch (button) {
    case PSBTN_BACK: return ID_WIZBACK;
    case PSBTN_NEXT: return ID_WIZNEXT;
    case PSBTN_FINISH: return ID_WIZFINISH;
    case PSBTN_OK: return IDOK;
    case PSBTN_APPLYNOW: return ID_APPLY_NOW;
    case PSBTN_CANCEL: return IDCANCEL;
    case PSBTN_HELP: return IDHELP;
    default: return 0;
  }
}

// A disabled button is not pressed; a hidden one (a child sheet's) is.
BOOL PressButton(HWND sheet, WPARAM button) {
  const int id = ButtonOf(button);
  if (id == 0 || !IsUsable(sheet, id)) return FALSE;
  // Sent as the command a real click produces, so OnButton handles both alike, and the pages have
  // answered before this returns.
  SendMessageW(sheet, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(Item(sheet, id)));
  return TRUE;
}

void SetDefaultButton(HWND sheet, int id) { SendMessageW(sheet, DM_SETDEFID, static_cast<WPARAM>(id), 0); }

// Back and Next flags give Next as the default, with Finish hidden unless PSH_WIZARDHASFINISH is
// set. PSWIZB_FINISH alone swaps Next for an enabled Finish, which becomes the default.
// PSWIZB_DISABLEDFINISH shows Finish greyed and leaves the default button unchanged.
void SetWizardButtons(HWND sheet, const SheetState& state, DWORD buttons) {
  const bool finish = (buttons & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) != 0;
  const bool has_finish = (state.flags & PSH_WIZARDHASFINISH) != 0;
  EnableItem(sheet, ID_WIZBACK, (buttons & PSWIZB_BACK) != 0);
  EnableItem(sheet, ID_WIZNEXT, (buttons & PSWIZB_NEXT) != 0);
  ShowItem(sheet, ID_WIZNEXT, has_finish || !finish);
  ShowItem(sheet, ID_WIZFINISH, has_finish || finish);
  EnableItem(sheet, ID_WIZFINISH, has_finish || (buttons & PSWIZB_FINISH) != 0);
  // Next wins the default when both buttons are available.
  if (buttons & PSWIZB_NEXT) {
    SetDefaultButton(sheet, ID_WIZNEXT);
  } else if (IsUsable(sheet, ID_WIZFINISH) && IsWindowVisible(Item(sheet, ID_WIZFINISH))) {
    SetDefaultButton(sheet, ID_WIZFINISH);
  }
}

// For the last step of a wizard: Back and Next disappear and Finish carries the given text. A null
// text leaves the button without a caption.
void SetFinishText(HWND sheet, LPCWSTR text) {
  SetWindowTextW(Item(sheet, ID_WIZFINISH), text != nullptr ? text : L"");
  ShowItem(sheet, ID_WIZBACK, false);
  ShowItem(sheet, ID_WIZNEXT, false);
  ShowItem(sheet, ID_WIZFINISH, true);
  EnableItem(sheet, ID_WIZFINISH, true);
  SetDefaultButton(sheet, ID_WIZFINISH);
}

// ---- Keys ----

// Ctrl+Tab, Ctrl+Page Down and their reverses switch the pages of a tabbed sheet.
bool HandlePageKey(HWND sheet, SheetState& state, const MSG& msg) {
  // GetKeyState sets the sign bit while a key is held, so a value of 0 or more means Ctrl is up.
  if (msg.message != WM_KEYDOWN || state.Wizard() || state.pages.empty() || GetKeyState(VK_CONTROL) >= 0) {
    return false;
  }
  int step = 0;
  if (msg.wParam == VK_TAB) step = GetKeyState(VK_SHIFT) < 0 ? -1 : 1;
  if (msg.wParam == VK_NEXT) step = 1;
  if (msg.wParam == VK_PRIOR) step = -1;
  if (step == 0) return false;
  const int count = static_cast<int>(state.pages.size());
  // Adding count keeps the sum from going negative: with three pages, going back from page 0 gives
  // (0 - 1 + 3) % 3 = 2. With no active page the step counts from page 0. The key is consumed even
  // when the page refuses to be left.
  SwitchPage(sheet, state, (std::max(state.current, 0) + step + count) % count);
  return true;
}

BOOL IsSheetMessage(HWND sheet, SheetState& state, MSG* msg) {
  if (msg == nullptr) return FALSE;
  // Messages for windows outside the sheet go back to the message loop undisturbed.
  if (msg->hwnd != sheet && !IsChild(sheet, msg->hwnd)) return FALSE;
  // Must come before IsDialogMessageW, which treats Tab as a move between controls.
  if (HandlePageKey(sheet, state, *msg)) return TRUE;
  // A child sheet leaves the keyboard interface to the dialog it sits in.
  if (GetWindowLongW(sheet, GWL_STYLE) & WS_CHILD) return FALSE;
  return IsDialogMessageW(sheet, msg);
}

// ---- Adding pages ----

// The new page becomes active when it is the only one.
BOOL AddPage(HWND sheet, SheetState& state, HPROPSHEETPAGE handle, bool activate = true) {
  if (handle == nullptr || !PageSpec(handle)) return FALSE;  // a page that could never be shown
  state.pages.push_back(Page{handle, nullptr});
  // A local copy, because TCITEMW takes a pointer to writable text that must last through the send
  // below.
  std::wstring title = PageTitle(handle);
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  item.pszText = title.data();
  // The page is already in the list, so size - 1 is its index. Tab and page indexes have to stay
  // equal, since SetActivePage and OnTabNotify use one for the other.
  SendMessageW(Item(sheet, ID_PSTABCONTROL), TCM_INSERTITEMW, state.pages.size() - 1, reinterpret_cast<LPARAM>(&item));
  // Initialise passes false so that it can add all pages before it picks the start page.
  if (activate && state.current < 0) SetActivePage(sheet, state, static_cast<int>(state.pages.size()) - 1, 1, false);
  return TRUE;
}

// Removes the page by its handle (first) or index, destroying its window and its handle. The
// active page when removed hands over to its predecessor, or to the new first page.
BOOL RemovePage(HWND sheet, SheetState& state, int index, HPROPSHEETPAGE handle) {
  if (handle != nullptr) index = IndexOfHandle(state, handle);
  if (index < 0 || index >= static_cast<int>(state.pages.size())) return FALSE;
  // A copy, since erasing the entry would leave a reference pointing at another page or past the
  // end.
  const Page removed = state.pages[static_cast<size_t>(index)];
  const bool wasCurrent = index == state.current;
  // The list, the tab and current are brought into agreement before the window is destroyed, so
  // messages sent during its destruction meet a consistent state.
  state.pages.erase(state.pages.begin() + index);
  SendMessageW(Item(sheet, ID_PSTABCONTROL), TCM_DELETEITEM, static_cast<WPARAM>(index), 0);
  // With page 2 active, removing page 0 makes current 1, which is still the same page.
  if (index < state.current) --state.current;
  // Cleared so that SetActivePage does not take the page now at this index for the old one and
  // hide it.
  if (wasCurrent) state.current = -1;
  if (removed.window != nullptr) DestroyWindow(removed.window);
  DestroyPropertySheetPage(removed.handle);
  // Removing active page 2 activates page 1; removing active page 0 activates the page that moved
  // into its place. With no pages left, current stays -1.
  if (wasCurrent && !state.pages.empty()) SetActivePage(sheet, state, index > 0 ? index - 1 : 0, 1, false);
  return TRUE;
}

// ---- Layout ----

SIZE DialogUnits(HWND sheet, int cx, int cy) {
  RECT rect{0, 0, cx, cy};
  MapDialogRect(sheet, &rect);
  return SIZE{rect.right, rect.bottom};
}

// Works from the right edge to the left, so ids are listed in reading order. With right at 200,
// buttons 75 wide and a gap of 6, the last one starts at 125 and the one before it at 44. Hidden
// buttons take no space.
void PlaceButtons(HWND sheet, const std::vector<int>& ids, int right, int top) {
  const SIZE button = DialogUnits(sheet, kButtonWidth, kButtonHeight);
  const int gap = DialogUnits(sheet, kButtonGap, 0).cx;
  int x = right;
  for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
    HWND item = Item(sheet, *it);
    // Reads the button's own style bit. IsWindowVisible would also require the sheet to be
    // visible, and a modal sheet is still hidden during layout.
    if (item == nullptr || !(GetWindowLongW(item, GWL_STYLE) & WS_VISIBLE)) continue;
    x -= button.cx;
    SetWindowPos(item, nullptr, x, top, button.cx, button.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    x -= gap;
  }
}

// A wizard's Next and Finish take turns at one place: the one hidden at the layout takes the
// place of the one shown, so that it has a size when it shows.
void ShareNextAndFinishPlace(HWND sheet) {
  const HWND next = Item(sheet, ID_WIZNEXT);
  const HWND finish = Item(sheet, ID_WIZFINISH);
  if (next == nullptr || finish == nullptr) return;
  const bool nextShown = (GetWindowLongW(next, GWL_STYLE) & WS_VISIBLE) != 0;
  const bool finishShown = (GetWindowLongW(finish, GWL_STYLE) & WS_VISIBLE) != 0;
  // When both show, each already has its own place; when neither shows, there is no place to copy.
  if (nextShown == finishShown) return;
  RECT place{};
  GetWindowRect(nextShown ? next : finish, &place);
  // The rectangle is in screen coordinates, while a child window is positioned in its parent's
  // client coordinates.
  MapWindowPoints(nullptr, sheet, reinterpret_cast<POINT*>(&place), 2);
  SetWindowPos(nextShown ? finish : next, nullptr, place.left, place.top, place.right - place.left,
               place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Without an owner, the work area of the sheet's monitor is used. For an owner from x 100 to 500
// and a sheet 300 wide, x is 100 + (400 - 300) / 2 = 150. Negative results become 0.
void CentreOnOwner(HWND sheet, HWND owner) {
  RECT window{};
  GetWindowRect(sheet, &window);
  RECT area{};
  if (owner != nullptr) {
    GetWindowRect(owner, &area);
  } else {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    GetMonitorInfoW(MonitorFromWindow(sheet, MONITOR_DEFAULTTOPRIMARY), &info);
    area = info.rcWork;
  }
  const int x = area.left + (area.right - area.left - (window.right - window.left)) / 2;
  const int y = area.top + (area.bottom - area.top - (window.bottom - window.top)) / 2;
  SetWindowPos(sheet, nullptr, std::max(0, x), std::max(0, y), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Tabs round the largest page, the button row below (none in a child sheet), and the sheet
// sized round them.
void LayOut(HWND sheet, SheetState& state) {
  // The largest width and the largest height are taken separately, so they may come from different
  // pages. Each page window is later given this common size.
  for (const Page& page : state.pages) {
    const SIZE size = PageSize(page.handle);
    state.page_size.cx = std::max(state.page_size.cx, size.cx);
    state.page_size.cy = std::max(state.page_size.cy, size.cy);
  }
  const bool child = (GetWindowLongW(sheet, GWL_STYLE) & WS_CHILD) != 0;
  const SIZE margin = child ? SIZE{} : DialogUnits(sheet, kMargin, kMargin);
  HWND tab = Item(sheet, ID_PSTABCONTROL);
  RECT frame{0, 0, state.page_size.cx, state.page_size.cy};
  // TCM_ADJUSTRECT with TRUE grows the page area to the whole tab control, so left and top become
  // negative. A wizard shows no tabs and keeps the plain page area.
  if (!state.Wizard()) SendMessageW(tab, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&frame));
  const SIZE tab_size{frame.right - frame.left, frame.bottom - frame.top};
  SetWindowPos(tab, nullptr, margin.cx, margin.cy, tab_size.cx, tab_size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  // Subtracting the negative edges moves the pages inside the tab frame: a margin of 10 and a left
  // edge of -4 give x = 14.
  state.page_origin = POINT{margin.cx - frame.left, margin.cy - frame.top};
  int width = margin.cx * 2 + tab_size.cx;
  int height = margin.cy + tab_size.cy;
  if (!child) {
    const SIZE button = DialogUnits(sheet, kButtonWidth, kButtonHeight);
    if (state.Wizard()) {
      SetWindowPos(Item(sheet, ID_PSSEPARATOR), nullptr, 0, height + margin.cy / 2, width, 2,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    }
    height += margin.cy;
    // Depends on SetUpButtons having decided which buttons show, because hidden ones are skipped.
    PlaceButtons(sheet, {ID_WIZBACK, ID_WIZNEXT, ID_WIZFINISH, IDOK, IDCANCEL, ID_APPLY_NOW, IDHELP},
                 width - margin.cx, height);
    if (state.Wizard()) ShareNextAndFinishPlace(sheet);
    height += button.cy + margin.cy;
  }
  // Up to here the sizes are for the client area; the caption and borders are added now.
  RECT outer{0, 0, width, height};
  AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongW(sheet, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongW(sheet, GWL_EXSTYLE)));
  SetWindowPos(sheet, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (!child) CentreOnOwner(sheet, GetWindow(sheet, GW_OWNER));
}

// The buttons a sheet shows: a child sheet none, a wizard its own, a tabbed sheet OK, Cancel
// and, unless PSH_NOAPPLYNOW, Apply (disabled until a page reports a change).
void SetUpButtons(HWND sheet, const SheetState& state) {
  const bool child = (GetWindowLongW(sheet, GWL_STYLE) & WS_CHILD) != 0;
  const bool wizard = state.Wizard();
  for (int id : {IDOK, ID_APPLY_NOW}) ShowItem(sheet, id, !child && !wizard);
  ShowItem(sheet, IDCANCEL, !child);
  for (int id : {ID_WIZBACK, ID_WIZNEXT, ID_WIZFINISH, ID_PSSEPARATOR}) ShowItem(sheet, id, !child && wizard);
  // Overrides the loop above, which also showed Apply when PSH_NOAPPLYNOW is set.
  ShowItem(sheet, ID_APPLY_NOW, !child && !wizard && !(state.flags & PSH_NOAPPLYNOW));
  ShowItem(sheet, IDHELP, !child && (state.flags & PSH_HASHELP));
  ShowItem(sheet, ID_PSTABCONTROL, !wizard);
  EnableItem(sheet, ID_APPLY_NOW, false);
  if (wizard) SetWizardButtons(sheet, state, PSWIZB_BACK | PSWIZB_NEXT);
}

// The start page becomes active (the first when there is no such page) and takes the focus,
// unless the sheet is a child of another dialog.
void Initialise(HWND sheet, SheetState& state) {
  // The order is fixed: the layout needs to know which buttons show, and page windows need the
  // page area the layout computes.
  SetUpButtons(sheet, state);
  LayOut(sheet, state);
  // The pages had to be in the list for LayOut to measure them. They are now added again through
  // AddPage, which gives each its tab and turns away any without a usable template; the start
  // index is therefore checked against the new count.
  std::vector<Page> pages = std::move(state.pages);
  state.pages.clear();
  for (const Page& page : pages) AddPage(sheet, state, page.handle, false);
  const int count = static_cast<int>(state.pages.size());
  // On failure current stays -1, which CreateSheet takes as a sheet that cannot be shown.
  if (!SetActivePage(sheet, state, state.start >= 0 && state.start < count ? state.start : 0, 1, false)) return;
  if (!(GetWindowLongW(sheet, GWL_STYLE) & WS_CHILD)) {
    // A page without a control that takes the focus leaves it to OK.
    HWND first = GetNextDlgTabItem(state.CurrentWindow(), nullptr, FALSE);
    SendMessageW(sheet, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(first != nullptr ? first : Item(sheet, IDOK)), TRUE);
  }
  if (state.callback != nullptr) state.callback(sheet, PSCB_INITIALIZED, 0);
}

// ---- Messages ----

bool Answer(HWND sheet, LRESULT result) {
  // A dialog procedure returns a message's result through DWLP_MSGRESULT together with TRUE;
  // returning the value itself would not reach the sender.
  SetWindowLongPtrW(sheet, DWLP_MSGRESULT, result);
  return true;
}

bool OnTabNotify(HWND sheet, SheetState& state, const NMHDR& header) {
  if (header.idFrom != static_cast<UINT_PTR>(ID_PSTABCONTROL)) return false;
  if (header.code == TCN_SELCHANGING) {
    // TRUE tells the tab control to stay on its present tab.
    return Answer(sheet, NotifyPage(sheet, state.CurrentWindow(), PSN_KILLACTIVE) != 0 ? TRUE : FALSE);
  }
  if (header.code == TCN_SELCHANGE) {
    const auto index = static_cast<int>(SendMessageW(header.hwndFrom, TCM_GETCURSEL, 0, 0));
    // The current page already agreed to be left at TCN_SELCHANGING, so it is not asked a second
    // time.
    if (!SetActivePage(sheet, state, index, 1, false)) {
      // The tab control has already moved its selection, so it is set back to the page still
      // shown.
      SendMessageW(header.hwndFrom, TCM_SETCURSEL, static_cast<WPARAM>(state.current), 0);
    }
    return Answer(sheet, 0);
  }
  return false;
}

// Keeps a set, not a count: a page that reports a change three times needs one PSM_UNCHANGED to
// withdraw it.
void MarkChanged(HWND sheet, SheetState& state, HWND page, bool changed) {
  if (changed) {
    state.changed.insert(page);
  } else {
    state.changed.erase(page);
  }
  EnableItem(sheet, ID_APPLY_NOW, !state.changed.empty());
}

bool OnSheetMessage(HWND sheet, SheetState& state, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case PSM_SETCURSEL: {
      const auto handle = reinterpret_cast<HPROPSHEETPAGE>(lParam);
      // A page handle takes precedence over the index. An unknown handle becomes -1, which
      // SetActivePage refuses.
      const int index = handle != nullptr ? IndexOfHandle(state, handle) : static_cast<int>(wParam);
      return Answer(sheet, SetActivePage(sheet, state, index, 1, true) ? TRUE : FALSE);
    }
    case PSM_ADDPAGE: return Answer(sheet, AddPage(sheet, state, reinterpret_cast<HPROPSHEETPAGE>(lParam)));
    case PSM_REMOVEPAGE:
      return Answer(sheet, RemovePage(sheet, state, static_cast<int>(wParam), reinterpret_cast<HPROPSHEETPAGE>(lParam)));
    case PSM_CHANGED: MarkChanged(sheet, state, reinterpret_cast<HWND>(wParam), true); return Answer(sheet, 0);
    case PSM_UNCHANGED: MarkChanged(sheet, state, reinterpret_cast<HWND>(wParam), false); return Answer(sheet, 0);
    case PSM_SETWIZBUTTONS: SetWizardButtons(sheet, state, static_cast<DWORD>(lParam)); return Answer(sheet, 0);
    case PSM_PRESSBUTTON: return Answer(sheet, PressButton(sheet, wParam));
    case PSM_GETTABCONTROL: return Answer(sheet, reinterpret_cast<LRESULT>(Item(sheet, ID_PSTABCONTROL)));
    case PSM_ISDIALOGMESSAGE: return Answer(sheet, IsSheetMessage(sheet, state, reinterpret_cast<MSG*>(lParam)));
    case PSM_GETCURRENTPAGEHWND:
      // Null after the end tells the owner of a modeless sheet that it is time to destroy it.
      return Answer(sheet, state.ended ? 0 : reinterpret_cast<LRESULT>(state.CurrentWindow()));
    case PSM_SETFINISHTEXTW: SetFinishText(sheet, reinterpret_cast<LPCWSTR>(lParam)); return Answer(sheet, 0);
    default: return false;
  }
}

// The first message takes the state out of pending_state, since messages arrive before
// WM_INITDIALOG. Emptying the variable at once lets a page create another sheet on this thread
// without the two states mixing.
INT_PTR SheetProc(HWND sheet, UINT message, WPARAM wParam, LPARAM lParam) {
  SheetState* state = StateOf(sheet);
  if (state == nullptr && pending_state != nullptr) {
    state = std::exchange(pending_state, nullptr);
    SetWindowLongPtrW(sheet, DWLP_USER, reinterpret_cast<LONG_PTR>(state));
  }
  if (state == nullptr) return FALSE;
  switch (message) {
    case WM_INITDIALOG:
      Initialise(sheet, *state);
      // FALSE keeps the dialog manager from moving the focus that Initialise has set.
      return FALSE;
    case WM_COMMAND: return OnButton(sheet, *state, LOWORD(wParam)) ? TRUE : FALSE;
    case WM_NOTIFY: return OnTabNotify(sheet, *state, *reinterpret_cast<const NMHDR*>(lParam)) ? TRUE : FALSE;
    // The sheet's last message: the page windows, its children, are gone by now, so their handles
    // can be destroyed. DWLP_USER is cleared before the delete so that StateOf gives null from
    // then on.
    case WM_NCDESTROY:
      for (const Page& page : state->pages) DestroyPropertySheetPage(page.handle);
      SetWindowLongPtrW(sheet, DWLP_USER, 0);
      delete state;
      return FALSE;
    default: return OnSheetMessage(sheet, *state, message, wParam, lParam) ? TRUE : FALSE;
  }
}

// ---- Creation ----

DialogItemSpec Button(const wchar_t* text, int id, DWORD style = BS_PUSHBUTTON) {
  // The position and the size of 1 are provisional; LayOut sets the real ones for the buttons that
  // show.
  return DialogItem(WC_BUTTONW, text, static_cast<DWORD>(id), style | WS_TABSTOP, 0, 0, 1, 1);
}

DialogSpec SheetSpec(const PROPSHEETHEADERW& header) {
  DialogSpec spec;
  spec.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_3DLOOK | DS_SETFONT | WS_CLIPCHILDREN;
  // A modeless sheet is visible from the start. A modal one waits for SheetIdle.
  if (header.dwFlags & PSH_MODELESS) spec.style |= WS_VISIBLE;
  if (!(header.dwFlags & PSH_NOCONTEXTHELP) && !(header.dwFlags & (PSH_WIZARD | PSH_WIZARD97))) {
    spec.style |= DS_CONTEXTHELP;
  }
  spec.title = TextOrString(header.hInstance, header.pszCaption);
  if ((header.dwFlags & PSH_PROPTITLE) && !spec.title.empty()) spec.title += L" Properties";
  // Each sheet gets the full set of controls, and SetUpButtons hides those that do not apply. The
  // order here is also the order in which the Tab key visits them.
  spec.items = {
      DialogItem(WC_TABCONTROLW, L"", ID_PSTABCONTROL, WS_TABSTOP | WS_CLIPSIBLINGS, 0, 0, 1, 1),
      DialogItem(WC_STATICW, L"", ID_PSSEPARATOR, SS_ETCHEDHORZ, 0, 0, 1, 1),
      Button(L"< &Back", ID_WIZBACK),
      Button(L"&Next >", ID_WIZNEXT),
      Button(L"Finish", ID_WIZFINISH),
      Button(L"OK", IDOK, BS_DEFPUSHBUTTON),
      Button(L"Cancel", IDCANCEL),
      Button(L"&Apply", ID_APPLY_NOW),
      Button(L"Help", IDHELP),
  };
  return spec;
}

// The pages the header gives, as handles the sheet owns; empty when one cannot be made.
std::vector<Page> HeaderPages(const PROPSHEETHEADERW& header) {
  std::vector<Page> pages;
  // Walked as bytes because each record gives its own length in dwSize, which need not equal
  // sizeof(PROPSHEETPAGEW).
  auto record = reinterpret_cast<const std::byte*>(header.ppsp);
  for (UINT i = 0; i < header.nPages; ++i) {
    HPROPSHEETPAGE handle = nullptr;
    if (header.dwFlags & PSH_PROPSHEETPAGE) {
      const auto* page = reinterpret_cast<const PROPSHEETPAGEW*>(record);
      handle = CreatePropertySheetPageW(page);
      if (page != nullptr) record += page->dwSize;
    } else {
      handle = header.phpage != nullptr ? header.phpage[i] : nullptr;
    }
    // One bad page fails the whole sheet. Handles created in this function are destroyed; handles
    // the caller supplied are left alone.
    if (handle == nullptr) {
      for (const Page& made : pages) {
        if (header.dwFlags & PSH_PROPSHEETPAGE) DestroyPropertySheetPage(made.handle);
      }
      return {};
    }
    pages.push_back(Page{handle, nullptr});
  }
  return pages;
}

int StartPage(const PROPSHEETHEADERW& header, const std::vector<Page>& pages) {
  // Not range-checked here. Initialise falls back to page 0 for an index that is too large or that
  // turns negative in the cast.
  if (!(header.dwFlags & PSH_USEPSTARTPAGE)) return static_cast<int>(header.nStartPage);
  const std::wstring wanted = TextOrString(header.hInstance, header.pStartPage);
  for (size_t i = 0; i < pages.size(); ++i) {
    // The first page with the wanted title wins; when none matches, the sheet starts at page 0.
    if (PageTitle(pages[i].handle) == wanted) return static_cast<int>(i);
  }
  return 0;
}

HWND CreateSheet(const PROPSHEETHEADERW& header, std::unique_ptr<SheetState> state) {
  // Reads the pages from the state, so it has to come before the state is released to the window.
  state->start = StartPage(header, state->pages);
  std::vector<std::byte> bytes = DialogTemplateBytes(SheetSpec(header));
  // The callback receives the finished template bytes before the dialog is built from them, so
  // edits it makes there take effect.
  if (state->callback != nullptr) state->callback(nullptr, PSCB_PRECREATE, reinterpret_cast<LPARAM>(bytes.data()));
  // From here the window owns the state: SheetProc adopts it with its first message and frees it
  // at WM_NCDESTROY.
  SheetState* raw = state.release();
  pending_state = raw;
  // The creation parameter is the caller's header, which names the sheet to hooks that wait
  // for its window.
  HWND sheet = CreateDialogIndirectParamW(header.hInstance, reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()),
                                          header.hwndParent, &SheetProc, reinterpret_cast<LPARAM>(&header));
  if (pending_state == raw) {  // the procedure never ran: nobody owns the state
    pending_state = nullptr;
    for (const Page& page : raw->pages) DestroyPropertySheetPage(page.handle);
    delete raw;
    return nullptr;
  }
  // Has to be tested before raw is read: the procedure ran, so a failed creation may already have
  // freed the state.
  if (sheet == nullptr) return nullptr;
  if (raw->current < 0) {  // no page could be shown
    // Destroying the window also frees the state and the pages, through WM_NCDESTROY.
    DestroyWindow(sheet);
    return nullptr;
  }
  return sheet;
}

// Context shared by the three callbacks of the modal loop. It sits on RunModalSheet's stack and
// lasts as long as the loop.
struct ModalSheet {
  HWND sheet;
  HWND owner;
  bool shown = false;
};

// A page may destroy the sheet outright, so a missing window or state counts as ended too.
bool SheetEnded(void* context) {
  HWND sheet = static_cast<ModalSheet*>(context)->sheet;
  return !IsWindow(sheet) || StateOf(sheet) == nullptr || StateOf(sheet)->ended;
}

bool SheetFilter(MSG& msg, void* context) {
  // Uses the message a caller with a modeless sheet would send from its own loop, so both kinds
  // handle keys through IsSheetMessage.
  HWND sheet = static_cast<ModalSheet*>(context)->sheet;
  return SendMessageW(sheet, PSM_ISDIALOGMESSAGE, 0, reinterpret_cast<LPARAM>(&msg)) != 0;
}

// The sheet appears the first time its queue runs empty; the owner hears of every idle turn.
void SheetIdle(void* context) {
  auto& modal = *static_cast<ModalSheet*>(context);
  // The sheet may have ended before it was ever shown; it must not appear then.
  if (SheetEnded(context)) return;
  if (!modal.shown) {
    modal.shown = true;
    // Shown in the state it was given: a sheet that restored itself maximised stays so.
    ShowWindow(modal.sheet, SW_SHOW);
  }
  if (modal.owner != nullptr) {
    SendMessageW(modal.owner, WM_ENTERIDLE, MSGF_DIALOGBOX, reinterpret_cast<LPARAM>(modal.sheet));
  }
}

INT_PTR RunModalSheet(HWND sheet, HWND owner) {
  // Only an owner disabled here is enabled again later. One that was already disabled is
  // forgotten, and so gets no WM_ENTERIDLE either.
  if (owner != nullptr && IsWindowEnabled(owner)) {
    EnableWindow(owner, FALSE);
  } else {
    owner = nullptr;
  }
  ModalSheet modal{sheet, owner};
  ModalLoop loop;
  loop.msgf_code = MSGF_DIALOGBOX;
  loop.done = SheetEnded;
  loop.filter = SheetFilter;
  loop.idle = SheetIdle;
  loop.context = &modal;
  RunModalLoop(loop);
  // The result must be read before DestroyWindow, which frees the state.
  const SheetState* state = IsWindow(sheet) ? StateOf(sheet) : nullptr;
  const INT_PTR result = state != nullptr && state->saved ? 1 : 0;
  // The owner is enabled before the sheet goes; otherwise the system could not activate it and
  // would turn to some other window.
  if (owner != nullptr) EnableWindow(owner, TRUE);
  if (IsWindow(sheet)) DestroyWindow(sheet);
  return result;
}

// Returns -1 on failure, the window handle for a modeless sheet, and for a modal one 1 when
// something was saved, else 0.
INT_PTR ShowSheet(const PROPSHEETHEADERW& header) {
  // The size is checked first, so a shorter header is rejected before its later fields are read.
  // The flag decides which of the two page arrays has to be present.
  if (header.dwSize < kLeastHeaderSize || header.nPages == 0 ||
      (header.dwFlags & PSH_PROPSHEETPAGE ? header.ppsp == nullptr : header.phpage == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  auto state = std::make_unique<SheetState>();
  state->flags = header.dwFlags;
  state->callback = (header.dwFlags & PSH_USECALLBACK) ? header.pfnCallback : nullptr;
  state->pages = HeaderPages(header);
  if (state->pages.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  // The parent may be a control inside a window; the top-level window is the one to disable.
  HWND owner = header.hwndParent != nullptr ? GetAncestor(header.hwndParent, GA_ROOT) : nullptr;
  HWND sheet = CreateSheet(header, std::move(state));
  if (sheet == nullptr) return -1;
  if (header.dwFlags & PSH_MODELESS) return reinterpret_cast<INT_PTR>(sheet);
  // A child sheet sits inside its owner, so disabling the owner would block the sheet's own input.
  return RunModalSheet(sheet, (GetWindowLongW(sheet, GWL_STYLE) & WS_CHILD) ? nullptr : owner);
}

}  // namespace

}  // namespace kp::ui

INT_PTR PropertySheetW(LPCPROPSHEETHEADERW header) {
  return kp::ui::RunGuarded<INT_PTR>(-1, [&]() -> INT_PTR {
    if (header == nullptr) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return -1;
    }
    return kp::ui::ShowSheet(*header);
  });
}
