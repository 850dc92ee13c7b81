// SPDX-License-Identifier: GPL-3.0-or-later
// A window's double buffer on the desktop: the user-interface thread clears the window blue, a
// drawing thread paints the whole buffer red and flushes two regions of it, and the screen as
// the X server shows it is photographed until the window holds exactly their union in red and
// blue everywhere else (counted by ImageMagick). Writes the screenshot to the path it is given
// and exits 0 only then.
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "kba/runtime.h"
#include "kba/vector/devices/bitmap_screen_device.h"
#include "kba/vector/tests/devices/color_histogram.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/region.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/messages.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

constexpr UINT kTickMs = 250;
constexpr int kShownTicks = 4;   // ticks the window is left to show itself
constexpr int kMaxTicks = 160;   // the script gives up after this many
constexpr int kLeft = 40, kTop = 40, kWidth = 240, kHeight = 160;
constexpr RECT kFirst{20, 20, 100, 80};     // 80 x 60
constexpr RECT kSecond{60, 50, 200, 140};   // 140 x 90, overlapping the first by 40 x 30
constexpr long kUnion = 80 * 60 + 140 * 90 - 40 * 30;

// Colour counts of the window's area of a screenshot, keyed "#RRGGBB".
std::map<std::string, long> ColorsIn(const std::string& png, POINT origin) {
  const std::string crop = std::to_string(kWidth) + "x" + std::to_string(kHeight) + "+" + std::to_string(origin.x) +
                           "+" + std::to_string(origin.y);
  std::vector<std::string> command{"convert"};
  for (std::string& argument : HistogramArguments(png, crop)) command.push_back(std::move(argument));
  std::string output;
  return OutputOf(command, output) ? HistogramCounts(output) : std::map<std::string, long>{};
}

struct Script {
  HWND window = nullptr;
  CBmpScrDevice* device = nullptr;
  std::string screenshot;
  std::thread drawing;
  int ticks = 0;
  int stage = 0;
  std::vector<std::string> failures;

  // The drawing thread's work: the buffer red, two regions flushed at once under its lock.
  void Draw() {
    device->LockBuffer();
    device->ClearBuffer(RGB(255, 0, 0), nullptr);
    const HRGN first = CreateRectRgnIndirect(&kFirst);
    const HRGN second = CreateRectRgnIndirect(&kSecond);
    device->FlushBufferWith(first, 1, 0);
    device->FlushBufferWith(second, 1, 0);
    device->FlushBuffer(1);
    DeleteObject(first);
    DeleteObject(second);
    device->UnlockBuffer();
  }

  void Tick() {
    if (++ticks > kMaxTicks) {
      failures.push_back("the window never showed exactly the flushed regions");
      PostQuitMessage(0);
      return;
    }
    if (ticks < kShownTicks) return;
    if (stage == 0) {
      device->ClearDevice(RGB(0, 0, 255), nullptr);
      drawing = std::thread([this] { Draw(); });
      stage = 1;
      return;
    }
    if (drawing.joinable()) drawing.join();
    if (!kp::ui::qt_host::GrabScreenPng(screenshot)) {
      failures.push_back("the screen could not be photographed");
      PostQuitMessage(0);
      return;
    }
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    std::map<std::string, long> colors = ColorsIn(screenshot, origin);
    if (colors["#FF0000"] == kUnion && colors["#0000FF"] == kWidth * kHeight - kUnion) {
      std::fprintf(stderr, "double_buffer_window: %ld pixels red, %ld blue\n", colors["#FF0000"], colors["#0000FF"]);
      PostQuitMessage(0);
    }
  }
};

Script* g_script = nullptr;

LRESULT Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && g_script) g_script->Tick();
  if (message == WM_PAINT) {
    // The device owns the window's pixels: painting only validates.
    PAINTSTRUCT paint;
    BeginPaint(window, &paint);
    EndPaint(window, &paint);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

int Run(const std::string& screenshot) {
  KbaInit();
  int status = 1;
  {
    kp::ui::qt_host::Scope host;
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = Proc;
    window_class.lpszClassName = L"DoubleBufferWindow";
    RegisterClassW(&window_class);
    Script script;
    script.screenshot = screenshot;
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(screenshot).parent_path(), ignored);
    script.window = CreateWindowExW(0, L"DoubleBufferWindow", L"Double buffer", WS_POPUP | WS_VISIBLE, kLeft, kTop,
                                    kWidth, kHeight, nullptr, nullptr, nullptr, nullptr);
    if (!script.window) throw std::runtime_error("the window could not be made");
    CMapper mapper;
    const RECT client{0, 0, kWidth - 1, kHeight - 1};
    mapper.OInit(nullptr, nullptr, &client);
    script.device = new CBmpScrDevice;
    SIZE size{kWidth, kHeight};
    if (!script.device->Init(&mapper, script.window, size)) throw std::runtime_error("the buffer could not be made");
    g_script = &script;
    SetTimer(script.window, 1, kTickMs, nullptr);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    g_script = nullptr;
    if (script.drawing.joinable()) script.drawing.join();
    script.device->Release();
    DestroyWindow(script.window);
    for (const std::string& failure : script.failures) std::fprintf(stderr, "double_buffer_window: %s\n", failure.c_str());
    status = script.failures.empty() ? 0 : 1;
  }
  KbaDone();
  return status;
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "double_buffer_window", Run); }
