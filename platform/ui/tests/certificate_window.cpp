// SPDX-License-Identifier: GPL-3.0-or-later
// The certificate dialog and the password prompt on the desktop: each is shown over a
// window, photographed once it is on the screen, and closed by a click on its OK button sent
// through the X server. The password prompt first gets the password typed into it. Writes
// the two screenshots to the paths it is given and exits 0 only when both dialogs ended
// through the clicks and the prompt handed over the typed password.
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ui/certificate_dialogs.h"
#include "platform/ui/dialog.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

constexpr UINT kTickMs = 250;
constexpr int kShownTicks = 4;   // ticks the dialog is left to show itself before the picture
constexpr int kMaxTicks = 120;   // the script gives up after this many
constexpr int kPatience = 8;     // ticks before a click or typing is sent again
constexpr wchar_t kTyped[] = L"Secret42";

// What the owner's timer does while a dialog runs over it.
struct Script {
  std::string screenshot;
  bool type_password = false;
  HWND dialog = nullptr;
  int ticks = 0;
  int waited = 0;
  bool photographed = false;
  bool typed = false;
  std::vector<std::string> failures;

  void Tick() {
    if (!dialog || !IsWindow(dialog)) return;
    if (++ticks > kMaxTicks) {
      failures.push_back(screenshot + ": the dialog did not end through the click");
      EndDialog(dialog, IDABORT);
      return;
    }
    if (ticks < kShownTicks) return;
    const HWND edit = GetDlgItem(dialog, kp::ui::kPasswordEditId);
    if (type_password && !typed) {
      if (GetFocus() != edit) {
        kp::ui::qt_host::FakeClick(CentreOf(edit));
        return;
      }
      kp::ui::qt_host::FakeTyping(kTyped);
      typed = true;
      waited = 0;
      return;
    }
    if (!photographed) {
      if (type_password && GetWindowTextLengthW(edit) < static_cast<int>(std::size(kTyped) - 1)) {
        if (++waited > kPatience) typed = false;
        return;
      }
      if (!kp::ui::qt_host::GrabScreenPng(screenshot)) failures.push_back(screenshot + ": no screenshot");
      photographed = true;
      waited = kPatience;
    }
    if (++waited > kPatience) {
      kp::ui::qt_host::FakeClick(CentreOf(GetDlgItem(dialog, IDOK)));
      waited = 0;
    }
  }
};

std::vector<std::string> Run(const std::string& certificate_png, const std::string& password_png) {
  kp::ui::qt_host::Scope host;
  ScriptedDialogOwner owner_window(kTickMs);
  const HWND owner = owner_window.hwnd();
  std::vector<std::string> failures;

  Script viewer;
  viewer.screenshot = certificate_png;
  owner_window.Drive(viewer);
  const kp::ui::CertificateFacts facts{L"O=Kelvo Tests,CN=Ann Example", L"O=Kelvo Tests,CN=Test Root",
                                       L"2026-12-18 06:39:19 UTC", L"2036-12-15 06:39:19 UTC",
                                       L"3F 2A 91 0C 5D E4 77 18 A0 B2 4C 9E 11 D3 08 6B 5A F0 C2 47"};
  if (kp::ui::ShowCertificateDialog(owner, facts) != IDOK) failures.push_back("the certificate dialog failed");
  failures.insert(failures.end(), viewer.failures.begin(), viewer.failures.end());

  Script prompt;
  prompt.screenshot = password_png;
  prompt.type_password = true;
  owner_window.Drive(prompt);
  std::wstring password;
  if (!kp::ui::AskPassword(owner, L"The key file \"ann.p12\" is locked. Password:", password))
    failures.push_back("the password prompt was not confirmed");
  if (password != kTyped) failures.push_back("the password prompt handed over another text");
  failures.insert(failures.end(), prompt.failures.begin(), prompt.failures.end());
  return failures;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <certificate.png> <password.png>\n", argv[0]);
    return 2;
  }
  try {
    const std::vector<std::string> failures = Run(argv[1], argv[2]);
    for (const std::string& failure : failures) std::fprintf(stderr, "certificate_window: %s\n", failure.c_str());
    return failures.empty() ? 0 : 1;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "certificate_window: %s\n", error.what());
    return 2;
  }
}
