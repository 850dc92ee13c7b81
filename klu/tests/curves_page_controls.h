// SPDX-License-Identifier: GPL-3.0-or-later
// The curves page's controls for the real-window programs, made as children of a dialog from
// an origin: the curves editor over the histogram of a photo, the levels sliders (three thumbs
// and two), two spin edits, colour buttons with a channel strip, the gradient stop editor and a
// preview pane with the floating histogram over it. Their script steps go through the X server
// one input at a time: a curve point is pressed, dragged and let go, and a number is typed into
// a spin edit; their checks read the curve, the typed value and the EN_CHANGE messages seen.
#pragma once

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "kba/kim.h"
#include "kba/kim_drawing.h"
#include "klu/controls/color_buttons.h"
#include "klu/controls/curves_editor_ctrl.h"
#include "klu/controls/ext_histogram_wnd.h"
#include "klu/controls/float_spin.h"
#include "klu/controls/gradient_stops.h"
#include "klu/controls/multi_slider.h"
#include "klu/controls/values/spin_edit.h"
#include "klu/tests/shown_cursor.h"
#include "platform/gdi/blit.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/static_control.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace curves_page {

constexpr int kCurvesId = 501, kInputId = 502, kOutputId = 503, kBlackId = 504, kGammaId = 505, kPaneId = 506;
constexpr int kStartColourId = 21096, kEndColourId = 507, kStopColourId = 508, kStripId = 509, kStopsId = 510;
constexpr int kStopPosId = 511;
// The block the controls take right and below their origin.
constexpr SIZE kSize{716, 366};

