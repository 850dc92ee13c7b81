// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <lcms2.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kba/kim/icm/builtin_profiles.h"
#include "kba/kim/icm/icm_settings.h"
#include "kba/kim/icm/icm_transforms.h"
#include "kba/kim/icm/profile_files.h"
#include "kba/kim/image_object.h"
#include "kba/kim_icm.h"
#include "kba/kim_metadata.h"
#include "kba/metadata/exif_data.h"
#include "tests/support/colour_reference.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::CorporaDir;

// Frees a profile that the library returns as a plain pointer, with its length written into a
// reference argument. It fits only memory made with new[]. It is filled where it is declared and
// not copied, since each copy would delete the same array.
struct Bytes {
  BYTE* data = nullptr;
  int size = 0;
  ~Bytes() { delete[] data; }
};

fs::path Compact(const char* name) { return CorporaDir() / "icc-compact" / "profiles" / name; }

std::string FileText(const fs::path& path) { return kelvo::test::ReadFileBytes(path); }

// A 24-bit image whose pixels (blue, green, red) are the colours, one row of them.
HIMAGE NewRowImage(const std::vector<std::vector<double>>& colours) {
  // The image is a single row, so the order in which rows are stored does not matter to the tests.
  HIMAGE image = KIMCreateImage(static_cast<int>(colours.size()), 1, 24);
  BYTE* bits = KIMGetBits(image);
  for (size_t i = 0; i < colours.size(); ++i) {
    // The index 2 - c turns a red, green, blue triple around: {20, 180, 90} is stored as 90, 180,
    // 20. The cast drops fractions, so callers pass whole numbers from 0 to 255.
    for (int c = 0; c < 3; ++c) bits[3 * i + c] = static_cast<BYTE>(colours[i][2 - c]);
  }
  return image;
}

// Reads as many pixels as there are expected colours, from the start of the first stored row, and
// turns each triple around as NewRowImage does. The tolerance of 1 leaves room for rounding to
// bytes. To check later pixels, a test first copies them into an image of their own.
void ExpectRowNear(HIMAGE image, const std::vector<std::vector<double>>& expected, double scale = 1.0) {
  const BYTE* bits = KIMGetBits(image);
  for (size_t i = 0; i < expected.size(); ++i) {
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(bits[3 * i + c], expected[i][2 - c] * scale, 1.0) << "pixel " << i << " channel " << c;
    }
  }
}

class ColourManagement : public testing::Test {
 protected:
  void SetUp() override {
    // The start comes before the corpora check because googletest runs TearDown even when SetUp
    // ends early, so each stop has its start.
    KimICMInitColorProfiles();
    KELVO_NEED_CORPORA();
  }
  void TearDown() override { KimICMDeInitColorProfiles(); }
};

// Copies for printing: in Adobe RGB (the calculator's colours through the same profile), and
// in the printer's space for printers that do not manage colour.
TEST_F(ColourManagement, ImagesPreparedForPrinting) {
  const std::vector<std::vector<double>> colours = {{255, 0, 0}, {20, 180, 90}, {128, 128, 128}};
  Bytes adobe;
  adobe.data = KimICMGetProfileAdobeRGB(adobe.size);
  ASSERT_NE(adobe.data, nullptr);
  // The reference calculator takes profiles by path, so the profile that exists only in memory
  // goes into a temporary file first.
  const fs::path adobe_file = kelvo::test::MakeTempDir("print") / "adobe.icc";
  kelvo::test::WriteFileBytes(adobe_file, std::string(reinterpret_cast<char*>(adobe.data), adobe.size));
  KimImageRef image(NewRowImage(colours));
  // The result is held apart from the source. The source is converted again further down, and that
  // result is compared with the same sRGB colours, so this call must leave the source's pixels
  // alone.
  KimImageRef print(KimICMGetImageForPrint(image.Get()));
  ASSERT_NE(print.Get(), 0u);
  ExpectRowNear(print.Get(), kelvo::test::ReferenceColours("*sRGB", adobe_file.string(), colours));
  int size = 0;
  EXPECT_NE(KimICMGetImageICCProfile(print.Get(), size), nullptr);

  // Starts at -1 so that the 0 expected below can only have been written by the call.
  int failed = -1;
  KimImageRef grey(KIMCreateImage(4, 1, 8));
  EXPECT_EQ(KimICMGetImageForPrintOutsideDC(grey.Get(), nullptr, failed), 0u);
  EXPECT_EQ(failed, 0) << "no printer profile: nothing to do, nothing failed";
  KimICMSetPrinterProfilePath(Compact("ProPhoto-v4.icc").wstring().c_str());
  // Once a printer profile is set, a 4-bit image gives no handle and sets failed to 1. The handle
  // is 0 in both cases, so a caller has to read failed to tell an error from nothing to do.
  KimImageRef nibbles(KIMCreateImage(4, 1, 4));
  EXPECT_EQ(KimICMGetImageForPrintOutsideDC(nibbles.Get(), nullptr, failed), 0u);
  EXPECT_EQ(failed, 1);
  KimImageRef printed(KimICMGetImageForPrintOutsideDC(image.Get(), nullptr, failed));
  ASSERT_NE(printed.Get(), 0u);
  EXPECT_EQ(failed, 0);
  ExpectRowNear(printed.Get(), kelvo::test::ReferenceColours("*sRGB", Compact("ProPhoto-v4.icc").string(), colours));
}

