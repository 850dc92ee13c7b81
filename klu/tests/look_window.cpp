// SPDX-License-Identifier: GPL-3.0-or-later
// The suite's look on a real desktop: a dialog of the dialog base in the dark scheme with a
// themed scroll bar, a list whose own scroll bar is covered by an installed themed bar, a combo
// box, the histogram of a photograph, a strip of tool-bar parts, the themed controls (buttons,
// check box, combo box, edit, header, static text and divider, slider with its spin, spin,
// tool-bar and module buttons, combo button, colour swatch, progress and status bars) and a
// context menu open on a sub-menu. Input goes through the X server (XTEST): the scroll thumb is
// dragged, the list's bar clicked on its down arrow, the slider's thumb dragged, the spin's up
// button, a tool-bar button and the swatch's picker part clicked, the menu opened with the
// right button and worked with the arrows and Enter. The program checks the chosen command, the
// scroll positions and the controls' values, photographs the screen with the themed combo box
// open and again while the sub-menu is open, and checks that the pictures are not blank. Exits
// 0 only when every check passes.
#include <filesystem>
#include <string>
#include <vector>

#include "klu/browser/buttons/combo_button.h"
#include "klu/controls/dialogs/ext_dialog.h"
#include "klu/controls/ext_color_button.h"
#include "klu/controls/histogram_ctrl.h"
#include "klu/controls/menus/ext_menu.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/controls/themed/theme_button.h"
#include "klu/controls/themed/theme_check_box.h"
#include "klu/controls/themed/theme_combo_box.h"
#include "klu/controls/themed/theme_edit.h"
#include "klu/controls/themed/theme_header_ctrl.h"
#include "klu/controls/themed/theme_module_button.h"
#include "klu/controls/themed/theme_progress_ctrl.h"
#include "klu/controls/themed/theme_scrollbar.h"
#include "klu/controls/themed/theme_scrollbar_install.h"
#include "klu/controls/themed/theme_slider.h"
#include "klu/controls/themed/theme_spin.h"
#include "klu/controls/themed/theme_static.h"
#include "klu/controls/themed/theme_status_bar.h"
#include "klu/controls/themed/theme_tool_bar_button.h"
#include "klu/tests/scripted_dialog.h"
#include "klu/tests/window_program.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/afx/afxctl.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/header.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/menu.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

constexpr int kHistogramId = 201;
constexpr int kComboId = 202;
constexpr int kScrollId = 203;
constexpr int kApplyId = 205;
constexpr int kKeepId = 206;
constexpr int kListId = 204;
constexpr int kThemedComboId = 207, kEditId = 208, kHeaderId = 209, kSliderId = 210, kSpinId = 211;
constexpr int kToolId = 212, kModuleId = 213, kComboButtonId = 214, kSwatchId = 215, kProgressId = 216;
constexpr int kTextId = 217;
constexpr float kSliderStart = 20;
constexpr UINT kSaveCommand = 10273;  // a command whose icon holds a picture
constexpr int kListLines = 12, kListLineHeight = 16;
constexpr int kOkId = 1;
constexpr UINT kFirstCommand = 300, kInnerCommand = 311, kOtherInner = 310;
constexpr UINT kTickMs = 250;
constexpr int kMaxTicks = 400;
constexpr int kPatience = 8;
constexpr int kMinColours = 32;
constexpr unsigned kDown = 0xFF54, kRight = 0xFF53, kReturn = 0xFF0D;

kp::ui::DialogSpec LookTemplate() {
  kp::ui::DialogSpec spec;
  spec.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
  spec.x = 30;
  spec.y = 20;
  spec.cx = 380;
  spec.cy = 300;
  spec.title = L"The suite's look";
  spec.items = {
      kp::ui::DialogItem(L"Button", L"", kHistogramId, BS_OWNERDRAW, 10, 10, 180, 70),
      kp::ui::DialogItem(L"ComboBox", L"", kComboId, CBS_DROPDOWNLIST | WS_TABSTOP | WS_VSCROLL, 10, 90, 120, 80),
      kp::ui::DialogItem(L"Button", L"OK", kOkId, BS_PUSHBUTTON | WS_TABSTOP, 320, 280, 50, 14),
  };
  return spec;
}

POINT ScreenOf(HWND hwnd, POINT client) {
  ClientToScreen(hwnd, &client);
  return client;
}

