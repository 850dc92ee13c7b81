// SPDX-License-Identifier: GPL-3.0-or-later
// The tracking service's login on a real desktop: it opens with the secure box ticked and
// greyed, a key is typed into its masked field through the X server, the dialog is
// photographed, and OK is clicked: the dialog hands over the key typed. Exits 0 only when
// every check passes.
#include <string>
#include <vector>

#include "klu/net/tracking_login_dialog.h"
#include "klu/tests/scripted_modal.h"
#include "klu/tests/window_program.h"
#include "platform/ui/button.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

namespace qt = kp::ui::qt_host;
using Dlg = CRCSystemLoginDialog;
constexpr wchar_t kKey[] = L"k3y 42&x";

std::wstring Text(HWND dialog, int id) {
  wchar_t text[256] = {};
  ::GetDlgItemTextW(dialog, id, text, 256);
  return text;
}

class LoginWindow : public ScriptedModal<Dlg> {
 public:
  explicit LoginWindow(const std::string& screenshot) : ScriptedModal(screenshot, IDCANCEL, nullptr) {}

 private:
  std::vector<ScriptStep> Steps() override {
    return {
        {"the login opens with the secure box ticked and greyed", [] {},
         [this] {
           return ::IsWindowVisible(m_hWnd) && ::IsDlgButtonChecked(m_hWnd, kSecureId) == BST_CHECKED &&
                  !::IsWindowEnabled(::GetDlgItem(m_hWnd, kSecureId));
         }},
        {"a click into the key field gives it the keyboard",
         [this] { qt::FakeClick(CentreOf(::GetDlgItem(m_hWnd, kKeyId))); },
         [this] { return ::GetFocus() == ::GetDlgItem(m_hWnd, kKeyId); }},
        {"the key is typed", [this] {
           if (Text(m_hWnd, kKeyId).empty()) qt::FakeTyping(kKey);
         },
         [this] { return Text(m_hWnd, kKeyId) == kKey; }},
        PhotographStep(),
        {"a click on OK closes the login", [this] { qt::FakeClick(CentreOf(::GetDlgItem(m_hWnd, IDOK))); },
         [this] { return !::IsWindowVisible(m_hWnd); }},
    };
  }
};

int Run(const std::string& screenshot) {
  const window_program::Session session(
      {.registryRoot = "Software\\KelvoTrackingLoginWindow", .media = false, .scheme = 0, .language = true});
  std::vector<std::string> failures;
  LoginWindow dialog(screenshot);
  if (dialog.DoModal() != IDOK) failures.push_back("the login did not end with OK");
  failures.insert(failures.end(), dialog.failures.begin(), dialog.failures.end());
  if (dialog.m_strKey.GetString() != std::wstring(kKey)) failures.push_back("the login did not hand over the key typed");
  return window_program::ReportFailures("klu_tracking_login_window", failures);
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "klu_tracking_login_window", Run); }