TEST(ColourSettings, DefaultsAndSetters) {
  KimICMInitColorProfiles();
  // XDG_DATA_HOME must be set when the tests run, because a path cannot be built from the null
  // pointer that getenv returns for a missing variable.
  const std::wstring folder = (fs::path(std::getenv("XDG_DATA_HOME")) / "icc").wstring();
  EXPECT_STREQ(KimICMGetMonitorProfilePath(), L"");
  EXPECT_EQ(std::wstring(KimICMGetCMYKOutProfilePath()), folder + L"/euroscalecoated.icc");
  // These five default to the folder with a closing slash and no file name, while the monitor path
  // is empty and the CMYK output path names a file.
  for (const wchar_t* path : {KimICMGetWorkingProfilePath(), KimICMGetCameraProfilePath(),
                              KimICMGetScannerProfilePath(), KimICMGetPrinterProfilePath(),
                              KimICMGetCMYKInProfilePath()}) {
    EXPECT_EQ(std::wstring(path), folder + L"/");
  }
  // The working path names just the folder here, so there is no profile to read. The call must
  // then also overwrite size with 0, not leave the -1.
  int size = -1;
  EXPECT_EQ(KimICMGetWorkingProfile(size), nullptr);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(KimICMGetIntent(), 4u);
  // Intent 3 is refused: the answer is 0 and 4 stays in force. Intent 8 is accepted, and its
  // answer of 4 is the value that was in force before the call.
  EXPECT_EQ(KimICMSetIntent(3), 0u);
  EXPECT_EQ(KimICMGetIntent(), 4u);
  EXPECT_EQ(KimICMSetIntent(8), 4u);
  EXPECT_EQ(KimICMGetUseICM(), 0);
  // The two switches are tied together: turning PIM on also turns colour management on, and
  // turning colour management off also turns PIM off.
  KimICMSetUsePIM(1);
  EXPECT_EQ(KimICMGetUseICM(), 1);
  KimICMSetUseICM(0);
  EXPECT_EQ(KimICMGetUsePIM(), 0);
  EXPECT_EQ(KimICMSetWorkingProfilePath(nullptr), 0);
  // An overlong path is accepted and cut: 300 characters give the answer 1 but only 258 are kept,
  // so the answer does not reveal the cut. A null path is refused with 0.
  EXPECT_EQ(KimICMSetWorkingProfilePath(std::wstring(300, L'a').c_str()), 1);
  EXPECT_EQ(std::wstring(KimICMGetWorkingProfilePath()).size(), 258u);
  KimICMDeInitColorProfiles();
}

// The folder size counts UTF-16 bytes, two to a character: the text is cut to the stated
// capacity and terminated, and the answer is the whole text's byte size.
TEST(ColourSettings, TheColourFolderFitsTheStatedCapacity) {
  const std::wstring folder = (fs::path(std::getenv("XDG_DATA_HOME")) / "icc").wstring();
  // The factor is a plain 2 and not sizeof(wchar_t), which is 4 on Linux. The terminator counts
  // too: a folder of 20 characters has a whole size of 42.
  const DWORD whole = static_cast<DWORD>((folder.size() + 1) * 2);
  std::vector<wchar_t> buffer(folder.size() + 1, L'x');
  DWORD size = whole;
  ASSERT_TRUE(KimICMGetColorDirectory(buffer.data(), &size));
  EXPECT_EQ(std::wstring(buffer.data()), folder);
  EXPECT_EQ(size, whole);
  std::vector<wchar_t> small(5, L'x');
  // Ten bytes are five characters: four of the text and the terminator. That exactly fills the
  // buffer, and size then comes back as the whole length, from which a caller can allocate a
  // larger one.
  size = 10;
  ASSERT_TRUE(KimICMGetColorDirectory(small.data(), &size));
  EXPECT_EQ(std::wstring(small.data()), folder.substr(0, 4));
  EXPECT_EQ(size, whole);
}

