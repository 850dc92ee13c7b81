// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/catalog/fts_tokenizer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cwctype>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

// One token as the cursor reports it. The offsets are bytes of the UTF-8 input with the end
// exclusive, so they span the original word and not the term: "running" at 15 to 22 gives "run".
// The position counts tokens.
struct Term {
  std::string text;
  int start;
  int end;
  int position;
  bool operator==(const Term&) const = default;
};

// Lets a failed comparison print its terms in readable form.
std::ostream& operator<<(std::ostream& out, const Term& term) {
  return out << "{\"" << term.text << "\", " << term.start << ", " << term.end << ", " << term.position << "}";
}

// Matches the exact registered name. An unknown name throws, which fails the test that asked,
// instead of handing back a row that does not exist.
const TokenizerRow& RowNamed(std::string_view name) {
  for (const TokenizerRow& row : RegisteredTokenizers()) {
    if (row.name == name) return row;
  }
  throw std::invalid_argument(std::string(name));
}

struct TokenizerDestroyer {
  void operator()(sqlite3_tokenizer* tokenizer) const { FtsDestroy(tokenizer); }
};
using TokenizerPtr = std::unique_ptr<sqlite3_tokenizer, TokenizerDestroyer>;

// A tokenizer whose noise-word file is looked for in the folder (an empty folder by default).
TokenizerPtr MakeTokenizer(const TokenizerRow& row, const std::filesystem::path& folder) {
  sqlite3_tokenizer* tokenizer = nullptr;
  // The folder goes in with its slash at the end. After a failed creation the test goes on with a
  // null pointer, for which unique_ptr never calls the destroyer.
  EXPECT_EQ(FtsCreate(row, folder.wstring() + L"/", &tokenizer), SQLITE_OK) << row.name;
  return TokenizerPtr(tokenizer);
}

TokenizerPtr MakeTokenizer(std::string_view name) {
  // Made on the first call and shared by the later ones. Nothing is written into it, so tokenizers
  // made by name alone have no noise words and stem every word they can.
  static const std::filesystem::path empty = kelvo::test::MakeTempDir("no-noise-words");
  return MakeTokenizer(RowNamed(name), empty);
}

// Drains one cursor into a list. SQLite's tokenizer interface lets the term's buffer change with
// the next step, so each term is copied by its byte count at once. Any result but SQLITE_OK ends
// the loop, the normal end and an error alike.
std::vector<Term> Tokenize(sqlite3_tokenizer* tokenizer, const char* text, int bytes) {
  sqlite3_tokenizer_cursor* cursor = nullptr;
  EXPECT_EQ(FtsOpen(tokenizer, text, bytes, &cursor), SQLITE_OK);
  std::vector<Term> terms;
  const char* term = nullptr;
  int term_bytes = 0, start = 0, end = 0, position = 0;
  while (FtsNext(cursor, &term, &term_bytes, &start, &end, &position) == SQLITE_OK) {
    terms.push_back({std::string(term, term_bytes), start, end, position});
  }
  FtsClose(cursor);
  return terms;
}

std::vector<Term> Tokenize(sqlite3_tokenizer* tokenizer, std::string_view text) {
  return Tokenize(tokenizer, text.data(), static_cast<int>(text.size()));
}

// The text is a std::string so that a case can hold a zero byte, which a plain literal pointer
// would end at.
struct Case {
  const char* tokenizer;
  std::string text;
  std::vector<Term> terms;
};

void ExpectTerms(const Case& c) {
  // The temporary tokenizer lives until the end of the full expression, so the raw pointer from
  // get() stays valid while Tokenize runs.
  EXPECT_EQ(Tokenize(MakeTokenizer(c.tokenizer).get(), c.text), c.terms) << c.tokenizer << ": " << c.text;
}

// Separators use up bytes but no positions: in "Hello, World!" the comma and the space are bytes 5
// and 6, so "world" starts at 7 with position 1. The underscore separates as well. "žena" ends at
// 5 because "ž" takes two bytes.
TEST(FtsTokenizer, SplitsAtAsciiSeparatorsWithByteOffsetsAndPositions) {
  const Case cases[] = {
      {"kelvo_neutral", "Hello, World!", {{"hello", 0, 5, 0}, {"world", 7, 12, 1}}},
      {"kelvo_neutral", "IMG_1234.jpg", {{"img", 0, 3, 0}, {"1234", 4, 8, 1}, {"jpg", 9, 12, 2}}},
      {"kelvo_neutral", "", {}},
      {"kelvo_neutral", " ,.;:!?_-+*/\\'\"()[]{}<>@#$%^&|~`=\t\r\n", {}},
      {"kelvo_neutral", "žena kočka", {{"žena", 0, 5, 0}, {"kočka", 6, 12, 1}}},
      {"kelvo_neutral",
       "2019-05-17 3.14 1,5",
       {{"2019", 0, 4, 0},
        {"05", 5, 7, 1},
        {"17", 8, 10, 2},
        {"3", 11, 12, 3},
        {"14", 13, 15, 4},
        {"1", 16, 17, 5},
        {"5", 18, 19, 6}}},
  };
  for (const Case& c : cases) ExpectTerms(c);
}

