// SPDX-License-Identifier: GPL-3.0-or-later
// A real window on the desktop: a dialog holding each standard control, driven by input
// that goes through the X server as a user's would (a click into the edit control, typing,
// a click on the push button). It checks through messages that the text and the click
// arrived, writes a screenshot of the screen to the path it is given and checks that the
// picture is not blank. Exits 0 only when every check passes.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/button.h"
#include "platform/ui/controls/src/control_classes.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/listbox.h"
#include "platform/ui/scroll.h"
#include "platform/ui/scrollbar_control.h"
#include "platform/ui/static_control.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/tooltip.h"
#include "platform/ui/user.h"

namespace {

constexpr int kButtonId = 101;
constexpr int kCheckId = 102;
constexpr int kFirstRadioId = 103;
constexpr int kSecondRadioId = 104;
constexpr int kGroupId = 105;
constexpr int kLabelId = 106;
constexpr int kEditId = 107;
constexpr int kListId = 108;
constexpr int kScrollId = 109;
constexpr UINT_PTR kTickTimer = 1;
constexpr UINT kTickMs = 250;
// The script gives up after this many ticks, so that a fault ends the program.
constexpr int kMaxTicks = 160;
// Ticks to wait for input to show its effect before it is sent again.
constexpr int kPatience = 8;
// A dialog with text, edges and grey faces has many more; a blank screen has one or two.
constexpr int kMinColours = 16;
constexpr wchar_t kTyped[] = L"Hello, desktop 42!";

// The push button comes first, so that it has the focus at the start and the edit control
// gets it only from the click.
kp::ui::DialogSpec ControlsTemplate() {
  kp::ui::DialogSpec spec;
  spec.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_MODALFRAME;
  spec.x = 40;
  spec.y = 30;
  spec.cx = 230;
  spec.cy = 150;
  spec.title = L"Standard controls";
  spec.items = {
      kp::ui::DialogItem(L"Button", L"&Press me", kButtonId, BS_PUSHBUTTON | WS_TABSTOP, 10, 10, 60, 14),
      kp::ui::DialogItem(L"Button", L"&Check box", kCheckId, BS_AUTOCHECKBOX | WS_TABSTOP, 80, 11, 80, 12),
      kp::ui::DialogItem(L"Button", L"Choice", kGroupId, BS_GROUPBOX, 10, 30, 100, 48),
      kp::ui::DialogItem(L"Button", L"&One", kFirstRadioId, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 18, 42, 80, 12),
      kp::ui::DialogItem(L"Button", L"&Two", kSecondRadioId, BS_AUTORADIOBUTTON, 18, 58, 80, 12),
      kp::ui::DialogItem(L"Static", L"Your text:", kLabelId, SS_LEFT | WS_GROUP, 120, 30, 100, 10),
      kp::ui::DialogItem(L"Edit", L"", kEditId, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 120, 42, 100, 14,
                         WS_EX_CLIENTEDGE),
      kp::ui::DialogItem(L"ListBox", L"", kListId, LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP, 10, 84, 100, 56),
      kp::ui::DialogItem(L"ScrollBar", L"", kScrollId, SBS_HORZ, 120, 84, 100, 12),
  };
  return spec;
}

std::wstring TextOf(HWND hwnd) {
  std::vector<wchar_t> text(static_cast<size_t>(GetWindowTextLengthW(hwnd)) + 1);
  GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()));
  return text.data();
}

// The input the script sends and what it has seen arrive.
class Script {
 public:
  explicit Script(std::string screenshot) : screenshot_(std::move(screenshot)) {}

  void Start(HWND dialog) {
    dialog_ = dialog;
    FillControls();
    SetTimer(dialog, kTickTimer, kTickMs, nullptr);
  }

  void NoteClicked() { clicked_ = true; }

