// SPDX-License-Identifier: GPL-3.0-or-later
// The tracking service's login on the headless host: the secure switch is read back unclamped
// and the box stays ticked; a key an earlier version left in plain text is shown once and gone
// from the settings store after OK, Cancel changes nothing, and with a Secret Service on a
// private bus the key confirmed is the one the next login shows, never in the settings store.
#include "klu/net/tracking_login_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/net/secret_texts.h"
#include "klu/net/tests/left_open_modals.h"
#include "klu/net/tests/secret_service_bus.h"
#include "klu/tests/language_module.h"
#include "platform/ui/button.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"

namespace {

namespace null_host = kp::ui::null_host;
using Dlg = CRCSystemLoginDialog;

class TrackingLogin : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    KbaSetRegRoot("Software\\KelvoTrackingLoginTest");
    KbaDeleteRegKeyW(nullptr, nullptr);
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
  }
  void TearDown() override {
    KbaDeleteRegKeyW(nullptr, nullptr);
    KbaDone();
  }
  // Opens the login: the key shown and the box's state are noted, `typed` (when given) is typed
  // over the key, and the login is closed with the button.
  INT_PTR Run(int button, const wchar_t* typed = nullptr) {
    null_host::WhenIdle([this, button, typed] {
      const HWND login = ::GetActiveWindow();
      wchar_t key[256] = {};
      ::GetDlgItemTextW(login, Dlg::kKeyId, key, 256);
      shown_ = key;
      ticked_ = ::IsDlgButtonChecked(login, Dlg::kSecureId) == BST_CHECKED;
      if (typed) ::SetDlgItemTextW(login, Dlg::kKeyId, typed);
      ::PostMessageW(login, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    });
    const LeftOpenModals guard;
    return dialog_.DoModal();
  }
  static std::wstring StoredKey() {
    wchar_t* text = KbaLoadRegStringW(Dlg::kSettingsKey, L"Key", L"", 0);
    const std::wstring key = text ? text : L"";
    KbaFreeLoadedStringW(text);
    return key;
  }

  null_host::Scope host_;
  const KluLanguageModule texts_;
  Dlg dialog_;
  std::wstring shown_;
  bool ticked_ = false;
};

TEST_F(TrackingLogin, APlainKeyIsShownOnceAndLeavesTheSettingsStoreAtOk) {
  KbaSaveRegStringW(Dlg::kSettingsKey, L"Key", L"old-key", 0);
  KbaSaveRegIntW(Dlg::kSettingsKey, L"Secure", 7, 0);
  EXPECT_EQ(Run(IDCANCEL, L"changed"), IDCANCEL);
  EXPECT_EQ(shown_, L"old-key");
  EXPECT_TRUE(ticked_) << "the connection is always secure";
  EXPECT_EQ(dialog_.m_bSecure, 7) << "read without clamping";
  EXPECT_EQ(StoredKey(), L"old-key") << "Cancel writes nothing";
  EXPECT_EQ(KbaLoadRegIntW(Dlg::kSettingsKey, L"Secure", 0, 0, 0, 0), 7);

  EXPECT_EQ(Run(IDOK), IDOK);
  EXPECT_EQ(dialog_.m_strKey.GetString(), std::wstring(L"old-key"));
  EXPECT_EQ(StoredKey(), L"") << "the plain key is gone";
  EXPECT_EQ(KbaLoadRegIntW(Dlg::kSettingsKey, L"Secure", 0, 0, 0, 0), 1);
}

TEST_F(TrackingLogin, TheSecretServiceKeepsTheKeyForTheNextLogin) {
#if !KELVO_HAVE_LIBSECRET
  GTEST_SKIP() << "built without libsecret (tools/install-deps adds libsecret-1-dev)";
#endif
  SecretServiceBus bus;
  const std::string address = bus.StartBus();
  ASSERT_FALSE(address.empty()) << "the private session bus did not start";
  if (const std::string failure = bus.StartSecretService(address); !failure.empty()) GTEST_SKIP() << failure;
  for (const wchar_t* key : {L"k3y \u00fc 42", L""}) {
    EXPECT_EQ(Run(IDOK, key), IDOK);
    EXPECT_EQ(Run(IDCANCEL), IDCANCEL);
    EXPECT_EQ(shown_, key);
    EXPECT_EQ(StoredKey(), L"");
  }
}

}  // namespace
