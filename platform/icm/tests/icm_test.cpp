// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/icm/icm.h"
#include "platform/win/global_memory.h"
#include "tests/support/colour_reference.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::CorporaDir;

fs::path CompactProfile(const char* name) { return CorporaDir() / "icc-compact" / "profiles" / name; }

// The size is given in bytes and includes the terminator. The PROFILE only points into wide, which
// therefore has to live until the call returns. The caller closes the handle.
HPROFILE OpenFile(const fs::path& path) {
  const std::wstring wide = path.wstring();
  PROFILE profile{PROFILE_FILENAME, const_cast<wchar_t*>(wide.c_str()),
                  static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t))};
  return OpenColorProfileW(&profile, PROFILE_READ, FILE_SHARE_READ_PROFILE, OPEN_EXISTING_PROFILE);
}

// A temporary string will do as the argument, because OpenColorProfileW copies the data before it
// returns.
HPROFILE OpenBytes(const std::string& bytes) {
  PROFILE profile{PROFILE_MEMBUFFER, const_cast<char*>(bytes.data()), static_cast<DWORD>(bytes.size())};
  return OpenColorProfileW(&profile, PROFILE_READ, FILE_SHARE_READ_PROFILE, OPEN_EXISTING_PROFILE);
}

// The braces zero the rest of the structure, so the file name is empty and the end points and
// gammas are 0. Tests that need those change the returned copy.
LOGCOLORSPACEW SRGBSource(LCSGAMUTMATCH intent = LCS_GM_IMAGES) {
  LOGCOLORSPACEW space{};
  space.lcsSignature = LCS_SIGNATURE;
  space.lcsVersion = 0x400;
  space.lcsSize = kLogColorSpaceWindowsSize;
  space.lcsCSType = LCS_sRGB;
  space.lcsIntent = intent;
  return space;
}

// A calibrated type together with a file name makes ProfileFromLogColorSpace read that file.
LOGCOLORSPACEW FileSource(const fs::path& path) {
  LOGCOLORSPACEW space = SRGBSource();
  space.lcsCSType = LCS_CALIBRATED_RGB;
  const std::wstring wide = path.wstring();
  // Copying at most MAX_PATH_ICM - 1 characters leaves the last one at the zero from SRGBSource,
  // so the name is terminated even when it is cut.
  wcsncpy(space.lcsFilename, wide.c_str(), MAX_PATH_ICM - 1);
  return space;
}

// The fixture is for tests that read profiles from the corpora. The suites at the end use plain
// TEST, as they need none of those files.
class IcmTest : public testing::Test {
 protected:
  void SetUp() override {
    KELVO_NEED_CORPORA();
  }
};

TEST_F(IcmTest, HeaderAndDescriptionOfAProfileFile) {
  HPROFILE profile = OpenFile(CompactProfile("sRGB-v4.icc"));
  ASSERT_NE(profile, nullptr);
  PROFILEHEADER header{};
  ASSERT_TRUE(GetColorProfileHeader(profile, &header));
  EXPECT_EQ(header.phClass, 0x6D6E7472u);           // mntr
  EXPECT_EQ(header.phDataColorSpace, 0x52474220u);  // "RGB "
  EXPECT_EQ(header.phSignature, 0x61637370u);       // acsp
  DWORD size = 0;
  // With no buffer the call reports FALSE yet still stores the length, so the FALSE here is the
  // expected answer to a size query.
  EXPECT_FALSE(GetColorProfileFromHandle(profile, nullptr, &size));
  // The two agree because opening trims the bytes to the size that the header states.
  EXPECT_EQ(size, header.phSize);
  std::vector<BYTE> bytes(size);
  ASSERT_TRUE(GetColorProfileFromHandle(profile, bytes.data(), &size));
  // Only the first size bytes of the file are compared, since a file may carry more than its
  // header states.
  EXPECT_EQ(kelvo::test::ReadFileBytes(CompactProfile("sRGB-v4.icc")).substr(0, size),
            std::string(bytes.begin(), bytes.end()));
  DWORD element = 0;
  EXPECT_FALSE(GetColorProfileElement(profile, kIccTagDescription, 0, &element, nullptr, nullptr));
  EXPECT_GT(element, 12u);
  std::vector<BYTE> tag(element);
  // element goes in as the capacity and still holds the length from the query above, so the buffer
  // fits exactly.
  ASSERT_TRUE(GetColorProfileElement(profile, kIccTagDescription, 0, &element, tag.data(), nullptr));
  // An element starts with its four-character type; version 4 profiles store descriptions as mluc.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(tag.data()), 4), "mluc");
  EXPECT_FALSE(GetColorProfileElement(profile, 0x6B54524Cu, 0, &element, tag.data(), nullptr));  // no kTRC
  EXPECT_TRUE(CloseColorProfile(profile));
}