  // One step: each input is sent again when its effect has not shown after a while (the
  // window may not have been on the screen or had the desktop's focus yet).
  void Tick() {
    if (++ticks_ > kMaxTicks) return Finish();
    const HWND edit = GetDlgItem(dialog_, kEditId);
    switch (stage_) {
      case Stage::kFocusEdit:
        if (GetFocus() != edit) {
          kp::ui::qt_host::FakeClick(CentreOf(edit));
          return;
        }
        SetWindowTextW(edit, L"");
        kp::ui::qt_host::FakeTyping(kTyped);
        return Next(Stage::kAwaitText);
      case Stage::kAwaitText:
        return AwaitText(TextOf(edit));
      case Stage::kClick:
        kp::ui::qt_host::FakeClick(CentreOf(GetDlgItem(dialog_, kButtonId)));
        return Next(Stage::kAwaitClick);
      case Stage::kAwaitClick:
        if (clicked_) return Finish();
        if (++waited_ > kPatience) Next(Stage::kClick);
        return;
    }
  }

  // What went wrong, one line each; empty when everything passed.
  std::vector<std::string> Failures() const { return failures_; }

 private:
  enum class Stage { kFocusEdit, kAwaitText, kClick, kAwaitClick };

  void Next(Stage stage) {
    stage_ = stage;
    waited_ = 0;
    arrived_ = 0;
  }

  // The typing is sent again only when nothing more of it has arrived for a while: on a busy
  // machine the keys come slowly, and typing again while some are still on their way would
  // mix the two.
  void AwaitText(const std::wstring& text) {
    if (text == kTyped) return Next(Stage::kClick);
    if (text.size() != arrived_) {
      arrived_ = text.size();
      waited_ = 0;
      return;
    }
    if (++waited_ > kPatience) Next(Stage::kFocusEdit);
  }

  void FillControls() {
    const HWND list = GetDlgItem(dialog_, kListId);
    for (const wchar_t* item : {L"Alpha", L"Bravo", L"Charlie", L"Delta", L"Echo", L"Foxtrot"}) {
      SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    }
    SendMessageW(list, LB_SETCURSEL, 1, 0);
    SendMessageW(GetDlgItem(dialog_, kCheckId), BM_SETCHECK, BST_CHECKED, 0);
    SendMessageW(GetDlgItem(dialog_, kFirstRadioId), BM_SETCHECK, BST_CHECKED, 0);
    const HWND scroll = GetDlgItem(dialog_, kScrollId);
    SetScrollRange(scroll, SB_CTL, 0, 100, FALSE);
    SetScrollPos(scroll, SB_CTL, 40, TRUE);
    AddTooltip();
  }

  void AddTooltip() {
    const HWND tooltip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0,
                                         dialog_, nullptr, nullptr, nullptr);
    static wchar_t tip[] = L"Presses the button";
    TTTOOLINFOW info{};
    info.cbSize = sizeof info;
    info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    info.hwnd = dialog_;
    info.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(dialog_, kButtonId));
    info.lpszText = tip;
    if (!tooltip || !SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info))) {
      failures_.push_back("the tooltip could not be added");
    }
  }

  void Finish() {
    KillTimer(dialog_, kTickTimer);
    const std::wstring text = TextOf(GetDlgItem(dialog_, kEditId));
    if (text != kTyped) failures_.push_back("the edit control holds \"" + std::string(text.begin(), text.end()) + "\"");
    if (!clicked_) failures_.push_back("the push button's click did not arrive");
    CheckScreenshot();
    EndDialog(dialog_, IDOK);
  }

  void CheckScreenshot() { PhotographScreen(screenshot_, kMinColours, failures_); }

  const std::string screenshot_;
  HWND dialog_ = nullptr;
  Stage stage_ = Stage::kFocusEdit;
  int ticks_ = 0;
  int waited_ = 0;
  size_t arrived_ = 0;  // the length of the edit's text when last looked at
  bool clicked_ = false;
  std::vector<std::string> failures_;
};

// The dialog hands the push button's click and the script's timer to the script.
class ControlsDialog : public ScriptTimerDialog<Script> {
 public:
  explicit ControlsDialog(Script& script) : ScriptTimerDialog(script, kTickTimer) {}

  void OnPressed() { script().NoteClicked(); }

 private:
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ControlsDialog, ScriptTimerDialog<Script>)
  ON_BN_CLICKED(kButtonId, OnPressed)
END_MESSAGE_MAP()

int Run(const std::string& screenshot) {
  kp::ui::qt_host::Scope host;
  Script script(screenshot);
  ControlsDialog controls(script);
  return RunScriptedDialog("real_window", controls, ControlsTemplate(), [&] { return script.Failures(); });
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "real_window", Run); }
