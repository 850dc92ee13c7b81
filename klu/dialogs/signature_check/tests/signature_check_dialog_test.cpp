// SPDX-License-Identifier: GPL-3.0-or-later
// The signature check dialog on the headless host, over photos signed at test time with
// certificates of a test authority that the reference tool made: each row's verdict and result
// lines agree with what the reference tool says of the signer's certificate; revocation left
// unchecked never hides another chain error; broken and unsigned files show as such; the
// signer's certificate opens in the suite's certificate dialog; the stored size is kept.
#include "klu/dialogs/signature_check/signature_check_dialog.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "kba/kim_signatures.h"
#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/tests/language_module.h"
#include "platform/ui/certificate_dialogs.h"
#include "platform/ui/host_null.h"
#include "platform/ui/list_view.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
namespace null_host = kp::ui::null_host;
using kelvo::test::ReadFileBytes;
using kelvo::test::RunProgram;
using kelvo::test::WriteFileBytes;
using Dlg = CSignatureCheckDlg;

// Drives the modal dialog through window messages and compares what it shows with known
// certificates. The fixture makes one test authority per suite; before each test it rebuilds the
// data folder and the settings root, which tests would otherwise share. A test makes photos, signs
// them through the store folder and hands them to Run. Run reads the dialog from an idle callback
// inside DoModal and returns copies, so assertions can run once the window is gone. This key is
// where the size test writes its sizes and reads them back.
constexpr wchar_t kSizeKey[] = L"Dialogs\\SignatureCheck";

// What the dialog shows of one row and of the result lines while it is selected.
struct Row {
  std::wstring result, signer;
  // Taken from the row's item data rather than from visible text, so single status bits can be
  // tested.
  uint32_t status = 0;
  std::map<int, std::wstring> lines;  // by the line's icon id
};

struct Shown {
  // Two files of the same name from different folders would fall into one entry, so a test gives
  // its files distinct names.
  std::map<std::string, Row> rows;  // by file name
  std::wstring valid, invalid, unsigned_;
  // Filled when the list has no rows at all; otherwise the map stays empty.
  std::map<int, std::wstring> emptyLines;  // the lines before any row is selected
  // Read only for an empty list, like emptyLines; with rows present it stays false and says
  // nothing.
  bool buttonEnabled = false;
};

std::wstring ItemText(HWND hwnd, int id) {
  wchar_t text[512] = {};
  ::GetDlgItemTextW(hwnd, id, text, 512);
  return text;
}

// The row goes in wParam of the message, which is why iItem stays 0 here.
std::wstring CellText(HWND list, int row, int column) {
  wchar_t text[512] = {};
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = 512;
  ::SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return text;
}

std::map<int, std::wstring> Lines(HWND dialog) {
  std::map<int, std::wstring> lines;
  for (const int line : {Dlg::kPresenceLine, Dlg::kIntegrityLine, Dlg::kCertificateLine, Dlg::kValidityLine,
                         Dlg::kRevocationLine}) {
    // A line's text control has the icon's id plus one: 22520 is the icon of the presence line,
    // 22521 its text. The map keeps the icon's id as key.
    lines[line] = ItemText(dialog, line + 1);
  }
  return lines;
}