TEST_F(ColourManagement, ProfileFilesAndNames) {
  const fs::path folder = kelvo::test::MakeTempDir("profiles");
  const std::string srgb = FileText(Compact("sRGB-v2-micro.icc"));
  kelvo::test::WriteFileBytes(folder / "good.icc", srgb);
  // An ICC header takes 128 bytes and the tag count 4 more, so these 132 bytes hold a complete
  // header. The refusal has to come from comparing the size stated there with the length of the
  // file.
  kelvo::test::WriteFileBytes(folder / "short.icc", srgb.substr(0, 132));  // header says more
  kelvo::test::WriteFileBytes(folder / "wcs.cdmp", "<?XML version=\"1.0\"?><ColorDeviceModel/>");
  // The length is passed because the text begins with a zero byte and would otherwise count as
  // empty. Read as a big-endian number the four bytes give 4, the true file length, so comparing
  // sizes cannot refuse this file; a minimum length has to.
  kelvo::test::WriteFileBytes(folder / "tiny.icc", std::string("\0\0\0\4", 4));  // too short to be read
  Bytes good;
  good.data = KimICMLoadProfile((folder / "good.icc").wstring().c_str(), good.size);
  ASSERT_NE(good.data, nullptr);
  EXPECT_EQ(good.size, static_cast<int>(srgb.size()));
  int size = -1;
  EXPECT_EQ(KimICMLoadProfile((folder / "short.icc").wstring().c_str(), size), nullptr);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(KimICMLoadProfile((folder / "tiny.icc").wstring().c_str(), size), nullptr) << "its own size is right";
  EXPECT_EQ(KimICMLoadProfile((folder / "wcs.cdmp").wstring().c_str(), size), nullptr) << "no WCS converter here";
  EXPECT_EQ(KimICMLoadProfile(folder.wstring().c_str(), size), nullptr) << "a folder is no profile";
  EXPECT_EQ(KimICMIsColorProfile((folder / "good.icc").wstring().c_str()), 1);
  EXPECT_EQ(KimICMIsColorProfile((folder / "short.icc").wstring().c_str()), 0);
  // Being recognised and being loadable are separate answers: this file counts as a colour profile
  // although loading it gave null just above.
  EXPECT_EQ(KimICMIsColorProfile((folder / "wcs.cdmp").wstring().c_str()), 1);
  // The function gets no length, so it has to notice the XML text itself. Taken as a big-endian
  // size, the first four characters would give more than a billion bytes.
  EXPECT_EQ(KimICMGetProfileSize(reinterpret_cast<const BYTE*>("<?XML ver")), 0u);
  EXPECT_EQ(KimICMGetProfileClass((folder / "good.icc").wstring().c_str()), 0x6D6E7472u);
  EXPECT_EQ(KimICMGetProfileDataColorSpace(good.data), 0x52474220u);

  // Version 2 ('desc') and version 4 ('mluc') descriptions both read as text.
  const std::pair<const char*, const wchar_t*> names[] = {
      {"sRGB-v2-micro.icc", L"uRGB"}, {"sRGB-v4.icc", L"sRGB"}, {"sGrey-v4.icc", L"sGry"}};
  for (const auto& [name, description] : names) {
    // The name comes back as an array the caller must delete, hence the unique_ptr for arrays. The
    // two overloads, by path and by memory, have to agree on the same profile.
    std::unique_ptr<wchar_t[]> from_file(KimICMGetProfileName(Compact(name).wstring().c_str()));
    ASSERT_NE(from_file, nullptr) << name;
    EXPECT_STREQ(from_file.get(), description);
    const std::string bytes = FileText(Compact(name));
    std::unique_ptr<wchar_t[]> from_memory(KimICMGetProfileName(reinterpret_cast<const BYTE*>(bytes.data()), 0));
    ASSERT_NE(from_memory, nullptr);
    EXPECT_STREQ(from_memory.get(), description);
  }
}

TEST_F(ColourManagement, ImageColourFields) {
  KimImageRef a(KIMCreateImage(4, 4, 24)), b(KIMCreateImage(4, 4, 24));
  const std::string bytes = FileText(Compact("sRGB-v2-micro.icc"));
  auto* profile = reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()));
  // The number says which kind of colour space the image gets. Kind 3 is refused together with a
  // profile, kind 2 takes one, and kind 4, set further down without a profile, drops the one held.
  EXPECT_EQ(KimICMSetImageICCProfile(a.Get(), 3, profile, 0, 1), 0);
  KimICMSetImageICCProfile(a.Get(), 1, nullptr, 0, 0);
  KimICMSetImageICCProfile(b.Get(), 1, nullptr, 0, 0);
  EXPECT_EQ(KimICMProfileChanged(a.Get(), b.Get()), 0);
  // The size is given as 0, yet the image later reports the full length of the profile, so the
  // length is taken from the profile's own data.
  ASSERT_EQ(KimICMSetImageICCProfile(a.Get(), 2, profile, 0, 1), 1);
  EXPECT_EQ(KimICMProfileChanged(a.Get(), b.Get()), 1);
  // A transfer from an image to itself answers 0, and the profile must survive it, since the next
  // transfer copies it to b.
  EXPECT_EQ(KimICMTransferICMData(a.Get(), a.Get()), 0);
  ASSERT_EQ(KimICMTransferICMData(a.Get(), b.Get()), 1);
  EXPECT_EQ(KimICMProfileChanged(a.Get(), b.Get()), 0);
  int size = 0;
  // The second image must not point into the test's string: bytes is declared after the images and
  // so is destroyed before them.
  EXPECT_NE(KimICMGetImageICCProfile(b.Get(), size), profile);
  EXPECT_EQ(size, static_cast<int>(bytes.size()));
  ASSERT_EQ(KimICMSetImageICCProfile(b.Get(), 4, nullptr, 0, 0), 1);
  EXPECT_EQ(KimICMGetImageColorspace(b.Get()), 4u);
  EXPECT_EQ(KimICMGetImageICCProfile(b.Get(), size), nullptr);

  // Working space: an image without a profile is in it only while none is set.
  KimICMSetUseICM(1);
  KimImageRef plain(KIMCreateImage(2, 2, 24));
  EXPECT_EQ(KimICMIsImageInWorkingSpace(plain.Get()), 1);
  KimICMSetWorkingProfilePath(Compact("sRGB-v2-micro.icc").wstring().c_str());
  EXPECT_EQ(KimICMIsImageInWorkingSpace(plain.Get()), 0);
  // This image still holds the profile that is now the working one, so it counts as being in the
  // working space while the image without a profile no longer does.
  EXPECT_EQ(KimICMIsImageInWorkingSpace(a.Get()), 1);
  EXPECT_EQ(KimICMDoesFormatSupportICM(90), 1);
  EXPECT_EQ(KimICMDoesFormatSupportICM(40), 0);
}

