// SPDX-License-Identifier: GPL-3.0-or-later
// The custom information editor on a real desktop over a file of three fields: a click through
// the X server on the second row puts its values into the editor's boxes (its choices one a
// line), the screen is photographed and Cancel leaves the file as it was. Exits 0 only when
// every check passes.
#include <filesystem>
#include <string>
#include <vector>

#include <kba/custom_info_file.h>

#include "klu/dialogs/custom_info/setup_custom_info_dialog.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/tests/scripted_modal.h"
#include "klu/tests/window_program.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/list_view.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

constexpr wchar_t kNs[] = L"http://example.invalid/studio/";

const std::vector<KimCustomInfoRow> kFields = {
    {L"Client", L"text", L"", L"Client", L"studio", kNs, L"yes"},
    {L"Stage", L"text", L"draft;retouched;delivered", L"Stage", L"studio", kNs, L""},
    {L"Shot on", L"datetime", L"", L"ShotOn", L"studio", kNs, L""},
};

std::wstring ItemText(HWND dialog, int id) {
  wchar_t text[512] = {};
  ::GetDlgItemTextW(dialog, id, text, 512);
  return text;
}

class CustomInfoWindow : public ScriptedModal<CSetupCustomInfoDlg> {
 public:
  explicit CustomInfoWindow(const std::string& screenshot) : ScriptedModal(screenshot, IDCANCEL, nullptr) {}

 private:
  POINT RowCentre(int row) const {
    RECT r{LVIR_LABEL, 0, 0, 0};
    const HWND list = ::GetDlgItem(m_hWnd, kListId);
    ::SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
    POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ::ClientToScreen(list, &centre);
    return centre;
  }

  std::vector<ScriptStep> Steps() override {
    return {
        {"the three fields listed", [] {}, [this] { return ::IsWindowVisible(m_hWnd) && Rows() == kFields; }},
        {"a click on the second row shows it in the boxes", [this] { qt::FakeClick(RowCentre(1)); },
         [this] {
           return ItemText(m_hWnd, kLabelId) == L"Stage" &&
                  ItemText(m_hWnd, kChoicesId) == L"draft\r\nretouched\r\ndelivered" &&
                  ::IsWindowEnabled(::GetDlgItem(m_hWnd, kChoicesId));
         }},
        PhotographStep(),
    };
  }
};

int Run(const std::string& screenshot) {
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoCustomInfoWindow", .media = false, .scheme = 0, .language = true});
  const window_program::ScratchFolder scratch("klu_custom_info_window");
  const std::wstring path = kp::Utf8ToWide((scratch.path() / "custominfo.xml").string());
  std::vector<std::string> failures;
  if (!KimWriteCustomInfoFile(path.c_str(), kFields)) failures.push_back("the fields file could not be written");
  CKluCoordinator coordinator;
  coordinator.SetCustomInfo(path.c_str());
  SetShellObjects({.coordinator = &coordinator});
  CustomInfoWindow window(screenshot);
  if (window.DoModal() != IDCANCEL) failures.push_back("the editor did not end with Cancel");
  SetShellObjects({});
  failures.insert(failures.end(), window.failures.begin(), window.failures.end());
  std::vector<KimCustomInfoRow> read;
  if (!KimReadCustomInfoFile(path.c_str(), read) || read != kFields) failures.push_back("Cancel changed the file");
  return window_program::ReportFailures("klu_custom_info_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_custom_info_window", Run); }