// Hovers, presses and releases the left button at a screen point.
void ClickAt(POINT at) {
  kp::ui::qt_host::FakeMouse(at, 0, false);
  kp::ui::qt_host::FakeMouse(at, 1, true);
  kp::ui::qt_host::FakeMouse(at, 1, false);
}

class LookDialog;

// A list of photo names that scrolls itself by lines; its own vertical bar is covered by an
// installed themed bar, so it sets its scroll information through the Theme functions.
LRESULT ListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_VSCROLL: {
      SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
      ThemeGetScrollInfo(hwnd, SB_VERT, &info);
      int pos = info.nPos;
      if (LOWORD(wParam) == SB_LINEDOWN) ++pos;
      if (LOWORD(wParam) == SB_LINEUP) --pos;
      if (LOWORD(wParam) == SB_THUMBTRACK) pos = HIWORD(wParam);
      ThemeSetScrollPos(hwnd, SB_VERT, pos, TRUE);
      ::InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      const HDC dc = ::BeginPaint(hwnd, &ps);
      RECT client{};
      ::GetClientRect(hwnd, &client);
      const ColorScheme& scheme = *theThemeManager.GetColorScheme(TRUE);
      FillSolidRect(dc, client, scheme.clrWindow);
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, scheme.clrWindowText);
      const HGDIOBJ font = SelectObject(dc, theThemeManager.GetMenuFont());
      const int first = ::GetScrollPos(hwnd, SB_VERT);
      for (int line = first; line < kListLines; ++line) {
        const std::wstring text = L"Photo " + std::to_wstring(line + 1) + L".jpg";
        TextOutW(dc, 4, (line - first) * kListLineHeight + 1, text.c_str(), static_cast<int>(text.size()));
      }
      SelectObject(dc, font);
      ::EndPaint(hwnd, &ps);
      return 0;
    }
    default: return ::DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

// A strip of the look's own parts: a rebar with its gripper, a hot tool button, a separator
// and a checked one, a pressed drop-down button and a checked panel check box.
LRESULT PartsProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) return ::DefWindowProcW(hwnd, message, wParam, lParam);
  PAINTSTRUCT ps{};
  const HDC dc = ::BeginPaint(hwnd, &ps);
  RECT client{};
  ::GetClientRect(hwnd, &client);
  FillSolidRect(dc, RECT{0, 0, client.right + 1, client.bottom + 1}, theThemeManager.GetColorScheme(TRUE)->clrFace);
  const RECT bar{0, 0, client.right, 24};
  theThemeManager.DrawRebarBackground(dc, hwnd, RECT{0, 0, client.right + 1, 25}, TRUE);
  theThemeManager.DrawRebarGripper(dc, hwnd, RECT{0, 0, 8, bar.bottom}, TRUE);
  theThemeManager.DrawToolButton(dc, hwnd, RECT{9, 1, 31, 23}, 2, FALSE, TRUE);
  theThemeManager.DrawStockIcon(dc, 12, 4, 0, TRUE, FALSE, FALSE, 255);
  theThemeManager.DrawToolSeparator(dc, hwnd, RECT{31, 0, 39, bar.bottom}, TRUE, TRUE);
  theThemeManager.DrawToolButton(dc, hwnd, RECT{39, 1, 61, 23}, 1, TRUE, TRUE);
  theThemeManager.DrawStockIcon(dc, 42, 4, 1, TRUE, FALSE, FALSE, 255);
  theThemeManager.DrawDropDownButton(dc, RECT{0, 30, client.right, 52}, L"Sort", 3, TRUE);
  theThemeManager.DrawPanelCheckBox(dc, hwnd, RECT{2, 60, 15, 73}, 5, TRUE);
  theThemeManager.DrawControlText(dc, L"Panel", RECT{19, 56, client.right, 77}, 1, FALSE, DT_LEFT, TRUE);
  ::EndPaint(hwnd, &ps);
  return 0;
}

void CreateParts(HWND dialog, const RECT& place) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = PartsProc;
  wc.lpszClassName = L"LookParts";
  RegisterClassExW(&wc);
  ::CreateWindowExW(0, L"LookParts", nullptr, WS_CHILD | WS_VISIBLE, place.left, place.top, place.right - place.left,
                    place.bottom - place.top, dialog, nullptr, nullptr, nullptr);
}