TEST_F(IcmTest, RefusesWhatIsNoProfile) {
  std::string bytes = kelvo::test::ReadFileBytes(CompactProfile("sRGB-v4.icc"));
  // 100 bytes cannot hold the 128-byte ICC header, so the length test refuses them.
  EXPECT_EQ(OpenBytes(bytes.substr(0, 100)), nullptr);
  // The right length does not help: the first four bytes read as a stated size of 0x78787878,
  // about 2 billion, which is more than the buffer holds.
  EXPECT_EQ(OpenBytes(std::string(bytes.size(), 'x')), nullptr);
  bytes[0] = 0x7F;  // a size far beyond the data
  EXPECT_EQ(OpenBytes(bytes), nullptr);
  EXPECT_EQ(OpenFile(kelvo::test::TempRoot() / "missing.icc"), nullptr);
  // Any access other than PROFILE_READ is turned down before the data is looked at.
  PROFILE writable{PROFILE_MEMBUFFER, bytes.data(), static_cast<DWORD>(bytes.size())};
  EXPECT_EQ(OpenColorProfileW(&writable, PROFILE_READWRITE, 0, OPEN_EXISTING_PROFILE), nullptr);
}

// Rows of DIB pixels (blue, green, red) translated into another RGB space agree with the
// calculator within one unit, in both the 8-bit and the 16-bit forms, and rows padded
// with strides keep their padding.
TEST_F(IcmTest, TranslatesRowsAsTheReferenceCalculator) {
  const fs::path target = CompactProfile("ProPhoto-v4.icc");
  HPROFILE destination = OpenFile(target);
  ASSERT_NE(destination, nullptr);
  // The calculator takes red, green, blue; the pixel buffers below hold the reverse.
  const std::vector<std::vector<double>> colours = {{255, 0, 0}, {12, 200, 77}, {0, 0, 0}, {128, 128, 255}};
  const auto expected = kelvo::test::ReferenceColours(CompactProfile("sRGB-v4.icc").string(), target.string(), colours);
  ASSERT_EQ(expected.size(), colours.size());
  // The source is the same profile file that the calculator was given, not the built-in sRGB, so
  // that both sides start from identical data.
  LOGCOLORSPACEW source = FileSource(CompactProfile("sRGB-v4.icc"));
  HTRANSFORM transform = CreateColorTransformW(&source, destination, nullptr, BEST_MODE);
  ASSERT_NE(transform, nullptr);
  CloseColorProfile(destination);  // the transform keeps its own copy

  constexpr DWORD kStride = 16;  // two rows of two pixels, padded
  // Different fill values for input and output make it visible if padding is copied across or
  // overwritten.
  std::vector<BYTE> in(2 * kStride, 0xEE), out(2 * kStride, 0xAB);
  std::vector<uint16_t> in16(4 * 3), out16(4 * 3);
  for (size_t i = 0; i < colours.size(); ++i) {
    // Two pixels to a row: colour 3 is the second pixel of the second row and starts at byte 16 +
    // 3 = 19.
    BYTE* pixel = in.data() + (i / 2) * kStride + (i % 2) * 3;
    for (int c = 0; c < 3; ++c) {
      // The index 2 - c turns red, green, blue into blue, green, red; for {12, 200, 77} the bytes
      // are 77, 200, 12.
      pixel[c] = static_cast<BYTE>(colours[i][2 - c]);
      // A factor of 257 maps the 8-bit range exactly onto 16 bits: 255 becomes 65535. The check
      // below divides by the same number.
      in16[i * 3 + c] = static_cast<uint16_t>(colours[i][2 - c] * 257);
    }
  }
  ASSERT_TRUE(TranslateBitmapBits(transform, in.data(), BM_RGBTRIPLETS, 2, 2, kStride, out.data(), BM_RGBTRIPLETS,
                                  kStride, nullptr, 0));
  // The same four colours now form a single row of 4 * 6 = 24 bytes, which needs no padding.
  ASSERT_TRUE(TranslateBitmapBits(transform, in16.data(), BM_16b_RGB, 4, 1, 24, out16.data(), BM_16b_RGB, 24, nullptr,
                                  0));
  for (size_t i = 0; i < colours.size(); ++i) {
    const BYTE* pixel = out.data() + (i / 2) * kStride + (i % 2) * 3;
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(pixel[c], expected[i][2 - c], 1.0) << "colour " << i << " channel " << c;
      EXPECT_NEAR(out16[i * 3 + c] / 257.0, expected[i][2 - c], 1.0) << "16-bit colour " << i;
    }
  }
  // Byte 6 is the first one after the two 3-byte pixels of row 0.
  EXPECT_EQ(out[6], 0xAB);  // padding untouched
  EXPECT_TRUE(DeleteColorTransform(transform));
}