// An image converted between profiles agrees with the reference calculator, and carries the
// destination profile afterwards; conversions that need nothing leave the pixels alone.
TEST_F(ColourManagement, ConvertsImagesAsTheReferenceCalculator) {
  const std::vector<std::vector<double>> colours = {{255, 0, 0}, {10, 200, 90}, {250, 250, 250}, {0, 0, 0}};
  const fs::path source = Compact("sRGB-v4.icc"), target = Compact("Rec2020-v4.icc");
  const auto expected = kelvo::test::ReferenceColours(source.string(), target.string(), colours);
  ASSERT_EQ(expected.size(), colours.size());
  const std::string source_bytes = FileText(source), target_bytes = FileText(target);
  const auto* from = reinterpret_cast<const BYTE*>(source_bytes.data());
  const auto* to = reinterpret_cast<const BYTE*>(target_bytes.data());

  KimImageRef image(NewRowImage(colours));
  // Source and destination are the same image, so the conversion happens in place.
  ASSERT_EQ(KimICMColorProfileImage(image.Get(), image.Get(), from, 0, to, 0, 1, 0), 1);
  ExpectRowNear(image.Get(), expected);
  int size = 0;
  const BYTE* tagged = KimICMGetImageICCProfile(image.Get(), size);
  ASSERT_NE(tagged, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(tagged), size), target_bytes);

  KimImageRef untouched(NewRowImage(colours));
  // Two missing profiles, or the same profile on both sides, count as success with nothing to do.
  // The answer is 1 as for a real conversion, so only the pixels show the difference.
  EXPECT_EQ(KimICMColorProfileImage(untouched.Get(), untouched.Get(), nullptr, 0, nullptr, 0, 1, 0), 1);
  EXPECT_EQ(KimICMColorProfileImage(untouched.Get(), untouched.Get(), from, 0, from, 0, 1, 0), 1);
  ExpectRowNear(untouched.Get(), colours);

  // Buffers in both orders of rows give the same pixels as the image conversion.
  std::vector<BYTE> in(KIMGetScanBytes(untouched.Get()) * 2), out(in.size());
  const int stride = KIMGetScanBytes(untouched.Get());
  std::memcpy(in.data() + stride, KIMGetBits(untouched.Get()), stride);
  // The pointer is at the second row of the buffer and the stride is negative, so a following row
  // would lie at the start of the buffer, still inside it. With a height of 1 only the row copied
  // above is read.
  sRGBImageBits4ICM src{in.data() + stride, 4, 1, -stride, 24, 2, from, 0};
  sRGBImageBits4ICM dst{out.data() + stride, 4, 1, -stride, 24, 0, nullptr, 0};
  ASSERT_EQ(KimICMColorProfileImageBits(&src, &dst, from, 0, to, 0, 1, 0), 1);
  // Four pixels of 3 bytes make 12. The comparison is exact, without the tolerance of 1, because
  // both entry points must give identical bytes for the same profiles.
  EXPECT_EQ(std::memcmp(out.data() + stride, KIMGetBits(image.Get()), 12), 0);

  // The working space only while colour management and converting are on.
  KimICMSetWorkingProfilePath(target.wstring().c_str());
  KimImageRef working(NewRowImage(colours));
  KimICMSetImageICCProfile(working.Get(), 2, const_cast<BYTE*>(from), 0, 1);
  // With the switches off the answer is 1 and the pixels stay. The same call after both switches
  // are on answers 1 as well, so each time the row is compared.
  EXPECT_EQ(KimICMConvertImageToSpace(working.Get(), KIM_ICM_TARGET_WORKING), 1);
  ExpectRowNear(working.Get(), colours);
  KimICMSetUseICM(1);
  KimICMSetConvertToWorkingSpace(1);
  ASSERT_EQ(KimICMConvertImageToSpace(working.Get(), KIM_ICM_TARGET_WORKING), 1);
  ExpectRowNear(working.Get(), expected);
  EXPECT_EQ(KimICMIsImageInWorkingSpace(working.Get()), 1);
  sRGBImageBits4ICM ycc{in.data(), 4, 1, stride, 24, KIM_ICM_YCBCR, nullptr, 0};
  KimICMSetUseICM(0);
  // Turning colour management off does not make every request a success: the working space request
  // above answered 1 without converting, while YCbCr to sRGB answers 0.
  EXPECT_EQ(KimICMConvertImageBitsToSpace(&ycc, &dst, KIM_ICM_TARGET_SRGB), 0);
}

