// SPDX-License-Identifier: GPL-3.0-or-later
// The GIF codec against ImageMagick: files that ImageMagick writes (interlaced, local
// palettes, transparency, animations) decode to its pixels, and an animation loaded and
// saved again keeps its frames, timing, disposal, placement, transparency and loop count.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/formats/tests/gif_test_support.h"
#include "kba/kim/image_object.h"
#include "kba/kim_gif.h"
#include "kba/kim_loading.h"
#include "kba/kim_pages.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::CorporaDir;
using kelvo::test::MakeTempDir;
using kelvo::test::ReadFileBytes;
using kelvo::test::RunProgram;

using GifReference = StartedLibrary;

const fs::path kConvert = "/usr/bin/convert";
const fs::path kIdentify = "/usr/bin/identify";

std::string RunTool(const fs::path& program, const std::vector<std::string>& args) {
  const auto run = RunProgram(program, args);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  return run.out;
}

// Index, delay, disposal, size and placement of every frame, one line each.
std::string FrameLines(const fs::path& file) {
  return RunTool(kIdentify, {"-format", "%p %T %D %w %h %g\n", file.string()});
}

// ImageMagick's pixels of one frame (its own size, without the canvas) as red, green, blue,
// alpha bytes, rows from the top.
std::string FramePixels(const fs::path& file, int frame) {
  const fs::path out = file.parent_path() / (file.stem().string() + std::to_string(frame) + ".rgba");
  RunTool(kConvert, {file.string() + "[" + std::to_string(frame) + "]", "+repage", "-depth", "8", "rgba:" + out.string()});
  return ReadFileBytes(out);
}

// Compares every frame of our image with ImageMagick's decoding of the file: transparency
// alike, and the colour of every visible pixel.
void ExpectSameFrames(HIMAGE image, const fs::path& file) {
  SCOPED_TRACE(file.filename().string());
  const int frames = KIMGetImageFramesNum(image);
  for (int i = 0; i < frames; ++i) {
    const HIMAGE frame = KIMGetImageFramesImage(image, i);
    KimFrameInfo info{};
    ASSERT_TRUE(KIMGetImageFramesInfo(frame, &info));
    delete[] info.note;
    delete[] info.title;
    const std::string theirs = FramePixels(file, i);
    const int width = KIMWidth(frame);
    const int height = KIMHeight(frame);
    ASSERT_EQ(theirs.size(), static_cast<size_t>(4 * width * height)) << "frame " << i;
    int mismatches = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const auto* pixel = reinterpret_cast<const uint8_t*>(theirs.data() + 4 * (y * width + x));
        const bool transparent = (info.transparency >> 24) == 1 && GifIndexAt(frame, x, y) == (info.transparency & 0xFF);
        const uint32_t colour = static_cast<uint32_t>(pixel[0]) << 16 | pixel[1] << 8 | pixel[2];
        const bool same = transparent ? pixel[3] == 0 : pixel[3] == 255 && ColourAt(frame, x, y) == colour;
        if (!same && mismatches++ < 3) ADD_FAILURE() << "frame " << i << " pixel " << x << "," << y;
      }
    }
  }
}

KimImageRef Load(const fs::path& file) {
  GifLoad load = LoadGif(ReadFileBytes(file), kGifAllFlags | KIMLOAD_GIF_BLOCKS);
  EXPECT_EQ(load.code, kKbaOk);
  return KimImageRef(load.context.image);
}

// An animation with every feature ImageMagick writes: frames of different sizes at offsets,
// local palettes, transparency, delays, disposal methods and a loop count.
fs::path MakeAnimation(const fs::path& folder) {
  const fs::path file = folder / "animation.gif";
  RunTool(kConvert, {"-size", "20x16", "xc:white", "-fill", "red", "-draw", "rectangle 2,2 9,9",
                 "-dispose", "Background", "-delay", "7", "-page", "+3+2", "(", "-size", "9x5", "gradient:blue-yellow",
                 ")", "-dispose", "Previous", "-delay", "40", "-page", "+10+9", "(", "-size", "6x6", "xc:none", "-fill",
                 "green", "-draw", "point 1,1", "-draw", "point 4,3", ")", "-dispose", "None", "-delay", "0",
                 "-page", "+0+0", "(", "-size", "20x16", "plasma:fractal", "-colors", "200", ")",
                 "-loop", "3", file.string()});
  return file;
}

// The file loads with as many frames as ImageMagick lists, each with ImageMagick's pixels.
void ExpectReadLikeImageMagick(const fs::path& file) {
  SCOPED_TRACE(file.string());
  const KimImageRef image = Load(file);
  ASSERT_TRUE(image);
  const std::string lines = FrameLines(file);
  EXPECT_EQ(KIMGetImageFramesNum(image.Get()), std::count(lines.begin(), lines.end(), '\n'));
  ExpectSameFrames(image.Get(), file);
}

TEST_F(GifReference, ReadsImageMagickFilesToItsPixels) {
  const fs::path folder = MakeTempDir();
  const fs::path interlaced = folder / "interlaced.gif";
  RunTool(kConvert, {"-size", "37x29", "gradient:red-blue", "-colors", "13", "-interlace", "GIF", interlaced.string()});
  const fs::path transparent = folder / "transparent.gif";
  RunTool(kConvert, {"-size", "11x7", "xc:none", "-fill", "orange", "-draw", "rectangle 2,1 8,4", transparent.string()});
  for (const fs::path& file : {interlaced, transparent, MakeAnimation(folder)}) ExpectReadLikeImageMagick(file);
}

TEST_F(GifReference, ReadsTheCorpusGifToImageMagicksPixels) {
  KELVO_NEED_CORPORA();
  ExpectReadLikeImageMagick(CorporaDir() / "exiftool-images" / "GIF.gif");
}

TEST_F(GifReference, AnimationKeepsFramesThroughLoadAndSave) {
  const fs::path folder = MakeTempDir();
  const fs::path original = MakeAnimation(folder);
  const KimImageRef loaded = Load(original);
  ASSERT_EQ(KIMGetImageFramesNum(loaded.Get()), 4);
  // The bitmap core finds the codec by the file's name and signature.
  const KimImageRef through_core(KimLoadImageFromFileW(original.wstring().c_str(), 0, 0, KIMLOAD_PIXELS, nullptr,
                                                       nullptr, nullptr));
  EXPECT_EQ(KIMGetImageFramesNum(through_core.Get()), 4);
  const fs::path saved = folder / "saved.gif";
  ASSERT_EQ(KimSaveGIFAnimation(loaded.Get(), saved.string().c_str()), KIM_OLD_OK);

  EXPECT_EQ(FrameLines(saved), FrameLines(original));
  EXPECT_NE(RunTool(kIdentify, {"-verbose", saved.string() + "[0]"}).find("Iterations: 3"), std::string::npos);
  const KimImageRef again = Load(saved);
  ASSERT_EQ(KIMGetImageFramesNum(again.Get()), 4);
  ExpectSameFrames(again.Get(), original);
  ExpectSameFrames(loaded.Get(), saved);
  KimAnimateInfo animation{};
  ASSERT_TRUE(KIMGetAnimateInfo(again.Get(), &animation));
  delete[] animation.comment;
  // The file holds the repetitions after the first showing, which ImageMagick counts as 3.
  EXPECT_EQ(animation.loop_count, 2);
  EXPECT_EQ(animation.screen_width, 20u);
  EXPECT_EQ(animation.screen_height, 16u);
}

}  // namespace
