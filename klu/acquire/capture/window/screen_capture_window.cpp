// SPDX-License-Identifier: GPL-3.0-or-later
// Screen capture on a real X server: the settings dialog is photographed and confirmed with
// files named "desk" and a counter; during the run PrintScreen, pressed through the X server,
// saves the whole screen, which equals ImageMagick's `import -window root` picture pixel for
// pixel, and Alt+PrintScreen saves the active window, which equals the same area of that
// picture. Then a run in picking mode darkens the screen with its shade, a click through the X
// server on the scene's button saves the button, which equals its area of the picture taken
// before the shade. The screen is photographed during both runs. Exits 0 only when every check
// passes.
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "kba/registry.h"
#include "klu/acquire/capture/screen_capture_controller.h"
#include "klu/acquire/capture/screen_capture_dialog.h"
#include "klu/tests/scripted_modal.h"
#include "klu/tests/scripted_window.h"
#include "klu/tests/window_program.h"
#include "platform/gdi/draw.h"
#include "platform/ui/button.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/screen_pixels.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

constexpr unsigned kPrintKey = 0xFF61, kAltKey = 0xFFE9;
constexpr RECT kScene{180, 140, 620, 440};
constexpr RECT kButton{140, 130, 300, 170};  // in the scene
constexpr int kMinColours = 4;

// The settings dialog, photographed, set to save files named by "desk" and a counter.
class SettingsWindow : public ScriptedModal<CScreenCaptureDlg> {
 public:
  SettingsWindow(const std::string& screenshot, const fs::path& folder, CScreenCaptureController& controller)
      : ScriptedModal(screenshot, IDOK, nullptr, folder.wstring().c_str(), controller) {}

 private:
  void Click(int id) { ::SendDlgItemMessageW(m_hWnd, id, BM_CLICK, 0, 0); }

