// SPDX-License-Identifier: GPL-3.0-or-later
// The batch steps one after the other on real photos, as the batch engine runs them: each
// photo is renamed from its date taken, resized to fit, put on a larger canvas, given a text
// and a logo and framed, then written as a JPEG file that the reference tools read back: the
// frame, the text's pixels and the logo's.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kba/imageops/kim/batch_rename.h"
#include "kba/imageops/kim/batch_resize.h"
#include "kba/imageops/kim/border_step.h"
#include "kba/imageops/kim/picture_overlays.h"
#include "kba/kim/image_object.h"
#include "kba/kim_codecs.h"
#include "kba/kim_format_ids.h"
#include "kba/kim_formats.h"
#include "kba/kim_loading.h"
#include "kba/kim_saving.h"
#include "tests/support/picture_files.h"

namespace {

using namespace imageops_test;  // the picture helpers of these tests

std::string Tool(const std::vector<std::string>& arguments) {
  const auto run = kelvo::test::RunProgram("/usr/bin/env", arguments);
  EXPECT_EQ(run.exit_code, 0) << arguments[0] << ": " << run.err;
  return run.out;
}

TEST(BatchSteps, RenameResizeCanvasTextLogoAndBorderOnPhotos) {
  KELVO_NEED_CORPORA();
  const auto dir = kelvo::test::MakeTempDir("batch");
  // The logo: the PngSuite picture cut down by ImageMagick to 48 x 48, small enough to stay whole.
  const auto logo_file = dir / "logo.ppm";
  RunTool({"convert", (kelvo::test::CorporaDir() / "pngsuite" / "PngSuite.png").string(), "-alpha", "off", "-resize",
           "48x48", "-depth", "8", logo_file.string()});
  const KimImageRef logo(ReadPicture(logo_file));
  ASSERT_TRUE(logo);
  LOGFONTW font{};
  font.lfHeight = -14;
  std::wcscpy(font.lfFaceName, L"Arial");
  int counter = 1;
  for (const char* name : {"Canon.jpg", "Nikon.jpg", "GPS.jpg"}) {
    const auto photo = dir / name;
    std::filesystem::copy_file(kelvo::test::CorporaDir() / "exiftool-images" / name, photo);
    // The new name: the date taken, as exiftool reads it, the old name and the counter.
    const std::unique_ptr<wchar_t[]> renamed(
        KimConvertRenameW(photo.wstring().c_str(), L"{YMD}_{N}_{C}", L"{e}", counter, 2, 0, nullptr));
    ASSERT_TRUE(renamed) << name;
    const std::string date = Tool({"exiftool", "-d", "%Y%m%d", "-s3", "-DateTimeOriginal", photo.string()});
    const std::string stem = std::filesystem::path(name).stem().string();
    const std::string want = date.substr(0, 8) + "_" + stem + "_0" + std::to_string(counter) + ".jpg";
    EXPECT_EQ(std::wstring(renamed.get()), std::wstring(want.begin(), want.end()));

    const KimImageRef picture(
        KimLoadImageFromFileW(photo.wstring().c_str(), 0, 0, KIMLOAD_PIXELS, nullptr, nullptr, nullptr));
    ASSERT_TRUE(picture) << name;
    uint32_t w = 160, h = 160;
    ASSERT_EQ(KimConvertResize(picture.Get(), 0, w, h, 1, 1, 0, 0), 1);
    const KimImageRef fitted(KIMCreateImage(static_cast<int>(w), static_cast<int>(h), 24));
    ASSERT_EQ(KimConvertResize(picture.Get(), fitted.Get(), w, h, 1, 1, 0, 0), 1);
    const KimImageRef canvas(KimConvertResizeCanvas(fitted.Get(), 200, 200, 0x202020, 0));
    ASSERT_TRUE(canvas);
    ASSERT_EQ(KimConvertAddOverlayText(canvas.Get(), 0, L"Kelvo\r\nbatch", &font, 80, 4, 4, 1, 0, 0xFFFFFF, 1, 1, 0,
                                       0, 0, 1.0f, nullptr, nullptr),
              1);
    ASSERT_EQ(KimConvertAddOverlayImage(canvas.Get(), 0, logo.Get(), 0, 0, -4, -4, 6, 0, 1, 0, 0, 0), 1);
    const KimImageRef framed(
        KimConvertAddBorder(canvas.Get(), RECT{10, 10, 10, 10}, RECT{2, 2, 2, 2}, RECT{2, 2, 2, 2}, 0xFFFFFF, 0x000000,
                            0x0000FF, 0));
    ASSERT_TRUE(framed);
    const auto out = dir / renamed.get();
    tagKbaFormatInfo settings{};
    settings.format_id = kKimFormatJPEG;
    settings.quality = 95;
    ASSERT_EQ(KimSaveImageToFileW(out.wstring().c_str(), framed.Get(), &settings, nullptr, nullptr, nullptr), 1);
    // The file: a 220 x 220 JPEG whose frame is red outside and white in the middle band.
    EXPECT_EQ(Tool({"identify", "-format", "%m %wx%h", out.string()}), "JPEG 220x220");
    const auto sample = [&](const char* expression) {
      return std::stoi(Tool({"convert", out.string(), "-format", expression, "info:"}));
    };
    EXPECT_GT(sample("%[fx:int(255*p{0,0}.r)]"), 200);
    EXPECT_LT(sample("%[fx:int(255*p{0,0}.b)]"), 60);
    EXPECT_GT(sample("%[fx:int(255*p{5,110}.g)]"), 200);
    // The canvas lies 10 pixels in. The text's first letters stand on the dark margin left of
    // the photo, 20 pixels wide whatever the photo's shape: white at 80 per cent over 0x202020.
    const auto text_area = [&](const std::vector<std::string>& operations) {
      std::vector<std::string> command{"convert", out.string(), "-crop", "16x32+14+14", "+repage", "-colorspace", "Gray"};
      command.insert(command.end(), operations.begin(), operations.end());
      command.emplace_back("info:");
      return std::stod(Tool(command));
    };
    EXPECT_GT(text_area({"-threshold", "50%", "-format", "%[fx:mean]"}), 0.05) << "no text on the margin";
    EXPECT_NEAR(text_area({"-format", "%[fx:maxima]"}), 0.8 + 0.2 * 0x20 / 255.0, 0.05);
    // The logo in the bottom right corner, 4 pixels in: ImageMagick's 48 x 48 logo, give or take
    // the JPEG's losses.
    const auto corner = dir / "corner.ppm";
    Tool({"convert", out.string(), "-crop", "48x48+158+158", "+repage", "-depth", "8", corner.string()});
    const auto compared =
        kelvo::test::RunProgram("/usr/bin/compare", {"-metric", "MAE", corner.string(), logo_file.string(), "null:"});
    const auto figure = compared.err.find('(');
    ASSERT_NE(figure, std::string::npos) << compared.err;
    EXPECT_LT(std::stod(compared.err.substr(figure + 1)), 0.04) << "the corner is not the logo";
    ++counter;
  }
}

}  // namespace
