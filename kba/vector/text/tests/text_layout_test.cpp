// SPDX-License-Identifier: GPL-3.0-or-later
// The text engine's layout: glyph advances and kerning against HarfBuzz's shaping of the same
// font file at the same size, line breaks and alignments against golden layouts in a monospaced
// face, text along a curve against numpy's evaluation of the curve, the overflow report, the
// export back to a rich-text style and the failure codes of calls out of order.
#include <cmath>
#include <regex>
#include <sstream>

#include "kba/text_data.h"
#include "kba/vector/geometry/poly_polyline.h"
#include "kba/vector/tests/python_oracle.h"
#include "kba/vector/text/tests/text_fixture.h"

namespace {

using kelvo::test::TextFixture;

class TextLayout : public TextFixture {};

constexpr double kUnitsPerPoint = 25400.0 / 72.0;

// HarfBuzz's advances of the text in the font file at the em size, in document units.
std::vector<double> HarfBuzzAdvances(const std::string& file, const std::wstring& text, double em, bool kern) {
  std::string utf8(text.begin(), text.end());
  std::ostringstream size;
  size << em;
  const auto run = kelvo::test::RunProgram(
      "/usr/bin/hb-shape", {kern ? "--features=-liga" : "--features=-kern,-liga", "--output-format=json",
                            "--no-glyph-names", "--font-size=" + size.str(), file, utf8});
  std::vector<double> out;
  const std::regex ax("\"ax\":(-?[0-9.]+)");
  for (auto it = std::sregex_iterator(run.out.begin(), run.out.end(), ax); it != std::sregex_iterator(); ++it) {
    out.push_back(std::stod((*it)[1]));
  }
  return out;
}

TEST_F(TextLayout, AdvancesAndKerningMatchHarfBuzz) {
  struct Case {
    const char* face;
    float points;
    const wchar_t* text;
    bool kern;
  };
  const Case cases[] = {
      {"DejaVu Sans", 12, L"AVATAR Typewriter, Wolf: fiJ 0123", false},
      {"DejaVu Sans", 12, L"AVATAR Typewriter, Wolf: To We", true},
      {"DejaVu Serif", 30, L"Quick brown fox jumps", false},
      {"Liberation Sans", 12, L"AVATAR Typewriter, Wolf: To We", false},
      {"Liberation Serif", 18, L"AVATAR Typewriter, Wolf: To We", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.face) + (c.kern ? " kerned" : " plain"));
    const double em = c.points * kUnitsPerPoint;
    std::vector<double> expected = HarfBuzzAdvances(FontFile(c.face), c.text, em, c.kern);
    const std::wstring text = c.text;
    ASSERT_EQ(expected.size(), text.size());
    COrvTextEngine* engine = Engine();
    const uint32_t font = Font(c.face, c.points);
    Load(engine, Frame(2000000, 200000), Paragraph(0, 1.0f, font), font, {text});
    ASSERT_EQ(engine->Layout(), S_OK);
    ASSERT_EQ(engine->Lines().size(), 1u);
    const TextLine& line = engine->Lines()[0];
    // Unkerned, each glyph's own advance; kerned, the glyph origins that advance and kerning
    // give. Advances come from 432-unit ems of the font: one such unit of rounding per glyph,
    // and the half-advance centring of the mapping one unit more.
    const double tolerance = em / 432 + 1;
    double sum = 0;
    CharIt ch = engine->Chars().begin();
    for (size_t i = 0; i < text.size(); ++i, ++ch) {
      if (c.kern) {
        EXPECT_NEAR(line.positions[i].x - line.positions[0].x, sum, tolerance * (1 + i / 4.0)) << "glyph " << i;
      } else {
        EXPECT_NEAR(ch->advance, expected[i], tolerance) << "glyph " << i;
      }
      sum += expected[i];
    }
    engine->Release();
  }
}

