// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "kba/formats/tests/reference_tools.h"
#include "kba/imageops/transparency.h"
#include "kba/kim/file_replacement.h"
#include "kba/kim/image_object.h"
#include "kba/kim/crash_points.h"
#include "kba/kim_formats.h"
#include "kba/kim_loading.h"
#include "kba/kim_prepare.h"
#include "kba/kim_saving.h"
#include "kba/kim_streams.h"
#include "kba/runtime/last_error.h"
#include "image_test_support.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using kelvo::test::MakeTempDir;
using kelvo::test::ReadFileBytes;
using kelvo::test::RunProgram;
using kelvo::test::TestBinDir;
using kelvo::test::WriteFileBytes;
using kim_test::FillPattern;
using kim_test::PixelBytes;

namespace {

// Checks that a save either puts a complete new file in place or leaves the old content to be
// found. The tests fill an image with a byte pattern, save it to a file or a stream in a temporary
// folder, then load the result and compare size, depth or pixel bytes. Several failure tests first
// write kOriginal to the target and look for the same text afterwards. FileNames lists the whole
// folder, so a leftover backup or partial file shows up as well. The write-limit and kill tests
// run a separate saver program, because there the saving process itself has to fail or die.
constexpr char kOriginal[] = "the earlier content of the file";

// Value initialisation zeroes the remaining fields. That includes flags, so a save uses the format
// given here and not the settings stored in the image, unless a test sets the merge flag itself.
tagKbaFormatInfo Settings(UINT format_id) {
  tagKbaFormatInfo settings{};
  settings.format_id = format_id;
  settings.compression = 1;
  return settings;
}

// A set makes the comparison independent of the order in which the directory is read, which the
// filesystem does not guarantee.
std::set<std::string> FileNames(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// The one file of the folder whose name ends in ".kbk", or an empty path.
fs::path FindBackup(const fs::path& folder) {
  for (const auto& entry : fs::directory_iterator(folder)) {
    // extension() returns just the last suffix, so a name such as photo.bmp.bb8.kbk matches
    // although it has other dots.
    if (entry.path().extension() == ".kbk") return entry.path();
  }
  return {};
}

// Loads through the library's own reader with the pixels included. The tests put the returned
// handle straight into a KimImageRef and check it before use, since a failed load gives a null
// one.
HIMAGE Load(const fs::path& path) {
  return KimLoadImageFromFileW(path.wstring().c_str(), 0, 0, KIMLOAD_PIXELS, nullptr, nullptr, nullptr);
}

// At 32 pixels a row takes 4, 16, 32 or 96 bytes for 1, 4, 8 or 24 bits. These are already
// multiples of four, so DIB rows need no padding and PixelBytes compares nothing but real pixels.
// The depth doubles as the seed, so images of different depths start with different bytes.
HIMAGE PatternImage(int bits) {
  const HIMAGE image = KIMCreateImage(32, 5, bits);
  FillPattern(image, static_cast<uint8_t>(bits));
  return image;
}

// GoogleTest builds a new fixture object for each test, so MakeTempDir runs again each time. The
// tests rely on starting with an empty folder, because they compare its complete list of names.
class ImageSaving : public StartedLibrary {
 protected:
  fs::path dir_ = MakeTempDir("saving");
};

class BmpDepths : public ImageSaving, public ::testing::WithParamInterface<int> {};

// Runs once per depth. Besides pixels and palette, it checks that the save recorded its settings
// in the source image.
TEST_P(BmpDepths, SavesAndReloadsUnchanged) {
  const KimImageRef image(PatternImage(GetParam()));
  const fs::path target = dir_ / "picture.bmp";
  const tagKbaFormatInfo settings = Settings(kKimFormatBMP);
  ASSERT_EQ(KimSaveImageToFileW(target.wstring().c_str(), image.Get(), &settings, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(FileNames(dir_), std::set<std::string>{"picture.bmp"});

  const KimImageRef loaded(Load(target));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(KIMbpp(loaded.Get()), GetParam());
  EXPECT_EQ(PixelBytes(loaded.Get()), PixelBytes(image.Get()));
  // The palette is compared at 4 and 8 bits, from entry 2 up to 15 or 255. The depth conditions
  // come before the shift, so 1 << 24 is never used as an entry count for an image without a
  // palette. SameColor also demands a zero reserved byte in the loaded entry.
  for (int i = 2; GetParam() > 1 && GetParam() <= 8 && i < (1 << GetParam()); ++i) {
    const RGBQUAD saved = kim_test::PaletteEntry(image.Get(), i);
    EXPECT_TRUE(kim_test::SameColor(kim_test::PaletteEntry(loaded.Get(), i), saved.rgbRed, saved.rgbGreen,
                                    saved.rgbBlue)) << "entry " << i;
  }
  // This asks the image that was saved, not the reloaded one: a successful save leaves its format
  // settings attached to the source handle.
  tagKbaFormatInfo stored{};
  ASSERT_EQ(KbaGetFormatInfo(image.Get(), stored), 1);
  EXPECT_EQ(stored.format_id, static_cast<UINT>(kKimFormatBMP));
}

// These depths come back from a BMP as they were. Images of 16, 32 and 48 bits are covered by the
// older save function below, which brings them to 24.
INSTANTIATE_TEST_SUITE_P(WriterDepths, BmpDepths, ::testing::Values(1, 4, 8, 24));

// Saving and reopening gives the size that was saved, in every format and whatever the
// resolutions say; a writer refuses only a size its format cannot store.
TEST_F(ImageSaving, SavedImagesReopenAtTheirOwnSizeInEveryFormat) {
  struct Shape {
    int width, height, bits;
    double x_resolution, y_resolution;
  };
  // The shapes mix widths that need row padding (33 pixels), a single pixel, sides beyond 65535,
  // and very unequal resolutions, so a size scaled by resolution or cut to 16 bits would be
  // noticed.
  const Shape shapes[] = {
      {8, 8, 24, 72, 72},         {8, 8, 8, 1, 37935},     {33, 17, 1, 204, 98},  {33, 17, 24, 98, 204},
      {1, 1, 8, 300, 300},        {70000, 2, 8, 72, 72},   {2, 70000, 24, 1e6, 1}, {66000, 1, 1, 1, 1e6},
  };
  struct Format {
    WORD id;
    const char* extension;
    // Longest side, in pixels, that a save in this format must accept. GIF stores its sides in
    // 16-bit fields, hence 65535; 65500 is the limit of libjpeg.
    int largest_side;
  };
  const Format formats[] = {{kKimFormatBMP, "bmp", 0x7FFFFFFF}, {kKimFormatGIF, "gif", 65535},
                            {kKimFormatJPEG, "jpg", 65500},     {kKimFormatPNG, "png", 0x7FFFFFFF},
                            {kKimFormatTIFF, "tif", 0x7FFFFFFF}};
  for (const Shape& shape : shapes) {
    const KimImageRef image(KIMCreateImage(shape.width, shape.height, shape.bits));
    ASSERT_TRUE(image);
    FillPattern(image.Get(), 3);
    ASSERT_TRUE(KimSetImageResolution(image.Get(), shape.x_resolution, shape.y_resolution, 1));
    for (const Format& format : formats) {
      SCOPED_TRACE(std::to_string(shape.width) + "x" + std::to_string(shape.height) + "x" +
                   std::to_string(shape.bits) + " at " + std::to_string(shape.x_resolution) + "/" +
                   std::to_string(shape.y_resolution) + " as " + format.extension);
      const fs::path target = dir_ / (std::string("round.") + format.extension);
      // The longer side decides. With 70000 x 2 the GIF and JPEG saves must return 0, while BMP,
      // PNG and TIFF must return 1.
      const bool fits = std::max(shape.width, shape.height) <= format.largest_side;
      ASSERT_EQ(KIMSaveImageEx(image.Get(), target.string().c_str(), format.id, 0, 0, nullptr), fits ? 1 : 0);
      // A refused save has nothing to reload, so the loop goes on to the next format.
      if (!fits) continue;
      const KimImageRef loaded(Load(target));
      ASSERT_TRUE(loaded);
      EXPECT_EQ(KIMWidth(loaded.Get()), shape.width);
      EXPECT_EQ(KIMHeight(loaded.Get()), shape.height);
      // ImageMagick reads the file at the same size (its own policy stops at 16000 pixels a side).
      if (std::max(shape.width, shape.height) <= 16000) {
        // The suffix [0] selects the first frame, so the size is printed once even if a file holds
        // several. The format string has no newline, which is why the output can be compared
        // exactly.
        const auto identified = RunProgram(ReferenceTool("identify"), {"-format", "%wx%h", target.string() + "[0]"});
        EXPECT_EQ(identified.exit_code, 0) << identified.err;
        EXPECT_EQ(identified.out, std::to_string(shape.width) + "x" + std::to_string(shape.height));
      }
      // The file name depends on the format alone. Without the removal, the next shape would
      // replace this file instead of creating a new one.
      fs::remove(target);
    }
  }
}

// The old content is plain text and no bitmap, so a successful load already shows that it was
// replaced.
TEST_F(ImageSaving, ReplacesAnExistingFileAndLeavesNoBackup) {
  const fs::path target = dir_ / "picture.bmp";
  WriteFileBytes(target, kOriginal);
  const KimImageRef image(PatternImage(24));
  const tagKbaFormatInfo settings = Settings(kKimFormatBMP);
  ASSERT_EQ(KimSaveImageToFileW(target.wstring().c_str(), image.Get(), &settings, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(FileNames(dir_), std::set<std::string>{"picture.bmp"});
  const KimImageRef loaded(Load(target));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(PixelBytes(loaded.Get()), PixelBytes(image.Get()));
}

// The mode is set again after the file is rewritten, because the previous round has left its own
// mode on the same file.
TEST_F(ImageSaving, AReplacedFileKeepsItsPermissions) {
  const fs::path target = dir_ / "shared.bmp";
  const KimImageRef image(PatternImage(24));
  const tagKbaFormatInfo settings = Settings(kKimFormatBMP);
  for (const fs::perms mode : {fs::perms(0644), fs::perms(0664), fs::perms(0640)}) {
    WriteFileBytes(target, kOriginal);
    fs::permissions(target, mode);
    ASSERT_EQ(KimSaveImageToFileW(target.wstring().c_str(), image.Get(), &settings, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(fs::status(target).permissions(), mode) << std::oct << static_cast<unsigned>(mode);
  }
}

// A photo saved under a new name is readable as any new file of the user is, whatever the mask.
TEST_F(ImageSaving, ANewFileGetsThePermissionsOfAnyNewFile) {
  const KimImageRef image(PatternImage(24));
  const tagKbaFormatInfo settings = Settings(kKimFormatBMP);
  for (const mode_t mask : {mode_t{022}, mode_t{027}, mode_t{002}}) {
    // A fresh name per mask keeps the file new, since a replaced file would keep its earlier
    // permissions. The mask is printed in decimal, so 022 gives new18.bmp.
    const fs::path target = dir_ / ("new" + std::to_string(mask) + ".bmp");
    const mode_t previous = umask(mask);
    const int saved = KimSaveImageToFileW(target.wstring().c_str(), image.Get(), &settings, nullptr, nullptr, nullptr);
    // The mask belongs to the whole process. It is restored before the assertion, because a
    // failing ASSERT leaves the function at once and later tests would run under the changed mask.
    umask(previous);
    ASSERT_EQ(saved, 1);
    // For mask 027 the expected mode is 0666 & ~027 = 0640.
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0666 & ~mask)) << std::oct << mask;
  }
}

// Both an existing and a missing target are tried: the first must keep its bytes, the second must
// not be created. The list of names would also reveal a backup left by the refused attempt.
TEST_F(ImageSaving, UnwritableFormatFailsAndLeavesTheDiskAsItWas) {
  const KimImageRef image(PatternImage(24));
  const fs::path existing = dir_ / "existing.pcd";
  WriteFileBytes(existing, kOriginal);
  for (const UINT format_id : {static_cast<UINT>(kKimFormatPCD), static_cast<UINT>(kKimFormatPSD)}) {
    SCOPED_TRACE(format_id);
    const tagKbaFormatInfo settings = Settings(format_id);
    EXPECT_EQ(KimSaveImageToFileW(existing.wstring().c_str(), image.Get(), &settings, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(KbaGetLastError(), kKbaBadArgument);
    const fs::path missing = dir_ / "missing.pcd";
    EXPECT_EQ(KimSaveImageToFileW(missing.wstring().c_str(), image.Get(), &settings, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(KbaGetLastError(), kKbaBadArgument);
    EXPECT_EQ(ReadFileBytes(existing), kOriginal);
    EXPECT_EQ(FileNames(dir_), std::set<std::string>{"existing.pcd"});
  }
}

// On POSIX systems, renaming over a file needs write permission on the folder, not on the file. A
// save by replacement must therefore respect the target's own mode explicitly, and report that it
// cannot open the file.
TEST_F(ImageSaving, ReadOnlyTargetCannotBeOpened) {
  const fs::path target = dir_ / "locked.bmp";
  WriteFileBytes(target, kOriginal);
  fs::permissions(target, fs::perms::owner_read | fs::perms::group_read);
  const KimImageRef image(PatternImage(8));
  const tagKbaFormatInfo settings = Settings(kKimFormatBMP);
  EXPECT_EQ(KimSaveImageToFileW(target.wstring().c_str(), image.Get(), &settings, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(KbaGetLastError(), kKbaCannotOpen);
  EXPECT_EQ(ReadFileBytes(target), kOriginal);
  EXPECT_EQ(FileNames(dir_), std::set<std::string>{"locked.bmp"});
}

TEST_F(ImageSaving, LeavesAFileNamedLikeABackupAlone) {
  // This is the name KimBackupName gives for new.bmp at clock value 3000. Cleaning up by name
  // pattern would delete it, so both the refused and the successful save must leave it untouched.
  const fs::path lookalike = dir_ / "new.bmp.bb8.kbk";
  WriteFileBytes(lookalike, kOriginal);
  const KimImageRef image(PatternImage(24));
  const fs::path target = dir_ / "new.bmp";
  const tagKbaFormatInfo good = Settings(kKimFormatBMP);
  const tagKbaFormatInfo bad = Settings(kKimFormatPCD);
  EXPECT_EQ(KimSaveImageToFileW(target.wstring().c_str(), image.Get(), &bad, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(ReadFileBytes(lookalike), kOriginal);
  EXPECT_EQ(KimSaveImageToFileW(target.wstring().c_str(), image.Get(), &good, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(ReadFileBytes(lookalike), kOriginal);
}

// The clock value is taken modulo 0x100000 and written without leading zeros: 3000 is bb8, 0xFFFFF
// is the largest value that stays whole, and 0x100005 wraps to 5. A folder in the path is kept, so
// the backup lies beside its file.
TEST(BackupName, IsTheProcessClockInLowerCaseHexModuloTheRange) {
  EXPECT_EQ(KimBackupName(L"photo.jpg", 3000), L"photo.jpg.bb8.kbk");
  EXPECT_EQ(KimBackupName(L"/a/photo.jpg", 0xFFFFF), L"/a/photo.jpg.fffff.kbk");
  EXPECT_EQ(KimBackupName(L"photo.jpg", 0x100005), L"photo.jpg.5.kbk");
}

// The limit applies to the separate saver process, so the test itself can still write files. The
// save breaks off after part of the pixels, when the writer has already started, unlike the
// refusals above that fail on their arguments.
TEST_F(ImageSaving, WriterFailingHalfWayLeavesTheOriginalAndNoBackup) {
  const fs::path target = dir_ / "big.bmp";
  WriteFileBytes(target, kOriginal);
  // The new file would be about 750 KB; the process may write 64 KB into one file.
  const auto run = RunProgram(TestBinDir() / "kba_kim_image_saver", {target.string(), "500", "500", "65536"});
  EXPECT_EQ(run.exit_code, 1) << run.err;
  EXPECT_EQ(ReadFileBytes(target), kOriginal);
  EXPECT_EQ(FileNames(dir_), std::set<std::string>{"big.bmp"});
}

// Counterpart of the test above: the same picture size without the fourth argument succeeds, so
// the failure there comes from the limit and not from the saver or its arguments.
TEST_F(ImageSaving, SaverSucceedsWithoutALimit) {
  const fs::path target = dir_ / "big.bmp";
  WriteFileBytes(target, kOriginal);
  const auto run = RunProgram(TestBinDir() / "kba_kim_image_saver", {target.string(), "500", "500"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(FileNames(dir_), std::set<std::string>{"big.bmp"});
  const KimImageRef loaded(Load(target));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(KIMWidth(loaded.Get()), 500);
}

// A point in the save at which the saver is killed, and whether the target already holds the new
// picture at that moment.
struct KillCase {
  const char* step;
  bool newContentInPlace;
};

class KilledSave : public ImageSaving, public ::testing::WithParamInterface<KillCase> {};

// SIGKILL cannot be caught, so the saver gets no chance to clean up and the folder shows the exact
// state at the chosen step. At each tested step the old content must exist complete in the backup.
TEST_P(KilledSave, KeepsTheOriginalInTheTargetOrTheBackup) {
  const fs::path target = dir_ / "photo.bmp";
  WriteFileBytes(target, kOriginal);
  // The step name travels in an environment variable of the child process, so the test process
  // itself is not affected.
  const auto run = RunProgram(TestBinDir() / "kba_kim_image_saver", {target.string(), "40", "30"},
                              {{kKimCrashAtVariable, GetParam().step}});
  // A process ended by a signal is reported as 128 plus the signal number, here 128 + 9 = 137. Any
  // other code means that the saver finished or failed before it reached the step.
  ASSERT_EQ(run.exit_code, 128 + SIGKILL) << run.err;
  const fs::path backup = FindBackup(dir_);
  // FindBackup answers with an empty path when there is none, and reading that would hide the real
  // cause of the failure.
  ASSERT_FALSE(backup.empty());
  EXPECT_EQ(ReadFileBytes(backup), kOriginal);
  if (GetParam().newContentInPlace) {
    const KimImageRef loaded(Load(target));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(KIMWidth(loaded.Get()), 40);
  } else {
    // Before the replacing step, new data must not have touched the target, even when it has been
    // written completely.
    EXPECT_EQ(ReadFileBytes(target), kOriginal);
  }
}

INSTANTIATE_TEST_SUITE_P(Steps, KilledSave,
                         ::testing::Values(KillCase{kKimStepBackedUp, false}, KillCase{kKimStepWritten, false},
                                           KillCase{kKimStepReplaced, true}),
                         [](const ::testing::TestParamInfo<KillCase>& info) {
                           // GoogleTest accepts letters, digits and underscores in parameter
                           // names, so the dashes of the step names have to be replaced.
                           std::string name = info.param.step;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// The refused calls share one open stream, and the file must still be empty after closing. That
// shows the arguments are checked before a first byte goes out. GIF is refused here although
// saving to a file supports it.
TEST_F(ImageSaving, StreamSaveRefusesMissingArgumentsAndUnwritableFormats) {
  const KimImageRef image(PatternImage(24));
  const fs::path path = dir_ / "out.bmp";
  tagSTREAMCB stream{};
  ASSERT_EQ(KimOpenFileStream(path.wstring().c_str(), L"wb", 0, &stream, 0), 1);
  const tagKbaFormatInfo bmp = Settings(kKimFormatBMP);
  EXPECT_EQ(KimSaveImageToStream(nullptr, image.Get(), &bmp, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(KbaGetLastError(), kKbaBadArgument);
  EXPECT_EQ(KimSaveImageToStream(&stream, 0, &bmp, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(KbaGetLastError(), kKbaBadArgument);
  for (const UINT format_id : {static_cast<UINT>(kKimFormatGIF), static_cast<UINT>(kKimFormatPSD)}) {
    const tagKbaFormatInfo settings = Settings(format_id);
    EXPECT_EQ(KimSaveImageToStream(&stream, image.Get(), &settings, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(KbaGetLastError(), kKbaBadArgument);
  }
  // Format 0 names no format and, without the merge flag, must not fall back to settings stored in
  // the image.
  const tagKbaFormatInfo none = Settings(0);
  EXPECT_EQ(KimSaveImageToStream(&stream, image.Get(), &none, nullptr, nullptr, nullptr), 0);
  KimCloseFileStream(&stream, 0);
  EXPECT_EQ(fs::file_size(path), 0u);
}

TEST_F(ImageSaving, StreamSaveTakesTheStoredSettingsWhenAskedTo) {
  const KimImageRef image(PatternImage(8));
  ASSERT_EQ(KbaSetFormatInfo(image.Get(), Settings(kKimFormatBMP)), 1);
  const fs::path path = dir_ / "out.bmp";
  tagSTREAMCB stream{};
  ASSERT_EQ(KimOpenFileStream(path.wstring().c_str(), L"wb", 0, &stream, 0), 1);
  // PCD cannot be written, so the save can succeed only if the merge flag makes the BMP settings
  // stored in the image take precedence.
  tagKbaFormatInfo merge = Settings(kKimFormatPCD);
  merge.flags = KIM_FORMATFLAG_MERGE_SETTINGS;
  EXPECT_EQ(KimSaveImageToStream(&stream, image.Get(), &merge, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(KbaGetLastError(), kKbaOk);
  KimCloseFileStream(&stream, 0);
  const KimImageRef loaded(Load(path));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(PixelBytes(loaded.Get()), PixelBytes(image.Get()));
}

// Depths of 16, 32 and 48 bits are converted to 24, while 1 and 8 stay. The rounds share one file
// name, so from the second on they also replace an existing file without leaving a backup.
TEST_F(ImageSaving, OlderSaveBringsImagesWithinTheFormatDepths) {
  struct Case {
    int bits;
    int saved_bits;
  };
  for (const Case& c : {Case{32, 24}, Case{48, 24}, Case{16, 24}, Case{1, 1}, Case{8, 8}}) {
    SCOPED_TRACE(c.bits);
    const KimImageRef image(KIMCreateImage(16, 4, c.bits));
    ASSERT_TRUE(image);
    const fs::path target = dir_ / "older.bmp";
    ASSERT_EQ(KIMSaveImageW(image.Get(), target.wstring().c_str(), kKimFormatBMP, 0, 0, nullptr), 1);
    const KimImageRef loaded(Load(target));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(KIMbpp(loaded.Get()), c.saved_bits);
    EXPECT_EQ(FileNames(dir_), std::set<std::string>{"older.bmp"});
  }
}

TEST_F(ImageSaving, OlderSaveWritesThroughTheNarrowPathAndReportsProgress) {
  // The callback is a plain function pointer, which a lambda with captures cannot become, so the
  // counter has to be static. It is reset because a static keeps its value when the test is
  // repeated in one process.
  static int calls = 0;
  calls = 0;
  const KimImageRef image(PatternImage(24));
  const fs::path target = dir_ / "narrow.bmp";
  const auto progress = [](int, int) {
    ++calls;
    return 1;
  };
  ASSERT_EQ(KIMSaveImageA(image.Get(), target.string().c_str(), kKimFormatBMP, 0, 0, progress), 1);
  EXPECT_GT(calls, 0);
  const KimImageRef loaded(Load(target));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(PixelBytes(loaded.Get()), PixelBytes(image.Get()));
}

TEST_F(ImageSaving, GifSaveWritesImagesWithoutFrameDataAndKeepsTheTransparentIndex) {
  const KimImageRef image(PatternImage(8));
  tagKimTransparentKey key{};
  // With kind 1 the blue field carries a palette index, not a colour part. Index 7 must come back
  // in the same field after the trip through GIF.
  key.kind = 1;
  key.blue = 7;
  ASSERT_TRUE(KIMSetImageTransparent(image.Get(), &key, 1));
  const fs::path target = dir_ / "plain.gif";
  ASSERT_EQ(KIMSaveImageW(image.Get(), target.wstring().c_str(), kKimFormatGIF, 0, 0, nullptr), 1);
  const KimImageRef loaded(Load(target));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(PixelBytes(loaded.Get()), PixelBytes(image.Get()));
  // The lock is declared after the image reference, so it is released first when the test ends.
  const KimImageLock object(loaded.Get(), kKimLockRead);
  ASSERT_EQ(object->color_key_count, 1);
  EXPECT_EQ(object->color_keys[0].kind, 1);
  EXPECT_EQ(object->color_keys[0].blue, 7);
}

// The call without an image names a writable format and the existing file, so a target opened
// before the handle is checked would lose its content.
TEST_F(ImageSaving, OlderSaveRefusesUnknownFormatsAndLeavesTheFile) {
  const KimImageRef image(PatternImage(24));
  const fs::path target = dir_ / "kept.psd";
  WriteFileBytes(target, kOriginal);
  EXPECT_EQ(KIMSaveImageW(image.Get(), target.wstring().c_str(), kKimFormatPSD, 0, 0, nullptr), 0);
  EXPECT_EQ(KIMSaveImageW(0, target.wstring().c_str(), kKimFormatBMP, 0, 0, nullptr), 0);
  EXPECT_EQ(KIMSaveImageA(image.Get(), nullptr, kKimFormatBMP, 0, 0, nullptr), 0);
  EXPECT_EQ(ReadFileBytes(target), kOriginal);
  EXPECT_EQ(FileNames(dir_), std::set<std::string>{"kept.psd"});
}

}  // namespace

namespace {

// An 8-bit image already fits BMP, so this save function must pass its pixels through unchanged. A
// format it cannot write returns 0.
TEST_F(ImageSaving, ColourReducingSaveWritesBmpUnchanged) {
  const KimImageRef image(PatternImage(8));
  const fs::path target = dir_ / "reduced.bmp";
  ASSERT_EQ(KIMSaveImageEx(image.Get(), target.string().c_str(), kKimFormatBMP, 0, 0, nullptr), 1);
  const KimImageRef loaded(Load(target));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(PixelBytes(loaded.Get()), PixelBytes(image.Get()));
  EXPECT_EQ(KIMSaveImageEx(image.Get(), (dir_ / "x.psd").string().c_str(), kKimFormatPSD, 0, 0, nullptr), 0);
}

// The refused calls come after the good save on the same stream, so anything they wrote or moved
// could spoil the bitmap that is loaded at the end. PNG is refused here, though it can be saved to
// a file.
TEST_F(ImageSaving, CallbackStreamSaveWritesABmpAtTheStreamPosition) {
  const KimImageRef image(PatternImage(24));
  const fs::path path = dir_ / "stream.bmp";
  tagSTREAMCB stream{};
  ASSERT_EQ(KimOpenFileStream(path.wstring().c_str(), L"w+b", 0, &stream, 0), 1);
  EXPECT_EQ(KIMSaveImageStreamCB(image.Get(), &stream, kKimFormatBMP), 1);
  EXPECT_EQ(KIMSaveImageStreamCB(image.Get(), &stream, kKimFormatPNG), 0);
  EXPECT_EQ(KIMSaveImageStreamCB(0, &stream, kKimFormatBMP), 0);
  EXPECT_EQ(KIMSaveImageStreamCB(image.Get(), nullptr, kKimFormatBMP), 0);
  KimCloseFileStream(&stream, 0);
  const KimImageRef loaded(Load(path));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(PixelBytes(loaded.Get()), PixelBytes(image.Get()));
  EXPECT_EQ(KIMSaveImageOleStream(image.Get(), nullptr, kKimFormatBMP), 0);
}

}  // namespace
