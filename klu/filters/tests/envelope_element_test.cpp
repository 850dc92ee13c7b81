// SPDX-License-Identifier: GPL-3.0-or-later
// The envelope's frames: the rectangle of a frame picture, the frame files of a category, and
// the four drawn frames on a real page (stamp, notepaper, film strip and puzzle).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "klu/filters/envelope_element.h"
#include "klu/filters/tests/element_test_support.h"
#include "tests/support/picture_files.h"
#include "tests/support/test_support.h"

namespace {

using namespace element_test;

TEST(EnvelopeFrameRect, ProportionsOffsetsAndStretch) {
  struct Case {
    int proportion, left, top, adjust;
    RECT rect;
  } const cases[] = {
      {100, 0, 0, 0, {100, 0, 299, 199}},  {100, 0, 0, 1, {0, 0, 399, 199}}, {50, 0, 0, 0, {150, 50, 249, 149}},
      {100, 10, -5, 0, {110, -5, 309, 194}}, {50, 0, 0, 1, {100, 50, 299, 149}},
  };
  for (const Case& c : cases) {
    const RECT r = CFE_Envelope::FrameRect(400, 200, 100, 100, c.proportion, c.left, c.top, c.adjust);
    EXPECT_EQ(r.left, c.rect.left) << c.proportion << " " << c.adjust;
    EXPECT_EQ(r.top, c.rect.top) << c.proportion << " " << c.adjust;
    EXPECT_EQ(r.right, c.rect.right) << c.proportion << " " << c.adjust;
    EXPECT_EQ(r.bottom, c.rect.bottom) << c.proportion << " " << c.adjust;
  }
}

// Frames are counted by their preview files: item 0 of the only category is x.png, a picture
// without a preview does not count, and indexes beyond what is there find nothing.
TEST(EnvelopeFramePath, CountedByPreviewFiles) {
  const auto dir = kelvo::test::MakeTempDir("frames");
  std::filesystem::create_directories(dir / "Classic");
  kelvo::test::WriteFileBytes(dir / "Classic" / "envelopes.ini", "[general]\ncategory=Classic\n");
  for (const char* name : {"x.png", "preview_x.png", "other.png"}) {
    kelvo::test::WriteFileBytes(dir / "Classic" / name, "");
  }
  kelvo::test::WriteFileBytes(dir / "notes.txt", "");
  EXPECT_EQ(CFE_Envelope::FramePath(dir.wstring(), 0, 0), (dir / "Classic" / "x.png").wstring());
  EXPECT_EQ(CFE_Envelope::FramePath(dir.wstring(), 0, 1), L"");
  EXPECT_EQ(CFE_Envelope::FramePath(dir.wstring(), 1, 0), L"");
  EXPECT_EQ(CFE_Envelope::FramePath((dir / "missing").wstring(), 0, 0), L"");
}

class EnvelopeFrames : public StartedLibrary {
 protected:
  void SetUp() override {
    StartedLibrary::SetUp();
    page_ = imageops_test::RandomPicture(96, 72, 24, 6);
  }
  void TearDown() override {
    KIMDeleteImage(page_);
    StartedLibrary::TearDown();
  }
  HIMAGE Frame(const std::vector<Setting>& settings) { return RunElement(*Element(L"Envelope", settings), page_); }
  // Pixels of the rectangle (edges included) that are not the colour.
  static int NotColoured(HIMAGE image, RECT r, unsigned colour) {
    int count = 0;
    for (int y = r.top; y <= r.bottom; ++y) {
      for (int x = r.left; x <= r.right; ++x) {
        count += At(image, x, y, 0) != static_cast<int>(colour & 0xFF) ||
                 At(image, x, y, 1) != static_cast<int>((colour >> 8) & 0xFF) ||
                 At(image, x, y, 2) != static_cast<int>((colour >> 16) & 0xFF);
      }
    }
    return count;
  }
  HIMAGE page_ = 0;
};

// The defaults draw a stamp: the picture inside a margin of int(m x 2/3 + m / 2 + 6 + 0.5) = 10
// pixels (hole diameter m = (96 + 72 - 24) / 48 = 3), a white corner outside the shadow, cream
// paper between the holes along every edge and holes through it.
TEST_F(EnvelopeFrames, StampByDefault) {
  const Image stamp(Frame({}));
  ASSERT_EQ(KIMWidth(stamp.Get()), 116);
  ASSERT_EQ(KIMHeight(stamp.Get()), 92);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(At(stamp.Get(), 10 + 40, 10 + 30, c), imageops_test::Sample(page_, 40, 30, c));
  EXPECT_EQ(NotColoured(stamp.Get(), {0, 0, 1, 1}, 0xFFFFFF), 0);
  const RECT topLine{10, 6, 105, 6}, leftLine{6, 10, 6, 81};
  for (const RECT& line : {topLine, leftLine}) {
    const int holes = NotColoured(stamp.Get(), line, 0xF9FFFF);
    EXPECT_GT(holes, 0);
    EXPECT_LT(holes, (line.right - line.left + 1) * (line.bottom - line.top + 1));
  }
}

// Notepaper style 4 punches only the left edge; 85 all four.
TEST_F(EnvelopeFrames, NotepaperHolesByStyle) {
  for (const int style : {4, 85}) {
    const Image note(
        Frame({{L"EnvelopeSelCategoryID", 103}, {L"EnvelopeNoteStyle", style}, {L"EnvelopeNoteColor", 0xEEEEEE}}));
    const int W = KIMWidth(note.Get()), H = KIMHeight(note.Get()), margin = (W - 96) / 2;
    ASSERT_GT(margin, 6);
    const RECT top{margin, 6, W - 1 - margin, margin - 1}, left{6, margin, margin - 1, H - 1 - margin};
    EXPECT_EQ(NotColoured(note.Get(), top, 0xEEEEEE) > 0, style == 85) << style;
    EXPECT_GT(NotColoured(note.Get(), left, 0xEEEEEE), 0) << style;
  }
}

// The film runs upright with its holes along the left and right edges by default, across with
// them along the top and bottom otherwise: the perforated margins are the wide ones.
TEST_F(EnvelopeFrames, FilmStripOrientation) {
  for (const int upright : {1, 0}) {
    const Image strip(Frame({{L"EnvelopeSelCategoryID", 102}, {L"EnvelopeStripHorizontal", upright}}));
    const int across = KIMWidth(strip.Get()) - 96, down = KIMHeight(strip.Get()) - 72;
    EXPECT_EQ(across > down, upright == 1) << across << " " << down;
    // The picture sits inside both margins.
    for (int c = 0; c < 3; ++c) {
      EXPECT_EQ(At(strip.Get(), across / 2, down / 2, c), imageops_test::Sample(page_, 0, 0, c));
    }
  }
}

// The puzzle draws over the picture in its own size and keeps its layout between runs.
TEST_F(EnvelopeFrames, PuzzleKeepsItsLayout) {
  const auto element = Element(L"Envelope", {{L"EnvelopeSelCategoryID", 101}, {L"EnvelopePuzzlePieces", 4}});
  const Image first(RunElement(*element, page_)), second(RunElement(*element, page_));
  ASSERT_EQ(KIMWidth(first.Get()), 96);
  EXPECT_GT(LargestDifference(first.Get(), page_), 0);
  EXPECT_EQ(LargestDifference(first.Get(), second.Get()), 0);
}

// A frame of the frames folder that is not there leaves the page as it was.
TEST_F(EnvelopeFrames, MissingFramePictureLeavesThePage) {
  const Image same(Frame({{L"EnvelopeSelCategoryID", 3}}));
  EXPECT_EQ(LargestDifference(same.Get(), page_), 0);
}

}  // namespace
