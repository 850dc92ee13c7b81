// SPDX-License-Identifier: GPL-3.0-or-later
// Signatures over bytes and the personal certificate store, with certificates made by the
// reference tool at test time and its own signing and verification as the other side.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kba/kim_signing.h"
#include "kba/metadata/certificate_store.h"
#include "platform/ui/certificate_dialogs.h"
#include "platform/ui/dialog.h"
#include "platform/ui/list_view.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::ReadFileBytes;
using kelvo::test::RunProgram;
using kelvo::test::RunResult;
using kelvo::test::WriteFileBytes;

using namespace std::string_literals;
// The s suffix keeps the whole 31 bytes, including the zero after "tags"; code that treated the
// data as a C string would stop after 15. The last two bytes are not ASCII, so a text conversion
// on the way would show up as well.
const std::string kData = "pixels and tags\0 of one photo\xFF\xD8"s, kOpenssl = "/usr/bin/openssl";

std::vector<BYTE> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Certificates handed out by the library are freed by its own function. A unique_ptr does not call
// its deleter for null, so a failed lookup can be wrapped directly.
struct HandleCloser {
  void operator()(KimCertificate* certificate) const { FreeCertificate(certificate); }
};
using Certificate = std::unique_ptr<KimCertificate, HandleCloser>;

// The certificates are made once for the suite and only read afterwards. The store, the anchors
// and the password prompt are state shared by the whole process, so they are reset before each
// test, and a test copies in just the files it needs.
class Signing : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Setting a prompt returns the one it replaces. The built-in prompt is kept this way for the
    // dialog test and for putting back at the end.
    default_prompt_ = new CertificatePasswordPrompt(SetCertificatePasswordPrompt(nullptr));
    pki_ = new fs::path(kelvo::test::MakeTempDir("pki"));
    const RunResult made =
        RunProgram("/bin/sh", {(kelvo::test::SourceDir() / "kba/metadata/tests/make_test_pki.sh").string(), pki_->string()});
    ASSERT_EQ(made.exit_code, 0) << made.err;
  }
  static void TearDownTestSuite() {
    SetCertificatePasswordPrompt(*default_prompt_);
    delete default_prompt_;
    delete pki_;
  }

  void SetUp() override {
    // The parent folder goes, not just the store, before both folders are made again. The helpers
    // below copy without overwriting, and such a copy throws if its target already exists.
    fs::remove_all(CertificateStoreFolder().parent_path());
    fs::create_directories(CertificateStoreFolder());
    fs::create_directories(TrustedAnchorsFolder());
    // With no prompt set, a test that meets a locked file unexpectedly gets no certificate instead
    // of waiting at a dialog.
    SetCertificatePasswordPrompt(nullptr);
  }
  // The prompts of several tests capture local variables by reference, so they must be gone before
  // the next test can call one.
  void TearDown() override { SetCertificatePasswordPrompt(nullptr); }

  static fs::path Pki(const std::string& name) { return *pki_ / name; }
  // The file keeps its name in the store, because the password prompt passes that name on and the
  // order of the rows follows it.
  static void AddToStore(const std::string& name) { fs::copy_file(Pki(name), CertificateStoreFolder() / name); }
  // Anchors and store are separate places: a test can supply the revocation list without trusting
  // the root, or the other way round.
  static void TrustRoot() { fs::copy_file(Pki("ca.pem"), TrustedAnchorsFolder() / "root.pem"); }
  static void AddRevocationList() { fs::copy_file(Pki("ca.crl"), CertificateStoreFolder() / "root.crl"); }

  // The first certificate of the store with its key.
  static Certificate FirstOfStore() {
    // The certificate is fetched from row 0 and outlives the buffer, which is freed before
    // returning. The result is null when no row could be opened, so callers check it first.
    KimCertificateBuffer* buffer = CreateCertBuff();
    EnumCertificates(nullptr, buffer);
    Certificate certificate(GetCertificateByID(0, buffer));
    DeleteCertBuff(buffer);
    return certificate;
  }

  static std::vector<BYTE> Sign(const KimCertificate* certificate, const std::string& data) {
    std::vector<BYTE> signature(32768);
    // The length goes in as the capacity and comes out as the size used. A failure sets it to 0,
    // so the vector returned is then empty.
    uint32_t length = static_cast<uint32_t>(signature.size());
    EXPECT_EQ(SignData(reinterpret_cast<const BYTE*>(data.data()), static_cast<uint32_t>(data.size()), certificate, 0,
                       signature.data(), &length),
              kKimSignOk);
    signature.resize(length);
    return signature;
  }

  static uint32_t Status(const std::string& data, const std::vector<BYTE>& signature, uint32_t flags = 0) {
    // Zero means a valid signature, so the variable starts with a value that could not pass for
    // one if the call left it untouched. The return value is 0 even for a bad signature; the
    // verdict is in the status alone.
    uint32_t status = 0xFFFFFFFF;
    EXPECT_EQ(VerifySignature(reinterpret_cast<const BYTE*>(data.data()), static_cast<uint32_t>(data.size()),
                              signature.data(), static_cast<uint32_t>(signature.size()), flags, &status, nullptr),
              0);
    return status;
  }

  // A detached signature made by the reference tool with the signer of a certificate file.
  static std::vector<BYTE> ToolSignature(const std::string& certificate, const std::vector<std::string>& extra = {}) {
    const fs::path folder = kelvo::test::MakeTempDir("tool");
    WriteFileBytes(folder / "data", kData);
    // The -binary option stops the tool from converting line ends before it signs, so the digest
    // covers exactly the bytes of kData. The same key is used for each certificate, so those
    // passed in here must all belong to signer.key.
    std::vector<std::string> args = {"cms", "-sign", "-binary", "-md", "sha1", "-signer", Pki(certificate).string(),
                                     "-inkey", Pki("signer.key").string(), "-in", (folder / "data").string(),
                                     "-outform", "DER", "-out", (folder / "signature").string()};
    // The extra options go last; -nocerts, for example, leaves the signer's certificate out of the
    // signature.
    args.insert(args.end(), extra.begin(), extra.end());
    const RunResult signed_ = RunProgram(kOpenssl, args);
    EXPECT_EQ(signed_.exit_code, 0) << signed_.err;
    return Bytes(ReadFileBytes(folder / "signature"));
  }

  // Both are pointers because their values exist only between the set-up and the tear-down of the
  // suite.
  static fs::path* pki_;
  static CertificatePasswordPrompt* default_prompt_;
};

