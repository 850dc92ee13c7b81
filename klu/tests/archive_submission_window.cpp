// SPDX-License-Identifier: GPL-3.0-or-later
// The archive submission from the browser on a real desktop: a configuration file and the
// archive's custom fields of the program's own, the browser's archive command on three selected
// photos opens the dialog with the photos listed and the first shown in its preview and panel
// (photographed), a click on Cancel asks whether to write the values into the sources, and a
// click on No ends the dialog. Exits 0 only when every check passes.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "kba/custom_info_file.h"
#include "kba/kim_info.h"
#include "klu/browser/browser_frame.h"
#include "klu/controls/lists/ext_list_ctrl.h"
#include "klu/controls/panels/panel_list.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/tests/browser_in_frame.h"
#include "klu/tests/scripted_frame.h"
#include "klu/tests/window_program.h"
#include "klu/utils/app_media_context.h"
#include "klu/wizards/archive/archive_dialog.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

constexpr POINT kFramePlace{20, 20};
constexpr SIZE kFrameSize{1000, 900};
constexpr int kPhotos = 3;
constexpr UINT kArchiveSubmission = 10738;

class ArchiveFrame : public ScriptedFrame {
 public:
  explicit ArchiveFrame(std::string screenshot) : ScriptedFrame(std::move(screenshot)) {}

  CKluBrowser browser;

  HWND Dialog() const {
    const HWND active = ::GetActiveWindow();
    return active != nullptr && ::GetDlgItem(active, COKRSDialog::kListId) != nullptr ? active : nullptr;
  }
  // The dialog's side panel list, when the dialog is open.
  const CExtPanelCtrl* Panels() const {
    const HWND dialog = Dialog();
    return dialog != nullptr
               ? dynamic_cast<CExtPanelCtrl*>(CWnd::FromHandlePermanent(::GetDlgItem(dialog, COKRSDialog::kPanelId)))
               : nullptr;
  }
  // The dialog's photo list, when the dialog is open.
  const CExtListCtrl* List() const {
    const HWND dialog = Dialog();
    return dialog != nullptr ? dynamic_cast<CExtListCtrl*>(CWnd::FromHandlePermanent(::GetDlgItem(dialog, COKRSDialog::kListId)))
                             : nullptr;
  }
};

// The configuration in the settings folder and the archive's fields in a custom fields file.
void WriteArchiveSettings(const fs::path& root) {
  const fs::path settings = root / "config" / "kelvo";
  fs::create_directories(settings);
  ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  const std::wstring config =
      L"<config><parameters><parameter id=\"Section\" flag=\"recommended\"/></parameters>"
      L"<departments><department name=\"Stavební úřad\" short=\"SÚ\"><section name=\"Mosty\"/></department>"
      L"</departments><identificators><identificator name=\"A-17\"/></identificators></config>";
  const std::string bytes = "\xFF\xFE" + kp::WideToUtf16LEBytes(config, false);
  std::ofstream(settings / "kua_config.xml", std::ios::binary) << bytes;
  std::vector<KimCustomInfoRow> rows;
  for (const wchar_t* key : {L"Login", L"City", L"Street", L"HouseNumber", L"OrientationNumber", L"LandRegister",
                             L"Parcel", L"Department", L"Section", L"Agenda", L"DocumentID"}) {
    rows.push_back({key, L"text", L"", key, L"kua", L"http://example.invalid/kua/1.0/", L""});
  }
  const fs::path fields = root / "custominfo.xml";
  KimWriteCustomInfoFile(fields.wstring().c_str(), rows);
  KimSetCustomInfoXMLPath(fields.wstring().c_str(), 1);
}

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("klu_archive_submission_window");
  const fs::path folder = scratch.path() / "photos";
  fs::create_directories(folder);
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoArchiveSubmissionWindow", .media = true, .scheme = 0, .language = true});
  // After the library started, which reads the custom fields file beside the program.
  WriteArchiveSettings(scratch.path());
  window_program::MakePhotoSeries(folder, kPhotos, 31, 3);
  CKluCoordinator coordinator;
  SetShellObjects({.coordinator = &coordinator, .mediaContext = session.media()});
  SetAppMediaContext(session.media());
  const std::string stem = screenshot.substr(0, screenshot.size() - 4);
  std::vector<std::string> failures;
  {
    ArchiveFrame frame(screenshot);
    window_program::CreateBrowserInFrame(frame, frame.browser, L"Archive", kFramePlace, kFrameSize);
    frame.browser.BrowseToPath(kp::Utf8ToWide(folder.string()).c_str());
    bool posted = false;
    frame.SetSteps({
        {"the browser shows the photos", [] {},
         [&] { return frame.browser.Folder().GetCounts().items == kPhotos; }},
        {"the archive command opens the dialog on the selected photos",
         [&] {
           // Posted once: posted again it would open a second dialog inside the first one's loop.
           if (std::exchange(posted, true)) return;
           frame.browser.Folder().SelectAll();
           ::PostMessageW(frame.browser.GetSafeHwnd(), WM_COMMAND, kArchiveSubmission, 0);
         },
         [&] {
           // A message instead (the configuration refused) is answered, so the step fails and
           // nothing waits on it.
           if (const HWND box = window_program::OpenMessageBox(frame.m_hWnd)) ::PostMessageW(box, WM_COMMAND, IDOK, 0);
           const HWND dialog = frame.Dialog();
           const CExtListCtrl* list = frame.List();
           return list != nullptr && list->GetItemCount() == kPhotos && list->GetCurSel() == 0;
         }},
        {"the dialog photographed", [&] { frame.Photograph(stem + "_dialog.png"); }, [] { return true; }},
        {"the dialog made too low for the panel's rows",
         [&] {
           RECT place{};
           ::GetWindowRect(frame.Dialog(), &place);
           ::MoveWindow(frame.Dialog(), place.left, place.top, place.right - place.left, 420, TRUE);
         },
         [&] {
           const CExtPanelCtrl* panels = frame.Panels();
           RECT area{};
           return panels != nullptr && ::GetClientRect(panels->m_hWnd, &area) && area.bottom < panels->GetTotalHeight();
         }},
        {"the side panel scrolls to its last rows",
         [&] { ::SendMessageW(frame.Panels()->m_hWnd, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0xFFFF), 0); },
         [&] { return frame.Panels()->nScrollPos > 0; }},
        {"the scrolled panel photographed", [&] { frame.Photograph(stem + "_scrolled.png"); }, [] { return true; }},
        {"a click on Cancel asks about the sources",
         [&] { qt::FakeClick(CentreOf(::GetDlgItem(frame.Dialog(), IDCANCEL))); },
         [&] { return window_program::OpenMessageBox(frame.m_hWnd) != nullptr; }},
        {"No ends the dialog",
         [&] { qt::FakeClick(CentreOf(::GetDlgItem(window_program::OpenMessageBox(frame.m_hWnd), IDNO))); },
         [&] { return frame.Dialog() == nullptr && ::GetActiveWindow() == frame.m_hWnd; }},
    });
    failures = frame.Run(true);
    frame.browser.DestroyWindow();
    frame.DestroyWindow();
  }
  KimSetCustomInfoXMLPath(nullptr, 1);
  SetAppMediaContext(nullptr);
  SetShellObjects({});
  return window_program::ReportFailures("klu_archive_submission_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_archive_submission_window", Run); }
