// SPDX-License-Identifier: GPL-3.0-or-later
// The KML export dialog on a real desktop: it opens in the temporary-file mode with the file
// name disabled, a click on the file radio enables it, a click on the KMZ box turns the name's
// extension, the dialog is photographed, and OK is clicked through the X server: the dialog
// hands over the chosen path and stores its settings. Exits 0 only when every check passes.
#include <filesystem>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "klu/gps/kml_export_dialog.h"
#include "klu/tests/scripted_modal.h"
#include "klu/tests/window_program.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;
using Dlg = CGPSExportToKMLDlg;

std::wstring Text(HWND dialog, int id) {
  wchar_t text[1024] = {};
  ::GetDlgItemTextW(dialog, id, text, 1024);
  return text;
}

bool Enabled(HWND dialog, int id) { return ::IsWindowEnabled(::GetDlgItem(dialog, id)) != FALSE; }

class ExportWindow : public ScriptedModal<Dlg> {
 public:
  ExportWindow(const std::string& screenshot, std::wstring folder)
      : ScriptedModal(screenshot, IDCANCEL, nullptr, nullptr, nullptr), folder_(std::move(folder)) {}

 private:
  std::vector<ScriptStep> Steps() override {
    return {
        {"the dialog opens on the temporary file, its name disabled", [] {},
         [this] {
           return ::IsWindowVisible(m_hWnd) && !Enabled(m_hWnd, kFileNameId) && !Enabled(m_hWnd, kBrowseId) &&
                  Text(m_hWnd, kNameId) == L"{T}";
         }},
        {"a click on the file radio enables the name and its browse button",
         [this] { qt::FakeClick(CentreOf(::GetDlgItem(m_hWnd, kFileId))); },
         [this] { return Enabled(m_hWnd, kFileNameId) && Enabled(m_hWnd, kBrowseId); }},
        {"a click on the KMZ box turns the extension",
         [this] {
           if (::IsDlgButtonChecked(m_hWnd, kKmzId) != BST_CHECKED) {
             qt::FakeClick(CentreOf(::GetDlgItem(m_hWnd, kKmzId)));
           }
         },
         [this] { return Text(m_hWnd, kFileNameId) == L"GPSList.kmz"; }},
        PhotographStep(),
        {"a click on OK hands over the chosen file",
         [this] {
           ::SetDlgItemTextW(m_hWnd, kFileNameId, (folder_ + L"/Alps.kmz").c_str());
           qt::FakeClick(CentreOf(::GetDlgItem(m_hWnd, IDOK)));
         },
         [this] { return !::IsWindowVisible(m_hWnd); }},
    };
  }
  const std::wstring folder_;
};

int Run(const std::string& screenshot) {
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoKmlExportWindow", .media = false, .scheme = 0, .language = true});
  const window_program::ScratchFolder scratch("klu_kml_export_window");
  std::vector<std::string> failures;
  ExportWindow dialog(screenshot, scratch.path().wstring());
  if (dialog.DoModal() != IDOK) failures.push_back("the dialog did not end with OK");
  failures.insert(failures.end(), dialog.failures.begin(), dialog.failures.end());
  if (dialog.m_strFileName.GetString() != (scratch.path() / "Alps.kmz").wstring()) {
    failures.push_back("the dialog did not hand over the chosen file");
  }
  if (KbaLoadRegBOOLW(L"Dialogs\\ExportToKML", L"KMZ", FALSE, 0) != TRUE) failures.push_back("KMZ was not stored");
  KbaDeleteRegKeyW(nullptr, nullptr);
  return window_program::ReportFailures("klu_kml_export_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_kml_export_window", Run); }
