// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's tooltip with its preview picture on a real desktop: in a folder of photos shown
// in the details view, the pointer moves through the X server onto the first photo and stays;
// the tooltip shows the photo's text, grows by the preview box, and the picture the media layer
// delivers is drawn in it. The screen is photographed with the tooltip showing its picture.
// Exits 0 only when every check passes.
#include <filesystem>
#include <string>
#include <vector>

#include "klu/browser/browser_frame.h"
#include "klu/browser/thumbs/thumb_ctrl.h"
#include "klu/browser/thumbs/view_modes.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/tests/browser_in_frame.h"
#include "klu/tests/scripted_frame.h"
#include "klu/tests/window_program.h"
#include "klu/utils/app_media_context.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;

constexpr POINT kFramePlace{40, 40};
constexpr SIZE kFrameSize{760, 460};
constexpr int kPhotos = 6;

class TooltipFrame : public ScriptedFrame {
 public:
  explicit TooltipFrame(std::string screenshot) : ScriptedFrame(std::move(screenshot)) {}

  CKluBrowser browser;

  CKluBrowserThumbCtrl& Thumbs() { return browser.Thumbs(); }
  std::vector<KDAITEM> Items() const { return browser.Folder().GetItemArray(KDA_LIST_ITEMS); }
  bool Laid() {
    return browser.GetListMode() == kViewDetails && Items().size() == kPhotos &&
           Thumbs().GetItemEntry(Items().back(), nullptr);
  }
  // A point a little inside the first photo's row, on the screen; `nudge` moves it right.
  POINT OnFirst(int nudge) {
    SThumbLayoutEntry entry;
    Thumbs().GetItemEntry(Items().front(), &entry);
    POINT at{entry.left + 40 + nudge, (entry.top + entry.bottom) / 2};
    Thumbs().ConvertPoint(&at, kThumbSpaceContent, kThumbSpaceScreen, nullptr);
    return at;
  }
  bool TipShown() { return ::IsWindowVisible(Thumbs().GetToolTipWindow()) != FALSE; }
  RECT TipRect() {
    RECT r{};
    ::GetWindowRect(Thumbs().GetToolTipWindow(), &r);
    return r;
  }
};

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("klu_browser_tooltip_window");
  const fs::path folder = scratch.path() / "photos";
  fs::create_directories(folder);
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoBrowserTooltipWindow", .media = true, .scheme = 0, .language = true});
  window_program::MakePhotoSeries(folder, kPhotos, 47, 3);
  CKluCoordinator coordinator;
  SetShellObjects({.coordinator = &coordinator, .mediaContext = session.media()});
  SetAppMediaContext(session.media());
  std::vector<std::string> failures;
  {
    TooltipFrame frame(screenshot);
    window_program::CreateBrowserInFrame(frame, frame.browser, L"Tooltip preview", kFramePlace, kFrameSize);
    frame.browser.BrowseToPath(kp::Utf8ToWide(folder.string()).c_str());
    int nudge = 0;
    frame.SetSteps({
        {"the browser shows the photos in the details view", [&] { frame.browser.SetListMode(kViewDetails); },
         [&] { return frame.Laid(); }},
        {"the pointer rests on the first photo until its tooltip shows",
         [&] { kp::ui::qt_host::FakeMouse(frame.OnFirst(0), 0, false); },
         [&] {
           // Small moves inside the same part keep the tooltip's delay going.
           if (!frame.TipShown() && nudge < 40) kp::ui::qt_host::FakeMouse(frame.OnFirst(++nudge % 2), 0, false);
           return frame.TipShown();
         }},
        {"the preview picture arrives and is drawn", [] {},
         [&] { return frame.Thumbs().GetTooltipPreview() != 0 && frame.TipShown(); }},
    });
    failures = frame.Run(true);
    const RECT tip = frame.TipRect();
    if (tip.bottom - tip.top < coordinator.GetThumbSizeY() + 16)
      failures.push_back("the tooltip did not grow by the preview box");
    if (frame.Thumbs().GetTooltipItem() != frame.Items().front()) failures.push_back("the tooltip is not the first photo's");
    frame.browser.DestroyWindow();
    frame.DestroyWindow();
  }
  SetAppMediaContext(nullptr);
  SetShellObjects({});
  return window_program::ReportFailures("klu_browser_tooltip_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_browser_tooltip_window", Run); }