// The message is sent, not posted: the dialog has handled the selection change when this returns,
// so the result lines can be read straight afterwards.
void Select(HWND list, int row) {
  LVITEMW item{};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  ::SendMessageW(list, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

class SignatureCheck : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Made once and kept in a static pointer because the script is run for the whole suite. Tests
    // copy from this folder and do not write to it.
    pki_ = new fs::path(kelvo::test::MakeTempDir("pki"));
    const auto made = RunProgram("/bin/sh", {(kelvo::test::SourceDir() / "kba/metadata/tests/make_test_pki.sh").string(),
                                             pki_->string()});
    ASSERT_EQ(made.exit_code, 0) << made.err;
  }
  static void TearDownTestSuite() { delete pki_; }

  void SetUp() override {
    // The registry root is switched before the delete, so that the delete is aimed at the tests'
    // own settings. Without this reset a size stored by one test would reach the next.
    KbaInit();
    KbaSetRegRoot("Software\\KelvoSignatureCheckTest");
    KbaDeleteRegKeyW(nullptr, nullptr);
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    // The environment has to set XDG_DATA_HOME, as a path cannot be built from a null pointer. The
    // kelvo folder below it is wiped, so the variable must point to a place meant for tests.
    const fs::path data = std::getenv("XDG_DATA_HOME");
    fs::remove_all(data / "kelvo");
    fs::create_directories(data / "kelvo" / "anchors");
    store_ = data / "kelvo" / "certs";
    fs::create_directories(store_);
    // The revocation list goes among the certificates, while the authority's own certificate goes
    // into the separate anchors folder.
    fs::copy_file(*pki_ / "ca.crl", store_ / "root.crl");
    fs::copy_file(*pki_ / "ca.pem", data / "kelvo" / "anchors" / "root.pem");
  }
  void TearDown() override { KbaDone(); }

  // A small photo made by the reference tool, signed with the certificate of the store's file.
  fs::path SignedPhoto(const std::string& name, const std::string& certificate) {
    const fs::path path = UnsignedPhoto(name);
    // The signing key lies in the store just for the time of the signing. With a single key there,
    // the enumeration finds one certificate and index 0 is sure to be the wanted signer.
    fs::copy_file(*pki_ / (certificate + ".p12"), store_ / "signing.p12", fs::copy_options::overwrite_existing);
    KimCertificateBuffer* buffer = KimDSCreateCertificateBuffer();
    EXPECT_EQ(KimDSEnumCertificates(nullptr, buffer), 1);
    KimCertificate* signer = KimDSGetCertificateByID(0, buffer);
    EXPECT_NE(signer, nullptr);
    EXPECT_EQ(KimDSAddSignature(kp::Utf8ToWide(path.string()).c_str(), signer), 1) << name;
    // The certificate is released before the buffer it was taken from.
    KimDSFreeCertificate(signer);
    KimDSDeleteCertificateBuffer(buffer);
    // Leaves the store with the revocation list alone, so the next call again finds one
    // certificate, and the dialog's check does not meet the signing key.
    fs::remove(store_ / "signing.p12");
    return path;
  }
  fs::path UnsignedPhoto(const std::string& name) {
    const fs::path path = dir_ / name;
    // The tool picks the file format by the extension, so the name alone decides between JPEG and
    // PNG.
    const auto made = RunProgram("/usr/bin/convert", {"-size", "48x32", "gradient:red-blue", path.string()});
    EXPECT_EQ(made.exit_code, 0) << made.err;
    return path;
  }
  // What the reference tool says of the certificate, checked with the revocation list.
  static std::string ToolVerdict(const std::string& certificate) {
    const auto verified = RunProgram("/usr/bin/openssl", {"verify", "-crl_check", "-CAfile", (*pki_ / "ca.pem").string(),
                                                          "-CRLfile", (*pki_ / "ca.crl").string(),
                                                          (*pki_ / (certificate + ".pem")).string()});
    // A failure returns both output streams joined, so a search for the reason does not depend on
    // which one the tool wrote to.
    return verified.exit_code == 0 ? "OK" : verified.out + verified.err;
  }

  Shown Run(const std::vector<fs::path>& paths, BOOL checkRevocation,
            const std::function<void(HWND)>& more = nullptr) {
    // The dialog keeps a pointer to this vector, so it has to outlive DoModal.
    std::vector<std::wstring> files;
    for (const auto& path : paths) files.push_back(kp::Utf8ToWide(path.string()));
    Shown shown;
    Dlg dialog(nullptr);
    dialog.SetFiles(&files);
    dialog.SetOptions(checkRevocation, TRUE);
    // Registered before DoModal, which blocks until the dialog ends; the callback then runs in the
    // dialog's message loop. Capturing locals by reference works because DoModal returns before
    // they go out of scope.
    null_host::WhenIdle([&] {
      const HWND window = ::GetActiveWindow();
      const HWND list = ::GetDlgItem(window, Dlg::kListId);
      shown.valid = ItemText(window, Dlg::kValidCountId);
      shown.invalid = ItemText(window, Dlg::kInvalidCountId);
      shown.unsigned_ = ItemText(window, Dlg::kUnsignedCountId);
      const int count = static_cast<int>(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
      if (count == 0) {
        shown.emptyLines = Lines(window);
        shown.buttonEnabled = ::IsWindowEnabled(::GetDlgItem(window, Dlg::kShowCertificateId));
      }
      for (int i = 0; i < count; ++i) {
        // Selecting comes before reading, since the result lines describe the selected row.
        Select(list, i);
        LVITEMW item{};
        item.mask = LVIF_PARAM;
        item.iItem = i;
        ::SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        Row row{CellText(list, i, 1), CellText(list, i, 2), static_cast<uint32_t>(item.lParam), Lines(window)};
        shown.rows[fs::path(kp::WideToUtf8(CellText(list, i, 0))).filename().string()] = row;
      }
      // Runs with the last row still selected, which the certificate test relies on for its
      // button.
      if (more) more(window);
      ::SendMessageW(window, WM_COMMAND, IDCANCEL, 0);
    });
    // IDCANCEL was sent, yet IDOK is expected: the dialog's OnCancel forwards to OnOK, so both
    // ways of closing take the same path.
    EXPECT_EQ(dialog.DoModal(), IDOK);
    return shown;
  }

  // Members are built before SetUp runs, so the headless host is in place when SetUp registers the
  // control classes.
  null_host::Scope host_;
  const KluLanguageModule texts_;
  const fs::path dir_ = kelvo::test::MakeTempDir("signature_check");
  fs::path store_;
  static fs::path* pki_;
};

fs::path* SignatureCheck::pki_ = nullptr;

TEST_F(SignatureCheck, VerdictsAgreeWithTheReferenceTool) {
  const fs::path tampered = SignedPhoto("tampered.jpg", "signer");
  std::string bytes = ReadFileBytes(tampered);
  // Flips one bit after signing and keeps the file's length, so the signature can still be found
  // and the content no longer matches it.
  bytes[bytes.size() - 10] ^= 0x01;  // one byte of the image data
  WriteFileBytes(tampered, bytes);
  struct Case {
    const char* file;
    const char* certificate;
    const char* tool_says;  // a part of the reference tool's answer
    uint32_t bit;           // the status bit expected, 0 for none
    const wchar_t* result;
    int line;  // the result line that tells it
    const wchar_t* line_text;
  };
  const Case cases[] = {
      {"signed.jpg", "signer", "OK", 0, L"valid", Dlg::kRevocationLine, L"The certificate is not revoked."},
      {"tampered.jpg", "signer", "OK", kKimSignatureDataChanged, L"invalid", Dlg::kIntegrityLine,
       L"The file was changed after it was signed."},
      {"expired.jpg", "expired", "certificate has expired", kKimSignatureNotTimeValid, L"invalid", Dlg::kValidityLine,
       L"The certificate is outside its validity period."},
      {"revoked.jpg", "revoked", "certificate revoked", kKimSignatureRevocationFailed, L"invalid",
       Dlg::kRevocationLine, L"The certificate is revoked."},
  };
  std::vector<fs::path> paths = {tampered};
  for (const Case& c : cases) {
    // The tampered photo is already in the list; signing it again here would make a fresh file and
    // undo the change.
    if (std::string(c.file) != "tampered.jpg") paths.push_back(SignedPhoto(c.file, c.certificate));
  }
  const Shown shown = Run(paths, TRUE);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Confirms first that the reference tool judges the certificate as the table says. For the
    // tampered photo that is OK, because its certificate is fine and just the file was altered.
    EXPECT_NE(ToolVerdict(c.certificate).find(c.tool_says), std::string::npos) << ToolVerdict(c.certificate);
    ASSERT_EQ(shown.rows.count(c.file), 1u);
    const Row& row = shown.rows.at(c.file);
    // This decides the good case, as the mask test below holds for any status when the bit is 0.
    // For the bad cases the mask lets further bits be set beside the expected one.
    EXPECT_EQ(row.status == 0, c.bit == 0) << row.status;
    EXPECT_EQ(row.status & c.bit, c.bit) << row.status;
    EXPECT_EQ(row.result, c.result);
    EXPECT_NE(row.signer, L"");
    EXPECT_EQ(row.lines.at(Dlg::kPresenceLine), L"The file is signed.");
    EXPECT_EQ(row.lines.at(c.line), c.line_text);
  }
  EXPECT_EQ(shown.valid, L"1");
  EXPECT_EQ(shown.invalid, L"3");
  EXPECT_EQ(shown.unsigned_, L"0");
}

