// SPDX-License-Identifier: GPL-3.0-or-later
// The first-run wizard on a real desktop, in user folders of its own: a click on the frame's
// button starts the first run; the welcome page shows the suite's own page with its text and
// its picture (a pixel of the picture read back from the X server) and is photographed; Tab
// from inside the page leaves it for the wizard's buttons; Next walks the pages to the
// thank-you page, whose picture shows as well; Finish ends the wizard, which then does not show
// again. Exits 0 only when every check passes.
#include <X11/keysym.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "klu/tests/child_program.h"
#include "klu/tests/page_steps_frame.h"
#include "klu/tests/screen_colour.h"
#include "klu/tests/window_program.h"
#include "klu/wizards/first_run/first_run.h"
#include "klu/wizards/first_run/first_run_wizard.h"
#include "platform/ui/afx/afxctl.h"
#include "platform/ui/button.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/ui/web_page.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

constexpr UINT kStartCommand = 402;
constexpr POINT kFramePlace{200, 150};
constexpr SIZE kFrameSize{800, 600};
// The pictures' colours, inside their circles right of the middle (the page's margin is 16).
constexpr char kWelcomeColour[] = "srgb(200,30,160)";
constexpr char kThanksColour[] = "srgb(30,160,60)";
constexpr POINT kInPicture{16 + 80, 16 + 48};

class FirstRunFrame : public PageStepsFrame {
 public:
  using PageStepsFrame::PageStepsFrame;
  CButton start;
  int started = 0;
  bool running = false;
  std::optional<BOOL> result;

  CFirstRunWizard* Wizard() const {
    return running ? dynamic_cast<CFirstRunWizard*>(CWnd::FromHandlePermanent(::GetActiveWindow())) : nullptr;
  }
  // The active page's browser, while that page is one of the two HTML pages.
  SimpleBrowser* Browser() const {
    CFirstRunWizard* wizard = Wizard();
    auto* page = wizard ? dynamic_cast<CFirstRunHtmlPage*>(wizard->GetActivePage()) : nullptr;
    return page && page->Browser().GetSafeHwnd() ? &page->Browser() : nullptr;
  }
  bool OnPage(CPropertyPage* (*page)(CFirstRunWizard&)) const {
    CFirstRunWizard* wizard = Wizard();
    return wizard && wizard->GetActivePage() == page(*wizard);
  }
  std::wstring Ask(const std::wstring& expression) const {
    SimpleBrowser* browser = Browser();
    const auto answer = browser ? browser->CallScript(nullptr, L"eval", {kp::ui::JsonString(expression)}) : std::nullopt;
    const auto text = answer ? kp::ui::ParseJsonString(*answer) : std::nullopt;
    return text ? *text : L"(none)";
  }
  // Whether the picture's colour shows at its place in the page.
  bool PictureShows(const char* colour) const {
    SimpleBrowser* browser = Browser();
    if (!browser) return false;
    RECT place{};
    ::GetWindowRect(browser->m_hWnd, &place);
    // The page must lie on the screen for its pixels to be read back.
    return place.left >= 0 && place.top >= 0 &&
           IsScreenColour(colour, POINT{place.left + kInPicture.x, place.top + kInPicture.y});
  }
  HWND Button(int id) const {
    CFirstRunWizard* wizard = Wizard();
    return wizard ? ::GetDlgItem(wizard->m_hWnd, id) : nullptr;
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND && LOWORD(wParam) == kStartCommand) {
      ++started;
      running = true;
      result = RunFirstRunWizard(m_hWnd, FALSE);
      running = false;
      return 0;
    }
    return PageStepsFrame::WindowProc(message, wParam, lParam);
  }
};

CPropertyPage* Welcome(CFirstRunWizard& wizard) { return &wizard.welcomePage; }
CPropertyPage* Thanks(CFirstRunWizard& wizard) { return &wizard.thanksPage; }

