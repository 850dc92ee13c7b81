// SPDX-License-Identifier: GPL-3.0-or-later
// The slide show's transitions on a real desktop: a window that paints from the renderer's
// output DC, as the preview control does, changes from a gradient to a pattern of rings through
// the grey bands in the striped frame (photographed part way), then through a horizontal comb
// to its end, which must show the new picture exactly. Exits 0 only when every check passes.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "klu/tests/window_program.h"
#include "klu/viewer/slide_show_transition.h"
#include "platform/gdi/blit.h"
#include "platform/ui/queue.h"
#include "platform/ui/styles.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/clock.h"

namespace {

constexpr int kW = 640, kH = 400;
constexpr DWORD kPatienceMs = 20000;

CKluSlideShowTransition* g_transition = nullptr;
int g_paints = 0;

LRESULT ViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) return DefWindowProcW(hwnd, message, wParam, lParam);
  PAINTSTRUCT paint{};
  const HDC dc = BeginPaint(hwnd, &paint);
  const HDC output = g_transition->GetOutputDC();
  if (output != nullptr) BitBlt(dc, 0, 0, kW, kH, output, 0, 0, SRCCOPY);
  g_transition->ReleaseOutputDC(output);
  EndPaint(hwnd, &paint);
  ++g_paints;
  return 0;
}

void Draw(CKluSlideShowTransition& transition, bool rings) {
  uint32_t* bits = transition.GetNewImageBits();
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const double r = std::hypot(x - kW / 2.0, y - kH / 2.0);
      const uint32_t pixel = rings ? uint32_t(128 + 127 * std::sin(r / 9)) << 16 | uint32_t(x * 255 / kW) << 8 |
                                         uint32_t(128 + 127 * std::cos(r / 13))
                                   : uint32_t(y * 255 / kH) << 16 | uint32_t(60) << 8 | uint32_t(x * 255 / kW);
      bits[size_t(kH - 1 - y) * kW + x] = pixel;
    }
}

// Answers messages (a 5 ms timer keeps them coming) until `done` holds or the patience runs
// out; false then.
template <typename Done>
bool PumpUntil(Done done) {
  const DWORD start = GetTickCount();
  const UINT_PTR ticker = SetTimer(nullptr, 0, 5, nullptr);
  MSG msg{};
  bool met = done();
  while (!met && GetTickCount() - start <= kPatienceMs && GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    met = done();
  }
  KillTimer(nullptr, ticker);
  return met;
}

void StartOnly(CKluSlideShowTransition& transition, int effect) {
  BOOL flags[kTransitionEffectCount] = {};
  flags[effect] = TRUE;
  transition.SetEnabledEffects(flags);
  transition.Start();
}

int Run(const std::string& screenshot) {
  const window_program::Session session({.registryRoot = "Software\\KelvoTransitionWindow"});
  std::vector<std::string> failures;
  CKluSlideShowTransition transition(0);
  g_transition = &transition;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = ViewProc;
  wc.lpszClassName = L"TransitionView";
  RegisterClassExW(&wc);
  const HWND view = CreateWindowExW(0, L"TransitionView", L"Slide show transition", WS_POPUP | WS_VISIBLE, 80, 80,
                                    kW, kH, nullptr, nullptr, nullptr, nullptr);
  transition.SetRect(RECT{0, 0, kW, kH});
  transition.Init(view);
  if (transition.GetNewImageDC() == nullptr) failures.push_back("the buffers were not made");
  if (failures.empty()) {
    Draw(transition, false);
    transition.SkipNextEffect();
    transition.Start();
    Draw(transition, true);
    // Grey bands and the striped frame, stopped and photographed among the colour blocks.
    StartOnly(transition, 26);
    if (!transition.IsRunning()) failures.push_back("the grey bands did not start");
    g_paints = 0;
    if (!PumpUntil([] { return g_paints >= 116; })) failures.push_back("the timer did not draw 116 steps");
    transition.Stop();
    InvalidateRect(view, nullptr, FALSE);
    const DWORD shown = GetTickCount();
    PumpUntil([&] { return GetTickCount() - shown > 500; });
    PhotographScreen(screenshot.substr(0, screenshot.size() - 4) + "_grey.png", 200, failures);
    // The comb to its end: the new picture exactly.
    StartOnly(transition, 23);
    if (!PumpUntil([&] { return !transition.IsRunning(); })) failures.push_back("the comb did not end");
    if (std::memcmp(transition.GetOutputBits(), transition.GetNewImageBits(), size_t{kW} * kH * 4) != 0)
      failures.push_back("the comb did not end on the new picture");
    const DWORD ended = GetTickCount();
    PumpUntil([&] { return GetTickCount() - ended > 500; });
    PhotographScreen(screenshot, 200, failures);
  }
  transition.Destroy();
  DestroyWindow(view);
  return window_program::ReportFailures("klu_slide_show_transition_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_slide_show_transition_window", Run); }