fs::path* Signing::pki_ = nullptr;
CertificatePasswordPrompt* Signing::default_prompt_ = nullptr;

TEST_F(Signing, OurSignatureVerifiesWithTheReferenceTool) {
  AddToStore("signer.p12");
  const Certificate certificate = FirstOfStore();
  ASSERT_TRUE(certificate);
  const std::vector<BYTE> signature = Sign(certificate.get(), kData);
  const fs::path folder = kelvo::test::MakeTempDir("ours");
  WriteFileBytes(folder / "data", kData);
  WriteFileBytes(folder / "signature", std::string(signature.begin(), signature.end()));
  // The lambda runs the tool on the files as they are at the time of the call, so the same check
  // serves for the original data and then for the changed data.
  const auto tool_verify = [&] {
    // The data is passed separately because the signature does not contain it. With -purpose any,
    // the tool does not insist on a certificate meant for mail, which it would by default.
    return RunProgram(kOpenssl, {"cms", "-verify", "-binary", "-inform", "DER", "-in", (folder / "signature").string(),
                                 "-content", (folder / "data").string(), "-CAfile", Pki("ca.pem").string(), "-purpose",
                                 "any", "-out", "/dev/null"});
  };
  const RunResult verified = tool_verify();
  EXPECT_EQ(verified.exit_code, 0) << verified.err;
  // Digest SHA-1, signature algorithm sha1WithRSAEncryption, the signer's certificate inside.
  const RunResult printed =
      RunProgram(kOpenssl, {"cms", "-cmsout", "-print", "-inform", "DER", "-in", (folder / "signature").string()});
  // The space after sha1 matters: without it, the text would also match sha1WithRSAEncryption, and
  // the digest algorithm would go unchecked.
  EXPECT_NE(printed.out.find("algorithm: sha1 "), std::string::npos) << printed.out;
  EXPECT_NE(printed.out.find("algorithm: sha1WithRSAEncryption"), std::string::npos) << printed.out;
  EXPECT_NE(printed.out.find("CN=Valid Signer"), std::string::npos);
  // An absent content marks a detached signature: whoever verifies it has to bring the data along.
  EXPECT_NE(printed.out.find("eContent: <ABSENT>"), std::string::npos) << printed.out;
  // Changed data fails there too.
  WriteFileBytes(folder / "data", kData + "!");
  // This shows that the earlier success depended on the data and not only on the certificate
  // chain.
  EXPECT_NE(tool_verify().exit_code, 0);
}

