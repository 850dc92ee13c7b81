// SPDX-License-Identifier: GPL-3.0-or-later
// The disc menu's pictures on the built-in template: the overscanned menu centred in the
// frame with its background, title, entry pictures and placeholder (the whole compared with a
// golden picture drawn with DejaVu Sans on the headless host), and the highlight mask with its
// few colours as ImageMagick counts them, in 4:3 and 16:9.
#include "kmo/engine/menu_pictures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "kmo/engine/menu_templates.h"
#include "kmo/engine/project_record.h"
#include "kmo/engine/tests/engine_pictures.h"
#include "platform/win/text.h"
#include "tests/support/started_media.h"
#include "tests/support/test_support.h"

namespace {

using kmo_test::Image;

// The pixel as 0xRRGGBB.
uint32_t PixelAt(HIMAGE image, int x, int y) {
  const BYTE* p = KIMGetBits(image) + static_cast<size_t>(KIMHeight(image) - 1 - y) * KIMGetScanBytes(image) + x * 3;
  return static_cast<uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
}

// Some pixel of the rectangle moved by (dx, dy) is white.
bool HasWhite(HIMAGE image, const RECT& r, int dx, int dy) {
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      if (PixelAt(image, x + dx, y + dy) == 0xFFFFFFu) return true;
    }
  }
  return false;
}

// Packed R, G, B bytes of the picture.
std::string RgbOf(HIMAGE image) {
  const std::vector<uint8_t> bgr = kmo_test::PixelsOf(image);
  std::string rgb;
  for (size_t i = 0; i < bgr.size(); i += 3) {
    rgb += {static_cast<char>(bgr[i + 2]), static_cast<char>(bgr[i + 1]), static_cast<char>(bgr[i])};
  }
  return rgb;
}

// The picture as a binary PPM file.
std::filesystem::path WritePpm(HIMAGE image, const std::filesystem::path& path) {
  kelvo::test::WriteFileBytes(path, "P6\n" + std::to_string(KIMWidth(image)) + " " + std::to_string(KIMHeight(image)) +
                                        "\n255\n" + RgbOf(image));
  return path;
}

// Compares the picture pixel for pixel with the golden PNG of tests/data as ImageMagick decodes
// it; with KELVO_WRITE_GOLDENS set to a folder it is written there instead, to be looked at and
// copied into tests/data.
void ExpectGolden(HIMAGE image, const std::string& name, const std::filesystem::path& dir) {
  const auto ppm = WritePpm(image, dir / "golden.ppm");
  if (const char* write = std::getenv("KELVO_WRITE_GOLDENS")) {
    const auto saved =
        kelvo::test::RunProgram("/usr/bin/convert", {ppm.string(), (std::filesystem::path(write) / name).string()});
    EXPECT_EQ(saved.exit_code, 0) << saved.err;
    return;
  }
  const auto golden = kelvo::test::SourceDir() / "kmo/engine/tests/data" / name;
  const auto decoded = kelvo::test::RunProgram("/usr/bin/convert", {golden.string(), "-depth", "8", "rgb:-"});
  ASSERT_EQ(decoded.exit_code, 0) << decoded.err;
  EXPECT_TRUE(decoded.out == RgbOf(image)) << name << " differs from its golden picture";
}

// The number of colours ImageMagick counts in the picture.
std::string IdentifiedColours(HIMAGE image, const std::filesystem::path& dir) {
  const auto path = WritePpm(image, dir / "picture.ppm");
  const auto counted = kelvo::test::RunProgram("/usr/bin/identify", {"-format", "%k", path.string()});
  EXPECT_EQ(counted.exit_code, 0) << counted.err;
  return counted.out;
}

class MenuPictures : public StartedMedia {
 protected:
  void SetUp() override {
    StartedMedia::SetUp();
    dir_ = kelvo::test::MakeTempDir("menu-pictures");
    project_ = std::make_unique<SKmoProject>();
    LoadMenuTemplates(*project_, L"");
    project_->ResetToDefaults();
    project_->dOverscan = 0.9;
    project_->clMenuBGColor = RGB(0, 40, 0);
    project_->cMenuTitle = L"Summer";
    project_->slideshows[0].cName = L"Coast";
    SelectMenuTemplate(*project_, 0);
    for (auto* params : {&project_->menuTitleParams, &project_->slideshows[0].menuTextParams}) {
      params->cFaceName = L"DejaVu Sans";
    }
  }
  std::wstring Photo(const char* name, const char* colour) {
    const auto path = dir_ / name;
    const auto made = kelvo::test::RunProgram("/usr/local/bin/convert", {"-size", "64x48", colour, path.string()});
    EXPECT_EQ(made.exit_code, 0) << made.err;
    return kp::Utf8ToWide(path.string());
  }

  std::filesystem::path dir_;
  std::unique_ptr<SKmoProject> project_;
};

