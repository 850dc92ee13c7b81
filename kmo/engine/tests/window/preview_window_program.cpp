// SPDX-License-Identifier: GPL-3.0-or-later
// The slideshow's preview in a real window on the desktop: a slideshow of a red picture for
// 4 s and a blue one after it plays into a window that the preview thread draws into through
// the window's DC. The screen, grabbed through the X server while the slideshow plays, must
// show the red picture in the window's client area; the window then grows while it plays, and
// the blue picture must show in the part it grew by. Each is written as a screenshot (the red
// one beside the path given, with "_playing" in its name). Exits 0 only when both were seen.
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <filesystem>
#include <string>
#include <vector>

#include <kba/runtime.h>

#include "kmo/engine/kmo_video_graph.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

namespace fs = std::filesystem;

constexpr UINT_PTR kTickTimer = 1;
constexpr UINT kTickMs = 100;
// The program gives up after this many ticks, so that a fault ends it.
constexpr int kMaxTicks = 1200;
constexpr double kPictureSeconds = 4.0;
// The window's size at the start, and after it grew.
constexpr SIZE kStartSize{800, 640};
constexpr SIZE kGrownSize{1040, 800};

// The project: two pictures of one colour each, the second coming in by a transition.
void MakeProject(SKmoProject& project, const fs::path& folder) {
  project.eNorm = 3;
  project.eAspect = 0;
  project.bInterlaced = 0;
  project.UpdateVideoFormat();
  project.iSlideshowCount = 1;
  SKmoSlideshow& show = project.slideshows[0];
  for (int k = 0; k < 2; ++k) {
    const fs::path picture = folder / (k ? "blue.png" : "red.png");
    std::string ignored;
    if (!OutputOf({"convert", "-size", "640x480", k ? "xc:blue" : "xc:red", picture.string()}, ignored)) {
      throw std::runtime_error("ImageMagick could not make " + picture.string());
    }
    SKmoImageFile& image = show.images.emplace_back();
    image.cImageFileName = image.cInfoFileName = picture.wstring();
    image.iImageWidth = 640;
    image.iImageHeight = 480;
    image.dImageUserLength = kPictureSeconds;
    image.eTransition = k == 0 ? 0 : 5;
    image.dTransitionDuration = 0.5;
  }
  project.UpdateTiming(0, false);
  project.UpdateTimeline(0);
}

class Script {
 public:
  Script(std::string screenshot, const SKmoProject& project) : screenshot_(std::move(screenshot)), project_(project) {}

  void Start(HWND window) {
    window_ = window;
    if (graph_.BuildPreview(project_, 0, 0) != S_OK || graph_.SetPreviewWindow(window) != S_OK ||
        graph_.Play(0, 0, TRUE) != S_OK) {
      failures_.push_back("the preview did not start");
      return Finish();
    }
    SetTimer(window, kTickTimer, kTickMs, nullptr);
  }

  // Grabs the screen and looks at the middle of the window's client area until the red picture
  // shows, then, once the window grew, near its bottom-right corner, outside the first size.
  void Tick() {
    if (++ticks_ > kMaxTicks) return Finish();
    const std::string shot = seen_red_ ? screenshot_ : Playing();
    if (!kp::ui::qt_host::GrabScreenPng(shot)) {
      failures_.push_back("the screen could not be grabbed");
      return Finish();
    }
    RECT client{};
    GetClientRect(window_, &client);
    const POINT probe = seen_red_ ? ScreenPoint(window_, client.right - 20, client.bottom - 20)
                                  : ScreenPoint(window_, client.right / 2, client.bottom / 2);
    const QRgb pixel = QImage(QString::fromStdString(shot)).pixel(probe.x, probe.y);
    const bool red = qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
    const bool blue = qBlue(pixel) > 200 && qRed(pixel) < 60 && qGreen(pixel) < 60;
    // Red shows only while the slideshow plays: the last frame, which the close presents, is blue.
    if (!seen_red_ && red) {
      seen_red_ = true;
      SetWindowPos(window_, nullptr, 0, 0, kGrownSize.cx, kGrownSize.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      return;
    }
    if (seen_red_ && blue) Finish();
  }

  const std::vector<std::string>& Failures() const { return failures_; }

 private:
  std::string Playing() const {
    const fs::path path(screenshot_);
    return (path.parent_path() / (path.stem().string() + "_playing.png")).string();
  }

  void Finish() {
    KillTimer(window_, kTickTimer);
    if (!seen_red_) failures_.push_back("the first picture never showed in the window while the slideshow played");
    if (ticks_ > kMaxTicks) failures_.push_back("the second picture never showed in the grown window");
    graph_.StopPlayback(TRUE);
    graph_.Teardown();
    DestroyWindow(window_);
  }

  const std::string screenshot_;
  const SKmoProject& project_;
  CKmoVideoGraph graph_;
  HWND window_ = nullptr;
  int ticks_ = 0;
  bool seen_red_ = false;
  std::vector<std::string> failures_;
};

Script* g_script = nullptr;

LRESULT PreviewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == kTickTimer && g_script) g_script->Tick();
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcW(window, message, wParam, lParam);
}

int Run(const std::string& screenshot) {
  kp::ui::qt_host::Scope host;
  KbaInit();
  char pattern[] = "/tmp/kmo_preview_XXXXXX";
  const char* made = mkdtemp(pattern);
  if (!made) throw std::runtime_error("no temporary folder");
  const fs::path folder(made);
  fs::create_directories(fs::path(screenshot).parent_path());
  auto project = std::make_unique<SKmoProject>();
  MakeProject(*project, folder);

  WNDCLASSW window_class{};
  window_class.lpfnWndProc = &PreviewProc;
  window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  window_class.lpszClassName = L"KmoPreviewWindow";
  RegisterClassW(&window_class);
  const HWND window = CreateWindowExW(0, L"KmoPreviewWindow", L"Preview", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40,
                                      kStartSize.cx, kStartSize.cy, nullptr, nullptr, nullptr, nullptr);
  if (!window) throw std::runtime_error("the window could not be made");
  Script script(screenshot, *project);
  g_script = &script;
  script.Start(window);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  g_script = nullptr;
  fs::remove_all(folder);
  KbaDone();
  for (const std::string& failure : script.Failures()) std::fprintf(stderr, "preview_window: %s\n", failure.c_str());
  return script.Failures().empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "preview_window", Run); }
