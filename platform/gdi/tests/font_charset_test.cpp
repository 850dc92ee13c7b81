// SPDX-License-Identifier: GPL-3.0-or-later
// The character sets and Unicode ranges of the installed faces, checked against Fontconfig's
// fc-list and fontTools' ttx reading the same font files.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/gdi/tests/text_test_support.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace kelvo::test {
namespace {

// Compares what the GDI layer reports about installed faces with what external font tools say of
// the same files. The tool helpers run a program and return its standard output, from which the
// parsers pull code-page bits, Unicode range words and character-map codes. On the GDI side, an
// enumeration callback copies each reported face into a vector handed through the LPARAM. Each
// test then builds an expected set or list from the tool output and compares the two, so the tests
// depend on the fonts and tools of the machine they run on.
std::string ToolOutput(const std::string& program, const std::vector<std::string>& args) {
  const RunResult run = RunProgram(program, args);
  EXPECT_EQ(run.exit_code, 0) << program << ": " << run.err;
  return run.out;
}

// fc-match prints its best match, so a family that is not installed yields another font's path,
// not an empty string. The format has no newline, which lets the output serve as a path unchanged.
std::string FontFile(const std::string& family) {
  return ToolOutput("/usr/bin/fc-match", {"-f", "%{file}", family});
}

std::string Ttx(const std::string& file, const std::string& table) {
  return ToolOutput("/usr/bin/python3", {"-m", "fontTools.ttx", "-q", "-o", "-", "-t", table, file});
}

// A 32-bit field of ttx's OS/2 dump ("value" as binary digits in groups of eight).
DWORD Os2Bits(const std::string& dump, const std::string& field) {
  const std::regex pattern("<" + field + " value=\"([01 ]+)\"");
  std::smatch match;
  EXPECT_TRUE(std::regex_search(dump, match, pattern)) << field;
  std::string digits = match[1];
  std::erase(digits, ' ');
  return static_cast<DWORD>(std::stoul(digits, nullptr, 2));
}

struct Enumerated {
  std::wstring face;
  BYTE charset;
  std::wstring script;
  FONTSIGNATURE signature;
};

int Collect(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD, LPARAM param) {
  // The enumeration passes pointers to the first members of larger records, so the casts reach the
  // script name and font signature that lie beyond LOGFONTW and TEXTMETRICW.
  const auto* full = reinterpret_cast<const ENUMLOGFONTEXW*>(font);
  const auto* extended = reinterpret_cast<const NEWTEXTMETRICEXW*>(metrics);
  EXPECT_EQ(metrics->tmCharSet, font->lfCharSet);
  reinterpret_cast<std::vector<Enumerated>*>(param)->push_back(
      {font->lfFaceName, font->lfCharSet, full->elfScript, extended->ntmFontSig});
  // A nonzero result keeps the enumeration going; zero would end it after this face.
  return 1;
}

// An empty face name asks for every family, and DEFAULT_CHARSET for every character set. The
// request is zeroed first, so copying at most LF_FACESIZE - 1 characters leaves the name
// terminated.
std::vector<Enumerated> Enumerate(const wchar_t* face, BYTE charset) {
  const OwnedDc dc(CreateCompatibleDC(nullptr));
  LOGFONTW request{};
  request.lfCharSet = charset;
  std::wcsncpy(request.lfFaceName, face, LF_FACESIZE - 1);
  std::vector<Enumerated> seen;
  EnumFontFamiliesExW(dc.get(), &request, Collect, reinterpret_cast<LPARAM>(&seen), 0);
  return seen;
}

TEST(FontCharsets, EveryScalableFamilyComesOnceInEachOfItsCharacterSets) {
  std::set<std::wstring> expected;
  // Only the first family name of each font is printed. The several files of one family print the
  // same line, and the set folds them into one entry.
  std::istringstream lines(ToolOutput("/usr/bin/fc-list", {":scalable=true", "--format", "%{family[0]}\n"}));
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty()) expected.insert(kp::Utf8ToWide(line));
  }
  std::set<std::wstring> families;
  std::set<std::pair<std::wstring, BYTE>> pairs;
  for (const Enumerated& face : Enumerate(L"", DEFAULT_CHARSET)) {
    families.insert(face.face);
    // emplace reports false when the face and character set were already seen, which is how a
    // repeated enumeration shows up.
    EXPECT_TRUE(pairs.emplace(face.face, face.charset).second) << "twice: " << kp::WideToUtf8(face.face);
  }
  EXPECT_EQ(families, expected);

  // A set asked for by name gives only the faces that offer it.
  for (const Enumerated& face : Enumerate(L"", RUSSIAN_CHARSET)) {
    EXPECT_EQ(face.charset, RUSSIAN_CHARSET);
    EXPECT_EQ(face.script, L"Cyrillic");
    // The filtered faces must also appear in the pairs gathered by the unfiltered pass above.
    EXPECT_TRUE(pairs.count({face.face, RUSSIAN_CHARSET}));
  }
}

