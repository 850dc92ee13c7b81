// SPDX-License-Identifier: GPL-3.0-or-later
// A dialog of the suite's own controls on a real desktop, in the dark scheme: the menu bar
// over a stored rebar whose band holds a tool bar with a combo button and a colour swatch,
// themed buttons, check boxes, a combo box, edits, a slider with its value buddy, a spin
// edit, rating and colour-label controls, and a panel container holding a histogram panel.
// Input goes through the X server (XTEST): the slider's thumb is dragged, a number typed into
// the spin edit, a rating star clicked, a default hot key pressed, Alt with a mnemonic opens
// a menu of the bar, the arrows move to the next menu and to an item that Enter runs, and
// the combo box and a menu are opened. The program checks the values and the commands the
// dialog received, photographs the screen with the list open ("<name>_list_open.png") and with
// the menu open, and checks that the pictures are not blank. Exits 0 only when every check
// passes.
#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "kba/kim.h"
#include "klu/controls/dialogs/ext_dialog.h"
#include "klu/controls/menus/ext_menu.h"
#include "klu/controls/panels/histogram_panel.h"
#include "klu/controls/panels/panel_container.h"
#include "klu/controls/panels/rating_ctrl.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/themed/theme_button.h"
#include "klu/controls/themed/theme_check_box.h"
#include "klu/controls/themed/theme_combo_box.h"
#include "klu/controls/themed/theme_edit.h"
#include "klu/controls/values/color_label_ctrl.h"
#include "klu/controls/values/slider_ctrl.h"
#include "klu/controls/values/spin_edit.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/tests/resource_module_suite.h"
#include "klu/tests/scripted_dialog.h"
#include "klu/tests/tool_bar_band.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

constexpr int kSliderId = 401, kSpinId = 402, kRatingId = 403, kLabelId = 404;
constexpr int kTitleId = 410, kPlaceId = 411, kKeepId = 412, kSubfoldersId = 413, kSortId = 414;
constexpr int kApplyId = 415, kResetId = 416, kPanelId = 420, kHistogramId = 421, kCameraId = 422;
constexpr int kOkId = 1, kRebarId = 430, kColourId = 431, kComboId = 432;
constexpr UINT kTickMs = 250;
// An input that has shown no effect after three seconds is sent again; a loaded machine may
// be that slow, and a key sent twice too early would undo itself (Alt closes an open menu).
constexpr int kMaxTicks = 240, kPatience = 12;
constexpr int kMinColours = 32;
constexpr float kSliderStart = 20;
constexpr int kPickedRating = 4;
constexpr unsigned kEnd = 0xFF57, kBackSpace = 0xFF08;
constexpr unsigned kAlt = 0xFFE9, kControl = 0xFFE3, kRight = 0xFF53, kDown = 0xFF54, kReturn = 0xFF0D;

// The bars: menu 3100 of the test menus (File: Copy, Paste; Edit: Cut, Rename, Copy to) and a
// band of tool buttons for the same commands.
constexpr UINT kBarMenu = 3100;
constexpr int kFileMenu = 0, kEditMenu = 1;
constexpr int kCopy = 10386, kCut = 10391, kPaste = 10420, kRename = 10434;
constexpr int kMenuHeight = 24, kBandHeight = 35, kBarsHeight = kMenuHeight + kBandHeight + 4;

kp::ui::DialogSpec SchemeTemplate() {
  kp::ui::DialogSpec spec;
  spec.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
  spec.x = 20;
  spec.y = 20;
  spec.cx = 380;
  spec.cy = 242;
  spec.title = L"Look";
  spec.items = {
      kp::ui::DialogItem(L"Static", L"", kSliderId, 0, 10, 10, 150, 14),
      kp::ui::DialogItem(L"Static", L"", kSpinId, 0, 10, 34, 50, 13),
      kp::ui::DialogItem(L"Static", L"", kRatingId, 0, 70, 36, 56, 10),
      kp::ui::DialogItem(L"Static", L"", kLabelId, 0, 10, 56, 94, 10),
      kp::ui::DialogItem(L"Button", L"OK", kOkId, BS_PUSHBUTTON | WS_TABSTOP, 320, 180, 50, 14),
  };
  return spec;
}