// Lab and CMYK buffers keep the byte orders of their names: a red DIB pixel gives the
// calculator's Lab of red, and CMYK quads store K, Y, M, C while KYMC quads store C, M, Y, K.
TEST_F(IcmTest, LabAndCmykByteOrders) {
  const fs::path cmyk = "/usr/share/color/icc/ghostscript/default_cmyk.icc";
  ASSERT_TRUE(fs::exists(cmyk)) << "the CMYK profile of the install script is missing";
  // The calculator's answers are the yardstick: Lab in its usual units, and ink in percent as C,
  // M, Y, K.
  const auto lab = kelvo::test::ReferenceColours("*sRGB", "*Lab", {{255, 0, 0}});
  const auto ink = kelvo::test::ReferenceColours("*sRGB", cmyk.string(), {{255, 0, 0}});
  ASSERT_EQ(lab.size(), 1u);
  ASSERT_EQ(ink.size(), 1u);

  LOGCOLORSPACEW source = SRGBSource();
  const std::string lab_bytes = kelvo::test::ReadFileBytes(CorporaDir() / "icc-profiles-free" / "LCMSLABI.ICM");
  HPROFILE lab_profile = OpenBytes(lab_bytes);
  ASSERT_NE(lab_profile, nullptr);
  HTRANSFORM to_lab = CreateColorTransformW(&source, lab_profile, nullptr, BEST_MODE);
  ASSERT_NE(to_lab, nullptr);
  // Pure red in DIB order, so the 255 comes last.
  const BYTE red[3] = {0, 0, 255};
  BYTE lab8[3] = {};
  uint16_t lab16[3] = {};
  // A stride of 0 asks for rows padded to four bytes, here 3 rounded up to 4. With a single row
  // the stride is never stepped over, so the 3-byte buffers are large enough.
  ASSERT_TRUE(TranslateBitmapBits(to_lab, const_cast<BYTE*>(red), BM_RGBTRIPLETS, 1, 1, 0, lab8, BM_LabTRIPLETS, 0,
                                  nullptr, 0));
  ASSERT_TRUE(TranslateBitmapBits(to_lab, const_cast<BYTE*>(red), BM_RGBTRIPLETS, 1, 1, 0, lab16, BM_16b_Lab, 0,
                                  nullptr, 0));
  // In 8 bits L runs from 0 to 255 for 0 to 100, while a and b are shifted by 128: an L of 50 is
  // 127.5 and a neutral a is 128.
  EXPECT_NEAR(lab8[0], lab[0][0] * 255 / 100, 1.0);
  EXPECT_NEAR(lab8[1], lab[0][1] + 128, 1.0);
  EXPECT_NEAR(lab8[2], lab[0][2] + 128, 1.0);
  EXPECT_NEAR(lab16[0] / 65280.0 * 100, lab[0][0], 0.05);  // version 2: 100 is 0xFF00
  // In 16 bits a and b take 256 steps per unit with the same shift, so 0x8000 is 128 - 128 = 0.
  // These values have passed through LabV4ToV2; without that step they would be in the version 4
  // scale.
  EXPECT_NEAR(lab16[1] / 256.0 - 128, lab[0][1], 0.05);
  EXPECT_NEAR(lab16[2] / 256.0 - 128, lab[0][2], 0.05);

  HPROFILE cmyk_profile = OpenFile(cmyk);
  ASSERT_NE(cmyk_profile, nullptr);
  HTRANSFORM to_cmyk = CreateColorTransformW(&source, cmyk_profile, nullptr, BEST_MODE);
  ASSERT_NE(to_cmyk, nullptr);
  BYTE quads[4] = {}, kymc[4] = {};
  ASSERT_TRUE(TranslateBitmapBits(to_cmyk, const_cast<BYTE*>(red), BM_RGBTRIPLETS, 1, 1, 0, quads, BM_CMYKQUADS, 0,
                                  nullptr, 0));
  ASSERT_TRUE(TranslateBitmapBits(to_cmyk, const_cast<BYTE*>(red), BM_RGBTRIPLETS, 1, 1, 0, kymc, BM_KYMCQUADS, 0,
                                  nullptr, 0));
  // kymc is in the calculator's own order and is compared with it directly, percent scaled to 255.
  // quads must be its mirror image, with K first. That comparison is exact because the two calls
  // differ only in the order in which channels are stored.
  for (int c = 0; c < 4; ++c) {
    EXPECT_NEAR(kymc[c], ink[0][c] * 255 / 100, 1.0) << "channel " << c;
    EXPECT_EQ(quads[c], kymc[3 - c]);
  }
  DeleteColorTransform(to_lab);
  DeleteColorTransform(to_cmyk);
  CloseColorProfile(lab_profile);
  CloseColorProfile(cmyk_profile);
}

