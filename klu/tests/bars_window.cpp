// SPDX-License-Identifier: GPL-3.0-or-later
// The suite's bars on a real desktop, in the dark scheme: a menu bar of a menu
// from the test resource module over a stored rebar whose band holds an own
// tool bar of buttons, a combo button and a colour button; below it a tool bar
// of a slider, a combo box, a rating and colour labels, and a column of buttons
// with an overflow button. Input goes through the X server (XTEST): a tool bar
// button is clicked, Alt with a mnemonic opens a drop-down whose second item
// Down and Enter run, a rating star is clicked, the column shrinks until two
// buttons go to its overflow menu, which a click opens and where a click runs a
// hidden command, and a click on a bar item opens its drop-down. The screen is
// photographed with the tool bars whole ("<name>_tool_bar.png"), with the
// overflow menu open ("<name>_overflow.png") and with the drop-down open. The
// program checks the commands and values its window received. Exits 0 only
// when every check passes.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "klu/controls/bars/ext_tool_bar.h"
#include "klu/controls/bars/stored_rebar.h"
#include "klu/controls/dialogs/ext_dialog.h"
#include "klu/controls/menus/ext_menu.h"
#include "klu/controls/panels/rating_ctrl.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/themed/theme_combo_box.h"
#include "klu/controls/themed/theme_tool_bar_button.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/tests/resource_module_suite.h"
#include "klu/tests/scripted_dialog.h"
#include "klu/tests/tool_bar_band.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

constexpr UINT kBarMenu = 3100;
constexpr int kFile = 0, kEdit = 1;
constexpr int kCopy = 10386, kPaste = 10420, kCut = 10391, kRename = 10434, kCopyTo = 10387;
constexpr int kColour = 503, kCombo = 504, kSlider = 505, kComboBox = 506, kRating = 10431, kLabels = 10378;
constexpr UINT kSliderLabel = 31272;
constexpr int kRatingPicked = 3;
constexpr int kRebarId = 300;
constexpr int kMenuHeight = 24, kBandHeight = 35;
constexpr int kValueBarTop = kMenuHeight + kBandHeight + 8;
constexpr int kColumnTop = kValueBarTop + kBandHeight + 8;
constexpr UINT kTickMs = 250;
constexpr int kMaxTicks = 160;
constexpr int kPatience = 8;
constexpr int kMinColours = 32;
constexpr unsigned kAltKey = 0xFFE9, kDownKey = 0xFF54, kReturnKey = 0xFF0D;

kp::ui::DialogSpec BarsTemplate() {
  kp::ui::DialogSpec spec;
  spec.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
  spec.x = 30;
  spec.y = 20;
  spec.cx = 420;
  spec.cy = 180;
  spec.title = L"Bars";
  return spec;
}

class BarsDialog : public ScriptedDialog<CExtDialog> {
 public:
  BarsDialog() : ScriptedDialog(0), script_(kMaxTicks, kPatience) { strRegistryKey = L"Dialogs\\Bars"; }

  // The menu's commands are enabled by a handler: a menu item that none takes
  // is grayed.
  void OnUpdateMenuCommand(CCmdUI* ui) { ui->Enable(TRUE); }
  void SetScreenshot(std::string path) { screenshot_ = std::move(path); }
  std::vector<std::string> Failures() const { return failures_; }

  BOOL OnInitDialog() override {
    CExtDialog::OnInitDialog();
    RECT client{};
    GetClientRect(&client);
    width_ = client.right;
    MakeMenuBar();
    MakeToolBarBand();
    MakeValueBar();
    MakeColumn();
    script_.SetSteps(Steps());
    StartTicks(kTickMs);
    return TRUE;
  }

