// SPDX-License-Identifier: GPL-3.0-or-later
// Artistic text on a document page: letters laid along a path with a turn where the widths,
// the placement along the path, the half-width step back and the line step say; upright letters
// at a fixed angle; wrapping; scaling of the font; golden pictures of the letters, their shadow
// and their silhouette (one letter a pixel) and quick drawing; hit tests as a table; conversion
// into curves that draw like the text; the text-on-path record; the stored form read back to the
// same bytes, a document file with artistic text opened, drawn and saved to the same document
// stream, and stored lengths that the bytes left cannot hold refused; creation on a window as
// one dragged line.
#include "vexport/objects/art_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "tests/support/test_support.h"
#include "vexport/model/color.h"
#include "vexport/model/document.h"
#include "vexport/model/node_helpers.h"
#include "vexport/model/notify.h"
#include "vexport/model/sheet_unit.h"
#include "vexport/model/storage_helpers.h"
#include "vexport/model/layer.h"
#include "vexport/model/object_stream.h"
#include "vexport/model/page.h"
#include "vexport/model/text_style.h"
#include "vexport/model/text_style_manager.h"
#include "vexport/model/undo.h"
#include "vexport/model/tests/mem_stream.h"
#include "vexport/objects/document_identity.h"
#include "vexport/objects/document_storage.h"
#include "vexport/objects/geometry.h"
#include "vexport/objects/path_group.h"
#include "vexport/objects/style_undo.h"
#include "vexport/objects/tests/edited_object.h"
#include "vexport/objects/tests/export_core.h"
#include "vexport/objects/tests/track_window.h"
#include "vexport/view/mapper.h"
#include "vexport/text/text_format.h"
#include "vexport/view/shape_renderer.h"

namespace {

using namespace vexport;
using namespace vexport::test;

// Picture() gives each row a closing newline, so the pixel at (x, y) is the letter at y * (kWidth
// + 1) + x: (30, 10) is letter 840. The golden files hold pictures of this size, so a change here
// makes them all differ.
constexpr int kWidth = 80;
constexpr int kHeight = 40;
// Document units a pixel on the canvas.
constexpr int kUnit = 1000;

// A document page with the layer "Front" holding one artistic text along `path`, its letters
// filled red in a style of `size` points with the given alignment.
struct Page {
  // One release of the document in the destructor ends the page. The other pointers are borrowed
  // from it and are dead afterwards. Pass a Page by reference, as WidthOf and PointOn do: the
  // destructor of a copy would release the same document once more.
  CKWDoc* document = new CKWDoc;
  CArtText* text = new CArtText;
  CNode* layer = nullptr;
  CNode* node = nullptr;
  Page(const std::vector<POINT>& path, const char* letters, float size, uint32_t alignment = 0x1000) {
    // The local reference to the store is given up as soon as the document has been handed it.
    // Code that needs the store later asks the document for it and releases what it got.
    auto* store = new CTextStyleManager();
    store->AddRef();
    store->Init();
    document->SetTextStyleManager(store);
    store->Release();
    // The text lives on the page at index 1, with the layer added before that page. Where(),
    // DrawnFront() and the test of stored documents look for "Front" on page 1, so this order and
    // that index belong together.
    document->AddPage(nullptr, 0);
    document->AddLayer("Front", 1, 1, 0, 0, 1);
    document->AddPage(nullptr, 0);
    document->FindLayer(document->GetPage(1), "Front", &layer);
    text->SetParent(document);
    // The two flags of a node are what comes in and what goes out. Three points give (end, line),
    // (line, line) and (line, end); a single point would be an end on both sides, and an empty
    // path, as the creation test passes, adds no node.
    for (size_t i = 0; i < path.size(); ++i)
      text->AppendNode(path[i], i == 0 ? kNodeEnd : kNodeLine, i + 1 == path.size() ? kNodeEnd : kNodeLine);
    node = srvAddToEnd(LayerOf(layer)->GetObjectList(), nodeCreate(text, 0));
    CTextStyle style;
    style.SetSize(size);
    // The low twelve bits of the flags stay, and everything above them gives way to the alignment:
    // flags 0x1005 with alignment 0x8000 become 0x8005. Adding the new bits without the mask would
    // leave two alignments set at once.
    style.SetFlags((style.Flags() & 0x0FFFu) | alignment);
    text->ApplyTextStyle(style, nullptr);
    text->SetText(letters, nullptr, nullptr, nullptr);
    CFillStyle fill;
    fill.SetType(CFillStyle::kSolid);
    const CColor red(RGB(255, 0, 0));
    fill.SetColor(&red);
    text->SetTextFillStyle(&fill, nullptr);
    // srvAddToEnd above is given just the list and the node, so the document's count of objects is
    // set by hand to match the one text.
    document->Settings().object_count = 1;
  }
  ~Page() { document->Release(); }
  // Names the text's place by page, layer and node for the calls that record undo. The setters in
  // the constructor get a null location instead.
  UndoLocation Where() const { return UndoLocation{document->GetPage(1), layer, node}; }
};

// A white bitmap under a mapper of kUnit document units a pixel.
struct Canvas {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;
  // The sheet and the unit are members because OInit takes their addresses. The destructor's body
  // releases the mapper before any member is destroyed, so both outlive the canvas's use of it.
  CSheetUnit sheet;
  tagUNIT unit{0, nullptr, nullptr, 1, 1, 0};
  view::CScrMapper* mapper = new view::CScrMapper;
  Canvas() {
    BITMAPINFO info{};
    // The negative height puts the top row first in memory, and 24 bits without a palette keep
    // colours exact, which Picture() needs for its comparisons.
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // Rows of a bitmap are padded to four bytes: 80 * 24 = 1920 bits make 60 words, thus 240 bytes
    // a row and 9600 in all. Filling the memory directly paints the canvas white without touching
    // the brush or pen selected in the DC.
    std::memset(bits, 0xFF, static_cast<size_t>(((kWidth * 24 + 31) / 32) * 4) * kHeight);
    previous = SelectObject(dc, bitmap);
    sheet.page = {0, 0, 210000, 297000};
    const RECT client{0, 0, kWidth, kHeight};
    mapper->OInit(&sheet, &unit, &client);
    // kUnit rests on this zoom. The tests turn document points into pixels by dividing by kUnit,
    // so the zoom and the constant must change together. The hit tests set a zoom of their own
    // afterwards.
    mapper->ZoomSet(254, 10, 0);
    RECT view{0, 0, kWidth * kUnit, kHeight * kUnit};
    mapper->SetView(&view);
  }
  ~Canvas() {
    // A bitmap cannot be deleted properly while a DC has it selected, so the previous one goes
    // back first, then the bitmap and the DC are deleted.
    mapper->Release();
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  // One letter a pixel: W white, K black, R red, G grey, other '.'.
  std::string Picture() const {
    // The result has 40 rows of 81 letters, 3240 in all. It is never empty, so it can't equal what
    // Golden() returns for a file that didn't open.
    std::string picture;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const COLORREF c = GetPixel(dc, x, y);
        // Colours must match exactly. A shade between two of them, or a pixel of the blue to green
        // gradient, comes out as '.', so the gradient's golden picture tells where its colours lie
        // but not which they are.
        picture += c == RGB(255, 255, 255) ? 'W'
                   : c == RGB(0, 0, 0)     ? 'K'
                   : c == RGB(255, 0, 0)   ? 'R'
                   : c == RGB(128, 128, 128) ? 'G'
                                           : '.';
      }
      picture += '\n';
    }
    return picture;
  }
};

std::string Golden(const char* name) {
  // Reads the whole file unchanged, newlines included. If it can't be opened the iterators meet at
  // once and the string is empty, so the comparison fails and the test prints the picture it drew.
  std::ifstream in(kelvo::test::SourceDir() / "vexport/objects/tests/data" / name);
  return {std::istreambuf_iterator<char>(in), {}};
}

const RECT kAll{0, 0, kWidth * kUnit, kHeight * kUnit};

// The style's width of a letter in document units, from its ABC widths.
int32_t ExpectedWidth(const CTextStyle& style, uint8_t code) {
  const ABC& abc = style.NarrowWidths()[code];
  // The sum is cut to a whole number before it is scaled, and that changes the result: widths 1 +
  // 10 + 1 give 13.56, cut to 13, and at 24 points 254; uncut they would give 265. abcB is
  // unsigned, so without its cast a sum below zero, possible since abcA and abcC may be negative,
  // would turn into a huge number.
  const auto advance = static_cast<int32_t>((abc.abcA + static_cast<int32_t>(abc.abcB) + abc.abcC) * 1.12987012987013);
  // ExpectLetters compares widths for equality, so the float arithmetic and the cut at the end
  // count to the last unit.
  return static_cast<int32_t>(static_cast<float>(advance) * 0.8166152f * style.Size());
}

