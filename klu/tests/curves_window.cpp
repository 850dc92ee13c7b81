// SPDX-License-Identifier: GPL-3.0-or-later
// The curves page's controls on a real desktop, in the dark scheme: the curves editor over
// the histogram of a photo, the levels sliders (three thumbs and two), two spin edits, colour
// buttons with a channel strip, the gradient stop editor and a preview pane with the floating
// histogram over it. Input goes through the X server (XTEST),
// one step at a time: a curve point is pressed, dragged and let go, and a number is typed
// into a spin edit. The program checks the curve, the typed value and the EN_CHANGE messages
// the dialog received, photographs the screen and checks that the picture is not blank.
// Exits 0 only when every check passes.
#include <cmath>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "kba/kim.h"
#include "kba/kim_drawing.h"
#include "klu/controls/color_buttons.h"
#include "klu/controls/curves_editor_ctrl.h"
#include "klu/controls/dialogs/ext_dialog.h"
#include "klu/controls/ext_histogram_wnd.h"
#include "klu/controls/float_spin.h"
#include "klu/controls/gradient_stops.h"
#include "klu/controls/multi_slider.h"
#include "klu/controls/values/spin_edit.h"
#include "klu/tests/scheme_face.h"
#include "klu/tests/window_program.h"
#include "platform/gdi/blit.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/static_control.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

constexpr int kCurvesId = 501, kInputId = 502, kOutputId = 503, kBlackId = 504, kGammaId = 505, kPaneId = 506;
constexpr int kStartColourId = 21096, kEndColourId = 507, kStopColourId = 508, kStripId = 509, kStopsId = 510;
constexpr int kStopPosId = 511;
constexpr int kOkId = 1;
constexpr UINT_PTR kTickTimer = 7;
constexpr UINT kTickMs = 250;
constexpr int kMaxTicks = 200;
constexpr int kPatience = 12;
constexpr int kMinColours = 32;
constexpr unsigned kEnd = 0xFF57, kBackSpace = 0xFF08, kTab = 0xFF09;
// The middle point of the master curve starts on the diagonal and is dragged up to here.
constexpr POINT kStart{128, 128}, kTarget{128, 176};

kp::ui::DialogSpec CurvesTemplate() {
  kp::ui::DialogSpec spec;
  spec.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT;
  spec.x = 20;
  spec.y = 20;
  spec.cx = 480;
  spec.cy = 262;
  spec.title = L"Curves";
  spec.items = {kp::ui::DialogItem(L"Button", L"OK", kOkId, BS_PUSHBUTTON | WS_TABSTOP, 420, 242, 50, 14)};
  return spec;
}

// A photo-like picture: a sky gradient over warm ground, with a bright sun.
HIMAGE Photo(int w, int h) {
  const HIMAGE image = KIMCreateImage(w, h, 24);
  BYTE* bits = KIMGetBits(image);
  const int stride = KIMGetScanBytes(image);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      BYTE* p = bits + static_cast<size_t>(y) * stride + x * 3;
      const double up = static_cast<double>(y) / h;  // rows run bottom-up
      const double sun = std::hypot(x - w * 0.7, y - h * 0.75) < h * 0.1 ? 1.0 : 0.0;
      const bool sky = up > 0.4;
      const int r = sky ? 90 + static_cast<int>(100 * up) : 120 + x * 80 / w;
      const int g = sky ? 130 + static_cast<int>(90 * up) : 80 + x * 40 / w;
      const int b = sky ? 200 + static_cast<int>(40 * up) : 40 + y * 60 / h;
      p[2] = static_cast<BYTE>(sun ? 255 : std::min(r, 255));
      p[1] = static_cast<BYTE>(sun ? 250 : std::min(g, 255));
      p[0] = static_cast<BYTE>(sun ? 220 : std::min(b, 255));
    }
  }
  return image;
}

