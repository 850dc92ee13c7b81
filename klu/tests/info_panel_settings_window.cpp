// SPDX-License-Identifier: GPL-3.0-or-later
// The information panel's settings dialog on a real desktop over a photo ImageMagick makes:
// the list shows the photo's field captions, the file size line's box is clicked through the
// X server (shown when not empty becomes hidden), the screen photographed, OK clicked; the
// last used record read back from the registry holds the hidden file size and the defaults
// elsewhere. Exits 0 only when every check passes.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "kba/registry.h"
#include "klu/browser/info/info_panel_display_modes.h"
#include "klu/browser/info/info_panel_fields.h"
#include "klu/browser/info/info_panel_settings.h"
#include "klu/tests/scripted_modal.h"
#include "klu/tests/window_program.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

namespace qt = kp::ui::qt_host;

constexpr int kFileSizeRow = 4, kNameRow = 1;
using Dialog = CInformationPanelSettings;

class SettingsWindow : public ScriptedModal<Dialog> {
 public:
  SettingsWindow(IKdaItem* photo, std::string screenshot)
      : ScriptedModal(std::move(screenshot), IDCANCEL, photo, nullptr) {}

 private:
  int LineMode(int row) { return List().GetAllItem(row)->check; }
  std::wstring LineText(int row) { return List().GetAllItem(row)->file->GetString(); }
  POINT BoxOnScreen(int row) {
    const RECT box = List().GetCheckBoxRect(row);
    POINT centre{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
    ::ClientToScreen(List().m_hWnd, &centre);
    return centre;
  }

  std::vector<ScriptStep> Steps() override {
    return {
        {"the list shows the photo's captions without their colons", [] {},
         [this] {
           const std::wstring name = LineText(kNameRow);
           return ::IsWindowVisible(List().m_hWnd) && !name.empty() && name.find(L':') == std::wstring::npos;
         }},
        // The box steps through three modes: it is clicked only while the line shows its first.
        {"a click on the file size line's box hides it",
         [this] {
           if (LineMode(kFileSizeRow) == kInfoModeWhenNotEmpty) qt::FakeClick(BoxOnScreen(kFileSizeRow));
         },
         [this] { return LineMode(kFileSizeRow) == kInfoModeHidden && !::GetCapture(); }},
        PhotographStep(),
        {"a click on OK closes the dialog", [this] { qt::FakeClick(CentreOf(::GetDlgItem(m_hWnd, IDOK))); },
         [this] { return !::IsWindowVisible(m_hWnd); }},
    };
  }
};

// The stored last used record against the expected modes: the file size hidden, the rest
// their defaults.
void CheckStoredRecord(std::vector<std::string>& failures) {
  const InfoPanelField* fields = InfoPanelFields();
  for (int i = 0; i < InfoPanelFieldCount(); ++i) {
    if (fields[i].kind == kInfoFieldGroup) continue;
    const int expected = i == kFileSizeRow ? kInfoModeHidden : fields[i].defaultMode;
    const std::wstring name = InfoPanelModeValueName(fields[i]);
    const int stored = KbaLoadRegIntW(Dialog::kLastUsedKey, name.c_str(), -1, 0, 0, 0);
    if (stored != expected || fields[i].displayMode != expected) {
      failures.push_back("row " + std::to_string(i) + " stored " + std::to_string(stored) + ", expected " +
                         std::to_string(expected));
    }
  }
}

int Run(const std::string& screenshot) {
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoInfoPanelSettingsWindow", .media = true, .scheme = 0, .language = true});
  KbaDeleteRegKeyW(nullptr, nullptr);
  std::vector<std::string> failures;
  {
    const window_program::ScratchFolder folder("kelvo_info_panel_settings_window");
    const std::wstring photo =
        window_program::ConvertPicture(window_program::PlasmaPhoto("480x360", 46), folder.path() / "harbour.jpg");
    kp::ComPtr<IKdaItem> item;
    item.Attach(KdaCreateShellItem(session.media(), photo.c_str(), 0));
    if (!item) failures.push_back("no item for the photo");
    SettingsWindow window(item.Get(), screenshot);
    if (window.DoModal() != IDOK) failures.push_back("the dialog did not end with OK");
    failures.insert(failures.end(), window.failures.begin(), window.failures.end());
  }
  CheckStoredRecord(failures);
  KbaDeleteRegKeyW(nullptr, nullptr);
  return window_program::ReportFailures("klu_info_panel_settings_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_info_panel_settings_window", Run); }
