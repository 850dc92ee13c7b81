// SPDX-License-Identifier: GPL-3.0-or-later
// The common controls in a real window on the desktop, driven by input that goes through
// the X server as a user's would: the trackbar's thumb is dragged, the up-down's up arrow
// clicked, a header item clicked, two lines typed into the multi-line edit, a rebar band's
// gripper dragged, a list view row clicked, a tab clicked, and in the colour dialog a basic colour clicked
// and OK pressed. The colour dialog is photographed too, beside the screenshot
// ("<name>_color.png"). Each step's input is
// sent again when its effect has not shown after a while (the window may not have been on
// the screen yet). Checks what arrived through messages, writes a screenshot of the screen
// to the path it is given and checks that the picture is not blank. Exits 0 only when
// every check passes.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/controls/src/control_classes.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/header.h"
#include "platform/ui/color_dialog.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/list_view.h"
#include "platform/ui/rebar.h"
#include "platform/ui/statusbar.h"
#include "platform/ui/tab_control.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/trackbar.h"
#include "platform/ui/updown.h"
#include "platform/ui/user.h"

namespace {

// Runs one modal dialog through a timer-driven script. Run builds the dialog from ControlsTemplate
// and ties it to a Script. Start fills the controls and sets the timer, and each Tick then
// advances a list of steps, each an input paired with a check of its effect. ControlsDialog hands
// scroll and header notifications to the Script, whose fields the checks read. The last step opens
// a nested colour dialog, and while that runs the ticks go to DriveColorDialog instead. Problems
// gather in failures_, which Run reads through Failures.
constexpr int kTrackbarId = 201;
constexpr int kSpinEditId = 202;
constexpr int kUpDownId = 203;
constexpr int kHeaderId = 204;
constexpr int kNotesId = 205;
constexpr int kListId = 206;
constexpr int kTabsId = 207;
constexpr wchar_t kFirstLine[] = L"Typed through X";
constexpr wchar_t kSecondLine[] = L"second line";
constexpr UINT_PTR kTickTimer = 1;
constexpr UINT kTickMs = 250;
// With a tick every 250 ms this is about 50 seconds, and kPatience about 2 seconds.
constexpr int kMaxTicks = 200;  // the script gives up after this many ticks
constexpr int kPatience = 8;    // ticks to wait for an input's effect before it is sent again
constexpr int kMinColours = 16;
// A position on the trackbar's default range of 0 to 100, as Prepare sets no other; DragThumb
// divides by 100 for the same reason.
constexpr int kDraggedTo = 75;

// Positions here are in dialog units. The status bar and the rebar are not in the template:
// Prepare creates them afterwards, in pixels.
kp::ui::DialogSpec ControlsTemplate() {
  kp::ui::DialogSpec spec;
  spec.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_MODALFRAME;
  spec.x = 40;
  spec.y = 30;
  spec.cx = 260;
  spec.cy = 200;
  spec.title = L"Common controls";
  // The order matters for the up-down: UDS_AUTOBUDDY takes the control before it as its buddy, so
  // the spin edit must come directly ahead of it. Its own size can stay zero because
  // UDS_ALIGNRIGHT places it at the buddy's right edge.
  spec.items = {
      kp::ui::DialogItem(TRACKBAR_CLASSW, L"", kTrackbarId, TBS_AUTOTICKS | WS_TABSTOP, 10, 10, 160, 22),
      kp::ui::DialogItem(L"Edit", L"", kSpinEditId, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 180, 12, 50, 14,
                         WS_EX_CLIENTEDGE),
      kp::ui::DialogItem(UPDOWN_CLASSW, L"", kUpDownId,
                         UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS, 0, 0, 0, 0),
      kp::ui::DialogItem(L"Edit", L"", kNotesId,
                         ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 10, 60,
                         120, 50, WS_EX_CLIENTEDGE),
      kp::ui::DialogItem(WC_LISTVIEWW, L"", kListId, LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 136, 60,
                         114, 62),
      kp::ui::DialogItem(WC_TABCONTROLW, L"", kTabsId, WS_TABSTOP, 10, 152, 240, 30),
      kp::ui::DialogItem(WC_HEADERW, L"", kHeaderId, HDS_BUTTONS | HDS_DRAGDROP | HDS_FULLDRAG, 10, 40, 240, 12),
  };
  return spec;
}

// Holds the steps, what the notifications reported and the state of the nested colour dialog. The
// step lambdas capture this, so the object has to stay where it is while the dialog runs.
class Script {
 public:
  explicit Script(std::string screenshot) : screenshot_(std::move(screenshot)) {}

