// SPDX-License-Identifier: GPL-3.0-or-later
// The thumbnail skins on the headless host: cell sizes, gaps, picture and label places for
// every skin with the label and information lines shown or hidden, and each skin's frame read
// back pixel by pixel from a real bitmap.
#include "klu/browser/thumbs/thumbnail_skins.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "klu/controls/theme/theme_manager.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "platform/gdi/bitmap_dc.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"

namespace {

constexpr int kFrames = 1, kSimple = 2, kDefault = 0;

class ThumbnailSkins : public ::testing::Test {
 protected:
  void SetUp() override {
    theThemeManager.Initialize(0, 0, 100, 0);
    coordinator_.SetThumbSize(200, 100);
    SetShellObjects({nullptr, &coordinator_, nullptr, nullptr});
  }
  void TearDown() override {
    SetShellObjects({});
    theThemeManager.Release();
  }

  static int CellHeight(int skin, BOOL label, BOOL info, const wchar_t* info_template) {
    int width = 0, height = 0, gap = 0;
    BOOL shown = FALSE;
    CKluBrowserThumbnailSkin::Create(skin, label, info, info_template, FALSE)->GetMetrics(&width, &height, &gap, &shown);
    return height;
  }

  CKluCoordinator coordinator_;
};

TEST_F(ThumbnailSkins, CellsPicturesAndLabelsFollowTheSkinAndTheTextShown) {
  // The label takes one text line and 2 pixels more; each information line one text line.
  const int line = CellHeight(kSimple, TRUE, FALSE, L"") - CellHeight(kSimple, FALSE, FALSE, L"") - 2;
  ASSERT_GT(line, 8);
  struct Case {
    int skin;
    BOOL label, info;
    const wchar_t* info_template;
    int frame, gap, info_lines;
  };
  const Case cases[] = {
      {kSimple, TRUE, FALSE, L"a\r\nb", 0, 1, 0},
      {kFrames, TRUE, TRUE, L"one line", 1, 0, 1},
      {kDefault, TRUE, TRUE, L"{W}\r\n{H}\r\n{ISO}", 1, 2, 3},
      {kDefault, FALSE, FALSE, L"a\nb", 1, 2, 0},
      {7, FALSE, TRUE, L"a\nb", 1, 2, 2},  // unknown option numbers take the default skin
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "skin " << c.skin << " label " << c.label << " info " << c.info);
    const auto skin = CKluBrowserThumbnailSkin::Create(c.skin, c.label, c.info, c.info_template, FALSE);
    int width = 0, height = 0, gap = -1;
    BOOL label = -1;
    skin->GetMetrics(&width, &height, &gap, &label);
    const int text = (c.label ? line + 2 : 0) + c.info_lines * line;
    EXPECT_EQ(width, 2 * (3 + c.frame) + 200);
    EXPECT_EQ(height, 2 * (3 + c.frame) + 100 + text);
    EXPECT_EQ(gap, c.gap);
    EXPECT_EQ(label, c.label);

    const RECT cell{10, 20, 10 + width - 1, 20 + height - 1};
    RECT picture{};
    skin->GetPictureRect(cell, &picture);
    EXPECT_EQ(picture.left, 13);
    EXPECT_EQ(picture.top, 23);
    EXPECT_EQ(picture.right, cell.right - 3);
    EXPECT_EQ(picture.bottom, cell.bottom - 3 - text);
    // The picture area uses the margin only: the frame width adds to the thumbnail size.
    EXPECT_EQ(picture.right - picture.left + 1, 200 + 2 * c.frame);
    EXPECT_EQ(picture.bottom - picture.top + 1, 100 + 2 * c.frame);

    RECT name{1, 1, 1, 1};
    EXPECT_EQ(skin->GetLabelRect(cell, &name), c.label);
    if (c.label) {
      const int up = c.info_lines * line;
      EXPECT_EQ(name.left, 14);
      EXPECT_EQ(name.right, cell.right - 3);
      EXPECT_EQ(name.bottom, cell.bottom - 3 - up);
      EXPECT_EQ(name.bottom - name.top + 1, line + 2);
      EXPECT_EQ(name.top, picture.bottom + 1);
    } else {
      EXPECT_TRUE(IsRectEmpty(&name));
    }
  }
}

TEST_F(ThumbnailSkins, ThumbnailSizeComesFromTheCoordinatorOrTheDefaults) {
  SetShellObjects({});
  int width = 0, height = 0, gap = 0;
  BOOL label = FALSE;
  CKluBrowserThumbnailSkin::Create(kSimple, FALSE, FALSE, L"", FALSE)->GetMetrics(&width, &height, &gap, &label);
  EXPECT_EQ(width, 6 + 160);
  EXPECT_EQ(height, 6 + 120);
}

