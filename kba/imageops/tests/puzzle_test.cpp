// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim_puzzle.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "tests/support/picture_files.h"

namespace {

using imageops_test::PixelAt;
using imageops_test::PixelBytes;

// Runs KimCreatePuzzleImage on plain white pictures, so whatever is no longer white must be
// outline or fill. The helpers classify single pixels, flood the white regions to count closed
// pieces, and reduce a picture to a mask that can be compared between runs. The cell array travels
// through a pointer owned by the test: starting from null the call supplies one, later calls can
// be given it again to keep the layout, and the test releases it with delete[].
constexpr DWORD kRed = RGB(255, 0, 0);

// The caller owns the returned handle and has to delete it.
HIMAGE WhitePicture(int width, int height) {
  const HIMAGE image = KIMCreateImage(width, height, 24);
  std::memset(KIMGetBits(image), 255, KIMSizeImage(image));
  return image;
}

// Whether a pixel still shows the white picture (no outline or fill over it).
bool White(HIMAGE image, int x, int y) {
  const BYTE* p = PixelAt(image, x, y);
  // A sample may be up to 5 levels below 255 and still count as white. Pure kRed fails on its blue
  // and green bytes, which are 0.
  return p[0] >= 250 && p[1] >= 250 && p[2] >= 250;
}

// The sizes of the areas of white pixels (4-connected) of at least `smallest` pixels.
std::vector<int> WhiteAreas(HIMAGE image, int smallest) {
  const int width = KIMWidth(image), height = KIMHeight(image);
  std::vector<char> seen(static_cast<size_t>(width * height), 0);
  std::vector<int> areas;
  for (int start = 0; start < width * height; ++start) {
    if (seen[start] || !White(image, start % width, start / width)) continue;
    int size = 0;
    std::vector<int> stack{start};
    // Pixels are marked when pushed, not when popped. Otherwise a pixel reached from two
    // neighbours would be stacked twice and counted twice.
    seen[start] = 1;
    while (!stack.empty()) {
      const int at = stack.back();
      stack.pop_back();
      ++size;
      const int x = at % width, y = at / width;
      // Only side neighbours are followed. With diagonal steps the flood could slip through an
      // outline whose pixels touch just at their corners, and two pieces would merge into one.
      for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
        const int nx = x + dx, ny = y + dy;
        if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
        const int next = ny * width + nx;
        if (!seen[next] && White(image, nx, ny)) seen[next] = 1, stack.push_back(next);
      }
    }
    if (size >= smallest) areas.push_back(size);
  }
  return areas;
}

// Colour is dropped on purpose: a red and a blue puzzle compare equal when the same pixels are
// covered.
std::vector<char> WhiteMap(HIMAGE image) {
  std::vector<char> map;
  for (int y = 0; y < KIMHeight(image); ++y) {
    for (int x = 0; x < KIMWidth(image); ++x) map.push_back(White(image, x, y));
  }
  return map;
}

// Deletes the result at the end of the scope, also when a failed ASSERT leaves the test early. A
// handle of 0 means that nothing was made. Do not copy it, as both copies would delete the same
// picture.
struct OwnedResult {
  HIMAGE result = 0;
  ~OwnedResult() {
    if (result) KIMDeleteImage(result);
  }
};

// The piece count applies to the shorter side: 120 x 240 with 3 pieces has cells of 120 / 3 = 40
// pixels, so 3 * 6 = 18 areas.
struct GridCase {
  int width, height, pieces, shape;
  size_t areas;  // pieces, each closed off by the outlines
};

class PuzzleGrids : public testing::TestWithParam<GridCase> {};

TEST_P(PuzzleGrids, OutlinesCloseOffEveryPieceOnce) {
  const GridCase c = GetParam();
  const HIMAGE source = WhitePicture(c.width, c.height);
  const std::vector<BYTE> before = PixelBytes(source);
  puzzleRandCell* cells = nullptr;
  OwnedResult run;
  ASSERT_EQ(KimCreatePuzzleImage(c.shape, source, run.result, kRed, c.pieces, 2, 0, 0, 0, 0, &cells, nullptr, nullptr),
            1);
  ASSERT_NE(cells, nullptr);
  EXPECT_EQ(KIMWidth(run.result), c.width);
  EXPECT_EQ(KIMbpp(run.result), 24);
  EXPECT_EQ(PixelBytes(source), before);
  // Areas below one percent of the picture are ignored as slivers. For 128 x 128 the limit is 163
  // pixels, far below a 64 x 64 piece.
  EXPECT_EQ(WhiteAreas(run.result, c.width * c.height / 100).size(), c.areas);
  // The border is drawn in the colour (beside its rounded corners).
  for (const BYTE* border : {PixelAt(run.result, 0, 4), PixelAt(run.result, c.width - 1, c.height - 5)}) {
    // Bytes lie in blue, green, red order, so index 2 is red.
    EXPECT_EQ(border[2], 255);
    EXPECT_EQ(border[0], 0);
  }
  // The cell count uses integer division: 128 x 128 with 3 pieces gives 3 * 128 / 42 = 9. Pictures
  // wider than high get a count of 0 and skip this check.
  for (int i = 0; i < (c.width <= c.height ? c.pieces * c.height / (c.width / c.pieces) : 0); ++i) {
    EXPECT_TRUE(cells[i].edgeTop == 1 || cells[i].edgeTop == -1);
    EXPECT_EQ(cells[i].missing, 0);
  }
  delete[] cells;
  KIMDeleteImage(source);
}