// The least preview pane: the photo drawn to fit, with the floating histogram as its child.
class PreviewPane : public CWnd {
 public:
  HIMAGE picture = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_PAINT) {
      PAINTSTRUCT ps{};
      const HDC dc = ::BeginPaint(m_hWnd, &ps);
      RECT client{};
      ::GetClientRect(m_hWnd, &client);
      if (picture) KIMStretchBlt(dc, &client, picture, nullptr, KIM_DRAW_WHOLE, SRCCOPY, 0);
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    if (message == WM_ERASEBKGND) return TRUE;
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

class CurvesDialog;

class Script {
 public:
  explicit Script(std::string screenshot) : screenshot_(std::move(screenshot)) {}
  void Start(CurvesDialog* dialog);
  void Tick();
  void NoteChange(UINT id) { changed_.insert(id); }
  std::vector<std::string> Failures() const { return failures_; }

 private:
  enum class Stage { kPress, kAwaitPress, kMove, kAwaitMove, kRelease, kAwaitRelease, kClickField, kType, kLeave,
                     kAwaitSpin, kPhotograph };
  void Next(Stage stage) {
    stage_ = stage;
    waited_ = 0;
  }
  void Await(bool done, Stage next, Stage again) {
    if (done) return Next(next);
    if (++waited_ > kPatience) Next(again);
  }
  void Finish();

  const std::string screenshot_;
  CurvesDialog* dialog_ = nullptr;
  Stage stage_ = Stage::kPress;
  int ticks_ = 0, waited_ = 0;
  std::set<UINT> changed_;
  bool finished_ = false;
  std::vector<std::string> failures_;
};

class CurvesDialog : public CExtDialog {
 public:
  explicit CurvesDialog(Script& script) : CExtDialog(0), script_(script) {}
  ~CurvesDialog() override {
    if (photo_) KIMDeleteImage(photo_);
  }

  BOOL OnInitDialog() override {
    CExtDialog::OnInitDialog();
    photo_ = Photo(640, 400);
    // The curves editor over a 275-pixel square placeholder: one pixel a level.
    const HWND curvesButton = Child(L"Button", BS_OWNERDRAW, kCurvesId, 16, 16, 275, 275);
    curves.SubclassWindow(curvesButton);
    curves.SetNotifyWindow(this);
    curves.masterCurve = {{0, 0}, kStart, {255, 255}};
    curves.SetImage(photo_, 0);
    curves.SetChannel(0);
    curves.UpdateResultHistogram();
    input.SubclassWindow(Child(L"Static", SS_NOTIFY, kInputId, 24, 300, 258, 12));
    input.SetRange(0, 255);
    input.SetMinGap(2);
    input.SetValues(20, 1.2, 235);
    output.SubclassWindow(Child(L"Static", SS_NOTIFY, kOutputId, 24, 318, 258, 12));
    output.SetRange(0, 255);
    output.SetMode(2, FALSE);
    output.SetValues(10, 1.0, 245);
    black.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, RECT{24, 340, 84, 362}, this, kBlackId);
    black.Setup(0, 255, 1, 0, FALSE, FALSE, FALSE);
    black.SetFormat(L"%3.0f");
    black.SetValue(20);
    gamma.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, RECT{120, 340, 180, 362}, this, kGammaId);
    gamma.Setup(0.1f, 9.99f, 0.01f, 0, FALSE, FALSE, FALSE);
    gamma.SetFormat(L"%1.2f");
    gamma.SetValue(1.2f);
    pane.picture = photo_;
    pane.SubclassWindow(Child(L"Static", 0, kPaneId, 310, 16, 400, 250));
    histogram.SetRegistryKey(L"Histogram\\Preview");
    histogram.Create(&pane);
    histogram.SetDisplayOptions(1, 1, TRUE, TRUE);
    histogram.SetImage(photo_, 0);
    histogram.RestorePosition();
    histogram.ShowWindow(SW_SHOWNOACTIVATE);
    AddColourControls();
    script_.Start(this);
    return TRUE;
  }

  CCurvesEditorCtrl curves;
  CMultiSlider input, output;
  CSpinEdit black, gamma;
  PreviewPane pane;
  CExtHistogramWnd histogram;
  CButtonColor startColour, endColour, stopColour;
  CColorGradCtrl strip;
  CExtSpinEdit stopPosition;
  CExtFillStyle stops;
  CMultiColor stopEditor;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_ERASEBKGND: return EraseInSchemeFace(m_hWnd, reinterpret_cast<HDC>(wParam));
      case WM_TIMER:
        if (wParam != kTickTimer) break;
        script_.Tick();
        return 0;
      case WM_COMMAND:
        if (HIWORD(wParam) == EN_CHANGE) script_.NoteChange(LOWORD(wParam));
        break;
      case WM_DESTROY:
        curves.UnsubclassWindow();
        input.UnsubclassWindow();
        output.UnsubclassWindow();
        pane.UnsubclassWindow();
        for (CWnd* w : std::initializer_list<CWnd*>{&startColour, &endColour, &stopColour, &strip, &stopEditor}) {
          w->UnsubclassWindow();
        }
        break;
      default: break;
    }
    return CExtDialog::WindowProc(message, wParam, lParam);
  }

 private:
  HWND Child(const wchar_t* cls, DWORD style, int id, int x, int y, int w, int h) {
    return CreateWindowExW(0, cls, L"", WS_CHILD | WS_VISIBLE | style, x, y, w, h, m_hWnd,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  }

  // The gradient map's controls: the two end colours, the selected stop's colour and its
  // position, the stop editor with four stops, and a red channel strip.
  void AddColourControls() {
    startColour.SubclassWindow(Child(L"Button", BS_OWNERDRAW, kStartColourId, 310, 290, 40, 28));
    startColour.SetColor(RGB(20, 10, 60));
    stops.AddStop(RGB(20, 10, 60), 0, FALSE);
    stops.AddStop(RGB(200, 40, 60), 35, FALSE);
    stops.AddStop(RGB(250, 180, 40), 70, FALSE);
    stops.AddStop(RGB(255, 250, 230), 100, FALSE);
    stopEditor.SubclassWindow(Child(L"Button", BS_OWNERDRAW, kStopsId, 358, 276, 300, 42));
    endColour.SubclassWindow(Child(L"Button", BS_OWNERDRAW, kEndColourId, 666, 290, 40, 28));
    endColour.SetColor(RGB(255, 250, 230));
    stopColour.SubclassWindow(Child(L"Button", BS_OWNERDRAW, kStopColourId, 310, 330, 40, 28));
    Child(L"Static", 0, kStopPosId, 358, 334, 60, 22);
    stopPosition.CreateFromPlaceholder(kStopPosId, this, 0, 100, 1, L"%3.0f", 0, FALSE);
    stopEditor.Attach(&stops, &stopPosition, nullptr, &stopColour, nullptr, nullptr, nullptr, 0);
    strip.SubclassWindow(Child(L"Button", BS_OWNERDRAW, kStripId, 430, 334, 276, 22));
    strip.SetChannel(1);
  }

  Script& script_;
  HIMAGE photo_ = 0;
};

