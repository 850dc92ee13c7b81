// SPDX-License-Identifier: GPL-3.0-or-later
// Glyph maps of fonts read from their 'cmap' tables, checked against fontTools' ttx reading
// the same font files: small fonts made at test time for each subtable format and a symbol
// font, and an installed font through a device context; and the GDI fallback.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "klu/controls/fonts/font_charmap.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "tests/support/test_support.h"

namespace kelvo::test {
namespace {

using GlyphTable = std::map<uint32_t, WORD>;

// A failing program is recorded as a non-fatal failure that carries its error output, and whatever
// it printed is still returned, so callers go on with that text.
std::string ToolOutput(const std::string& program, const std::vector<std::string>& args) {
  const RunResult run = RunProgram(program, args);
  EXPECT_EQ(run.exit_code, 0) << program << ": " << run.err;
  return run.out;
}

// The map of the subtable (3, encoding) of format `format` as ttx reads the font file, with
// glyph names turned into indexes through the font's glyph order.
GlyphTable TtxMap(const std::string& font, int encoding, int format) {
  // One run dumps two tables to standard output. The cmap entries name glyphs and hold no indexes,
  // so GlyphOrder has to come along to translate them.
  const std::string dump =
      ToolOutput("/usr/bin/python3", {"-m", "fontTools.ttx", "-q", "-o", "-", "-t", "GlyphOrder", "-t", "cmap", font});
  std::map<std::string, WORD> ids;
  const std::regex glyph_id("<GlyphID id=\"(\\d+)\" name=\"([^\"]+)\"");
  for (auto it = std::sregex_iterator(dump.begin(), dump.end(), glyph_id); it != std::sregex_iterator(); ++it) {
    ids[(*it)[2]] = static_cast<WORD>(std::stoul((*it)[1]));
  }
  // A font can hold several subtables, so platform, encoding and format together pick the one to
  // compare with.
  const std::string head = "<cmap_format_" + std::to_string(format) + " platformID=\"3\" platEncID=\"" +
                           std::to_string(encoding) + "\"";
  const size_t start = dump.find(head);
  EXPECT_NE(start, std::string::npos) << head;
  // The cut at the closing tag keeps the entries of later subtables out of the search below.
  const std::string table = dump.substr(start, dump.find("</cmap_format", start) - start);
  GlyphTable map;
  const std::regex entry("<map code=\"0x([0-9a-f]+)\" name=\"([^\"]+)\"");
  for (auto it = std::sregex_iterator(table.begin(), table.end(), entry); it != std::sregex_iterator(); ++it) {
    // ttx writes codes in hexadecimal, hence base 16. `at` throws on a name the glyph order lacks,
    // where `operator[]` would quietly add it as glyph 0.
    map[static_cast<uint32_t>(std::stoul((*it)[1], nullptr, 16))] = ids.at((*it)[2]);
  }
  return map;
}

// What the glyph map must hold of a ttx map: codes below U+10000 on glyphs that count.
GlyphTable Shown(const GlyphTable& map) {
  // Missing glyphs are judged by IsMissingGlyph from the tested header, so a change of that rule
  // moves the expectation with it.
  GlyphTable shown;
  for (const auto& [code, glyph] : map) {
    if (code <= 0xFFFF && !IsMissingGlyph(glyph)) shown[code] = glyph;
  }
  return shown;
}

// Turns the flat array, indexed by character code, into a sparse map that compares directly with
// Shown(). Zero means no glyph, and any other leftover value appears as an extra entry.
GlyphTable Stored(const std::vector<WORD>& glyphs) {
  GlyphTable stored;
  for (uint32_t code = 0; code < glyphs.size(); ++code) {
    if (glyphs[code] != 0) stored[code] = glyphs[code];
  }
  return stored;
}

// Stands in for a font's table data and answers with the number of bytes copied. A read across the
// end is shortened: with 10 bytes, offset 8 and size 4 it copies 2. An offset equal to the size
// gives 0, and one beyond it GDI_ERROR. The lambda holds its own copy of the bytes, so a temporary
// string may be passed in.
CmapTableReader BytesReader(const std::string& bytes) {
  return [bytes](DWORD offset, void* buffer, DWORD size) -> DWORD {
    // This must come before the subtraction below, which is unsigned and would wrap to a huge
    // length.
    if (offset > bytes.size()) return GDI_ERROR;
    const DWORD copied = static_cast<DWORD>(std::min<size_t>(size, bytes.size() - offset));
    std::memcpy(buffer, bytes.data() + offset, copied);
    return copied;
  };
}

// The script writes a `.ttf` and a `.cmap` under one name for a font: the reader under test gets
// the raw table, and ttx gets the whole file.
class MadeFonts : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite, so the tests share one set of files. The folder
  // is static because each test gets a fixture object of its own.
  static void SetUpTestSuite() {
    folder_ = MakeTempDir("cmap-fonts");
    const RunResult run = RunProgram(
        "/usr/bin/python3", {(SourceDir() / "klu/controls/fonts/tests/make_cmap_fonts.py").string(), folder_.string()});
    ASSERT_EQ(run.exit_code, 0) << run.err;
  }
  static std::string Font(const std::string& name) { return (folder_ / (name + ".ttf")).string(); }
  static std::string Table(const std::string& name) { return ReadFileBytes(folder_ / (name + ".cmap")); }

