// SPDX-License-Identifier: GPL-3.0-or-later
// The output format elements: transparency kept or flattened by format and pixel format, the
// 16-bit forms when 16 bits are not allowed, metadata policies, the save records, and the web
// JPEG whose quality search stays within its encodings in a private folder. Written files are
// read back by ImageMagick, pngcheck, tiffinfo and exiftool.
#include "klu/filters/output_format_elements.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "kba/kim_depth.h"
#include "kba/kim_image_ref.h"
#include "kba/kim_pages.h"
#include "kba/kim_saving.h"
#include "kba/kim_settings.h"
#include "klu/filters/driver/filter_chain_run.h"
#include "klu/filters/filter_queue.h"
#include "klu/filters/tests/element_runner.h"
#include "klu/filters/tests/filter_test_support.h"
#include "tests/support/picture_files.h"

namespace {

using filters_test::FilterTest;
using filters_test::Identify;
using filters_test::MakePhoto;
using filters_test::Wide;
namespace fs = std::filesystem;
namespace pf = imageops_test;

// A 24-bit grey picture with an alpha that is 0 on the left half and 255 on the right.
struct HalfTransparent {
  HIMAGE image = pf::SmoothPicture(32, 16);
  HIMAGE alpha = KimCreateImageEx(32, 16, 8, 1, 1);
  HalfTransparent() {
    KimInitAlphaPalette(alpha);
    // Only the right half is written. The left half keeps what a new image starts with, and the
    // tests rely on that being 0.
    for (int y = 0; y < 16; ++y)
      for (int x = 16; x < 32; ++x) pf::Row(alpha, y)[x] = 255;
  }
  // The struct owns both handles, and a copy would delete them twice, so the tests build a fresh
  // one in each pass of their loops.
  ~HalfTransparent() {
    KIMDeleteImage(image);
    KIMDeleteImage(alpha);
  }
};

TEST_F(FilterTest, TransparencyIsKeptWhereTheFormatCarriesIt) {
  // The format codes are those that WrittenFormatsPassTheirCheckers ties to file types: 20 GIF, 30
  // TIFF, 90 JPEG, 100 PNG, 290 JPEG XR. So {100, 8, 1, 8, 1} expects a palette PNG to keep its
  // transparency as a 1-bit mask, and {90, 24, 1, 24, 0} expects a JPEG to be flattened although
  // keeping was asked for.
  struct Case {
    int format, pixelFormat, preserve;
    int bpp;       // of the result
    int maskBpp;   // 0: flattened
  } const cases[] = {
      {100, 24, 1, 24, 8}, {100, 8, 1, 8, 1},  {100, 24, 0, 24, 0}, {90, 24, 1, 24, 0},
      {30, 24, 1, 24, 8},  {30, 8, 1, 8, 0},   {20, 8, 1, 8, 1},    {290, 24, 1, 24, 8},
      {290, 8, 1, 8, 0},   {40, 24, 1, 24, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.format << "/" << c.pixelFormat << "/" << c.preserve);
    HalfTransparent picture;
    CFE_Format e;
    e.SetInt(L"PFPalette", c.format);
    e.SetInt(L"PFFormat", c.pixelFormat);
    e.SetInt(L"PreserveAlpha", c.preserve);
    // Pure green reads the same in RGB and BGR order, so the checks below do not depend on the
    // byte order of the setting.
    e.SetInt(L"BGTranspColor", 0x00FF00);
    HIMAGE mask = 0;
    const KimImageRef out(RunElement(e, picture.image, picture.alpha, &mask));
    // Both results go into holders before the first ASSERT, because a failed ASSERT leaves the
    // test at once.
    const KimImageRef heldMask(mask);
    ASSERT_NE(out.Get(), 0u);
    EXPECT_EQ(KIMbpp(out.Get()), c.bpp);
    // No mask counts as depth 0, so the flattened cases compare like the others.
    EXPECT_EQ(mask != 0 ? KIMbpp(mask) : 0, c.maskBpp);
    // The pixel at (2, 2) lies in the transparent half. An 8-bit result stores palette indices
    // there and not colours, so only 24-bit results are sampled.
    if (c.maskBpp == 0 && c.bpp == 24) {
      EXPECT_EQ(pf::Sample(out.Get(), 2, 2, 1), 255);  // flattened over the colour
      EXPECT_EQ(pf::Sample(out.Get(), 2, 2, 0), 0);
    }
    if (c.format == 20) {
      KimAnimateInfo info{};
      ASSERT_EQ(KIMGetAnimateInfo(out.Get(), &info), 1);
      EXPECT_EQ(info.screen_width, 32u);
      EXPECT_EQ(info.screen_height, 16u);
      // The comment comes back as an array that the caller must free. The record starts zeroed, so
      // without a comment this deletes a null pointer, which does nothing.
      delete[] info.comment;
    }
  }
}

TEST_F(FilterTest, APaletteOutputColoursItsTransparentEntry) {
  for (const int fixed : {0, 1}) {
    SCOPED_TRACE(fixed);
    HalfTransparent picture;
    CFE_Format e;
    e.SetInt(L"PFPalette", 100);
    e.SetInt(L"PFFormat", 8);
    e.SetInt(L"PFBitDepth", fixed);
    e.SetInt(L"BGTranspColor", 0x00FF00);
    HIMAGE mask = 0;
    const KimImageRef out(RunElement(e, picture.image, picture.alpha, &mask));
    const KimImageRef heldMask(mask);
    ASSERT_EQ(KIMbpp(out.Get()), 8);
    // Column 2 is in the transparent half and column 20 in the opaque one. With 8 bits per pixel
    // the row bytes are the palette indices themselves.
    const int transparent = pf::Row(out.Get(), 2)[2], opaque = pf::Row(out.Get(), 2)[20];
    EXPECT_EQ(KIMGetColorFromPalette(out.Get(), static_cast<WORD>(transparent)), 0x00FF00u);
    // If opaque pixels shared the transparent index, they would vanish along with the background.
    EXPECT_NE(transparent, opaque);
  }
}

TEST_F(FilterTest, SixteenBitFormsNeedSixteenBitsAllowed) {
  HIMAGE source = pf::RandomPicture(16, 8, 48, 4);
  for (const int allowed : {1, 0}) {
    KimSetAllow16BitsPerChannel(allowed);
    // With 16 bits forbidden the depth per channel halves and the channels stay: 48 becomes 24 and
    // 16 becomes 8.
    for (const auto& [code, bpp] : {std::pair{48, allowed ? 48 : 24}, std::pair{16, allowed ? 16 : 8}}) {
      CFE_Format format;
      format.SetInt(L"PFFormat", code);
      format.SetInt(L"PFPalette", 30);
      HIMAGE out = RunElement(format, source);
      EXPECT_EQ(KIMbpp(out), bpp) << code << " allowed " << allowed;
      KIMDeleteImage(out);
      // The plain depth element must come to the same depth as the format element for the same
      // code.
      CFE_BPP depth;
      depth.SetInt(L"BPP", code);
      out = RunElement(depth, source);
      EXPECT_EQ(KIMbpp(out), bpp) << code << " allowed " << allowed;
      KIMDeleteImage(out);
    }
  }
  // The switch belongs to the library and not to an element, and the loop ends with it at 0. The
  // checks above are all EXPECTs, so a failed one still reaches this reset and later tests are not
  // affected.
  KimSetAllow16BitsPerChannel(1);
  KIMDeleteImage(source);
}

TEST_F(FilterTest, SaveRecordsFollowTheParameters) {
  struct Case {
    std::vector<std::pair<const wchar_t*, int>> settings;
    // Progressive alone gives flags 0x800 (the 290 case) and together with optimized 0xC00, so
    // optimized adds 0x400. The TIFF colour settings 1 and 2 turn the mode from 4 into 5 and 7.
    tagKbaFormatInfo expected;
  } const cases[] = {
      {{}, {90, 16, 95.0, 4, 0, 0, 0}},
      {{{L"PFJPGProgressive", 1}, {L"PFJPGOptimized", 1}, {L"PFJPGSampling", 2}, {L"PFJpegQuality", 70}},
       {90, 16, 70.0, 4, 0xC00, 2, 0}},
      {{{L"PFPalette", 100}, {L"PFLZWInterlace", 1}}, {100, 1, 6.0, 4, 0x80, 0, 0}},
      {{{L"PFPalette", 30}, {L"PFTIFCompression", 5}, {L"PFTIFColorConfig", 1}}, {30, 5, 95.0, 5, 0, 0, 0}},
      {{{L"PFPalette", 30}, {L"PFTIFColorConfig", 2}, {L"PFFormat", 35}}, {30, 1, 95.0, 7, 0, 0, 0}},
      {{{L"PFPalette", 290}, {L"PFJPGProgressive", 1}}, {290, 1, 95.0, 4, 0x800, 3, 0}},
      {{{L"PFPalette", 210}, {L"PFHDPSampling", 9}}, {210, 1, 95.0, 4, 0, 0, 0}},
  };
  // Set before an element exists, since the cases that expect 95.0 take it from this default. An
  // explicit PFJpegQuality of 70 wins over it, and the PNG case expects 6.0 instead.
  KimSetDefaultJpegQuality(95);
  for (const Case& c : cases) {
    CFE_Format e;
    for (const auto& [name, value] : c.settings) e.SetInt(name, value);
    tagKbaFormatInfo info{};
    ASSERT_EQ(e.GetOutputFormat(&info), 1);
    EXPECT_EQ(info.format_id, c.expected.format_id);
    EXPECT_EQ(info.compression, c.expected.compression) << c.expected.format_id;
    EXPECT_DOUBLE_EQ(info.quality, c.expected.quality);
    EXPECT_EQ(info.mode, c.expected.mode) << c.expected.format_id;
    EXPECT_EQ(info.flags, c.expected.flags);
    EXPECT_EQ(info.chroma_subsampling, c.expected.chroma_subsampling);
  }
  CFE_Format e;
  EXPECT_EQ(e.GetOutputFormat(nullptr), 0);
  EXPECT_FALSE(e.PreviewIsFinal());
  e.SetEnabled(0);
  EXPECT_TRUE(e.PreviewIsFinal());
}

TEST_F(FilterTest, WrittenFormatsPassTheirCheckers) {
  const fs::path in = kelvo::test::MakeTempDir("in");
  const fs::path photo = MakePhoto(in / "tagged.jpg", "96x64", "plasma:");
  const auto tagged = kelvo::test::RunProgram(
      "/usr/bin/exiftool", {"-q", "-overwrite_original", "-Artist=Ann", "-XMP-dc:Title=Kept", photo.string()});
  ASSERT_EQ(tagged.exit_code, 0);
  struct Case {
    std::wstring chain;
    std::string file, identified;
    // The list is empty for no checker, or holds a program and a word. An empty word selects the
    // decoder branch below.
    std::vector<std::string> checker;  // its output must name the last word
  } const cases[] = {
      {L"Format PFPalette=100 PFFormat=8", "tagged.png", "PNG 96x64", {"/usr/bin/pngcheck", "OK"}},
      {L"Format PFPalette=30 PFTIFColorConfig=1", "tagged.tif", "TIFF 96x64", {"/usr/bin/tiffinfo", "separated"}},
      {L"Format PFPalette=90 PFInfo=2", "tagged.jpg", "JPEG 96x64", {}},
      {L"Format PFPalette=20 PFFormat=8", "tagged.gif", "GIF 96x64", {}},
      {L"Format PFPalette=290", "tagged.jxr", "", {"/usr/bin/JxrDecApp", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path out = kelvo::test::MakeTempDir("out");
    CFilterQueue queue;
    // A new folder per case keeps the results apart and protects the source, whose name tagged.jpg
    // is also the name of the JPEG result.
    ASSERT_TRUE(LoadChainText(queue, c.chain + L" | Path PPFolderR=1 PPFolder=" + Wide(out)));
    ASSERT_EQ(RunChainOverFiles(queue, {Wide(photo)}).saveResults, std::vector<int>{1});
    if (!c.identified.empty()) {
      EXPECT_EQ(Identify(out / c.file), c.identified);
    }
    // The size is tested first because the list may be empty, and then there is no second entry to
    // look at.
    if (c.checker.size() == 2 && c.checker[1].empty()) {
      // The JPEG XR reference decoder reads the file back into a bitmap of the picture's size.
      const auto decoded = kelvo::test::RunProgram(
          c.checker[0], {"-i", (out / c.file).string(), "-o", (out / "decoded.bmp").string()});
      EXPECT_EQ(decoded.exit_code, 0) << decoded.out << decoded.err;
      EXPECT_EQ(Identify(out / "decoded.bmp", "%wx%h"), "96x64");
    } else if (!c.checker.empty()) {
      const auto check = kelvo::test::RunProgram(c.checker[0], {(out / c.file).string()});
      EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
      EXPECT_NE(check.out.find(c.checker[1]), std::string::npos) << check.out;
    }
    if (c.file == "tagged.jpg") {
      // Special data and the thumbnail go, the metadata stays.
      EXPECT_EQ(filters_test::ExifTag(out / c.file, "Artist"), "Ann");
      EXPECT_EQ(filters_test::ExifTag(out / c.file, "XMP-dc:Title"), "Kept");
    }
  }
  const fs::path out = kelvo::test::MakeTempDir("out");
  CFilterQueue queue;
  ASSERT_TRUE(LoadChainText(queue, L"Format PFPalette=90 PFInfo=3 | Path PPFolderR=1 PPFolder=" + Wide(out)));
  RunChainOverFiles(queue, {Wide(photo)});
  EXPECT_EQ(filters_test::ExifTag(out / "tagged.jpg", "Artist"), "");  // everything dropped
}

// The search's progress calls, between its trials, count what the temporary folder holds.
struct TrialWatch {
  fs::path temp;
  int calls = 0;
  int files = 0;
};

int WatchTrials(int, int, void* data) {
  auto* watch = static_cast<TrialWatch*>(data);
  ++watch->calls;
  // The count adds up over the calls, so one file that stays for three calls counts as three. Only
  // a total of 0 has a clear meaning: no call saw a file.
  for (const auto& entry : fs::directory_iterator(watch->temp)) {
    (void)entry;
    ++watch->files;
  }
  return 0;
}

// The size of the image saved to a file at that quality.
uintmax_t SavedSize(HIMAGE image, tagKbaFormatInfo info, int quality, const fs::path& file) {
  // The record is a copy, so the caller can try several qualities from the same one.
  info.quality = quality;
  if (KimSaveImageToFileW(file.wstring().c_str(), image, &info, nullptr, nullptr, nullptr) == 0) return 0;
  return fs::file_size(file);
}

TEST_F(FilterTest, TheWebQualitySearchEncodesInMemoryAndFindsTheLargestQualityUnderTheSize) {
  const fs::path temp = kelvo::test::MakeTempDir("tmp");
  // The value is copied into a string because setenv may invalidate the pointer that getenv
  // returned.
  const std::string oldTemp = std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "";
  setenv("TMPDIR", temp.c_str(), 1);
  HIMAGE source = pf::RandomPicture(200, 150, 24, 11);
  // The picture has 200 x 150 x 3 = 90,000 bytes of noise, which compresses badly. 1000 KB holds
  // it at any quality, so the upper bound 80 is expected; 1 KB is too small even at 30, so the
  // lower bound is; 30 KB falls between the bounds.
  struct Case {
    int sizeKB;
    int minQ, maxQ;
    int quality;  // -1: between the bounds
  } const cases[] = {{1000, 20, 80, 80}, {1, 30, 100, 30}, {30, 10, 100, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sizeKB);
    CFE_FormatWeb e;
    e.SetInt(L"SizeKB", c.sizeKB);
    e.SetInt(L"MinQ", c.minQ);
    e.SetInt(L"MaxQ", c.maxQ);
    TrialWatch watch;
    watch.temp = temp;
    e.SetProgress(WatchTrials, &watch);
    HIMAGE out = RunElement(e, source);
    ASSERT_NE(out, 0u);
    // Halving the widest range, 10 to 100, takes at most 7 trials for its 91 qualities, while
    // trying them in turn could take 91.
    EXPECT_LE(e.TrialSaves(), 10);
    if (c.quality >= 0) {
      EXPECT_EQ(e.FoundQuality(), c.quality);
      KIMDeleteImage(out);
      continue;
    }
    EXPECT_GT(e.FoundQuality(), c.minQ);
    EXPECT_LT(e.FoundQuality(), c.maxQ);
    // The quality found writes a file under the size.
    tagKbaFormatInfo info{};
    // The test saves with the element's own record, because other flags or subsampling would give
    // other file sizes than the trials measured.
    e.GetOutputFormat(&info);
    EXPECT_EQ(info.flags, 0xC00u);
    // The trials measured what a save writes: the quality found writes a file under the size,
    // the next one a file over it.
    const uintmax_t target = static_cast<uintmax_t>(c.sizeKB) * 1024;
    EXPECT_LE(SavedSize(out, info, e.FoundQuality(), dir_ / "web.jpg"), target);
    // The quality found was checked to be below 100, so one more is still a valid quality. A
    // failed save returns 0 and cannot pass here.
    EXPECT_GT(SavedSize(out, info, e.FoundQuality() + 1, dir_ / "next.jpg"), target);
    // Without a single call the count of files below would be 0 and prove nothing.
    EXPECT_GT(watch.calls, 0);
    EXPECT_EQ(watch.files, 0);  // no trial went through a file
    KIMDeleteImage(out);
  }
  // This also covers the two cases that left the loop early, before their file counts were looked
  // at.
  EXPECT_TRUE(fs::is_empty(temp));
  // An unset variable and an empty one were both stored as an empty string, and both end up unset.
  if (oldTemp.empty()) {
    unsetenv("TMPDIR");
  } else {
    setenv("TMPDIR", oldTemp.c_str(), 1);
  }
  CFE_FormatWeb grey;
  grey.SetInt(L"Grey", 1);
  HIMAGE out = RunElement(grey, source);
  EXPECT_EQ(KIMbpp(out), 8);
  tagKbaFormatInfo info{};
  grey.GetOutputFormat(&info);
  // Grey output is mode 1, where the colour records of the format element have 4.
  EXPECT_EQ(info.mode, 1u);
  KIMDeleteImage(out);
  KIMDeleteImage(source);
}

TEST_F(FilterTest, TheWebElementMakesNamesWebSafe) {
  CFE_FormatWeb e;
  std::wstring name = L"/Bilder/Sommer Tage/Ölbild Nr.1.jpg";
  // The name is source and target at once, so the method must be done reading before it assigns.
  // With Rename off it returns 0 and the name stays, which the next call relies on.
  EXPECT_EQ(e.MakeOutputName(name.c_str(), &name), 0);
  e.SetInt(L"Rename", 1);
  EXPECT_EQ(e.MakeOutputName(name.c_str(), &name), 1);
  EXPECT_EQ(name, L"/Bilder/Sommer Tage/Olbild_Nr.1.jpg");  // the folder is not touched
  EXPECT_EQ(e.MakeOutputName(nullptr, &name), 0);
}

}  // namespace