TEST_F(TextLayout, BreaksLinesAsTheGoldenLayouts) {
  const uint32_t font = Font("DejaVu Sans Mono", 10);
  COrvTextEngine* probe = Engine();
  Load(probe, Frame(1000000, 100000), Paragraph(0, 1.0f, font), font, {L"M"});
  ASSERT_EQ(probe->Layout(), S_OK);
  const int32_t advance = probe->Chars().front().advance;
  probe->Release();
  ASSERT_GT(advance, 0);
  struct Case {
    const wchar_t* text;
    double width;  // in advances
    std::vector<std::wstring> lines;
  };
  const std::vector<Case> cases = {
      {L"aaa bbb ccc", 8.5, {L"aaa bbb ", L"ccc"}},
      // A word longer than the line breaks at the character that no longer fits.
      {L"abcdefghij", 4.5, {L"abcd", L"efgh", L"ij"}},
      // A character wider than the line stands alone.
      {L"ab", 0.5, {L"a", L"b"}},
      // An overflowing blank keeps the blanks after it; the next line starts at the word.
      {L"aaa    bbb", 4.5, {L"aaa    ", L"bbb"}},
      // A paragraph mark reached over overflowing blanks ends the line.
      {L"aaaa  \r", 4.5, {L"aaaa  |"}},
      {L"aa\rbb", 10, {L"aa|", L"bb"}},
      {L"aaa bbb ccc ddd", 5.5, {L"aaa ", L"bbb ", L"ccc ", L"ddd"}},
      {L"aaa bbb ccc ddd", 7.5, {L"aaa bbb ", L"ccc ddd"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
    COrvTextEngine* engine = Engine();
    Load(engine, Frame(static_cast<int32_t>(c.width * advance), 1000000), Paragraph(0, 1.0f, font), font, {c.text});
    ASSERT_EQ(engine->Layout(), S_OK);
    EXPECT_EQ(LineTexts(engine), c.lines);
    engine->Release();
  }
}

TEST_F(TextLayout, AlignsLinesByTheirParagraphs) {
  const uint32_t font = Font("DejaVu Sans Mono", 10);
  COrvTextEngine* probe = Engine();
  Load(probe, Frame(1000000, 100000), Paragraph(0, 1.0f, font), font, {L"M"});
  ASSERT_EQ(probe->Layout(), S_OK);
  const int32_t a = probe->Chars().front().advance;
  probe->Release();
  // "ab cd ef gh" in 10.5 advances breaks after "ab cd ef ": its letters take 8 advances, the
  // trailing blank none; the free room r = W - 8a goes left, right, halved, or into the two gaps.
  struct Case {
    uint32_t alignment;
    double first_offset;  // of "a", in free rooms
    bool spread;          // the free room split over the gaps
    double last_offset;   // of "gh", in (W - 2a)
  };
  const Case cases[] = {
      {0, 0, false, 0},
      {1, 1, false, 1},
      {3, 0.5, false, 0.5},
      {2, 0, true, 0},  // a paragraph's last line is left-aligned
      {4, 0, true, 0},  // justified, but "gh" has no gap and stays left
      {7, 0, false, 0},  // values above 4 align left
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alignment);
    COrvTextEngine* engine = Engine();
    Load(engine, Frame(10 * a + a / 2, 1000000), Paragraph(c.alignment, 1.0f, font), font, {L"ab cd ef gh\r"});
    ASSERT_EQ(engine->Layout(), S_OK);
    ASSERT_EQ(LineTexts(engine), (std::vector<std::wstring>{L"ab cd ef ", L"gh|"}));
    const int32_t w = engine->AvailableWidth();
    // Where each character would start left-aligned (the glyphs' rounded advances differ by a
    // unit), and the free room after the last letter of each line.
    std::vector<int32_t> left;
    int32_t run = 0;
    for (const TextChar& ch : engine->Chars()) {
      left.push_back(run);
      run += ch.Room();
    }
    const int32_t room = w - left[8];
    const std::vector<int32_t> first = engine->AlignedStarts(0);
    for (int i : {0, 1, 3, 4, 6, 7}) {
      const int gaps = i / 3;
      const int32_t expected = static_cast<int32_t>(c.first_offset * room) + left[i] + (c.spread ? gaps * (room / 2) : 0);
      EXPECT_EQ(first[i], expected) << "character " << i;
    }
    const std::vector<int32_t> last = engine->AlignedStarts(1);
    const int32_t last_room = w - (left[11] - left[9]);
    EXPECT_EQ(last[0], static_cast<int32_t>(c.last_offset * last_room));
    EXPECT_EQ(last[1] - last[0], left[10] - left[9]);
    engine->Release();
  }
}

TEST_F(TextLayout, PlacesLinesByTheirSpacingAndTheVerticalPlacement) {
  const uint32_t font = Font("DejaVu Sans", 12);
  const auto baselines = [&](float spacing, uint32_t flags, int32_t* height = nullptr) {
    COrvTextEngine* engine = Engine();
    Load(engine, Frame(100000, 60000, kTextFrameText | flags), Paragraph(0, spacing, font), font,
         {L"one\r", L"two\r", L"three"});
    EXPECT_EQ(engine->Layout(), S_OK);
    std::vector<int32_t> out;
    for (const TextLine& line : engine->Lines()) out.push_back(line.positions[0].y);
    if (height) *height = engine->Chars().front().height;
    engine->Release();
    return out;
  };
  int32_t h = 0;
  const std::vector<int32_t> single = baselines(1.0f, kTextBelowTop, &h);
  const std::vector<int32_t> twice = baselines(2.0f, kTextBelowTop);
  ASSERT_EQ(single.size(), 3u);
  // Double spacing adds one font height between baselines.
  EXPECT_EQ((twice[2] - twice[1]) - (single[2] - single[1]), h);
  EXPECT_EQ((twice[1] - twice[0]) - (single[1] - single[0]), h);
  // Below the top, the first baseline lies an ascent (and the leading) down; on the top edge
  // without bit 31.
  EXPECT_GT(single[0], h / 2);
  EXPECT_EQ(baselines(1.0f, 0)[0], 0);
  // From the bottom the last baseline stands on the frame's bottom edge; lines keep their steps.
  const std::vector<int32_t> bottom = baselines(1.0f, kTextVerticalBottom);
  EXPECT_EQ(bottom[2], 60000);
  EXPECT_EQ(bottom[2] - bottom[1], single[2] - single[1]);
  // Centred, lines stand on their descent lines a line height apart, and the block's room above
  // equals its room below.
  const std::vector<int32_t> centred = baselines(1.0f, kTextVerticalCentred);
  EXPECT_EQ(centred[1] - centred[0], h);
  EXPECT_EQ(centred[2] - centred[1], h);
  EXPECT_NEAR(centred[0] - h, 60000 - centred[2], 1);
}

TEST_F(TextLayout, ReportsOverflowAndShowsEveryLineWithoutClipping) {
  const uint32_t font = Font("DejaVu Sans", 12);
  for (uint32_t clip : {1u, 0u}) {
    SCOPED_TRACE(clip);
    COrvTextEngine* engine = Engine();
    engine->SetClipToFrame(clip);
    // Four lines of 12 points, room for two.
    Load(engine, Frame(30000, 12000), Paragraph(0, 1.0f, font), font, {L"one two three four five six seven"});
    ASSERT_EQ(engine->Layout(), S_OK);
    uint32_t overflow = 0;
    TEXTINFO info{};
    info.size = sizeof info;
    ASSERT_EQ(engine->GetTextInfo(&overflow, &info), S_OK);
    EXPECT_EQ(overflow, kTextOverflowBottom);
    EXPECT_GT(info.lines, 2u);
    EXPECT_EQ(info.first_shown, 0);
    EXPECT_EQ(info.last_shown, clip ? 1 : static_cast<int32_t>(info.lines) - 1);
    // A record of the wrong size still receives nothing, but the flags are written.
    overflow = 0;
    info.size = 35;
    EXPECT_EQ(engine->GetTextInfo(&overflow, &info), E_INVALIDARG);
    EXPECT_EQ(overflow, kTextOverflowBottom);
    engine->Release();
  }
}

// Each glyph's middle lies on the curve and its angle is the curve's tangent there.
constexpr const char* kOnCurve = R"(
import sys, numpy as np
p = np.array([[0, 0], [30000, -40000], [70000, 40000], [100000, 0]], float)
t = np.linspace(0, 1, 200001)[:, None]
curve = (1-t)**3*p[0] + 3*(1-t)**2*t*p[1] + 3*(1-t)*t**2*p[2] + t**3*p[3]
tangent = 3*(1-t)**2*(p[1]-p[0]) + 6*(1-t)*t*(p[2]-p[1]) + 3*t**2*(p[3]-p[2])
worst_d = worst_a = 0
for line in open(sys.argv[1]):
    x, y, a, adv = map(float, line.split())
    mid = np.array([x + np.cos(a)*adv/2, y - np.sin(a)*adv/2])
    i = np.argmin(((curve - mid)**2).sum(axis=1))
    worst_d = max(worst_d, np.sqrt(((curve[i] - mid)**2).sum()))
    ang = np.arctan2(-tangent[i, 1], tangent[i, 0])
    worst_a = max(worst_a, abs((a - ang + np.pi) % (2*np.pi) - np.pi))
print(f"{worst_d:.1f} {worst_a:.4f}")
)";