TEST_F(MenuPictures, TheOverscannedMenuIsCentredInTheFrame) {
  SKmoProject& p = *project_;
  Image empty(RenderMenuPicture(p, FALSE));
  ASSERT_NE(empty.handle, 0u);
  EXPECT_EQ(KIMWidth(empty.handle), 768);
  EXPECT_EQ(KIMHeight(empty.handle), 576);
  // The drawn 691 x 518 lie at (38, 29); the image rectangle (36, 144)-(655, 374) of it holds
  // the placeholder's dark red and dark blue cells.
  const int x0 = 38 + 36, y0 = 29 + 144;
  EXPECT_EQ(PixelAt(empty.handle, 10, 10), 0x002800u) << "the background around";
  EXPECT_EQ(PixelAt(empty.handle, x0, y0), 0x400000u);
  EXPECT_EQ(PixelAt(empty.handle, x0 + 8, y0), 0x000040u);
  EXPECT_TRUE(HasWhite(empty.handle, p.rcMenuTitle, 38, 29)) << "the title's white face";
  EXPECT_TRUE(HasWhite(empty.handle, p.slideshows[0].rcMenuText, 38, 29)) << "the label's";
  EXPECT_FALSE(HasWhite(empty.handle, RECT{0, 0, 691, 30}, 38, 29)) << "nothing above the title";

  p.slideshows[0].images.emplace_back().cImageFileName = Photo("first.png", "xc:navy");
  Image first(RenderMenuPicture(p, FALSE));
  const int cx = 38 + (36 + 655) / 2, cy = 29 + (144 + 374) / 2;
  EXPECT_EQ(PixelAt(first.handle, cx, cy), 0x000080u) << "the first picture";
  p.slideshows[0].cMenuImageFileName = Photo("menu.png", "xc:red");
  p.bUseMenuBGFile = 1;
  p.cMenuBGFileName = Photo("background.png", "xc:yellow");
  p.eMenuBGFitMode = 4;
  Image chosen(RenderMenuPicture(p, FALSE));
  EXPECT_EQ(PixelAt(chosen.handle, cx, cy), 0xFF0000u) << "the slideshow's own menu picture";
  EXPECT_EQ(PixelAt(chosen.handle, 40, 31), 0xFFFF00u) << "the background picture over the drawn part";
  EXPECT_EQ(PixelAt(chosen.handle, 10, 10), 0x002800u) << "the colour outside it";
  ExpectGolden(chosen.handle, "menu_default_4x3.png", dir_);
  p.cCacheFolder = kp::Utf8ToWide((dir_ / "KmoImagesCache.dat").string());
  Image previewed(RenderMenuPicture(p, TRUE));
  EXPECT_EQ(PixelAt(previewed.handle, cx, cy), 0xFF0000u) << "the same pictures from the preview cache";
  EXPECT_EQ(PixelAt(previewed.handle, 40, 31), 0xFFFF00u);

  p.iFrameWidth = 0;
  EXPECT_EQ(RenderMenuPicture(p, FALSE), 0u);
  EXPECT_EQ(RenderHighlightMask(p), 0u);
}

TEST_F(MenuPictures, HighlightMasksKeepTheKeyAndOneFrameColour) {
  SKmoProject& p = *project_;
  struct Case {
    int aspect;
    double overscan;
    COLORREF selection;
    uint32_t drawn;  // 0xRRGGBB
  };
  for (const Case& c : {Case{2, 0.9, RGB(0, 0, 128), 0x000080}, Case{3, 1.0, RGB(255, 0, 255), 0xFE00FE},
                        Case{3, 0.9, RGB(255, 255, 0), 0xFFFF00}}) {
    p.eAspect = c.aspect;
    p.UpdateVideoFormat();
    p.dOverscan = c.overscan;
    p.clMenuSelColor = c.selection;
    UpdateMenuRects(p);
    Image mask(RenderHighlightMask(p));
    ASSERT_NE(mask.handle, 0u);
    EXPECT_EQ(KIMWidth(mask.handle), 720);
    EXPECT_EQ(KIMHeight(mask.handle), 576);
    EXPECT_EQ(IdentifiedColours(mask.handle, dir_), "2") << c.aspect << " " << c.overscan;
    const RECT& r = p.slideshows[0].rcMenuHighlight;
    const int dx = (720 - static_cast<int>(720 * c.overscan)) / 2;
    const int dy = (576 - static_cast<int>(576 * c.overscan)) / 2;
    EXPECT_EQ(PixelAt(mask.handle, dx + r.left, dy + (r.top + r.bottom) / 2), c.drawn);
    EXPECT_EQ(PixelAt(mask.handle, dx + r.right + 1, dy + (r.top + r.bottom) / 2), c.drawn)
        << "around the included right edge";
    EXPECT_EQ(PixelAt(mask.handle, dx + (r.left + r.right) / 2, dy + (r.top + r.bottom) / 2), 0xFF00FFu)
        << "not filled";
    EXPECT_EQ(PixelAt(mask.handle, dx + r.right + 3, dy + r.top + 10), 0xFF00FFu);
  }
}

}  // namespace