HWND CreateList(HWND dialog, const RECT& place) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = ListProc;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = L"LookList";
  RegisterClassExW(&wc);
  const HWND list = ::CreateWindowExW(0, L"LookList", nullptr, WS_CHILD | WS_VISIBLE | WS_VSCROLL, place.left,
                                      place.top, place.right - place.left, place.bottom - place.top, dialog,
                                      reinterpret_cast<HMENU>(static_cast<intptr_t>(kListId)), nullptr, nullptr);
  RECT client{};
  ::GetClientRect(list, &client);
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, kListLines - 1, static_cast<UINT>(client.bottom / kListLineHeight),
                  0, 0};
  ::SetScrollInfo(list, SB_VERT, &info, TRUE);
  InstallThemeScrollBars(list, 4);
  return list;
}

// The input the script sends through the X server and what it has seen arrive.
class Script {
 public:
  explicit Script(std::string screenshot) : screenshot_(std::move(screenshot)) {}
  void Start(LookDialog* dialog);
  void Tick();
  void NoteScrolled(int position) { scrolled_ = position; }
  void NoteCommand(UINT command) { command_ = command; }
  void NoteApplied() { ++applied_; }
  void NoteSliderChanged() { ++sliderChanges_; }
  void NoteToolClicked() { ++toolClicks_; }
  void NotePicking() { ++pickings_; }
  int ListPosition() const;
  // Runs inside the menu's own loop while the menu is open.
  void MenuTick();
  bool MenuOpen() const { return menu_open_; }
  void SetMenuOpen(bool open) { menu_open_ = open; }
  std::vector<std::string> Failures() const { return failures_; }

 private:
  enum class Stage {
    kDrag,
    kAwaitScroll,
    kClickList,
    kAwaitList,
    kClickButton,
    kAwaitButton,
    kDragSlider,
    kAwaitSlider,
    kClickSpin,
    kAwaitSpin,
    kClickTool,
    kAwaitTool,
    kClickSwatch,
    kAwaitSwatch,
    kDropCombo,
    kPhotographCombo,
    kOpenMenu,
    kAwaitMenu,
    kToSubMenu,
    kPhotograph,
    kChoose,
    kAwaitCommand
  };
  void Next(Stage stage) {
    stage_ = stage;
    waited_ = 0;
  }
  void Finish();
  // The second picture, with the themed combo box open, beside the first.
  std::string ControlsScreenshot() const {
    const std::filesystem::path path(screenshot_);
    return (path.parent_path() / (path.stem().string() + "_controls.png")).string();
  }

  const std::string screenshot_;
  LookDialog* dialog_ = nullptr;
  Stage stage_ = Stage::kDrag;
  int ticks_ = 0, waited_ = 0;
  int scrolled_ = 0;
  UINT command_ = 0;
  int applied_ = 0;
  int sliderChanges_ = 0, toolClicks_ = 0, pickings_ = 0;
  bool menu_open_ = false;
  bool finished_ = false;
  std::vector<std::string> failures_;
};

class LookDialog : public ScriptedDialog<CExtDialog> {
 public:
  LookDialog(Script& script, HIMAGE photo)
      : ScriptedDialog(0), script_(script), photo_(photo), comboButton_(kSaveCommand, RGB(192, 192, 192)) {
    strRegistryKey = L"Dialogs\\Look";
    bGripUsesScheme = TRUE;
  }
  ~LookDialog() override {
    if (menu_) DestroyMenu(menu_);
  }

