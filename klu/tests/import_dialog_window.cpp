// SPDX-License-Identifier: GPL-3.0-or-later
// The import dialog on a real desktop, opened as on a card's arrival: it finds the card's photo
// folder below DCIM and shows its photos as thumbnails (photographed); in its options the
// subfolder template "{Y}/{M}" is typed through the X server (photographed), and a click on
// Transfer copies the photos into year and month folders. A click on the camera button
// opens the camera choice, where libgphoto2's directory camera over a test folder is chosen
// with a click on OK; the list then holds the camera's files and another click on Transfer
// writes them. Every copy is compared byte for byte with its original. Exits 0 only when
// every check passes.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "kba/media_events.h"
#include "kba/registry.h"
#include "klu/acquire/import/disk_device_camera.h"
#include "klu/acquire/import/disk_device_dialog.h"
#include "klu/acquire/import/disk_device_preferences.h"
#include "klu/acquire/import/wia_camera.h"
#include "klu/tests/folder_entries.h"
#include "klu/tests/full_leak_stacks.h"
#include "klu/tests/run_quietly.h"
#include "klu/tests/scripted_modal.h"
#include "klu/tests/window_program.h"
#include "klu/utils/app_media_context.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;

bool SameBytes(const fs::path& a, const fs::path& b) {
  return !a.empty() && RunQuietly({"cmp", a.string(), b.string()});
}

class ImportWindow : public ScriptedModal<CDiskDeviceDlg> {
 public:
  ImportWindow(std::string screenshot, tagKdaContext* context, const fs::path& card, const fs::path& camera,
               const fs::path& dest)
      : ScriptedModal(screenshot, IDCANCEL, nullptr, context, card.wstring().c_str(), nullptr, TRUE),
        optionsShot_((fs::path(screenshot).parent_path() / (fs::path(screenshot).stem().string() + "_options.png"))
                         .string()),
        card_(card),
        camera_(camera),
        dest_(dest) {}

