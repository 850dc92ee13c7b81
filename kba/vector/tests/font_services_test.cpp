// SPDX-License-Identifier: GPL-3.0-or-later
// Font services: PostScript and script-word face names decoded; the character sets of a face
// against the code-page bits that fontTools reads from its file; the set to use for a face;
// missing faces substituted as Fontconfig's own aliases name them, the same request always
// answered the same way, and an installed face left alone.
#include "kba/font_services.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <sstream>
#include <string>
#include <vector>

#include "kba/runtime/library_frame.h"
#include "kba/vector/engine/engine.h"
#include "kba/vector/styles/font_styles_installed.h"
#include "platform/gdi/objects.h"
#include "tests/support/test_support.h"

namespace {

class FontServices : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    ASSERT_EQ(KvdInit(kKvdThreadScreenDC, nullptr, nullptr), S_OK);
  }
  // Substitution is ended here even for tests that never began it, so that one stopped by a failed
  // ASSERT does not leave it on for the next.
  void TearDown() override {
    KvdEndFontSubstitution();
    KvdDone(0);
    KbaDone();
  }
};

// The record starts zeroed and at most 31 characters are copied, so a longer name is cut and still
// ends in a null.
LOGFONTA Font(const char* face, BYTE charset = ANSI_CHARSET) {
  LOGFONTA font{};
  std::strncpy(font.lfFaceName, face, LF_FACESIZE - 1);
  font.lfCharSet = charset;
  return font;
}

// Only the output is passed on, not the exit code; a program that fails shows up as a mismatch in
// the comparison that follows.
std::string Command(const std::string& program, const std::vector<std::string>& args) {
  return kelvo::test::RunProgram(program, args).out;
}

TEST_F(FontServices, PostScriptNamesDecode) {
  // The decoder knows two weights: "Light" comes out as 400 and "Black" as 700. Markers such as PS
  // and MT are dropped from the face, and a suffix such as ".WinCyrillic" picks the character set.
  // The last name has 40 characters and is cut to the 31 that fit lfFaceName beside its null.
  const struct {
    const char* name;
    const char* face;
    LONG weight;
    BYTE italic;
    BYTE charset;  // 1: the user's default set
  } cases[] = {
      {"Arial-BoldItalicMT", "Arial", 700, 1, 1},
      {"TimesNewRomanPSMT", "TimesNewRoman", 400, 0, 1},
      {"TimesNewRomanPS-BoldMT", "TimesNewRoman", 700, 0, 1},
      {"Helvetica-Light", "Helvetica", 400, 0, 1},
      {"Arial-Black", "Arial", 700, 0, 1},
      {"Arial-BoldMT.WinCyrillic", "Arial", 700, 0, RUSSIAN_CHARSET},
      {"Garamond-Kursiv.WinEastEuropean", "Garamond", 400, 1, EASTEUROPE_CHARSET},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcde", 400, 0, 1},
  };
  for (const auto& c : cases) {
    LOGFONTA font{};
    // A leftover value, there to show that the decoder clears the record and does not merely fill
    // in some fields.
    font.lfHeight = 99;
    ASSERT_EQ(KvdDecodePostsciptFontName(c.name, &font), 1);
    EXPECT_STREQ(font.lfFaceName, c.face) << c.name;
    EXPECT_EQ(font.lfWeight, c.weight) << c.name;
    EXPECT_EQ(font.lfItalic, c.italic) << c.name;
    // The 1 in the table is a marker; the tests take the user's default set to be ANSI_CHARSET.
    EXPECT_EQ(font.lfCharSet, c.charset == 1 ? ANSI_CHARSET : c.charset) << c.name;
    EXPECT_EQ(font.lfHeight, 0) << "the record starts cleared";
  }
  LOGFONTA font{};
  // With either pointer null the answer is 0.
  EXPECT_EQ(KvdDecodePostsciptFontName(nullptr, &font), 0);
  EXPECT_EQ(KvdDecodePostsciptFontName("Arial", nullptr), 0);
}

