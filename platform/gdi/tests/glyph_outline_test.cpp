// SPDX-License-Identifier: GPL-3.0-or-later
// Glyph images checked against FreeType's own renderer; kerning pairs against fontTools'
// reading of the font's 'kern' table.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/gdi/tests/text_test_support.h"
#include "tests/support/test_support.h"

namespace kelvo::test {
namespace {

// Compares GetGlyphOutlineW and GetKerningPairsW with independent readings of a font file. Canvas
// supplies a device context made with a font of kEm pixels, while Reference opens the file that
// ArialFile finds and has FreeType render the same character at the same size. Tests that need an
// image call GetGlyphOutlineW twice, first without a buffer to learn the size and then with a
// buffer of that size. The kerning test takes its expected pairs from a Python process instead.
constexpr MAT2 kIdentity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
// Passed negated to MakeFont, by the GDI convention that a negative height means the em height,
// not the cell height. FreeType's pixel size is also the em, so the two sides match only while
// both use this value.
constexpr LONG kEm = 40;

// The file that the suite's font matching picks for Arial.
std::string ArialFile() {
  // The format has no newline, so the output is the bare path and needs no trimming.
  FILE* pipe = popen("fc-match -f '%{file}' Arial", "r");
  char path[1024] = {};
  // The count becomes the string's length. A failed popen gives an empty path, which FT_New_Face
  // cannot open, so face stays null.
  const size_t read = pipe ? fread(path, 1, sizeof(path) - 1, pipe) : 0;
  if (pipe) pclose(pipe);
  return std::string(path, read);
}

// FreeType's rendering of the character at kEm pixels an em, in the given mode.
struct Reference {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  Reference() {
    FT_Init_FreeType(&library);
    FT_New_Face(library, ArialFile().c_str(), 0, &face);
    // A width of 0 means the same as the height.
    FT_Set_Pixel_Sizes(face, 0, kEm);
  }
  ~Reference() {
    // The face goes first because FT_Done_FreeType also destroys the faces still open in its
    // library; in the reverse order this call would get a dead face.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
  }
  // The bitmap returned lives in the face's one glyph slot, so the next Render replaces it.
  // Callers also read the origin and advance from that slot, which is valid only after this call.
  const FT_Bitmap& Render(wchar_t c, bool mono) {
    // The load target selects the hinting and the render mode below selects the pixel format, so
    // both follow mono. FT_LOAD_NO_BITMAP keeps strikes embedded in the font from standing in for
    // the outline.
    FT_Load_Char(face, c, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP | (mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL));
    FT_Render_Glyph(face->glyph, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL);
    return face->glyph->bitmap;
  }
};

// The font is declared first because the text canvas is initialised from its handle. Members are
// destroyed in reverse order, so the canvas goes before the font.
struct Canvas {
  OwnedGdiObject<HFONT> font = MakeFont(-kEm);
  TextCanvas text = MakeTextCanvas(8, 8, font.get());
};

TEST(GetGlyphOutlineW, GreyImagesMatchFreeTypeWithinOneLevel) {
  Canvas canvas;
  Reference reference;
  ASSERT_NE(reference.face, nullptr);
  for (const wchar_t c : std::wstring(L"AgW@é")) {
    GLYPHMETRICS m{};
    const DWORD size = GetGlyphOutlineW(canvas.text.dc(), c, GGO_GRAY8_BITMAP, &m, 0, nullptr, &kIdentity);
    ASSERT_NE(size, GDI_ERROR);
    std::vector<BYTE> image(size);
    ASSERT_EQ(GetGlyphOutlineW(canvas.text.dc(), c, GGO_GRAY8_BITMAP, &m, size, image.data(), &kIdentity), size);
    const FT_Bitmap& want = reference.Render(c, false);
    // The box must match before the pixels are compared, since the loops index both images by
    // FreeType's width and rows.
    ASSERT_EQ(m.gmBlackBoxX, want.width);
    ASSERT_EQ(m.gmBlackBoxY, want.rows);
    EXPECT_EQ(m.gmptGlyphOrigin.x, reference.face->glyph->bitmap_left);
    EXPECT_EQ(m.gmptGlyphOrigin.y, reference.face->glyph->bitmap_top);
    // FreeType's advance is in 64ths of a pixel. Adding 32 before the shift rounds to the nearest
    // pixel: 1696 is 26.5 pixels and gives 1728 >> 6 = 27.
    EXPECT_EQ(m.gmCellIncX, (reference.face->glyph->advance.x + 32) >> 6);
    // GDI pads each row to a multiple of four bytes, so a box 27 wide has a stride of 30 & ~3 =
    // 28.
    const DWORD stride = (m.gmBlackBoxX + 3) & ~3u;
    EXPECT_EQ(size, stride * m.gmBlackBoxY);
    for (UINT y = 0; y < want.rows; ++y) {
      for (UINT x = 0; x < want.width; ++x) {
        // FreeType's 0 to 255 is scaled to the 0 to 64 of GGO_GRAY8_BITMAP and rounded: 128 gives
        // 32.1 + 0.5, cut to 32. FreeType's rows are stepped by its own pitch, which need not
        // equal the GDI stride.
        const int level = want.buffer[y * want.pitch + x] * 64 / 255.0 + 0.5;
        EXPECT_NEAR(image[y * stride + x], level, 1) << char(c) << " " << x << "," << y;
      }
    }
  }
}

TEST(GetGlyphOutlineW, OneBitImagesMatchFreeTypesMonochromeRendering) {
  Canvas canvas;
  Reference reference;
  for (const wchar_t c : std::wstring(L"Rk%")) {
    GLYPHMETRICS m{};
    const DWORD size = GetGlyphOutlineW(canvas.text.dc(), c, GGO_BITMAP, &m, 0, nullptr, &kIdentity);
    std::vector<BYTE> image(size);
    ASSERT_EQ(GetGlyphOutlineW(canvas.text.dc(), c, GGO_BITMAP, &m, size, image.data(), &kIdentity), size);
    const FT_Bitmap& want = reference.Render(c, true);
    ASSERT_EQ(m.gmBlackBoxX, want.width);
    ASSERT_EQ(m.gmBlackBoxY, want.rows);
    // Rows of one-bit pixels are also padded to four bytes: a width of 33 needs two 32-bit units,
    // so 8 bytes.
    const DWORD stride = (m.gmBlackBoxX + 31) / 32 * 4;
    for (UINT y = 0; y < want.rows; ++y) {
      for (UINT x = 0; x < want.width; ++x) {
        // Both formats keep the leftmost pixel in the top bit. Pixel 10 is in byte 1, shifted down
        // by 5.
        const int bit = (want.buffer[y * want.pitch + x / 8] >> (7 - x % 8)) & 1;
        EXPECT_EQ((image[y * stride + x / 8] >> (7 - x % 8)) & 1, bit) << char(c) << " " << x << "," << y;
      }
    }
  }
}

// A transform that stretches the axes (as text is drawn supersampled) gives the glyph that
// many times wider and taller, with as much more ink, and a stretched advance.
TEST(GetGlyphOutlineW, AxisScalesStretchTheGlyph) {
  Canvas canvas;
  const HDC dc = canvas.text.dc();
  // FIXED holds its fraction before its whole part, so {0, 4} is 4.0. This scales x by 4 and y by
  // 2.
  constexpr MAT2 kStretch{{0, 4}, {0, 0}, {0, 0}, {0, 2}};
  // The sum of the levels stands for the covered area. It includes the row padding, so the ratio
  // below also relies on padding bytes being zero.
  const auto ink = [](const std::vector<BYTE>& image) {
    double sum = 0;
    for (const BYTE level : image) sum += level;
    return sum;
  };
  for (const wchar_t c : std::wstring(L"Ag8")) {
    GLYPHMETRICS plain{}, stretched{};
    std::vector<BYTE> a(GetGlyphOutlineW(dc, c, GGO_GRAY8_BITMAP, &plain, 0, nullptr, &kIdentity));
    ASSERT_EQ(GetGlyphOutlineW(dc, c, GGO_GRAY8_BITMAP, &plain, a.size(), a.data(), &kIdentity), a.size());
    const DWORD size = GetGlyphOutlineW(dc, c, GGO_GRAY8_BITMAP, &stretched, 0, nullptr, &kStretch);
    ASSERT_NE(size, GDI_ERROR);
    std::vector<BYTE> b(size);
    ASSERT_EQ(GetGlyphOutlineW(dc, c, GGO_GRAY8_BITMAP, &stretched, size, b.data(), &kStretch), size);
    // The allowance is one pixel of the plain glyph after stretching, 4 across and 2 down, because
    // the plain box is already rounded to whole pixels.
    EXPECT_NEAR(stretched.gmBlackBoxX, 4.0 * plain.gmBlackBoxX, 4) << char(c);
    EXPECT_NEAR(stretched.gmBlackBoxY, 2.0 * plain.gmBlackBoxY, 2) << char(c);
    EXPECT_NEAR(stretched.gmptGlyphOrigin.y, 2.0 * plain.gmptGlyphOrigin.y, 2) << char(c);
    EXPECT_NEAR(stretched.gmCellIncX, 4.0 * plain.gmCellIncX, 2) << char(c);
    // Area grows by the product of the two scales, 4 * 2 = 8.
    EXPECT_NEAR(ink(b) / ink(a), 8.0, 0.5) << char(c);
  }
  // A negative x scale would mirror the glyph. It is refused already at the size query.
  const MAT2 mirrored{{0, -1}, {0, 0}, {0, 0}, {0, 1}};
  GLYPHMETRICS m{};
  EXPECT_EQ(GetGlyphOutlineW(dc, L'M', GGO_GRAY8_BITMAP, &m, 0, nullptr, &mirrored), GDI_ERROR);
}

TEST(GetGlyphOutlineW, SizesBlankGlyphsAndRefusals) {
  Canvas canvas;
  const HDC dc = canvas.text.dc();
  GLYPHMETRICS m{};
  // Zero is a success here, distinct from GDI_ERROR, and the metrics are still filled in.
  EXPECT_EQ(GetGlyphOutlineW(dc, L' ', GGO_GRAY8_BITMAP, &m, 0, nullptr, &kIdentity), 0u);
  EXPECT_EQ(m.gmBlackBoxX, 1u);
  EXPECT_GT(m.gmCellIncX, 0);
  const DWORD size = GetGlyphOutlineW(dc, L'M', GGO_GRAY4_BITMAP, &m, 0, nullptr, &kIdentity);
  std::vector<BYTE> image(size);
  // A buffer one byte too small is refused, not partly filled. The vector itself has the full
  // size.
  EXPECT_EQ(GetGlyphOutlineW(dc, L'M', GGO_GRAY4_BITMAP, &m, size - 1, image.data(), &kIdentity), GDI_ERROR);
  ASSERT_EQ(GetGlyphOutlineW(dc, L'M', GGO_GRAY4_BITMAP, &m, size, image.data(), &kIdentity), size);
  // GGO_GRAY4_BITMAP levels run from 0 to 16, and M has strokes wide enough at this size to cover
  // some pixel fully.
  EXPECT_EQ(*std::max_element(image.begin(), image.end()), 16);
  // GGO_METRICS has no image to size, so it returns 0. The box it leaves in m is what the lookup
  // by index is compared with.
  EXPECT_EQ(GetGlyphOutlineW(dc, L'M', GGO_METRICS, &m, 0, nullptr, &kIdentity), 0u);
  const DWORD glyph = [&] {
    WORD index = 0;
    GetGlyphIndicesW(dc, L"M", 1, &index, 0);
    return index;
  }();
  GLYPHMETRICS by_index{};
  // With GGO_GLYPH_INDEX the second argument is a glyph index, not a character, so both routes
  // must reach the same M.
  GetGlyphOutlineW(dc, glyph, GGO_METRICS | GGO_GLYPH_INDEX, &by_index, 0, nullptr, &kIdentity);
  EXPECT_EQ(by_index.gmBlackBoxX, m.gmBlackBoxX);
  // A quarter turn: the diagonal is zero and only the cross terms are set.
  const MAT2 turned{{0, 0}, {0, 1}, {0, -1}, {0, 0}};
  EXPECT_EQ(GetGlyphOutlineW(dc, L'M', GGO_GRAY8_BITMAP, &m, 0, nullptr, &turned), GDI_ERROR);
  EXPECT_EQ(GetGlyphOutlineW(dc, L'M', GGO_GRAY8_BITMAP, nullptr, 0, nullptr, &kIdentity), GDI_ERROR);
  EXPECT_EQ(GetGlyphOutlineW(nullptr, L'M', GGO_GRAY8_BITMAP, &m, 0, nullptr, &kIdentity), GDI_ERROR);
}

// Blank characters have no ink in any form: no image, a one-pixel black box at the origin,
// and their advance.
TEST(GetGlyphOutlineW, BlankCharactersHaveNoInkInAnyForm) {
  Canvas canvas;
  const HDC dc = canvas.text.dc();
  // Space, no-break space and em space.
  for (const wchar_t c : std::wstring(L"\u0020\u00A0\u2003")) {
    GLYPHMETRICS metrics{};
    ASSERT_EQ(GetGlyphOutlineW(dc, c, GGO_METRICS, &metrics, 0, nullptr, &kIdentity), 0u);
    for (const UINT kind : {GGO_BITMAP, GGO_GRAY2_BITMAP, GGO_GRAY4_BITMAP, GGO_GRAY8_BITMAP}) {
      // Cleared for each form, so a call that wrote no metrics would fail on the box of 1 by 1.
      GLYPHMETRICS m{};
      EXPECT_EQ(GetGlyphOutlineW(dc, c, kind, &m, 0, nullptr, &kIdentity), 0u) << int(c) << " form " << kind;
      EXPECT_EQ(m.gmBlackBoxX, 1u) << int(c) << " form " << kind;
      EXPECT_EQ(m.gmBlackBoxY, 1u) << int(c) << " form " << kind;
      EXPECT_EQ(m.gmptGlyphOrigin.x, 0) << int(c) << " form " << kind;
      EXPECT_EQ(m.gmptGlyphOrigin.y, 0) << int(c) << " form " << kind;
      EXPECT_EQ(m.gmCellIncX, metrics.gmCellIncX) << int(c) << " form " << kind;
      EXPECT_GT(m.gmCellIncX, 0) << int(c);
    }
  }
}

// Every pair of the font's 'kern' table as fontTools reads it, through the font's Unicode map,
// in pixels of an em of kEm: "first second amount" a line.
std::map<std::pair<WORD, WORD>, double> KernTableOfFontTools(const std::string& file) {
  // The script keeps format 0 subtables whose low coverage bits are exactly 1, meaning plain
  // horizontal kerning without minimum or cross-stream values. A glyph mapped from several
  // characters yields a pair for each combination. With 2048 units an em, -152 becomes -152 * 40 /
  // 2048 = -2.97 pixels.
  const auto run = RunProgram("/usr/bin/python3", {"-c", R"(
import sys
from fontTools.ttLib import TTFont
font = TTFont(sys.argv[1])
scale = float(sys.argv[2]) / font['head'].unitsPerEm
codes = {}
for code, glyph in font.getBestCmap().items():
    if code <= 0xFFFF: codes.setdefault(glyph, []).append(code)
for table in font['kern'].kernTables:
    if table.format != 0 or table.coverage & 0x0F != 1: continue
    for (left, right), value in table.kernTable.items():
        for first in codes.get(left, []):
            for second in codes.get(right, []): print(first, second, value * scale)
)", file, std::to_string(kEm)});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  std::map<std::pair<WORD, WORD>, double> pairs;
  std::istringstream lines(run.out);
  // The condition reads the two characters and ends the loop when the output runs out. The body
  // reads the amount straight into the new map entry.
  for (unsigned first = 0, second = 0; lines >> first >> second;) {
    lines >> pairs[{static_cast<WORD>(first), static_cast<WORD>(second)}];
  }
  return pairs;
}

// The pairs answered are the pairs of the font's 'kern' table read by fontTools, all of them
// and no others, each amount the table's value at the em size rounded to whole pixels.
TEST(GetKerningPairsW, PairsAreThoseOfTheKernTableAsFontToolsReadsIt) {
  Canvas canvas;
  const HDC dc = canvas.text.dc();
  const std::map<std::pair<WORD, WORD>, double> expected = KernTableOfFontTools(ArialFile());
  // Keeps the comparison from passing on an empty or nearly empty table.
  ASSERT_GT(expected.size(), 100u);
  // Without a buffer the call returns the total number of pairs.
  const DWORD count = GetKerningPairsW(dc, 0, nullptr);
  std::vector<KERNINGPAIR> pairs(count);
  ASSERT_EQ(GetKerningPairsW(dc, count, pairs.data()), count);
  // A smaller buffer is filled as far as it goes. This rewrites the first three entries of pairs,
  // which the checks below then read.
  EXPECT_EQ(GetKerningPairsW(dc, 3, pairs.data()), 3u);
  std::map<std::pair<WORD, WORD>, int> answered;
  for (const KERNINGPAIR& p : pairs) answered[{p.wFirst, p.wSecond}] = p.iKernAmount;
  EXPECT_EQ(answered.size(), pairs.size()) << "a pair listed twice";
  // Equal sizes, together with every expected pair being found below, prove that no extra pair was
  // answered.
  EXPECT_EQ(answered.size(), expected.size());
  for (const auto& [pair, amount] : expected) {
    const auto found = answered.find(pair);
    if (found == answered.end()) {
      ADD_FAILURE() << "missing pair " << pair.first << " " << pair.second;
      continue;
    }
    EXPECT_NEAR(found->second, amount, 0.5) << pair.first << " " << pair.second;
  }
  // The inner parentheses keep the macro from splitting its argument at the comma. A missing pair
  // would be inserted as 0 and fail.
  EXPECT_LT((answered[{L'A', L'V'}]), 0);
  EXPECT_EQ(GetKerningPairsW(nullptr, 0, nullptr), 0u);
}

}  // namespace
}  // namespace kelvo::test
