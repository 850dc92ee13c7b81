// SPDX-License-Identifier: GPL-3.0-or-later
// The certificate dialog and the password prompt, driven headless through their controls.
#include "platform/ui/certificate_dialogs.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ui/dialog/tests/dialog_test_support.h"
#include "platform/ui/user.h"

namespace {

using namespace dialog_test;

class CertificateDialogs : public OwnerTest {};

std::wstring FieldText(HWND dialog, int id) {
  wchar_t text[256] = {};
  GetDlgItemTextW(dialog, id, text, 256);
  return text;
}

TEST_F(CertificateDialogs, ShowsTheFactsInReadOnlyFields) {
  const kp::ui::CertificateFacts facts{L"CN=Ann Example,O=Photos", L"CN=Test Root", L"2026-01-02 03:04:05 UTC",
                                       L"2036-01-02 03:04:05 UTC", L"0A 1B 2C"};
  std::vector<std::wstring> shown;
  bool read_only = false;
  OnIdle() = [&](HWND dialog) {
    if (!shown.empty()) return;
    for (const int id : {kp::ui::kCertificateSubjectId, kp::ui::kCertificateIssuerId, kp::ui::kCertificateValidFromId,
                         kp::ui::kCertificateValidToId, kp::ui::kCertificateThumbprintId})
      shown.push_back(FieldText(dialog, id));
    read_only = (GetWindowLongW(GetDlgItem(dialog, kp::ui::kCertificateSubjectId), GWL_STYLE) & ES_READONLY) != 0;
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  };
  EXPECT_EQ(kp::ui::ShowCertificateDialog(owner_, facts), IDOK);
  EXPECT_EQ(shown, (std::vector<std::wstring>{facts.subject, facts.issuer, facts.valid_from, facts.valid_to,
                                              facts.thumbprint}));
  EXPECT_TRUE(read_only);
}

TEST_F(CertificateDialogs, PasswordPromptHandsOverWhatWasTyped) {
  struct Case {
    const char* name;
    int button;
    bool confirmed;
    std::wstring expected;
  };
  const Case cases[] = {{"confirmed", IDOK, true, L"s3cret pass"}, {"cancelled", IDCANCEL, false, L"unchanged"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool hidden = false;
    std::wstring prompt;
    OnIdle() = [&](HWND dialog) {
      const HWND edit = GetDlgItem(dialog, kp::ui::kPasswordEditId);
      if (prompt.empty()) {
        prompt = FieldText(dialog, kp::ui::kPasswordPromptId);
        hidden = (GetWindowLongW(edit, GWL_STYLE) & ES_PASSWORD) != 0;
        SetWindowTextW(edit, L"s3cret pass");
        PostMessageW(dialog, WM_COMMAND, static_cast<WPARAM>(c.button), 0);
      }
    };
    std::wstring password = L"unchanged";
    EXPECT_EQ(kp::ui::AskPassword(owner_, L"Password of key.p12:", password), c.confirmed);
    EXPECT_EQ(password, c.expected);
    EXPECT_EQ(prompt, L"Password of key.p12:");
    EXPECT_TRUE(hidden);
  }
}

}  // namespace