// A red DIB pixel gives the calculator's Lab of red in 8 and 16 bits. The way back is held
// to the calculator's reading of the stored Lab values for colours inside the gamut (at a
// primary the steep start of the sRGB curve turns the last bit of Lab into several units).
TEST_F(ColourManagement, LabOfImagesAndBuffers) {
  const std::vector<std::vector<double>> colours = {{255, 0, 0}, {200, 120, 60}, {30, 60, 200}};
  const auto lab = kelvo::test::ReferenceColours("*sRGB", "*Lab", colours);
  ASSERT_EQ(lab.size(), 3u);
  KimImageRef image(NewRowImage(colours));
  // Three pixels need 9 of these 12 bytes. The filler shows whether the conversion pads its rows
  // to a multiple of four, as image rows are, and writes past the last triplet.
  std::vector<BYTE> lab8(3 * 4, 0xEE);
  std::vector<uint16_t> lab16(3 * 4, 0xEEEE);
  ASSERT_EQ(KimRGB2AdobeLab(image.Get(), lab8.data(), 24), 1);
  ASSERT_EQ(KimRGB2AdobeLab(image.Get(), lab16.data(), 48), 1);
  for (int i = 0; i < 3; ++i) {
    // In 8 bits, L from 0 to 100 is spread over 0 to 255, and a and b are shifted by 128, so a
    // neutral colour has 128 in both.
    EXPECT_NEAR(lab8[3 * i], lab[i][0] * 255 / 100, 1.0);
    EXPECT_NEAR(lab8[3 * i + 1], lab[i][1] + 128, 1.0);
    EXPECT_NEAR(lab8[3 * i + 2], lab[i][2] + 128, 1.0);
    // In 16 bits, an L of 100 is stored as 0xFF00, not 0xFFFF. The a and b values are in steps of
    // 1/256 with the same shift, so 0x8000 means 0.
    EXPECT_NEAR(lab16[3 * i] * 100.0 / 0xFF00, lab[i][0], 0.05);
    EXPECT_NEAR(lab16[3 * i + 1] / 256.0 - 128, lab[i][1], 0.05);
    EXPECT_NEAR(lab16[3 * i + 2] / 256.0 - 128, lab[i][2], 0.05);
  }
  EXPECT_EQ(lab8[9], 0xEE);  // the samples past the triplets are left alone

  const std::vector<std::vector<double>> inside(colours.begin() + 1, colours.end());
  KimImageRef back(KIMCreateImage(3, 1, 24));
  ASSERT_EQ(KimAdobeLab2RGB(lab16.data(), 48, back.Get(), nullptr, 0), 1);
  EXPECT_EQ(KimICMGetImageColorspace(back.Get()), KIM_ICM_SRGB);
  KimImageRef tail(KIMCreateImage(2, 1, 24));
  // Skips the 3 bytes of the red pixel and copies the other two pixels, because ExpectRowNear
  // starts at the first pixel of an image.
  std::memcpy(KIMGetBits(tail.Get()), KIMGetBits(back.Get()) + 3, 6);
  ExpectRowNear(tail.Get(), inside);

  // Images of Lab triplets.
  KimImageRef lab_image(KIMCreateImage(3, 1, 24)), rgb(KIMCreateImage(3, 1, 24));
  ASSERT_EQ(KimICMRGB2Lab(image.Get(), lab_image.Get(), nullptr), 1);
  EXPECT_EQ(std::memcmp(KIMGetBits(lab_image.Get()), lab8.data(), 9), 0);
  ASSERT_EQ(KimICMLab2RGB(lab_image.Get(), rgb.Get(), nullptr), 1);
  std::vector<std::vector<double>> stored;
  for (int i = 1; i < 3; ++i) {
    // The expected colours start from the stored bytes, not from the original colours, so the
    // rounding to 8-bit Lab does not count as an error of the way back. A stored 128 becomes 0
    // again for a and b.
    stored.push_back({lab8[3 * i] * 100 / 255.0, lab8[3 * i + 1] - 128.0, lab8[3 * i + 2] - 128.0});
  }
  std::memcpy(KIMGetBits(tail.Get()), KIMGetBits(rgb.Get()) + 3, 6);
  ExpectRowNear(tail.Get(), kelvo::test::ReferenceColours("*Lab", "*sRGB", stored));

  // The identity profile lives in one temporary file until the stop, and is remade when lost.
  Bytes first, second;
  first.data = KimICMGetLabProfileData(first.size);
  const std::wstring file = KimICMLabIdentityFile();
  ASSERT_FALSE(file.empty());
  second.data = KimICMGetLabProfileData(second.size);
  EXPECT_EQ(KimICMLabIdentityFile(), file);
  // Deleting the file behind the library's back must not break the next request. The name is asked
  // for again afterwards, since the remade file need not have the old one.
  fs::remove(fs::path(file));
  Bytes third;
  third.data = KimICMGetLabProfileData(third.size);
  ASSERT_NE(third.data, nullptr);
  EXPECT_TRUE(fs::exists(fs::path(KimICMLabIdentityFile())));
  // Stops early so that the removal of the file can be checked. TearDown stops a second time, so
  // KimICMDeInitColorProfiles has to bear repeated calls.
  KimICMDeInitColorProfiles();
  EXPECT_FALSE(fs::exists(fs::path(file)));
}