void Script::Start(CurvesDialog* dialog) {
  dialog_ = dialog;
  ::SetTimer(dialog->m_hWnd, kTickTimer, kTickMs, nullptr);
}

void Script::Tick() {
  if (finished_) return;
  if (++ticks_ > kMaxTicks) return Finish();
  namespace qt = kp::ui::qt_host;
  CurvesDialog& d = *dialog_;
  const auto curvePoint = [&](POINT c) {
    POINT s = d.curves.CurveToScreen(c);
    ClientToScreen(d.curves.m_hWnd, &s);
    return s;
  };
  switch (stage_) {
    case Stage::kPress:
      qt::FakeMouse(curvePoint(kStart), 0, false);
      qt::FakeMouse(curvePoint(kStart), 1, true);
      return Next(Stage::kAwaitPress);
    case Stage::kAwaitPress:
      return Await(::GetCapture() == d.curves.m_hWnd && d.curves.GetSelectedPoint() == 1, Stage::kMove,
                   Stage::kRelease);
    case Stage::kMove:
      qt::FakeMouse(curvePoint(kTarget), 0, false);
      return Next(Stage::kAwaitMove);
    case Stage::kAwaitMove:
      return Await(d.curves.masterCurve.size() == 3 && d.curves.masterCurve[1].y == kTarget.y, Stage::kRelease,
                   Stage::kMove);
    case Stage::kRelease:
      qt::FakeMouse(curvePoint(kTarget), 1, false);
      return Next(Stage::kAwaitRelease);
    case Stage::kAwaitRelease:
      // The drag is announced once the mouse has rested for the preview delay.
      if (::GetCapture() == nullptr && changed_.count(kCurvesId)) return Next(Stage::kClickField);
      if (++waited_ > kPatience) Next(d.curves.masterCurve[1].y == kTarget.y ? Stage::kRelease : Stage::kPress);
      return;
    case Stage::kClickField:
      qt::FakeClick(CentreOf(d.black.m_hWnd));
      return Next(Stage::kType);
    case Stage::kType:
      if (::GetFocus() != d.black.m_hWnd) return Await(false, Stage::kType, Stage::kClickField);
      qt::FakeKey(kEnd);
      for (int i = 0; i < 4; ++i) qt::FakeKey(kBackSpace);
      qt::FakeTyping(L"64");
      return Next(Stage::kLeave);
    case Stage::kLeave:
      if (d.black.GetValue() != 64) return Await(false, Stage::kLeave, Stage::kClickField);
      qt::FakeKey(kTab);
      return Next(Stage::kAwaitSpin);
    case Stage::kAwaitSpin:
      return Await(::GetFocus() != d.black.m_hWnd && WindowTextOf(d.black.m_hWnd) == L"64", Stage::kPhotograph,
                   Stage::kClickField);
    case Stage::kPhotograph:
      PhotographScreen(screenshot_, kMinColours, failures_);
      return Finish();
  }
}

