// SPDX-License-Identifier: GPL-3.0-or-later
// The picture object: making, loading, resizing and saving, and an effect, checked against
// ImageMagick doing the same.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "klu/publish/html/tests/script_test_support.h"

namespace {

using script_test::ScriptFixture;
using script_test::Shell;


class ScriptImage : public ScriptFixture {};

TEST_F(ScriptImage, MakesLoadsAndResizesByTheFlags) {
  const struct {
    const char* body;
    const wchar_t* result;
  } cases[] = {
      {"var i = new CImage(); i.CreateNew(400, 200, RGBColor(1, 2, 3), 255); i.Resize(100, 100, GFX_KEEP_ASPECT);"
       " return [i.GetWidth(), i.GetHeight()].join();",
       L"100,50"},
      {"var i = new CImage(); i.CreateNew(40, 20, 0, 255); var r = i.Resize(100, 100, 0);"
       " return [r, i.GetWidth(), i.GetHeight()].join();",
       L"true,40,20"},
      {"var i = new CImage(); i.CreateNew(40, 20, 0, 255); i.Resize(80, 60, GFX_ALLOW_ENLARGE);"
       " return [i.GetWidth(), i.GetHeight()].join();",
       L"80,60"},
      {"var i = new CImage(); i.CreateNew(10, 10, 0, 255); var r = i.Load('', 0);"
       " return [r, i.IsLoaded(), i.GetWidth()].join();",
       L"0,false,0"},
      {"var i = new CImage(); return [i.Desaturate(), i.Resize(1, 1, 0), i.GetRect().Width()].join();",
       L"false,false,0"},
  };
  for (const auto& c : cases) EXPECT_EQ(RunBody(c.body), c.result) << c.body;
}

TEST_F(ScriptImage, DesaturatingMatchesImageMagicksLightness) {
  const std::string source = (template_.path() / "colour.png").string();
  ASSERT_EQ(std::system(("convert -size 120x80 plasma:fractal -seed 5 '" + source + "'").c_str()), 0);
  const std::string ours = (output_.path() / "grey.png").string();
  EXPECT_EQ(RunBody("var i = new CImage(); i.Load(templateFolder + 'colour.png', 0); i.Desaturate();\n"
                    "return String(i.SaveAs(outputFolder + 'grey.png', PNGformat, 100, 0));"),
            L"true")
      << kp::WideToUtf8(sink_.log);
  const std::string reference = (output_.path() / "reference.png").string();
  ASSERT_EQ(std::system(("convert '" + source + "' -grayscale Lightness -type TrueColor '" + reference + "'").c_str()),
            0);
  const std::string psnr = Shell("compare -metric PSNR '" + ours + "' '" + reference + "' null: 2>&1");
  EXPECT_GT(std::atof(psnr.c_str()) + (psnr.rfind("inf", 0) == 0 ? 100 : 0), 40.0) << psnr;
  EXPECT_EQ(engine_.GetOutputList().back(), kp::Utf8ToWide(ours));
}

TEST_F(ScriptImage, NewPicturesCarryTheirOpacityThroughResizingIntoTheSavedFile) {
  const struct {
    int opacity;
    const char* alpha;  // ImageMagick's mean of the saved file's alpha, 0..1
  } cases[] = {{300, "1"}, {-5, "0"}, {128, "0.501961"}};
  for (const auto& c : cases) {
    const std::string name = "new" + std::to_string(c.opacity) + ".png";
    EXPECT_EQ(RunBody("var i = new CImage(); i.CreateNew(10, 10, RGBColor(200, 0, 0), " + std::to_string(c.opacity) +
                      "); i.Resize(20, 5, GFX_ALLOW_ENLARGE | GFX_INTERPOLATE);"
                      " return String(i.SaveAs(outputFolder + '" + name + "', PNGformat, 100, 0));"),
              L"true");
    const std::string file = (output_.path() / name).string();
    EXPECT_EQ(Shell("convert '" + file + "' -alpha on -alpha extract -format '%[fx:mean]' info:"), c.alpha)
        << c.opacity;
  }
}

}  // namespace
