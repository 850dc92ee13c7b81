// SPDX-License-Identifier: GPL-3.0-or-later
#include "kdrk/settings/settings_package.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kba/kim.h"
#include "kba/kim_image_ref.h"
#include "kba/kim_info.h"
#include "kba/kim_info_files.h"
#include "kba/kim_loading.h"
#include "kdrk/settings/param_lib.h"
#include "platform/win/text.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace kdrk {
namespace {

namespace fs = std::filesystem;

// Checks that a settings document can be taken out of a zip package, first from plain bytes and
// then from a raw photo that carries the package. Python's zipfile builds the packages, so the
// reader is tested against an independent writer. PackagedSettings returns the text of the member
// settings.xml, or nothing if the package is unusable. LoadFromPhoto goes one step further and
// puts the values into a record, where the saturation of 77 appears under id 8.
constexpr char kSettings[] = "\xEF\xBB\xBF<kdv:develop>\r\n<kdv:saturation>77</kdv:saturation>\r\n</kdv:develop>\r\n";

// A zip package made by Python's zipfile module from a short script.
std::string PythonZip(const std::string& script) {
  const fs::path dir = kelvo::test::MakeTempDir("zip");
  const fs::path out = dir / "package.zip";
  // The script runs between opening and closing the archive. close writes the central directory,
  // without which the zip is incomplete.
  const std::string program = "import zipfile, sys\nz = zipfile.ZipFile(sys.argv[1], 'w')\n" + script + "\nz.close()\n";
  kelvo::test::WriteFileBytes(dir / "make.py", program);
  const auto run = kelvo::test::RunProgram("/usr/bin/python3", {(dir / "make.py").string(), out.string()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  return kelvo::test::ReadFileBytes(out);
}

std::string SettingsLiteral() {
  std::string literal;
  // Writes each byte as a Python hex escape, so the byte order mark and line ends reach the script
  // unchanged: 0xEF gives the digits at 14 and 15, which is \xef. The loop variable is unsigned
  // because a negative char would index outside the digit string.
  for (const unsigned char c : std::string(kSettings)) literal += "\\x" + std::string(1, "0123456789abcdef"[c >> 4]) + "0123456789abcdef"[c & 15];
  return "b'" + literal + "'";
}

TEST(DevelopSettingsPackage, ReadsTheSettingsMemberOfAZip) {
  // Another member comes first, so the settings must be found by name and not by position. They
  // are deflated here, so unpacking is covered too.
  const std::string package = PythonZip("z.writestr('other.txt', b'x')\nz.writestr(zipfile.ZipInfo('settings.xml'), " +
                                        SettingsLiteral() + ", zipfile.ZIP_DEFLATED)");
  const auto settings = PackagedSettings(package);
  ASSERT_TRUE(settings);
  EXPECT_EQ(*settings, kSettings);
}

TEST(DevelopSettingsPackage, RefusesMissingDamagedAndOversizedMembers) {
  EXPECT_FALSE(PackagedSettings(PythonZip("z.writestr('history.dat', b'abc')")));
  // An empty member is refused just like a missing one.
  EXPECT_FALSE(PackagedSettings(PythonZip("z.writestr('settings.xml', b'')")));
  // The signature is right, but no archive follows it.
  EXPECT_FALSE(PackagedSettings("PK\x03\x04 not really a zip"));
  EXPECT_FALSE(PackagedSettings(""));

  // Stored uncompressed, so a changed byte of the member fails its checksum.
  std::string damaged = PythonZip("z.writestr('settings.xml', " + SettingsLiteral() + ")");
  const size_t at = damaged.find("saturation");
  ASSERT_NE(at, std::string::npos);
  damaged[at] = 'S';
  EXPECT_FALSE(PackagedSettings(damaged));

  // Two megabytes of zeros pack into a few kilobytes; their header states the true size.
  const std::string large = PythonZip("z.writestr(zipfile.ZipInfo('settings.xml'), bytes(2 << 20), zipfile.ZIP_DEFLATED)");
  EXPECT_LT(large.size(), 100000u);
  EXPECT_FALSE(PackagedSettings(large));

  // The same with the header's sizes lowered to 100 bytes: reading stops at the limit.
  std::string lying = large;
  // Two megabytes is 0x00200000, stored low byte first as 00 00 20 00. The length 4 is passed
  // explicitly because the pattern contains zero bytes and would otherwise end at the first. The
  // loop goes through the whole package, as a zip states sizes in more than one header.
  for (size_t pos = 0; (pos = lying.find("\x00\x00\x20\x00", pos, 4)) != std::string::npos; pos += 4) {
    lying.replace(pos, 4, std::string("\x64\x00\x00\x00", 4));
  }
  EXPECT_FALSE(PackagedSettings(lying));
}

using DevelopSettingsInPhoto = StartedCameraRawLibrary;

TEST_F(DevelopSettingsInPhoto, LoadsTheSettingsStoredInARawPhoto) {
  KELVO_NEED_CORPORA();
  const fs::path photo = kelvo::test::MakeTempDir("photo") / "chart.dng";
  // Works on a copy, because the test writes into the photo.
  fs::copy_file(kelvo::test::CorporaDir() / "raw-samples" / "colorchart.dng", photo);
  const std::wstring path = kp::Utf8ToWide(photo.string());

  CParamLib record;
  EXPECT_FALSE(record.LoadFromPhoto(path.c_str())) << "no settings stored yet";
  EXPECT_FALSE(record.LoadFromPhoto(L"/nonexistent/a.jpg"));

  const std::string package = PythonZip("z.writestr('settings.xml', " + SettingsLiteral() + ")");
  {
    // The inner block releases the image before the photo is loaded again below.
    const KimImageRef image(KimLoadImageFromFileW(path.c_str(), 0, 0, 0x100193, nullptr, nullptr, nullptr));
    ASSERT_TRUE(image);
    InfoItemDetails details{};
    details.id = 108;
    details.type = kInfoTypeBlock;
    // The package is binary and may contain zero bytes, so its length has to be given.
    details.size = static_cast<uint32_t>(package.size());
    ASSERT_TRUE(KimInfoSetDataValue(image.Get(), package.data(), &details));
    // Setting the value changes the loaded image; this call writes it to the photo, which
    // LoadFromPhoto opens by path.
    ASSERT_TRUE(KimInfoFlushW(image.Get(), path.c_str()));
  }
  ASSERT_TRUE(record.LoadFromPhoto(path.c_str()));
  EXPECT_EQ(record.GetValue(8), 77);
}

}  // namespace
}  // namespace kdrk
