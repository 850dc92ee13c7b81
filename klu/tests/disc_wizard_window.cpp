// SPDX-License-Identifier: GPL-3.0-or-later
// The data disc wizard from the browser on a real desktop: the browser's data disc command on a
// folder of photos opens the wizard on its disc viewer page (photographed; no viewer program is
// installed, so its option is off), a click on Next through the X server shows the summary with
// the disc's counts (photographed), a click on the disc image output says that the disc burning
// program could not be started, and a click on Cancel ends the wizard. Exits 0 only when every
// check passes.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "kba/strings.h"
#include "klu/acquire/disc/burn_data_cd_pages.h"
#include "klu/acquire/disc/burn_data_cd_wizard.h"
#include "klu/browser/browser_frame.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/tests/browser_in_frame.h"
#include "klu/tests/scripted_frame.h"
#include "klu/tests/window_program.h"
#include "klu/utils/app_media_context.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

constexpr POINT kFramePlace{40, 40};
constexpr SIZE kFrameSize{760, 500};
// The number of photos written into the folder and the item count the first step waits for, so
// both change together.
constexpr int kPhotos = 4;
constexpr UINT kBurnDataDisc = 10017;

class DiscFrame : public ScriptedFrame {
 public:
  explicit DiscFrame(std::string screenshot) : ScriptedFrame(std::move(screenshot)) {}

  CKluBrowser browser;

  // The open wizard (the active window holding a page with the control), else null.
  HWND WizardWith(int control) const {
    // While a message box is in front it is the active window, so the wizard behind it is not
    // found. The last steps use this: a control found again means the box is gone and the wizard
    // is active.
    const HWND active = ::GetActiveWindow();
    return active != nullptr && active != m_hWnd && Page(active, control) != nullptr ? active : nullptr;
  }
  // GetDlgItem looks only at direct children, so the sheet's children are searched for the one
  // that owns the control. A page that exists but is hidden is passed over, so a hit also tells
  // which page is showing; null means none.
  static HWND Page(HWND sheet, int control) {
    for (HWND child = ::GetWindow(sheet, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT)) {
      if (::IsWindowVisible(child) && ::GetDlgItem(child, control) != nullptr) return child;
    }
    return nullptr;
  }
  // The page is found by the summary control and then asked for the item, so the result is null
  // whenever the summary page is not the one in front.
  HWND SummaryItem(int id) const {
    const HWND sheet = WizardWith(CBurnDataCDSummary::kSummaryId);
    return sheet != nullptr ? ::GetDlgItem(Page(sheet, CBurnDataCDSummary::kSummaryId), id) : nullptr;
  }
  // Empty until the summary page shows, so a comparison with the expected text simply fails until
  // then. Text beyond 255 characters is cut.
  std::wstring SummaryText() const {
    wchar_t text[256] = {};
    if (const HWND item = SummaryItem(CBurnDataCDSummary::kSummaryId)) ::GetWindowTextW(item, text, 256);
    return text;
  }
};

