// SPDX-License-Identifier: GPL-3.0-or-later
// The libraries that only some jobs need are not mapped by starting the support library: each
// loads with the first job that needs it, and that job answers as with the library linked. A
// program of its own, which links none of them; the start is checked before any job runs, and
// no job touches another's library.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "kba/custom_info_file.h"
#include "kba/formats/png_codec.h"
#include "kba/formats/tests/reader_test_support.h"
#include "kba/kim/icm/builtin_profiles.h"
#include "kba/runtime/tests/platform_profiles.h"
#include "kba/runtime/tests/preview_package.h"
#include "kba/vector_documents.h"
#include "platform/win/global_memory.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace {

using kelvo::test::SharedObjectMapped;

struct FirstUseCase {
  const char* file;           // the library's file name
  std::function<bool()> job;  // true when the job answers as with the library linked
};

// A custom information file of one row.
bool CustomInfoRowRead() {
  const auto rows = KimParseCustomInfoRows("<custompanel><element type=\"text\" label=\"Place\"/></custompanel>");
  return rows.size() == 1 && rows[0].label == L"Place";
}

// A vector document package's preview: the block holds the entry without its 14-byte header.
bool PackagePreviewRead() {
  const std::string preview(14, 'h');
  const auto package = PreviewPackage(kelvo::test::MakeTempDir("start-first-use"), preview + "pixels");
  const HGLOBAL block = Kvd4xLoadCompressedPreviewData(package.c_str());
  if (!block) return false;
  const bool read = GlobalSize(block) == 20 && std::memcmp(GlobalLock(block), "pixels", 6) == 0;
  GlobalUnlock(block);
  GlobalFree(block);
  return read;
}

// A 24-bit PNG file of ImageMagick's, its size and pixels (blue, green, red).
bool PngFileRead() {
  const auto folder = kelvo::test::MakeTempDir("start-first-use-png");
  RunShell(folder, "convert -size 40x30 xc:'rgb(10,200,30)' PNG24:a.png");
  ReaderResult read;
  ReadWith(&KimLoadPNGFromStream, kelvo::test::ReadFileBytes(folder / "a.png"), read);
  return read.code == kKbaOk && read.image() && KIMWidth(read.image()) == 40 && KIMGetBits(read.image())[1] == 200;
}

// The built-in sRGB profile (an ICC profile, its signature at byte 36), and the platform's.
bool SrgbProfilesMade() {
  int size = 0;
  const std::unique_ptr<BYTE[]> profile(KimICMGetBuiltInSRGBProfileData(size));
  return profile && size > 128 && std::memcmp(profile.get() + 36, "acsp", 4) == 0 && PlatformMakesSrgbProfile();
}

const FirstUseCase kCases[] = {
    {KBA_EXPAT_FILE, CustomInfoRowRead},
    {KBA_MINIZIP_FILE, PackagePreviewRead},
    {KBA_PNG_FILE, PngFileRead},
    {KP_LCMS_FILE, SrgbProfilesMade},
};

class StartFirstUse : public StartedLibrary {};

TEST_F(StartFirstUse, StartingTheLibraryMapsNone) {
  for (const FirstUseCase& c : kCases) EXPECT_FALSE(SharedObjectMapped(c.file)) << c.file;
}

TEST_F(StartFirstUse, EachLoadsWithTheFirstJobThatNeedsIt) {
  for (const FirstUseCase& c : kCases) {
    EXPECT_FALSE(SharedObjectMapped(c.file)) << c.file;
    EXPECT_TRUE(c.job()) << c.file;
    EXPECT_TRUE(SharedObjectMapped(c.file)) << c.file;
  }
}

}  // namespace