// A photo-like picture for the histogram: a sky over a darker ground.
HIMAGE Picture() {
  const HIMAGE image = KIMCreateImage(120, 80, 24);
  BYTE* bits = KIMGetBits(image);
  const int stride = (120 * 3 + 3) & ~3;
  for (int y = 0; y < 80; ++y) {
    for (int x = 0; x < 120; ++x) {
      BYTE* p = bits + y * stride + x * 3;
      const bool sky = y < 45;
      p[0] = static_cast<BYTE>(sky ? 200 + y : 40 + x / 3);
      p[1] = static_cast<BYTE>(sky ? 150 + y : 80 + x / 2);
      p[2] = static_cast<BYTE>(sky ? 90 + y : 60 + x / 4);
    }
  }
  return image;
}

class SchemeDialog : public ScriptedDialog<CExtDialog> {
 public:
  explicit SchemeDialog(std::string screenshot)
      : ScriptedDialog(0), script_(kMaxTicks, kPatience), screenshot_(std::move(screenshot)) {
    strRegistryKey = L"Dialogs\\Look";
  }
  ~SchemeDialog() override {
    if (picture_) KIMDeleteImage(picture_);
  }

  BOOL OnInitDialog() override {
    CExtDialog::OnInitDialog();
    slider.useScheme = spin.useScheme = 1;
    slider.CreateFromPlaceholder(kSliderId, this, 0, 100, 1, kSliderStart, L"%3.0f%%", ESF_EDIT);
    const ExtSliderStop ramp[] = {{0, RGB(20, 20, 20)}, {100, RGB(250, 200, 40)}};
    slider.SetGradient(ramp, 2);
    spin.CreateFromPlaceholder(kSpinId, this, 0, 100, 0.5f, L"%1.1f", 0, FALSE);
    rating.CreateFromPlaceholder(this, kRatingId, 1, TRUE, TRUE);
    label.useScheme = 1;
    label.CreateFromPlaceholder(this, kLabelId, L"Red", TRUE);
    MakeThemedControls();
    MakePanel();
    MoveChildrenDown(kBarsHeight);
    MakeMenuBar();
    MakeToolBarBand();
    RestoreWindowPlacement();
    script_.SetSteps(Steps());
    StartTicks(kTickMs);
    return TRUE;
  }

  std::vector<std::string> Failures() const { return failures_; }
  // The menu's commands are enabled by a handler: a menu item that none takes is grayed.
  void OnUpdateMenuCommand(CCmdUI* ui) { ui->Enable(TRUE); }

  CExtSliderCtrl slider;
  CExtSpinEdit spin;
  CExtRatingCtrl rating;
  CExtColorLabelCtrl label;
  CThemeEdit title, place;
  CThemeCheckBox keep, subfolders;
  CThemeComboBox sort;
  CThemeButton apply, reset;
  CExtPanelContainer panel;
  CExtMenuMaster menu;
  CExtMenuHost menuHost;
  CKReBarCtrl rebar;
  CExtToolBarCtrl tools;

 protected:
  // The default hot keys of the browser's commands, before the dialog's own keys.
  BOOL PreTranslateMessage(MSG* message) override {
    if (CCommandTable::TranslateHotkey(m_hWnd, message, kContextBrowser)) return TRUE;
    return CExtDialog::PreTranslateMessage(message);
  }