TEST_F(IcmTest, RefusesUnknownFormatsAndStopsOnTheCallback) {
  HPROFILE destination = OpenFile(CompactProfile("Rec2020-v4.icc"));
  ASSERT_NE(destination, nullptr);
  LOGCOLORSPACEW source = SRGBSource();
  HTRANSFORM transform = CreateColorTransformW(&source, destination, nullptr, NORMAL_MODE);
  ASSERT_NE(transform, nullptr);
  // Room for four rows of 8 bytes, each two 3-byte pixels padded to a multiple of four. The output
  // starts at 0 so that a row which was never written can be told apart.
  std::vector<BYTE> in(4 * 8, 40), out(4 * 8, 0);
  // 0x77 matches no case in LookUpFormat, so the call fails before any transform is made.
  EXPECT_FALSE(TranslateBitmapBits(transform, in.data(), 0x77, 2, 2, 0, out.data(), BM_RGBTRIPLETS, 0, nullptr, 0));
  EXPECT_FALSE(TranslateBitmapBits(transform, in.data(), BM_RGBTRIPLETS, 2, 2, 0, out.data(), BM_GRAY, 0, nullptr, 0))
      << "an RGB destination profile cannot fill grey pixels";
  EXPECT_FALSE(TranslateBitmapBits(nullptr, in.data(), BM_RGBTRIPLETS, 2, 2, 0, out.data(), BM_RGBTRIPLETS, 0, nullptr,
                                   0));
  int rows = 0;
  // The callback gets the number of rows finished, counted from 1, and stores it through data. The
  // lambda captures nothing, as it has to convert to a plain function pointer.
  auto stop_after_first = [](ULONG done, ULONG, ULONG_PTR data) -> BOOL {
    *reinterpret_cast<int*>(data) = static_cast<int>(done);
    return FALSE;
  };
  // Passing a callback selects the row-by-row loop, and its FALSE ends the translation with FALSE
  // although row 0 is done.
  EXPECT_FALSE(TranslateBitmapBits(transform, in.data(), BM_RGBTRIPLETS, 2, 4, 8, out.data(), BM_RGBTRIPLETS, 8,
                                   stop_after_first, reinterpret_cast<ULONG_PTR>(&rows)));
  EXPECT_EQ(rows, 1);
  // A row is translated before the callback hears of it, so the first row is filled.
  EXPECT_NE(out[0], 0);
  EXPECT_EQ(out[8], 0);  // the second row was not reached
  DeleteColorTransform(transform);
  CloseColorProfile(destination);
}