TEST_F(FontServices, ScriptWordNamesDecodeWhenNotInstalledAsTheyStand) {
  // The last word names the script: it is taken off the face and turned into a character set. The
  // "cyr" below shows that its case does not matter.
  LOGFONTA ce = Font("Liberation Sans CE");
  EXPECT_EQ(KvdDecodeWin16FontName(&ce), 1);
  EXPECT_STREQ(ce.lfFaceName, "Liberation Sans");
  EXPECT_EQ(ce.lfCharSet, EASTEUROPE_CHARSET);
  LOGFONTA cyr = Font("DejaVu Serif cyr");
  EXPECT_EQ(KvdDecodeWin16FontName(&cyr), 1);
  EXPECT_EQ(cyr.lfCharSet, RUSSIAN_CHARSET);
  // Names that must come through unchanged: an installed face, last words that are no script word
  // here ("Narrow", "Latin"), a trailing space with no word after it, and a single word.
  for (const char* kept : {"Liberation Sans", "Nimbus Sans Narrow", "DejaVu Sans ", "Plain", "DejaVu Sans Latin"}) {
    LOGFONTA font = Font(kept);
    EXPECT_EQ(KvdDecodeWin16FontName(&font), 0) << kept;
    EXPECT_STREQ(font.lfFaceName, kept);
    EXPECT_EQ(font.lfCharSet, ANSI_CHARSET);
  }
  EXPECT_EQ(KvdDecodeWin16FontName(nullptr), 0);
}

// The character sets of each code-page bit of the OS/2 table, in bit order, from fontTools.
constexpr const char* kCodePageBits = R"(
import sys
from fontTools.ttLib import TTFont
sets = {0: 0, 1: 238, 2: 204, 3: 161, 4: 162, 5: 177, 6: 178, 7: 186, 8: 163, 16: 222, 17: 128, 18: 134,
        19: 129, 20: 136, 21: 130, 29: 77, 31: 2}
os2 = TTFont(sys.argv[1])['OS/2']
print(' '.join(str(sets[b]) for b in sorted(sets) if os2.ulCodePageRange1 >> b & 1))
)";

// The expected sets are read from the font file itself, so the test holds for whichever version of
// the face is installed.
TEST_F(FontServices, TheSetsOfAFaceAreItsCodePageBits) {
  for (const char* face : {"DejaVu Sans", "Liberation Serif", "DejaVu Sans Mono"}) {
    const std::string file = Command("/usr/bin/fc-match", {"--format", "%{file}", face});
    const std::string want = Command("/usr/bin/python3", {"-c", kCodePageBits, file});
    const LOGFONTA font = Font(face);
    int count = -1;
    // The array is the caller's and goes back through KvdFreeEnumeratedCharSets.
    BYTE* sets = KvdEnumCharSetsInFont(&font, &count);
    ASSERT_NE(sets, nullptr) << face;
    std::string got;
    // Joined with single spaces as Python's print does, with the line end added in the comparison.
    // The order counts as well: bit 1 (238) has to come before bit 2 (204), although its number is
    // the larger.
    for (int i = 0; i < count; ++i) got += (i ? " " : "") + std::to_string(sets[i]);
    KvdFreeEnumeratedCharSets(sets);
    EXPECT_EQ(got + "\n", want) << face;
  }
  const LOGFONTA missing = Font("No Such Face");
  // Starts at -1 so that the 0 below is seen to be written by the call, not left over.
  int count = -1;
  EXPECT_EQ(KvdEnumCharSetsInFont(&missing, &count), nullptr);
  EXPECT_EQ(count, 0);
  // Freeing null has to be harmless, since null is what a missing face gives.
  KvdFreeEnumeratedCharSets(nullptr);
}