TEST_F(TextLayout, PutsGlyphsOnTheCurveAlongItsTangent) {
  const uint32_t font = Font("DejaVu Sans", 10);
  // A cubic baseline in frame units; path text (bit 29 clear) in a frame of unit scale.
  alignas(8) uint8_t block[24 + 24 + 4 * 12];
  mpplMegaPackInit(block, 1, 4);
  POINT points[4] = {{0, 0}, {30000, -40000}, {70000, 40000}, {100000, 0}};
  int32_t kinds[4] = {kKindCubic, kKindCubicControl1, kKindCubicControl2, kKindEnd};
  tagMEGAPLINE_RT curve{points, kinds, 4, 0};
  mpplMegaPackAlloc_AssignPlineFromMPL(block, 0, &curve);
  tagTEXTPLACEMENT placement = Frame(100000, 20000, 0);
  placement.baseline = block;
  placement.width = 100000;
  placement.height = 20000;
  COrvTextEngine* engine = Engine();
  Load(engine, placement, Paragraph(0, 1.0f, font), font, {L"Along the curve we go"});
  ASSERT_EQ(engine->Layout(), S_OK);
  ASSERT_EQ(engine->Lines().size(), 1u);
  const TextLine& line = engine->Lines()[0];
  std::ostringstream cases;
  CharIt c = line.first;
  for (uint32_t i = 0; i < line.count; ++i, ++c) {
    cases << line.positions[i].x << ' ' << line.positions[i].y << ' ' << line.angles[i] << ' ' << c->advance << '\n';
  }
  std::istringstream verdict(PythonVerdict(kOnCurve, cases.str()));
  double distance = 1e9, angle = 1e9;
  verdict >> distance >> angle;
  // The baseline is walked flattened: a glyph sits on a chord of the curve, within a tenth of a
  // millimetre of it, and takes the chord's direction, within four degrees of the tangent.
  EXPECT_LT(distance, 80);
  EXPECT_LT(angle, 0.07);
  engine->Release();
}