TEST_F(ColourManagement, CmykWithAndWithoutProfiles) {
  KimImageRef image(NewRowImage({{255, 0, 0}, {255, 255, 255}}));
  BYTE plain[8] = {};
  ASSERT_EQ(KimRGB2CMYK(image.Get(), plain, nullptr, 0, 1), 1);
  EXPECT_EQ(std::vector<BYTE>(plain, plain + 8), (std::vector<BYTE>{0, 255, 255, 0, 0, 0, 0, 0}));
  // Without a profile, inks are subtracted from 255. Cyan 200 and black 100 leave red at 255 - 200
  // - 100 = -45, which becomes 0, while green and blue lose only the black and become 155.
  const BYTE ink[8] = {200, 0, 0, 100, 0, 0, 0, 0};
  KimImageRef from_ink(KIMCreateImage(2, 1, 24));
  ASSERT_EQ(KimCMYK2RGB(ink, 1, from_ink.Get(), nullptr, 0), 1);
  ExpectRowNear(from_ink.Get(), {{0, 155, 155}, {255, 255, 255}});

  const fs::path cmyk = "/usr/share/color/icc/ghostscript/default_cmyk.icc";
  ASSERT_TRUE(fs::exists(cmyk)) << "the CMYK profile of the install script is missing";
  const std::string bytes = FileText(cmyk);
  const auto* profile = reinterpret_cast<const BYTE*>(bytes.data());
  const auto expected = kelvo::test::ReferenceColours("*sRGB", cmyk.string(), {{255, 0, 0}, {255, 255, 255}});
  ASSERT_EQ(expected.size(), 2u);
  BYTE kymc[8] = {};
  ASSERT_EQ(KimRGB2CMYK(image.Get(), kymc, profile, 0, 1), 1);
  // The calculator gives inks in percent, so 100 becomes 255. With the last argument 1 the bytes
  // run cyan, magenta, yellow, black, the calculator's own order, and need no rearranging.
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(kymc[i], expected[i / 4][i % 4] * 2.55, 1.0) << i;
  const auto rgb = kelvo::test::ReferenceColours(cmyk.string(), "*sRGB", {{0, 100, 100, 0}, {40, 10, 0, 20}});
  KimImageRef converted(KIMCreateImage(2, 1, 24));
  // The second colour, 40, 10, 0 and 20 percent, becomes 102, 26, 0, 51 in the order cyan,
  // magenta, yellow, black, which goes with the argument 1 in the call.
  const BYTE first_kymc[8] = {0, 255, 255, 0, 102, 26, 0, 51};
  ASSERT_EQ(KimCMYK2RGB(first_kymc, 1, converted.Get(), profile, 0), 1);
  ExpectRowNear(converted.Get(), rgb);
  KimImageRef reversed(KIMCreateImage(2, 1, 24));
  // With 0 in place of 1 the same inks are read from black to cyan, hence 51, 0, 26, 102. Only
  // this second pixel is compared below, because the first reads the same in both directions and
  // says nothing about the order.
  const BYTE second_cmyk[8] = {0, 255, 255, 0, 51, 0, 26, 102};
  ASSERT_EQ(KimCMYK2RGB(second_cmyk, 0, reversed.Get(), profile, 0), 1);
  EXPECT_EQ(std::memcmp(KIMGetBits(reversed.Get()) + 3, KIMGetBits(converted.Get()) + 3, 3), 0);
}

TEST(ColourSlices, SplitAsPlannedAndSameBytesAsOneCall) {
  struct Case {
    DWORD width, height;
    int processors;
    std::vector<DWORD> rows;
  };
  // A width of 399 stays in one slice however many rows there are, while 400 is split. 400 rows on
  // 8 processors make four slices of 100, not eight of 50. Rows left over go to the end: 1003 on 3
  // gives 334, 334, 335.
  const Case cases[] = {{399, 2000, 8, {2000}}, {400, 400, 8, {100, 100, 100, 100}},
                        {400, 1003, 3, {334, 334, 335}}, {800, 800, 1, {800}}, {400, 401, 2, {200, 201}}};
  for (const Case& c : cases) {
    std::vector<DWORD> rows;
    DWORD next = 0;
    for (const KimICMSlice& slice : KimICMPlanSlices(c.width, c.height, c.processors)) {
      // Each slice must begin where the one before it ended, so that no row is converted twice or
      // left out.
      EXPECT_EQ(slice.first_row, next);
      next += slice.rows;
      rows.push_back(slice.rows);
    }
    EXPECT_EQ(rows, c.rows) << c.width << " x " << c.height << " on " << c.processors;
  }
  HPROFILE lab = KimICMOpenLabProfile();
  ASSERT_NE(lab, nullptr);
  LOGCOLORSPACEW space{};
  space.lcsCSType = LCS_sRGB;
  space.lcsIntent = LCS_GM_IMAGES;
  HTRANSFORM transform = CreateColorTransformW(&space, lab, nullptr, BEST_MODE);
  ASSERT_NE(transform, nullptr);
  // A row takes 401 * 3 = 1203 bytes, and one more makes it a multiple of four. The width is past
  // the 400 at which the plan above begins to split, and 403 rows do not divide evenly by 4.
  constexpr DWORD kWidth = 401, kHeight = 403, kStride = kWidth * 3 + 1;
  std::vector<BYTE> in(kStride * kHeight), one(in.size()), split(in.size());
  // The i / 7 term keeps the pattern from simply repeating every 256 bytes, so a slice read from
  // or written to the wrong row shows up in the comparison.
  for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<BYTE>(i * 31 + i / 7);
  ASSERT_TRUE(TranslateBitmapBits(transform, in.data(), BM_RGBTRIPLETS, kWidth, kHeight, kStride, one.data(),
                                  BM_LabTRIPLETS, kStride, nullptr, 0));
  ASSERT_TRUE(KimICMTranslateBitmapBitsOn(4, transform, in.data(), BM_RGBTRIPLETS, kWidth, kHeight, kStride,
                                          split.data(), BM_LabTRIPLETS, kStride, nullptr, 0));
  // The whole buffers are compared, with the padding byte of each row. Both start as zeros, so a
  // padding byte written by only one of the calls would show.
  EXPECT_EQ(one, split);
  DeleteColorTransform(transform);
  CloseColorProfile(lab);
  KimICMDeInitColorProfiles();
}

ExifEntry Rationals(uint16_t tag, std::vector<uint32_t> values) {
  // Each rational is a numerator followed by its denominator, so the count is half the values: the
  // 12 numbers of the primaries make 6 entries.
  return ExifEntry(tag, kExifTypeRational, static_cast<uint32_t>(values.size() / 2), values.data());
}

