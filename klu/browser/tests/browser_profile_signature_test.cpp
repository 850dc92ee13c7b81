// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's colour-profile and signature commands on the headless host over real photos:
// assigning a profile changes no pixel and embeds the profile the reference tool then shows,
// converting equals the colour-management reference tool within 1, a profile of the wrong colour
// space is refused before any file changes; signing with the chosen certificate and removing
// the signatures again, a PNG passed over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kba/kim_signatures.h"
#include "kba/registry.h"
#include "klu/browser/frame/tests/photo_folder.h"
#include "klu/browser/tests/browser_window_test.h"
#include "klu/dialogs/assign/tests/dialog_steps.h"
#include "platform/ui/host_null.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using kelvo::test::ReadFileBytes;
using kelvo::test::RunProgram;

namespace {

constexpr UINT kAssign = 10372, kConvert = 10383, kSign = 10097, kRemove = 10099;
const fs::path kProfiles = "/usr/share/color/icc/ghostscript";

// Decodes to headerless 8-bit RGB on standard output, so equal strings mean equal pixels; a 64x48
// photo gives 64 * 48 * 3 = 9216 bytes. The embedded profile is not applied in decoding, which is
// why assigning one must leave this string unchanged.
std::string Pixels(const fs::path& photo) {
  const auto decoded = RunProgram("/usr/bin/convert", {photo.string(), "-depth", "8", "rgb:-"});
  EXPECT_EQ(decoded.exit_code, 0) << decoded.err;
  return decoded.out;
}

std::string ProfileTags(const fs::path& photo) {
  return RunProgram("/usr/bin/exiftool", {"-ICC_Profile:all", "-s", photo.string()}).out;
}

class BrowserProfileSignatureTest : public BrowserWindowTest {
 protected:
  BrowserProfileSignatureTest()
      : BrowserWindowTest("Software\\KelvoBrowserProfileSignatureTest", L"BrowserProfileSignatureTestMain",
                          "profiles") {}
  // Each format has its part: the JPEG is assigned a profile and signed, the TIFF is converted
  // without lossy compression blurring the comparison, and the PNG is the file that signing passes
  // over.
  void SetUp() override {
    BrowserWindowTest::SetUp();
    photos_ = root_ / "photos";
    fs::create_directories(photos_);
    browser_test::MakePhoto(photos_ / "a.jpg", "64x48");
    ASSERT_EQ(RunProgram("/usr/bin/convert", {"-size", "64x48", "gradient:orange-teal", "-depth", "8",
                                              (photos_ / "b.tif").string()})
                  .exit_code,
              0);
    browser_test::MakePhoto(photos_ / "c.png", "64x48");
    Open(3);
  }
  void Open(int items) {
    browser_.SetWindowPos(nullptr, 0, 0, 800, 600, SWP_NOZORDER);
    browser_.BrowseToPath(kp::Utf8ToWide(photos_.string()).c_str());
    ASSERT_TRUE(browser_test::WaitUntil([&] { return browser_.Folder().GetCounts().items == items; }, true));
  }
  // Runs the command over the files, answering its dialog or question with the button.
  void Run(UINT command, const std::vector<std::string>& files, int answer) {
    Select(files);
    // The answer is queued before the command is sent, because SendMessageW does not return while
    // the command's modal window is open.
    Steps({[answer] { ClickInActive(answer); }});
    ::SendMessageW(browser_.GetSafeHwnd(), WM_COMMAND, command, 0);
    kp::ui::null_host::PumpMessages();
  }
  // Stores the profile where the dialog of that key finds its last choice, so a test only has to
  // press a button in the dialog and never operates its profile list.
  void ChooseProfile(const wchar_t* key, const char* profile) {
    KbaSaveRegStringW(key, L"Profile", kp::Utf8ToWide((kProfiles / profile).string()).c_str(), 0);
  }

  fs::path photos_;
};

}  // namespace

TEST_F(BrowserProfileSignatureTest, AssignEmbedsTheProfileWithoutChangingAPixel) {
  const std::string pixels = Pixels(photos_ / "a.jpg");
  ChooseProfile(L"Dialogs\\AssignICC", "a98.icc");
  // Cancelling first shows that opening the dialog embeds nothing, and that the photo had no
  // profile description before the confirmed run adds one.
  Run(kAssign, {"a.jpg"}, IDCANCEL);
  EXPECT_EQ(ProfileTags(photos_ / "a.jpg").find("ProfileDescription"), std::string::npos) << "cancelled";
  Run(kAssign, {"a.jpg"}, IDOK);
  EXPECT_NE(ProfileTags(photos_ / "a.jpg").find("ProfileDescription"), std::string::npos)
      << ProfileTags(photos_ / "a.jpg");
  EXPECT_EQ(Pixels(photos_ / "a.jpg"), pixels);
}

