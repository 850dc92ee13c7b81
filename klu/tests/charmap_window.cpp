// SPDX-License-Identifier: GPL-3.0-or-later
// The character map and the font combos on a real desktop, in colour scheme 3: the combo in
// symbol mode offers the arrows category, whose characters of every installed font fill the
// map over a placeholder of the dialog's template. A cell is clicked through the X server
// (XTEST); the dialog answers the click by selecting that cell, as the symbol dialog does.
// Then the themed font combo in text mode is opened by a click: its list shows at least
// fifteen fonts, each in its own face, beside the look's scroll bar, whose lower arrow is
// clicked: the list scrolls by one font and stays open. The program checks the
// click's notification and the selected character against the cell's own, the open list's
// items and bar, photographs the screen and checks that the picture is not blank. Exits 0
// only when every check passes.
#include <set>
#include <string>
#include <vector>

#include "klu/controls/fonts/charmap_ctrl.h"
#include "klu/controls/fonts/font_combo_ex.h"
#include "klu/controls/themed/theme_scrollbar.h"
#include "klu/tests/scripted_window.h"
#include "klu/tests/window_program.h"
#include "platform/ui/combobox.h"
#include "platform/ui/scroll.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

constexpr int kComboId = 501, kMapId = 502, kFontsId = 503;
constexpr UINT kTickMs = 250;
constexpr int kMaxTicks = 120;
constexpr int kPatience = 8;
constexpr int kMinColours = 16;
constexpr int kPickedCell = 5;
constexpr int kLeastItems = 15;
constexpr int kMinBarColours = 3;

kp::ui::DialogSpec CharmapTemplate() {
  kp::ui::DialogSpec spec;
  spec.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
  spec.x = 30;
  spec.y = 20;
  spec.cx = 260;
  spec.cy = 190;
  spec.title = L"Symbols";
  spec.items = {
      kp::ui::DialogItem(L"ComboBox", L"", kComboId,
                         WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS,
                         8, 8, 150, 120),
      // Made shorter than fifteen items: the open list grows to them.
      kp::ui::DialogItem(L"ComboBox", L"", kFontsId,
                         WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS,
                         164, 8, 88, 60),
      kp::ui::DialogItem(L"Static", L"", kMapId, WS_CHILD, 8, 28, 244, 154),
  };
  return spec;
}

POINT ScreenOf(HWND hwnd, POINT client) {
  ClientToScreen(hwnd, &client);
  return client;
}

class CharmapDialog;

// The click the script sends through the X server and what the dialog has seen arrive.
class Script {
 public:
  explicit Script(std::string screenshot) : screenshot_(std::move(screenshot)) {}
  void Start(CharmapDialog* dialog);
  void Tick();
  void NoteClick(int index) { clicked_.insert(index); }
  std::vector<std::string> Failures() const { return failures_; }

 private:
  enum class Stage { kClick, kAwaitClick, kOpenFonts, kAwaitOpen, kScroll, kAwaitScroll, kPhotograph };
  void Next(Stage stage) {
    stage_ = stage;
    waited_ = 0;
  }
  void Finish();
  void CheckOpenList();
  bool OpenListBar(RECT* bar) const;

  const std::string screenshot_;
  CharmapDialog* dialog_ = nullptr;
  Stage stage_ = Stage::kClick;
  int ticks_ = 0, waited_ = 0;
  std::set<int> clicked_;
  bool finished_ = false;
  std::vector<std::string> failures_;
};