// The en dash and the no-break space stay inside a word, since only ASCII characters split.
// Offsets still count bytes: "a😀B" is 1 + 4 + 1 = 6 bytes long.
TEST(FtsTokenizer, CharactersFromU0080UpNeverSeparate) {
  const Case cases[] = {
      {"kelvo_neutral", "Černá\u2013bílá", {{"černá\u2013bílá", 0, 16, 0}}},
      {"kelvo_neutral", "foto\u00A0album", {{"foto\u00A0album", 0, 11, 0}}},
      {"kelvo_neutral", "Москва-Река", {{"москва", 0, 12, 0}, {"река", 13, 21, 1}}},
      {"kelvo_neutral", "東京タワー 2019年", {{"東京タワー", 0, 15, 0}, {"2019年", 16, 23, 1}}},
      {"kelvo_neutral", "a😀B c", {{"a😀b", 0, 6, 0}, {"c", 7, 8, 1}}},
  };
  for (const Case& c : cases) ExpectTerms(c);
}

// Each character maps to a single character, so a term's byte length may differ from its span: the
// capital "ẞ" takes three bytes and "ß" two, which makes "straße" seven bytes for the eight from
// 21 to 29.
TEST(FtsTokenizer, LowerCasesWithSimpleCaseMapping) {
  const Case cases[] = {
      {"kelvo_neutral",
       "ÉCOLE Ÿ ΣΟΦΙΑ STRAẞE",
       {{"école", 0, 6, 0}, {"ÿ", 7, 9, 1}, {"σοφια", 10, 20, 2}, {"straße", 21, 29, 3}}},
  };
  for (const Case& c : cases) ExpectTerms(c);
}

// Terms are lower-cased and then stemmed, and digits pass through. A stemmer may also change
// letters within the word, as German does in "zubehor" and "haus", so a term need not be a prefix
// of the text it spans.
TEST(FtsTokenizer, SnowballTokenizersStemEachLanguage) {
  const Case cases[] = {
      {"snowball_english",
       "Photographs of running connections",
       {{"photograph", 0, 11, 0}, {"of", 12, 14, 1}, {"run", 15, 22, 2}, {"connect", 23, 34, 3}}},
      {"snowball_english", "DSC_2019.JPG", {{"dsc", 0, 3, 0}, {"2019", 4, 8, 1}, {"jpg", 9, 12, 2}}},
      {"snowball_german",
       "Fotoapparat-Zubehör Donaudampfschiff Häuser",
       {{"fotoapparat", 0, 11, 0}, {"zubehor", 12, 20, 1}, {"donaudampfschiff", 21, 37, 2}, {"haus", 38, 45, 3}}},
      {"snowball_french", "Photographies continuellement", {{"photograph", 0, 13, 0}, {"continuel", 14, 29, 1}}},
      {"snowball_spanish", "Fotografías montañas", {{"fotograf", 0, 12, 0}, {"montañ", 13, 22, 1}}},
      {"snowball_italian", "fotografie montagne", {{"fotograf", 0, 10, 0}, {"montagn", 11, 19, 1}}},
      {"snowball_portuguese", "fotografias montanhas", {{"fotograf", 0, 11, 0}, {"montanh", 12, 21, 1}}},
      {"snowball_danish", "fotografierne", {{"fotografi", 0, 13, 0}}},
      {"snowball_dutch", "Fotografieën huizen", {{"fotografieen", 0, 13, 0}, {"huiz", 14, 20, 1}}},
      {"snowball_swedish", "fotografierna", {{"fotografi", 0, 13, 0}}},
      {"snowball_finnish", "valokuvat", {{"valokuv", 0, 9, 0}}},
      {"snowball_norwegian", "fotografiene", {{"fotografi", 0, 12, 0}}},
      {"snowball_hungarian", "fényképek", {{"fénykép", 0, 11, 0}}},
      {"snowball_romanian", "fotografiile", {{"fotograf", 0, 12, 0}}},
      {"snowball_russian", "Фотографии книги", {{"фотограф", 0, 20, 0}, {"книг", 21, 31, 1}}},
      {"snowball_turkish", "Fotoğraflar", {{"fotoğraf", 0, 12, 0}}},
  };
  for (const Case& c : cases) ExpectTerms(c);
}

