// SPDX-License-Identifier: GPL-3.0-or-later
#include "kdrk/develop/dng_conversion.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "kdrk/develop/dng_engine.h"
#include "kdrk/settings/temp_files.h"
#include "platform/win/module.h"
#include "platform/win/text.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace kdrk {
namespace {

namespace fs = std::filesystem;

fs::path Chart() { return kelvo::test::CorporaDir() / "raw-samples" / "colorchart.dng"; }

// The chart's sensor data under a camera RAW name: the support library reads it by content.
fs::path ChartAsRaw(const fs::path& folder) {
  const fs::path raw = folder / "chart.nef";
  fs::copy_file(Chart(), raw, fs::copy_options::overwrite_existing);
  return raw;
}

std::string Tool(const std::string& program, const std::vector<std::string>& args) {
  const auto run = kelvo::test::RunProgram(fs::path("/usr/bin") / program, args);
  EXPECT_EQ(run.exit_code, 0) << program << ": " << run.err;
  return run.out;
}

mode_t ModeOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 0777;
}

// A stand-in outside converter: it records its arguments and working folder beside itself
// and, when `writes`, copies its input (the last argument) to the output it was given.
fs::path WriteConverter(const fs::path& folder, bool writes) {
  const fs::path script = folder / (writes ? "writes.sh" : "silent.sh");
  std::string text = "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\npwd > \"$0.pwd\"\n";
  if (writes) text += "for last; do :; done\ncp \"$last\" \"$5/$7\"\n";
  kelvo::test::WriteFileBytes(script, text);
  fs::permissions(script, fs::perms::owner_all);
  return script;
}

// The chart made a four-colour sensor: its filter pattern takes a fourth colour, which the
// plane colours (written over the unique camera model, whose entry sorts just before) name.
fs::path FourColourRaw(const fs::path& folder) {
  std::string bytes = kelvo::test::ReadFileBytes(Chart());
  auto u16 = [&](size_t at) { return static_cast<uint16_t>(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8); };
  const size_t directory = uint8_t(bytes[4]) | uint8_t(bytes[5]) << 8 | uint8_t(bytes[6]) << 16;
  for (size_t entry = directory + 2; entry < directory + 2 + 12u * u16(directory); entry += 12) {
    if (u16(entry) == 0x828E) bytes.replace(entry + 8, 4, std::string("\0\1\3\2", 4));
    if (u16(entry) == 0xC614) bytes.replace(entry, 12, std::string("\x16\xC6\1\0\4\0\0\0\0\1\2\3", 12));
  }
  const fs::path raw = folder / "four.nef";
  kelvo::test::WriteFileBytes(raw, bytes);
  return raw;
}

using DngConversion = StartedCameraRawLibrary;

// The library's DNG: in the private folder, this user's only, a DNG that other readers take
// for the chart, and a name never given out again.
TEST_F(DngConversion, TheLibraryConvertsIntoThePrivateFolder) {
  KELVO_NEED_CORPORA();
  const fs::path raw = ChartAsRaw(kelvo::test::MakeTempDir("raw"));
  std::wstring out = L"stale";
  ASSERT_TRUE(ConvertToDng(raw.wstring().c_str(), out, nullptr, FALSE));
  const fs::path dng = kp::WideToUtf8(out);
  const fs::path folder = kp::WideToUtf8(PrivateTempFolder());
  EXPECT_EQ(dng.parent_path(), folder.parent_path());
  EXPECT_EQ(dng.filename().string().substr(0, 3), "kim");
  EXPECT_EQ(ModeOf(folder), 0700u);
  EXPECT_EQ(ModeOf(dng), 0600u);
  EXPECT_EQ(Tool("exiftool", {"-s3", "-FileType", "-Model", dng.string()}), "DNG\nCanon EOS Kiss X4\n");
  const std::string identified = Tool("raw-identify", {"-v", dng.string()});
  EXPECT_NE(identified.find("Image size:  1734 x 1156"), std::string::npos) << identified;
  // LibRaw's own program develops it (at half size) into a picture ImageMagick reads.
  Tool("dcraw_emu", {"-w", "-h", dng.string()});
  const fs::path developed = dng.string() + ".ppm";
  EXPECT_EQ(kelvo::test::RunProgram("/usr/bin/identify", {"-format", "%w %h", developed.string()}).out, "867 578");
  fs::remove(developed);

  CDNGEngine engine;
  ASSERT_TRUE(engine.Open(raw.wstring().c_str(), out.c_str()));
  EXPECT_EQ(std::wstring(engine.GetDngPath()), out);
  engine.Close();
  EXPECT_TRUE(fs::exists(dng)) << "a DNG handed to an engine stays its giver's";

  fs::remove(dng);
  std::wstring again;
  ASSERT_TRUE(ConvertToDng(raw.wstring().c_str(), again, L"", FALSE));
  EXPECT_NE(again, out) << "a deleted name is not drawn again";
  fs::remove(kp::WideToUtf8(again));
}

