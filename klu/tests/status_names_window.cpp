// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's status bar on a real desktop with file names that look like the markup its
// painter reads: a folder holds "<b>not bold & co.jpg" and "a&lt;b.jpg" (ImageMagick photos);
// the browser opens it on the first, then the other is focused. Each time the status text names
// the focused photo escaped for the painter, so it shows as it is typed; the screen is
// photographed on each name. Exits 0 only when every check passes.
#include <filesystem>
#include <string>
#include <vector>

#include "klu/browser/browser_frame.h"
#include "klu/tests/browser_in_frame.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/tests/scripted_frame.h"
#include "klu/tests/window_program.h"
#include "klu/utils/app_media_context.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;

constexpr SIZE kFrameSize{720, 420};

// The two names, as typed, and how the status text must begin for each.
constexpr char kTagName[] = "<b>not bold & co.jpg";
constexpr wchar_t kTagShown[] = L"&lt;b&gt;not bold &amp; co.";
constexpr char kEntityName[] = "a&lt;b.jpg";
constexpr wchar_t kEntityShown[] = L"a&amp;lt;b.";

class StatusFrame : public ScriptedFrame {
 public:
  explicit StatusFrame(std::string screenshot) : ScriptedFrame(std::move(screenshot)) {}

  CKluBrowser browser;

  std::wstring Pane(int pane) const { return std::wstring(browser.GetStatusPaneText(pane).GetString()); }
  bool StatusBegins(const wchar_t* shown) const { return Pane(0).rfind(shown, 0) == 0; }
};

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("klu_status_names_window");
  const fs::path folder = scratch.path();
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoStatusNamesWindow", .media = true, .scheme = 0, .language = true});
  window_program::ConvertPicture(window_program::PlasmaPhoto("480x360", 21), folder / kTagName);
  window_program::ConvertPicture(window_program::PlasmaPhoto("480x360", 22), folder / kEntityName);
  CKluCoordinator coordinator;
  SetShellObjects({.coordinator = &coordinator, .mediaContext = session.media()});
  SetAppMediaContext(session.media());
  std::vector<std::string> failures;
  {
    StatusFrame frame(screenshot);
    window_program::CreateBrowserInFrame(frame, frame.browser, L"Status bar names", POINT{80, 80}, kFrameSize);
    frame.browser.BrowseToPath(kp::Utf8ToWide((folder / kTagName).string()).c_str());
    const std::string tag = screenshot.substr(0, screenshot.size() - 4) + "_tag.png";
    frame.SetSteps({
        {"the browser lists both photos and the status bar escapes the focused photo's name", [] {},
         [&] { return frame.Pane(1) == L" 2 items" && frame.StatusBegins(kTagShown); }},
        {"the screen photographed on that name", [&] { frame.Photograph(tag); }, [] { return true; }},
        {"the photo named like an entity focused, and the status bar escapes its name",
         [&] { frame.browser.Folder().FocusItemByName(kp::Utf8ToWide(kEntityName).c_str()); },
         [&] { return frame.StatusBegins(kEntityShown); }},
    });
    failures = frame.Run(true);
    if (!frame.StatusBegins(kEntityShown)) failures.push_back("the status text is " + kp::WideToUtf8(frame.Pane(0)));
    frame.browser.DestroyWindow();
    frame.DestroyWindow();
  }
  SetAppMediaContext(nullptr);
  SetShellObjects({});
  return window_program::ReportFailures("klu_status_names_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_status_names_window", Run); }