  // Prepare runs before the timer is set, so that the first tick already finds the controls filled
  // and the steps listed. Without a callback the ticks arrive as WM_TIMER messages at the dialog.
  void Start(HWND dialog) {
    dialog_ = dialog;
    Prepare();
    SetTimer(dialog, kTickTimer, kTickMs, nullptr);
  }

  void NoteHeaderClick(int item) { header_clicked_ = item; }

  // TB_THUMBPOSITION comes when a dragged thumb is let go; the codes sent during the drag are
  // ignored. A recorded value therefore shows that the release arrived, not just the motion.
  void NoteScroll(UINT code, UINT position) {
    if (code == TB_THUMBPOSITION) thumb_released_at_ = static_cast<int>(position);
  }

  // While the colour dialog is open, the step that opened it has not returned yet. Its ticks go to
  // DriveColorDialog, so steps_ is not entered a second time from within its own action.
  void Tick() {
    if (color_dialog_ != nullptr) return DriveColorDialog();
    if (!steps_.Tick()) Finish();
  }

  std::vector<std::string> Failures() const { return failures_; }

 private:
  HWND Item(int id) const { return GetDlgItem(dialog_, id); }

  void Prepare() {
    const HWND trackbar = Item(kTrackbarId);
    SendMessageW(trackbar, TBM_SETTICFREQ, 10, 0);
    // Starts well away from kDraggedTo, so that the step's check cannot hold before the drag.
    SendMessageW(trackbar, TBM_SETPOS, TRUE, 20);
    // Lower end 0 and upper end 360 make the up arrow count upwards: one click takes the 41 set
    // below to 42, which UDS_SETBUDDYINT also writes into the edit.
    SendMessageW(Item(kUpDownId), UDM_SETRANGE32, 0, 360);
    SendMessageW(Item(kUpDownId), UDM_SETPOS32, 0, 41);
    FillHeader();
    AddStatusBar();
    AddRebar();
    FillList();
    for (const wchar_t* name : {L"General", L"Colors", L"Files"}) {
      TCITEMW tab{};
      tab.mask = TCIF_TEXT;
      tab.pszText = const_cast<wchar_t*>(name);
      // An index beyond the last tab appends, so the tabs keep the order of the loop and "Files"
      // gets index 2, the one ClickTab is given.
      SendMessageW(Item(kTabsId), TCM_INSERTITEMW, 99, reinterpret_cast<LPARAM>(&tab));
    }
    // Each step has a name, an action and a check. Finish reports steps by name when they are left
    // over. An action can run more than once, so each must cope with an earlier try that did
    // nothing or took effect late.
    steps_.SetSteps({
        {"drag the trackbar's thumb", [this] { DragThumb(); },
         [this] { return thumb_released_at_ == kDraggedTo && SendMessageW(Item(kTrackbarId), TBM_GETPOS, 0, 0) == kDraggedTo; }},
        {"click the up-down's up arrow", [this] { ClickUpArrow(); },
         [this] { return SendMessageW(Item(kUpDownId), UDM_GETPOS32, 0, 0) == 42 && WindowTextOf(Item(kSpinEditId)) == L"42"; }},
        {"click the header's second item", [this] { ClickHeaderItem(1); }, [this] { return header_clicked_ == 1; }},
        {"type two lines into the multi-line edit", [this] { TypeNotes(); }, [this] { return NotesTyped(); }},
        {"drag the second band's gripper to the left", [this] { DragGripper(); }, [this] { return BandMoved(); }},
        {"click the list's third row", [this] { ClickListRow(2); },
         [this] { return SendMessageW(Item(kListId), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED) == 2; }},
        {"click the third tab", [this] { ClickTab(2); }, [this] { return SendMessageW(Item(kTabsId), TCM_GETCURSEL, 0, 0) == 2; }},
        {"choose a basic colour in the colour dialog", [this] { ChooseColor(); }, [this] { return color_chosen_; }},
    });
  }