  BOOL OnInitDialog() override {
    CExtDialog::OnInitDialog();
    histogram_.SubclassDlgItem(kHistogramId, this);
    histogram_.background = theThemeManager.GetColorScheme(TRUE)->clrWindow;
    histogram_.SetImage(photo_, 0);
    histogram_.SetChannel(0);
    const HWND combo = ::GetDlgItem(m_hWnd, kComboId);
    for (const wchar_t* text : {L"Luminance", L"Red", L"Green", L"Blue"}) {
      ::SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
    ::SendMessageW(combo, CB_SETCURSEL, 0, 0);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    bar_.Create(this, RECT{client.right - 30, 10, client.right - 13, client.bottom - 40}, kScrollId, TRUE);
    bar_.useScheme = 1;
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 99, 10, 0, 0};
    bar_.SetBarInfo(&info, TRUE);
    RECT field{};
    ::GetWindowRect(combo, &field);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&field), 2);
    list_ = CreateList(m_hWnd, RECT{field.right + 12, field.top, field.right + 132, field.top + 70});
    RECT picture{};
    ::GetWindowRect(histogram_.m_hWnd, &picture);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&picture), 2);
    CreateParts(m_hWnd, RECT{picture.right + 6, picture.top, client.right - 36, picture.top + 80});
    resizeStack.AddDlgItem(m_hWnd, kOkId, RS_RIGHT, RS_BOTTOM, RS_RIGHT, RS_BOTTOM);
    button_.useScheme = 1;
    button_.Create(this, L"Apply", RECT{client.right - 190, client.bottom - 36, client.right - 100, client.bottom - 12},
                   kApplyId, TRUE);
    check_.useScheme = 1;
    check_.Create(this, L"Keep", RECT{12, client.bottom - 34, 92, client.bottom - 14}, kKeepId);
    check_.ShowWindow(SW_SHOW);
    CreateThemedControls(RECT{12, field.top + 84, client.right - 40, client.bottom - 44});
    BuildMenu();
    RestoreWindowPlacement();
    script_.Start(this);
    return TRUE;
  }
  CThemeScrollBar& Bar() { return bar_; }
  CThemeButton& Button() { return button_; }
  CThemeCheckBox& Check() { return check_; }
  CThemeSlider& Slider() { return slider_; }
  CThemeSpin& Spin() { return spin_; }
  CThemeToolBarButton& Tool() { return tool_; }
  CExtColorButton& Swatch() { return swatch_; }
  CThemeComboBox& ThemedCombo() { return themedCombo_; }
  HWND Combo() const { return ::GetDlgItem(m_hWnd, kComboId); }
  HWND List() const { return list_; }
  HMENU Menu() const { return menu_; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_CTLCOLORDLG:
      case WM_CTLCOLORSTATIC:
      case WM_CTLCOLORBTN: {
        const auto dc = reinterpret_cast<HDC>(wParam);
        SetTextColor(dc, theThemeManager.GetColorScheme(TRUE)->clrButtonText);
        SetBkColor(dc, theThemeManager.GetColorScheme(TRUE)->clrFace);
        if (!face_brush_) face_brush_ = CreateSolidBrush(theThemeManager.GetColorScheme(TRUE)->clrFace);
        return reinterpret_cast<LRESULT>(face_brush_);
      }
      case WM_VSCROLL:
        if (LOWORD(wParam) == SB_THUMBTRACK) {
          SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, HIWORD(wParam), 0};
          bar_.SetBarInfo(&info, TRUE);
          script_.NoteScrolled(HIWORD(wParam));
        }
        return 0;
      case WM_COMMAND:
        if (LOWORD(wParam) == kApplyId) {
          script_.NoteApplied();
          return 0;
        }
        if (LOWORD(wParam) == kSliderId && HIWORD(wParam) == EN_CHANGE) script_.NoteSliderChanged();
        if (LOWORD(wParam) == kToolId) script_.NoteToolClicked();
        break;
      case WM_KLU_PICKSTARTED: script_.NotePicking(); return 0;
      case WM_RBUTTONDOWN: {
        POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        ::ClientToScreen(m_hWnd, &at);
        script_.SetMenuOpen(true);
        const UINT command = ExtTrackPopupMenu(menu_, TPM_RETURNCMD, at.x, at.y, 0, m_hWnd, nullptr, TRUE);
        script_.SetMenuOpen(false);
        script_.NoteCommand(command);
        return 0;
      }
      case WM_DESTROY:
        if (face_brush_) DeleteObject(face_brush_);
        face_brush_ = nullptr;
        break;
      default: break;
    }
    return ScriptedDialog::WindowProc(message, wParam, lParam);
  }

  void OnScriptTick() override {
    if (script_.MenuOpen()) {
      script_.MenuTick();
    } else {
      script_.Tick();
    }
  }

 private:
  // The themed controls in rows inside `area`.
  void CreateThemedControls(const RECT& area) {
    const int x = area.left, y = area.top;
    themedCombo_.useScheme = 1;
    themedCombo_.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | WS_VSCROLL, RECT{x, y, x + 140, y + 160}, this,
                        kThemedComboId);
    for (const wchar_t* text : {L"Sharpen", L"Unsharp mask with a long name", L"Soften", L"Blur"}) {
      themedCombo_.AddString(text);
    }
    themedCombo_.SetCurSel(0);
    edit_.useScheme = 1;
    edit_.ownFrame = 1;
    edit_.CreateEx(0, L"Edit", L"IMG_4711.jpg", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, x + 150, y, 110, 22, m_hWnd,
                   reinterpret_cast<HMENU>(static_cast<intptr_t>(kEditId)));
    edit_.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(theThemeManager.GetDialogFont()), FALSE);
    header_.Create(WS_CHILD | WS_VISIBLE, RECT{x + 270, y, x + 470, y + 20}, this, kHeaderId);
    wchar_t name[] = L"Name", date[] = L"Date";
    HDITEMW item{HDI_TEXT | HDI_WIDTH | HDI_FORMAT, 110, name, nullptr, 0, HDF_STRING | HDF_SORTUP};
    header_.InsertItem(0, &item);
    item.pszText = date;
    item.cxy = 90;
    item.fmt = HDF_STRING;
    header_.InsertItem(1, &item);
    const RECT sliderPlace{x, y + 32, x + 250, y + 56};
    slider_.useScheme = 1;
    slider_.upperStops[0] = {0, RGB(40, 40, 40)};
    slider_.upperStops[1] = {100, RGB(230, 230, 230)};
    slider_.stopCount = 2;
    slider_.Create(this, &sliderPlace, kSliderId, 0, 100, 1, L"%3.0f", CThemeSlider::kWithSpin);
    slider_.SetValue(kSliderStart, FALSE);
    slider_.ShowWindow(SW_SHOW);
    const RECT spinPlace{x + 260, y + 33, x + 340, y + 55};
    spin_.useScheme = 1;
    spin_.Create(this, &spinPlace, kSpinId, 0, 10, 0.5f, L"%.1f");
    spin_.SetValue(4, FALSE, FALSE);
    spin_.ShowWindow(SW_SHOW);
    tool_.useScheme = 1;
    tool_.Create(this, RECT{x + 350, y + 32, x + 374, y + 56}, kToolId);
    tool_.SetIcon(5, TRUE);
    tool_.ShowWindow(SW_SHOW);
    module_.useScheme = 1;
    module_.Create(this, L"Browser", RECT{x + 384, y + 30, x + 484, y + 58}, kModuleId, TRUE);
    module_.SetActive(TRUE);
    comboButton_.useThemeColours = 1;
    comboButton_.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, RECT{x, y + 66, x + 40, y + 90}, this,
                        kComboButtonId);
    swatch_.SetThemeColors(TRUE);
    swatch_.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, RECT{x + 50, y + 67, x + 130, y + 89}, this, kSwatchId);
    swatch_.SetColor(RGB(200, 120, 40));
    progress_.Create(WS_CHILD | WS_VISIBLE, RECT{x + 140, y + 72, x + 340, y + 84}, this, kProgressId);
    progress_.SetPos(60);
    text_.useScheme = 1;
    text_.CreateEx(0, nullptr, L"Quality: high", WS_CHILD | WS_VISIBLE, x + 350, y + 68, 130, 20, m_hWnd,
                   reinterpret_cast<HMENU>(static_cast<intptr_t>(kTextId)));
    divider_.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, x, y + 100, area.right - x, 2, m_hWnd, nullptr);
    status_.Create(this);
    status_.MoveWindow(x, y + 108, area.right - x, 22);
    const UINT panes[] = {0, 0};
    status_.SetIndicators(panes, 2);
    status_.SetPaneInfo(0, 0, 0, 0);
    status_.SetPaneInfo(1, 0, 0, 120);
    status_.SetPaneText(0, L"<b>24</b> photos selected");
    status_.SetPaneText(1, L"1920 x 1080");
  }

  void BuildMenu() {
    HMENU inner = CreatePopupMenu();
    AppendMenuW(inner, MF_STRING, kOtherInner, L"&Cumulative");
    AppendMenuW(inner, MF_STRING | MF_CHECKED, kInnerCommand, L"&Logarithmic");
    menu_ = CreatePopupMenu();
    AppendMenuW(menu_, MF_STRING, kFirstCommand, L"&Refresh\tF5");
    AppendMenuW(menu_, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu_, MF_STRING | MF_GRAYED, kFirstCommand + 1, L"&Export");
    AppendMenuW(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(inner), L"&Scale");
  }

  Script& script_;
  HIMAGE photo_;
  CHistogramCtrl histogram_;
  CThemeScrollBar bar_;
  CThemeButton button_;
  CThemeCheckBox check_;
  CThemeComboBox themedCombo_;
  CThemeEdit edit_;
  CThemeHeaderCtrl header_;
  CThemeSlider slider_;
  CThemeSpin spin_;
  CThemeToolBarButton tool_;
  CThemeModuleButton module_;
  CComboButton comboButton_;
  CExtColorButton swatch_;
  CThemeProgressCtrl progress_;
  CThemeStatic text_;
  CThemeStaticDiv divider_;
  CThemeStatusBar status_;
  HMENU menu_ = nullptr;
  HWND list_ = nullptr;
  HBRUSH face_brush_ = nullptr;
};