// The two forms differ on the same words: "rybníkem" becomes "rybník" in the light one and "ryb"
// in the aggressive one. "oko" is too short to be changed by either. The names must be spelled as
// registered, since RowNamed compares them exactly.
TEST(FtsTokenizer, CzechTokenizersStripSuffixes) {
  const Case cases[] = {
      {"kelvo_czech_light",
       "Hradech ženami rybníkem domeček oko",
       {{"hrad", 0, 7, 0}, {"žen", 8, 15, 1}, {"rybník", 16, 25, 2}, {"domeček", 26, 34, 3}, {"oko", 35, 38, 4}}},
      {"kelvo_czech_agressive", "rybníkem domeček oko", {{"ryb", 0, 9, 0}, {"dom", 10, 18, 1}, {"oko", 19, 22, 2}}},
  };
  for (const Case& c : cases) ExpectTerms(c);
}

// A sequence cut short becomes one replacement character for all its bytes, so E2 82 spans 3 to 5,
// while stray continuation bytes and the three bytes of an encoded surrogate give one each. The
// zero byte separates like other ASCII controls. The literal with two 80 bytes is split because
// "ab" would otherwise be read as more hex digits.
TEST(FtsTokenizer, IllFormedUtf8BecomesReplacementCharactersWithExactOffsets) {
  const Case cases[] = {
      {"kelvo_neutral", "caf\xE9 photo", {{"caf\uFFFD", 0, 4, 0}, {"photo", 5, 10, 1}}},
      {"kelvo_neutral",
       "\x80\x80"
       "ab",
       {{"\uFFFD\uFFFDab", 0, 4, 0}}},
      {"kelvo_neutral", "ab \xE2\x82", {{"ab", 0, 2, 0}, {"\uFFFD", 3, 5, 1}}},
      {"kelvo_neutral", "\xF0\x9F\x98 x", {{"\uFFFD", 0, 3, 0}, {"x", 4, 5, 1}}},
      {"kelvo_neutral", "\xED\xA0\x80z", {{"\uFFFD\uFFFD\uFFFDz", 0, 4, 0}}},
      {"kelvo_neutral", std::string("ab\0cd", 5), {{"ab", 0, 2, 0}, {"cd", 3, 5, 1}}},
  };
  for (const Case& c : cases) {
    ExpectTerms(c);
    // The characters are those of the platform's conversion.
    std::wstring joined;
    for (const Term& term : c.terms) joined += kp::Utf8ToWide(term.text);
    std::wstring expected;
    // Dropping the ASCII characters that are neither letters nor digits from the converted text
    // must leave the joined terms. That holds only because these texts are already in lower case
    // and this tokenizer does not stem.
    for (wchar_t ch : kp::Utf8ToWide(c.text)) {
      if (ch >= 0x80 || std::iswalnum(ch)) expected += ch;
    }
    EXPECT_EQ(joined, expected);
  }
}

TEST(FtsTokenizer, NegativeByteCountReadsToTheTerminator) {
  const TokenizerPtr tokenizer = MakeTokenizer("kelvo_neutral");
  EXPECT_EQ(Tokenize(tokenizer.get(), "one two", -1), (std::vector<Term>{{"one", 0, 3, 0}, {"two", 4, 7, 1}}));
  // A count of 5 cuts the text within the second word, and the part before the cut is still a
  // term.
  EXPECT_EQ(Tokenize(tokenizer.get(), "one two", 5), (std::vector<Term>{{"one", 0, 3, 0}, {"t", 4, 5, 1}}));
}

TEST(FtsTokenizer, BuffersGrowForLongWords) {
  const std::string word(5000, 'x');
  // Only the ending "ějšího" is stripped from this word of 3009 characters. The "nej" in front
  // stays, so the stemmer has to reach the end of a word far longer than usual.
  const std::string czech = "nej" + std::string(3000, 'm') + "ějšího";
  const TokenizerPtr neutral = MakeTokenizer("kelvo_neutral");
  EXPECT_EQ(Tokenize(neutral.get(), "a " + word + " b"),
            (std::vector<Term>{{"a", 0, 1, 0}, {word, 2, 5002, 1}, {"b", 5003, 5004, 2}}));
  const TokenizerPtr aggressive = MakeTokenizer("kelvo_czech_agressive");
  const std::vector<Term> terms = Tokenize(aggressive.get(), czech);
  ASSERT_EQ(terms.size(), 1u);
  EXPECT_EQ(terms[0].text, "nej" + std::string(3000, 'm'));
}