ExifEntry Ascii(uint16_t tag, const std::string& text) {
  // An EXIF text counts its terminating zero, so "Canon" has a count of 6.
  return ExifEntry(tag, kExifTypeAscii, static_cast<uint32_t>(text.size() + 1), text.c_str());
}

std::string Description(const BYTE* profile) {
  std::unique_ptr<wchar_t[]> name(KimICMGetProfileName(profile, 0));
  // Each wide character is narrowed by itself, which suits only plain ASCII names. A profile
  // without a name gives an empty string, so a comparison fails instead of reading through null.
  return name ? std::string(name.get(), name.get() + wcslen(name.get())) : std::string();
}

// The tone curve of a profile as its single 8.8 gamma entry, or 0.
int CurveEntry(const BYTE* profile) {
  PROFILE memory{PROFILE_MEMBUFFER, const_cast<BYTE*>(profile), KimICMGetProfileSize(profile)};
  HPROFILE handle = OpenColorProfileW(&memory, PROFILE_READ, 0, 0);
  BYTE curve[16] = {};
  DWORD size = sizeof curve;
  const bool read = handle && GetColorProfileElement(handle, 0x72545243u, 0, &size, curve, nullptr);  // rTRC
  if (handle) CloseColorProfile(handle);
  // A curve element has 12 bytes of signature, reserved space and entry count, then 2 bytes an
  // entry, so 14 bytes mean exactly one entry. It is big-endian with 8 fraction bits: 0x0233 is
  // 563 / 256, about 2.2.
  return read && size == 14 ? (curve[12] << 8 | curve[13]) : 0;
}

TEST(ColourFromExif, ChromaticitiesWhitePointAndGamma) {
  const std::vector<uint32_t> adobe = {64, 100, 33, 100, 21, 100, 71, 100, 15, 100, 6, 100};
  const std::vector<uint32_t> srgb = {64, 100, 33, 100, 30, 100, 60, 100, 15, 100, 6, 100};
  const std::vector<uint32_t> white = {3127, 10000, 3290, 10000};
  struct Case {
    const char* name;
    std::vector<uint32_t> primaries;
    const char* make;
    std::vector<uint32_t> gamma;
    std::string description;
    int curve;
  };
  // The Adobe primaries decide the name even when a make is present; other primaries take the
  // make. Without a usable gamma the curve is 0x0233, and a denominator of 0 counts as unusable.
  // 9/5 * 256 is 460.8, cut to 460, which is 0x01CC.
  const Case cases[] = {
      {"Adobe primaries", adobe, nullptr, {}, "Adobe RGB", 0x0233},
      {"Adobe primaries with a make", adobe, "Canon", {}, "Adobe RGB", 0x0233},
      {"other primaries with a make", srgb, "Canon", {}, "Canon RGB", 0x0233},
      {"gamma 9/5", srgb, "Canon", {9, 5}, "Canon RGB", 0x01CC},
      {"malformed gamma counts as absent", srgb, "Canon", {9, 0}, "Canon RGB", 0x0233},
  };
  for (const Case& c : cases) {
    CExifData exif;
    exif.SetEntry(Rationals(319, c.primaries));
    exif.SetEntry(Rationals(318, white));
    if (c.make) exif.SetEntry(Ascii(271, c.make));
    if (!c.gamma.empty()) {
      // The Gamma tag lives in the EXIF sub-directory.
      const uint32_t zero = 0;
      // The value of the pointer entry can stay 0 because the sub-directory is attached to it in
      // memory through sub.
      ExifEntry pointer(kExifTagExifIFD, kExifTypeLong, 1, &zero);
      pointer.sub = std::make_unique<CVirtualIFD>();
      pointer.sub->Set(Rationals(42240, c.gamma));
      exif.main().Set(std::move(pointer));
    }
    Bytes profile;
    profile.data = KimICMCreateProfileFromExif(&exif, profile.size, 1);
    ASSERT_NE(profile.data, nullptr) << c.name;
    EXPECT_EQ(Description(profile.data), c.description) << c.name;
    EXPECT_EQ(CurveEntry(profile.data), c.curve) << c.name;
    EXPECT_FALSE(exif.HasTag(319) || exif.HasTag(318) || exif.HasTag(42240)) << c.name;
  }
  CExifData zero;
  // These fractions are well formed, unlike a gamma of 9/0, but they put the three primaries on
  // one point. They span no gamut, so no profile can be computed from them.
  zero.SetEntry(Rationals(319, {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}));
  zero.SetEntry(Rationals(318, white));
  EXPECT_EQ(KimICMGetColorProfileFromExif(&zero, 1), nullptr);
  EXPECT_TRUE(zero.HasTag(319)) << "tags stay when no profile was made";
}