// A photo-like picture: a sky gradient over warm ground, with a bright sun.
inline HIMAGE SkyPhoto(int w, int h) {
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

// A child of `parent` of a window class at a client rectangle, visible.
inline HWND MakeChild(HWND parent, const wchar_t* cls, DWORD style, int id, int x, int y, int w, int h) {
  return CreateWindowExW(0, cls, L"", WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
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

class Controls {
 public:
  // The middle point of the master curve starts on the diagonal and is dragged up to here.
  static constexpr POINT kStart{128, 128}, kTarget{128, 176};

  Controls() = default;
  ~Controls() {
    if (photo_) KIMDeleteImage(photo_);
  }
  Controls(const Controls&) = delete;
  Controls& operator=(const Controls&) = delete;

  // Makes the controls as children of `dialog`, the block's top left at `origin`.
  void Create(CWnd& dialog, POINT origin) {
    dialog_ = &dialog;
    origin_ = origin;
    photo_ = SkyPhoto(640, 400);
    // The curves editor over a 275-pixel square placeholder: one pixel a level.
    curves.SubclassWindow(Child(L"Button", BS_OWNERDRAW, kCurvesId, 16, 16, 275, 275));
    curves.SetNotifyWindow(&dialog);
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
    black.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, Place(24, 340, 60, 22), &dialog, kBlackId);
    black.Setup(0, 255, 1, 0, FALSE, FALSE, FALSE);
    black.SetFormat(L"%3.0f");
    black.SetValue(20);
    gamma.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, Place(120, 340, 60, 22), &dialog, kGammaId);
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
  }

  // The dialog passes on its WM_COMMAND messages; the controls note who announced a change.
  void NoteCommand(WPARAM wParam) {
    if (HIWORD(wParam) == EN_CHANGE) changed_.insert(LOWORD(wParam));
  }

  // The dialog calls this on WM_DESTROY: the subclassed placeholders go back to their classes.
  void Unsubclass() {
    for (CWnd* w : std::initializer_list<CWnd*>{&curves, &input, &output, &pane, &startColour, &endColour,
                                                &stopColour, &strip, &stopEditor}) {
      w->UnsubclassWindow();
    }
  }

  // The drag of the middle curve point, then "64" typed into the black point's spin edit
  // and the focus moved on with Tab.
  std::vector<ScriptStep> Steps() {
    namespace qt = kp::ui::qt_host;
    return {
        {"a press on the middle curve point",
         [this] {
           qt::FakeMouse(CurvePoint(kStart), 0, false);
           qt::FakeMouse(CurvePoint(kStart), 1, true);
         },
         [this] { return ::GetCapture() == curves.m_hWnd && curves.GetSelectedPoint() == 1; }},
        {"the curve point dragged", [this] { qt::FakeMouse(CurvePoint(kTarget), 0, false); },
         [this] { return curves.masterCurve.size() == 3 && curves.masterCurve[1].y == kTarget.y; }},
        // The drag is announced once the mouse has rested for the preview delay.
        {"the curve point let go", [this] { qt::FakeMouse(CurvePoint(kTarget), 1, false); },
         [this] { return ::GetCapture() == nullptr && changed_.count(kCurvesId); }},
        {"a click into the spin edit", [this] { qt::FakeClick(CentreOf(black.m_hWnd)); },
         [this] { return ::GetFocus() == black.m_hWnd; }},
        {"64 typed into the spin edit",
         [] {
           qt::FakeKey(kEnd);
           for (int i = 0; i < 4; ++i) qt::FakeKey(kBackSpace);
           qt::FakeTyping(L"64");
         },
         [this] { return black.GetValue() == 64; }},
        {"Tab out of the spin edit", [] { qt::FakeKey(kTab); },
         [this] { return ::GetFocus() != black.m_hWnd && WindowTextOf(black.m_hWnd) == L"64"; }},
    };
  }

  // Before the other steps: the pointer over the straight curve between its points, over the
  // middle point and over the black point spin's drag band, each time the X server showing the
  // language module's cursor of the place.
  std::vector<ScriptStep> CursorSteps() {
    namespace qt = kp::ui::qt_host;
    return {
        // The editor picks its cursor on a move and shows it on the next one.
        {"the pointer onto the curve", [this] { qt::FakeMouse(CurvePoint({60, 60}), 0, false); }, [] { return true; }},
        {"the add cursor over the curve", [this] { qt::FakeMouse(CurvePoint({64, 64}), 0, false); },
         [this] { return ShownCursorIs(kAddCursor); }},
        {"the pointer onto the curve point", [this] { qt::FakeMouse(CurvePoint(kStart), 0, false); }, [] { return true; }},
        {"the move cursor over the curve point",
         [this] { qt::FakeMouse(CurvePoint({kStart.x + 1, kStart.y}), 0, false); },
         [this] { return ShownCursorIs(kMoveCursor); }},
        {"the pointer onto the spin's drag band", [this] { qt::FakeMouse(SpinBand(-1), 0, false); },
         [] { return true; }},
        {"the drag cursor over the spin's drag band", [this] { qt::FakeMouse(SpinBand(0), 0, false); },
         [this] { return ShownCursorIs(kSpinDragCursor); }},
    };
  }

  // What the steps left: the dragged curve, its announcement, the typed value, the histograms.
  void Check(std::vector<std::string>& failures) {
    const CCurvePoints& master = curves.masterCurve;
    if (master.size() != 3 || master[1].x != kTarget.x || master[1].y != kTarget.y) {
      failures.push_back("the dragged curve has " + std::to_string(master.size()) + " points, the middle one at " +
                         (master.size() > 1 ? std::to_string(master[1].x) + "," + std::to_string(master[1].y) : "-"));
    }
    if (!changed_.count(kCurvesId)) failures.push_back("the curves editor announced no change");
    if (!curves.IsResultValid()) failures.push_back("the curves editor shows no result histogram");
    if (black.GetValue() != 64 || WindowTextOf(black.m_hWnd) != L"64") {
      failures.push_back("typing into the spin edit gave \"" + kp::WideToUtf8(WindowTextOf(black.m_hWnd)) + "\"");
    }
    if (!histogram.HasHistogram() || !::IsWindowVisible(histogram.m_hWnd)) {
      failures.push_back("the floating histogram is not shown");
    }
    if (!cursorDifference_.empty()) failures.push_back(cursorDifference_);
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
  // Where the cursors read back from the X server are photographed: this prefix, then
  // "_cursor<id>.png"; none when empty.
  std::string cursorPhotos;

 private:
  static constexpr unsigned kEnd = 0xFF57, kBackSpace = 0xFF08, kTab = 0xFF09;
  static constexpr UINT kAddCursor = 21568, kMoveCursor = 21569, kSpinDragCursor = 21226;

  // Whether the X server shows the language module's cursor; what differed stays for the checks.
  bool ShownCursorIs(UINT id) {
    const std::string photo = cursorPhotos.empty() ? "" : cursorPhotos + "_cursor" + std::to_string(id) + ".png";
    cursorDifference_ = shown_cursor::Differences(id, photo);
    if (!cursorDifference_.empty()) cursorDifference_ = "cursor " + std::to_string(id) + ": " + cursorDifference_;
    return cursorDifference_.empty();
  }

  RECT Place(int x, int y, int w, int h) const {
    return RECT{origin_.x + x, origin_.y + y, origin_.x + x + w, origin_.y + y + h};
  }
  HWND Child(const wchar_t* cls, DWORD style, int id, int x, int y, int w, int h) const {
    return MakeChild(dialog_->m_hWnd, cls, style, id, origin_.x + x, origin_.y + y, w, h);
  }
  // A point of the black point spin's drag band, `dy` from its middle, on the screen.
  POINT SpinBand(int dy) const {
    RECT client{};
    ::GetClientRect(black.GetSpin()->m_hWnd, &client);
    return ScreenPoint(black.GetSpin()->m_hWnd, client.right / 2, client.bottom / 2 + dy);
  }
  POINT CurvePoint(POINT c) const {
    const POINT at = curves.CurveToScreen(c);
    return ScreenPoint(curves.m_hWnd, at.x, at.y);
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
    stopPosition.CreateFromPlaceholder(kStopPosId, dialog_, 0, 100, 1, L"%3.0f", 0, FALSE);
    stopEditor.Attach(&stops, &stopPosition, nullptr, &stopColour, nullptr, nullptr, nullptr, 0);
    strip.SubclassWindow(Child(L"Button", BS_OWNERDRAW, kStripId, 430, 334, 276, 22));
    strip.SetChannel(1);
  }

  CWnd* dialog_ = nullptr;
  POINT origin_{};
  HIMAGE photo_ = 0;
  std::set<UINT> changed_;
  std::string cursorDifference_;
};

}  // namespace curves_page