// With revocation unchecked a revoked signer counts as valid, yet a certificate whose issuer's
// signature fails still makes the signature invalid.
TEST_F(SignatureCheck, UncheckedRevocationHidesOnlyARevocation) {
  // The photos are signed one after the other, in list order, each with its own key in the store.
  const Shown shown = Run({SignedPhoto("revoked.jpg", "revoked"), SignedPhoto("forged.jpg", "forged")}, FALSE);
  const Row& revoked = shown.rows.at("revoked.jpg");
  EXPECT_EQ(revoked.result, L"valid");
  EXPECT_EQ(revoked.lines.at(Dlg::kRevocationLine), L"Revocation was not checked.");
  const Row& forged = shown.rows.at("forged.jpg");
  EXPECT_EQ(forged.result, L"invalid");
  EXPECT_NE(forged.status & kKimSignatureChainError, 0u) << forged.status;
  EXPECT_EQ(forged.lines.at(Dlg::kCertificateLine), L"The certificate chain has an error.");
  EXPECT_EQ(shown.valid, L"1");
  EXPECT_EQ(shown.invalid, L"1");
}

// A signature segment whose length runs past the end of the file, a JPEG file without a
// signature and a PNG file.
TEST_F(SignatureCheck, BrokenAndUnsignedFiles) {
  const fs::path broken = UnsignedPhoto("broken.jpg");
  std::string bytes = ReadFileBytes(broken);
  // Goes in at offset 2, behind the two-byte start marker. The length field FF F0 claims 65520
  // bytes, far more than a 48x32 photo holds. The count 14 is given because the text contains zero
  // bytes, at which the string would otherwise end.
  bytes.insert(2, std::string("\xFF\xEE\xFF\xF0Kelvo\0\0\0\x30\x82", 14));
  WriteFileBytes(broken, bytes);
  const Shown shown = Run({broken, UnsignedPhoto("plain.jpg"), UnsignedPhoto("plain.png")}, TRUE);
  // The PNG gets no row but still counts as unsigned, which is why the total below is 3 with two
  // rows.
  EXPECT_EQ(shown.rows.count("plain.png"), 0u);
  for (const char* name : {"broken.jpg", "plain.jpg"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(shown.rows.count(name), 1u);
    const Row& row = shown.rows.at(name);
    // An unsigned file's row reads invalid, although the totals count it as unsigned.
    EXPECT_EQ(row.result, L"invalid");
    EXPECT_EQ(row.lines.at(Dlg::kPresenceLine), L"The file is not signed.");
    EXPECT_EQ(row.lines.at(Dlg::kIntegrityLine), L"");
  }
  EXPECT_EQ(shown.valid, L"0");
  EXPECT_EQ(shown.unsigned_, L"3");

  // With no rows, Run takes the branch that fills emptyLines and buttonEnabled, which the checks
  // below need.
  const Shown none = Run({UnsignedPhoto("only.png")}, TRUE);
  EXPECT_TRUE(none.rows.empty());
  EXPECT_EQ(none.unsigned_, L"1");
  EXPECT_FALSE(none.buttonEnabled);
  for (const auto& [line, text] : none.emptyLines) EXPECT_EQ(text, L"") << line;
}

TEST_F(SignatureCheck, ShowsTheSignerInTheCertificateDialog) {
  std::wstring subject;
  Run({SignedPhoto("signed.jpg", "signer")}, TRUE, [&](HWND dialog) {
    // Queued before the click, because the click's SendMessage does not return while the
    // certificate dialog is open. The inner callback runs in that dialog's loop, reads the subject
    // and closes it, which lets the outer call go on.
    null_host::WhenIdle([&] {
      const HWND shownCertificate = ::GetActiveWindow();
      subject = ItemText(shownCertificate, kp::ui::kCertificateSubjectId);
      ::SendMessageW(shownCertificate, WM_COMMAND, IDOK, 0);
    });
    ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(Dlg::kShowCertificateId, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog, Dlg::kShowCertificateId)));
  });
  EXPECT_EQ(subject, L"O=Kelvo Tests,CN=Valid Signer");
}