int Script::ListPosition() const { return ::GetScrollPos(dialog_->List(), SB_VERT); }

void Script::Start(LookDialog* dialog) {
  dialog_ = dialog;
  dialog->StartTicks(kTickMs);
}

void Script::Tick() {
  if (finished_) return;
  if (++ticks_ > kMaxTicks) return Finish();
  CThemeScrollBar& bar = dialog_->Bar();
  switch (stage_) {
    case Stage::kDrag: {
      const CThemeScrollBar::Layout layout = bar.ComputeLayout();
      const POINT grab = ScreenOf(bar.m_hWnd, POINT{8, (layout.thumb.top + layout.thumb.bottom) / 2});
      kp::ui::qt_host::FakeMouse(grab, 0, false);
      kp::ui::qt_host::FakeMouse(grab, 1, true);
      kp::ui::qt_host::FakeMouse(POINT{grab.x, grab.y + 30}, 0, false);
      kp::ui::qt_host::FakeMouse(POINT{grab.x, grab.y + 60}, 0, false);
      kp::ui::qt_host::FakeMouse(POINT{grab.x, grab.y + 60}, 1, false);
      return Next(Stage::kAwaitScroll);
    }
    case Stage::kAwaitScroll:
      if (scrolled_ > 0 && ::GetCapture() == nullptr) return Next(Stage::kClickList);
      if (++waited_ > kPatience) Next(Stage::kDrag);
      return;
    case Stage::kClickList: {
      // The down arrow of the cover that lies over the list's own bar.
      SCROLLBARINFO own{};
      own.cbSize = sizeof own;
      ::GetScrollBarInfo(dialog_->List(), OBJID_VSCROLL, &own);
      const POINT arrow{(own.rcScrollBar.left + own.rcScrollBar.right) / 2, own.rcScrollBar.bottom - 4};
      ClickAt(arrow);
      return Next(Stage::kAwaitList);
    }
    case Stage::kAwaitList:
      if (ListPosition() > 0 && ::GetCapture() == nullptr) return Next(Stage::kClickButton);
      if (++waited_ > kPatience) Next(Stage::kClickList);
      return;
    case Stage::kClickButton: {
      // The themed push button and the check box: hovered, pressed and released over each.
      // A retry after a slow round clicks only what has not answered yet, so a late answer
      // neither counts twice nor unchecks the box again.
      if (applied_ == 0) ClickAt(ScreenOf(dialog_->Button().m_hWnd, POINT{45, 12}));
      if (dialog_->Check().GetCheck() != 1) ClickAt(ScreenOf(dialog_->Check().m_hWnd, POINT{10, 10}));
      return Next(Stage::kAwaitButton);
    }
    case Stage::kAwaitButton:
      if (applied_ > 0 && dialog_->Check().GetCheck() == 1 && ::GetCapture() == nullptr) {
        return Next(Stage::kDragSlider);
      }
      // A click is retried late: one still on its way would otherwise count twice.
      if (++waited_ > kPatience * 4) Next(Stage::kClickButton);
      return;
    case Stage::kDragSlider: {
      // The slider's thumb, grabbed and moved 60 pixels to the right.
      const RECT thumb = dialog_->Slider().ThumbRect();
      const POINT grab =
          ScreenOf(dialog_->Slider().m_hWnd, POINT{(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2});
      kp::ui::qt_host::FakeMouse(grab, 0, false);
      kp::ui::qt_host::FakeMouse(grab, 1, true);
      kp::ui::qt_host::FakeMouse(POINT{grab.x + 30, grab.y}, 0, false);
      kp::ui::qt_host::FakeMouse(POINT{grab.x + 60, grab.y}, 0, false);
      kp::ui::qt_host::FakeMouse(POINT{grab.x + 60, grab.y}, 1, false);
      return Next(Stage::kAwaitSlider);
    }
    case Stage::kAwaitSlider:
      // The change is reported 300 ms after the last move.
      if (dialog_->Slider().GetValue() > kSliderStart && sliderChanges_ > 0 && ::GetCapture() == nullptr) {
        return Next(Stage::kClickSpin);
      }
      // A drag is retried late: one still being reported would otherwise count twice.
      if (++waited_ > kPatience * 4) Next(Stage::kDragSlider);
      return;
    // The spin's up button, the tool button and the swatch's picker part are clicked one at a
    // time: each waits until the one before has answered and let go of the mouse, so a slow
    // round never sends a click to a control that still holds the capture. A click is retried
    // late and only while unanswered, so a late answer neither counts twice nor undoes itself.
    case Stage::kClickSpin: {
      const RECT up = dialog_->Spin().UpButton();
      ClickAt(ScreenOf(dialog_->Spin().m_hWnd, POINT{(up.left + up.right) / 2, (up.top + up.bottom) / 2}));
      return Next(Stage::kAwaitSpin);
    }
    case Stage::kAwaitSpin:
      if (dialog_->Spin().GetValue() == 4.5f && ::GetCapture() == nullptr) return Next(Stage::kClickTool);
      if (++waited_ > kPatience * 4) Next(dialog_->Spin().GetValue() == 4.5f ? Stage::kClickTool : Stage::kClickSpin);
      return;
    case Stage::kClickTool:
      ClickAt(ScreenOf(dialog_->Tool().m_hWnd, POINT{12, 12}));
      return Next(Stage::kAwaitTool);
    case Stage::kAwaitTool:
      if (toolClicks_ > 0 && ::GetCapture() == nullptr) return Next(Stage::kClickSwatch);
      if (++waited_ > kPatience * 4) Next(toolClicks_ > 0 ? Stage::kClickSwatch : Stage::kClickTool);
      return;
    case Stage::kClickSwatch: {
      RECT swatch{};
      ::GetClientRect(dialog_->Swatch().m_hWnd, &swatch);
      ClickAt(ScreenOf(dialog_->Swatch().m_hWnd, POINT{swatch.right - swatch.bottom / 2, swatch.bottom / 2}));
      return Next(Stage::kAwaitSwatch);
    }
    case Stage::kAwaitSwatch:
      if (pickings_ > 0) return Next(Stage::kDropCombo);
      if (++waited_ > kPatience * 4) Next(Stage::kClickSwatch);
      return;
    case Stage::kDropCombo: {
      COMBOBOXINFO info{};
      info.cbSize = sizeof info;
      dialog_->ThemedCombo().GetComboBoxInfo(&info);
      const RECT& button = info.rcButton;
      ClickAt(ScreenOf(dialog_->ThemedCombo().m_hWnd,
                     POINT{(button.left + button.right) / 2, (button.top + button.bottom) / 2}));
      return Next(Stage::kPhotographCombo);
    }
    case Stage::kPhotographCombo:
      if (!dialog_->ThemedCombo().GetDroppedState()) {
        if (++waited_ > kPatience) Next(Stage::kDropCombo);
        return;
      }
      PhotographScreen(ControlsScreenshot(), kMinColours, failures_);
      kp::ui::qt_host::FakeKey(0xFF1B);  // Escape closes the list
      return Next(Stage::kOpenMenu);
    case Stage::kOpenMenu: {
      // An empty part of the dialog, right of the photo list.
      RECT list{};
      ::GetWindowRect(dialog_->List(), &list);
      const POINT at{list.right + 30, list.top + 20};
      kp::ui::qt_host::FakeMouse(at, 3, true);
      kp::ui::qt_host::FakeMouse(at, 3, false);
      return Next(Stage::kAwaitMenu);
    }
    case Stage::kAwaitMenu:
      // The menu's loop runs the ticks while it is open (MenuTick); here it has not opened.
      if (++waited_ > kPatience) Next(Stage::kOpenMenu);
      return;
    default:
      // The menu has closed after the later stages: the checks follow.
      return Finish();
  }
}

void Script::MenuTick() {
  if (++ticks_ > kMaxTicks) {
    kp::ui::qt_host::FakeKey(0xFF1B);  // Escape ends the menu; the next tick finishes
    return;
  }
  const HWND level = ::FindWindowW(L"KLU_WND_EXTMENUPOPUP", nullptr);
  switch (stage_) {
    case Stage::kAwaitMenu:
    case Stage::kOpenMenu:
      if (!level) return;
      // Up from nothing highlighted reaches the last item, the sub-menu; Right opens it.
      kp::ui::qt_host::FakeKey(0xFF52);
      kp::ui::qt_host::FakeKey(kRight);
      return Next(Stage::kToSubMenu);
    case Stage::kToSubMenu: {
      int levels = 0;
      for (HWND w = ::FindWindowExW(nullptr, nullptr, L"KLU_WND_EXTMENUPOPUP", nullptr); w;
           w = ::FindWindowExW(nullptr, w, L"KLU_WND_EXTMENUPOPUP", nullptr)) {
        ++levels;
      }
      if (levels >= 2) {
        kp::ui::qt_host::FakeKey(kDown);  // the sub-menu's first item lights up
        return Next(Stage::kPhotograph);
      }
      if (++waited_ > kPatience) {
        kp::ui::qt_host::FakeKey(kRight);
        waited_ = 0;
      }
      return;
    }
    case Stage::kPhotograph:
      PhotographScreen(screenshot_, kMinColours, failures_);
      // Down reaches the sub-menu's second item, Enter chooses it.
      kp::ui::qt_host::FakeKey(kDown);
      kp::ui::qt_host::FakeKey(kReturn);
      return Next(Stage::kAwaitCommand);
    case Stage::kAwaitCommand:
      if (++waited_ > kPatience * 2) kp::ui::qt_host::FakeKey(0xFF1B);
      return;
    default:
      return;
  }
}

void Script::Finish() {
  finished_ = true;
  dialog_->StopTicks();
  if (scrolled_ <= 0) failures_.push_back("dragging the thumb did not scroll");
  SCROLLINFO cover{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
  ThemeGetScrollInfo(dialog_->List(), SB_VERT, &cover);
  if (ListPosition() <= 0) failures_.push_back("the list's installed bar did not scroll it");
  if (cover.nPos != ListPosition()) failures_.push_back("the installed bar shows another position than the list");
  if (dialog_->Check().GetCheck() != 1) failures_.push_back("the themed check box was not checked by its click");
  if (applied_ != 1) failures_.push_back("the themed button sent " + std::to_string(applied_) + " commands");
  if (command_ != kInnerCommand) failures_.push_back("the menu answered command " + std::to_string(command_));
  if (dialog_->Slider().GetValue() <= kSliderStart) failures_.push_back("dragging the slider left its value");
  if (sliderChanges_ != 1) {
    failures_.push_back("the slider's drag was reported " + std::to_string(sliderChanges_) + " times");
  }
  if (dialog_->Spin().GetValue() != 4.5f) failures_.push_back("the spin's up button did not step it");
  if (toolClicks_ != 1) failures_.push_back("the tool button sent " + std::to_string(toolClicks_) + " commands");
  if (!dialog_->Swatch().IsPicking()) failures_.push_back("the swatch's picker part did not start picking");
  if (dialog_->Swatch().TipText() != L"Red 200, green 120, blue 40 (0xC87828)") {
    failures_.push_back("the swatch's tip does not give its colour");
  }
  dialog_->EndDialog(IDOK);
}

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("look-window");
  // The texts and pictures of the resource module beside the program (the swatch's icon and tip).
  const window_program::Session session({.registryRoot = "Software\\KelvoLook", .scheme = 3, .language = true});
  // A photograph: ImageMagick's built-in picture of a rose.
  const HIMAGE photo = window_program::LoadPicture(
      window_program::ConvertPicture({"rose:", "-resize", "280x184"}, scratch.path() / "rose.png"));
  Script script(screenshot);
  int result = 0;
  {
    LookDialog dialog(script, photo);
    result = RunScriptedDialog("look_window", dialog, LookTemplate(), [&] { return script.Failures(); });
  }
  KIMDeleteImage(photo);
  return result;
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "look_window", Run); }