// A logical colour space with sRGB's end points and gammas gives a display profile whose
// colorants are those end points; LCS_sRGB gives an sRGB profile.
TEST(IcmProfiles, MadeFromALogicalColourSpace) {
  LOGCOLORSPACEW space = SRGBSource();
  BYTE* bytes = nullptr;
  ASSERT_TRUE(CreateProfileFromLogColorSpaceW(&space, &bytes));
  // The call hands back no length, so it is read from the profile's first four bytes, most
  // significant first.
  const DWORD size = (DWORD{bytes[0]} << 24) | (bytes[1] << 16) | (bytes[2] << 8) | bytes[3];
  HPROFILE srgb = OpenBytes(std::string(reinterpret_cast<char*>(bytes), size));
  ASSERT_NE(srgb, nullptr);
  // The block can go at once: the string copied it, and the opened profile holds its own bytes.
  GlobalFree(bytes);
  PROFILEHEADER header{};
  GetColorProfileHeader(srgb, &header);
  EXPECT_EQ(header.phDataColorSpace, 0x52474220u);
  CloseColorProfile(srgb);

  // The file name is still empty from SRGBSource, so this type leads to the end points and gammas
  // and not to a file.
  space.lcsCSType = LCS_CALIBRATED_RGB;
  space.lcsEndpoints = {{0x1BE8815E, 0x0E3D3E4E, 0x00E3FFEF}, {0x18A63F9A, 0x2DE13F4A, 0x06367E41},
                        {0x0927FE4B, 0x03E10060, 0x2DB3BFB5}};
  space.lcsGammaRed = space.lcsGammaGreen = space.lcsGammaBlue = 0x00023333;
  ASSERT_TRUE(CreateProfileFromLogColorSpaceW(&space, &bytes));
  const DWORD calibrated_size = (DWORD{bytes[0]} << 24) | (bytes[1] << 16) | (bytes[2] << 8) | bytes[3];
  HPROFILE calibrated = OpenBytes(std::string(reinterpret_cast<char*>(bytes), calibrated_size));
  GlobalFree(bytes);
  ASSERT_NE(calibrated, nullptr);
  // An XYZ element with one triple is 20 bytes: type, reserved word, then X, Y and Z as 16.16
  // fixed-point numbers. X therefore starts at byte 8.
  BYTE colorant[20] = {};
  DWORD colorant_size = sizeof colorant;
  ASSERT_TRUE(GetColorProfileElement(calibrated, 0x7258595Au, 0, &colorant_size, colorant, nullptr));  // rXYZ
  const int32_t x = static_cast<int32_t>((DWORD{colorant[8]} << 24) | (colorant[9] << 16) | (colorant[10] << 8) |
                                         colorant[11]);
  // The red end point's X, 0x1BE8815E / 2^30, is 0.436066, stored as about 28578 / 65536. The
  // tolerance leaves room for rounding to steps of 1/65536.
  EXPECT_NEAR(x / 65536.0, 0.436066, 0.0001);
  CloseColorProfile(calibrated);
}

