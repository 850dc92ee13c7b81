// SPDX-License-Identifier: GPL-3.0-or-later
// The Snowball stemmers load with the first tokenizer that stems by one of their languages, not
// at the start: a program of its own, so that nothing before the test makes a tokenizer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kba/catalog/fts_tokenizer.h"
#include "kba/catalog/tokenizers.h"
#include "tests/support/test_support.h"

namespace {

using kelvo::test::SharedObjectMapped;

const TokenizerRow* RowNamed(std::string_view name) {
  for (const TokenizerRow& row : RegisteredTokenizers()) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

std::vector<std::string> Terms(sqlite3_tokenizer* tokenizer, const std::string& text) {
  sqlite3_tokenizer_cursor* cursor = nullptr;
  EXPECT_EQ(FtsOpen(tokenizer, text.data(), static_cast<int>(text.size()), &cursor), SQLITE_OK);
  std::vector<std::string> terms;
  const char* term = nullptr;
  int bytes = 0, start = 0, end = 0, position = 0;
  while (FtsNext(cursor, &term, &bytes, &start, &end, &position) == SQLITE_OK) terms.emplace_back(term, bytes);
  FtsClose(cursor);
  return terms;
}

// A tokenizer without stemming leaves the library unloaded; the English one loads it and stems.
TEST(StemmerFirstUse, TheFirstSnowballTokenizerLoadsTheStemmers) {
  const std::wstring no_noise_words = kelvo::test::MakeTempDir("stemmer-first-use").wstring() + L"/";
  const TokenizerRow* neutral = RowNamed("kelvo_neutral");
  const TokenizerRow* english = RowNamed("snowball_english");
  ASSERT_TRUE(neutral && english);
  sqlite3_tokenizer* plain = nullptr;
  ASSERT_EQ(FtsCreate(*neutral, no_noise_words, &plain), SQLITE_OK);
  EXPECT_EQ(Terms(plain, "Running photos"), (std::vector<std::string>{"running", "photos"}));
  FtsDestroy(plain);
  EXPECT_FALSE(SharedObjectMapped(KBA_STEMMER_FILE));
  sqlite3_tokenizer* stemming = nullptr;
  ASSERT_EQ(FtsCreate(*english, no_noise_words, &stemming), SQLITE_OK);
  EXPECT_EQ(Terms(stemming, "Running photos"), (std::vector<std::string>{"run", "photo"}));
  FtsDestroy(stemming);
  EXPECT_TRUE(SharedObjectMapped(KBA_STEMMER_FILE));
}

}  // namespace
