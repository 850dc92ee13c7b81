// SPDX-License-Identifier: GPL-3.0-or-later
// The zoomed-image painter in a real window on the desktop: the left pane shows a picture (a
// gradient with a red disc) at 200 % in the middle of its margins, the right pane a picture
// with transparency (an opaque green disc) over the transparency chessboard. A click on the
// disc sent through the X server zooms the left pane to 400 % around the clicked point; once
// the window has painted the new zoom the screen is photographed, and the photograph must show
// the disc under the clicked point, the picture (not the margin) in the pane's corner, and the
// chessboard and the green disc in the right pane. Exits 0 only when every check passes.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "kba/kim.h"
#include "kba/kim_fills.h"
#include "klu/browser/zoom/zoomed_image.h"
#include "klu/shell/options/options_record.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

namespace qt = kp::ui::qt_host;
using namespace klu::zoom;

constexpr UINT_PTR kTickTimer = 1;
constexpr UINT kTickMs = 200;
constexpr int kMaxTicks = 300;
constexpr int kPatience = 15;
constexpr int kTolerance = 8;
constexpr COLORREF kMarginColour = RGB(60, 60, 70);
constexpr COLORREF kDisc = RGB(220, 30, 30);
constexpr COLORREF kGreen = RGB(40, 180, 60);
constexpr RECT kLeftPane{10, 10, 309, 309};
constexpr RECT kRightPane{330, 10, 629, 309};
constexpr int kPictureWidth = 120, kPictureHeight = 90;
constexpr int kCutoutSide = 100;

BYTE* PixelOf(HIMAGE image, int x, int y) {
  return KIMGetBits(image) + static_cast<size_t>(KIMHeight(image) - 1 - y) * KIMGetScanBytes(image) +
         x * (KIMbpp(image) / 8);
}

void Put(HIMAGE image, int x, int y, COLORREF colour) {
  BYTE* p = PixelOf(image, x, y);
  p[0] = GetBValue(colour), p[1] = GetGValue(colour), p[2] = GetRValue(colour);
}

// A blue-to-white gradient with a red disc in the middle.
HIMAGE MakePicture() {
  const HIMAGE image = KIMCreateImage(kPictureWidth, kPictureHeight, 24);
  for (int y = 0; y < kPictureHeight; ++y) {
    for (int x = 0; x < kPictureWidth; ++x) {
      const bool disc = std::hypot(x - kPictureWidth / 2, y - kPictureHeight / 2) < 20;
      const int level = 80 + x * 150 / kPictureWidth;
      Put(image, x, y, disc ? kDisc : RGB(level / 2, level, 255));
    }
  }
  return image;
}

// A green square whose opacity is a disc: opaque within 30 pixels of the middle, clear outside.
HIMAGE MakeCutout(HIMAGE* alpha) {
  const HIMAGE image = KIMCreateImage(kCutoutSide, kCutoutSide, 24);
  KIMFillImageByRGBColor(image, kGreen);
  *alpha = KIMCreateGrayScaleImage(kCutoutSide, kCutoutSide);
  for (int y = 0; y < kCutoutSide; ++y) {
    for (int x = 0; x < kCutoutSide; ++x)
      *PixelOf(*alpha, x, y) = std::hypot(x - kCutoutSide / 2, y - kCutoutSide / 2) < 30 ? 255 : 0;
  }
  return image;
}

struct View {
  HIMAGE picture = 0, cutout = 0, cutoutAlpha = 0;
  HIMAGE pictureCache = 0, cutoutCache = 0;
  RECT pictureView{};
  bool rebuild = true;
  int zoom = 2;
  int paintsAtZoom = 0;  // paints since the last change of zoom

  // The picture at the zoom with its image point (ix, iy) at the window point (wx, wy).
  void Place(int ix, int iy, int wx, int wy) {
    pictureView = {wx - ix * zoom, wy - iy * zoom, wx - ix * zoom + kPictureWidth * zoom - 1,
                   wy - iy * zoom + kPictureHeight * zoom - 1};
    rebuild = true;
    paintsAtZoom = 0;
  }

  void Paint(HDC dc) {
    const HBRUSH margin = CreateSolidBrush(kMarginColour);
    RECT drawn{};
    DrawZoomedImage(dc, FALSE, picture, margin, kMarginColour, pictureView, kLeftPane, &pictureCache, &drawn,
                    rebuild ? TRUE : FALSE, 0, nullptr, nullptr, 2, 0, FALSE, FALSE, 0, nullptr);
    const int left = (kRightPane.left + kRightPane.right + 1 - kCutoutSide) / 2;
    const int top = (kRightPane.top + kRightPane.bottom + 1 - kCutoutSide) / 2;
    const RECT cutoutView{left, top, left + kCutoutSide - 1, top + kCutoutSide - 1};
    DrawZoomedImageAlpha(dc, cutout, cutoutAlpha, margin, cutoutView, kRightPane, &cutoutCache, &drawn,
                         rebuild ? TRUE : FALSE, 1, 0, FALSE, FALSE, kBackgroundChessboard);
    DeleteObject(margin);
    rebuild = false;
    ++paintsAtZoom;
  }
};

View* g_view = nullptr;

// Where the screen shows a window point.
POINT OnScreen(HWND window, int x, int y) { return ScreenPoint(window, x, y); }

// ImageMagick's reading of one pixel of the photograph, or -1 when it cannot tell.
COLORREF PhotoPixel(const std::string& png, POINT at) {
  std::string bytes;
  const std::string crop = "1x1+" + std::to_string(at.x) + "+" + std::to_string(at.y);
  if (!OutputOf({"convert", png, "-crop", crop, "+repage", "-depth", "8", "rgb:-"}, bytes) || bytes.size() != 3)
    return static_cast<COLORREF>(-1);
  return RGB(static_cast<BYTE>(bytes[0]), static_cast<BYTE>(bytes[1]), static_cast<BYTE>(bytes[2]));
}