  // The thumb's rectangle is read anew on each call, so a repeated drag starts from wherever the
  // thumb is now.
  void DragThumb() {
    const HWND trackbar = Item(kTrackbarId);
    RECT thumb{};
    RECT channel{};
    SendMessageW(trackbar, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
    SendMessageW(trackbar, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
    const int y = (thumb.top + thumb.bottom) / 2;
    // For example, a channel from 8 to 208 gives 8 + 200 * 75 / 100 = 158.
    const int target = channel.left + (channel.right - channel.left) * kDraggedTo / 100;
    kp::ui::qt_host::FakeMouse(ScreenPoint(trackbar, (thumb.left + thumb.right) / 2, y), 1, true);
    // A motion short of the target comes first, so that the control sees the pointer travel with
    // the button held before it reaches the end point.
    kp::ui::qt_host::FakeMouse(ScreenPoint(trackbar, target - 20, y), 0, true);
    kp::ui::qt_host::FakeMouse(ScreenPoint(trackbar, target, y), 0, true);
    kp::ui::qt_host::FakeMouse(ScreenPoint(trackbar, target, y), 1, false);
  }

  // Each click counts one up: sent again only while the count has not moved.
  void ClickUpArrow() {
    const HWND updown = Item(kUpDownId);
    if (SendMessageW(updown, UDM_GETPOS32, 0, 0) != 41) return;
    RECT client{};
    GetClientRect(updown, &client);
    // A quarter of the way down is the middle of the upper half, where the up arrow is: y = 6 in a
    // control 24 pixels high.
    kp::ui::qt_host::FakeClick(ScreenPoint(updown, client.right / 2, client.bottom / 4));
  }

  // Inserted in index order, so item 1 is "Size", from 140 to 210 pixels; ClickHeaderItem(1) aims
  // at its middle.
  void FillHeader() {
    const HWND header = Item(kHeaderId);
    const wchar_t* names[] = {L"Name", L"Size", L"Date taken"};
    const int widths[] = {140, 70, 150};
    for (int i = 0; i < 3; ++i) {
      HDITEMW item{};
      item.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT;
      item.pszText = const_cast<wchar_t*>(names[i]);
      item.cxy = widths[i];
      item.fmt = HDF_STRING | (i == 0 ? HDF_SORTUP : 0) | (i == 1 ? HDF_RIGHT : 0);
      SendMessageW(header, HDM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    }
  }

  // A status bar along the dialog's bottom edge, with three parts.
  void AddStatusBar() {
    const HWND bar = CreateWindowExW(0, STATUSCLASSNAMEW, L"Ready", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0,
                                     dialog_, nullptr, nullptr, nullptr);
    // Right edges of the parts, not widths: the second part runs from 160 to 260, and -1 extends
    // the last to the bar's end.
    const int edges[] = {160, 260, -1};
    SendMessageW(bar, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(edges));
    SendMessageW(bar, SB_SETTEXTW, 1, reinterpret_cast<LPARAM>(L"640 x 480"));
    // The low byte of the parameter is the part's index; the drawing style is combined with it.
    SendMessageW(bar, SB_SETTEXTW, 2 | SBT_POPOUT, reinterpret_cast<LPARAM>(L"RGB 12, 34, 56"));
    if (!bar) failures_.push_back("the status bar could not be created");
  }

  // A rebar with two bands of buttons below the multi-line edit.
  void AddRebar() {
    // CCS_NOPARENTALIGN and CCS_NORESIZE keep the rebar at this rectangle instead of along the
    // dialog's edge. Its 360 pixels hold the two bands of 180 side by side, which DragGripper and
    // BandMoved rely on.
    rebar_ = CreateWindowExW(0, REBARCLASSNAMEW, nullptr,
                             WS_CHILD | WS_VISIBLE | RBS_VARHEIGHT | RBS_BANDBORDERS | CCS_NOPARENTALIGN | CCS_NORESIZE |
                                 CCS_NODIVIDER,
                             20, 196, 360, 36, dialog_, nullptr, nullptr, nullptr);
    const wchar_t* captions[] = {L"Open", L"Save"};
    for (UINT id = 1; id <= 2; ++id) {
      const HWND button = CreateWindowExW(0, L"Button", captions[id - 1], WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 0, 60,
                                          22, dialog_, nullptr, nullptr, nullptr);
      REBARBANDINFOW band{};
      band.cbSize = sizeof band;
      band.fMask = RBBIM_STYLE | RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_SIZE | RBBIM_ID;
      // RBBS_GRIPPERALWAYS gives each band the gripper that DragGripper takes hold of.
      band.fStyle = RBBS_CHILDEDGE | RBBS_GRIPPERALWAYS;
      band.hwndChild = button;
      // The drag narrows the first band from 180 to 120 pixels, which stays above this minimum; a
      // larger one could stop the drag early.
      band.cxMinChild = 60;
      band.cyMinChild = 22;
      band.cx = 180;
      band.wID = id;
      SendMessageW(rebar_, RB_INSERTBANDW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&band));
    }
  }

  // Takes the band's index, from 0, not its wID, which starts at 1. The rectangle is in the
  // rebar's own coordinates.
  RECT BandRect(int index) const {
    RECT rect{};
    SendMessageW(rebar_, RB_GETRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect));
    return rect;
  }

  // The drag moves the band on from where it is: sent again only while the first band keeps the
  // width it had before the first drag.
  void DragGripper() {
    // A negative value means no drag has been tried. The first band starts at the rebar's left
    // edge, so its right edge serves as its width.
    if (band_width_before_ < 0) band_width_before_ = BandRect(0).right;
    if (BandRect(0).right != band_width_before_) return;
    const RECT second = BandRect(1);
    const int y = (second.top + second.bottom) / 2;
    // Pressed 4 pixels inside the band, on its gripper. With the band at 180, the pointer goes
    // from 184 over 154 to 124, which moves the border by 60.
    kp::ui::qt_host::FakeMouse(ScreenPoint(rebar_, second.left + 4, y), 1, true);
    kp::ui::qt_host::FakeMouse(ScreenPoint(rebar_, second.left + 4 - 30, y), 0, true);
    kp::ui::qt_host::FakeMouse(ScreenPoint(rebar_, second.left + 4 - 60, y), 0, true);
    kp::ui::qt_host::FakeMouse(ScreenPoint(rebar_, second.left + 4 - 60, y), 1, false);
  }

  bool BandMoved() const { return BandRect(0).right == 180 - 60; }

  // Runs the colour dialog; the ticks that arrive meanwhile drive it (DriveColorDialog).
  void ChooseColor() {
    // ChooseColorW below does not return until its dialog closes, so a call that arrives meanwhile
    // must not open a second one.
    if (color_open_) return;
    color_open_ = true;
    COLORREF custom[16] = {};
    // The low three bytes 0x53, 0x61 and 0x99 are red 83, green 97 and blue 153, the colour the
    // later checks compare with. CC_RGBINIT makes it the initial choice, and CC_FULLOPEN shows the
    // red, green and blue fields that DriveColorDialog reads.
    CHOOSECOLORW request{sizeof request, dialog_, nullptr, 0x02996153, custom, CC_FULLOPEN | CC_RGBINIT, 0, nullptr, nullptr};
    color_ticks_ = 0;
    color_swatch_clicked_ = false;
    // Has to be non-null before the call, since Tick chooses by it where the ticks go while
    // ChooseColorW runs its own message loop.
    color_dialog_ = reinterpret_cast<HWND>(1);
    const BOOL chosen = ChooseColorW(&request);
    color_dialog_ = nullptr;
    color_open_ = false;
    // The dialog must return the colour its fields showed after the swatch click, and not the
    // initial one. Otherwise the flag stays false and the step can open the dialog again.
    color_chosen_ = chosen && request.rgbResult != RGB(83, 97, 153) && request.rgbResult == expected_color_;
  }

  // Inside the colour dialog: click the third basic colour, photograph, press OK. Each input
  // is sent again when it has shown no effect after a while.
  void DriveColorDialog() {
    if (color_dialog_ == reinterpret_cast<HWND>(1)) color_dialog_ = GetActiveWindow();
    const HWND color = color_dialog_;
    if (color == nullptr || color == dialog_ || !IsWindow(color)) return;
    const HWND swatch = GetDlgItem(color, kColorBasicFirstId + 2);
    if (!color_swatch_clicked_) {
      // The count is tested before it grows, so the click goes out on the first tick and then on
      // every eighth: counts 0, 8, 16.
      if (color_ticks_++ % kPatience == 0) kp::ui::qt_host::FakeClick(CentreOf(swatch));
      const COLORREF shown = RGB(GetDlgItemInt(color, kColorRedId, nullptr, FALSE),
                                 GetDlgItemInt(color, kColorGreenId, nullptr, FALSE),
                                 GetDlgItemInt(color, kColorBlueId, nullptr, FALSE));
      // The fields still show the initial colour until the swatch click has been handled, which
      // may be some ticks after it was sent.
      if (shown != RGB(83, 97, 153)) {
        color_swatch_clicked_ = true;
        expected_color_ = shown;
        // Taken before OK is clicked, while the dialog is still on the screen.
        PhotographScreen(ColorScreenshot(), kMinColours, failures_);
        // Back to zero, so that OK is clicked on the very next tick instead of waiting for the
        // next multiple of kPatience.
        color_ticks_ = 0;
      }
      return;
    }
    if (color_ticks_++ % kPatience == 0) kp::ui::qt_host::FakeClick(CentreOf(GetDlgItem(color, IDOK)));
  }

  // "out/shot.png" becomes "out/shot_color.png". The last four characters are cut without looking
  // at them; a name of four or fewer is kept whole and only gets the ending added.
  std::string ColorScreenshot() const {
    const std::string suffix = ".png";
    const std::string stem = screenshot_.size() > suffix.size() ? screenshot_.substr(0, screenshot_.size() - suffix.size()) : screenshot_;
    return stem + "_color.png";
  }

  void FillList() {
    const HWND list = Item(kListId);
    // A mask of 0 applies the given styles as they are. Full row selection lets a click anywhere
    // along a row select it.
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    const wchar_t* captions[] = {L"File", L"Size"};
    for (int c = 0; c < 2; ++c) {
      LVCOLUMNW column{};
      column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
      column.pszText = const_cast<wchar_t*>(captions[c]);
      column.cx = c == 0 ? 110 : 70;
      column.fmt = c == 0 ? LVCFMT_LEFT : LVCFMT_RIGHT;
      SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
    }
    const wchar_t* files[][2] = {{L"beach.jpg", L"2.1 MB"}, {L"forest.png", L"6.4 MB"}, {L"harbour.tif", L"18 MB"},
                                 {L"snow.jpg", L"1.2 MB"}};
    for (int i = 0; i < 4; ++i) {
      LVITEMW item{};
      item.mask = LVIF_TEXT;
      item.iItem = i;
      item.pszText = const_cast<wchar_t*>(files[i][0]);
      SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
      // The same structure then sets the second column's text; the message takes the row from its
      // first parameter and only the column from the item.
      item.iSubItem = 1;
      item.pszText = const_cast<wchar_t*>(files[i][1]);
      SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    }
  }

  void ClickTab(int index) {
    const HWND tabs = Item(kTabsId);
    RECT rect{};
    SendMessageW(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect));
    kp::ui::qt_host::FakeClick(ScreenPoint(tabs, (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2));
  }

  void ClickListRow(int row) {
    const HWND list = Item(kListId);
    RECT rect{};
    // The field is input as well as output: it tells the list which rectangle of the row to
    // return.
    rect.left = LVIR_BOUNDS;
    SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect));
    // 30 pixels in lies within the first column, which is 110 wide.
    kp::ui::qt_host::FakeClick(ScreenPoint(list, rect.left + 30, (rect.top + rect.bottom) / 2));
  }