TEST_F(FontServices, TheSetForAFaceIsOneItOffers) {
  const LOGFONTA sans = Font("DejaVu Sans");
  EXPECT_EQ(KvdValidateCharsetForFont(&sans, EASTEUROPE_CHARSET), EASTEUROPE_CHARSET);
  // The face has no Japanese set, so the answer falls back to ANSI_CHARSET, the same as for a face
  // that is not installed at all.
  EXPECT_EQ(KvdValidateCharsetForFont(&sans, SHIFTJIS_CHARSET), ANSI_CHARSET);
  const LOGFONTA missing = Font("No Such Face");
  EXPECT_EQ(KvdValidateCharsetForFont(&missing, RUSSIAN_CHARSET), ANSI_CHARSET);
}

TEST_F(FontServices, MissingFacesAreSubstitutedAsFontconfigsAliasesNameThem) {
  // Before KvdBeginFontSubstitution the call answers 0 and leaves the face as it was, even for one
  // that is replaced further down.
  LOGFONTA untouched = Font("Nimbus Sans L");
  EXPECT_EQ(KvdSubstituteFont(&untouched), 0) << "inactive";
  EXPECT_STREQ(untouched.lfFaceName, "Nimbus Sans L");
  EXPECT_EQ(KvdBeginFontSubstitution(), 0);
  EXPECT_NE(KvdIsFontSubstitutionEnabled(), 0);
  const struct {
    const char* face;
    BYTE charset;
  } cases[] = {{"Nimbus Sans L", ANSI_CHARSET},
               {"Nimbus Roman No9 L", ANSI_CHARSET},
               {"Nimbus Mono L", ANSI_CHARSET},
               {"Standard Symbols L", ANSI_CHARSET}};
  for (const auto& c : cases) {
    LOGFONTA font = Font(c.face, c.charset);
    // Set to something other than the zero from Font, so that a lost weight would show.
    font.lfWeight = FW_BOLD;
    ASSERT_EQ(KvdSubstituteFont(&font), 1) << c.face;
    // Asks Fontconfig at run time, so the expected face follows the aliases of the machine. The
    // [0] takes the first name of a family that has several.
    const std::string alias = Command("/usr/bin/fc-match", {"--format", "%{family[0]}", c.face});
    EXPECT_EQ(font.lfFaceName, alias) << c.face;
    EXPECT_EQ(font.lfCharSet, c.charset);
    EXPECT_EQ(font.lfWeight, FW_BOLD) << "the rest of the request stays";
  }
  LOGFONTA installed = Font("Liberation Serif");
  EXPECT_EQ(KvdSubstituteFont(&installed), 0);
  LOGFONTA western = Font("Liberation Serif", GREEK_CHARSET);
  // The request is for Japanese, which this face does not offer. Being installed is therefore not
  // enough to be left alone: the name stays and only the set changes, to ANSI_CHARSET.
  western.lfCharSet = SHIFTJIS_CHARSET;
  EXPECT_EQ(KvdSubstituteFont(&western), 1) << "installed in the Western set only";
  EXPECT_STREQ(western.lfFaceName, "Liberation Serif");
  EXPECT_EQ(western.lfCharSet, ANSI_CHARSET);

  // A face like none of the table's: the nearest installed face, the same one every time.
  LOGFONTA first = Font("Qwxz Display");
  ASSERT_EQ(KvdSubstituteFont(&first), 1);
  // Enumeration reports no sets for a face that is not installed, so a count above zero proves the
  // substitute is a real one.
  LOGFONTA probe = first;
  int count = 0;
  KvdFreeEnumeratedCharSets(KvdEnumCharSetsInFont(&probe, &count));
  EXPECT_GT(count, 0) << first.lfFaceName << " is installed";
  // The same name in another case, which has to lead to the same substitute.
  LOGFONTA again = Font("QWXZ display");
  ASSERT_EQ(KvdSubstituteFont(&again), 1);
  EXPECT_STREQ(again.lfFaceName, first.lfFaceName);
  KvdEndFontSubstitution();
  EXPECT_EQ(KvdIsFontSubstitutionEnabled(), 0);
}

