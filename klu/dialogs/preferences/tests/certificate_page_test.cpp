// SPDX-License-Identifier: GPL-3.0-or-later
// The certificate page in a sheet of its own on the headless host, over a personal store
// holding a PKCS #12 file that openssl made at test time: the chosen certificate's
// identification (its SHA-1 thumbprint and its issuer) equals what openssl reads from the
// same certificate and reaches the signing at once; choosing the same row again changes
// nothing; the defaults with OK store the empty choice and both checks set; an empty store
// leaves View grey.
#include "klu/dialogs/preferences/certificate_page.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "kba/kim_signatures.h"
#include "klu/dialogs/preferences/tests/shell_dialog_test.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/button.h"
#include "platform/ui/host_null.h"
#include "platform/ui/list_view.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Both sides of a comparison must end alike: a program's output closes with a newline that the
// stored value lacks. Only newlines and spaces at the end go, so anything inside the text is still
// compared.
std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// "AB:CD:..." as bytes.
std::string HexBytes(const std::string& text) {
  std::string bytes;
  // Each step covers two digits and a colon. "AB:CD" has five characters: i = 0 reads AB, i = 3
  // reads CD, and i = 6 ends the loop. The test on i + 1 keeps a single digit at the end from
  // being read as a byte; a pair that is not hexadecimal makes std::stoi throw.
  for (size_t i = 0; i + 1 < text.size(); i += 3) bytes += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
  return bytes;
}

// The key files are made once and shared by the suite, and the tests only copy from them. The
// certificate store is emptied around each test, so a test sees exactly the files it put there.
class CertificatePageTest : public ShellDialogTest {
 protected:
  CertificatePageTest() : ShellDialogTest("Software\\KelvoCertificatePageTest") {}
  static void SetUpTestSuite() {
    pki_ = new fs::path(kelvo::test::MakeTempDir("pki"));
    const kelvo::test::RunResult made = kelvo::test::RunProgram(
        "/bin/sh", {(kelvo::test::SourceDir() / "kba/metadata/tests/make_test_pki.sh").string(), pki_->string()});
    ASSERT_EQ(made.exit_code, 0) << made.err;
  }
  static void TearDownTestSuite() { delete pki_; }
  void SetUp() override {
    // A fatal failure in the base only returns from the base. The check ends this function too,
    // before getenv's result, which must not be null here, becomes a path.
    ASSERT_NO_FATAL_FAILURE(ShellDialogTest::SetUp());
    store_ = fs::path(std::getenv("XDG_DATA_HOME")) / "kelvo" / "certs";
    fs::remove_all(store_);
    fs::create_directories(store_);
  }
  void TearDown() override {
    ShellDialogTest::TearDown();
    fs::remove_all(store_);
  }
  static void Run(const std::function<void(CSetupCertificatePage&)>& steps, UINT end) { RunInOwnSheet(steps, end); }
  static void Select(CSetupCertificatePage& page, int row) {
    // The mask names both bits, so the row becomes selected and focused together.
    page.Certificates().SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  }
  static bool Enabled(CSetupCertificatePage& page, UINT id) {
    return ::IsWindowEnabled(::GetDlgItem(page.m_hWnd, static_cast<int>(id))) != FALSE;
  }
  std::string Stored(std::string* issuer) {
    // A SHA-1 thumbprint takes 20 bytes, so 24 are enough. Only `length` bytes are returned, which
    // makes an empty choice an empty string.
    BYTE id[24] = {};
    DWORD length = 0;
    coordinator_->GetCertificateInfo(id, &length, issuer);
    return std::string(reinterpret_cast<char*>(id), length);
  }

  static fs::path* pki_;
  fs::path store_;
};
fs::path* CertificatePageTest::pki_ = nullptr;