  static inline std::filesystem::path folder_;
};

TEST_F(MadeFonts, GlyphMapsMatchTtxForEveryFormat) {
  struct Case {
    const char* font;
    int encoding;  // of the subtable that must be read
    int format;
  };
  const Case cases[] = {
      {"both", 1, 4},     // the Unicode subtable wins over the symbol one
      {"symbol", 0, 4},   // codes at U+F020 to U+F0FF
      {"trimmed", 1, 6},  // 0x20 to 0x22
      {"bytes", 0, 0},    // a byte per code; codes on glyphs 1 and 3 left out
      {"missing", 1, 4},  // glyphs 1 to 3 left out, a segment up to U+FFFF
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.font);
    // The odd start values expose an entry or a count that the call leaves unwritten: a stale
    // 0x1234 would turn up in Stored() as a glyph ttx does not have.
    std::vector<WORD> glyphs(kGlyphMapSize, 0x1234);
    LONG count = -1;
    EXPECT_EQ(GenerateCharacterMap_GetFontData(BytesReader(Table(c.font)), glyphs.data(), &count), S_OK);
    const GlyphTable expected = Shown(TtxMap(Font(c.font), c.encoding, c.format));
    EXPECT_EQ(Stored(glyphs), expected);
    EXPECT_EQ(count, static_cast<LONG>(expected.size()));
  }
}