class CharmapDialog : public ScriptedWindow<CDialog> {
 public:
  explicit CharmapDialog(Script& script) : script_(script) {}

  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    combo.SubclassDlgItem(kComboId, this);
    combo.Init(FALSE, TRUE, nullptr);
    int arrows = -1;
    combo.FindItemByValue(CFontComboEx::kCategoryItem, &arrows);
    combo.SetCurSel(arrows);
    fonts.SubclassDlgItem(kFontsId, this);
    fonts.Init(TRUE, FALSE, nullptr);
    fonts.SetCurSel(0);
    map.CreateFromControl(kMapId, this);
    map.SetData(combo.GetSymbols(arrows));
    script_.Start(this);
    return TRUE;
  }

  CFontComboEx combo;
  CFontComboEx fonts;
  CCharmapCtrl map;

 protected:
  void OnScriptTick() override { script_.Tick(); }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_CHARMAP_NOTIFY) {
      if (wParam == kCharmapClick) {
        script_.NoteClick(static_cast<int>(lParam));
        map.SelectChar(static_cast<int>(lParam), FALSE);
      }
      return 0;
    }
    return ScriptedWindow::WindowProc(message, wParam, lParam);
  }

 private:
  Script& script_;
};

void Script::Start(CharmapDialog* dialog) {
  dialog_ = dialog;
  dialog->StartTicks(kTickMs);
}

void Script::Tick() {
  if (finished_) return;
  if (++ticks_ > kMaxTicks) {
    failures_.push_back("the script ran out of time at step " + std::to_string(static_cast<int>(stage_)));
    return Finish();
  }
  CharmapDialog& d = *dialog_;
  switch (stage_) {
    case Stage::kClick: {
      RECT cell{};
      if (!d.map.GetCellRect(kPickedCell, &cell)) {
        failures_.push_back("the map has no cell " + std::to_string(kPickedCell));
        return Finish();
      }
      kp::ui::qt_host::FakeClick(ScreenOf(d.map.m_hWnd, POINT{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2}));
      return Next(Stage::kAwaitClick);
    }
    case Stage::kAwaitClick:
      if (clicked_.count(kPickedCell) && d.map.GetSelection() == kPickedCell && ::GetCapture() == nullptr) {
        return Next(Stage::kOpenFonts);
      }
      if (++waited_ > kPatience) Next(Stage::kClick);
      return;
    case Stage::kOpenFonts:
      kp::ui::qt_host::FakeClick(CentreOf(d.fonts.m_hWnd));
      return Next(Stage::kAwaitOpen);
    case Stage::kAwaitOpen: {
      COMBOBOXINFO info{};
      info.cbSize = sizeof info;
      d.fonts.GetComboBoxInfo(&info);
      // Open, measured, and the button let go of.
      if (d.fonts.GetDroppedState() && ::IsWindowVisible(info.hwndList) && d.fonts.GetItemHeight(0) > 20 &&
          !(info.stateButton & STATE_SYSTEM_PRESSED)) {
        return Next(Stage::kScroll);
      }
      if (++waited_ > kPatience && !d.fonts.GetDroppedState()) Next(Stage::kOpenFonts);
      return;
    }
    case Stage::kScroll: {
      // The lower arrow of the open list's bar, one line down.
      RECT bar{};
      if (!OpenListBar(&bar)) {
        failures_.push_back("the open list has no vertical bar");
        return Finish();
      }
      kp::ui::qt_host::FakeClick(POINT{(bar.left + bar.right) / 2, bar.bottom - GetSystemMetrics(SM_CYVSCROLL) / 2});
      return Next(Stage::kAwaitScroll);
    }
    case Stage::kAwaitScroll:
      // Scrolled, still open, and the mouse back with the combo.
      if (d.fonts.GetTopIndex() == 1 && d.fonts.GetDroppedState() && ::GetCapture() == d.fonts.m_hWnd) {
        return Next(Stage::kPhotograph);
      }
      if (++waited_ > kPatience && d.fonts.GetTopIndex() == 0) Next(Stage::kScroll);
      return;
    case Stage::kPhotograph:
      PhotographScreen(screenshot_, kMinColours, failures_);
      CheckOpenList();
      return Finish();
  }
}