 protected:
  void OnScriptTick() override { if (!script_.Tick()) Finish(); }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) break;
        // The value bar's controls tell their changes too; only menu and button commands count.
        if (const HWND control = reinterpret_cast<HWND>(lParam);
            control && !tools_.IsItemWindow(control) && !column_.IsItemWindow(control)) {
          return 0;
        }
        commands_.push_back(LOWORD(wParam));
        return 0;
      case WM_EXT_RATINGPICKED:
        if (LOWORD(wParam) == kRating) picked_ = HIWORD(wParam);
        return 0;
      case WM_DESTROY: CExtMenuMaster::SetModuleBarMaster(nullptr); break;
      default: break;
    }
    return ScriptedDialog::WindowProc(message, wParam, lParam);
  }

 private:
  void MakeMenuBar() {
    menu_.bUseScheme = TRUE;
    if (!menu_.CreateBar(this, kBarMenu, 0, 0, FALSE)) failures_.push_back("the menu bar was not created");
    host_.Create(this, RECT{0, 0, width_, kMenuHeight});
    host_.pMaster = &menu_;
    menu_.SetBarWindow(host_.m_hWnd);
    menu_.SetOwner(m_hWnd);
    host_.ShowWindow(SW_SHOW);
    ::SetWindowPos(host_.m_hWnd, nullptr, 0, 0, width_, kMenuHeight, SWP_NOMOVE | SWP_NOZORDER);
    CExtMenuMaster::SetModuleBarMaster(&menu_);
  }

  // The tool bar is made with the window as its parent, so that its commands
  // come here; the band makes the rebar its parent on the screen.
  void MakeToolBarBand() {
    rebar_.useScheme = 1;
    rebar_.registryKey = L"BarsWindow\\Rebar";
    rebar_.Create(RECT{0, kMenuHeight, width_, kMenuHeight + kBandHeight + 4}, this, kRebarId);
    const RECT bar{0, 0, width_, kBandHeight};
    tools_.Create(this, &bar);
    tools_.AddColorButton(kColour, RGB(230, 120, 30), L"");
    tools_.AddComboButton(kCombo);
    const SExtToolBarEntry table[] = {
        {1, kCopy, TBI_BUTTON},       {1, kPaste, TBI_BUTTON},       {1, 0, TBI_SEPARATOR},
        {1, kCut, TBI_BUTTON},        {1, kRename, TBI_BUTTON},      {1, 0, TBI_SEPARATOR},
        {1, kCombo, TBI_COMBOBUTTON}, {1, kColour, TBI_COLORBUTTON}, {-1, 0, 0}};
    tools_.AddButtons(table);
    tools_.SelectItemGroup(1);
    if (!InsertToolBarBand(rebar_, tools_, width_, kBandHeight)) failures_.push_back("the tool bar band was refused");
  }

  // A tool bar of value controls on its own gradient, below the rebar.
  void MakeValueBar() {
    values_.bParentBackground = FALSE;
    const RECT bar{0, kValueBarTop, width_, kValueBarTop + kBandHeight};
    values_.Create(this, &bar);
    values_.AddSlider(kSlider, 0, 100, 1, L"%3.0f", 40, L"", kSliderLabel);
    if (CThemeComboBox* combo = values_.AddComboBox(kComboBox, 70, L"", 0)) {
      for (const wchar_t* text : {L"Fast", L"Fine", L"Best"}) combo->AddString(text);
    }
    values_.AddRating(kRating);
    values_.AddColorLabels(kLabels);
    values_.LoadLayout({{1, kSlider, TBI_SLIDER}, {1, kComboBox, TBI_COMBOBOX}, {1, 0, TBI_SEPARATOR},
                        {1, kRating, TBI_RATING}, {1, kLabels, TBI_COLORLABELS}});
    values_.SetItemValue(kComboBox, 1);
    values_.SetItemText(kLabels, L"Green");
    if (values_.CalcGroupWidth(1) > width_) failures_.push_back("the value bar is wider than the window");
  }

  // A column of five buttons that shrinks until two of them reach into its overflow strip.
  void MakeColumn() {
    column_.bHorizontal = FALSE;
    column_.bOverflowButton = TRUE;
    column_.bParentBackground = FALSE;
    const RECT bar{8, kColumnTop, 8 + 24, kColumnTop + 5 * 24 + 13};
    column_.Create(this, &bar);
    const SExtToolBarEntry table[] = {{1, kCopy, TBI_BUTTON},   {1, kPaste, TBI_BUTTON},  {1, kCut, TBI_BUTTON},
                                      {1, kRename, TBI_BUTTON}, {1, kCopyTo, TBI_BUTTON}, {-1, 0, 0}};
    column_.AddButtons(table);
    column_.SelectItemGroup(1);
  }
  void ShrinkColumn() {
    ::SetWindowPos(column_.m_hWnd, nullptr, 0, 0, 24, 3 * 24 + 13, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  bool ColumnOverflowed() const {
    return ::IsWindowVisible(column_.GetOverflowButton()->m_hWnd) &&
           ::IsWindowVisible(column_.FindItem(kCut)->window) && !::IsWindowVisible(column_.FindItem(kRename)->window) &&
           !::IsWindowVisible(column_.FindItem(kCopyTo)->window);
  }
  // The overflow menu: the two hidden commands, a separator and the resource's own items.
  static const CExtMenuPopup* OverflowMenu() {
    const CExtMenuMaster* master = CExtMenuMaster::ModalMaster();
    const CExtMenuPopup* level = master ? master->OpenLevel() : nullptr;
    if (!level || !::IsWindowVisible(level->m_hWnd) || level->ItemCount() < 3) return nullptr;
    const bool listed = static_cast<int>(level->Item(0).nCommand) == kRename &&
                        static_cast<int>(level->Item(1).nCommand) == kCopyTo && level->Item(2).bSeparator;
    return listed ? level : nullptr;
  }
  static POINT MenuItemPoint(const CExtMenuPopup& level, int index) {
    const RECT& r = level.Item(index).rcItem;
    return ScreenPoint(level.m_hWnd, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  POINT RatingCellPoint(int cell) const {
    const HWND rating = values_.FindItem(kRating)->window;
    const RECT r = static_cast<CExtRatingCtrl*>(values_.FindItem(kRating)->control.get())->CellRect(cell);
    return ScreenPoint(rating, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  int Rating() const { return static_cast<CExtRatingCtrl*>(values_.FindItem(kRating)->control.get())->GetRating(); }

  POINT BarItemPoint(int index) const {
    const RECT& r = menu_.BarItem(index).rcItem;
    return ScreenPoint(host_.m_hWnd, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  // A second picture next to the main one: "<name><suffix>.png".
  std::string BesideScreenshot(const char* suffix) const {
    std::filesystem::path path(screenshot_);
    return (path.parent_path() / (path.stem().string() + suffix + ".png")).string();
  }
  bool Received(int command) const { return std::count(commands_.begin(), commands_.end(), command) != 0; }
  bool Open(int item, int firstCommand) const {
    const CExtMenuPopup* level = menu_.OpenLevel();
    return level && menu_.HotBarItem() == item && level->ItemCount() > 0 &&
           static_cast<int>(level->Item(0).nCommand) == firstCommand && ::IsWindowVisible(level->m_hWnd);
  }

  std::vector<ScriptStep> Steps() {
    namespace qt = kp::ui::qt_host;
    return {
        {"a click on the Copy button sends its command",
         [this] { qt::FakeClick(CentreOf(tools_.GetToolButton(kCopy)->m_hWnd)); },
         [this] { return Received(kCopy) && ::GetCapture() == nullptr; }},
        {"the screen photographed with the tool bar whole",
         [this] { PhotographScreen(BesideScreenshot("_tool_bar"), kMinColours, failures_); }, [] { return true; }},
        // The menu keys and clicks act on what is open: each goes again only while the menus still
        // show the state it changes, and Down only while Copy is still hot.
        {"Alt+F opens the File menu",
         [this] {
           if (!menu_.OpenLevel()) qt::FakeKey('f', kAltKey);
         },
         [this] { return Open(kFile, kCopy); }},
        {"Down and Enter run Paste",
         [this] {
           const CExtMenuPopup* level = Open(kFile, kCopy) ? menu_.OpenLevel() : nullptr;
           const int hot = level ? level->HotItem() : -1;
           if (hot < 0) return;
           if (hot == 0) qt::FakeKey(kDownKey);
           if (hot == 0 || static_cast<int>(level->Item(hot).nCommand) == kPaste) qt::FakeKey(kReturnKey);
         },
         [this] { return Received(kPaste) && menu_.OpenLevel() == nullptr; }},
        {"a click on the fourth rating cell picks three stars and tells the window",
         [this] {
           if (Rating() != kRatingPicked) qt::FakeClick(RatingCellPoint(kRatingPicked));
         },
         [this] { return picked_ == kRatingPicked && Rating() == kRatingPicked && ::GetCapture() == nullptr; }},
        {"the shrunk column hides its last two buttons under the overflow strip", [this] { ShrinkColumn(); },
         [this] { return ColumnOverflowed(); }},
        {"a click on the overflow button lists the hidden commands",
         [this] {
           if (!CExtMenuMaster::ModalMaster()) qt::FakeClick(CentreOf(column_.GetOverflowButton()->m_hWnd));
         },
         [] { return OverflowMenu() != nullptr; }},
        {"the screen photographed with the overflow menu open",
         [this] { PhotographScreen(BesideScreenshot("_overflow"), kMinColours, failures_); }, [] { return true; }},
        {"a click on Copy to in the overflow menu sends it to the window",
         [] {
           if (const CExtMenuPopup* menu = OverflowMenu()) qt::FakeClick(MenuItemPoint(*menu, 1));
         },
         [this] { return Received(kCopyTo) && CExtMenuMaster::ModalMaster() == nullptr; }},
        {"a click on Edit opens its menu",
         [this] {
           if (!menu_.OpenLevel()) qt::FakeClick(BarItemPoint(kEdit));
         },
         [this] { return Open(kEdit, kCut); }},
        {"the screen photographed with the menu open",
         [this] { PhotographScreen(screenshot_, kMinColours, failures_); }, [] { return true; }},
    };
  }

  void Finish() {
    StopTicks();
    for (const std::string& failure : script_.Unfinished()) failures_.push_back(failure);
    // Nothing but the three commands asked for may have arrived: no stray command
    // from a resent click or key.
    for (const int command : commands_) {
      if (command != kCopy && command != kPaste && command != kCopyTo) {
        failures_.push_back("stray command " + std::to_string(command));
      }
    }
    menu_.CancelMenu();
    EndDialog(IDOK);
  }

  int width_ = 0;
  StepScript script_;
  std::string screenshot_;
  CExtMenuMaster menu_;
  CExtMenuHost host_;
  CKReBarCtrl rebar_;
  CExtToolBarCtrl tools_;
  CExtToolBarCtrl values_;
  CExtToolBarCtrl column_;
  std::vector<int> commands_;
  int picked_ = -1;
  std::vector<std::string> failures_;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(BarsDialog, CExtDialog)
ON_UPDATE_COMMAND_UI_RANGE(kCopy, kPaste, OnUpdateMenuCommand)
END_MESSAGE_MAP()

int Run(const std::string& screenshot) {
  const HMODULE module = resource_module_suite::Open("Software\\KelvoBarsWindow", "barmenus.res");
  if (!module) throw std::runtime_error("the test menus could not be loaded");
  int result = 0;
  {
    kp::ui::qt_host::Scope host;
    CCommandTable::Initialize();
    theThemeManager.Initialize(3, 0, 100, 0);
    {
      BarsDialog dialog;
      dialog.SetScreenshot(screenshot);
      result = RunScriptedDialog("bars_window", dialog, BarsTemplate(), [&] { return dialog.Failures(); });
    }
    theThemeManager.Release();
    CCommandTable::Shutdown(false);
  }
  resource_module_suite::Close(module);
  return result;
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "bars_window", Run); }
