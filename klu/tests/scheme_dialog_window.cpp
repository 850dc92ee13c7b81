// SPDX-License-Identifier: GPL-3.0-or-later
// A dialog of the suite's own controls on a real desktop, in the dark scheme: themed buttons,
// check boxes, a combo box, edits, a slider with its value buddy, a spin edit, rating and
// colour-label controls, and a panel container holding a histogram panel. Input goes through
// the X server (XTEST): the slider's thumb is dragged, a number typed into the spin edit, a
// rating star clicked and the combo box opened. The program checks the values and the
// messages the dialog received, photographs the screen with the list open and checks that the
// picture is not blank. Exits 0 only when every check passes.
#include <set>
#include <string>
#include <vector>

#include "kba/kim.h"
#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/controls/dialogs/ext_dialog.h"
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
#include "klu/tests/scheme_face.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

constexpr int kSliderId = 401, kSpinId = 402, kRatingId = 403, kLabelId = 404;
constexpr int kTitleId = 410, kPlaceId = 411, kKeepId = 412, kSubfoldersId = 413, kSortId = 414;
constexpr int kApplyId = 415, kResetId = 416, kPanelId = 420, kHistogramId = 421, kCameraId = 422;
constexpr int kOkId = 1;
constexpr UINT_PTR kTickTimer = 7;
constexpr UINT kTickMs = 250;
constexpr int kMinColours = 32;
constexpr float kSliderStart = 20;
constexpr int kPickedRating = 4;
constexpr unsigned kEnd = 0xFF57, kBackSpace = 0xFF08;

kp::ui::DialogSpec SchemeTemplate() {
  kp::ui::DialogSpec spec;
  spec.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
  spec.x = 20;
  spec.y = 20;
  spec.cx = 380;
  spec.cy = 200;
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

class SchemeDialog : public CExtDialog {
 public:
  explicit SchemeDialog(std::string screenshot) : CExtDialog(0), script_(160, 8), screenshot_(std::move(screenshot)) {
    strRegistryKey = L"Dialogs\\Look";
  }
  ~SchemeDialog() override {
    if (picture_) KIMDeleteImage(picture_);
  }

  BOOL OnInitDialog() override {
    CExtDialog::OnInitDialog();
    slider.CreateFromPlaceholder(kSliderId, this, 0, 100, 1, kSliderStart, L"%3.0f%%", ESF_EDIT);
    const ExtSliderStop ramp[] = {{0, RGB(20, 20, 20)}, {100, RGB(250, 200, 40)}};
    slider.SetGradient(ramp, 2);
    spin.CreateFromPlaceholder(kSpinId, this, 0, 100, 0.5f, L"%1.1f", 0, FALSE);
    rating.CreateFromPlaceholder(this, kRatingId, 1, TRUE, TRUE);
    label.useScheme = 1;
    label.CreateFromPlaceholder(this, kLabelId, L"Red", TRUE);
    MakeThemedControls();
    MakePanel();
    RestoreWindowPlacement();
    script_.SetSteps(Steps());
    ::SetTimer(m_hWnd, kTickTimer, kTickMs, nullptr);
    return TRUE;
  }

  std::vector<std::string> Failures() const { return failures_; }

  CExtSliderCtrl slider;
  CExtSpinEdit spin;
  CExtRatingCtrl rating;
  CExtColorLabelCtrl label;
  CThemeEdit title, place;
  CThemeCheckBox keep, subfolders;
  CThemeComboBox sort;
  CThemeButton apply, reset;
  CExtPanelContainer panel;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_ERASEBKGND: return EraseInSchemeFace(m_hWnd, reinterpret_cast<HDC>(wParam));
      case WM_TIMER:
        if (wParam != kTickTimer) break;
        Tick();
        return 0;
      case WM_COMMAND:
        if (HIWORD(wParam) == EN_CHANGE) changed_.insert(LOWORD(wParam));
        break;
      case WM_EXT_RATINGPICKED:
      case WM_EXT_COLORLABEL: picked_.insert(message); return 0;
      default: break;
    }
    return CExtDialog::WindowProc(message, wParam, lParam);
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
           const RECT cell = rating.CellRect(kPickedRating);
           qt::FakeClick(ScreenPoint(rating.m_hWnd, (cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
         },
         [this] { return rating.GetRating() == kPickedRating && picked_.count(WM_EXT_RATINGPICKED); }},
        {"open the combo box", [this] { qt::FakeClick(CentreOf(sort.m_hWnd)); },
         [this] { return sort.GetDroppedState() != FALSE; }},
    };
  }

  void Tick() {
    if (finished_) return;
    if (script_.Tick()) return;
    finished_ = true;
    ::KillTimer(m_hWnd, kTickTimer);
    failures_ = script_.Unfinished();
    if (failures_.empty()) PhotographScreen(screenshot_, kMinColours, failures_);
    Check();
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
  }

  StepScript script_;
  const std::string screenshot_;
  HIMAGE picture_ = 0;
  std::set<UINT> changed_, picked_;
  bool finished_ = false;
  std::vector<std::string> failures_;
};

int Run(const std::string& screenshot) {
  KbaInit();
  KbaSetRegRoot("Software\\KelvoSchemeDialog");
  kp::ui::qt_host::Scope host;
  theThemeManager.Initialize(3, 0, 100, 0);
  int result = 0;
  {
    SchemeDialog dialog(screenshot);
    result = RunScriptedDialog("scheme_dialog_window", dialog, SchemeTemplate(), [&] { return dialog.Failures(); });
  }
  theThemeManager.Release();
  KbaDone();
  return result;
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "scheme_dialog_window", Run); }