// A DNG needs no conversion; what cannot be converted fails and leaves nothing behind,
// a decompressed RWZ (its library is never present here) included.
TEST_F(DngConversion, DngsPassAndFailuresLeaveNoFiles) {
  KELVO_NEED_CORPORA();
  const fs::path folder = kelvo::test::MakeTempDir("inputs");
  std::wstring out = L"stale";
  EXPECT_TRUE(ConvertToDng(Chart().wstring().c_str(), out, nullptr, FALSE));
  EXPECT_EQ(out, L"");
  kelvo::test::WriteFileBytes(folder / "not.nef", "no sensor data here");
  kelvo::test::WriteFileBytes(folder / "photo.nef.rwz", "compressed");
  const fs::path private_folder = kp::WideToUtf8(PrivateTempFolder());
  auto listing = [&private_folder] {
    std::string names;
    for (const auto& entry : fs::directory_iterator(private_folder)) names += entry.path().filename().string() + " ";
    return names;
  };
  const std::string before = listing();
  for (const fs::path& input : {folder / "missing.nef", folder / "not.nef", folder / "photo.nef.rwz"}) {
    EXPECT_FALSE(ConvertToDng(input.wstring().c_str(), out, nullptr, FALSE)) << input;
    EXPECT_EQ(out, L"") << input;
    EXPECT_EQ(listing(), before) << input;
  }
  EXPECT_FALSE(ConvertToDng(nullptr, out, nullptr, FALSE));
}

// The outside converter gets its arguments one by one (blanks in paths stay inside one),
// runs in the program's folder, and is followed by the library when it writes nothing.
TEST_F(DngConversion, TheOutsideConverterRunsWithItsArguments) {
  KELVO_NEED_CORPORA();
  const fs::path folder = kelvo::test::MakeTempDir("outside converter");
  const fs::path raw = ChartAsRaw(folder);
  const struct {
    bool writes;
    BOOL linear;
  } cases[] = {{true, FALSE}, {false, TRUE}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.writes);
    const fs::path converter = WriteConverter(folder, c.writes);
    std::wstring out;
    ASSERT_TRUE(ConvertToDng(raw.wstring().c_str(), out, converter.wstring().c_str(), c.linear));
    const fs::path dng = kp::WideToUtf8(out);
    std::string expected = "-u\n-p0\n-dng1.3\n-d\n" + dng.parent_path().string() + "\n-o\n" +
                           dng.filename().string() + "\n" + (c.linear ? "-l\n" : "") + raw.string() + "\n";
    EXPECT_EQ(kelvo::test::ReadFileBytes(converter.string() + ".args"), expected);
    std::string program_folder = kp::WideToUtf8(kp::ProgramDirectory());
    if (program_folder.back() == '/') program_folder.pop_back();
    EXPECT_EQ(kelvo::test::ReadFileBytes(converter.string() + ".pwd"), program_folder + "\n");
    EXPECT_EQ(Tool("exiftool", {"-s3", "-FileType", dng.string()}), "DNG\n");
    fs::remove(dng);
  }
  std::wstring out;
  EXPECT_TRUE(ConvertToDng(raw.wstring().c_str(), out, (folder / "absent").wstring().c_str(), FALSE));
  EXPECT_FALSE(out.empty()) << "a converter that is not there leaves the library to convert";
  fs::remove(kp::WideToUtf8(out));
}

// A sensor that DNG cannot carry here is refused, and the engine develops the photo itself.
TEST_F(DngConversion, ARefusedPhotoOpensDirectly) {
  KELVO_NEED_CORPORA();
  const fs::path raw = FourColourRaw(kelvo::test::MakeTempDir("four colours"));
  EXPECT_NE(Tool("raw-identify", {"-v", raw.string()}).find("Raw colors: 4"), std::string::npos);
  std::wstring out;
  EXPECT_FALSE(ConvertToDng(raw.wstring().c_str(), out, nullptr, FALSE));
  EXPECT_EQ(out, L"");
  CDNGEngine engine;
  ASSERT_TRUE(engine.Open(raw.wstring().c_str(), nullptr));
  const HIMAGE preview = engine.DevelopPreview(nullptr, nullptr, 4, nullptr);
  ASSERT_NE(preview, HIMAGE{0});
  EXPECT_GT(KIMWidth(preview), 0);
  DeletePreviewImage(preview);
}

// Run by the next test in a process of its own: makes a temporary file, names it and ends.
TEST_F(DngConversion, DISABLED_MakesATemporaryFileAndEnds) {
  std::printf("made %s\n", kp::WideToUtf8(MakeTempFile(L"kim", L".tmp")).c_str());
}

// Each process has a folder of its own, which goes with what is left in it when the process
// ends.
TEST_F(DngConversion, ThePrivateFolderGoesAtExit) {
  const auto run = kelvo::test::RunProgram(fs::read_symlink("/proc/self/exe"),
                                           {"--gtest_also_run_disabled_tests",
                                            "--gtest_filter=DngConversion.DISABLED_MakesATemporaryFileAndEnds"},
                                           {{"KELVO_KEEP_TEST_ROOT", "1"}});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const size_t at = run.out.find("made /");
  ASSERT_NE(at, std::string::npos) << run.out;
  const fs::path made = run.out.substr(at + 5, run.out.find('\n', at) - at - 5);
  EXPECT_EQ(made.filename().string().substr(0, 3), "kim");
  // The child's test folder stays, so that only the converter's own removal empties it.
  const fs::path child_temp = made.parent_path().parent_path();
  EXPECT_TRUE(fs::is_directory(child_temp)) << made;
  EXPECT_FALSE(fs::exists(made.parent_path())) << made;
  EXPECT_NE(made.parent_path(), fs::path(kp::WideToUtf8(PrivateTempFolder())).parent_path());
  fs::remove_all(child_temp.parent_path());
}

}  // namespace
}  // namespace kdrk