TEST(ColourBuiltIns, AdobeRGBIsTheStandardOne) {
  KimICMInitColorProfiles();
  Bytes adobe;
  adobe.data = KimICMGetProfileAdobeRGB(adobe.size);
  ASSERT_NE(adobe.data, nullptr);
  cmsHPROFILE profile = cmsOpenProfileFromMem(adobe.data, adobe.size);
  ASSERT_NE(profile, nullptr);
  // In a matrix profile the red, green and blue colorants add up to the white of the connection
  // space, which is D50: 0.9642, 1, 0.8249. A sum near it shows that the primaries were adapted
  // from the profile's own white.
  cmsCIEXYZ white{0, 0, 0};
  for (cmsTagSignature tag : {cmsSigRedColorantTag, cmsSigGreenColorantTag, cmsSigBlueColorantTag}) {
    const auto* colorant = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, tag));
    ASSERT_NE(colorant, nullptr);
    white.X += colorant->X;
    white.Y += colorant->Y;
    white.Z += colorant->Z;
  }
  EXPECT_NEAR(white.X, 0.9642, 0.002);
  EXPECT_NEAR(white.Y, 1.0, 0.002);
  EXPECT_NEAR(white.Z, 0.8249, 0.002);
  cmsCloseProfile(profile);
  Bytes srgb;
  srgb.data = KimICMGetProfilesRGB(srgb.size);
  ASSERT_NE(srgb.data, nullptr);
  EXPECT_EQ(KimICMGetProfileDataColorSpace(srgb.data), 0x52474220u);
  KimICMDeInitColorProfiles();
}

}  // namespace

namespace {

TEST(ColourFileHelpers, PrintImageMatchingDataIsRemoved) {
  KimImageRef image(KIMCreateImage(2, 2, 24));
  ASSERT_TRUE(KimCreateSpecialDataSection(image.Get(), 90));
  const std::string other = "Other data", pim = "EPPIM data", second = "eppim again";
  // The three blocks share one marker, so only their text can decide which goes. The unrelated
  // block comes first, which shows that the search passes over it.
  for (const auto& [marker, text] : {std::pair{0xE6u, &other}, std::pair{0xE6u, &pim}, std::pair{0xE6u, &second}}) {
    const KimSpecialDataRecord block{marker, static_cast<uint32_t>(text->size()),
                                     reinterpret_cast<const BYTE*>(text->data())};
    ASSERT_TRUE(KimAddSpecialData(image.Get(), &block));
  }
  // The object is on the heap because it is handed to the image below; the test keeps the pointer
  // to look at the tags after the removal.
  auto* exif = new CExifData();
  const uint8_t data[4] = {'P', 'r', 'I', 'M'};
  exif->SetEntry(ExifEntry(50341, kExifTypeUndefined, 4, data));
  KimImageLock(image.Get(), kKimLockWrite)->exif_data = exif;
  EXPECT_EQ(KimICMRemovePIMData(0), 0);
  EXPECT_EQ(KimICMRemovePIMData(image.Get()), 1);
  EXPECT_FALSE(exif->HasTag(50341));
  std::vector<std::string> left;
  // A position of 0 ends the walk. The blocks carry a length and no terminator, so the text is
  // built from both.
  for (uint32_t at = KimGetSpecialDataPosFirst(image.Get()); at; at = KimGetSpecialDataPosNext(image.Get(), at)) {
    KimSpecialDataRecord block{};
    KimGetSpecialDataAt(image.Get(), at, &block);
    left.emplace_back(reinterpret_cast<const char*>(block.data), block.length);
  }
  EXPECT_EQ(left, (std::vector<std::string>{other, second})) << "only the first such block goes";
}

// Every vector unit this processor runs gives the pixel-by-pixel exchange, from one row into
// another and in place, for rows of every length around the vector widths (whole vectors and
// the rest), writing nothing past the row.
template <size_t kSampleBytes>
void ExpectEveryUnitExchangesTheOuterSamples(void (*swap)(const BYTE*, BYTE*, unsigned)) {
  constexpr size_t kPixel = 3 * kSampleBytes;
  // Room for the longest row, 200 pixels, and 8 bytes more, in which a write past the end would
  // show.
  std::vector<BYTE> in(kPixel * 200 + 8);
  for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<BYTE>(i * 37 + 11);
  for (const int64_t target : hwy::SupportedAndGeneratedTargets()) {
    // Restricts Highway's dispatch to one target at a time, so that slower units are tested too on
    // a processor that would pick a faster one. The 0 after the loop gives the choice back to
    // detection.
    hwy::SetSupportedTargetsForTest(target);
    for (unsigned pixels = 0; pixels <= 200; ++pixels) {
      std::vector<BYTE> expected = in;
      for (size_t at = 0; at < pixels * kPixel; at += kPixel) {
        // Both copies read from the untouched input, so the second does not pick up what the first
        // has just written. The middle sample and the bytes after the row keep their input values.
        std::memcpy(&expected[at], &in[at + 2 * kSampleBytes], kSampleBytes);
        std::memcpy(&expected[at + 2 * kSampleBytes], &in[at], kSampleBytes);
      }
      // Both buffers start as the input, so comparing them whole also covers the bytes after the
      // row. With 0 pixels nothing may change.
      std::vector<BYTE> apart = in, in_place = in;
      swap(in.data(), apart.data(), pixels);
      swap(in_place.data(), in_place.data(), pixels);
      ASSERT_EQ(apart, expected) << hwy::TargetName(target) << ", " << pixels << " pixels apart";
      ASSERT_EQ(in_place, expected) << hwy::TargetName(target) << ", " << pixels << " pixels in place";
    }
  }
  hwy::SetSupportedTargetsForTest(0);
}

TEST(ColourFileHelpers, RedAndBlueAreExchangedOnEveryVectorUnit) {
  // The template argument is the bytes in a sample and must suit the function: 1 for pixels of 3
  // bytes, 2 for pixels of 6.
  ExpectEveryUnitExchangesTheOuterSamples<1>(KimSwapRedBlue);
  ExpectEveryUnitExchangesTheOuterSamples<2>(KimSwapRedBlue48);
}

}  // namespace