int Run(const std::string& screenshot) {
  const fs::path folders = window_program::TakeOwnUserFolders("klu_first_run_window", window_program::FirstStart::kAhead);
  if (folders.empty()) throw std::runtime_error("no user folders of its own");
  const window_program::Session session({.registryRoot = "Software\\KELVO\\Kelvo Lumiva 13", .scheme = 0,
                                         .language = true});
  std::vector<std::string> failures;
  {
    FirstRunFrame frame(screenshot);
    window_program::CreateFrameWindow(frame, L"Kelvo Lumiva 13", kFramePlace, kFrameSize);
    if (!frame.start.Create(L"Start", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, RECT{20, 20, 200, 50}, &frame,
                            kStartCommand)) {
      throw std::runtime_error("the button could not be made");
    }
    const std::string stem = screenshot.substr(0, screenshot.size() - 4);
    // A press of Next that is slow to show is not repeated once the page changed.
    int pressed = 0;
    const auto nextOnce = [&](int press) {
      return [&, press] {
        if (pressed < press && frame.Wizard()) {
          ++pressed;
          qt::FakeClick(CentreOf(frame.Button(ID_WIZNEXT)));
        }
      };
    };
    const auto onIndex = [&](int index) { return [&, index] { return frame.Wizard() && frame.Wizard()->GetActiveIndex() == index; }; };
    frame.SetSteps({
        {"a click starts the first run's wizard",
         [&] {
           if (frame.started == 0) qt::FakeClick(CentreOf(frame.start.m_hWnd));
         },
         [&] { return frame.OnPage(Welcome); }},
        {"the welcome page shows its text and its picture", [] {},
         [&] {
           return frame.Ask(L"document.querySelector('h1').innerText").find(L"Welcome") == 0 &&
                  frame.PictureShows(kWelcomeColour);
         }},
        {"the welcome page photographed", [&] { frame.Photograph(stem + "_welcome.png"); }, [] { return true; }},
        {"a click into the page gives it the focus",
         [&] {
           RECT place{};
           ::GetWindowRect(frame.Browser()->m_hWnd, &place);
           qt::FakeClick(POINT{place.right - 30, place.bottom - 30});
         },
         [&] { return frame.Browser() && ::GetFocus() == ::GetWindow(frame.Browser()->m_hWnd, GW_CHILD); }},
        {"Tab leaves the page for the wizard's buttons",
         [&] {
           if (frame.Browser() && ::GetFocus() == ::GetWindow(frame.Browser()->m_hWnd, GW_CHILD)) qt::FakeKey(XK_Tab);
         },
         [&] {
           const HWND focus = ::GetFocus();
           return frame.Wizard() && focus && ::GetParent(focus) == frame.Wizard()->m_hWnd &&
                  (focus == frame.Button(ID_WIZNEXT) || focus == frame.Button(IDCANCEL) ||
                   focus == frame.Button(ID_WIZBACK));
         }},
        {"Next shows the import page", nextOnce(1), onIndex(1)},
        {"Next shows the configuration page", nextOnce(2), onIndex(2)},
        {"Next shows the file-type page", nextOnce(3), onIndex(3)},
        {"Next shows the thank-you page with its picture", nextOnce(4),
         [&] { return frame.OnPage(Thanks) && frame.PictureShows(kThanksColour); }},
        {"the thank-you page photographed", [&] { frame.Photograph(stem + "_thanks.png"); }, [] { return true; }},
        {"Finish ends the wizard and the first run",
         [&] {
           if (frame.Wizard()) qt::FakeClick(CentreOf(frame.Button(ID_WIZFINISH)));
         },
         [&] {
           return frame.result && *frame.result == TRUE &&
                  KbaLoadRegIntW(L"Preferences", L"PreventFirstRunWizard", 0, 0, 1, 0) == 1;
         }},
    });
    failures = frame.Run(true);
  }
  std::error_code ignored;
  if (failures.empty()) fs::remove_all(folders, ignored);
  return window_program::ReportFailures("klu_first_run_window", failures);
}

}  // namespace

int main(int argc, char** argv) {
  qt::ShowsWebPages();
  return RunScreenshotProgram(argc, argv, "klu_first_run_window", Run);
}