// A path along y = 40000 to x = 30000 that then turns straight up.
const std::vector<POINT> kTurn = {{0, 40000}, {30000, 40000}, {30000, 0}};

// The letters of `text` along kTurn as the placement rules give them: each centre half its width
// past the letters before it along the path, stepped back by half its width along the path's
// direction there (across it only when letters turn with the path).
std::vector<ArtLetter> ExpectedAlongTurn(const CTextStyle& style, const std::string& text, bool rotate, float fixed) {
  std::vector<ArtLetter> letters;
  double before = 0;
  for (const char c : text) {
    const int32_t w = ExpectedWidth(style, static_cast<uint8_t>(c));
    // With letters 10000 wide the centres lie at 5000, 15000, 25000 and 35000. The fourth is 5000
    // past the corner, at (30000, 35000). The half width is a whole-number division here, so 9001
    // gives 4500.
    const double along = w / 2 + before;
    // A centre exactly on the corner belongs to the second segment. The path is 70000 long, but
    // this helper knows no end and would go on upwards, so the text given must fit.
    const bool turned = along >= 30000;
    const POINT centre = turned ? POINT{30000, 40000 - static_cast<LONG>(along - 30000)} : POINT{static_cast<LONG>(along), 40000};
    const double phi = (turned ? 90.0 : 0.0) / 180.0 * 3.141592653589793;
    // Stepping back half a width moves from the letter's centre to its start: the third letter of
    // that example goes from 25000 to 20000. After the turn the cosine is a tiny number rather
    // than zero, and the cast cuts the product to 0, so x stays at 30000.
    POINT at{centre.x - static_cast<LONG>(std::cos(phi) * w / 2), centre.y};
    // Since y grows downwards, the start of a letter on the upward stretch lies below its centre:
    // 35000 becomes 40000. An upright letter has no such step and keeps its centre's y.
    if (rotate) at.y += static_cast<LONG>(std::sin(phi) * w / 2);
    letters.push_back(ArtLetter{static_cast<uint8_t>(c), at, rotate ? (turned ? 90.0f : 0.0f) : fixed, w});
    before += w;
  }
  return letters;
}

void ExpectLetters(const std::vector<ArtLetter>& got, const std::vector<ArtLetter>& want) {
  // The assertion leaves just this helper, and the calling test runs on. It is needed because the
  // loop below indexes both vectors by the size of one. Codes and widths must be equal, while
  // positions may differ by one unit of rounding.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].code, want[i].code);
    EXPECT_EQ(got[i].width, want[i].width);
    EXPECT_NEAR(got[i].angle, want[i].angle, 1e-3);
    EXPECT_NEAR(got[i].at.x, want[i].at.x, 1);
    EXPECT_NEAR(got[i].at.y, want[i].at.y, 1);
  }
}

TEST(ArtTextTest, LettersFollowThePathRoundItsTurn) {
  Page page(kTurn, "WAVE OF", 24);
  const CTextStyle* style = page.text->TextStyle();
  ASSERT_NE(style, nullptr);
  const std::vector<ArtLine> lines = page.text->LayOut();
  ASSERT_EQ(lines.size(), 1u);
  const std::vector<ArtLetter> want = ExpectedAlongTurn(*style, "WAVE OF", true, 0);
  ExpectLetters(lines[0].letters, want);
  // Checks the expectation rather than the layout: if the font were so narrow that the last letter
  // stayed on the level stretch, the comparison above would pass without ever testing a turn.
  EXPECT_EQ(want.back().angle, 90.0f) << "the text reaches past the turn";
}

// The cases are chosen against simpler ways of rounding. Adding a half and taking the floor turns
// -2.5 into -2, and turns 0.49999999999999994 into 1, because that sum itself rounds up to 1. The
// values near 2e9 need more digits than a float has. The turn maps (x, y) to (x cos - y sin, x sin
// + y cos), so (2, 3) by 90 degrees is (-3, 2).
TEST(ArtTextTest, TurnedPointsRoundToTheNearestHalvesAwayFromZero) {
  const struct {
    float degrees;
    double x, y;
    POINT want;
  } cases[] = {{0, 2.5, -2.5, {3, -3}},
               {0, 0.49999999999999994, -0.49999999999999994, {0, 0}},
               {0, 2e9 + 0.5, -2e9 - 0.5, {2000000001, -2000000001}},
               {180, 2.5, 0, {-3, 0}},
               {90, 2, 3, {-3, 2}},
               {30, 1000, 0, {866, 500}},
               {-30, 0, -1000, {-500, -866}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.degrees);
    const POINT got = ArtTurn(c.degrees)(c.x, c.y);
    EXPECT_EQ(got.x, c.want.x);
    EXPECT_EQ(got.y, c.want.y);
  }
}

// Whole quarter turns move whole points by whole numbers, to the point the rounded turn gives,
// out to the ends of 32 bits; other angles are no quarter turns.
TEST(ArtTextTest, QuarterTurnsTakeWholePointsWhereTheRoundedTurnDoes) {
  // The range stops at -2147483647, since the lowest 32-bit value has no counterpart above zero:
  // turning it by 180 degrees would leave the range.
  const POINT points[] = {{0, 0}, {7, -3}, {-2147483647, 2147483647}, {2147483647, -5}, {123456789, -987654321}};
  // Negative angles and a full turn count as quarter turns too: -90 must act as 270 does, and 360
  // as 0.
  for (const float degrees : {0.0f, 90.0f, 180.0f, 270.0f, -90.0f, 360.0f}) {
    SCOPED_TRACE(degrees);
    const ArtTurn turn(degrees);
    int cosine = 0, sine = 0;
    ASSERT_TRUE(turn.Quarter(&cosine, &sine));
    for (const POINT& p : points) {
      const POINT want = turn(p.x, p.y);
      // At 90 degrees the cosine is 0 and the sine 1, so (7, -3) goes to (3, 7). The products are
      // taken in 64 bits so that nothing is lost in the sum before it is compared.
      EXPECT_EQ(int64_t{cosine} * p.x - int64_t{sine} * p.y, want.x);
      EXPECT_EQ(int64_t{sine} * p.x + int64_t{cosine} * p.y, want.y);
    }
  }
  // Angles close to a quarter turn must be refused, as the error grows with the distance: 0.001
  // degrees moves a point 123456789 units from the centre by about 2155 units sideways.
  for (const float degrees : {30.0f, 89.99f, 180.01f, 0.001f}) {
    int cosine = 0, sine = 0;
    EXPECT_FALSE(ArtTurn(degrees).Quarter(&cosine, &sine)) << degrees;
  }
}

TEST(ArtTextTest, UprightLettersKeepTheFixedAngleAndOnlyStepBackAlongX) {
  Page page(kTurn, "WAVE OF", 24);
  // The arguments are the fixed angle in degrees, whether the letters turn with the path, whether
  // the path is hidden, and the undo location. The angle of 30 shows up in the result just because
  // turning is off; the centres still follow the path round its corner.
  page.text->SetPlacement(30, 0, 0, nullptr);
  const std::vector<ArtLine> lines = page.text->LayOut();
  ASSERT_EQ(lines.size(), 1u);
  ExpectLetters(lines[0].letters, ExpectedAlongTurn(*page.text->TextStyle(), "WAVE OF", false, 30));
}

TEST(ArtTextTest, ASecondLineStepsAcrossTheFirstSegment) {
  Page page(kTurn, "AB\r\nCD", 24);
  const CTextStyle* style = page.text->TextStyle();
  // The height is cut to whole units before the step is derived from it. A cell height of 20 at 24
  // points gives 391, and at a line spacing of 100 percent a step of 441, where the uncut height
  // would give 442. The step is compared exactly, so both cuts matter.
  const auto height = static_cast<int32_t>(static_cast<float>(style->Metrics().cell_height) * 0.8166152f * 24.0f);
  const auto step = static_cast<int32_t>(height * 1.12987012987013 * style->LineSpacing() / 100.0);
  const std::vector<ArtLine> lines = page.text->LayOut();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].offset.x, 0);
  EXPECT_EQ(lines[0].offset.y, 0);
  EXPECT_EQ(lines[1].offset.x, 0);
  EXPECT_EQ(lines[1].offset.y, step) << "a path going right: the next line lies below";
  // The carriage return and the line feed together make one break and no letters: there are two
  // lines, and the second begins with its own first letter.
  EXPECT_EQ(lines[1].letters[0].code, 'C');
}

// The width of a text's letters in the page's style.
int32_t WidthOf(Page& page, const std::string& letters) {
  int32_t width = 0;
  for (const char c : letters) width += page.text->LetterWidth(static_cast<uint8_t>(c));
  return width;
}