// The screen rectangle of the open font list's own vertical bar; false when it shows none.
bool Script::OpenListBar(RECT* bar) const {
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  dialog_->fonts.GetComboBoxInfo(&info);
  SCROLLBARINFO own{};
  own.cbSize = sizeof own;
  if (!::GetScrollBarInfo(info.hwndList, OBJID_VSCROLL, &own) || (own.rgstate[0] & STATE_SYSTEM_INVISIBLE)) return false;
  *bar = own.rcScrollBar;
  return true;
}

// The open list shows at least fifteen fonts, and what covers the middle of its own
// vertical bar is the look's bar for the list, on the screen as well.
void Script::CheckOpenList() {
  CFontComboEx& fonts = dialog_->fonts;
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  fonts.GetComboBoxInfo(&info);
  if (!fonts.GetDroppedState()) failures_.push_back("the font list did not open");
  RECT client{};
  ::GetClientRect(info.hwndList, &client);
  int least = 0;
  for (int i = 0; i < kLeastItems && i < fonts.GetCount(); ++i) least += fonts.GetItemHeight(i);
  if (fonts.GetCount() <= kLeastItems) failures_.push_back("only " + std::to_string(fonts.GetCount()) + " fonts");
  if (client.bottom < least) {
    failures_.push_back("the open list is " + std::to_string(client.bottom) + " pixels tall, fifteen items " +
                        std::to_string(least));
  }
  RECT own{};
  if (!OpenListBar(&own)) return failures_.push_back("the open list has no vertical bar");
  const POINT middle{(own.left + own.right) / 2, (own.top + own.bottom) / 2};
  const HWND over = ::WindowFromPoint(middle);
  wchar_t name[64] = {};
  ::GetClassNameW(over, name, 64);
  const auto* bar = std::wstring(name) == L"KLUThemeScrollBar"
                        ? static_cast<const CThemeScrollBar*>(CWnd::FromHandlePermanent(over))
                        : nullptr;
  if (!bar || bar->target != info.hwndList || !bar->vertical) {
    failures_.push_back("the open list's bar is not the look's (" + kp::WideToUtf8(name) + ")");
  }
  // On the screen too: a bar with arrows and a thumb, not a blank strip.
  const int colours = ColoursOf(screenshot_, &own);
  if (colours < kMinBarColours) failures_.push_back("the bar shows " + std::to_string(colours) + " colours");
}

void Script::Finish() {
  finished_ = true;
  CharmapDialog& d = *dialog_;
  d.StopTicks();
  if (d.map.GetCellCount() == 0) failures_.push_back("the arrows category gave no characters");
  CString caption;
  d.combo.GetLBText(d.combo.GetCurSel(), caption);
  if (caption.IsEmpty()) failures_.push_back("the combo shows no caption for the arrows");
  if (!clicked_.count(kPickedCell)) failures_.push_back("the click on cell 5 was not reported");
  if (clicked_.size() > 1) failures_.push_back("clicks on other cells were reported");
  WORD code = 0;
  std::wstring face;
  if (d.map.GetSelection() != kPickedCell || FAILED(d.map.GetCharAt(d.map.GetSelection(), &code, &face))) {
    failures_.push_back("the selection is " + std::to_string(d.map.GetSelection()));
  } else if (d.map.Groups().at(0).chars.at(kPickedCell).code != code || code < 0x2190 || code > 0x21FF) {
    failures_.push_back("the picked character is " + std::to_string(code));
  } else {
    std::fprintf(stderr, "charmap_window: picked U+%04X of %s\n", code, kp::WideToUtf8(face).c_str());
  }
  d.fonts.ShowDropDown(FALSE);
  d.EndDialog(IDOK);
}

int Run(const std::string& screenshot) {
  // The captions of the combo's symbol items come from the language module.
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoCharmapWindow", .scheme = 3, .language = true});
  Script script(screenshot);
  CharmapDialog dialog(script);
  return RunScriptedDialog("charmap_window", dialog, CharmapTemplate(), [&] { return script.Failures(); });
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "charmap_window", Run); }