  void ClickHeaderItem(int index) {
    const HWND header = Item(kHeaderId);
    RECT rect{};
    SendMessageW(header, HDM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect));
    kp::ui::qt_host::FakeClick(ScreenPoint(header, (rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2));
  }

  // Takes two calls when the edit lacks the focus: the first only clicks into it, and a later one
  // types. Keys sent before the focus has moved would go to another control.
  void TypeNotes() {
    const HWND notes = Item(kNotesId);
    if (GetFocus() != notes) {
      kp::ui::qt_host::FakeClick(ScreenPoint(notes, 10, 10));
      return;
    }
    // Clears what an earlier try may have left, so that repeated typing does not add to it.
    SetWindowTextW(notes, L"");
    kp::ui::qt_host::FakeTyping(kFirstLine);
    // ES_WANTRETURN in the template makes the edit take this as a line break; without it the key
    // would go to the dialog's default button.
    kp::ui::qt_host::FakeKey(0xFF0D);  // Return
    kp::ui::qt_host::FakeTyping(kSecondLine);
  }

  // The line count is checked besides the text because a line wrapped at the edit's width would
  // leave the text equal but raise the count above 2.
  bool NotesTyped() const {
    const HWND notes = Item(kNotesId);
    return WindowTextOf(notes) == std::wstring(kFirstLine) + L"\r\n" + kSecondLine &&
           SendMessageW(notes, EM_GETLINECOUNT, 0, 0) == 2;
  }

