// SPDX-License-Identifier: GPL-3.0-or-later
// The custom information editor on a real desktop over a file of three fields: a click through
// the X server on the second row puts its values into the editor's boxes (its choices one a
// line) and the screen is photographed; then the first row is dragged below the second, the
// drop marker is photographed (and found on the photograph) while the button is held, and OK
// writes the fields in their new order. Exits 0 only when every check passes.
#include <QImage>
#include <QString>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <kba/custom_info_file.h>

#include "klu/dialogs/custom_info/dnd_list_ctrl.h"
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

// The fields once the first has been dragged below the second.
const std::vector<KimCustomInfoRow> kDragged = {kFields[1], kFields[0], kFields[2]};

std::wstring ItemText(HWND dialog, int id) {
  wchar_t text[512] = {};
  ::GetDlgItemTextW(dialog, id, text, 512);
  return text;
}

class CustomInfoWindow : public ScriptedModal<CSetupCustomInfoDlg> {
 public:
  CustomInfoWindow(const std::string& screenshot, std::wstring path)
      : ScriptedModal(screenshot, IDCANCEL, nullptr),
        dragShot(fs::path(screenshot).replace_filename("custom_info_drag.png").string()),
        path(std::move(path)) {}
  // Failures of the drag's photograph: the script may not see its end, as OK ends the dialog.
  std::vector<std::string> dragFailures;

 private:
  CDNDListCtrl& List() const {
    return *static_cast<CDNDListCtrl*>(CWnd::FromHandlePermanent(::GetDlgItem(m_hWnd, kListId)));
  }
  // The place between the first and the second row, where the marker is drawn.
  POINT Between() const {
    const POINT first = RowCentre(0), second = RowCentre(1);
    return {first.x, (first.y + second.y) / 2};
  }
  // Photographs the screen and looks for the marker's colour on the photograph.
  void PhotographMarker() {
    PhotographScreen(dragShot, 16, dragFailures);
    const QImage shot(QString::fromStdString(dragShot));
    RECT list{};
    ::GetWindowRect(::GetDlgItem(m_hWnd, kListId), &list);
    const QRgb marker = qRgb(GetRValue(CDNDListCtrl::kMarkerColour), GetGValue(CDNDListCtrl::kMarkerColour),
                             GetBValue(CDNDListCtrl::kMarkerColour));
    for (int y = list.top; y < list.bottom && y < shot.height(); ++y)
      for (int x = list.left; x < list.right && x < shot.width(); ++x)
        if (shot.pixel(x, y) == marker) return;
    dragFailures.push_back("the drop marker is not on the photograph " + dragShot);
  }
  bool FileHolds(const std::vector<KimCustomInfoRow>& fields) const {
    std::vector<KimCustomInfoRow> read;
    return KimReadCustomInfoFile(path.c_str(), read) && read == fields;
  }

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
        {"the button pressed on the first row starts a drag",
         [this] { qt::FakeMouse(RowCentre(0), 1, true); }, [this] { return List().DraggedRow() == 0; }},
        {"the pointer moved onto the third row marks the place before it",
         [this] {
           qt::FakeMouse(Between(), 0, false);
           qt::FakeMouse(RowCentre(2), 0, false);
         },
         [this] { return List().DropPlace() == 2; }},
        {"the marker photographed while the button is held", [this] { PhotographMarker(); }, [] { return true; }},
        {"the release moves the first row below the second, and nothing is written yet",
         [this] { qt::FakeMouse(RowCentre(2), 1, false); },
         [this] { return List().DraggedRow() < 0 && Rows() == kDragged && FileHolds(kFields); }},
        // Posted once: posted again while the message box is open, OK would run inside its loop.
        {"OK writes the fields in their new order",
         [this] {
           if (!std::exchange(okPosted_, true)) ::PostMessageW(m_hWnd, WM_COMMAND, IDOK, 0);
         },
         [this] { return window_program::OpenMessageBox(m_hWnd) && FileHolds(kDragged); }},
        // The message box's OK ends the editor.
        {"the message box answered", [this] { ::PostMessageW(window_program::OpenMessageBox(m_hWnd), WM_COMMAND, IDOK, 0); },
         [] { return false; }},
    };
  }

  const std::string dragShot;
  const std::wstring path;
  bool okPosted_ = false;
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
  CustomInfoWindow window(screenshot, path);
  if (window.DoModal() != IDOK) failures.push_back("the editor did not end with OK");
  SetShellObjects({});
  failures.insert(failures.end(), window.failures.begin(), window.failures.end());
  failures.insert(failures.end(), window.dragFailures.begin(), window.dragFailures.end());
  std::vector<KimCustomInfoRow> read;
  if (!KimReadCustomInfoFile(path.c_str(), read) || read != kDragged) failures.push_back("OK did not write the new order");
  return window_program::ReportFailures("klu_custom_info_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_custom_info_window", Run); }