// A 24-bit surface filled with one colour, for drawing a frame into and reading it back.
class Surface {
 public:
  Surface(int width, int height, COLORREF background) : width_(width), height_(height) {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    dc_ = std::make_unique<kp::gdi::BitmapDC>(bitmap_);
    const RECT all{0, 0, width, height};
    const HBRUSH brush = CreateSolidBrush(background);
    FillRect(dc_->Get(), &all, brush);
    DeleteObject(brush);
  }
  ~Surface() {
    dc_.reset();
    DeleteObject(bitmap_);
  }
  HDC Get() const { return dc_->Get(); }
  COLORREF At(int x, int y) const { return GetPixel(dc_->Get(), x, y); }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  int width_, height_;
  HBITMAP bitmap_ = nullptr;
  std::unique_ptr<kp::gdi::BitmapDC> dc_;
};

// The surface as rows of letters, one per pixel, naming the colours of the legend ('?' for
// any other colour).
std::vector<std::string> Picture(const Surface& surface, const std::vector<std::pair<char, COLORREF>>& legend) {
  std::vector<std::string> rows;
  for (int y = 0; y < surface.height(); ++y) {
    std::string row;
    for (int x = 0; x < surface.width(); ++x) {
      char letter = '?';
      for (const auto& [name, colour] : legend)
        if (surface.At(x, y) == colour) letter = name;
      row += letter;
    }
    rows.push_back(row);
  }
  return rows;
}

TEST_F(ThumbnailSkins, EachSkinPaintsItsFrame) {
  const COLORREF outside = RGB(1, 2, 3);
  struct Case {
    int skin;
    int scheme;
    BOOL theme;
    std::vector<std::string> golden;  // w window, f face, l highlight, s shadow, d dark shadow
  };
  const Case cases[] = {
      {kSimple, 0, FALSE, {".......", ".wwwww.", ".wwwww.", ".wwwww.", ".wwwww.", "......."}},
      {kFrames, 0, FALSE, {".......", ".lllls.", ".lfffs.", ".lfffs.", ".sssss.", "......."}},
      {kFrames, 3, TRUE, {".......", ".lllld.", ".lfffd.", ".lfffd.", ".ddddd.", "......."}},
      // Theme colours off: the border is the button shadow whatever the current scheme.
      {kDefault, 3, FALSE, {".......", ".sssss.", ".sllls.", ".slggs.", ".sssss.", "......."}},
      {kDefault, 3, TRUE, {".......", ".sssss.", ".sllld.", ".slggd.", ".sdddd.", "......."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "skin " << c.skin << " scheme " << c.scheme << " theme " << c.theme);
    theThemeManager.SetScheme(c.scheme);
    const ColorScheme* colours = theThemeManager.GetColorScheme(c.theme);
    Surface surface(7, 6, outside);
    CKluBrowserThumbnailSkin::Create(c.skin, TRUE, FALSE, L"", c.theme)->DrawFrame(surface.Get(), RECT{1, 1, 5, 4});
    const std::vector<std::pair<char, COLORREF>> legend{
        {'.', outside},          {'w', colours->clrWindow},     {'f', colours->clrFace},
        {'l', colours->clrLight}, {'s', colours->clrShadow}, {'d', colours->clrDarkShadow}};
    std::vector<std::string> expected = c.golden;
    std::vector<std::string> got = Picture(surface, legend);
    // The shaded inside of the default skin: marked 'g' here, checked below.
    for (size_t y = 0; y < got.size(); ++y)
      for (size_t x = 0; x < got[y].size(); ++x)
        if (expected[y][x] == 'g') got[y][x] = 'g';
    EXPECT_EQ(got, expected);
  }
}

TEST_F(ThumbnailSkins, DefaultSkinShadesFromLighterToDarkerFace) {
  const COLORREF face = theThemeManager.GetColorScheme(FALSE)->clrFace;
  Surface surface(12, 42, RGB(0, 0, 0));
  CKluBrowserThumbnailSkin::Create(kDefault, TRUE, FALSE, L"", FALSE)->DrawFrame(surface.Get(), RECT{0, 0, 11, 41});
  const COLORREF top = surface.At(5, 2), bottom = surface.At(5, 40);
  // Two rows in, the shade is close to the face raised by 10; near the bottom close to it
  // lowered by 10.
  EXPECT_NEAR(GetGValue(top), GetGValue(face) + 10, 2);
  EXPECT_NEAR(GetGValue(bottom), GetGValue(face) - 10, 2);
  for (int y = 3; y < 41; ++y) EXPECT_LE(GetGValue(surface.At(5, y)), GetGValue(surface.At(5, y - 1))) << y;
}

}  // namespace