  // The timer stops first, so that no further tick enters the script. The picture is taken before
  // EndDialog, while the controls are still shown. The result is IDOK even after failures, which
  // are reported through failures_ alone.
  void Finish() {
    KillTimer(dialog_, kTickTimer);
    for (const std::string& failure : steps_.Unfinished()) failures_.push_back(failure);
    PhotographScreen(screenshot_, kMinColours, failures_);
    EndDialog(dialog_, IDOK);
  }

  const std::string screenshot_;
  HWND dialog_ = nullptr;
  StepScript steps_{kMaxTicks, kPatience};
  // -1 until a release is reported; it lies outside the trackbar's range, so it cannot pass for a
  // position.
  int thumb_released_at_ = -1;
  int header_clicked_ = -1;
  HWND rebar_ = nullptr;
  int band_width_before_ = -1;
  HWND color_dialog_ = nullptr;  // 1 until the open colour dialog is known
  bool color_open_ = false;
  bool color_swatch_clicked_ = false;
  bool color_chosen_ = false;
  // Ticks spent in the current phase of the colour dialog, first the swatch and then OK; it
  // restarts at zero for each.
  int color_ticks_ = 0;
  // What the colour fields showed after the swatch click; ChooseColor compares the dialog's result
  // with it.
  COLORREF expected_color_ = 0;
  std::vector<std::string> failures_;
};