 private:
  HWND Item(int id) { return ::GetDlgItem(m_hWnd, id); }
  // The options dialog while it is open.
  HWND Options() {
    const HWND active = ::GetActiveWindow();
    return ::GetDlgItem(active, CDiskDevicePreferences::kTokensId) ? active : nullptr;
  }
  std::wstring TemplateText() {
    wchar_t text[MAX_PATH] = {};
    ::GetDlgItemTextW(Options(), CDiskDevicePreferences::kTemplateId, text, MAX_PATH);
    return text;
  }
  HWND CameraChoice() {
    const HWND active = ::GetActiveWindow();
    return ::GetDlgItem(active, CDiskDeviceCamera::kCamerasId) ? active : nullptr;
  }
  bool AllCopied(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (!SameBytes(folder_entries::FindBelow(dest_, entry.path().filename()), entry.path())) return false;
    }
    return true;
  }

  // The Transfer clicks that reached the dialog: a transfer lets the script's ticks run while it
  // copies, and a second click would start a transfer inside it.
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    if (LOWORD(wParam) == kTransferId && HIWORD(wParam) == BN_CLICKED) ++transfers_;
    return ScriptedModal::OnCommand(wParam, lParam);
  }

  // A script that ends with the options open closes them too, so that the dialog can close.
  void OnScriptTick() override {
    ScriptedModal::OnScriptTick();
    if (!failures.empty() && Options()) ::PostMessageW(Options(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  }

  std::vector<ScriptStep> Steps() override {
    const fs::path photos = card_ / "DCIM" / "100KELVO";
    return {
        {"the photo folder of the card is the source and its photos are listed", [] {},
         [this, photos] {
           wchar_t text[MAX_PATH] = {};
           ::GetDlgItemTextW(m_hWnd, kSourceId, text, MAX_PATH);
           return fs::path(text) == photos && List().GetItemCount() == 3;
         }},
        {"the thumbnails have arrived", [this] { List().Invalidate(FALSE); },
         [this] {
           KdaCheckForEvents(0);  // the application's idle time delivers the media events
           for (int i = 0; i < List().GetItemCount(); ++i)
             if (!List().GetItem(i)->thumbnail) return false;
           return true;
         }},
        PhotographStep(),
        {"a click on Options opens the options", [this] { qt::FakeClick(CentreOf(Item(kOptionsId))); },
         [this] { return Options() != nullptr; }},
        {"the subfolder template typed through the X server takes \"/\"",
         [this] {
           qt::FakeClick(CentreOf(::GetDlgItem(Options(), CDiskDevicePreferences::kTemplateId)));
           qt::FakeKey(kEnd);
           qt::FakeKey(kHome, kShift);  // the old template selected, to be typed over
           qt::FakeTyping(L"{Y}/{M}");
         },
         [this] { return TemplateText() == L"{Y}/{M}"; }},
        {"the options photographed",
         [this] { PhotographScreen(optionsShot_, kMinColours, optionsPhotoFailures_); }, [] { return true; }},
        {"a click on OK takes the template", [this] { qt::FakeClick(CentreOf(::GetDlgItem(Options(), IDOK))); },
         [this] { return !Options() && Settings().subfolderText == L"{Y}/{M}"; }},
        {"a click on Transfer copies the card's photos into year and month folders",
         [this] {
           if (transfers_ == 0) qt::FakeClick(CentreOf(Item(kTransferId)));
         },
         [this, photos] { return fs::is_directory(dest_ / "2024" / "06") && AllCopied(photos); }},
        {"a click on the camera button opens the camera choice", [this] { qt::FakeClick(CentreOf(Item(kCameraId))); },
         [this] { return CameraChoice() && ::IsWindowEnabled(::GetDlgItem(CameraChoice(), IDOK)); }},
        {"a click on OK lists the directory camera's files",
         [this] { qt::FakeClick(CentreOf(::GetDlgItem(CameraChoice(), IDOK))); },
         [this] { return !CameraChoice() && Engine().GetKind() == kCameraSource && List().GetItemCount() == 2; }},
        {"a click on Transfer writes the camera's files",
         [this] {
           if (transfers_ == 1) qt::FakeClick(CentreOf(Item(kTransferId)));
         },
         [this] { return AllCopied(camera_ / "DCIM" / "100CAM"); }},
    };
  }

  static constexpr unsigned kEnd = 0xFF57, kHome = 0xFF50, kShift = 0xFFE1;
  static constexpr int kMinColours = 16;
  const std::string optionsShot_;  // beside the dialog's photograph
  fs::path card_, camera_, dest_;
  int transfers_ = 0;

 public:
  std::vector<std::string> optionsPhotoFailures_;
};

int Run(const std::string& screenshot) {
  const window_program::ScratchFolder scratch("klu_import_dialog_window");
  const fs::path card = scratch.path() / "card", camera = scratch.path() / "camera", dest = scratch.path() / "photos";
  std::vector<std::string> failures;
  try {
    fs::create_directories(card / "DCIM" / "100KELVO");
    fs::create_directories(card / "MISC");
    fs::create_directories(camera / "DCIM" / "100CAM");
    fs::create_directories(dest);
    const std::vector<std::wstring> shot = window_program::MakePhotoSeries(card / "DCIM" / "100KELVO", 3, 40, 3);
    for (const std::wstring& photo : shot) {
      if (!RunQuietly({"exiftool", "-q", "-overwrite_original", "-DateTimeOriginal=2024:06:01 09:30:00",
                       kp::WideToUtf8(photo)}))
        failures.push_back("exiftool could not date the photos");
    }
    window_program::ConvertPicture(window_program::PlasmaPhoto("320x240", 7),
                                   camera / "DCIM" / "100CAM" / "CAM_0001.JPG");
    window_program::ConvertPicture(window_program::PlasmaPhoto("320x240", 8),
                                   camera / "DCIM" / "100CAM" / "CAM_0002.JPG");
  } catch (const std::exception& error) {
    failures.push_back(error.what());
  }
  if (!failures.empty()) return window_program::ReportFailures("klu_import_dialog_window", failures);
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoImportDialogWindow", .media = true, .scheme = 0, .language = true});
  KbaDeleteRegKeyW(nullptr, nullptr);
  // The destination used before, and the dialog kept open after a transfer.
  KbaSaveRegStringW(L"History\\DiskDeviceDestFolders", L"0", dest.wstring().c_str(), 0);
  KbaSaveRegBOOLW(L"Dialogs\\DiskDevice\\LastUsed", L"CloseAfterTransfer", FALSE, 0);
  CWiaCamera::AddCamera(L"Directory Browse", L"disk:" + camera.wstring());
  // This program stands for the application whose media context the list asks.
  SetAppMediaContext(session.media());
  {
    ImportWindow window(screenshot, session.media(), card, camera, dest);
    window.DoModal();
    failures.insert(failures.end(), window.failures.begin(), window.failures.end());
    failures.insert(failures.end(), window.optionsPhotoFailures_.begin(), window.optionsPhotoFailures_.end());
  }
  SetAppMediaContext(nullptr);
  KbaDeleteRegKeyW(nullptr, nullptr);
  return window_program::ReportFailures("klu_import_dialog_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_import_dialog_window", Run); }
