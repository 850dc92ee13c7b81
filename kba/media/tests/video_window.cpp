// SPDX-License-Identifier: GPL-3.0-or-later
// A video record's player on the desktop: its window placed inside an owner, a seek while
// paused, a second of playing, then paused and photographed, and a click on the video that the
// owner, its message drain, receives. Writes the screenshot to the path it is given and exits
// 0 only when the video window shows the moving picture, its frame is the one the player
// holds, the owner around it stays plain and the click reached the owner.
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "kba/kim.h"
#include "kba/media/media_files.h"
#include "kba/media_loader.h"
#include "kba/runtime.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/messages.h"
#include "platform/ui/queue.h"
#include "platform/ui/styles.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

constexpr UINT_PTR kTickTimer = 1;
constexpr UINT kTickMs = 100;
constexpr int kMaxTicks = 300;
constexpr RECT kVideo{40, 30, 360, 270};  // in the owner's client area, 320 x 240
constexpr int kMinVideoColours = 64;       // the test picture has gradients and text
constexpr int kMaxPlainColours = 4;
constexpr int kPatience = 10;  // ticks before a click is sent again

struct Script {
  std::string screenshot;
  IKdaMediaPlayer* player = nullptr;
  HWND owner = nullptr;
  int ticks = 0;
  int step = 0;
  int waited = 0;
  bool clicked = false;
  std::vector<std::string> failures;

  double Position() {
    double seconds = 0;
    player->GetCurrentPosition(&seconds);
    return seconds;
  }

  void Tick() {
    if (++ticks > kMaxTicks) {
      failures.push_back("the script ran out of time at step " + std::to_string(step));
      PostQuitMessage(0);
      return;
    }
    switch (step) {
      case 0:  // the first frame is cued; seek while paused
        player->Pause();
        player->PutCurrentPosition(0.5);
        ++step;
        break;
      case 1:
        if (ticks < 5) break;
        player->Run();
        ++step;
        break;
      case 2:
        if (Position() < 1.5) break;
        player->Pause();
        ++step;
        ticks = kMaxTicks - 50;
        break;
      case 3:  // a few ticks for the last frame to be painted
        if (ticks < kMaxTicks - 45) break;
        Photograph();
        ++step;
        break;
      case 4:  // one click, sent again only when it has not arrived for a while
        if (clicked) {
          PostQuitMessage(0);
          ++step;
        } else if (waited++ % kPatience == 0) {
          POINT centre{(kVideo.left + kVideo.right) / 2, (kVideo.top + kVideo.bottom) / 2};
          ClientToScreen(owner, &centre);
          kp::ui::qt_host::FakeClick(centre);
        }
        break;
    }
  }

  // The owner heard a button press at the video window's own coordinates.
  void OnButtonDown(LPARAM where) {
    const int x = static_cast<short>(LOWORD(where)), y = static_cast<short>(HIWORD(where));
    if (std::abs(x - (kVideo.right - kVideo.left) / 2) <= 2 && std::abs(y - (kVideo.bottom - kVideo.top) / 2) <= 2) {
      clicked = true;
    }
  }

  void Photograph() {
    POINT origin{0, 0};
    ClientToScreen(owner, &origin);
    PhotographScreen(screenshot, kMinVideoColours, failures);
    const RECT video{origin.x + kVideo.left, origin.y + kVideo.top, origin.x + kVideo.right, origin.y + kVideo.bottom};
    const RECT plain{origin.x + 10, origin.y + kVideo.bottom + 10, origin.x + 300, origin.y + kVideo.bottom + 40};
    const int video_colours = ColoursOf(screenshot, &video);
    const int plain_colours = ColoursOf(screenshot, &plain);
    if (video_colours < kMinVideoColours) {
      failures.push_back("the video window shows " + std::to_string(video_colours) + " colours");
    }
    if (plain_colours > kMaxPlainColours) {
      failures.push_back("the owner below the video shows " + std::to_string(plain_colours) + " colours");
    }
    HIMAGE frame = 0;
    if (player->GetCurrentImage(&frame) != S_OK || KIMWidth(frame) != 320) {
      failures.push_back("the player holds no frame of the video's size");
    }
    KIMDeleteImage(frame);
  }
};

Script* g_script = nullptr;

LRESULT OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == kTickTimer && g_script) g_script->Tick();
  if (message == WM_LBUTTONDOWN && g_script) g_script->OnButtonDown(lParam);
  return DefWindowProcW(window, message, wParam, lParam);
}

int Run(const std::string& screenshot) {
  const std::filesystem::path clip = std::filesystem::path(screenshot).parent_path() / "video_window_clip.mp4";
  std::filesystem::create_directories(clip.parent_path());
  std::string ignored;
  if (!OutputOf({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=3",
                 "-pix_fmt", "yuv420p", "-c:v", "libx264", clip.string()},
                ignored)) {
    throw std::runtime_error("the ffmpeg program could not make the clip");
  }
  KbaInit();
  kp::ui::qt_host::Scope host;
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = OwnerProc;
  window_class.lpszClassName = L"VideoOwner";
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  RegisterClassW(&window_class);
  Script script;
  script.screenshot = screenshot;
  script.owner = CreateWindowExW(0, L"VideoOwner", L"Video", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 420, 340,
                                 nullptr, nullptr, nullptr, nullptr);
  if (!script.owner) throw std::runtime_error("the owner window could not be made");
  IKdaMediaFile* media = KdaOpenMediaFileW(clip.wstring().c_str(), KDA_LOADED_VIDEO);
  if (!media || media->QueryInterface(IID_IKdaMediaPlayer, reinterpret_cast<void**>(&script.player)) != S_OK) {
    throw std::runtime_error("the clip gave no player");
  }
  if (script.player->PutOwner(script.owner) != S_OK ||
      script.player->SetWindowPosition(kVideo.left, kVideo.top, kVideo.right - kVideo.left,
                                       kVideo.bottom - kVideo.top) != S_OK ||
      script.player->PutVisible(TRUE) != S_OK || script.player->PutMessageDrain(script.owner) != S_OK) {
    script.failures.push_back("the video window could not be placed");
  }
  g_script = &script;
  SetTimer(script.owner, kTickTimer, kTickMs, nullptr);
  MSG message{};
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  g_script = nullptr;
  script.player->Stop();
  script.player->Release();
  media->Release();
  DestroyWindow(script.owner);
  for (const std::string& failure : script.failures) std::fprintf(stderr, "video_window: %s\n", failure.c_str());
  KbaDone();
  return script.failures.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "video_window", Run); }