// A stored size beyond the work area is cut to it and not stored again; one that fits is.
TEST_F(SignatureCheck, StoredSizeIsCutToTheScreenAndThenKept) {
  const struct {
    int stored;
    bool keptAsStored;
  } cases[] = {{30000, true}, {700, false}};
  // Both cases share one SetUp, so the second starts from the first one's settings and overwrites
  // cx and cy. 30000 by 15000 has to be cut; 700 by 350 fits.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    KbaSaveRegIntW(kSizeKey, L"cx", c.stored, 0);
    KbaSaveRegIntW(kSizeKey, L"cy", c.stored / 2, 0);
    RECT window{};
    // The opening size is measured before the window is resized to 820 by 500. Both cases get that
    // resize, so the stored value afterwards shows whether closing saved it.
    Run({}, TRUE, [&](HWND dialog) {
      ::GetWindowRect(dialog, &window);
      ::SetWindowPos(dialog, nullptr, 0, 0, 820, 500, SWP_NOMOVE | SWP_NOZORDER);
    });
    if (c.keptAsStored) {
      EXPECT_LT(window.right - window.left, c.stored);
      EXPECT_EQ(KbaLoadRegIntW(kSizeKey, L"cx", 0, 0, 32768, 0), c.stored);
    } else {
      EXPECT_EQ(window.right - window.left, c.stored);
      EXPECT_EQ(KbaLoadRegIntW(kSizeKey, L"cx", 0, 0, 32768, 0), 820);
      EXPECT_EQ(KbaLoadRegIntW(kSizeKey, L"cy", 0, 0, 32768, 0), 500);
    }
  }
}

}  // namespace