  std::vector<ScriptStep> Steps() override {
    return {
        {"files named by a prefix and a counter",
         [this] {
           Click(kFilesId);
           Click(kCounterNameId);
         },
         [this] { return ::IsWindowVisible(m_hWnd) && ::IsWindowEnabled(::GetDlgItem(m_hWnd, kPrefixId)); }},
        {"the prefix filled in",
         [this] {
           const HWND prefix = ::GetDlgItem(m_hWnd, kPrefixId);
           ::SendMessageW(prefix, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
           ::SetWindowTextW(prefix, L"desk");
           ::RedrawWindow(prefix, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
         },
         [this] { return WindowTextOf(::GetDlgItem(m_hWnd, kPrefixId)) == L"desk"; }},
        PhotographStep(),
    };
  }
};

// The main window of the run: it is minimised while the run lasts, and runs the script.
class RunFrame : public ScriptedWindow<CWnd>, public IScreenCaptureShell {
 public:
  RunFrame(const fs::path& folder, const std::string& screenshot) : folder_(folder), screenshot_(screenshot) {}

  HWND MainWindow() override { return m_hWnd; }
  BOOL OpenImageInEditor(HIMAGE) override { return FALSE; }
  void BrowseToFolder(const wchar_t*) override {}

  void Begin(CScreenCaptureController& controller, HWND scene) {
    controller_ = &controller;
    scene_ = scene;
    script_.SetSteps(Steps());
    StartTicks(kTickMs);
  }
  std::vector<std::string> failures;

 protected:
  void OnScriptTick() override {
    if (script_.Tick()) return;
    StopTicks();
    std::vector<std::string> unfinished = script_.Unfinished();
    failures.insert(failures.end(), unfinished.begin(), unfinished.end());
    controller_->Stop();
    ::PostQuitMessage(0);
  }

 private:
  static constexpr UINT kTickMs = 250;

  fs::path File(const char* name) const { return folder_ / name; }
  // The picture is whole once ImageMagick reads its size.
  bool Written(const char* name) const {
    return fs::exists(File(name)) && !PictureSizeOf(File(name)).empty();
  }
  static std::string PictureSizeOf(const fs::path& path) {
    std::string size;
    OutputOf({"identify", "-format", "%wx%h", path.string()}, size);
    return size;
  }
  // The number of pixels that differ between the file and the area of the X server's picture.
  long long DifferingFromRoot(const char* name, const RECT* area) {
    const fs::path root = folder_ / "root.png";
    std::string ignored;
    if (!OutputOf({"import", "-window", "root", root.string()}, ignored)) return -1;
    return DifferingFrom(name, root, area);
  }
  // The same against the area of a picture of the screen.
  long long DifferingFrom(const char* name, const fs::path& root, const RECT* area) {
    const fs::path crop = folder_ / "root-area.png";
    std::string ignored;
    fs::path reference = root;
    if (area) {
      const std::string geometry = std::to_string(area->right - area->left) + "x" +
                                   std::to_string(area->bottom - area->top) + "+" + std::to_string(area->left) + "+" +
                                   std::to_string(area->top);
      if (!OutputOf({"convert", root.string(), "-crop", geometry, "+repage", crop.string()}, ignored)) return -1;
      reference = crop;
    }
    std::string count;
    OutputOf({"sh", "-c", "compare -metric AE '" + File(name).string() + "' '" + reference.string() + "' null: 2>&1"},
             count);
    return count.empty() ? -1 : std::stoll(count);
  }
  void Check(bool ok, const std::string& failure) {
    if (!ok) failures.push_back(failure);
  }
  // The input again only while the controller has named no file for it: the files are named by
  // its counter, and a second capture while the first is written would move every later name on.
  std::function<void()> WhileUnnamed(int named, std::function<void()> send) {
    return [this, named, send] {
      if (controller_->Counter() == named) send();
    };
  }

  std::vector<ScriptStep> Steps() {
    return {
        {"the main window is minimised", [] {}, [this] { return ::IsIconic(m_hWnd) != FALSE; }},
        {"PrintScreen saves the whole screen", WhileUnnamed(0, [] { qt::FakeKey(kPrintKey); }),
         [this] { return Written("desk000.png"); }},
        {"the file equals the X server's picture",
         [this] {
           const long long differing = DifferingFromRoot("desk000.png", nullptr);
           Check(differing == 0, "desk000.png differs from import -window root in " + std::to_string(differing) +
                                     " pixels");
         },
         [] { return true; }},
        {"Alt+PrintScreen saves the active window",
         WhileUnnamed(1, [this] {
           ::SetForegroundWindow(scene_);
           qt::FakeKey(kPrintKey, kAltKey);
         }),
         [this] { return Written("desk001.png"); }},
        {"the window's file equals its area of the X server's picture",
         [this] {
           RECT window{};
           ::GetWindowRect(scene_, &window);
           Check(PictureSizeOf(File("desk001.png")) == "440x300",
                 "desk001.png is " + PictureSizeOf(File("desk001.png")) + ", not the window's 440x300");
           const long long differing = DifferingFromRoot("desk001.png", &window);
           Check(differing == 0, "desk001.png differs from the window's area of the screen in " +
                                     std::to_string(differing) + " pixels");
           PhotographScreen(screenshot_, kMinColours, failures);
           fs::copy_file(folder_ / "root.png", folder_ / "scene.png");
         },
         [] { return true; }},
        {"a run in picking mode darkens the screen",
         [this, started = false]() mutable {
           if (std::exchange(started, true)) return;
           controller_->Stop();
           controller_->SetCaptureMode(kCapturePicked);
           controller_->Start();
         },
         [this] { return ScreenPixelAt(kScene.left + 10, kScene.top + 10) == Darkened(RGB(200, 30, 60)); }},
        {"the shade photographed",
         [this] {
           PhotographScreen(fs::path(screenshot_).replace_filename("screen_capture_shade.png").string(), kMinColours,
                            failures);
         },
         [] { return true; }},
        {"a click on the button saves it",
         WhileUnnamed(2, [] { qt::FakeClick(POINT{kScene.left + kButton.left + 80, kScene.top + kButton.top + 20}); }),
         [this] { return Written("desk002.png"); }},
        {"the button's file equals its area of the screen before the shade",
         [this] {
           const RECT button{kScene.left + kButton.left, kScene.top + kButton.top, kScene.left + kButton.right,
                             kScene.top + kButton.bottom};
           const long long differing = DifferingFrom("desk002.png", folder_ / "scene.png", &button);
           Check(differing == 0, "desk002.png (" + PictureSizeOf(File("desk002.png")) +
                                     ") differs from the button's area of the screen in " + std::to_string(differing) +
                                     " pixels");
         },
         [] { return true; }},
    };
  }
  static uint32_t ScreenPixelAt(int x, int y) {
    uint32_t pixel = 0;
    return kp::ui::ReadScreenPixels(RECT{x, y, x + 1, y + 1}, &pixel) ? pixel : 0xFFFFFFFFu;
  }
  // The colour under the shade's darkened part.
  static uint32_t Darkened(COLORREF colour) {
    const auto keep = [](uint32_t c) { return c * (255 - CKluScreenCaptureShade::kShadeAlpha) / 255; };
    return keep(GetRValue(colour)) << 16 | keep(GetGValue(colour)) << 8 | keep(GetBValue(colour));
  }

  const fs::path folder_;
  const std::string screenshot_;
  CScreenCaptureController* controller_ = nullptr;
  HWND scene_ = nullptr;
  StepScript script_{240, 12};
};

// A still scene: a window with three bands of colour and a child control.
HWND MakeScene() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (message != WM_PAINT) return ::DefWindowProcW(window, message, wParam, lParam);
    PAINTSTRUCT paint{};
    const HDC dc = ::BeginPaint(window, &paint);
    const COLORREF bands[] = {RGB(200, 30, 60), RGB(30, 160, 70), RGB(40, 60, 210)};
    for (int i = 0; i < 3; ++i) {
      const RECT band{0, i * 100, 440, (i + 1) * 100};
      const HBRUSH brush = ::CreateSolidBrush(bands[i]);
      ::FillRect(dc, &band, brush);
      ::DeleteObject(brush);
    }
    ::EndPaint(window, &paint);
    return 0;
  };
  wc.lpszClassName = L"KeloCaptureScene";
  ::RegisterClassW(&wc);
  const HWND scene = ::CreateWindowExW(0, L"KeloCaptureScene", L"Scene", WS_POPUP | WS_VISIBLE, kScene.left,
                                       kScene.top, kScene.right - kScene.left, kScene.bottom - kScene.top, nullptr,
                                       nullptr, nullptr, nullptr);
  ::CreateWindowExW(0, L"BUTTON", L"A still scene", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, kButton.left, kButton.top,
                    kButton.right - kButton.left, kButton.bottom - kButton.top, scene, nullptr, nullptr, nullptr);
  ::UpdateWindow(scene);
  return scene;
}