TEST(IcmFolders, ColourFolderStandardProfileAndDevices) {
  wchar_t folder[MAX_PATH_ICM] = {};
  // wchar_t has four bytes on Linux, so half of sizeof gives two bytes for each character the
  // array can hold.
  DWORD size = sizeof folder / 2;  // bytes of UTF-16
  ASSERT_TRUE(GetColorDirectoryW(nullptr, folder, &size));
  // XDG_DATA_HOME has to be set in the environment, as a path cannot be built from a null pointer.
  const fs::path expected = fs::path(std::getenv("XDG_DATA_HOME")) / "icc";
  EXPECT_EQ(fs::path(folder), expected);
  EXPECT_EQ(size, (expected.wstring().size() + 1) * 2);
  // Four bytes hold two UTF-16 units, too few for the path. The call must fail and report the same
  // size that the successful one did.
  DWORD tiny = 4;
  EXPECT_FALSE(GetColorDirectoryW(nullptr, folder, &tiny));
  EXPECT_EQ(tiny, size);

  // create_directories accepts a folder that already exists, but copy_file throws when its target
  // does, so the colour folder must start without an sRGB.icc.
  fs::create_directories(expected);
  // Any RGB profile does: the folder functions only find and copy the file.
  fs::copy_file("/usr/share/color/icc/ghostscript/default_rgb.icc", expected / "sRGB.icc");
  wchar_t standard[MAX_PATH_ICM] = {};
  size = sizeof standard / 2;
  ASSERT_TRUE(GetStandardColorSpaceProfileW(nullptr, kStandardSRGB, standard, &size));
  EXPECT_EQ(fs::path(standard), expected / "sRGB.icc");

  // The printer profile starts outside the colour folder, so that finding it there later shows the
  // installation copied it.
  const fs::path profile = kelvo::test::MakeTempDir("printer") / "printer.icc";
  fs::copy_file(expected / "sRGB.icc", profile);
  // An empty device name is refused, even with an existing profile.
  EXPECT_FALSE(AssociateColorProfileWithDeviceW(nullptr, profile.wstring().c_str(), L""));
  ASSERT_TRUE(InstallColorProfileW(nullptr, profile.wstring().c_str()));
  EXPECT_TRUE(fs::exists(expected / "printer.icc"));
  ASSERT_TRUE(AssociateColorProfileWithDeviceW(nullptr, profile.wstring().c_str(), L"Office printer"));
  // The association keeps the path as it was passed, not that of the installed copy.
  EXPECT_EQ(kp::AssociatedDeviceProfile(L"Office printer"), profile.wstring());
  // Naming a profile other than the associated one fails and leaves the association in place,
  // which the next call relies on.
  EXPECT_FALSE(DisassociateColorProfileFromDeviceW(nullptr, L"/elsewhere.icc", L"Office printer"));
  EXPECT_TRUE(DisassociateColorProfileFromDeviceW(nullptr, profile.wstring().c_str(), L"Office printer"));
  EXPECT_EQ(kp::AssociatedDeviceProfile(L"Office printer"), L"");
}

TEST(IcmFolders, MonitorProfileComesFromTheHost) {
  // This function counts characters, whereas the folder functions above count bytes.
  DWORD size = MAX_PATH_ICM;
  wchar_t name[MAX_PATH_ICM] = {};
  // Without a source there is no monitor profile, so no earlier test may leave one set.
  EXPECT_FALSE(GetICMProfileW(nullptr, &size, name));
  kp::SetMonitorProfileSource([](HDC) { return std::wstring(L"/cache/monitor.icc"); });
  size = 5;
  EXPECT_FALSE(GetICMProfileW(nullptr, &size, name));
  // The path has 18 characters and a terminator. The failed call leaves 19 in size, which is just
  // what the next call needs.
  EXPECT_EQ(size, 19u);
  ASSERT_TRUE(GetICMProfileW(nullptr, &size, name));
  EXPECT_STREQ(name, L"/cache/monitor.icc");
  // The source outlives this test unless it is cleared, and the first check above depends on its
  // absence.
  kp::SetMonitorProfileSource(nullptr);
}

}  // namespace