// Counts what is on the disk at the time of the call, so the photos must already be written. The
// folder must hold plain files only, since file_size throws for a directory.
std::wstring ExpectedSummary(const fs::path& folder) {
  uint64_t bytes = 0;
  int files = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    bytes += entry.file_size();
    ++files;
  }
  wchar_t size[64] = {};
  // The whole summary text is compared, so the size has to be worded here exactly as the wizard
  // words it; another precision or unit would fail the step.
  Kba::GenerateFileSizeTextW(static_cast<int64_t>(bytes), size, 64, 1, Kba::FileSizeAutomatic, 0, nullptr);
  // With the four photos the values filled in are 4, 0 and the size text.
  return LoadTextFilled(CBurnDataCDSummary::kSummaryText, {std::to_wstring(files), L"0", size});
}

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("klu_disc_wizard_window");
  const fs::path folder = scratch.path() / "photos";
  fs::create_directories(folder);
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoDiscWizardWindow", .media = true, .scheme = 0, .language = true});
  window_program::MakePhotoSeries(folder, kPhotos, 23, 2);
  // Shared by pointer through the shell objects, so it has to outlive the frame and the browser.
  CKluCoordinator coordinator;
  SetShellObjects({.coordinator = &coordinator, .mediaContext = session.media()});
  SetAppMediaContext(session.media());
  // Drops the four characters of the extension: "out/disc.png" gives "out/disc", and the first
  // photograph becomes "out/disc_viewer.png".
  const std::string stem = screenshot.substr(0, screenshot.size() - 4);
  const std::wstring expected = ExpectedSummary(folder);
  std::vector<std::string> failures;
  {
    DiscFrame frame(screenshot);
    window_program::CreateBrowserInFrame(frame, frame.browser, L"Data disc", kFramePlace, kFrameSize);
    frame.browser.BrowseToPath(kp::Utf8ToWide(folder.string()).c_str());
    // Kept outside the step because its action can run again while the check still fails. The
    // command is posted, not sent, so the action returns at once instead of waiting in the
    // wizard's loop.
    bool posted = false;
    frame.SetSteps({
        {"the browser shows the photos", [] {},
         [&] { return frame.browser.Folder().GetCounts().items == kPhotos; }},
        {"the data disc command opens the wizard on its viewer page, the viewer's option off",
         [&] {
           // Posted once: posted again it would open a second wizard inside the first one's loop.
           if (!std::exchange(posted, true)) ::PostMessageW(frame.browser.GetSafeHwnd(), WM_COMMAND, kBurnDataDisc, 0);
         },
         [&] {
           const HWND sheet = frame.WizardWith(CBurnDataCDCDViewer::kAddViewerId);
           const HWND add = sheet ? ::GetDlgItem(DiscFrame::Page(sheet, CBurnDataCDCDViewer::kAddViewerId),
                                                 CBurnDataCDCDViewer::kAddViewerId)
                                  : nullptr;
           // A missing control fails the check too, so a page that is not up yet does not pass for
           // a disabled option.
           return add != nullptr && !::IsWindowEnabled(add) && ::SendMessageW(add, BM_GETCHECK, 0, 0) == BST_UNCHECKED;
         }},
        {"the viewer page photographed", [&] { frame.Photograph(stem + "_viewer.png"); }, [] { return true; }},
        {"a click on Next shows the summary with the disc's counts",
         [&] {
           qt::FakeClick(CentreOf(::GetDlgItem(frame.WizardWith(CBurnDataCDCDViewer::kAddViewerId), ID_WIZNEXT)));
         },
         [&] { return frame.SummaryText() == expected; }},
        {"the summary photographed", [&] { frame.Photograph(stem + "_summary.png"); }, [] { return true; }},
        {"a click on the disc image says the burning program could not be started",
         [&] { qt::FakeClick(CentreOf(frame.SummaryItem(CBurnDataCDSummary::kImageId))); },
         [&] {
           const HWND box = window_program::OpenMessageBox(frame.m_hWnd);
           wchar_t text[256] = {};
           // Without a box the buffer stays empty and the check fails on the null handle.
           if (box) ::GetDlgItemTextW(box, 0xFFFF, text, 256);
           return box != nullptr && text == LoadText(CBurnDataCDWizard::kBurnFailedText);
         }},
        {"the message photographed", [&] { frame.Photograph(stem + "_burn_failed.png"); }, [] { return true; }},
        {"OK on the message returns to the summary",
         [&] { qt::FakeClick(CentreOf(::GetDlgItem(window_program::OpenMessageBox(frame.m_hWnd), IDOK))); },
         [&] { return frame.SummaryItem(CBurnDataCDSummary::kImageId) != nullptr; }},
        {"a click on Cancel ends the wizard",
         [&] { qt::FakeClick(CentreOf(::GetDlgItem(frame.WizardWith(CBurnDataCDSummary::kSummaryId), IDCANCEL))); },
         [&] { return frame.WizardWith(CBurnDataCDSummary::kSummaryId) == nullptr && ::GetActiveWindow() == frame.m_hWnd; }},
    });
    // The steps hold references to the locals above, so these must live until this call returns.
    failures = frame.Run(true);
    frame.browser.DestroyWindow();
    frame.DestroyWindow();
  }
  // The shared pointers are cleared after the windows are gone but before the coordinator and the
  // session leave scope, so nothing global points at a destroyed object.
  SetAppMediaContext(nullptr);
  SetShellObjects({});
  return window_program::ReportFailures("klu_disc_wizard_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_disc_wizard_window", Run); }
