// SPDX-License-Identifier: GPL-3.0-or-later
// The small controls on a real desktop: a wizard header over a dialog with a divider, a
// framed picture of the picture archive, a quarter control, a corner control and a shield
// button, and the overlay notification of a rating at the dialog's upper right. Clicks go
// through the X server: the quarter control's centre and the corner control's bottom right
// point; the program checks the values and the EN_CHANGE messages, photographs the screen and
// checks that the picture is not blank. Exits 0 only when every check passes.
#include <set>
#include <string>
#include <vector>

#include "klu/controls/corner_control.h"
#include "klu/controls/ext_div_static_ctrl.h"
#include "klu/controls/ext_image_static.h"
#include "klu/controls/ext_wizard_header.h"
#include "klu/controls/overlay_notify_wnd.h"
#include "klu/controls/quarter_control.h"
#include "klu/controls/shield_button.h"
#include "klu/tests/scripted_dialog.h"
#include "klu/tests/window_program.h"
#include "platform/ui/edit.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

constexpr int kDividerId = 501, kPictureId = 502, kQuarterId = 503, kCornerId = 504, kShieldId = 505;
constexpr int kOkId = 1;
constexpr UINT kTickMs = 250;
constexpr int kMaxTicks = 120;
constexpr int kPatience = 8;
constexpr int kMinColours = 32;
constexpr int kHeaderHeight = 58;

kp::ui::DialogSpec SmallTemplate() {
  kp::ui::DialogSpec spec;
  spec.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
  spec.x = 30;
  spec.y = 20;
  spec.cx = 300;
  spec.cy = 190;
  spec.title = L"Small controls";
  spec.items = {
      kp::ui::DialogItem(L"Static", L"Placement", kDividerId, 0, 7, 44, 286, 10),
      kp::ui::DialogItem(L"Static", L"", kPictureId, 0, 160, 58, 130, 100),
      kp::ui::DialogItem(L"Button", L"", kQuarterId, BS_OWNERDRAW, 10, 60, 40, 40),
      kp::ui::DialogItem(L"Button", L"", kCornerId, BS_OWNERDRAW, 60, 60, 40, 40),
      kp::ui::DialogItem(L"Button", L"", kShieldId, BS_OWNERDRAW, 110, 60, 24, 24),
      kp::ui::DialogItem(L"Button", L"OK", kOkId, BS_PUSHBUTTON | WS_TABSTOP, 240, 170, 50, 14),
  };
  return spec;
}

class SmallDialog : public ScriptedDialog<CDialog> {
 public:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    RECT client{};
    GetClientRect(&client);
    header.Create(this, RECT{0, 0, client.right, kHeaderHeight});
    header.SetTexts(L"Place the frame", L"Choose the sides and the corner the frame keeps to");
    header.SetIcon(3);
    divider.SubclassDlgItem(kDividerId, this);
    divider.SetStyle(CExtDivStaticCtrl::kCaptionLine, TRUE);
    picture.SubclassDlgItem(kPictureId, this);
    picture.SetMode(TRUE);
    picture.SetImageFromZip(L"calibrate.png", L"kluimgs.dat");
    quarter.SubclassDlgItem(kQuarterId, this);
    corner.SubclassDlgItem(kCornerId, this);
    corner.SetCornerMask(CCornerControl::kCorners);
    shield.SubclassDlgItem(kShieldId, this);
    overlay.Create(this);
    StartTicks(kTickMs);
    script.SetSteps({
        {"a click on the quarter control's centre", [this] { kp::ui::qt_host::FakeClick(PointOf(quarter, 4)); },
         [this] { return changed.count(kQuarterId) && quarter.GetSelection() == 8 && !::GetCapture(); }},
        {"a click on the corner control's bottom right", [this] { kp::ui::qt_host::FakeClick(PointOf(corner, 8)); },
         [this] { return changed.count(kCornerId) && corner.GetCorner() == 8 && !::GetCapture(); }},
        {"the rating notification", [this] { overlay.ShowRating(4); },
         [this] { return overlay.IsWindowVisible() != FALSE; }},
    });
    return TRUE;
  }
  void Finish() {
    StopTicks();
    failures = script.Unfinished();
    if (picture.GetImage() == 0) failures.push_back("the archive's picture did not load");
    PhotographScreen(screenshot, kMinColours, failures);
    COverlayNotifyWnd::SafeDestroyWindow(&overlay);
    EndDialog(IDOK);
  }

  std::string screenshot;
  std::vector<std::string> failures;
  CExtWizardHeader header;
  CExtDivStaticCtrl divider;
  CExtImageStatic picture;
  CQuarterControl quarter;
  CCornerControl corner;
  CShieldButton shield;
  COverlayNotifyWnd overlay;

 protected:
  void OnScriptTick() override { if (!script.Tick()) Finish(); }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_COMMAND:
        if (HIWORD(wParam) == EN_CHANGE) changed.insert(LOWORD(wParam));
        break;
      default: break;
    }
    return ScriptedDialog::WindowProc(message, wParam, lParam);
  }

 private:
  // The screen point of an anchor cell of a 3 by 3 control: the boxes sit 6 pixels inside.
  static POINT PointOf(CWnd& control, int cell) {
    RECT r{};
    ::GetClientRect(control.m_hWnd, &r);
    const int left = r.left + 1, right = r.right - 2, top = r.top + 1, bottom = r.bottom - 2;
    const int xs[3] = {left + 6, (left + right) / 2, right - 6};
    const int ys[3] = {top + 6, (top + bottom) / 2, bottom - 6};
    return ScreenPoint(control.m_hWnd, xs[cell % 3], ys[cell / 3]);
  }

  StepScript script{kMaxTicks, kPatience};
  std::set<UINT> changed;
};

int Run(const std::string& screenshot) {
  // The notification's captions and the shield's tip come from the language module.
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoSmallControls", .scheme = 3, .language = true});
  SmallDialog dialog;
  dialog.screenshot = screenshot;
  return RunScriptedDialog("small_controls_window", dialog, SmallTemplate(), [&] { return dialog.failures; });
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "small_controls_window", Run); }