TEST(FtsTokenizer, AnUnknownSnowballLanguageCannotBeCreated) {
  // The row is built by hand because no registered one names this language. It has no noise-word
  // file, so the language is what makes the creation fail, and the output pointer stays null with
  // nothing to destroy.
  const TokenizerRow row{"snowball_klingon", -1, 0, "", nullptr, TokenizerStemming::kSnowball, "klingon"};
  sqlite3_tokenizer* tokenizer = nullptr;
  EXPECT_EQ(FtsCreate(row, L"/", &tokenizer), SQLITE_NOMEM);
  EXPECT_EQ(tokenizer, nullptr);
}

// Noise words: an English file that holds "running" and "the", an empty line and "photos"
// with a trailing space.
class NoiseWordTest : public ::testing::Test {
 protected:
  std::vector<Term> TokenizeWithFile(const std::string& bytes, const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    // The file has to be in place before the tokenizer is made, since its noise words are loaded
    // by the time FtsCreate returns. Each call replaces the file, so calls on one folder do not
    // affect each other.
    kelvo::test::WriteFileBytes(folder / "noisewords-english-utf8.txt", bytes);
    const TokenizerPtr tokenizer = MakeTokenizer(RowNamed("snowball_english"), folder);
    return Tokenize(tokenizer.get(), "The running photos");
  }

  // Mixes CRLF and LF line ends, and the last line has no line end at all.
  const std::string words_ = "running\r\n\r\nphotos \nthe";
  const std::filesystem::path folder_ = kelvo::test::MakeTempDir("noise-words");
};

TEST_F(NoiseWordTest, NoiseWordsAreIndexedUnstemmedAndTakePositions) {
  // "running" is on the list and keeps its ending. "photos" is still stemmed, because the line in
  // the file has a space after it and so is a different word. Noise words keep their place in the
  // count, which leaves "photo" at position 2.
  EXPECT_EQ(TokenizeWithFile("\xEF\xBB\xBF" + words_, folder_),
            (std::vector<Term>{{"the", 0, 3, 0}, {"running", 4, 11, 1}, {"photo", 12, 18, 2}}));
}

TEST_F(NoiseWordTest, FilesWithoutMarkOrWithinLongPathsAreIgnored) {
  // The outcome without any noise words: "running" is stemmed to "run".
  const std::vector<Term> stemmed{{"the", 0, 3, 0}, {"run", 4, 11, 1}, {"photo", 12, 18, 2}};
  EXPECT_EQ(TokenizeWithFile(words_, folder_), stemmed);
  // A file that holds the mark alone is an empty list.
  EXPECT_EQ(TokenizeWithFile("\xEF\xBB\xBF", folder_), stemmed);
  // Folders of 40 characters are added until the path reaches MAX_PATH, which keeps each single
  // name short enough for the file system. The file there has its mark, so the length of the path
  // is the only reason left to ignore it.
  std::filesystem::path deep = folder_;
  while (deep.native().size() < MAX_PATH) deep /= std::string(40, 'd');
  EXPECT_EQ(TokenizeWithFile("\xEF\xBB\xBF" + words_, deep), stemmed);
}

TEST(FtsTokenizer, ShippedNoiseWordFilesLieBesideTheProgramsAndCanMatch) {
  for (const TokenizerRow& row : RegisteredTokenizers()) {
    if (!row.noise_file) continue;
    const TokenizerPtr tokenizer = MakeTokenizer(row, kelvo::test::BinDir());
    // The list belongs to the tokenizer, which therefore has to outlive the loop over its words.
    const auto& words = static_cast<const FtsTokenizer*>(tokenizer.get())->noise_words;
    EXPECT_FALSE(words.empty()) << row.noise_file;
    for (std::string_view word : words) {
      // A noise word can only match when it is one lower-cased token.
      const std::vector<Term> terms = Tokenize(MakeTokenizer("kelvo_neutral").get(), word);
      // The single term has to cover the whole word: an entry such as "it's" would split at the
      // apostrophe into "it" and "s", and one with a capital would come back changed.
      EXPECT_EQ(terms, (std::vector<Term>{{std::string(word), 0, static_cast<int>(word.size()), 0}})) << row.noise_file;
    }
  }
}

}  // namespace