TEST_F(BrowserProfileSignatureTest, ConvertEqualsTheReferenceToolWithinOne) {
  // Both files lie beside the photos folder and not in it, so the browser neither lists them nor
  // counts them as items.
  const fs::path original = root_ / "original.tif", reference = root_ / "reference.tif";
  // Both tools start from the same embedded profile.
  ASSERT_EQ(RunProgram("/usr/bin/exiftool", {"-q", "-overwrite_original", "-ICC_Profile<=" + (kProfiles / "srgb.icc").string(),
                                             (photos_ / "b.tif").string()})
                .exit_code,
            0);
  // Copied after the profile is embedded and before any command runs, so it serves both as the
  // reference tool's input and as the bytes the refused conversion must leave.
  fs::copy_file(photos_ / "b.tif", original);
  // Perceptual, the first intent of the list.
  const auto converted = RunProgram("/usr/bin/tificc", {"-t", "0", "-o", (kProfiles / "a98.icc").string(),
                                                        original.string(), reference.string()});
  ASSERT_EQ(converted.exit_code, 0) << converted.err;
  // A greyscale profile is refused before any file changes.
  ChooseProfile(L"Dialogs\\ConvertICC", "default_gray.icc");
  // Two windows are expected: the first click confirms the dialog with the greyscale profile, the
  // second closes the refusal that follows.
  Steps({[] { ClickInActive(IDOK); }, [] { ClickInActive(IDOK); }});
  Select({"b.tif"});
  ::SendMessageW(browser_.GetSafeHwnd(), WM_COMMAND, kConvert, 0);
  EXPECT_EQ(ReadFileBytes(photos_ / "b.tif"), ReadFileBytes(original));

  ChooseProfile(L"Dialogs\\ConvertICC", "a98.icc");
  Run(kConvert, {"b.tif"}, IDOK);
  const std::string ours = Pixels(photos_ / "b.tif"), theirs = Pixels(reference);
  ASSERT_EQ(ours.size(), theirs.size());
  // Guards the comparison below: had neither tool changed anything, the two results would agree
  // and the tolerance check would pass without a conversion.
  ASSERT_NE(ours, Pixels(original));
  int worst = 0;
  for (size_t i = 0; i < ours.size(); ++i) {
    // The casts matter where char is signed: the neighbouring values 0x7F and 0x80 would read as
    // 127 and -128 and differ by 255 where the real distance is 1.
    worst = std::max(worst, std::abs(static_cast<unsigned char>(ours[i]) - static_cast<unsigned char>(theirs[i])));
  }
  EXPECT_LE(worst, 1);
}

TEST_F(BrowserProfileSignatureTest, SignsWithTheChosenCertificateAndRemovesTheSignatures) {
  const fs::path pki = root_ / "pki";
  fs::create_directories(pki);
  const auto made = RunProgram("/bin/sh", {(kelvo::test::SourceDir() / "kba/metadata/tests/make_test_pki.sh").string(),
                                           pki.string()});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  // XDG_DATA_HOME must be set and must name a directory that belongs to the tests, since the kelvo
  // folder below it is deleted and built anew. With signer.p12 as the only file in its certs
  // folder, the certificate is looked up at index 0.
  const fs::path data = std::getenv("XDG_DATA_HOME");
  fs::remove_all(data / "kelvo");
  fs::create_directories(data / "kelvo" / "certs");
  fs::copy_file(pki / "signer.p12", data / "kelvo" / "certs" / "signer.p12");
  KimCertificateBuffer* buffer = KimDSCreateCertificateBuffer();
  KimDSEnumCertificates(nullptr, buffer);
  BYTE id[kKimCertificateIdSize];
  uint32_t length = 0;
  char name[kKimCertificateNameSize];
  ASSERT_EQ(KimDSGetCertificateListInfo(0, buffer, id, &length, name), 1);
  // The id, its length and the name are already in local variables, so the enumeration buffer can
  // be released before the certificate is made the chosen one.
  KimDSDeleteCertificateBuffer(buffer);
  ASSERT_EQ(KimDSSetCertificateInfo(id, static_cast<int>(length), name), 1);

  const std::string jpeg = ReadFileBytes(photos_ / "a.jpg"), png = ReadFileBytes(photos_ / "c.png");
  Run(kSign, {"a.jpg", "c.png"}, IDOK);  // the once-only warning
  // Starts at the value that stands for no signature; the check asks only that the call replaced
  // it, not which validity it reported.
  int32_t status = -1;
  KimDSIsValidSignature(kp::Utf8ToWide((photos_ / "a.jpg").string()).c_str(), status, nullptr, 0);
  EXPECT_NE(status, -1) << "a.jpg carries a signature";
  EXPECT_EQ(ReadFileBytes(photos_ / "c.png"), png) << "a PNG is passed over";

  Run(kRemove, {"a.jpg"}, IDNO);
  // After the answer No the file must still differ from its unsigned bytes. Only Yes brings those
  // back, and exactly, so signing and removing together leave no trace in the file.
  EXPECT_NE(ReadFileBytes(photos_ / "a.jpg"), jpeg);
  Run(kRemove, {"a.jpg"}, IDYES);
  EXPECT_EQ(ReadFileBytes(photos_ / "a.jpg"), jpeg);
}