  void OnScriptTick() override { Tick(); }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_COMMAND:
        if (HIWORD(wParam) == EN_CHANGE) changed_.insert(LOWORD(wParam));
        // Menu items and hot keys come without a control window.
        if (lParam == 0 && LOWORD(wParam) != IDOK && LOWORD(wParam) != IDCANCEL) {
          commands_.push_back(LOWORD(wParam));
          return 0;
        }
        break;
      case WM_KLU_HOTKEYQUERY:
        if (TypingInAnEdit(*reinterpret_cast<const HotkeyQuery*>(lParam))) {
          reinterpret_cast<HotkeyQuery*>(lParam)->allow = 0;
        }
        return 0;
      case WM_DESTROY: CExtMenuMaster::SetModuleBarMaster(nullptr); break;
      case WM_EXT_RATINGPICKED:
      case WM_EXT_COLORLABEL: picked_.insert(message); return 0;
      default: break;
    }
    return ScriptedDialog::WindowProc(message, wParam, lParam);
  }

 private:
  void MakeThemedControls() {
    for (CThemeEdit* edit : {&title, &place}) {
      edit->useScheme = 1;
      edit->ownFrame = 1;
    }
    title.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, RECT{15, 110, 215, 132}, this, kTitleId);
    place.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, RECT{15, 138, 215, 160}, this, kPlaceId);
    title.SetWindowText(L"Harbour at dusk");
    place.SetWindowText(L"North pier");
    keep.useScheme = subfolders.useScheme = 1;
    keep.Create(this, L"Keep the originals", RECT{15, 168, 215, 188}, kKeepId);
    subfolders.Create(this, L"Include subfolders", RECT{15, 190, 215, 210}, kSubfoldersId);
    keep.SetCheck(1);
    sort.useScheme = 1;
    sort.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_HASSTRINGS, RECT{15, 216, 215, 400}, this,
                kSortId);
    for (const wchar_t* text : {L"By name", L"By date taken", L"By rating", L"By colour label"}) sort.AddString(text);
    sort.SetCurSel(1);
    apply.useScheme = reset.useScheme = 1;
    apply.Create(this, L"Apply", RECT{260, 230, 350, 256}, kApplyId, TRUE);
    reset.Create(this, L"Reset", RECT{360, 230, 450, 256}, kResetId, TRUE);
    const HFONT font = theThemeManager.GetDialogFont();
    for (CWnd* control : std::initializer_list<CWnd*>{&title, &place, &keep, &subfolders, &sort, &apply, &reset}) {
      ::SendMessageW(control->m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
      control->ShowWindow(SW_SHOW);
    }
  }

  void MakePanel() {
    panel.Create(this, RECT{250, 10, 560, 215}, kPanelId, L"Panels\\Look", FALSE, FALSE);
    panel.BeginGroup(L"Histogram", L"Histogram", TRUE);
    panel.AddHistogram(kHistogramId, L"Histogram");
    panel.SetItemChanged(kHistogramId, 1);
    panel.AddEdit(kCameraId, L"Camera:", 1, TRUE, 0x100);
    panel.SetItemText(kCameraId, L"Field camera");
    panel.RecalcLayout();
    picture_ = Picture();
    if (CExtPanelHistogram* histogram = panel.GetHistogram(kHistogramId)) histogram->SetImage(picture_, 0);
  }

  // A key without Ctrl or Alt, other than F1 to F12, belongs to the edit field holding the
  // focus (Backspace is also a browser command).
  static bool TypingInAnEdit(const HotkeyQuery& query) {
    if (query.flags & (kHotkeyCtrl | kHotkeyAlt)) return false;
    if (query.key >= VK_F1 && query.key <= VK_F12) return false;
    wchar_t name[16] = {};
    const HWND focus = ::GetFocus();
    return focus && ::GetClassNameW(focus, name, 16) && std::wstring(name) == L"Edit";
  }

  // The bars take the top of the client area: everything made so far moves below them.
  void MoveChildrenDown(int dy) {
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
      RECT rect{};
      ::GetWindowRect(child, &rect);
      ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
      ::SetWindowPos(child, nullptr, rect.left, rect.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }

  int ClientWidth() const {
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    return client.right;
  }

  void MakeMenuBar() {
    menu.bUseScheme = TRUE;
    if (!menu.CreateBar(this, kBarMenu, 0, 0, FALSE)) failures_.push_back("the menu bar was not created");
    menuHost.Create(this, RECT{0, 0, ClientWidth(), kMenuHeight});
    menuHost.pMaster = &menu;
    menu.SetBarWindow(menuHost.m_hWnd);
    menu.SetOwner(m_hWnd);
    menuHost.ShowWindow(SW_SHOW);
    ::SetWindowPos(menuHost.m_hWnd, nullptr, 0, 0, ClientWidth(), kMenuHeight, SWP_NOMOVE | SWP_NOZORDER);
    CExtMenuMaster::SetModuleBarMaster(&menu);
  }

  // The tool bar is made with the dialog as its parent, so that its commands come here; the
  // band makes the rebar its parent on the screen.
  void MakeToolBarBand() {
    const int width = ClientWidth();
    rebar.useScheme = 1;
    rebar.registryKey = L"SchemeDialog\\Rebar";
    rebar.Create(RECT{0, kMenuHeight, width, kBarsHeight}, this, kRebarId);
    const RECT bar{0, 0, width, kBandHeight};
    tools.Create(this, &bar);
    tools.AddColorButton(kColourId, RGB(60, 140, 220), L"");
    tools.AddComboButton(kComboId);
    const SExtToolBarEntry table[] = {
        {1, kCopy, TBI_BUTTON},         {1, kPaste, TBI_BUTTON},         {1, kCut, TBI_BUTTON},
        {1, 0, TBI_SEPARATOR},          {1, kComboId, TBI_COMBOBUTTON}, {1, kColourId, TBI_COLORBUTTON},
        {-1, 0, 0}};
    tools.AddButtons(table);
    tools.SelectItemGroup(1);
    if (!InsertToolBarBand(rebar, tools, width, kBandHeight)) failures_.push_back("the tool bar band was refused");
  }

  // A second picture next to the main one: "<name><suffix>.png".
  std::string BesideScreenshot(const char* suffix) const {
    std::filesystem::path path(screenshot_);
    return (path.parent_path() / (path.stem().string() + suffix + ".png")).string();
  }
  bool Received(int command) const { return std::count(commands_.begin(), commands_.end(), command) != 0; }
  // The bar's menu `item` is open, its first entry `firstCommand` and its hot entry `hot`.
  bool MenuOpen(int item, int firstCommand, int hot) const {
    const CExtMenuPopup* level = menu.OpenLevel();
    return level && menu.HotBarItem() == item && level->ItemCount() > 0 &&
           static_cast<int>(level->Item(0).nCommand) == firstCommand && level->HotItem() == hot &&
           ::IsWindowVisible(level->m_hWnd);
  }

  std::vector<ScriptStep> Steps() {
    namespace qt = kp::ui::qt_host;
    return {
        {"drag the slider",
         [this] {
           RECT thumb{};
           slider.GetThumbRect(&thumb);
           const POINT grab =
               ScreenPoint(slider.m_hWnd, (thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2);
           qt::FakeMouse(grab, 0, false);
           qt::FakeMouse(grab, 1, true);
           qt::FakeMouse(POINT{grab.x + 40, grab.y}, 0, false);
           qt::FakeMouse(POINT{grab.x + 80, grab.y}, 0, false);
           qt::FakeMouse(POINT{grab.x + 80, grab.y}, 1, false);
         },
         [this] { return changed_.count(kSliderId) && slider.GetValue() > kSliderStart && !::GetCapture(); }},
        {"click the spin edit", [this] { qt::FakeClick(CentreOf(spin.m_hWnd)); },
         [this] { return ::GetFocus() == spin.m_hWnd; }},
        {"type into the spin edit",
         [] {
           qt::FakeKey(kEnd);
           for (int i = 0; i < 6; ++i) qt::FakeKey(kBackSpace);
           qt::FakeTyping(L"42,5");
         },
         [this] { return changed_.count(kSpinId) && spin.GetValue() == 42.5f; }},
        {"pick a rating",
         [this] {
           if (rating.GetRating() == kPickedRating) return;
           const RECT cell = rating.CellRect(kPickedRating);
           qt::FakeClick(ScreenPoint(rating.m_hWnd, (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
         },
         [this] { return rating.GetRating() == kPickedRating && picked_.count(WM_EXT_RATINGPICKED); }},
        {"Ctrl+X, a default hot key, runs Cut", [] { qt::FakeKey('x', kControl); },
         [this] { return Received(kCut); }},
        // The menu keys act on what is open: each goes again only while the menu still shows the
        // state it changes.
        {"Alt+F opens the File menu",
         [this] {
           if (!menu.OpenLevel()) qt::FakeKey('f', kAlt);
         },
         [this] { return MenuOpen(kFileMenu, kCopy, 0); }},
        {"Right moves to the Edit menu",
         [this] {
           if (MenuOpen(kFileMenu, kCopy, 0)) qt::FakeKey(kRight);
         },
         [this] { return MenuOpen(kEditMenu, kCut, 0); }},
        {"Down makes Rename hot",
         [this] {
           if (MenuOpen(kEditMenu, kCut, 0)) qt::FakeKey(kDown);
         },
         [this] { return MenuOpen(kEditMenu, kCut, 1); }},
        {"Enter runs Rename",
         [this] {
           if (MenuOpen(kEditMenu, kCut, 1)) qt::FakeKey(kReturn);
         },
         [this] { return Received(kRename) && menu.OpenLevel() == nullptr; }},
        // The click opens and closes the list: each goes again only while the list is not yet so.
        {"open the combo box",
         [this] {
           if (!sort.GetDroppedState()) qt::FakeClick(CentreOf(sort.m_hWnd));
         },
         [this] { return sort.GetDroppedState() != FALSE; }},
        // The open list holds the mouse, and the menu bar leaves keys alone meanwhile: the
        // list and a menu are photographed one after the other.
        {"the screen photographed with the list open",
         [this] { PhotographScreen(BesideScreenshot("_list_open"), kMinColours, failures_); }, [] { return true; }},
        {"a second click closes the list",
         [this] {
           if (sort.GetDroppedState()) qt::FakeClick(CentreOf(sort.m_hWnd));
         },
         [this] { return sort.GetDroppedState() == FALSE && !::GetCapture(); }},
        {"Alt+E opens the Edit menu",
         [this] {
           if (!menu.OpenLevel()) qt::FakeKey('e', kAlt);
         },
         [this] { return MenuOpen(kEditMenu, kCut, 0); }},
    };
  }

  void Tick() {
    if (finished_) return;
    if (script_.Tick()) return;
    finished_ = true;
    StopTicks();
    failures_ = script_.Unfinished();
    if (failures_.empty()) PhotographScreen(screenshot_, kMinColours, failures_);
    Check();
    menu.CancelMenu();
    sort.ShowDropDown(FALSE);
    EndDialog(IDOK);
  }

  void Check() {
    if (slider.GetValue() <= kSliderStart) failures_.push_back("the slider shows " + std::to_string(slider.GetValue()));
    const std::wstring buddy = WindowTextOf(slider.GetBuddy()->m_hWnd);
    if (buddy != std::to_wstring(static_cast<int>(slider.GetValue())) + L"%") {
      failures_.push_back("the slider's buddy shows \"" + kp::WideToUtf8(buddy) + "\"");
    }
    if (spin.GetValue() != 42.5f) failures_.push_back("the spin edit holds " + std::to_string(spin.GetValue()));
    if (rating.GetRating() != kPickedRating) failures_.push_back("the rating is " + std::to_string(rating.GetRating()));
    if (!panel.IsItemShown(panel.FindItem(kHistogramId), 1)) failures_.push_back("the histogram panel is hidden");
    if (sort.GetCurSel() != 1) failures_.push_back("opening the combo box changed its choice");
    // Only the hot key's and the menu item's commands: no stray one from a resent key.
    for (const int command : commands_) {
      if (command != kCut && command != kRename) failures_.push_back("stray command " + std::to_string(command));
    }
  }

  StepScript script_;
  const std::string screenshot_;
  HIMAGE picture_ = 0;
  std::set<UINT> changed_, picked_;
  std::vector<int> commands_;
  bool finished_ = false;
  std::vector<std::string> failures_;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(SchemeDialog, CExtDialog)
ON_UPDATE_COMMAND_UI_RANGE(kCopy, kRename, OnUpdateMenuCommand)
END_MESSAGE_MAP()

int Run(const std::string& screenshot) {
  const HMODULE module = resource_module_suite::Open("Software\\KelvoSchemeDialog", "barmenus.res");
  if (!module) throw std::runtime_error("the test menus could not be loaded");
  int result = 0;
  {
    kp::ui::qt_host::Scope host;
    CCommandTable::Initialize();
    theThemeManager.Initialize(3, 0, 100, 0);
    {
      SchemeDialog dialog(screenshot);
      result = RunScriptedDialog("scheme_dialog_window", dialog, SchemeTemplate(), [&] { return dialog.Failures(); });
    }
    theThemeManager.Release();
    CCommandTable::Shutdown(false);
  }
  resource_module_suite::Close(module);
  return result;
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "scheme_dialog_window", Run); }