INSTANTIATE_TEST_SUITE_P(Table, PuzzleGrids,
                         testing::Values(GridCase{128, 128, 2, 0, 4}, GridCase{120, 240, 3, 4, 18},
                                         GridCase{240, 120, 3, 6, 18}, GridCase{160, 160, 4, 3, 16},
                                         // Without knob points only the border is drawn.
                                         GridCase{128, 128, 3, 7, 1}));

// The three runs share one cell array, so their order matters: the first creates the layout, the
// second must leave it alone and the third may change only its missing pieces.
TEST(Puzzle, MissingPiecesAreFilledAndTheLayoutIsKept) {
  const HIMAGE source = WhitePicture(128, 128);
  puzzleRandCell* cells = nullptr;
  OwnedResult full;
  ASSERT_EQ(KimCreatePuzzleImage(0, source, full.result, kRed, 2, 2, 100, 0, 0, 0, &cells, nullptr, nullptr), 1);
  // The two outlined pieces (off the diagonal) are filled; the other two show the picture.
  EXPECT_EQ(cells[1].missing + cells[2].missing, 2);
  EXPECT_EQ(cells[0].missing + cells[3].missing, 0);
  // Cells are 128 / 2 = 64 pixels wide, so these points are the centres of the two off-diagonal
  // pieces.
  EXPECT_FALSE(White(full.result, 96, 32));
  EXPECT_FALSE(White(full.result, 32, 96));
  EXPECT_TRUE(White(full.result, 32, 32));
  EXPECT_EQ(WhiteAreas(full.result, 100).size(), 2u);

  // A new colour and no flags: the same knobs and missing pieces.
  const puzzleRandCell* layout = cells;
  // A copy is needed because the next calls receive the same array and could change it in place.
  const std::vector<puzzleRandCell> kept(cells, cells + 4);
  OwnedResult blue;
  ASSERT_EQ(KimCreatePuzzleImage(0, source, blue.result, RGB(0, 0, 255), 2, 2, 100, 0, 0, 0, &cells, nullptr, nullptr),
            1);
  EXPECT_EQ(cells, layout);
  EXPECT_EQ(std::memcmp(kept.data(), cells, sizeof(puzzleRandCell) * 4), 0);
  EXPECT_EQ(WhiteMap(blue.result), WhiteMap(full.result));
  EXPECT_EQ(PixelAt(blue.result, 96, 32)[0], 255);

  // A changed percentage redraws only the missing pieces.
  OwnedResult none;
  ASSERT_EQ(KimCreatePuzzleImage(0, source, none.result, kRed, 2, 2, 0, 0, 1, 0, &cells, nullptr, nullptr), 1);
  EXPECT_EQ(cells[1].missing + cells[2].missing, 0);
  EXPECT_EQ(cells[1].edgeRight, kept[1].edgeRight);
  EXPECT_EQ(WhiteAreas(none.result, 100).size(), 4u);
  delete[] cells;
  KIMDeleteImage(source);
}

TEST(Puzzle, ReportsEachRowAndRefusesUnusableArguments) {
  const HIMAGE source = WhitePicture(64, 96);
  std::vector<std::pair<int, int>> calls;
  // The lambda captures nothing, so the list of calls reaches it through the user pointer.
  const KimProgressCallback note = [](int done, int total, void* user) {
    static_cast<std::vector<std::pair<int, int>>*>(user)->push_back({done, total});
    return 1;
  };
  puzzleRandCell* cells = nullptr;
  OwnedResult run;
  // The reported total is the index of the last row, not the number of rows: three rows give a
  // total of 2.
  ASSERT_EQ(KimCreatePuzzleImage(1, source, run.result, kRed, 2, 1, 0, 0, 0, 0, &cells, note, &calls), 1);
  // Two pieces across the 64 columns, 96 / 32 = 3 rows of them.
  EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{0, 2}, {1, 2}, {2, 2}}));
  delete[] cells;
  // Back to null, so that the refused calls do not receive the freed array and the last check can
  // show that they allocated none.
  cells = nullptr;
  // The picture is 64 pixels wide, so 65 pieces would leave 64 / 65 = 0 whole pixels for each.
  for (int pieces : {0, -1, 65}) {
    OwnedResult refused;
    EXPECT_EQ(KimCreatePuzzleImage(1, source, refused.result, kRed, pieces, 1, 0, 0, 0, 0, &cells, nullptr, nullptr), 0);
  }
  OwnedResult no_layout;
  EXPECT_EQ(KimCreatePuzzleImage(1, source, no_layout.result, kRed, 2, 1, 0, 0, 0, 0, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(cells, nullptr);
  KIMDeleteImage(source);
}

}  // namespace