// Each case: the certificate the reference tool signs with, what the store and the anchors
// hold, the verification flags, the data verified and the status expected.
TEST_F(Signing, StatusBitsOfTheChain) {
  // The status is a set of bits compared as a whole, so a case also fails when an unexpected bit
  // appears beside the expected one.
  struct Case {
    const char* name;
    const char* certificate;
    bool trusted;
    bool revocation_list;
    uint32_t flags;
    bool change_data;
    uint32_t status;
  };
  // A missing revocation list counts as failed when the whole chain is checked but only as unknown
  // when just the signer is. A revoked signer sets the chain error as well. Turning the revocation
  // check off clears these bits, while the forged certificate still fails, so the flag does not
  // switch off the check of the issuer's signature.
  const Case cases[] = {
      {"valid", "signer.pem", true, true, 0, false, 0},
      {"valid, signer only", "signer.pem", true, true, kKimVerifySignerOnly, false, 0},
      {"changed data", "signer.pem", true, true, 0, true, kKimSignatureDataChanged},
      {"partial chain", "signer.pem", false, true, 0, false,
       kKimSignatureUntrustedRoot | kKimSignatureRevocationUnknown},
      {"expired", "expired.pem", true, true, 0, false, kKimSignatureNotTimeValid},
      {"revoked", "revoked.pem", true, true, 0, false, kKimSignatureRevocationFailed | kKimSignatureChainError},
      {"revoked, signer only", "revoked.pem", true, true, kKimVerifySignerOnly, false,
       kKimSignatureRevocationFailed | kKimSignatureChainError},
      {"no list, whole chain", "signer.pem", true, false, 0, false, kKimSignatureRevocationFailed},
      {"no list, signer only", "signer.pem", true, false, kKimVerifySignerOnly, false,
       kKimSignatureRevocationUnknown},
      {"revoked, no revocation check", "revoked.pem", true, true, kKimVerifyNoRevocation, false, 0},
      {"no list, no revocation check", "signer.pem", true, false, kKimVerifyNoRevocation, false, 0},
      {"forged issuer signature, no revocation check", "forged.pem", true, true, kKimVerifyNoRevocation, false,
       kKimSignatureChainError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Called again by hand because the framework runs it once per test, not per case. Without it,
    // the root and the list of an earlier case would still be there and the copies below would
    // throw.
    SetUp();
    if (c.trusted) TrustRoot();
    if (c.revocation_list) AddRevocationList();
    // The tool signs kData in every case; the changed case verifies one byte more than was signed.
    EXPECT_EQ(Status(c.change_data ? kData + "x" : kData, ToolSignature(c.certificate), c.flags), c.status);
  }
}

// The root is not trusted here, as in the partial chain case above, but the signature is the
// library's own, made from signer.p12. Only the untrusted root is reported, and the revocation
// status is no longer unknown.
TEST_F(Signing, UntrustedRootCarriedInTheSignature) {
  AddToStore("signer.p12");
  AddRevocationList();
  const Certificate certificate = FirstOfStore();
  ASSERT_TRUE(certificate);
  EXPECT_EQ(Status(kData, Sign(certificate.get(), kData)), kKimSignatureUntrustedRoot);
}

// The system's anchors as OpenSSL finds them: its bundle file (read once a process, so each case
// runs in a fresh process of its own) and its folder of certificates named by subject hash.
TEST_F(Signing, SystemBundleAndHashedFolderAnchorTheChain) {
  // In this style the child process starts the test program again and runs this test from its
  // beginning, set-up included. It therefore has not read any bundle before the environment
  // variables are set.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  AddToStore("signer.p12");
  AddRevocationList();
  const fs::path folder = kelvo::test::MakeTempDir("system");
  const RunResult hash = RunProgram(kOpenssl, {"x509", "-noout", "-subject_hash", "-in", Pki("ca.pem").string()});
  ASSERT_EQ(hash.exit_code, 0) << hash.err;
  fs::create_directories(folder / "hashed");
  // OpenSSL looks a certificate up in such a folder by the hash of its subject followed by a
  // number, starting at .0. The tool prints the hash with a line end, which is cut off first.
  fs::copy_file(Pki("ca.pem"), folder / "hashed" / (hash.out.substr(0, hash.out.find('\n')) + ".0"));
  fs::copy_file(Pki("ca.pem"), folder / "bundle.pem");
  // An existing but empty bundle keeps the default bundle of the system out of the case without
  // supplying an anchor.
  WriteFileBytes(folder / "empty.pem", "");
  // The folder named none is never created. Each of the first two cases thus has one source for
  // the root, and the third has neither.
  const struct Case {
    const char* what;
    std::string file, dir;
    uint32_t status;
  } cases[] = {
      {"the bundle", (folder / "bundle.pem").string(), (folder / "none").string(), 0},
      {"the hashed folder", (folder / "empty.pem").string(), (folder / "hashed").string(), 0},
      {"neither", (folder / "empty.pem").string(), (folder / "none").string(), kKimSignatureUntrustedRoot},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The child compares the status itself and passes on only the result as its exit code, 0 for a
    // match. A missing certificate becomes 0xFFFFFFFF, which no case expects.
    EXPECT_EXIT(
        {
          ::setenv("SSL_CERT_FILE", c.file.c_str(), 1);
          ::setenv("SSL_CERT_DIR", c.dir.c_str(), 1);
          const Certificate certificate = FirstOfStore();
          const uint32_t status = certificate ? Status(kData, Sign(certificate.get(), kData)) : 0xFFFFFFFF;
          std::exit(status == c.status ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
  }
}

TEST_F(Signing, SignatureWithoutItsSignerCertificate) {
  TrustRoot();
  AddRevocationList();
  // The root and the revocation list are in place, so the missing signer is the only thing left to
  // report.
  EXPECT_EQ(Status(kData, ToolSignature("signer.pem", {"-nocerts"})), kKimSignatureNoSigner);
  EXPECT_EQ(GetSignerCertificate(ToolSignature("signer.pem", {"-nocerts"}).data(), 1000), nullptr);
}

TEST_F(Signing, RoundTripAndSignerHandedOut) {
  AddToStore("signer.p12");
  TrustRoot();
  AddRevocationList();
  const Certificate certificate = FirstOfStore();
  ASSERT_TRUE(certificate);
  const std::vector<BYTE> signature = Sign(certificate.get(), kData);
  // The last argument of the verification hands out the signer's certificate; the caller owns it
  // and frees it below.
  KimCertificate* signer = nullptr;
  uint32_t status = 0xFFFFFFFF;
  VerifySignature(reinterpret_cast<const BYTE*>(kData.data()), static_cast<uint32_t>(kData.size()), signature.data(),
                  static_cast<uint32_t>(signature.size()), 0, &status, &signer);
  EXPECT_EQ(status, 0u);
  ASSERT_NE(signer, nullptr);
  wchar_t owner[64];
  GetCertificateOwner(signer, owner, 64);
  EXPECT_STREQ(owner, L"Valid Signer");
  // The size counts the terminating zero: 6 leaves room for the five letters of Valid, and the
  // rest of the name is cut off.
  GetCertificateOwner(signer, owner, 6);
  EXPECT_STREQ(owner, L"Valid");
  FreeCertificate(signer);

  // The signer can also be taken from the signature alone, without the data and without a verdict
  // on it.
  const Certificate carried(GetSignerCertificate(signature.data(), static_cast<uint32_t>(signature.size())));
  ASSERT_TRUE(carried);
  GetCertificateOwner(carried.get(), owner, 64);
  EXPECT_STREQ(owner, L"Valid Signer");
  // A certificate out of a signature has no key to sign with.
  std::vector<BYTE> out(32768);
  uint32_t length = static_cast<uint32_t>(out.size());
  EXPECT_EQ(SignData(reinterpret_cast<const BYTE*>(kData.data()), 4, carried.get(), 0, out.data(), &length),
            kKimSignFailed);
  // The length came in as 32768; setting it to 0 on failure keeps a caller from using that
  // capacity as the size of a signature.
  EXPECT_EQ(length, 0u);
}

TEST_F(Signing, BufferTooSmallAndBadArguments) {
  AddToStore("signer.p12");
  const Certificate certificate = FirstOfStore();
  ASSERT_TRUE(certificate);
  // The size measured with the 31 bytes of kData also holds for the four bytes signed below, since
  // a detached signature contains a digest of fixed length and not the data.
  const uint32_t needed = static_cast<uint32_t>(Sign(certificate.get(), kData).size());
  std::vector<BYTE> out(needed);
  // One byte too few and no room at all are both refused; no partial signature is reported.
  for (const uint32_t capacity : {needed - 1, 0u}) {
    uint32_t length = capacity;
    EXPECT_EQ(SignData(reinterpret_cast<const BYTE*>(kData.data()), 4, certificate.get(), 0, out.data(), &length),
              kKimSignFailed);
    EXPECT_EQ(length, 0u);
  }
  uint32_t length = needed;
  EXPECT_EQ(SignData(reinterpret_cast<const BYTE*>(kData.data()), 4, nullptr, 0, out.data(), &length), kKimSignFailed);
  EXPECT_EQ(SignData(reinterpret_cast<const BYTE*>(kData.data()), 4, certificate.get(), 0, out.data(), nullptr),
            kKimSignFailed);

  const std::vector<BYTE> garbage = Bytes("0\x82\x01\x00 not a signature");
  // If the signature cannot be parsed, there is neither a signer nor a match with the data, so
  // both bits are set. An empty signature is treated the same way.
  EXPECT_EQ(Status(kData, garbage), kKimSignatureDataChanged | kKimSignatureNoSigner);
  EXPECT_EQ(Status(kData, {}), kKimSignatureDataChanged | kKimSignatureNoSigner);
  EXPECT_EQ(GetSignerCertificate(garbage.data(), static_cast<uint32_t>(garbage.size())), nullptr);
  EXPECT_EQ(GetSignerCertificate(nullptr, 10), nullptr);
  // The pointers for the status and the signer are optional, and the return value stays 0 without
  // them.
  EXPECT_EQ(VerifySignature(nullptr, 0, garbage.data(), 3, 0, nullptr, nullptr), 0);
}

// The messages a list view receives, as text.
std::vector<std::wstring>* g_list_log = nullptr;

// Stands in for a real list view, so the test sees the exact order of the messages. The log must
// be set before the first list message arrives, because the procedure writes to it without
// checking.
LRESULT LoggingListView(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The cast is harmless for other messages, since the item is read only in the cases whose lParam
  // points to one.
  const auto* item = reinterpret_cast<const LVITEMW*>(lParam);
  switch (message) {
    case LVM_DELETEALLITEMS: g_list_log->push_back(L"clear"); return TRUE;
    case LVM_INSERTITEMW:
    case LVM_SETITEMTEXTW:
      // An inserted item names its row itself, while a text message carries the row in wParam.
      // Both are logged as row, dot, column and text, so the date of the second row begins with
      // 1.2.
      g_list_log->push_back(std::to_wstring(message == LVM_INSERTITEMW ? item->iItem : static_cast<int>(wParam)) + L"." +
                            std::to_wstring(item->iSubItem) + L" " + item->pszText);
      // A list view answers an insertion with the index of the new row, which the caller may use
      // for the texts that follow.
      return item->iItem;
    case LVM_SETITEMSTATE:
      g_list_log->push_back(L"select " + std::to_wstring(wParam) + L" " + std::to_wstring(item->state));
      return TRUE;
    default: return DefWindowProcW(window, message, wParam, lParam);
  }
}

TEST_F(Signing, StoreListsItsCertificatesByThumbprint) {
  for (const char* name : {"signer.p12", "expired.p12", "locked.p12"}) AddToStore(name);
  // This file is skipped without a row and without stopping the listing: three rows are expected
  // from four files.
  WriteFileBytes(CertificateStoreFolder() / "broken.p12", "not a PKCS #12 file");
  int asked = 0;
  // The check of the name and the count together show that only the locked file leads to a
  // question; the other two open without one.
  SetCertificatePasswordPrompt([&](const std::wstring& file, std::string& password) {
    ++asked;
    EXPECT_EQ(file, L"locked.p12");
    password = "s3cret";
    return true;
  });

  std::vector<std::wstring> log;
  // The log is a local variable, so the global pointer is cleared again once the window is
  // destroyed.
  g_list_log = &log;
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = LoggingListView;
  window_class.lpszClassName = L"LoggingListView";
  RegisterClassW(&window_class);
  const HWND list = CreateWindowExW(0, L"LoggingListView", L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(list, nullptr);
  KimCertificateBuffer* buffer = CreateCertBuff();
  ASSERT_EQ(EnumCertificates(list, buffer), 1);
  DestroyWindow(list);
  g_list_log = nullptr;
  EXPECT_EQ(asked, 1);
  // The tool prints a name, an equals sign and then the date and time; the ten characters after
  // the sign are the date, as in 2021-01-01.
  const RunResult end = RunProgram(kOpenssl, {"x509", "-noout", "-enddate", "-dateopt", "iso_8601", "-in",
                                              Pki("signer.pem").string()});
  const std::wstring valid_to = kp::Utf8ToWide(end.out.substr(end.out.find('=') + 1, 10));
  // Each row shows the serial number and the issuer as openssl prints them.
  const auto printed = [&](const char* pem, const char* field) {
    // The value runs from the first equals sign to the end of the line. An issuer contains further
    // equals signs, and these stay part of the value.
    const std::string out = RunProgram(kOpenssl, {"x509", "-noout", field, "-in", Pki(pem).string()}).out;
    const size_t value = out.find('=') + 1;
    return kp::Utf8ToWide(out.substr(value, out.find('\n') - value));
  };
  const std::wstring serial = printed("signer.pem", "-serial"), issuer = printed("signer.pem", "-issuer");
  const std::wstring expired_serial = printed("expired.pem", "-serial");
  // Rows follow the file names, not the order of copying: expired, locked, signer. The last two
  // hold the same certificate, so their texts are equal. The final entry gives row 0 the state 3,
  // which is focused (1) plus selected (2).
  const std::vector<std::wstring> expected = {
      L"clear",
      L"0.0 " + expired_serial, L"0.1 " + issuer, L"0.2 2021-01-01",
      L"1.0 " + serial, L"1.1 " + issuer, L"1.2 " + valid_to,
      L"2.0 " + serial, L"2.1 " + issuer, L"2.2 " + valid_to,
      L"select 0 3"};
  EXPECT_EQ(log, expected);

  // The identifier is the SHA-1 thumbprint the reference tool gives.
  BYTE id[20];
  uint32_t length = 0;
  char name[kKimCertificateNameSize];
  ASSERT_EQ(GetCertificateInfo(1, buffer, id, &length, name), 1);
  EXPECT_STREQ(name, "CN=Test Root,O=Kelvo Tests");
  ASSERT_EQ(length, 20u);
  const RunResult fingerprint = RunProgram(kOpenssl, {"x509", "-noout", "-fingerprint", "-sha1", "-in", Pki("signer.pem").string()});
  std::string hex;
  for (const BYTE b : id) {
    // Room for two hex digits, the colon and the terminating zero. Twenty such parts make 60
    // characters, and the last colon is removed to match the tool's notation.
    char part[4];
    std::snprintf(part, sizeof part, "%02X:", b);
    hex += part;
  }
  hex.pop_back();
  EXPECT_NE(fingerprint.out.find(hex), std::string::npos) << fingerprint.out << " " << hex;
  // Rows 1 and 2 hold the same certificate; the search returns the first match.
  EXPECT_EQ(GetCertificateID(buffer, id, length, name), 1);
  // The thumbprint alone is not enough: the issuer's name has to agree and the length must be
  // exactly 20, otherwise the answer is -1.
  EXPECT_EQ(GetCertificateID(buffer, id, length, "CN=Someone Else"), -1);
  EXPECT_EQ(GetCertificateID(buffer, id, 19, name), -1);
  // The three rows are numbered 0 to 2, so 3 is the first index past the end.
  EXPECT_EQ(GetCertificateInfo(3, buffer, id, &length, name), 0);
  EXPECT_EQ(GetCertificateInfo(-1, buffer, id, &length, name), 0);

  // The certificate found by its identifier signs (the locked file that holds it first is asked
  // for once); a row whose file left the store is gone.
  asked = 0;
  // The search takes no buffer; it goes through the store again. The password given during the
  // listing is not reused, which is why the count reaches 1 once more.
  const Certificate found(GetCertificateByInfo(id, length, name));
  ASSERT_TRUE(found);
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(Sign(found.get(), kData).empty());
  // This is the file behind row 0. The buffer still has its row, but both lookups go back to the
  // file and fail when it is gone.
  fs::remove(CertificateStoreFolder() / "expired.p12");
  EXPECT_EQ(GetCertificateInfo(0, buffer, id, &length, name), 0);
  EXPECT_EQ(GetCertificateByID(0, buffer), nullptr);
  DeleteCertBuff(buffer);
}

TEST_F(Signing, LockedFileWithoutItsPassword) {
  AddToStore("locked.p12");
  struct Case {
    const char* name;
    CertificatePasswordPrompt prompt;
    // A prompt that returns false ends the questions at once, while a wrong password is asked for
    // again, three times in all.
    int asked_times;
  };
  int asked = 0;
  // The comma expressions count the call first and then give the answer: false for cancelled, true
  // with a password filled in.
  const Case cases[] = {
      {"no prompt", nullptr, 0},
      {"cancelled", [&](const std::wstring&, std::string&) { return ++asked, false; }, 1},
      {"wrong password each time", [&](const std::wstring&, std::string& p) { return ++asked, p = "guess", true; }, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    asked = 0;
    SetCertificatePasswordPrompt(c.prompt);
    KimCertificateBuffer* buffer = CreateCertBuff();
    // A listing that finds no usable certificate still succeeds, so callers cannot take 1 to mean
    // that row 0 exists.
    EXPECT_EQ(EnumCertificates(nullptr, buffer), 1);
    EXPECT_EQ(GetCertificateByID(0, buffer), nullptr);
    // Counted after the lookup as well: with no row to open, asking for row 0 causes no further
    // question.
    EXPECT_EQ(asked, c.asked_times);
    DeleteCertBuff(buffer);
  }
  EXPECT_EQ(EnumCertificates(nullptr, nullptr), 0);
  // A missing buffer is answered with -1 here, because 0 would be a valid row; the listing answers
  // 0 for failure.
  EXPECT_EQ(GetCertificateID(nullptr, nullptr, 0, nullptr), -1);
}

// Files of older exporters, encrypted with RC2 and triple DES, open with their password too.
TEST_F(Signing, LegacyEncryptedFileOpensWithItsPassword) {
  AddToStore("legacy.p12");
  // The assignment fills in the password, and the value after the comma tells the library to try
  // it.
  SetCertificatePasswordPrompt([](const std::wstring&, std::string& password) { return password = "s3cret", true; });
  KimCertificateBuffer* buffer = CreateCertBuff();
  ASSERT_EQ(EnumCertificates(nullptr, buffer), 1);
  const Certificate found(GetCertificateByID(0, buffer));
  ASSERT_TRUE(found);
  // Listing the file is not enough: a signature proves that the private key was decrypted too.
  EXPECT_FALSE(Sign(found.get(), kData).empty());
  DeleteCertBuff(buffer);
}

// A window that answers the dialogs shown over it: WM_ENTERIDLE hands it each dialog.
std::function<void(HWND)>* g_answer = nullptr;

// A modal dialog sends this message to its owner when its queue runs empty, with its own handle in
// lParam. The test can thus operate the dialog while the call that opened it is still waiting.
LRESULT AnsweringOwner(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_ENTERIDLE && g_answer) (*g_answer)(reinterpret_cast<HWND>(lParam));
  return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(Signing, DialogsAskForThePasswordAndShowTheCertificate) {
  // The set-up has removed the built-in prompt, and this test is about the dialog it shows.
  SetCertificatePasswordPrompt(*default_prompt_);
  AddToStore("locked.p12");
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = AnsweringOwner;
  window_class.lpszClassName = L"SigningDialogOwner";
  RegisterClassW(&window_class);
  const HWND owner = CreateWindowExW(0, L"SigningDialogOwner", L"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300,
                                     200, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(owner, nullptr);
  // The listing below is given no window, so the active one is what the dialogs can find as their
  // owner; without an owner, no idle message would arrive to answer them.
  SetActiveWindow(owner);
  int prompts = 0;
  std::wstring subject, prompt_text;
  std::function<void(HWND)> answer = [&](HWND dialog) {
    wchar_t text[256] = {};
    // The two dialogs are told apart by their controls: only the password dialog has this edit
    // field.
    if (const HWND edit = GetDlgItem(dialog, kp::ui::kPasswordEditId)) {
      // The idle message can arrive more than once for the same dialog. A filled field means that
      // it was already answered, and counting it again would spoil the number of prompts.
      if (GetWindowTextLengthW(edit) > 0) return;
      ++prompts;
      GetDlgItemTextW(dialog, kp::ui::kPasswordPromptId, text, 256);
      prompt_text = text;
      SetWindowTextW(edit, L"s3cret");
    } else {
      GetDlgItemTextW(dialog, kp::ui::kCertificateSubjectId, text, 256);
      subject = text;
    }
    // Posted, not sent, so the dialog handles the button in its own message loop after this idle
    // message has returned.
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  };
  g_answer = &answer;
  KimCertificateBuffer* buffer = CreateCertBuff();
  EXPECT_EQ(EnumCertificates(nullptr, buffer), 1);
  BYTE id[20];
  uint32_t length = 0;
  char name[kKimCertificateNameSize];
  // The row's details come from the listing without opening the file again, so the count of
  // prompts stays at 1.
  EXPECT_EQ(GetCertificateInfo(0, buffer, id, &length, name), 1);
  EXPECT_EQ(prompts, 1);
  EXPECT_NE(prompt_text.find(L"locked.p12"), std::wstring::npos);
  // Showing the row's certificate opens its file again, which asks again.
  ShowCertificate(0, buffer);
  EXPECT_EQ(prompts, 2);
  EXPECT_EQ(subject, L"O=Kelvo Tests,CN=Valid Signer");  // as the issuing authority ordered it
  // Cleared before the owner is destroyed and the local function goes out of scope, since the
  // window procedure can still be called until then.
  g_answer = nullptr;
  DeleteCertBuff(buffer);
  DestroyWindow(owner);
}

}  // namespace
