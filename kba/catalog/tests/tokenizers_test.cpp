// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/catalog/tokenizers.h"

#include <gtest/gtest.h>
#include <unicode/uloc.h>

#include <climits>
#include <string>

#include "kba/catalog.h"

namespace {

// The expected values are written out here a second time instead of being taken from the table
// under test, so a change to a name, locale id or version text has to be made in both places.
struct NamedRow {
  const char* name;
  LCID lcid;
  const char* version;
};

// Every name that the tables hold, in registration order, then SQLite's own two.
constexpr NamedRow kNames[] = {
    {"kelvo_neutral", 0, "kelvo/neutral(version:1)"},
    {"kelvo_czech_agressive", 1029, "kelvo/czech-agressive+noisewords(version:4)"},
    {"kelvo_czech_light", 1029, "kelvo/czech-light+noisewords(version:4)"},
    {"snowball_english", 1033, "snowball/english+noisewords(version:2)"},
    {"snowball_german", 1031, "snowball/german+noisewords(version:2)"},
    {"snowball_french", 1036, "snowball/french+noisewords(version:2)"},
    {"snowball_spanish", 1034, "snowball/spanish+noisewords(version:2)"},
    {"snowball_italian", 1040, "snowball/italian+noisewords(version:2)"},
    {"snowball_portuguese", 1046, "snowball/portuguese+noisewords(version:2)"},
    {"snowball_danish", 1030, "snowball/danish(version:2)"},
    {"snowball_dutch", 1043, "snowball/dutch(version:2)"},
    {"snowball_swedish", 1053, "snowball/swedish+noisewords(version:2)"},
    {"snowball_finnish", 1035, "snowball/finnish+noisewords(version:2)"},
    {"snowball_norwegian", 1044, "snowball/norwegian(version:2)"},
    {"snowball_hungarian", 1038, "snowball/hungarian+noisewords(version:2)"},
    {"snowball_romanian", 1048, "snowball/romanian(version:2)"},
    {"snowball_russian", 1049, "snowball/russian+noisewords(version:2)"},
    {"snowball_turkish", 1055, "snowball/turkish(version:2)"},
    {"simple", 0, "sqlite/simple(version:3.6.23)"},
    {"porter", 1033, "sqlite/porter(version:3.6.23)"},
};

TEST(TokenizerTable, OffersSeventeenTokenizersInTableOrder) {
  EXPECT_EQ(KluGetTokenizerCount(), 17);
  for (int index = 0; index < 17; ++index) {
    // Index 0 is row 0, index 1 skips to row 2 and index 16 reaches row 17. Rows 18 and 19,
    // SQLite's own, stay out of reach.
    const int row = index == 0 ? 0 : index + 1;  // the aggressive Czech tokenizer is not offered
    EXPECT_STREQ(KluGetTokenizerFromIndex(index), kNames[row].name) << index;
  }
  // -1 matters most here: it is also the mark of a row that is not offered, and looking it up must
  // not return that row.
  for (int index : {-1, 17, 18, INT_MIN, INT_MAX}) EXPECT_EQ(KluGetTokenizerFromIndex(index), nullptr) << index;
}

TEST(TokenizerTable, RegistersEighteenTokenizersInTableOrder) {
  // The size is asserted before the loop because kNames is longer by SQLite's two names; comparing
  // only the common rows would not show a missing or an extra registration.
  ASSERT_EQ(RegisteredTokenizers().size(), 18u);
  for (size_t row = 0; row < RegisteredTokenizers().size(); ++row) {
    EXPECT_STREQ(RegisteredTokenizers()[row].name, kNames[row].name);
  }
}

TEST(TokenizerTable, NamesGiveLocaleIdsAndVersionTextsExactly) {
  for (const NamedRow& row : kNames) {
    EXPECT_EQ(KluGetLCIDFromTokenizer(row.name), row.lcid) << row.name;
    EXPECT_STREQ(KluGetTokenizerVersion(row.name), row.version) << row.name;
  }
  // Covers wrong case, a trailing space, an empty name, a mere prefix and the name of the
  // full-text module itself. The cast gives the list a single element type; a bare nullptr would
  // stop the deduction.
  for (const char* name :
       {"Snowball_english", "snowball_english ", "", "snowball", "fts4", static_cast<const char*>(nullptr)}) {
    // Locale id 0 is also the answer for "kelvo_neutral" and "simple", so only the null version
    // text tells an unknown name from a language-neutral one.
    EXPECT_EQ(KluGetLCIDFromTokenizer(name), 0u) << (name ? name : "null");
    EXPECT_EQ(KluGetTokenizerVersion(name), nullptr) << (name ? name : "null");
  }
}

// Checks the numbers against ICU's own locale table instead of a second copy of them. The two
// language-neutral names are left out, since their id 0 stands for no language.
TEST(TokenizerTable, LocaleIdsAreThoseOfTheStemmedLanguages) {
  struct Case {
    const char* name;
    const char* language;
  };
  const Case cases[] = {
      {"kelvo_czech_light", "cs"},
      {"snowball_english", "en"},
      {"snowball_german", "de"},
      {"snowball_french", "fr"},
      {"snowball_spanish", "es"},
      {"snowball_italian", "it"},
      {"snowball_portuguese", "pt"},
      {"snowball_danish", "da"},
      {"snowball_dutch", "nl"},
      {"snowball_swedish", "sv"},
      {"snowball_finnish", "fi"},
      {"snowball_norwegian", "nb"},
      {"snowball_hungarian", "hu"},
      {"snowball_romanian", "ro"},
      {"snowball_russian", "ru"},
      {"snowball_turkish", "tr"},
      {"porter", "en"},
  };
  for (const Case& c : cases) {
    char locale[ULOC_FULLNAME_CAPACITY] = {};
    UErrorCode status = U_ZERO_ERROR;
    // ICU functions do nothing when the status already holds an error, so one check after both
    // calls covers them. The locale name includes a region, which the second call drops before the
    // comparison.
    uloc_getLocaleForLCID(KluGetLCIDFromTokenizer(c.name), locale, sizeof locale, &status);
    char language[ULOC_LANG_CAPACITY] = {};
    uloc_getLanguage(locale, language, sizeof language, &status);
    ASSERT_TRUE(U_SUCCESS(status)) << c.name;
    EXPECT_STREQ(language, c.language) << c.name;
  }
}

TEST(TokenizerTable, LanguageModuleExtensionsChooseTheDefaultTokenizer) {
  struct Case {
    const wchar_t* extension;
    const char* tokenizer;
  };
  // German answers to ".GER" and not to ".DE", which falls back to the neutral tokenizer. The dot
  // is part of the extension, so "CZ" is unknown while ".cz" is found.
  const Case cases[] = {
      {L".CZ", "kelvo_czech_light"},  {L".cz", "kelvo_czech_light"}, {L".US", "snowball_english"},
      {L".FR", "snowball_french"},    {L".GER", "snowball_german"},  {L".ger", "snowball_german"},
      {L".HU", "snowball_hungarian"}, {L".It", "snowball_italian"},  {L".RU", "snowball_russian"},
      {L".ES", "snowball_spanish"},   {L".DE", "kelvo_neutral"},     {L"CZ", "kelvo_neutral"},
      {L"", "kelvo_neutral"},         {nullptr, "kelvo_neutral"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(KluGetTokenizerForLanguage(c.extension), c.tokenizer) << (c.extension ? c.extension : L"null");
  }
}

}  // namespace