void Script::Finish() {
  finished_ = true;
  CurvesDialog& d = *dialog_;
  ::KillTimer(d.m_hWnd, kTickTimer);
  const CCurvePoints& master = d.curves.masterCurve;
  if (master.size() != 3 || master[1].x != kTarget.x || master[1].y != kTarget.y) {
    failures_.push_back("the dragged curve has " + std::to_string(master.size()) + " points, the middle one at " +
                        (master.size() > 1 ? std::to_string(master[1].x) + "," + std::to_string(master[1].y) : "-"));
  }
  if (!changed_.count(kCurvesId)) failures_.push_back("the curves editor announced no change");
  if (!d.curves.IsResultValid()) failures_.push_back("the curves editor shows no result histogram");
  if (d.black.GetValue() != 64 || WindowTextOf(d.black.m_hWnd) != L"64") {
    failures_.push_back("typing into the spin edit gave \"" + kp::WideToUtf8(WindowTextOf(d.black.m_hWnd)) + "\"");
  }
  if (!d.histogram.HasHistogram() || !::IsWindowVisible(d.histogram.m_hWnd)) {
    failures_.push_back("the floating histogram is not shown");
  }
  d.EndDialog(IDOK);
}

int Run(const std::string& screenshot) {
  const window_program::Session session({.registryRoot = "Software\\KelvoCurvesWindow", .scheme = 3});
  Script script(screenshot);
  CurvesDialog dialog(script);
  return RunScriptedDialog("curves_window", dialog, CurvesTemplate(), [&] { return script.Failures(); });
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "curves_window", Run); }