// On failure the outputs must be reset as well: count 0 and an all-zero map, checked against
// buffers that start out non-zero.
TEST_F(MadeFonts, DamagedTablesFailWithoutReadingOutside) {
  const std::string whole = Table("missing");
  struct Case {
    const char* what;
    std::string bytes;
  };
  // The table header takes 4 bytes and its one encoding record 8, so the subtable starts at byte
  // 12, with its format at 12 and its length at 14.
  std::string overlong = whole;
  overlong[14] = overlong[15] = '\xFF';  // subtable length past the table's end
  // Bytes 8 to 11 are the record's big-endian offset. Setting the upper two to 0x7F gives at least
  // 0x7F7F0000, far past the data but still positive as a signed number.
  std::string far = whole;
  far[8] = far[9] = '\x7F';  // subtable offset past the table's end
  // The short strings stop at different stages: 4 bytes end before the first record, 10 bytes end
  // 6 bytes into it, and the cut body is 4 bytes shorter than the table was.
  const Case cases[] = {
      {"empty", ""}, {"header only", whole.substr(0, 4)}, {"cut record", whole.substr(0, 10)},
      {"overlong subtable", overlong}, {"far subtable", far}, {"cut body", whole.substr(0, whole.size() - 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<WORD> glyphs(kGlyphMapSize, 0x1234);
    LONG count = -1;
    EXPECT_EQ(GenerateCharacterMap_GetFontData(BytesReader(c.bytes), glyphs.data(), &count), E_FAIL);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(std::all_of(glyphs.begin(), glyphs.end(), [](WORD g) { return g == 0; }));
  }
}

TEST(GlyphMapSwap, ConvertsInPlaceAndStopsAtTheEnd) {
  // Big-endian input: the first call turns 12 34 into the WORD 0x1234 and moves the position from
  // 0 to 2, the second turns the next four bytes into 0x01020304 and moves it to 6.
  BYTE buffer[6] = {0x12, 0x34, 0x01, 0x02, 0x03, 0x04};
  DWORD position = 0;
  EXPECT_TRUE(gfdSwapArray(1, 1, buffer, &position, sizeof(buffer)));
  EXPECT_TRUE(gfdSwapArray(2, 1, buffer, &position, sizeof(buffer)));
  EXPECT_EQ(position, 6u);
  WORD first = 0;
  DWORD second = 0;
  // Copied out because the DWORD sits at offset 2, which is not aligned for a direct read.
  std::memcpy(&first, buffer, 2);
  std::memcpy(&second, buffer + 2, 4);
  EXPECT_EQ(first, 0x1234);
  EXPECT_EQ(second, 0x01020304u);
  EXPECT_FALSE(gfdSwapArray(11, 1, buffer, &position, sizeof(buffer)));
  position = 4;
  EXPECT_FALSE(gfdSwapArray(12, 1, buffer, &position, sizeof(buffer))) << "a value crossing the end";
  // The converted DWORD lies in memory as 04 03 02 01 from offset 2, so byte 4 holds 0x02. A
  // partial swap of the last two bytes would change it.
  EXPECT_EQ(buffer[4], 0x02) << "left as it was";
  position = 0;
  EXPECT_FALSE(gfdSwapArray(3, 1, buffer, &position, sizeof(buffer)));
}

class InstalledFont : public ::testing::Test {
 protected:
  void SetUp() override {
    dc_ = CreateCompatibleDC(nullptr);
    font_ = CreateFontW(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"DejaVu Sans");
    SelectObject(dc_, font_);
  }
  void TearDown() override {
    // The DC goes first, since a font should not be deleted while it is still selected into one.
    DeleteDC(dc_);
    DeleteObject(font_);
  }
  HDC dc_ = nullptr;
  HFONT font_ = nullptr;
};

TEST_F(InstalledFont, TableReadingMatchesTtx) {
  // Fontconfig names the file behind the face, so that ttx reads the font the device context is
  // expected to use.
  const std::string file = ToolOutput("/usr/bin/fc-match", {"-f", "%{file}", "DejaVu Sans"});
  std::vector<WORD> glyphs(kGlyphMapSize);
  LONG count = 0;
  ASSERT_EQ(GenerateCharacterMap_GetFontData(dc_, glyphs.data(), &count), S_OK);
  const GlyphTable expected = Shown(TtxMap(file, 1, 4));
  EXPECT_EQ(Stored(glyphs), expected);
  EXPECT_EQ(count, static_cast<LONG>(expected.size()));
}

// The fallback may know fewer characters than the table, but where it has a glyph the index must
// agree with the table's.
TEST_F(InstalledFont, FallbackKeepsInkedCharactersOnly) {
  std::vector<WORD> table(kGlyphMapSize);
  LONG table_count = 0;
  ASSERT_EQ(GenerateCharacterMap_GetFontData(dc_, table.data(), &table_count), S_OK);
  std::vector<WORD> glyphs(kGlyphMapSize);
  LONG count = 0;
  ASSERT_EQ(GenerateCharacterMap_GetGlyphIndices(dc_, glyphs.data(), &count), S_OK);
  EXPECT_EQ(count, static_cast<LONG>(Stored(glyphs).size()));
  for (uint32_t code = 0; code < glyphs.size(); ++code) {
    if (glyphs[code] != 0) {
      EXPECT_EQ(glyphs[code], table[code]) << std::hex << code;
    }
  }
  // The loop above would also pass on an empty map, so two characters with ink are required to be
  // present.
  EXPECT_NE(glyphs[L'A'], 0);
  EXPECT_NE(glyphs[0x2192], 0);
  for (const WCHAR blank : {L'\0', L' ', L'\u00A0', L'\u2003'}) EXPECT_EQ(glyphs[blank], 0) << int(blank);
  EXPECT_LT(count, table_count) << "blanks are left out";
}

TEST(SymbolBlocks, BitsSelectCategories) {
  // The four DWORDs form one row of 128 bits, so bit 37 is bit 5 of the second. Category 0 asks
  // for any symbol block, and the other values for the blocks of one category.
  const DWORD arrows_only[4] = {0, 1u << (37 - 32), 0, 0};
  EXPECT_TRUE(HasSymbolBlockBit(arrows_only, 0));
  EXPECT_TRUE(HasSymbolBlockBit(arrows_only, 0x20000));
  EXPECT_FALSE(HasSymbolBlockBit(arrows_only, 0x20004));
  const DWORD number_forms[4] = {0, 1u << (36 - 32), 0, 0};
  EXPECT_TRUE(HasSymbolBlockBit(number_forms, 0)) << "a block of no category still counts";
  // Bits 0 to 31 are all set, yet none of them counts as a symbol block.
  const DWORD latin[4] = {0xFFFFFFFF, 0, 0, 0};
  EXPECT_FALSE(HasSymbolBlockBit(latin, 0));
}

}  // namespace
}  // namespace kelvo::test