// Passes to the Script what reaches the dialog as messages and cannot be asked of the controls
// later: the thumb's release and the header click.
class ControlsDialog : public ScriptTimerDialog<Script> {
 public:
  explicit ControlsDialog(Script& script) : ScriptTimerDialog(script, kTickTimer) {}

  void OnHScroll(UINT code, UINT position, CScrollBar*) { script().NoteScroll(code, position); }
  void OnHeaderClick(NMHDR* header, LRESULT* result) {
    script().NoteHeaderClick(reinterpret_cast<NMHEADERW*>(header)->iItem);
    *result = 0;
  }

 private:
  DECLARE_MESSAGE_MAP()
};

// A handler is called only if it is listed here. The header entry is bound to kHeaderId, so clicks
// on other headers do not count.
BEGIN_MESSAGE_MAP(ControlsDialog, ScriptTimerDialog<Script>)
  ON_WM_HSCROLL()
  ON_NOTIFY(HDN_ITEMCLICKW, kHeaderId, OnHeaderClick)
END_MESSAGE_MAP()

int Run(const std::string& screenshot) {
  // Declared first and so destroyed last, after the dialog object and the script that use the
  // host. The script likewise outlives the dialog object that refers to it.
  kp::ui::qt_host::Scope host;
  Script script(screenshot);
  ControlsDialog controls(script);
  return RunScriptedDialog("common_controls_window", controls, ControlsTemplate(), [&] { return script.Failures(); });
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "common_controls_window", Run); }
