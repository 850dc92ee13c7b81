// SPDX-License-Identifier: GPL-3.0-or-later
// The window that counts a viewer's listed images on a real desktop, over a frame that stands
// for the viewer's: shown centred on the frame, its count takes the viewer's figure on the next
// tick (photographed), and Cancel clicked through the X server closes it and asks the viewer's
// walk to stop. Exits 0 only when every check passes.
#include <string>
#include <vector>

#include "klu/tests/scripted_window.h"
#include "klu/tests/window_program.h"
#include "klu/viewer/slide_show_progress.h"
#include "klu/viewer/viewer_frame.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

constexpr UINT kTickMs = 100;
// At 100 ms a tick, 300 ticks come to about 30 seconds.
constexpr int kMaxTicks = 300;
constexpr int kPatience = 30;
constexpr int kMinColours = 8;
constexpr int kListed = 128;

std::wstring WindowText(HWND window) {
  // Text past 255 characters is cut, and a window without text gives an empty string.
  wchar_t text[256] = {};
  ::GetWindowTextW(window, text, 256);
  return text;
}

// Owns the viewer, the progress window and the script. Ticks drive the steps until the script
// stops, then Finish gathers the failures and ends the message loop.
class ViewerStandIn : public ScriptedWindow<CWnd> {
 public:
  explicit ViewerStandIn(std::string screenshot) : screenshot_(std::move(screenshot)), script_(kMaxTicks, kPatience) {}

  void Start() {
    if (!progress_.CreateHidden(this)) throw std::runtime_error("the progress window could not be made");
    progress_.SetViewer(&viewer_);
    // The steps capture these handles by value, so the last one can still ask IsWindow about the
    // progress window after Cancel has destroyed it.
    const HWND window = progress_.GetSafeHwnd(), button = progress_.cancelButton.GetSafeHwnd();
    script_.SetSteps({
        {"the progress window shows and its count takes the viewer's figure",
         [this, window] {
           // The figure goes into the viewer alone, so the label can read 128 only if the progress
           // window fetches it.
           viewer_.listWalk.listedCount = kListed;
           ::ShowWindow(window, SW_SHOW);
         },
         [this, window] {
           return ::IsWindowVisible(window) &&
                  WindowText(progress_.countLabel.GetSafeHwnd()) == std::to_wstring(kListed);
         }},
        {"the window has painted", [this] { painted_ = 0; }, [this] { return ++painted_ > 10; }},
        {"the screen photographed with the count", [this] { PhotographScreen(screenshot_, kMinColours, failures_); },
         [] { return true; }},
        {"Cancel clicked through the X server closes the window and stops the walk",
         [button] { kp::ui::qt_host::FakeClick(CentreOf(button)); },
         [this, window] { return !::IsWindow(window) && viewer_.listWalk.listingCancelled && !::GetCapture(); }},
    });
    StartTicks(kTickMs);
  }

  std::vector<std::string> Failures() const { return failures_; }

 protected:
  void OnScriptTick() override {
    if (!script_.Tick()) Finish();
  }

 private:
  void Finish() {
    StopTicks();
    std::vector<std::string> unfinished = script_.Unfinished();
    // Appended, not assigned: the photograph step may already have added failures of its own.
    failures_.insert(failures_.end(), unfinished.begin(), unfinished.end());
    // Readable though the window is gone, because progress_ is a member and outlives its HWND.
    if (progress_.timerId != 0) failures_.push_back("the count's timer still runs after Cancel");
    DestroyWindow();
    ::PostQuitMessage(0);
  }

  const std::string screenshot_;
  // Declared before progress_, so it is destroyed after the window object that was given its
  // address.
  CKluViewer viewer_;
  CSlideShowProgress progress_;
  StepScript script_;
  // Counts checks of the painting step, not WM_PAINT messages: from 0, the eleventh check passes.
  int painted_ = 0;
  std::vector<std::string> failures_;
};

int Run(const std::string& screenshot) {
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoSlideShowProgressWindow", .scheme = 0, .language = true});
  ViewerStandIn frame(screenshot);
  window_program::CreateFrameWindow(frame, L"Viewer", POINT{160, 120}, SIZE{640, 420});
  // Comes after the frame is created, since the progress window needs it as parent.
  frame.Start();
  window_program::RunMessageLoop(frame.m_hWnd);
  return window_program::ReportFailures("slide_show_progress_window", frame.Failures());
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "slide_show_progress_window", Run); }