TEST_F(TextLayout, ExportsParagraphsAndStagesBack) {
  const uint32_t regular = Font("DejaVu Sans", 10);
  const uint32_t big = Font("DejaVu Sans", 20);
  const uint32_t paragraph = Paragraph(0, 1.0f, regular);
  COrvTextEngine* engine = Engine();
  const tagTEXTPLACEMENT frame = Frame(100000, 100000);
  ASSERT_EQ(engine->SetPlacement(&frame), S_OK);
  engine->BeginParagraph(paragraph);
  AddRun(engine, regular, L"ab");
  AddRun(engine, big, L"C\r");  // the mark closes the big stage
  engine->BeginParagraph(paragraph);
  AddRun(engine, regular, L"de");
  AddRun(engine, big, L"\r");  // a mark of another style closes the stage before it
  engine->BeginParagraph(paragraph);
  AddRun(engine, regular, L"last");  // no final mark
  uint32_t id = kNoStyle;
  ASSERT_EQ(engine->ExportRichText(&id), S_OK);
  IOrvStyle* style = nullptr;
  ASSERT_EQ(Styles()->GetStyle(id, reinterpret_cast<void**>(&style), IID_IOrvStyle), S_OK);
  void* data = nullptr;
  ASSERT_EQ(style->GetData(&data), S_OK);
  const auto* block = static_cast<const tagTEXTDATA_RT*>(data);
  ASSERT_EQ(block->paragraphs, 3u);
  std::vector<std::vector<std::pair<uint32_t, std::u16string>>> got;
  for (uint32_t p = 0; p < block->paragraphs; ++p) {
    EXPECT_EQ(block->table[p].style, paragraph);
    got.emplace_back();
    for (uint32_t r = 0; r < block->table[p].runs; ++r) {
      const tagTEXTRUN_RT& s = block->table[p].first_run[r];
      got.back().emplace_back(s.style, std::u16string(s.chars, s.count));
    }
  }
  using Stages = std::vector<std::pair<uint32_t, std::u16string>>;
  EXPECT_EQ(got[0], (Stages{{regular, u"ab"}, {big, u"C\r"}}));
  EXPECT_EQ(got[1], (Stages{{regular, u"de\r"}}));
  EXPECT_EQ(got[2], (Stages{{regular, u"last"}}));
  style->Release();
  engine->Release();
}

