// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/catalog/czech_stemmer.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/win/text.h"

namespace {

// One group of rules with the same condition and action. A rule fires when the token is longer
// than `min_length` UTF-16 units and ends with one of the space-separated endings (an empty
// list matches any such token). It removes `removal` characters from the end, appends the
// replacement and then applies the follow-up table. A group with min_length -1 ends a table.
struct CzechSuffixRule {
  // The bound is strict, so 7 asks for at least eight units. Short words thereby fall through to
  // the milder rules further down a table.
  int32_t min_length;
  std::wstring_view endings;
  // Often less than the length of the matched ending: the vowel that stays behind lets the
  // follow-up table judge it together with the consonant before it. With 0 the token goes on
  // unchanged.
  int32_t removal;
  // In the tables below it is never longer than `removal`, which is what allows rewriting the
  // token in its own buffer.
  std::wstring_view replacement;
  const CzechSuffixRule* follow_up;
};

constexpr CzechSuffixRule kEnd{-1, {}, 0, {}, nullptr};

// Turns a softened consonant plus vowel back into the hard consonant. The last rule matches any
// ending and drops one character, so a vowel left by the calling rule goes even when no consonant
// changes; a one-character token stays.
constexpr CzechSuffixRule kPalatalisation[] = {
    {2, L"ci ce či če", 2, L"k", nullptr},
    {2, L"zi ze ži že", 2, L"h", nullptr},
    {3, L"čtě čti čtí", 3, L"ck", nullptr},
    {3, L"ště šti ští", 3, L"sk", nullptr},
    {1, L"", 1, L"", nullptr},
    kEnd,
};
constexpr const CzechSuffixRule* kPalatalise = kPalatalisation;

// The first match wins, so longer endings must stand before shorter ones they contain. "platech"
// has seven units and misses the "atech" rule, then matches "ech", becomes "plate" and ends as
// "plat" after the follow-up.
constexpr CzechSuffixRule kCaseEndings[] = {
    {7, L"atech", 5, L"", nullptr},
    {6, L"ětem", 3, L"", kPalatalise},
    {6, L"atům", 4, L"", nullptr},
    {5, L"ech ich ích ého ěmi emi ému ete eti iho ího ími imu", 2, L"", kPalatalise},
    {5, L"ách ata aty ých ama ami ové ovi ými", 3, L"", nullptr},
    {4, L"em", 1, L"", kPalatalise},
    {4, L"es ém ím", 2, L"", kPalatalise},
    {4, L"ům at ám os us ým mi ou", 2, L"", nullptr},
    {3, L"e i í ě", 0, L"", kPalatalise},
    {3, L"u y ů a o á é ý", 1, L"", nullptr},
    kEnd,
};

// "matčin" loses only its "n", and the remaining "či" then becomes "k", giving "matk".
constexpr CzechSuffixRule kPossessives[] = {
    {5, L"ov ův", 2, L"", nullptr},
    {5, L"in", 1, L"", kPalatalise},
    kEnd,
};

constexpr CzechSuffixRule kComparatives[] = {
    {5, L"ejš ějš", 2, L"", kPalatalise},
    kEnd,
};

// "domeček" (seven units) loses three characters, and the follow-up drops the "e" of "dome" to
// give "dom".
constexpr CzechSuffixRule kDiminutives[] = {
    {7, L"oušek", 5, L"", nullptr},
    {6, L"eček éček iček íček enek ének inek ínek", 3, L"", kPalatalise},
    {6, L"áček aček oček uček anek onek unek ánek", 4, L"", nullptr},
    {5, L"ečk éčk ičk íčk enk énk ink ínk", 3, L"", kPalatalise},
    {5, L"áčk ačk očk učk ank onk unk átk ánk ušk", 3, L"", nullptr},
    {4, L"ek ék ík ik", 1, L"", kPalatalise},
    {4, L"ák ak ok uk", 1, L"", nullptr},
    {3, L"k", 1, L"", nullptr},
    kEnd,
};

constexpr CzechSuffixRule kAugmentatives[] = {
    {6, L"ajzn", 4, L"", nullptr},
    {5, L"izn isk", 2, L"", kPalatalise},
    {4, L"ák", 2, L"", nullptr},
    kEnd,
};

// Runs last, on what the other tables left. "ředitel" becomes "ředi" and then "řed", while the
// shorter "učitel" misses the "itel" rule and loses just its "l".
constexpr CzechSuffixRule kDerivationalSuffixes[] = {
    {8, L"obinec", 6, L"", nullptr},
    {7, L"ionář", 4, L"", kPalatalise},
    {7, L"ovisk ovstv ovišt ovník", 5, L"", nullptr},
    {6, L"ásek loun nost teln ovec ovík ovtv ovin štin", 4, L"", nullptr},
    {6, L"enic inec itel", 3, L"", kPalatalise},
    {5, L"árn", 3, L"", nullptr},
    {5, L"ěnk ián ist isk išt itb írn", 2, L"", kPalatalise},
    {5, L"och ost ovn oun out ouš ušk kyn čan kář néř ník ctv stv", 3, L"", nullptr},
    {4, L"áč ač án an ář as", 2, L"", nullptr},
    {4, L"ec en ěn éř íř ic in ín it iv", 1, L"", kPalatalise},
    {4, L"ob ot ov oň ul yn čk čn dl nk tv tk vk", 2, L"", nullptr},
    {3, L"c č k l n t", 1, L"", nullptr},
    kEnd,
};

constexpr const CzechSuffixRule* kLightTables[] = {kCaseEndings, kPossessives};
// The order is part of the result: "rychlejší" must lose its "í" before "ejš" stands at the end,
// then becomes "rychl" and finally "rych".
constexpr const CzechSuffixRule* kAggressiveTables[] = {kCaseEndings, kPossessives,   kComparatives,
                                                        kDiminutives, kAugmentatives, kDerivationalSuffixes};

bool EndsWithOneOf(std::wstring_view token, std::wstring_view endings) {
  if (endings.empty()) return true;
  while (!endings.empty()) {
    const size_t space = endings.find(L' ');
    if (token.ends_with(endings.substr(0, space))) return true;
    // After the last ending the list becomes empty, which ends the loop.
    endings = space == std::wstring_view::npos ? std::wstring_view() : endings.substr(space + 1);
  }
  return false;
}

size_t ApplyTable(wchar_t* token, size_t length, const CzechSuffixRule* table) {
  const std::wstring_view text(token, length);
  const size_t units = kp::Utf16Length(text);
  // The end marker is tested first, so the cast of `min_length` below never sees a negative value.
  for (const CzechSuffixRule* rule = table; rule->min_length >= 0; ++rule) {
    if (units <= static_cast<size_t>(rule->min_length) || !EndsWithOneOf(text, rule->endings)) continue;
    length -= std::min(length, static_cast<size_t>(rule->removal));
    std::copy(rule->replacement.begin(), rule->replacement.end(), token + length);
    length += rule->replacement.size();
    token[length] = L'\0';
    // At most one rule per table fires. The recursion is one level deep, because the
    // palatalisation rules have no follow-up.
    return rule->follow_up ? ApplyTable(token, length, rule->follow_up) : length;
  }
  return length;
}

}  // namespace

size_t KluCzechStem(wchar_t* token, size_t length, CzechStemming stemming) {
  const std::span<const CzechSuffixRule* const> tables =
      stemming == CzechStemming::kLight ? std::span<const CzechSuffixRule* const>(kLightTables)
                                        : std::span<const CzechSuffixRule* const>(kAggressiveTables);
  for (const CzechSuffixRule* table : tables) length = ApplyTable(token, length, table);
  return length;
}
