// SPDX-License-Identifier: GPL-3.0-or-later
// The signature check dialog on a real desktop over three photos made at test time: one signed
// with a certificate of a test authority the reference tool made, one changed by a byte after
// signing, one unsigned. The dialog lists the three with their verdicts; a click on the changed
// photo's row through the X server shows that its data changed; the screen is photographed and
// OK closes the dialog. Exits 0 only when every check passes.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "klu/dialogs/signature_check/signature_check_dialog.h"
#include "klu/tests/child_program.h"
#include "klu/tests/scripted_modal.h"
#include "klu/tests/signed_photos.h"
#include "klu/tests/window_program.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/list_view.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;
using Dlg = CSignatureCheckDlg;
using window_program::Child;

constexpr auto kPatience = std::chrono::seconds(60);

bool Run(const std::vector<std::string>& argv) { return Child(argv).ExitCodeWithin(kPatience) == 0; }

// The photos, signed with the test authority's signer, the second changed after signing; empty
// when they could not be made.
std::vector<std::wstring> MakePhotos(const fs::path& root) {
  const fs::path data = root / "data";
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  if (!window_program::InstallTestSigner(root / "pki", data)) return {};
  std::vector<std::wstring> photos;
  for (const char* name : {"harbour.jpg", "changed.jpg", "unsigned.jpg"}) {
    const fs::path photo = root / name;
    if (!Run({"convert", "-size", "160x120", "plasma:", photo.string()})) return {};
    photos.push_back(kp::Utf8ToWide(photo.string()));
  }
  if (!window_program::SignPhotos({photos[0], photos[1]})) return {};
  window_program::ChangeByteNearEnd(root / "changed.jpg");
  return photos;
}

std::wstring ItemText(HWND hwnd, int id) {
  wchar_t text[256] = {};
  ::GetDlgItemTextW(hwnd, id, text, 256);
  return text;
}

class SignatureCheckWindow : public ScriptedModal<Dlg> {
 public:
  explicit SignatureCheckWindow(const std::string& screenshot) : ScriptedModal(screenshot, IDOK, nullptr) {}

 private:
  HWND List() const { return ::GetDlgItem(m_hWnd, kListId); }
  POINT RowCentre(int row) const {
    RECT rect{LVIR_LABEL, 0, 0, 0};
    ::SendMessageW(List(), LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect));
    POINT centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    ::ClientToScreen(List(), &centre);
    return centre;
  }

  std::vector<ScriptStep> Steps() override {
    return {
        {"the three photos are listed, one valid, one invalid, one unsigned", [] {},
         [this] {
           return ::SendMessageW(List(), LVM_GETITEMCOUNT, 0, 0) == 3 && ItemText(m_hWnd, kValidCountId) == L"1" &&
                  ItemText(m_hWnd, kInvalidCountId) == L"1" && ItemText(m_hWnd, kUnsignedCountId) == L"1";
         }},
        {"a click on the changed photo tells that its data changed", [this] { qt::FakeClick(RowCentre(1)); },
         [this] { return ItemText(m_hWnd, kIntegrityLine + 1) == L"The file was changed after it was signed."; }},
        PhotographStep(),
    };
  }
};

int Main(const std::string& screenshot) {
  const window_program::Session session({.registryRoot = "Software\\KelvoSignatureCheckWindow", .language = true});
  const fs::path root = fs::temp_directory_path() / ("signature_check_window-" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  std::vector<std::string> failures;
  const std::vector<std::wstring> photos = MakePhotos(root);
  if (photos.empty()) {
    failures.push_back("the reference tools did not make the signed photos");
  } else {
    SignatureCheckWindow window(screenshot);
    window.SetFiles(&photos);
    if (window.DoModal() != IDOK) failures.push_back("the dialog did not end with OK");
    failures.insert(failures.end(), window.failures.begin(), window.failures.end());
  }
  fs::remove_all(root);
  return window_program::ReportFailures("klu_signature_check_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_signature_check_window", Main); }
