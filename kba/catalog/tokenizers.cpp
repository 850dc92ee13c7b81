// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/catalog/tokenizers.h"

#include <cstring>
#include <optional>

#include "kba/catalog.h"
#include "platform/win/text.h"

namespace {

using S = TokenizerStemming;

// Row order is registration order, and the module with the same index creates its tokenizer from
// that row. The second field is a separate numbering: row 2 is offered as 1, because row 1 is not
// offered. The array needs exactly kRegisteredTokenizerCount rows, or RegisteredTokenizers does
// not compile. Rows with a noise-word file say so in their version text.
constexpr TokenizerRow kTokenizers[] = {
    {"kelvo_neutral", 0, 0, "kelvo/neutral(version:1)", nullptr, S::kNone, nullptr},
    {"kelvo_czech_agressive", -1, 1029, "kelvo/czech-agressive+noisewords(version:4)", "noisewords-czech-utf8.txt",
     S::kCzechAggressive, nullptr},
    {"kelvo_czech_light", 1, 1029, "kelvo/czech-light+noisewords(version:4)", "noisewords-czech-utf8.txt",
     S::kCzechLight, nullptr},
    {"snowball_english", 2, 1033, "snowball/english+noisewords(version:2)", "noisewords-english-utf8.txt", S::kSnowball,
     "english"},
    {"snowball_german", 3, 1031, "snowball/german+noisewords(version:2)", "noisewords-german-utf8.txt", S::kSnowball,
     "german"},
    {"snowball_french", 4, 1036, "snowball/french+noisewords(version:2)", "noisewords-french-utf8.txt", S::kSnowball,
     "french"},
    {"snowball_spanish", 5, 1034, "snowball/spanish+noisewords(version:2)", "noisewords-spanish-utf8.txt", S::kSnowball,
     "spanish"},
    {"snowball_italian", 6, 1040, "snowball/italian+noisewords(version:2)", "noisewords-italian-utf8.txt", S::kSnowball,
     "italian"},
    {"snowball_portuguese", 7, 1046, "snowball/portuguese+noisewords(version:2)", "noisewords-portuguese-utf8.txt",
     S::kSnowball, "portuguese"},
    {"snowball_danish", 8, 1030, "snowball/danish(version:2)", nullptr, S::kSnowball, "danish"},
    {"snowball_dutch", 9, 1043, "snowball/dutch(version:2)", nullptr, S::kSnowball, "dutch"},
    {"snowball_swedish", 10, 1053, "snowball/swedish+noisewords(version:2)", "noisewords-swedish-utf8.txt",
     S::kSnowball, "swedish"},
    {"snowball_finnish", 11, 1035, "snowball/finnish+noisewords(version:2)", "noisewords-finnish-utf8.txt",
     S::kSnowball, "finnish"},
    {"snowball_norwegian", 12, 1044, "snowball/norwegian(version:2)", nullptr, S::kSnowball, "norwegian"},
    {"snowball_hungarian", 13, 1038, "snowball/hungarian+noisewords(version:2)", "noisewords-hungarian-utf8.txt",
     S::kSnowball, "hungarian"},
    {"snowball_romanian", 14, 1048, "snowball/romanian(version:2)", nullptr, S::kSnowball, "romanian"},
    {"snowball_russian", 15, 1049, "snowball/russian+noisewords(version:2)", "noisewords-russian-utf8.txt",
     S::kSnowball, "russian"},
    {"snowball_turkish", 16, 1055, "snowball/turkish(version:2)", nullptr, S::kSnowball, "turkish"},
};
// Must equal the number of rows above whose offered index is not -1; those indexes run from 0 to
// 16 without a gap. Nothing derives it from the table, so both have to change together.
constexpr int kOfferedCount = 17;

// SQLite's own tokenizers: not registered here, but a catalogue may name them.
struct BuiltinTokenizer {
  const char* name;
  LCID lcid;
  const char* version;
};
// These version texts are constants and are not read from the linked SQLite, so another library
// version does not alter them.
constexpr BuiltinTokenizer kBuiltinTokenizers[] = {
    {"simple", 0, "sqlite/simple(version:3.6.23)"},
    {"porter", 1033, "sqlite/porter(version:3.6.23)"},
};

struct LanguageDefault {
  const wchar_t* extension;
  const char* tokenizer;
};
// The extensions include the dot and are compared whole. The tokenizer names must repeat names of
// kTokenizers letter for letter, since nothing checks them at compile time.
constexpr LanguageDefault kLanguageDefaults[] = {
    {L".CZ", "kelvo_czech_light"}, {L".US", "snowball_english"},   {L".FR", "snowball_french"},
    {L".GER", "snowball_german"},  {L".HU", "snowball_hungarian"}, {L".IT", "snowball_italian"},
    {L".RU", "snowball_russian"},  {L".ES", "snowball_spanish"},
};

// The part that both tables share, so that one search can serve them. The version points at a
// string literal and stays valid after the entry is gone.
struct NameEntry {
  LCID lcid;
  const char* version;
};

std::optional<NameEntry> FindByName(const char* name) {
  // strcmp may not be given null, so a null name is treated as unknown before the search.
  if (!name) return std::nullopt;
  for (const TokenizerRow& row : kTokenizers) {
    if (std::strcmp(row.name, name) == 0) return NameEntry{row.lcid, row.version};
  }
  for (const BuiltinTokenizer& row : kBuiltinTokenizers) {
    if (std::strcmp(row.name, name) == 0) return NameEntry{row.lcid, row.version};
  }
  return std::nullopt;
}

}  // namespace

std::span<const TokenizerRow, kRegisteredTokenizerCount> RegisteredTokenizers() { return kTokenizers; }

int KluGetTokenizerCount() { return kOfferedCount; }

const char* KluGetTokenizerFromIndex(int index) {
  for (const TokenizerRow& row : kTokenizers) {
    // Without the first test an index of -1 would match the aggressive Czech row and return a
    // tokenizer that is not offered.
    if (row.offered >= 0 && row.offered == index) return row.name;
  }
  return nullptr;
}

LCID KluGetLCIDFromTokenizer(const char* name) {
  const std::optional<NameEntry> entry = FindByName(name);
  // An unknown name and a language-neutral tokenizer both give 0; callers that must tell them
  // apart can ask KluGetTokenizerVersion, which returns null only for the unknown name.
  return entry ? entry->lcid : 0;
}

const char* KluGetTokenizerVersion(const char* name) {
  const std::optional<NameEntry> entry = FindByName(name);
  return entry ? entry->version : nullptr;
}

const char* KluGetTokenizerForLanguage(const wchar_t* extension) {
  if (extension) {
    for (const LanguageDefault& entry : kLanguageDefaults) {
      if (kp::EqualsNoCase(extension, entry.extension)) return entry.tokenizer;
    }
  }
  return "kelvo_neutral";
}
