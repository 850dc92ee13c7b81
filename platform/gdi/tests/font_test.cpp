// SPDX-License-Identifier: GPL-3.0-or-later
// Font objects: creation and description, metrics, face substitution, stock fonts,
// enumeration of the installed faces, font tables and glyph indexes.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/gdi/tests/text_test_support.h"

namespace kelvo::test {
namespace {

// Exercises font objects from creation through selection into a memory DC to the queries that
// depend on the selected font. The small helpers read the face name or metrics of whatever font
// the DC holds at that moment, so each test selects its font before it asks. Enumeration results
// come back through callbacks that write to a caller's object passed as LPARAM. The table tests
// decode raw big-endian font data by hand, which gives a second route to the glyph indexes that
// GDI returns.
constexpr DWORD kCmapTag = 0x70616D63;  // 'c' 'm' 'a' 'p' in file order

std::wstring FaceOf(HDC dc) {
  wchar_t face[LF_FACESIZE] = {};
  GetTextFaceW(dc, LF_FACESIZE, face);
  return face;
}

TEXTMETRICW MetricsOf(HDC dc) {
  TEXTMETRICW metrics{};
  EXPECT_TRUE(GetTextMetricsW(dc, &metrics));
  return metrics;
}

TEST(FontObject, DescribesItsLogicalFont) {
  LOGFONTW font{};
  font.lfHeight = -13;
  font.lfWeight = FW_BOLD;
  font.lfItalic = 1;
  font.lfCharSet = ANSI_CHARSET;
  std::wcscpy(font.lfFaceName, L"Grüße Sans");
  const OwnedGdiObject<HFONT> handle(CreateFontIndirectW(&font));
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(GetObjectType(handle.get()), OBJ_FONT);
  // With no buffer the call reports the size of the record it would write.
  EXPECT_EQ(GetObjectW(handle.get(), 0, nullptr), static_cast<int>(sizeof(LOGFONTW)));
  LOGFONTW described{};
  ASSERT_EQ(GetObjectW(handle.get(), sizeof(described), &described), static_cast<int>(sizeof(LOGFONTW)));
  // The comparison covers the characters after the name's terminator too; they are zero because
  // the source record was value-initialised.
  EXPECT_EQ(std::memcmp(&described, &font, sizeof(font)), 0);
  LOGFONTA narrow{};
  ASSERT_EQ(GetObjectA(handle.get(), sizeof(narrow), &narrow), static_cast<int>(sizeof(LOGFONTA)));
  EXPECT_STREQ(narrow.lfFaceName, "Grüße Sans");
  EXPECT_EQ(narrow.lfHeight, -13);
  // The narrow name is cut before a character that does not fit whole.
  std::wcscpy(font.lfFaceName, (std::wstring(30, L'a') + L"ü").c_str());
  const OwnedGdiObject<HFONT> long_name(CreateFontIndirectW(&font));
  ASSERT_TRUE(GetObjectA(long_name.get(), sizeof(narrow), &narrow));
  // Thirty letters and the two UTF-8 bytes of the last character make 32 bytes, which leaves no
  // room for the terminator in a 32-byte name. The whole character goes, not just its second byte.
  EXPECT_EQ(std::string(narrow.lfFaceName), std::string(30, 'a'));
}

TEST(FontObject, CreateFontWFillsTheLogicalFont) {
  const OwnedGdiObject<HFONT> handle(CreateFontW(20, 0, 0, 0, FW_SEMIBOLD, TRUE, TRUE, TRUE, GREEK_CHARSET,
                                                 OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                                                 VARIABLE_PITCH | FF_SWISS, L"A face name longer than thirty-one characters"));
  LOGFONTW described{};
  ASSERT_TRUE(GetObjectW(handle.get(), sizeof(described), &described));
  EXPECT_EQ(described.lfHeight, 20);
  EXPECT_EQ(described.lfWeight, FW_SEMIBOLD);
  // Each of the three flags was passed as TRUE, so a sum of 3 means that none was lost.
  EXPECT_EQ(described.lfItalic + described.lfUnderline + described.lfStrikeOut, 3);
  EXPECT_EQ(described.lfCharSet, GREEK_CHARSET);
  EXPECT_EQ(described.lfQuality, ANTIALIASED_QUALITY);
  // The name field holds 32 characters with its terminator, so 31 survive. The second constructor
  // argument is that count.
  EXPECT_EQ(std::wstring(described.lfFaceName), std::wstring(L"A face name longer than thirty-one characters", 31));
}

TEST(FontObject, RejectsMissingArgumentsAndDeletedFonts) {
  EXPECT_EQ(CreateFontIndirectW(nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // release() takes the handle away from its owner, so the explicit DeleteObject below is the only
  // deletion.
  HFONT font = MakeFont(-12).release();
  ASSERT_TRUE(DeleteObject(font));
  EXPECT_EQ(GetObjectType(font), 0u);
  const OwnedDc dc(CreateCompatibleDC(nullptr));
  EXPECT_EQ(SelectObject(dc.get(), font), nullptr);
  TEXTMETRICW metrics{};
  EXPECT_FALSE(GetTextMetricsW(nullptr, &metrics));
  EXPECT_FALSE(GetTextMetricsW(dc.get(), nullptr));
}

// A negative height is the em size (cell height less internal leading), a positive one the
// cell height; ascent and descent always make up the cell.
TEST(FontMetrics, HeightSignSelectsEmOrCellSize) {
  const OwnedDc dc(CreateCompatibleDC(nullptr));
  for (const wchar_t* face : {L"Arial", L"Times New Roman", L"Courier New", L"Verdana", L"DejaVu Serif"}) {
    // Zero is absent because it asks for a default height and so has no exact size to check.
    for (const LONG height : {-1, -8, -11, -12, -13, -16, -24, -48, -200, 1, 8, 13, 16, 20, 37, 200}) {
      SCOPED_TRACE(testing::Message() << "height " << height);
      const auto font = MakeFont(height, face);
      SelectObject(dc.get(), font.get());
      const TEXTMETRICW metrics = MetricsOf(dc.get());
      EXPECT_EQ(metrics.tmAscent + metrics.tmDescent, metrics.tmHeight);
      // For a height of -13, a cell of 15 with an internal leading of 2 passes, since 15 - 2 = 13.
      // For a height of 13 the cell itself must be 13.
      const LONG asked = height < 0 ? metrics.tmHeight - metrics.tmInternalLeading : metrics.tmHeight;
      EXPECT_EQ(asked, height < 0 ? -height : height);
      EXPECT_GE(metrics.tmInternalLeading, 0);
      EXPECT_GT(metrics.tmAveCharWidth, 0);
      EXPECT_GE(metrics.tmMaxCharWidth, metrics.tmAveCharWidth);
    }
  }
}

TEST(FontMetrics, ReportStyleAndPitch) {
  const OwnedDc dc(CreateCompatibleDC(nullptr));
  const auto bold = MakeFont(-16, L"Arial", FW_BOLD, 1, 1);
  SelectObject(dc.get(), bold.get());
  const TEXTMETRICW styled = MetricsOf(dc.get());
  EXPECT_EQ(styled.tmWeight, FW_BOLD);
  EXPECT_EQ(styled.tmItalic, 1);
  EXPECT_EQ(styled.tmUnderlined, 1);
  // TMPF_FIXED_PITCH means the reverse of its name: the bit is set for a variable-pitch font, and
  // the monospaced face further down must have it clear.
  EXPECT_EQ(styled.tmPitchAndFamily & (TMPF_TRUETYPE | TMPF_VECTOR | TMPF_FIXED_PITCH),
            TMPF_TRUETYPE | TMPF_VECTOR | TMPF_FIXED_PITCH);
  // The bold width has to be taken before the regular font is selected, because Extent measures
  // with the DC's current font.
  const SIZE bold_extent = Extent(dc.get(), L"Weight");
  const auto regular = MakeFont(-16, L"Arial");
  SelectObject(dc.get(), regular.get());
  EXPECT_GT(bold_extent.cx, Extent(dc.get(), L"Weight").cx);
  const auto mono = MakeFont(-16, L"Courier New");
  SelectObject(dc.get(), mono.get());
  EXPECT_EQ(MetricsOf(dc.get()).tmPitchAndFamily & TMPF_FIXED_PITCH, 0);
  EXPECT_EQ(Extent(dc.get(), L"iii").cx, Extent(dc.get(), L"WWW").cx);
}

TEST(FontFaces, WindowsNamesUseTheirStandIns) {
  // The two spellings of Arial check that case is ignored, DejaVu Serif that an installed face
  // stands for itself, and the empty name that a default face is used.
  const struct {
    const wchar_t* asked;
    const wchar_t* used;
  } cases[] = {
      {L"Arial", L"Liberation Sans"},        {L"arial", L"Liberation Sans"},
      {L"Tahoma", L"Liberation Sans"},       {L"MS Shell Dlg", L"Liberation Sans"},
      {L"MS Shell Dlg 2", L"Liberation Sans"}, {L"MS Sans Serif", L"Liberation Sans"},
      {L"Segoe UI", L"Liberation Sans"},     {L"Verdana", L"DejaVu Sans"},
      {L"Times New Roman", L"Liberation Serif"}, {L"Courier New", L"Liberation Mono"},
      {L"DejaVu Serif", L"DejaVu Serif"},    {L"", L"Liberation Sans"},
  };
  const OwnedDc dc(CreateCompatibleDC(nullptr));
  for (const auto& c : cases) {
    const auto font = MakeFont(-12, c.asked);
    SelectObject(dc.get(), font.get());
    EXPECT_EQ(FaceOf(dc.get()), c.used) << "asked for '" << std::string(c.asked, c.asked + std::wcslen(c.asked)) << "'";
  }
}

TEST(FontFaces, GetTextFaceCutsToTheBuffer) {
  const OwnedDc dc(CreateCompatibleDC(nullptr));
  const auto font = MakeFont(-12, L"Arial");
  SelectObject(dc.get(), font.get());
  EXPECT_EQ(GetTextFaceW(dc.get(), 0, nullptr), 16);  // "Liberation Sans" and the terminator
  wchar_t face[8];
  // A buffer of 8 takes seven letters and the terminator, and the returned count includes the
  // terminator.
  EXPECT_EQ(GetTextFaceW(dc.get(), 8, face), 8);
  EXPECT_STREQ(face, L"Liberat");
}

TEST(StockFonts, AreSelectableAndSurviveDeletion) {
  const OwnedDc dc(CreateCompatibleDC(nullptr));
  EXPECT_EQ(GetCurrentObject(dc.get(), OBJ_FONT), GetStockObject(SYSTEM_FONT));
  for (const int index : {DEFAULT_GUI_FONT, SYSTEM_FONT, ANSI_VAR_FONT, ANSI_FIXED_FONT, SYSTEM_FIXED_FONT}) {
    const HGDIOBJ stock = GetStockObject(index);
    ASSERT_NE(stock, nullptr) << index;
    EXPECT_EQ(GetObjectType(stock), OBJ_FONT);
    // Deleting a stock object reports success but must leave it usable, which the selection and
    // metrics that follow confirm.
    EXPECT_TRUE(DeleteObject(stock));
    ASSERT_NE(SelectObject(dc.get(), stock), nullptr);
    const TEXTMETRICW metrics = MetricsOf(dc.get());
    EXPECT_GE(metrics.tmHeight, 12) << index;
    EXPECT_LE(metrics.tmHeight, 20) << index;
  }
}

// The LPARAM must point to a vector of exactly this pair type, since the cast is unchecked. Each
// entry joins face and style as "Face/Style" and keeps the flags next to it.
int CollectStyle(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD type, LPARAM param) {
  const auto* full = reinterpret_cast<const ENUMLOGFONTEXW*>(font);
  const auto* extended = reinterpret_cast<const NEWTEXTMETRICEXW*>(metrics);
  auto* seen = reinterpret_cast<std::vector<std::pair<std::wstring, DWORD>>*>(param);
  // Type 1 faces are device fonts; every other face is TrueType.
  EXPECT_EQ(type, (extended->ntmTm.ntmFlags & NTM_TYPE1) ? DEVICE_FONTTYPE : TRUETYPE_FONTTYPE);
  EXPECT_GT(extended->ntmTm.ntmSizeEM, 0u);
  seen->emplace_back(std::wstring(font->lfFaceName) + L"/" + full->elfStyle, extended->ntmTm.ntmFlags);
  return 1;
}

// Counts its calls and returns 0, so a count above one would mean that the enumeration ignored the
// request to stop.
int StopAtOnce(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM param) {
  ++*reinterpret_cast<int*>(param);
  return 0;
}

TEST(FontEnumeration, ListsFamiliesAndTheirStyles) {
  const OwnedDc dc(CreateCompatibleDC(nullptr));
  LOGFONTW all{};
  all.lfCharSet = DEFAULT_CHARSET;
  std::vector<std::pair<std::wstring, DWORD>> families;
  // The enumeration returns the last callback's result: 1 here, and 0 with StopAtOnce below.
  EXPECT_EQ(EnumFontFamiliesExW(dc.get(), &all, CollectStyle, reinterpret_cast<LPARAM>(&families), 0), 1);
  std::set<std::wstring> names;
  // Cutting at the slash turns "Liberation Sans/Regular" back into "Liberation Sans", so entries
  // for several character sets count as one family.
  for (const auto& [name, flags] : families) names.insert(name.substr(0, name.find(L'/')));
  EXPECT_GE(families.size(), names.size()) << "each family once per character set";
  EXPECT_TRUE(names.count(L"Liberation Sans") && names.count(L"Liberation Mono") && names.count(L"DejaVu Sans"));

  // The zeroed lfCharSet is ANSI_CHARSET, which limits the listing to one entry a style.
  // DEFAULT_CHARSET would repeat the styles for each further character set.
  LOGFONTW serif{};
  std::wcscpy(serif.lfFaceName, L"Times New Roman");
  std::vector<std::pair<std::wstring, DWORD>> styles;
  EnumFontFamiliesExW(dc.get(), &serif, CollectStyle, reinterpret_cast<LPARAM>(&styles), 0);
  const std::vector<std::pair<std::wstring, DWORD>> expected = {
      {L"Liberation Serif/Regular", NTM_REGULAR | NTM_TT_OPENTYPE},
      {L"Liberation Serif/Bold", NTM_BOLD | NTM_TT_OPENTYPE},
      {L"Liberation Serif/Italic", NTM_ITALIC | NTM_TT_OPENTYPE},
      {L"Liberation Serif/Bold Italic", NTM_BOLD | NTM_ITALIC | NTM_TT_OPENTYPE},
  };
  // Comparing vectors fixes the order of the styles as well as their names and flags.
  EXPECT_EQ(styles, expected);

  int calls = 0;
  EXPECT_EQ(EnumFontFamiliesExW(dc.get(), &all, StopAtOnce, reinterpret_cast<LPARAM>(&calls), 0), 0);
  EXPECT_EQ(calls, 1);
}

// Font tables store numbers high byte first. at() throws when an offset lies outside the table, so
// a bad offset fails the test and reads nothing beyond the data.
uint16_t Be16(const std::vector<uint8_t>& data, size_t at) { return static_cast<uint16_t>(data.at(at) << 8 | data.at(at + 1)); }
uint32_t Be32(const std::vector<uint8_t>& data, size_t at) { return uint32_t{Be16(data, at)} << 16 | Be16(data, at + 2); }

// Looks a character up in the Windows Unicode (3, 1) format 4 subtable of a 'cmap' table.
uint16_t CmapLookup(const std::vector<uint8_t>& cmap, uint16_t character) {
  const uint16_t tables = Be16(cmap, 2);
  for (uint16_t i = 0; i < tables; ++i) {
    // The table starts with a 4-byte header, followed by 8-byte records of platform, encoding and
    // a 32-bit offset to the subtable.
    const size_t record = 4 + 8 * size_t{i};
    if (Be16(cmap, record) != 3 || Be16(cmap, record + 2) != 1) continue;
    const size_t sub = Be32(cmap, record + 4);
    EXPECT_EQ(Be16(cmap, sub), 4);
    // The field holds twice the segment count, hence the division.
    const size_t segments = Be16(cmap, sub + 6) / 2;
    const size_t ends = sub + 14;
    // A reserved 16-bit word separates the end codes from the start codes, which is the extra 2.
    // The delta and range-offset arrays follow without a gap.
    const size_t starts = ends + 2 * segments + 2;
    const size_t deltas = starts + 2 * segments;
    const size_t offsets = deltas + 2 * segments;
    for (size_t s = 0; s < segments; ++s) {
      if (character > Be16(cmap, ends + 2 * s) || character < Be16(cmap, starts + 2 * s)) continue;
      const uint16_t range = Be16(cmap, offsets + 2 * s);
      const uint16_t delta = Be16(cmap, deltas + 2 * s);
      // The sum wraps at 16 bits, so large deltas act as negative ones: character 0x41 with delta
      // 0xFFE3 gives 0x10024, cut to glyph 0x24.
      if (range == 0) return static_cast<uint16_t>(character + delta);
      // The range offset counts from the position of its own word, not from the start of the
      // table. With offsets at 100, segment 1, range 6 and a character 2 past the segment start,
      // the glyph is at 100 + 2 + 6 + 4 = 112.
      const size_t at = offsets + 2 * s + range + 2 * size_t(character - Be16(cmap, starts + 2 * s));
      const uint16_t glyph = Be16(cmap, at);
      // A stored zero means no glyph, so the delta must not be added to it.
      return glyph ? static_cast<uint16_t>(glyph + delta) : 0;
    }
  }
  return 0;
}

TEST(FontData, CmapTableMapsCharactersToTheGlyphIndexes) {
  const OwnedDc dc(CreateCompatibleDC(nullptr));
  const auto font = MakeFont(-12, L"Arial");
  SelectObject(dc.get(), font.get());
  const DWORD size = GetFontData(dc.get(), kCmapTag, 0, nullptr, 0);
  ASSERT_NE(size, GDI_ERROR);
  ASSERT_GT(size, 4u);
  std::vector<uint8_t> cmap(size);
  ASSERT_EQ(GetFontData(dc.get(), kCmapTag, 0, cmap.data(), size), size);
  EXPECT_EQ(Be16(cmap, 0), 0);  // version
  const std::wstring text = L"Aé€z";
  std::vector<WORD> glyphs(text.size());
  ASSERT_EQ(GetGlyphIndicesW(dc.get(), text.c_str(), 4, glyphs.data(), 0), 4u);
  for (size_t i = 0; i < text.size(); ++i) {
    EXPECT_NE(glyphs[i], 0);
    EXPECT_EQ(CmapLookup(cmap, static_cast<uint16_t>(text[i])), glyphs[i]) << i;
  }
  std::vector<uint8_t> tail(8);
  // The request names 100 bytes, but only 8 remain from this offset, so the call must cut the copy
  // to those 8, which is all that the vector holds.
  ASSERT_EQ(GetFontData(dc.get(), kCmapTag, size - 8, tail.data(), 100), 8u);
  EXPECT_TRUE(std::equal(tail.begin(), tail.end(), cmap.end() - 8));
  // An offset past the end of the table is an error, not an empty read.
  EXPECT_EQ(GetFontData(dc.get(), kCmapTag, size + 1, tail.data(), 8), GDI_ERROR);
}

TEST(FontData, ReadsTheWholeFontAndRefusesMissingTables) {
  const OwnedDc dc(CreateCompatibleDC(nullptr));
  const auto font = MakeFont(-12, L"Courier New");
  SelectObject(dc.get(), font.get());
  // A table tag of zero selects the whole font file.
  const DWORD size = GetFontData(dc.get(), 0, 0, nullptr, 0);
  ASSERT_NE(size, GDI_ERROR);
  std::vector<uint8_t> whole(size);
  ASSERT_EQ(GetFontData(dc.get(), 0, 0, whole.data(), size), size);
  EXPECT_TRUE(Be32(whole, 0) == 0x00010000 || Be32(whole, 0) == 0x4F54544F);  // TrueType or 'OTTO'
  EXPECT_EQ(GetFontData(dc.get(), 0x7A7A7A7A, 0, nullptr, 0), GDI_ERROR);  // 'zzzz'
}

TEST(GlyphIndices, MarkMissingGlyphsWhenAsked) {
  const OwnedDc dc(CreateCompatibleDC(nullptr));
  const auto font = MakeFont(-12, L"Arial");
  SelectObject(dc.get(), font.get());
  // U+E000 is in the private use area and stands for a character that the face lacks. With the
  // marking flag it becomes 0xFFFF, and without it glyph 0.
  const wchar_t text[] = L"a\xE000";
  WORD glyphs[2] = {};
  EXPECT_EQ(GetGlyphIndicesW(dc.get(), text, 2, glyphs, GGI_MARK_NONEXISTING_GLYPHS), 2u);
  EXPECT_NE(glyphs[0], 0);
  EXPECT_EQ(glyphs[1], 0xFFFF);
  EXPECT_EQ(GetGlyphIndicesW(dc.get(), text, 2, glyphs, 0), 2u);
  EXPECT_EQ(glyphs[1], 0);
  EXPECT_EQ(GetGlyphIndicesW(dc.get(), nullptr, 2, glyphs, 0), GDI_ERROR);
}

}  // namespace
}  // namespace kelvo::test