TEST(ArtTextTest, WrappingBreaksAtTheLastSpaceOrBeforeTheLetterThatOverflows) {
  const struct {
    const char* text;
    const char* fits;  // what the path's length holds, one unit more
    const char* wrapped;
  } cases[] = {{"ABCDABCD", "ABCD", "ABCD\r\nABCD"},
               {"AB CD AB", "AB CD", "AB CD\r\nAB"},
               {"AB\r\nCD", "ABCDEF", "AB\r\nCD"},
               {"AB", "ABCDEF", "AB"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // A first page with the same text and size serves just to measure: its letters' widths give
    // the length of the second page's path. Its own path of one unit doesn't matter, because
    // LetterWidth doesn't lay anything out.
    Page probe({{0, 0}, {1, 0}}, c.text, 24);
    // The path is one unit longer than the letters meant to fit, so that they surely do and the
    // next one doesn't. "ABCDABCD" has no space and breaks before its fifth letter; in "AB CD AB"
    // the second space is replaced by the line break rather than kept beside it.
    const int32_t length = WidthOf(probe, c.fits) + 1;
    Page page({{0, 40000}, {length, 40000}}, c.text, 24);
    page.text->WrapToPath();
    EXPECT_EQ(page.text->Text(), c.wrapped);
  }
}

TEST(ArtTextTest, ScalingKeepingTheAspectScalesTheFont) {
  const struct {
    RECT to;
    float size;
  } cases[] = {{{0, 0, 20000, 20000}, 48}, {{0, 0, 20000, 10000}, 24}};
  for (const auto& c : cases) {
    Page page(kTurn, "AB", 24);
    // Going from 10000 square to 20000 square doubles both directions, so 24 points become 48.
    // Going to 20000 by 10000 stretches x alone; the font can't follow that and keeps its size,
    // while the path is stretched in both cases.
    page.text->Scale(RECT{0, 0, 10000, 10000}, c.to, nullptr);
    EXPECT_EQ(page.text->TextStyle()->Size(), c.size);
    POINT first{}, last{};
    page.text->GetEndPoints(&first, &last);
    // The path ends at x = 30000, three times the width of the source rectangle, and both
    // rectangles start at 0. So the end lands at three times the new right side, 60000.
    EXPECT_EQ(last.x, c.to.right * 3) << "the path maps in every case";
  }
}

TEST(ArtTextTest, BoundsGrowByTheLargerShadowOffsetOnEachSide) {
  Page page(kTurn, "AB", 24);
  page.text->ComputeBounds();
  tagBOUNDRECT plain;
  page.text->GetBoundsCopy(&plain);
  CShadowStyle right, left;
  right.SetShadowKind(1);
  right.SetXOffset(100);
  left.SetShadowKind(1);
  left.SetXOffset(-50);
  // The path's shadow reaches 100 to the right and the letters' 50 to the left. Each side must
  // take the larger reach of the two, so the right grows by 100 and the left by 50; adding the
  // offsets up would give 50 on one side. The bounds are computed anew after the change, before
  // they are read.
  page.text->SetPathShadowStyle(&right, nullptr);
  page.text->SetTextShadowStyle(&left, nullptr);
  tagBOUNDRECT shadowed;
  page.text->ComputeBounds();
  page.text->GetBoundsCopy(&shadowed);
  EXPECT_EQ(shadowed.right - plain.right, 100);
  EXPECT_EQ(plain.left - shadowed.left, 50);
  EXPECT_EQ(shadowed.top, plain.top);
}

// "Ok" in 60 points along a level path through the canvas.
Page* Word(const char* letters = "Ok") { return new Page({{4000, 32000}, {76000, 32000}}, letters, 60); }

TEST(ArtTextTest, LettersDrawFromTheirOutlinesWithShadowAndAsSilhouette) {
  // The pen goes round each letter after all of them are filled; a gradient fills the letters
  // together.
  const struct {
    const char* golden;
    bool shadow;
    // 0 draws in the styles' own colours and 1 draws the silhouette. The two flags after it have
    // defaults, so the first rows can leave them out.
    int32_t mode;
    bool pen = false;
    bool gradient = false;
  } cases[] = {{"art_text.txt", false, 0},
               {"art_text_shadow.txt", true, 0},
               {"art_text_silhouette.txt", true, 1},
               {"art_text_pen.txt", false, 0, true},
               {"art_text_gradient.txt", false, 0, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    std::unique_ptr<Page> page(Word());
    if (c.shadow) {
      CShadowStyle shadow;
      shadow.SetShadowKind(1);
      shadow.SetColor(CColor(RGB(128, 128, 128)));
      // At kUnit units a pixel the shadow falls three pixels to the right and two down, and its
      // grey is the very shade Picture() writes as 'G'.
      shadow.SetXOffset(3000);
      shadow.SetYOffset(2000);
      page->text->SetTextShadowStyle(&shadow, nullptr);
    }
    if (c.pen) {
      CPenStyle pen;
      pen.SetKind(CPenStyle::kSolid);
      page->text->SetTextPenStyle(&pen, nullptr);
    }
    if (c.gradient) {
      CFillStyle fill;
      fill.SetType(CFillStyle::kLinear);
      fill.AddColorStop(CColor(RGB(0, 0, 255)), 0, 0);
      fill.AddColorStop(CColor(RGB(0, 255, 0)), 100, 0);
      page->text->SetTextFillStyle(&fill, nullptr);
    }
    Canvas canvas;
    const view::ShapeContext context;
    EXPECT_EQ(page->text->DrawContent(canvas.dc, canvas.mapper, &kAll, &context, c.mode), 1);
    EXPECT_EQ(canvas.Picture(), Golden(c.golden)) << canvas.Picture();
    // Drawing a shadow or a silhouette must leave the text's own fill as it was, so the fill is
    // asked for again after the drawing. The gradient row is left out because its fill was never
    // plain red.
    if (!c.gradient) {
      EXPECT_EQ(page->text->GetTextFillStyle()->GetColor().GetRGB(1), RGB(255, 0, 0)) << "the fill put back";
    }
  }
}

// Drawn at the usual quality, a letter's device contours hold no point twice in a row: the
// polygons of the drawing recorded into a metafile show it, contour by contour.
TEST(ArtTextTest, DrawnContoursHoldNoPointTwiceInARow) {
  std::unique_ptr<Page> page(Word("Ok"));
  Canvas canvas;  // its mapper
  HDC recorder = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
  const view::ShapeContext context;
  EXPECT_EQ(page->text->DrawContent(recorder, canvas.mapper, &kAll, &context, 0), 1);
  HENHMETAFILE metafile = CloseEnhMetaFile(recorder);
  // The first call asks for the size and the second copies the bytes. Once they are copied the
  // metafile handle is no longer needed and goes before the records are read.
  std::vector<BYTE> bytes(GetEnhMetaFileBits(metafile, 0, nullptr));
  GetEnhMetaFileBits(metafile, static_cast<UINT>(bytes.size()), bytes.data());
  DeleteEnhMetaFile(metafile);
  const auto u32 = [&](size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
  };
  constexpr uint32_t kPolygonRecord = 3, kPolyPolygonRecord = 8;
  size_t contours = 0;
  // Each record begins with its type and its size in bytes, and the size leads to the next one. A
  // size below eight ends the walk, as it couldn't even cover those two words and zero would never
  // move on. Records of other types are stepped over.
  for (size_t at = 0; at + 8 <= bytes.size() && u32(at + 4) >= 8; at += u32(at + 4)) {
    const uint32_t type = u32(at);
    if (type != kPolygonRecord && type != kPolyPolygonRecord) continue;
    const size_t polygons = type == kPolygonRecord ? 1 : u32(at + 24);
    // Both records have 24 bytes before their first count. A polygon has its point count there and
    // its points at 28. A polypolygon has the number of polygons at 24, the total of points at 28,
    // one count for each polygon from 32, and then the points: with two polygons they start at 40.
    const size_t head = at + (type == kPolygonRecord ? 24 : 28);
    std::vector<uint32_t> counts{type == kPolygonRecord ? u32(at + 24) : 0};
    if (type == kPolyPolygonRecord) {
      counts.clear();
      for (size_t i = 0; i < polygons; ++i) counts.push_back(u32(head + 4 * (i + 1)));
    }
    size_t point = head + 4 + (type == kPolygonRecord ? 0 : 4 * polygons);
    for (const uint32_t count : counts) {
      ++contours;
      // Each point of eight bytes is compared with the one after it. For four points the loop
      // makes three comparisons and moves 24 bytes; the step after the loop passes the last point,
      // so the next contour starts in the right place. The last point isn't compared with the
      // first.
      for (uint32_t i = 1; i < count; ++i, point += 8)
        EXPECT_NE(std::memcmp(bytes.data() + point, bytes.data() + point + 8, 8), 0) << "contour " << contours << " at " << i;
      point += 8;
    }
  }
  // Without this the test would pass on a recording that holds neither of the two record types.
  EXPECT_NE(contours, 0u) << "the letters were recorded as polygons";
}

TEST(ArtTextTest, UnderAnInvertingMixOverlappingLettersEachInvertTheirOwnPixels) {
  // The path runs back over itself, so the letters on the way back lie over those before them.
  std::unique_ptr<Page> page(new Page({{6000, 26000}, {36000, 26000}, {36000, 19000}, {6000, 19000}}, "OOOOO", 40));
  Canvas canvas;
  // This mode inverts what lies below and ignores the colour of the brush. A pixel covered by two
  // letters is inverted twice and is white again. Were the letters filled as one shape, the
  // overlaps would be covered once, and the golden picture would differ.
  SetROP2(canvas.dc, R2_NOT);
  const view::ShapeContext context;
  EXPECT_EQ(page->text->DrawContent(canvas.dc, canvas.mapper, &kAll, &context, 0), 1);
  EXPECT_EQ(canvas.Picture(), Golden("art_text_inverted.txt")) << canvas.Picture();
}

TEST(ArtTextTest, AnEmptyTextDrawsNothingAndIsNotBigEnough) {
  std::unique_ptr<Page> page(Word(""));
  Canvas canvas;
  const view::ShapeContext context;
  EXPECT_EQ(page->text->DrawContent(canvas.dc, canvas.mapper, &kAll, &context, 0), 0);
  EXPECT_EQ(page->text->IsBigEnough(canvas.mapper), 0);
  EXPECT_EQ(canvas.Picture().find_first_not_of("W\n"), std::string::npos);
}

// The first point inside the letter of the given index whose pixel on the plain drawing is
// `colour`, scanning its box's middle row.
POINT PointOn(Page& page, size_t index, char colour) {
  Canvas canvas;
  const view::ShapeContext context;
  page.text->DrawContent(canvas.dc, canvas.mapper, &kAll, &context, 0);
  const std::string picture = canvas.Picture();
  const ArtLetter letter = page.text->LayOut()[0].letters[index];
  // The path is level at 32000, so the row is 32 - 8 = 24, eight pixels above the line the letters
  // stand on. Columns are then tried from the letter's start to its width. A hit at column 7
  // returns the middle of that pixel, (7500, 24500); finding none returns (-1, -1), which the
  // caller has to check.
  const int y = (letter.at.y / kUnit) - 8;
  for (int x = letter.at.x / kUnit; x < (letter.at.x + letter.width) / kUnit; ++x)
    if (picture[static_cast<size_t>(y * (kWidth + 1) + x)] == colour) return POINT{x * kUnit + kUnit / 2, y * kUnit + kUnit / 2};
  return POINT{-1, -1};
}

TEST(ArtTextTest, HitTestsTellThePathTheLettersAndTheirHoles) {
  std::unique_ptr<Page> probe(Word());
  const POINT ink = PointOn(*probe, 0, 'R');
  // The middle of the O is its hole.
  const ArtLetter o = probe->text->LayOut()[0].letters[0];
  // Half the letter's width along the same row as the ink found, so the two points differ in x
  // alone and any difference in the result comes from the hole.
  const POINT hole{o.at.x + o.width / 2, ink.y};
  ASSERT_GE(ink.x, 0);
  const struct {
    const char* name;
    POINT point;
    // The rows show what the flags add: 2 lets a visible path answer, with code 256, and 1 lets
    // the ink of an unfilled letter answer, with code 129 where a filled letter gives 1. Hiding
    // the path takes its answer away even though its pen is set.
    uint32_t flags;
    bool hidden, visible_path, filled, small;
    int32_t result, code;
  } cases[] = {
      {"ink of a filled letter", ink, 0, false, false, true, false, 1, 1},
      {"hole of the O", hole, 0, false, false, true, false, 0, 0},
      {"outside the bounds", {79000, 1000}, 0, false, false, true, false, 0, 0},
      {"the path with flag 2", {40000, 32000}, 2, false, true, true, false, 1, 256},
      {"a hidden path is not hit", {40000, 32000}, 2, true, true, true, false, 0, 0},
      {"ink of an unfilled letter, flag 1", ink, 1, false, false, false, false, 1, 129},
      {"ink of an unfilled letter", ink, 0, false, false, false, false, 0, 0},
      {"hole of a small letter's box", hole, 0, true, false, true, true, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<Page> page(Word());
    if (c.visible_path) {
      CPenStyle pen;
      pen.SetKind(CPenStyle::kSolid);
      pen.SetParamA(500);
      page->text->SetPathPenStyle(&pen, nullptr);
    }
    if (!c.filled) {
      CFillStyle none;
      page->text->SetTextFillStyle(&none, nullptr);
    }
    page->text->SetPathHidden(c.hidden ? 1 : 0, nullptr);
    Canvas canvas;
    // The scale decides how a letter is tested. At 2 the real outline counts and the hole of the O
    // is a miss; at 10, the scale of the drawing tests, the letter is small enough for its box to
    // be taken, and the same point is a hit.
    canvas.mapper->ZoomSet(254, c.small ? 10 : 2, 0);
    // Starts at a value no row expects, so a code of 0 for a miss must have been written by the
    // call.
    int32_t code = -1;
    EXPECT_EQ(page->text->HitTestEx(c.point, canvas.mapper, c.flags, &code), c.result);
    EXPECT_EQ(code, c.code);
  }
}

TEST(ArtTextTest, APennedLetterIsHitOnItsOutline) {
  std::unique_ptr<Page> page(Word("I"));
  CFillStyle none;
  page->text->SetTextFillStyle(&none, nullptr);
  CPenStyle pen;
  pen.SetKind(CPenStyle::kSolid);
  pen.SetParamA(200);
  page->text->SetTextPenStyle(&pen, nullptr);
  std::vector<POINT> points;
  std::vector<int32_t> counts;
  const CTextStyle* style = page->text->TextStyle();
  // The contour is built with the layout height, the text's own placement and its size, so that
  // its points lie where the hit test looks for the letter.
  ArtGlyphs glyphs(style->LogFont(), kArtLayoutHeight);
  const ArtLine line = page->text->LayOut()[0];
  ASSERT_TRUE(glyphs.Contours(line.letters[0], line.offset, static_cast<int32_t>(style->Size()), &points, &counts));
  Canvas canvas;
  canvas.mapper->ZoomSet(254, 2, 0);
  int32_t code = 0;
  const POINT edge = objects::geoMidPoint(points[0], points[1]);
  EXPECT_EQ(page->text->HitTestEx(edge, canvas.mapper, 0, &code), 1);
  EXPECT_EQ(code, 8);
}

// A letter's outline is the same records and size whether the buffer had no room, too little or
// more than enough, and the buffer is cut to them.
TEST(ArtTextTest, ALetterOutlineIsTheSameWhateverRoomTheBufferHad) {
  std::unique_ptr<Page> page(Word("Ag"));
  ArtGlyphs glyphs(page->text->TextStyle()->LogFont(), kArtDrawHeight);
  // An int rather than a byte counts the codes: a byte is never above 0xFF, and the loop would not
  // end.
  for (int code = '!'; code <= 0xFF; ++code) {
    SCOPED_TRACE(code);
    GLYPHMETRICS metrics{};
    std::vector<uint8_t> want;
    const uint32_t size = glyphs.Outline(static_cast<uint8_t>(code), &metrics, &want);
    ASSERT_EQ(want.size(), size);
    for (const size_t room : {size_t{1}, size_t{1} << 16}) {
      // The byte pattern makes leftovers visible. Starting from one byte the buffer has to grow,
      // starting from 65536 it has to shrink, and any byte not written or not cut off would differ
      // from the outline fetched into an empty buffer.
      std::vector<uint8_t> buffer(room, 0xA5);
      GLYPHMETRICS got_metrics{};
      EXPECT_EQ(glyphs.Outline(static_cast<uint8_t>(code), &got_metrics, &buffer), size) << room;
      EXPECT_EQ(buffer, want) << room;
      EXPECT_EQ(std::memcmp(&got_metrics, &metrics, sizeof metrics), 0) << room;
    }
  }
}

// A letter turned by quarter turns and by other angles has the contours its upright points turned
// and rounded give, placed at its point, and the bounds of those points.
TEST(ArtTextTest, TurnedLettersAreTheirUprightPointsTurnedAndRounded) {
  std::unique_ptr<Page> page(Word("Ag"));
  const CTextStyle* style = page->text->TextStyle();
  const auto scale = static_cast<int32_t>(style->Size());
  ArtGlyphs glyphs(style->LogFont(), kArtDrawHeight);
  std::vector<POINT> upright, points;
  std::vector<int32_t> counts;
  // The reference has no turn, no offset and its point at the origin, so its points are the bare
  // rounded outline that the other angles are derived from.
  ASSERT_TRUE(glyphs.Contours(ArtLetter{'g', {0, 0}, 0, 0}, {0, 0}, scale, &upright, &counts));
  for (const float degrees : {90.0f, 180.0f, 270.0f, -90.0f, 30.0f}) {
    SCOPED_TRACE(degrees);
    const ArtLetter letter{'g', {5000, -7000}, degrees, 0};
    RECT bounds{};
    ASSERT_TRUE(glyphs.Contours(letter, {11, 13}, scale, &points, &counts, &bounds));
    ASSERT_EQ(points.size(), upright.size());
    const ArtTurn turn(degrees);
    RECT want{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (size_t i = 0; i < points.size(); ++i) {
      // The turn counts y upwards and the document downwards, so y changes its sign before and
      // after it. The letter's point and the offset add up to (5011, -6987). An upright point
      // (100, -200) turned by 90 degrees becomes (-200, 100) and ends at (4811, -7087).
      const POINT turned = turn(upright[i].x, -upright[i].y);
      EXPECT_EQ(points[i].x, 5011 + turned.x) << i;
      EXPECT_EQ(points[i].y, -6987 - turned.y) << i;
      want = {std::min(want.left, points[i].x), std::min(want.top, points[i].y), std::max(want.right, points[i].x),
              std::max(want.bottom, points[i].y)};
    }
    EXPECT_EQ(bounds.left, want.left);
    EXPECT_EQ(bounds.top, want.top);
    EXPECT_EQ(bounds.right, want.right);
    EXPECT_EQ(bounds.bottom, want.bottom);
  }
}

// The pixels of a drawing that differ from another's lie on an edge of one of them: each has a
// neighbour of another letter there.
void ExpectDrawsLike(const std::string& picture, const std::string& like) {
  ASSERT_EQ(picture.size(), like.size());
  // Reads all eight neighbours, so it may be asked only about pixels with one on each side. The
  // loops below start at 1 and stop one short for this reason, and the outermost pixels are not
  // compared at all.
  auto edge = [](const std::string& p, int x, int y) {
    const char here = p[static_cast<size_t>(y * (kWidth + 1) + x)];
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (p[static_cast<size_t>((y + dy) * (kWidth + 1) + x + dx)] != here) return true;
    return false;
  };
  for (int y = 1; y + 1 < kHeight; ++y)
    for (int x = 1; x + 1 < kWidth; ++x) {
      const size_t at = static_cast<size_t>(y * (kWidth + 1) + x);
      // Curves and the letters' own outlines may round differently along an edge, and that is let
      // through. A difference in the middle of an even area of both pictures, such as a filled
      // hole or a missing letter, fails.
      if (picture[at] == like[at]) continue;
      EXPECT_TRUE(edge(picture, x, y) || edge(like, x, y)) << "at " << x << ", " << y << "\n" << picture;
    }
}

TEST(ArtTextTest, ConversionGivesCurvesThatDrawLikeTheText) {
  std::unique_ptr<Page> page(Word());
  Canvas text_canvas;
  const view::ShapeContext context;
  // Drawn before the conversion, because that puts another object in the text's node.
  page->text->DrawContent(text_canvas.dc, text_canvas.mapper, &kAll, &context, 0);
  const UndoLocation where = page->Where();
  CKWObject* path = page->text->ConvertToCurve(&where);
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(nodeGetObject(page->node), path) << "the path stands in the text's node";
  CStdServer* objects = LayerOf(page->layer)->GetObjectList();
  // The path, the O's two contours and their compound path, the k's one contour.
  std::vector<uint32_t> types;
  for (CNode* node = objects->GetFirst(); node != nullptr; node = nodeGetNext(node))
    types.push_back(static_cast<CObjBase*>(nodeGetObject(node))->GetType());
  EXPECT_EQ(types, (std::vector<uint32_t>{kTypePLine, kTypePLine, kTypePLine, kTypePathGroup, kTypePLine}));
  Canvas curves;
  for (CNode* node = objects->GetFirst(); node != nullptr; node = nodeGetNext(node)) {
    auto* object = static_cast<CKWObject*>(nodeGetObject(node));
    // The contours of the O are in the layer's list beside the compound path that draws them
    // together. Drawn singly, they would be two separate shapes and the hole would not be cut out.
    if (object->IsPathMember()) continue;
    object->DrawContent(curves.dc, curves.mapper, &kAll, &context, 0);
  }
  ExpectDrawsLike(curves.Picture(), text_canvas.Picture());
  // Each cubic is a quadratic raised: both controls point back at one quadratic control,
  // c1 = (P0 + 2Q) / 3 and c2 = (P2 + 2Q) / 3.
  auto* outer = static_cast<CPLine*>(nodeGetObject(srvGetNode(objects, 1)));
  struct Node {
    int32_t x, y, in, out;
  };
  std::vector<Node> nodes;
  for (CNode* n = outer->GetNodeServer()->GetFirst(); n != nullptr; n = nodeGetNext(n))
    nodes.push_back(Node{PLineNodeOf(n)->x, PLineNodeOf(n)->y, PLineNodeOf(n)->in, PLineNodeOf(n)->out});
  int curves_seen = 0;
  // Adding 3 on the left, instead of subtracting it from the size, keeps the bound right for lists
  // of fewer than three nodes, where an unsigned difference would wrap round.
  for (size_t i = 0; i + 3 < nodes.size(); ++i) {
    if (nodes[i].out != kNodeCurve) continue;
    ++curves_seen;
    const Node &p0 = nodes[i], &c1 = nodes[i + 1], &c2 = nodes[i + 2], &p2 = nodes[i + 3];
    EXPECT_EQ(c1.in, kNodeCurve);
    EXPECT_EQ(p2.in, kNodeCurveEnd);
    // Solves both formulas for Q and compares. With P0 = 0, Q = 300 and P2 = 900 the controls are
    // 200 and 500, and 0 + 1.5 * 200 and 900 - 1.5 * 400 are both 300. A control cut to whole
    // units is off by less than 1, which becomes 1.5 on each side and hence the 3 allowed.
    EXPECT_NEAR(p0.x + 1.5 * (c1.x - p0.x), p2.x + 1.5 * (c2.x - p2.x), 3) << i;
    EXPECT_NEAR(p0.y + 1.5 * (c1.y - p0.y), p2.y + 1.5 * (c2.y - p2.y), 3) << i;
  }
  EXPECT_GT(curves_seen, 0) << "the O is made of quadratic pieces";
  auto* hole = static_cast<CPLine*>(nodeGetObject(srvGetNode(objects, 2)));
  EXPECT_TRUE(hole->IsClosed());
  EXPECT_EQ(hole->GetFirstNode()->Point().x, hole->GetLastNode()->Point().x);
}

TEST(ArtTextTest, UndoingAConversionGivesTheTextBackAndTakesTheCurvesAway) {
  std::unique_ptr<Page> page(Word());
  const UndoLocation where = page->Where();
  // The step is opened before the conversion and closed after it, and the location is passed in,
  // so the records checked below land in the document's undo list.
  page->document->BeginUndoStep();
  ASSERT_NE(page->text->ConvertToCurve(&where), nullptr);
  page->document->EndUndoStep();
  CStdServer* objects = LayerOf(page->layer)->GetObjectList();
  ASSERT_GT(srvGetCount(objects), 1u);
  std::vector<CUndoBase*> records;
  for (CNode* node = page->document->UndoList()->GetFirst(); node != nullptr; node = nodeGetNext(node))
    if (auto* record = dynamic_cast<CUndoBase*>(static_cast<CObjBase*>(nodeGetObject(node)))) records.push_back(record);
  tagBOUNDRECT redraw;
  int32_t changed = 0;
  // The records are applied newest first, since each one restores the state its own change found.
  // In the order of recording, an early one would meet a list that later changes had already
  // altered.
  for (auto record = records.rbegin(); record != records.rend(); ++record) (*record)->Apply(&redraw, &changed);
  ASSERT_EQ(srvGetCount(objects), 1u) << "the letters' curves are gone";
  // Compares the pointers, not the contents: undo has to bring back the very object, which must
  // therefore have outlived its removal from the node.
  EXPECT_EQ(nodeGetObject(objects->GetFirst()), page->text) << "the text is back in its node";
}

// An artistic text of two nodes and a text, on a layer of a document without text styles.
struct EditedArtText : EditedObject<CArtText> {
  void SetUp() override {
    // The base makes the document and the object, so it has to run before the object is given
    // nodes and letters.
    EditedObject::SetUp();
    object->AppendNode({0, 0}, kNodeEnd, kNodeLine);
    object->AppendNode({20000, 0}, kNodeLine, kNodeEnd);
    object->SetText("Art", nullptr, nullptr, nullptr);
  }
  // The kind of a style or parameter record.
  static int16_t KindOf(CUndoBase* record) {
    // Expects a style record or a parameter record and nothing else: whatever isn't the first is
    // cast to the second without a check. The callers compare the record's type or know which
    // setter made it.
    if (auto* style = dynamic_cast<CUndoStyle*>(record)) return style->Kind();
    return static_cast<CUndoParameters*>(record)->Kind();
  }
};

using ArtEdit = std::function<void(CArtText*, const UndoLocation*)>;
struct ArtEditCase {
  const char* name;
  ArtEdit edit;
  uint32_t type;
  int16_t kind;
};

TEST_F(EditedArtText, EachOwnStyleSetterIsUndoneAndRedoneToTheSameBytes) {
  CFillStyle fill;
  fill.SetType(CFillStyle::kSolid);
  const CColor blue(RGB(0, 0, 255));
  fill.SetColor(&blue);
  CPenStyle pen;
  pen.SetKind(CPenStyle::kSolid);
  pen.SetParamA(300);
  CShadowStyle shadow;
  shadow.SetShadowKind(1);
  shadow.SetXOffset(500);
  // The lambdas hold the styles above by reference, which is fine as long as they run inside this
  // test. A setter for a colour alone leaves a record of the same kind as the setter for the whole
  // pen, because the record keeps a full pen.
  const ArtEditCase cases[] = {
      {"path fill", [&](CArtText* t, const UndoLocation* w) { t->SetPathFillStyle(&fill, w); }, kTypeUndoStyle,
       kStyleUndoPathFill},
      {"path pen", [&](CArtText* t, const UndoLocation* w) { t->SetPathPenStyle(&pen, w); }, kTypeUndoStyle,
       kStyleUndoPathPen},
      {"path pen colour", [&](CArtText* t, const UndoLocation* w) { t->SetPathPenColor(&blue, w); }, kTypeUndoStyle,
       kStyleUndoPathPen},
      {"path shadow", [&](CArtText* t, const UndoLocation* w) { t->SetPathShadowStyle(&shadow, w); }, kTypeUndoStyle,
       kStyleUndoPathShadow},
      {"letters' fill", [&](CArtText* t, const UndoLocation* w) { t->SetTextFillStyle(&fill, w); }, kTypeUndoStyle,
       kStyleUndoTextFill},
      {"letters' pen", [&](CArtText* t, const UndoLocation* w) { t->SetTextPenStyle(&pen, w); }, kTypeUndoStyle,
       kStyleUndoTextPen},
      {"letters' pen colour", [&](CArtText* t, const UndoLocation* w) { t->SetTextPenColor(&blue, w); },
       kTypeUndoStyle, kStyleUndoTextPen},
      {"letters' shadow", [&](CArtText* t, const UndoLocation* w) { t->SetTextShadowStyle(&shadow, w); },
       kTypeUndoStyle, kStyleUndoTextShadow},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EditUndoRedoOfType([&](const UndoLocation* w) { c.edit(object, w); }, c.type,
                       [&](CUndoBase* undo) { EXPECT_EQ(KindOf(undo), c.kind); });
  }
}

TEST_F(EditedArtText, TextAndPlacementAreUndoneAndRedoneToTheSameBytes) {
  // Placement and the visibility of the path share one kind of record, so undoing either goes
  // through the same parameter.
  const ArtEditCase cases[] = {
      {"text", [](CArtText* t, const UndoLocation* w) { t->SetText("Other", nullptr, nullptr, w); },
       kTypeUndoParameters, kParamText},
      {"placement", [](CArtText* t, const UndoLocation* w) { t->SetPlacement(30, 0, 1, w); }, kTypeUndoParameters,
       kParamTextPlacement},
      {"path shown again", [](CArtText* t, const UndoLocation* w) { t->SetPathHidden(0, w); }, kTypeUndoParameters,
       kParamTextPlacement},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EditUndoRedoOfType([&](const UndoLocation* w) { c.edit(object, w); }, c.type,
                       [&](CUndoBase* undo) { EXPECT_EQ(KindOf(undo), c.kind); });
  }
}

TEST_F(EditedArtText, ACombinedSetterIsUndoneByItsPathAndItsLettersRecords) {
  const CColor green(RGB(0, 160, 0));
  const std::vector<uint8_t> before = SavedBytes(object);
  // A copy, since the pen the object returns is about to change.
  const CPenStyle path_pen = *object->GetPenStyle();
  const UndoLocation where = Where();
  document->BeginUndoStep();
  object->SetPenColor(&green, &where);
  document->EndUndoStep();
  // The path is recorded first and the letters second, so taking from the end gives the letters'
  // record first. Both now belong to the test, which releases them at its end.
  CUndoBase* letters = TakeLastRecord();
  CUndoBase* path = TakeLastRecord();
  ASSERT_TRUE(letters != nullptr && path != nullptr);
  EXPECT_EQ(KindOf(letters), kStyleUndoTextPen);
  EXPECT_EQ(KindOf(path), kStyleUndoPathPen);
  // The path's record alone gives the path its pen back and leaves the letters' green.
  path->Apply(nullptr, nullptr);
  // GetPenStyle is the pen of the path and GetTextPenStyle that of the letters. Applying the older
  // record first shows that neither depends on the other; only when both are applied do the saved
  // bytes match again.
  EXPECT_EQ(object->GetPenStyle()->GetType(), path_pen.GetType());
  EXPECT_EQ(object->GetPenStyle()->GetColor().GetRGB(1), path_pen.GetColor().GetRGB(1));
  EXPECT_EQ(object->GetTextPenStyle()->GetColor().GetRGB(1), RGB(0, 160, 0));
  letters->Apply(nullptr, nullptr);
  EXPECT_EQ(SavedBytes(object), before);
  letters->Release();
  path->Release();
}

TEST(ArtTextTest, AFormatRecordGivesTheTextItsStyleInDocumentUnits) {
  Page page({{0, 20000}, {60000, 20000}}, "Old", 12);
  // A mapper showing millimetres: 1000 document units each.
  CSheetUnit sheet;
  tagUNIT millimetre{1, nullptr, nullptr, 5, 127, 0};
  auto* mapper = new view::CScrMapper;
  const RECT client{0, 0, 400, 300};
  mapper->OInit(&sheet, &millimetre, &client);
  TextFormat format{};
  // Carries both a height and a size, and the style is expected to follow the size of 30.
  format.height = -20;
  format.weight = 700;
  format.italic = 1;
  format.charset = 0;
  std::strcpy(format.face, "DejaVu Serif");
  format.colour = RGB(10, 20, 30);
  format.flags = 0x8000;
  format.option = 3;
  format.first_indent = 1.0;
  format.left_indent = 2.0;
  format.right_indent = 3.0;
  format.space_before = 4.0;
  format.space_after = 5.0;
  format.line_spacing = 150.0f;
  format.size = 30.0f;
  EXPECT_EQ(page.text->SetFontFromRecord(nullptr, mapper), 1);
  EXPECT_FLOAT_EQ(page.text->TextStyle()->Size(), 12.0f) << "no record changes nothing";
  ASSERT_EQ(page.text->SetText("New", mapper, &format, nullptr), 0);
  EXPECT_EQ(page.text->Text(), "New");
  const CTextStyle* style = page.text->TextStyle();
  ASSERT_NE(style, nullptr);
  EXPECT_STREQ(style->FaceName(), "DejaVu Serif");
  EXPECT_EQ(style->LogFont().lfWeight, 700);
  EXPECT_EQ(style->LogFont().lfItalic, 1);
  EXPECT_EQ(style->Color().GetRGB(1), RGB(10, 20, 30));
  EXPECT_EQ(style->Flags() & 0xF000u, 0x8000u);
  EXPECT_EQ(style->Option(), 3);
  // In the order of Spacing(): first, left and right indent, then the space before and after. The
  // mapper turns 1.0 to 5.0 millimetres into these units, with one unit allowed for rounding. The
  // line spacing is a percentage and passes through unscaled.
  const int32_t lengths[5] = {1000, 2000, 3000, 4000, 5000};
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(style->Spacing(i), lengths[i], 1) << i;
  EXPECT_FLOAT_EQ(style->LineSpacing(), 150.0f);
  EXPECT_FLOAT_EQ(style->Size(), 30.0f);
  mapper->Release();
}

// The text-on-path record among the records sent.
const std::vector<uint8_t>* TextRecord(const ExportCore& core) {
  // The low half of the second word is the type of the record. The pointer returned leads into the
  // core's own vector, so it holds only while the core lives and gets no further records.
  for (const auto& record : core.records)
    if ((ExportCore::Word(record, 4) & 0xFFFF) == 60) return &record;
  return nullptr;
}

TEST(ArtTextTest, ExportsATextOnPathRecord) {
  const struct {
    const char* name;
    bool rotate, hidden;
    uint32_t alignment;
    uint32_t flags;
    bool path_record;
  } cases[] = {{"rotated, path shown", true, false, 0x1000, 0x20000000u, true},
               {"upright, path hidden, centred", false, true, 0x8000, 0x20000100u, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A path shorter than the text.
    Page page({{10000, 30000}, {20000, 30000}}, "Long text", 24, c.alignment);
    page.text->SetPlacement(0, c.rotate ? 1 : 0, c.hidden ? 1 : 0, nullptr);
    ExportCore core;
    const POINT origin{1000, 2000};
    ASSERT_EQ(page.text->Export(&core, nullptr, &origin), 0);
    bool path_record = false;
    // A path of its own is sent only when it is visible. The text record carries its own copy of
    // the line in any case, and the points read below come from there.
    for (const uint32_t type : core.Types()) path_record = path_record || type == 54;
    EXPECT_EQ(path_record, c.path_record);
    const std::vector<uint8_t>* record = TextRecord(core);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(ExportCore::Word(*record, 76), c.flags);
    const uint32_t size = ExportCore::Word(*record, 0);
    EXPECT_EQ(size, record->size());
    // The word at 16 tells where the ids begin. Three ids and three kinds of four bytes each make
    // 24 bytes, and the kinds start 12 bytes in. If anything were added after them, the sum would
    // no longer meet the size.
    const uint32_t ids = ExportCore::Word(*record, 16);
    EXPECT_EQ(ids + 24, size) << "three ids and their kinds close the record";
    EXPECT_EQ(ExportCore::Word(*record, ids + 12), 6u);
    EXPECT_EQ(ExportCore::Word(*record, ids + 16), 4u);
    EXPECT_EQ(ExportCore::Word(*record, ids + 20), 3u);
    // The packed polyline's two points, after its block header and entry.
    const int32_t excess = WidthOf(page, "Long text") - 10000;
    // The first point is at 80 + 24 + 24 = 128 and the second eight bytes on. If the text is 16000
    // long on the path of 10000, the excess is 6000. From the start, the line runs from 9000 to
    // 25000; centred, from 6000 to 22000, with the origin's 1000 taken off each time.
    const auto x0 = static_cast<int32_t>(ExportCore::Word(*record, 80 + 24 + 24));
    const auto x1 = static_cast<int32_t>(ExportCore::Word(*record, 80 + 24 + 24 + 8));
    if (c.alignment == 0x8000) {
      EXPECT_NEAR(x0, 10000 - excess / 2 - 1000, 1) << "half the excess at each end";
      EXPECT_NEAR(x1, 20000 + excess / 2 - 1000, 1);
    } else {
      EXPECT_EQ(x0, 10000 - 1000);
      EXPECT_NEAR(x1, 20000 + excess - 1000, 1) << "the whole excess at the end";
    }
  }
}

TEST(ArtTextTest, NothingIsExportedWithoutAStyleOrBelowOnePoint) {
  Page page(kTurn, "AB", 0.5f);
  ExportCore core;
  const POINT origin{0, 0};
  // 1 means that nothing was sent, against the 0 of a successful export, and the core must not
  // hold even the start of a record.
  EXPECT_EQ(page.text->Export(&core, nullptr, &origin), 1);
  EXPECT_TRUE(core.records.empty());
}

std::vector<uint8_t> Saved(CKWDoc* document) {
  MemStream saved;
  EXPECT_EQ(StreamSaveObjectList(saved.stream, document->GetMainList(), 0, 0, 0), 0);
  // The stream starts empty, so its position after saving is the length. It has to be rewound
  // before reading. A failed save is only noted with EXPECT, because ASSERT can't be used in a
  // function that returns a value.
  std::vector<uint8_t> bytes(static_cast<size_t>(saved.stream->GetPos()));
  saved.stream->Rewind();
  saved.stream->Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
  return bytes;
}

// A fresh document with a loading owner, and the result of loading the bytes into it.
struct Loaded {
  CDoc_IUnknown* owner = new CDoc_IUnknown(nullptr);
  CKWDoc* document = new CKWDoc;
  // Kept as a field for the test to check, since a constructor can't return it.
  int32_t result = 0;
  // The text styles are stored apart from the pages: the store is shared.
  Loaded(const std::vector<uint8_t>& bytes, CKWDoc* styles_from) {
    owner->AddRef();
    // The owner, the style store and the stream's position are all set before loading starts; the
    // letters need their style from the store, which the stored pages don't contain.
    document->SetOwner(owner);
    CTextStyleManager* store = styles_from->GetTextStyleManager();
    document->SetTextStyleManager(store);
    store->Release();
    MemStream in;
    in.stream->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    in.stream->Rewind();
    result = StreamLoadObjectList(in.stream, document->GetMainList(), document);
    // Sent after the whole list has been read, and whatever the result was.
    if (auto* notify = static_cast<CSaveLoadNotify*>(owner->GetSaveLoadNotify())) notify->OnLoadCompleted();
  }
  ~Loaded() {
    document->Release();
    owner->Release();
  }
};

TEST(ArtTextTest, StoredDocumentsLoadDrawAndSaveTheSameBytes) {
  std::unique_ptr<Page> page(Word());
  // An angle, upright letters and a hidden path together differ from what the drawing tests use,
  // so a value lost on the way through the bytes shows in the checks below.
  page->text->SetPlacement(15, 0, 1, nullptr);
  const std::vector<uint8_t> bytes = Saved(page->document);
  Loaded loaded(bytes, page->document);
  ASSERT_EQ(loaded.result, 0);
  CNode* layer = nullptr;
  loaded.document->FindLayer(loaded.document->GetPage(1), "Front", &layer);
  auto* text = dynamic_cast<CArtText*>(nodeGetObject(srvGetNode(LayerOf(layer)->GetObjectList(), 0)));
  ASSERT_NE(text, nullptr) << "made again by the factory from its type code";
  EXPECT_EQ(text->Text(), "Ok");
  EXPECT_EQ(text->FixedAngle(), 15);
  EXPECT_FALSE(text->RotatesLetters());
  EXPECT_TRUE(text->PathHidden());
  EXPECT_EQ(text->GetTextFillStyle()->GetColor().GetRGB(1), RGB(255, 0, 0));
  Canvas original, again;
  const view::ShapeContext context;
  page->text->DrawContent(original.dc, original.mapper, &kAll, &context, 0);
  text->DrawContent(again.dc, again.mapper, &kAll, &context, 0);
  EXPECT_EQ(again.Picture(), original.Picture());
  EXPECT_EQ(Saved(loaded.document), bytes);
}

// The document stream of a document, as a file stores it.
std::vector<uint8_t> DocumentBytes(CKWDoc* document) {
  MemStream s;
  EXPECT_EQ(StreamSaveDocument(s.stream, document, 0), 0);
  std::vector<uint8_t> bytes(static_cast<size_t>(s.stream->GetPos()));
  s.stream->Rewind();
  s.stream->Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
  return bytes;
}

// A document object with its storage face.
struct DocumentFile {
  CDoc_IUnknown* owner = new CDoc_IUnknown(nullptr);
  // Holds one counted reference to the owner. The storage face and the document are borrowed
  // through it and are not released by the callers.
  DocumentFile() { owner->AddRef(); }
  ~DocumentFile() { owner->Release(); }
  CDoc_IPersistStorage* Face() const { return owner->Storage(); }
  CKWDoc* Document() const { return Face()->GetDocument(); }
};

std::wstring Wide(const std::filesystem::path& path) {
  // Each byte becomes one wide character, which is right for paths in plain ASCII only.
  const std::string narrow = path.string();
  return std::wstring(narrow.begin(), narrow.end());
}

// The drawing of the first object of the first page's layer "Front".
std::string DrawnFront(CKWDoc* document) {
  CNode* layer = nullptr;
  document->FindLayer(document->GetPage(1), "Front", &layer);
  auto* text = dynamic_cast<CArtText*>(nodeGetObject(srvGetNode(LayerOf(layer)->GetObjectList(), 0)));
  // An empty string differs from every picture, so a missing layer object shows up as a failed
  // comparison.
  if (text == nullptr) return "";
  Canvas canvas;
  const view::ShapeContext context;
  text->DrawContent(canvas.dc, canvas.mapper, &kAll, &context, 0);
  return canvas.Picture();
}

TEST(ArtTextTest, ADocumentFileWithArtisticTextOpensDrawsAndSavesTheSameStreams) {
  const std::filesystem::path file = kelvo::test::MakeTempDir("art_text") / "text.kvd";
  // Exclusive sharing is why the first document lives in its own block: its storage has to be let
  // go and released before the same file can be opened again.
  constexpr DWORD kCreate = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
  std::vector<uint8_t> saved;
  std::string drawn;
  {
    DocumentFile object;
    IStorage* storage = nullptr;
    ASSERT_EQ(StgCreateDocfile(Wide(file).c_str(), kCreate, 0, &storage), S_OK);
    ASSERT_EQ(object.Face()->InitNew(storage), S_OK);
    CKWDoc* document = object.Document();
    document->AddPage(nullptr, 0);
    document->AddLayer("Front", 1, 1, 0, 0, 1);
    document->AddPage(nullptr, 0);
    CNode* layer = nullptr;
    document->FindLayer(document->GetPage(1), "Front", &layer);
    auto* text = new CArtText;
    text->SetParent(document);
    text->AppendNode({4000, 32000}, kNodeEnd, kNodeLine);
    text->AppendNode({76000, 32000}, kNodeLine, kNodeEnd);
    srvAddToEnd(LayerOf(layer)->GetObjectList(), nodeCreate(text, 0));
    CTextStyle style;
    style.SetSize(60);
    text->ApplyTextStyle(style, nullptr);
    text->SetText("Ok", nullptr, nullptr, nullptr);
    CFillStyle fill;
    fill.SetType(CFillStyle::kSolid);
    const CColor red(RGB(255, 0, 0));
    fill.SetColor(&red);
    text->SetTextFillStyle(&fill, nullptr);
    // A later style of the store, so that the text's own is found by its id.
    CTextStyleManager* store = document->GetTextStyleManager();
    // Added after the text has its style, so the text's style isn't the last in the store, and
    // taking the newest one on loading would give the wrong letters.
    auto* caption = new CTextStyle;
    caption->SetName("Caption");
    uint32_t index = 0;
    store->AddStyle(caption, &index);
    store->Release();
    document->Settings().object_count = 1;
    document->SetModified(1);
    // Save, SaveCompleted and Commit go in this order: the first writes into the storage, the
    // second ends the saving state, and the third makes the file keep it. Only then are the bytes
    // and the picture for the comparison taken.
    ASSERT_EQ(object.Face()->Save(storage, TRUE), S_OK);
    ASSERT_EQ(object.Face()->SaveCompleted(nullptr), S_OK);
    ASSERT_EQ(storage->Commit(0), S_OK);
    saved = DocumentBytes(document);
    drawn = DrawnFront(document);
    object.Face()->HandsOffStorage();
    storage->Release();
  }
  DocumentFile object;
  IStorage* storage = nullptr;
  ASSERT_EQ(StgOpenStorage(Wide(file).c_str(), nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0, &storage),
            S_OK);
  ASSERT_EQ(object.Face()->Load(storage), S_OK);
  EXPECT_EQ(DrawnFront(object.Document()), drawn);
  // The text was built with the path, size, letters and fill that Word() uses, so it shares that
  // golden picture. Comparing with it as well rules out that both drawings are wrong in the same
  // way.
  EXPECT_EQ(DrawnFront(object.Document()), Golden("art_text.txt")) << "the letters with their style from the file";
  EXPECT_EQ(DocumentBytes(object.Document()), saved);
  object.Face()->HandsOffStorage();
  storage->Release();
}

TEST(ArtTextTest, AStoredTextLengthBeyondTheBytesLeftIsRefused) {
  std::unique_ptr<Page> page(Word());
  MemStream stream;
  SaveContext save{0};
  ASSERT_EQ(page->text->Save(stream.stream, &save), 0);
  std::vector<uint8_t> bytes(static_cast<size_t>(stream.stream->GetPos()));
  stream.stream->Rewind();
  stream.stream->Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
  // The length word sits just before the text and its NUL.
  const std::string stored = "Ok";
  // Looks for the letters with their NUL and steps back over the four bytes of the length. The
  // last match counts, and 0 stands for not found, which the assertion catches.
  size_t at = 0;
  for (size_t i = 4; i + 3 <= bytes.size(); ++i)
    if (std::memcmp(bytes.data() + i, stored.c_str(), 3) == 0) at = i - 4;
  ASSERT_NE(at, 0u);
  const struct {
    const char* name;
    // The third row is -1 when read as a signed number. The last row keeps the length word and
    // just one letter, so a length of 2 that is correct in itself asks for more than is left.
    uint32_t length;
    size_t keep;
    bool loads;
  } cases[] = {{"as stored", 2, bytes.size(), true},
               {"longer than the stream", 0x7FFFFFF0u, bytes.size(), false},
               {"negative", 0xFFFFFFFFu, bytes.size(), false},
               {"cut inside the text", 2, at + 5, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> changed(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(c.keep));
    std::memcpy(changed.data() + at, &c.length, 4);
    MemStream in;
    in.stream->Write(changed.data(), static_cast<uint32_t>(changed.size()));
    in.stream->Rewind();
    auto* text = new CArtText;
    text->SetParent(page->document);
    LoadContext load{CKWObject::kVersion};
    EXPECT_EQ(text->Load(in.stream, &load) == 0, c.loads);
    if (c.loads) {
      EXPECT_EQ(text->Text(), "Ok");
    }
    // Runs after refused loads as well: a text that failed to load must still be able to go away
    // properly.
    text->Release();
  }
}

TEST(ArtTextTest, QuickDrawingFillsOutlinesOrOnlyBoxesALongText) {
  const struct {
    // The first and the last row share mode 2, so the red outlines turning into black boxes is due
    // to the length of the text alone. Mode 1 draws in black even for two letters.
    std::string text;
    int32_t mode;
    bool red, black;
  } cases[] = {{"Ok", 2, true, false}, {"Ok", 1, false, true}, {std::string(151, 'I'), 2, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.size());
    SCOPED_TRACE(c.mode);
    std::unique_ptr<Page> page(Word(c.text.c_str()));
    Canvas canvas;
    page->text->DrawDraft(canvas.dc, canvas.mapper, &kAll, 0, c.mode);
    const std::string picture = canvas.Picture();
    EXPECT_EQ(picture.find('R') != std::string::npos, c.red) << picture;
    EXPECT_EQ(picture.find('K') != std::string::npos, c.black) << picture;
  }
}

// The pixels of the window's 100 x 80 area that are not white.
int MarkedPixels(HDC dc) {
  // Counts anything that isn't pure white, so the window has to be painted white before the first
  // use.
  int marked = 0;
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 100; ++x) marked += GetPixel(dc, x, y) != RGB(255, 255, 255) ? 1 : 0;
  return marked;
}

using ArtTextTrackTest = TrackWindow;

TEST_F(ArtTextTrackTest, CreationDragsOneConstrainedLineAndTakesTheCurrentStyle) {
  Page page({}, "", 24);
  CTextStyle current;
  current.SetSize(30);
  uint32_t index = 0;
  CTextStyleManager* store = page.document->GetTextStyleManager();
  // The document's current style is named by its index in the store, so the style is added first
  // and the index it gets is handed to SetTextStyles.
  store->AddStyle(new CTextStyle(" ", current), &index);
  store->Release();
  page.document->SetTextStyles(index, {});
  const HDC dc = GetDC(window);
  const RECT all{0, 0, 100, 80};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  CArtText* text = page.text;
  // The calls follow a real drag: begin, button down, move, button up, end. The line is read after
  // the button is up, and the style is checked after EndTrack.
  text->BeginTrack(window, &mapper);
  text->CreateMouseDown(MK_LBUTTON, {10000, 10000}, window, &mapper, nullptr, nullptr);
  // Held Ctrl turns the end onto the level ray.
  text->CreateMouseMove(MK_LBUTTON | MK_CONTROL, {50000, 12000}, window, &mapper, nullptr, nullptr);
  EXPECT_GT(MarkedPixels(dc), 0) << "the line is drawn";
  // Halfway along, the line to the mouse itself would be at y = 11000, in row 11. A black pixel in
  // row 10 shows that Ctrl has made it level.
  EXPECT_EQ(GetPixel(dc, 30, 10), RGB(0, 0, 0));
  text->CreateMouseUp(MK_CONTROL, {50000, 12000}, window, &mapper, nullptr, nullptr);
  EXPECT_EQ(MarkedPixels(dc), 0) << "the line taken away again";
  EXPECT_TRUE(text->IsTrackFinished());
  POINT start{}, end{};
  int32_t width = 0;
  text->GetCreateLine(&start, &end, &width);
  EXPECT_EQ(start.x, 10000);
  EXPECT_EQ(start.y, 10000);
  EXPECT_EQ(end.y, 10000);
  // The mouse is 40050 from the start and 40000 across, so the end is near 50050 if the length is
  // kept and at 50000 if it is dropped straight down. The tolerance takes either.
  EXPECT_NEAR(end.x, 50000, 100);
  text->EndTrack();
  ASSERT_NE(text->TextStyle(), nullptr);
  EXPECT_EQ(text->TextStyle()->Size(), 30.0f) << "a copy of the current style";
  ReleaseDC(window, dc);
}

}  // namespace