TEST(FontCharsets, SignatureAndSetsComeFromTheOs2Table) {
  const std::string dump = Ttx(FontFile("Liberation Sans"), "OS/2");
  const DWORD code_pages = Os2Bits(dump, "ulCodePageRange1");
  const std::vector<Enumerated> seen = Enumerate(L"Liberation Sans", DEFAULT_CHARSET);
  ASSERT_FALSE(seen.empty());
  const FONTSIGNATURE& signature = seen.front().signature;
  for (int word = 0; word < 4; ++word) {
    EXPECT_EQ(signature.fsUsb[word], Os2Bits(dump, "ulUnicodeRange" + std::to_string(word + 1))) << word;
  }
  EXPECT_EQ(signature.fsCsb[0], code_pages);
  // Each code-page bit that names a character set gives one enumeration in it, in bit order.
  const std::vector<std::pair<int, BYTE>> bits = {
      {0, ANSI_CHARSET},    {1, EASTEUROPE_CHARSET}, {2, RUSSIAN_CHARSET},    {3, GREEK_CHARSET},
      {4, TURKISH_CHARSET}, {5, HEBREW_CHARSET},     {6, ARABIC_CHARSET},     {7, BALTIC_CHARSET},
      {8, VIETNAMESE_CHARSET}, {16, THAI_CHARSET},   {17, SHIFTJIS_CHARSET},  {18, GB2312_CHARSET},
      {19, HANGUL_CHARSET}, {20, CHINESEBIG5_CHARSET}, {21, JOHAB_CHARSET}, {29, MAC_CHARSET},
      {31, SYMBOL_CHARSET}};
  std::vector<BYTE> expected;
  for (const auto& [bit, charset] : bits) {
    // With code_pages 0x5, bits 0 and 2 are set, giving ANSI_CHARSET and then RUSSIAN_CHARSET.
    if (code_pages & (1u << bit)) expected.push_back(charset);
  }
  // The regular style comes first; take its run of character sets.
  std::vector<BYTE> charsets;
  // The run ends where the first character set comes round again: ANSI, RUSSIAN, ANSI gives a run
  // of two. The i == 0 test lets the first entry in, as it equals itself.
  for (size_t i = 0; i < seen.size() && (i == 0 || seen[i].charset != seen.front().charset); ++i) {
    charsets.push_back(seen[i].charset);
  }
  EXPECT_EQ(charsets, expected);
}

// The codes of the Windows Unicode (3, 1) subtable in ttx's dump of the 'cmap' table.
std::set<uint32_t> UnicodeCodes(const std::string& dump) {
  std::set<uint32_t> codes;
  const size_t start = dump.find("platformID=\"3\" platEncID=\"1\"");
  EXPECT_NE(start, std::string::npos);
  const size_t end = dump.find("</cmap_format", start);
  // Cutting the dump at the closing tag keeps the codes of later subtables out of the result.
  const std::string table = dump.substr(start, end - start);
  const std::regex map("<map code=\"0x([0-9a-f]+)\"");
  for (auto it = std::sregex_iterator(table.begin(), table.end(), map); it != std::sregex_iterator(); ++it) {
    codes.insert(static_cast<uint32_t>(std::stoul((*it)[1], nullptr, 16)));
  }
  return codes;
}

TEST(FontUnicodeRanges, RangesHoldTheCharacterMapsCodes) {
  for (const wchar_t* face : {L"DejaVu Sans", L"Liberation Mono"}) {
    SCOPED_TRACE(kp::WideToUtf8(face));
    std::set<uint32_t> expected;
    for (const uint32_t code : UnicodeCodes(Ttx(FontFile(kp::WideToUtf8(face)), "cmap"))) {
      if (code <= 0xFFFF) expected.insert(code);
    }
    const OwnedDc dc(CreateCompatibleDC(nullptr));
    const auto font = MakeFont(-12, face);
    SelectObject(dc.get(), font.get());
    // A call without a buffer returns the byte count, which the second call must return again
    // after filling the buffer.
    const DWORD size = GetFontUnicodeRanges(dc.get(), nullptr);
    ASSERT_GT(size, sizeof(GLYPHSET));
    std::vector<uint8_t> buffer(size);
    auto* glyphs = reinterpret_cast<GLYPHSET*>(buffer.data());
    ASSERT_EQ(GetFontUnicodeRanges(dc.get(), glyphs), size);
    EXPECT_EQ(glyphs->cbThis, size);
    EXPECT_EQ(glyphs->cGlyphsSupported, expected.size());
    // The size is counted from the offset of the ranges, since the GLYPHSET declaration already
    // includes a first element.
    EXPECT_EQ(offsetof(GLYPHSET, ranges) + glyphs->cRanges * sizeof(WCRANGE), size);
    std::set<uint32_t> codes;
    uint32_t previous_end = 0;
    for (DWORD r = 0; r < glyphs->cRanges; ++r) {
      const WCRANGE& range = glyphs->ranges[r];
      EXPECT_GT(range.cGlyphs, 0);
      // previous_end is one past the last code. A range at 0x20 with 95 codes ends at 0x7F, so the
      // next may start at 0x80 but not at 0x7F, where the two should have been one range.
      EXPECT_TRUE(r == 0 || static_cast<uint32_t>(range.wcLow) > previous_end) << "ranges ascend and never touch";
      previous_end = static_cast<uint32_t>(range.wcLow) + range.cGlyphs;
      for (uint32_t code = static_cast<uint32_t>(range.wcLow); code < previous_end; ++code) codes.insert(code);
    }
    EXPECT_EQ(codes, expected);
  }
  EXPECT_EQ(GetFontUnicodeRanges(nullptr, nullptr), 0u);
}

}  // namespace
}  // namespace kelvo::test
