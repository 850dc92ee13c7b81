// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's signature check on the headless host: the selected files go to the dialog (a
// PNG file gets no row) and the revocation preference decides whether a photo signed with a
// revoked certificate, by a test authority the reference tool made, counts as valid.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "kba/kim_signatures.h"
#include "klu/browser/frame/tests/photo_folder.h"
#include "klu/browser/tests/browser_window_test.h"
#include "klu/dialogs/signature_check/signature_check_dialog.h"
#include "platform/ui/host_null.h"
#include "platform/ui/list_view.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace fs = std::filesystem;

namespace {

constexpr UINT kSignatureCheck = 10098;

// Leaves each test with a private certificate store, a signed a.jpg beside an unsigned b.png, and
// the browser showing both. A failed ASSERT in SetUp keeps the test body from running.
class BrowserSignatureCheckTest : public BrowserWindowTest {
 protected:
  BrowserSignatureCheckTest()
      : BrowserWindowTest("Software\\KelvoBrowserSignatureCheckTest", L"BrowserSignatureCheckTestMain", "signatures") {}
  void SetUp() override {
    BrowserWindowTest::SetUp();
    const fs::path pki = root_ / "pki";
    fs::create_directories(pki);
    const auto made = kelvo::test::RunProgram(
        "/bin/sh", {(kelvo::test::SourceDir() / "kba/metadata/tests/make_test_pki.sh").string(), pki.string()});
    ASSERT_EQ(made.exit_code, 0) << made.err;
    const fs::path data = std::getenv("XDG_DATA_HOME");
    // The store is emptied first because the signer is later picked by position, so a certificate
    // left from an earlier run could take its place.
    fs::remove_all(data / "kelvo");
    fs::create_directories(data / "kelvo" / "certs");
    fs::create_directories(data / "kelvo" / "anchors");
    // The revocation list goes in with the certificates and the authority's own certificate among
    // the anchors, all before the first enumeration below.
    fs::copy_file(pki / "ca.crl", data / "kelvo" / "certs" / "root.crl");
    fs::copy_file(pki / "ca.pem", data / "kelvo" / "anchors" / "root.pem");
    fs::copy_file(pki / "revoked.p12", data / "kelvo" / "certs" / "revoked.p12");
    fs::create_directories(root_ / "photos");
    browser_test::MakePhoto(root_ / "photos" / "a.jpg", "64x48");
    browser_test::MakePhoto(root_ / "photos" / "b.png", "64x48");
    KimCertificateBuffer* buffer = KimDSCreateCertificateBuffer();
    KimDSEnumCertificates(nullptr, buffer);
    // Index 0 relies on revoked.p12 being the one .p12 file put in the store.
    KimCertificate* signer = KimDSGetCertificateByID(0, buffer);
    ASSERT_EQ(KimDSAddSignature(kp::Utf8ToWide((root_ / "photos" / "a.jpg").string()).c_str(), signer), 1);
    KimDSFreeCertificate(signer);
    KimDSDeleteCertificateBuffer(buffer);
    browser_.SetWindowPos(nullptr, 0, 0, 800, 600, SWP_NOZORDER);
    browser_.BrowseToPath(kp::Utf8ToWide((root_ / "photos").string()).c_str());
    // The folder fills while messages are pumped, so selecting by name has to wait until both
    // items are there.
    ASSERT_TRUE(browser_test::WaitUntil([&] { return browser_.Folder().GetCounts().items == 2; }, true));
  }
};

std::wstring ItemText(HWND hwnd, int id) {
  wchar_t text[64] = {};
  ::GetDlgItemTextW(hwnd, id, text, 64);
  return text;
}

}  // namespace

TEST_F(BrowserSignatureCheckTest, ChecksTheSelectionWithTheRevocationPreference) {
  const struct {
    BOOL checkRevoked;
    const wchar_t* valid;
  } cases[] = {{TRUE, L"0"}, {FALSE, L"1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.checkRevoked);
    coordinator_.SetCheckRevoked(c.checkRevoked);
    Select({"a.jpg", "b.png"});
    // Stays -1 if the dialog never opens, which the row check then reports.
    int rows = -1;
    std::wstring valid, unsignedCount;
    // Queued before the command is sent, since SendMessageW doesn't return until the dialog
    // closes. The step reads the controls while they exist, then ends the dialog with IDOK; its
    // captured locals outlive it for the same reason.
    kp::ui::null_host::WhenIdle([&] {
      const HWND dialog = ::GetActiveWindow();
      rows = static_cast<int>(::SendDlgItemMessageW(dialog, CSignatureCheckDlg::kListId, LVM_GETITEMCOUNT, 0, 0));
      valid = ItemText(dialog, CSignatureCheckDlg::kValidCountId);
      unsignedCount = ItemText(dialog, CSignatureCheckDlg::kUnsignedCountId);
      ::SendMessageW(dialog, WM_COMMAND, IDOK, 0);
    });
    ::SendMessageW(browser_.GetSafeHwnd(), WM_COMMAND, kSignatureCheck, 0);
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(valid, c.valid);
    // b.png is counted here though it has no row: with revocation ignored, a.jpg is the 1 valid
    // file and b.png the 1 unsigned.
    EXPECT_EQ(unsignedCount, L"1");
  }
}