int Run(const std::string& screenshot) {
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoScreenCaptureWindow", .media = false, .scheme = 0, .language = true});
  KbaDeleteRegKeyW(nullptr, nullptr);
  const window_program::ScratchFolder scratch("screen_capture_window");
  std::vector<std::string> failures;
  RunFrame frame(scratch.path(), screenshot);
  window_program::CreateFrameWindow(frame, L"Photos", POINT{700, 500}, SIZE{300, 200});
  CScreenCaptureController controller(frame);
  SettingsWindow settings(fs::path(screenshot).replace_filename("screen_capture_settings.png").string(),
                          scratch.path(), controller);
  if (settings.DoModal() != IDOK) failures.push_back("the settings dialog did not end with OK");
  failures.insert(failures.end(), settings.failures.begin(), settings.failures.end());
  const HWND scene = MakeScene();
  controller.SetSettings(LoadLastUsedScreenCaptureSettings(scratch.path().wstring().c_str()));
  controller.RestartCounter();
  controller.SetOwnerWindow(frame.m_hWnd);
  controller.Start();
  frame.Begin(controller, scene);
  window_program::RunMessageLoop();
  failures.insert(failures.end(), frame.failures.begin(), frame.failures.end());
  ::DestroyWindow(scene);
  frame.DestroyWindow();
  return window_program::ReportFailures("klu_screen_capture_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_screen_capture_window", Run); }