bool Near(COLORREF a, COLORREF b) {
  return std::abs(GetRValue(a) - GetRValue(b)) <= kTolerance && std::abs(GetGValue(a) - GetGValue(b)) <= kTolerance &&
         std::abs(GetBValue(a) - GetBValue(b)) <= kTolerance;
}

struct Script {
  HWND window = nullptr;
  std::string screenshot;
  StepScript steps{kMaxTicks, kPatience};
  std::vector<std::string> failures;
  bool finished = false;

  void Start() {
    // The disc's middle at 200 %, where the click is sent.
    const POINT disc{g_view->pictureView.left + kPictureWidth, g_view->pictureView.top + kPictureHeight};
    steps.SetSteps({
        {"the window painted itself at 200 %", [this] { InvalidateRect(window, nullptr, FALSE); },
         [] { return g_view->zoom == 2 && g_view->paintsAtZoom > 0; }},
        {"a click on the disc zooms to 400 % around it and the window painted it",
         [this, disc] {
           const POINT at = OnScreen(window, disc.x, disc.y);
           qt::FakeMouse(at, 0, false);
           qt::FakeMouse(at, 1, true);
           qt::FakeMouse(at, 1, false);
         },
         [] { return g_view->zoom == 4 && g_view->paintsAtZoom > 0 && !::GetCapture(); }},
        {"the photograph", [this, disc] { Photograph(disc); }, [] { return true; }},
    });
  }

  void Photograph(POINT disc) {
    PhotographScreen(screenshot, 50, failures);
    COLORREF light = 0, dark = 0;
    const CKluCoordinator defaults;
    defaults.GetTranspColors(&light, &dark);
    const auto expect = [this](const char* what, POINT at, std::vector<COLORREF> colours) {
      const COLORREF got = PhotoPixel(screenshot, OnScreen(window, at.x, at.y));
      for (COLORREF colour : colours)
        if (Near(got, colour)) return;
      char text[160];
      std::snprintf(text, sizeof text, "%s at (%ld, %ld): the photograph shows #%06X", what, at.x, at.y,
                    static_cast<unsigned>(got));
      failures.push_back(text);
    };
    expect("the disc under the clicked point", disc, {kDisc});
    // The pane's corner shows the picture's pixel (23, 8) at 400 %, no margin.
    const int level = 80 + 23 * 150 / kPictureWidth;
    expect("the picture in the zoomed pane's corner", {kLeftPane.left + 2, kLeftPane.top + 2}, {RGB(level / 2, level, 255)});
    const int left = (kRightPane.left + kRightPane.right + 1 - kCutoutSide) / 2;
    const int top = (kRightPane.top + kRightPane.bottom + 1 - kCutoutSide) / 2;
    expect("the chessboard in the cutout's clear corner", {left + 2, top + 2}, {light, dark});
    expect("the opaque disc of the cutout", {left + kCutoutSide / 2, top + kCutoutSide / 2}, {kGreen});
    expect("the margin beside the cutout", {kRightPane.left + 2, kRightPane.top + 2}, {kMarginColour});
  }

  void Tick() {
    if (finished) return;
    if (!steps.Tick()) {
      const std::vector<std::string> unfinished = steps.Unfinished();
      failures.insert(failures.end(), unfinished.begin(), unfinished.end());
      finished = true;
      PostQuitMessage(0);
    }
  }
};

Script* g_script = nullptr;

LRESULT ViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      const HDC dc = BeginPaint(window, &paint);
      if (g_view) g_view->Paint(dc);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_LBUTTONDOWN: {
      const int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
      const RECT& v = g_view->pictureView;
      if (g_view->zoom == 2 && x >= v.left && x <= v.right && y >= v.top && y <= v.bottom) {
        const int ix = (x - v.left) / g_view->zoom, iy = (y - v.top) / g_view->zoom;
        g_view->zoom = 4;
        g_view->Place(ix, iy, x, y);
        InvalidateRect(window, nullptr, FALSE);
      }
      return 0;
    }
    case WM_TIMER:
      if (wParam == kTickTimer && g_script) g_script->Tick();
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

int Run(const std::string& screenshot) {
  qt::Scope host;
  View view;
  view.picture = MakePicture();
  view.cutout = MakeCutout(&view.cutoutAlpha);
  // 200 %, centred in the left pane.
  view.Place(kPictureWidth / 2, kPictureHeight / 2, (kLeftPane.left + kLeftPane.right + 1) / 2,
             (kLeftPane.top + kLeftPane.bottom + 1) / 2);
  g_view = &view;

  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = ViewProc;
  windowClass.lpszClassName = L"ZoomedViewWindow";
  RegisterClassW(&windowClass);
  Script script;
  script.screenshot = screenshot;
  script.window = CreateWindowExW(0, L"ZoomedViewWindow", L"Zoomed view", WS_POPUP | WS_VISIBLE, 20, 20, 640, 320,
                                  nullptr, nullptr, nullptr, nullptr);
  if (!script.window) throw std::runtime_error("the window could not be made");
  g_script = &script;
  script.Start();
  SetTimer(script.window, kTickTimer, kTickMs, nullptr);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  g_script = nullptr;
  DestroyWindow(script.window);
  g_view = nullptr;
  for (HIMAGE image : {view.picture, view.cutout, view.cutoutAlpha, view.pictureCache, view.cutoutCache})
    if (image) KIMDeleteImage(image);
  for (const std::string& failure : script.failures) std::fprintf(stderr, "zoomed_view_window: %s\n", failure.c_str());
  return script.failures.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "zoomed_view_window", Run); }