TEST_F(CertificatePageTest, TheChosenCertificateIsTheOneOpensslReadsAndSigningTakesItAtOnce) {
  // The file has to be in the store before the sheet opens, for the page to list it as its single
  // row.
  fs::copy_file(*pki_ / "signer.p12", store_ / "signer.p12");
  Run(
      [&](CSetupCertificatePage& page) {
        ASSERT_EQ(page.Certificates().GetItemCount(), 1);
        EXPECT_FALSE(Enabled(page, CSetupCertificatePage::kView)) << "nothing chosen yet";
        Select(page, 0);
        EXPECT_TRUE(Modified(page));
        EXPECT_TRUE(Enabled(page, CSetupCertificatePage::kView));
      },
      IDOK);
  const std::string pem = (*pki_ / "signer.pem").string();
  const std::string fingerprint =
      Trimmed(kelvo::test::RunProgram("/usr/bin/openssl", {"x509", "-in", pem, "-noout", "-fingerprint", "-sha1"}).out);
  const std::string issuer = Trimmed(
      kelvo::test::RunProgram("/usr/bin/openssl", {"x509", "-in", pem, "-noout", "-issuer", "-nameopt", "RFC2253"}).out);
  std::string storedIssuer;
  // openssl prints a label, an equals sign and then the digits in pairs; the part after the sign
  // is turned into raw bytes to match the stored form.
  EXPECT_EQ(Stored(&storedIssuer), HexBytes(fingerprint.substr(fingerprint.find('=') + 1)));
  EXPECT_EQ("issuer=" + storedIssuer, issuer);
  BYTE id[24] = {};
  int length = 0;
  char name[256] = {};
  // The signing library is asked directly, with nothing reloaded after the sheet closed, so a
  // choice that only reached the record would fail here.
  ASSERT_EQ(KimDSGetCertificateInfo(id, &length, name), 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(id), static_cast<size_t>(length)), Stored(&storedIssuer));
  EXPECT_EQ(std::string(name), storedIssuer) << "signing uses the choice";

  // Opened again the choice is shown; choosing it again is no change.
  Run(
      [&](CSetupCertificatePage& page) {
        EXPECT_EQ(page.Certificates().GetNextItem(-1, LVNI_SELECTED), 0);
        Select(page, 0);
        EXPECT_FALSE(Modified(page));
        page.SendMessage(WM_COMMAND, MAKEWPARAM(kPreferencesDefaultsCommand, BN_CLICKED), 0);
        EXPECT_EQ(page.Certificates().GetNextItem(-1, LVNI_SELECTED), -1);
        EXPECT_TRUE(Modified(page));
      },
      IDOK);
  EXPECT_EQ(Stored(&storedIssuer), "") << "the defaults store no certificate";
  EXPECT_EQ(storedIssuer, "");
  EXPECT_TRUE(coordinator_->GetCheckRevoked());
  EXPECT_TRUE(coordinator_->GetCheckSignerOnly());
}

TEST_F(CertificatePageTest, TheListShowsTheSerialAndIssuerThatOpensslPrints) {
  fs::copy_file(*pki_ / "signer.p12", store_ / "signer.p12");
  const std::string pem = (*pki_ / "signer.pem").string();
  const std::string printed =
      kelvo::test::RunProgram("/usr/bin/openssl", {"x509", "-in", pem, "-noout", "-serial", "-issuer"}).out;
  // With "serial=01" on the first line, `start` is 0, `value` is 7 and the result is "01". A
  // missing field gives a text no cell should hold, so the comparison fails instead of matching an
  // empty cell.
  const auto field = [&](const std::string& name) {
    const size_t start = printed.find(name + "=");
    if (start == std::string::npos) return std::string("(not printed)");
    const size_t value = start + name.size() + 1;
    return printed.substr(value, printed.find('\n', value) - value);
  };
  Run(
      [&](CSetupCertificatePage& page) {
        ASSERT_EQ(page.Certificates().GetItemCount(), 1);
        EXPECT_EQ(kp::WideToUtf8(page.Certificates().GetItemText(0, 0).GetString()), field("serial"));
        EXPECT_EQ(kp::WideToUtf8(page.Certificates().GetItemText(0, 1).GetString()), field("issuer"));
      },
      IDCANCEL);
}

TEST_F(CertificatePageTest, TheChecksAreCommittedOnOkOnlyAndAnEmptyStoreLeavesViewGrey) {
  // Cancel has to come first: it must leave the check at TRUE. After an OK the record would
  // already hold FALSE, and the Cancel round could not tell a discarded change from a kept one.
  for (const UINT end : {IDCANCEL, IDOK}) {
    Run(
        [&](CSetupCertificatePage& page) {
          EXPECT_EQ(page.Certificates().GetItemCount(), 0);
          EXPECT_FALSE(Enabled(page, CSetupCertificatePage::kView));
          page.CheckDlgButton(CSetupCertificatePage::kCheckRevoked, BST_UNCHECKED);
          // CheckDlgButton changes the box without notifying the page, so the click's command is
          // sent by hand; the page learns of the change from it.
          page.SendMessage(WM_COMMAND, MAKEWPARAM(CSetupCertificatePage::kCheckRevoked, BN_CLICKED), 0);
          EXPECT_TRUE(Modified(page));
        },
        end);
    EXPECT_EQ(coordinator_->GetCheckRevoked(), end == IDOK ? FALSE : TRUE) << end;
    EXPECT_TRUE(coordinator_->GetCheckSignerOnly());
  }
}

}  // namespace