TEST_F(FontServices, SafeFontsAlwaysHaveAFace) {
  // An installed face, one that is missing and an empty name: each must yield a font with the
  // requested height, weight and slant.
  for (const char* face : {"Liberation Mono", "No Such Face", ""}) {
    const HFONT font = KvdCreateFontSafe(-20, 0, 0, 0, FW_BOLD, 1, 0, 0, face);
    ASSERT_NE(font, nullptr) << face;
    LOGFONTW made{};
    // GetObjectW gives the number of bytes it copied, and 0 on failure.
    ASSERT_GT(GetObjectW(font, sizeof made, &made), 0);
    EXPECT_EQ(made.lfHeight, -20);
    EXPECT_EQ(made.lfWeight, FW_BOLD);
    EXPECT_EQ(made.lfItalic, 1);
    EXPECT_NE(made.lfFaceName[0], L'\0') << face;
    // Only the installed face can be checked by name; for the other two it is enough that some
    // name is there.
    if (std::strcmp(face, "Liberation Mono") == 0) EXPECT_EQ(std::wstring(made.lfFaceName), L"Liberation Mono");
    EXPECT_TRUE(KvdDeleteFontSafe(font));
  }
}

TEST_F(FontServices, CharacterSetsHaveNamesFromTheLanguageModule) {
  EXPECT_STREQ(KvdTranslateCharSetToString(EASTEUROPE_CHARSET), "Central European");
  EXPECT_STREQ(KvdTranslateCharSetToShortcut(EASTEUROPE_CHARSET), "CE");
  // 0x100 | 204 is 0x1CC, whose low byte 0xCC is 204 again, so the higher bits do not disturb the
  // lookup.
  EXPECT_STREQ(KvdTranslateCharSetToString(0x100 | RUSSIAN_CHARSET), "Cyrillic") << "the low byte counts";
  EXPECT_STREQ(KvdTranslateCharSetToString(ANSI_CHARSET), "Western");
  // Null is an ordinary answer here, so callers have to check before using the text.
  EXPECT_EQ(KvdTranslateCharSetToString(HANGUL_CHARSET), nullptr) << "a set without a text";
  EXPECT_EQ(KvdTranslateCharSetToString(100), nullptr) << "a set outside the table";
  EXPECT_EQ(KvdTranslateCharSetToShortcut(THAI_CHARSET), nullptr);
}

TEST_F(FontServices, ExactStylesAreTheFamilysOwn) {
  // Exact means that no near match counts: a family without a light weight answers 0 for FW_LIGHT,
  // though GDI would pick a neighbour, and a black italic is not met by a bold one. An oblique
  // face does count as italic, as DejaVu Sans Mono shows.
  const struct {
    const wchar_t* face;
    LONG weight;
    BYTE italic;
    int exists;
  } cases[] = {
      {L"Liberation Sans", FW_BOLD, 1, 1},   {L"Liberation Sans", FW_NORMAL, 0, 1},
      {L"Liberation Sans", FW_LIGHT, 0, 0},  {L"DejaVu Sans Mono", FW_NORMAL, 1, 1},
      {L"DejaVu Serif", FW_BLACK, 1, 0},     {L"No Such Face", FW_NORMAL, 0, 0},
  };
  for (const auto& c : cases) {
    LOGFONTW font{};
    font.lfWeight = c.weight;
    font.lfItalic = c.italic;
    // Leaves the character set open, so that only face, weight and slant decide.
    font.lfCharSet = DEFAULT_CHARSET;
    std::wcsncpy(font.lfFaceName, c.face, LF_FACESIZE - 1);
    EXPECT_EQ(fontExactStyleExists(&font), c.exists) << c.weight << (c.italic ? " italic" : "");
  }
}

}  // namespace