TEST_F(TextLayout, AnswersCallsOutOfOrderWithFailureCodes) {
  const uint32_t font = Font("DejaVu Sans", 10);
  const uint32_t paragraph = Paragraph(0, 1.0f, font);
  COrvTextEngine* engine = Engine();
  const tagTEXTPLACEMENT frame = Frame(100000, 100000);
  EXPECT_EQ(engine->SetDocument(nullptr), E_INVALIDARG);
  EXPECT_EQ(engine->SetPlacement(&frame), S_OK);
  EXPECT_EQ(engine->Layout(), S_FALSE);  // no characters
  EXPECT_EQ(engine->Draw(), S_FALSE);    // no output
  BSTR text = SysAllocString(L"abc");
  EXPECT_EQ(engine->AddRun(kNoStyle, text, 0), E_FAIL);  // no paragraph to take the default from
  EXPECT_EQ(engine->BeginParagraph(0), E_INVALIDARG);
  EXPECT_EQ(engine->AddRun(font, text, 0), S_OK);
  EXPECT_EQ(engine->Layout(), E_UNEXPECTED);  // characters without a paragraph entry
  uint32_t exported = 0;
  EXPECT_EQ(engine->ExportRichText(&exported), E_FAIL);
  EXPECT_EQ(engine->SetPlacement(&frame), S_OK);
  EXPECT_EQ(engine->BeginParagraph(paragraph), S_OK);
  EXPECT_EQ(engine->AddRun(kNoStyle, text, 0), S_OK);  // the paragraph's own font
  EXPECT_EQ(engine->Chars().front().style, font);
  EXPECT_EQ(engine->Layout(), S_OK);
  EXPECT_EQ(engine->Layout(), E_UNEXPECTED);  // the frame is prepared once per placement
  EXPECT_EQ(engine->SetPlainMode(0), S_FALSE);
  EXPECT_EQ(engine->SetPlainMode(1), S_OK);
  // A reference that names no rich-text style.
  EXPECT_EQ(engine->RenderRichText(&frame, font, nullptr, IID_IOrvPath), E_INVALIDARG);
  EXPECT_EQ(engine->AttachOutput(document_, IID_IOrvDocument), E_INVALIDARG);
  SysFreeString(text);
  engine->Release();
}

}  // namespace
