// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/catalog/czech_stemmer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::wstring Stem(std::wstring token, CzechStemming stemming) {
  token.resize(KluCzechStem(token.data(), token.size(), stemming));
  return token;
}

TEST(CzechStemmer, LightAndAggressiveFormsStripTheirTables) {
  struct Case {
    const wchar_t* token;
    const wchar_t* light;
    const wchar_t* aggressive;
  };
  const Case cases[] = {
      {L"hradech", L"hrad", L"hrad"},    // case ending, then palatalisation
      {L"ženami", L"žen", L"žen"},       // case ending without follow-up
      {L"rybníkem", L"rybník", L"ryb"},  // diminutive and derivational in the aggressive form
      {L"domeček", L"domeček", L"dom"},  // diminutive only in the aggressive form
      {L"ruce", L"ruk", L"ruk"},         // palatalisation of "ce" to "k"
      {L"kniha", L"knih", L"knih"},
      {L"novákův", L"novák", L"nová"},                // possessive
      {L"otcův", L"otcův", L"otcův"},                 // five units: possessives never apply
      {L"nejkrásnější", L"nejkrásnějš", L"nejkrás"},  // comparative
      {L"oko", L"oko", L"oko"},                       // three units: never changed
      {L"", L"", L""},
      {L"\U0001D49C\U0001D49Ce", L"\U0001D49C\U0001D49C", L"\U0001D49C\U0001D49C"},  // lengths in UTF-16 units
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Stem(c.token, CzechStemming::kLight), c.light) << c.token;
    EXPECT_EQ(Stem(c.token, CzechStemming::kAggressive), c.aggressive) << c.token;
  }
}

TEST(CzechStemmer, PalatalisationReplacesItsEndings) {
  struct Case {
    const wchar_t* token;
    const wchar_t* stem;
  };
  const Case cases[] = {
      {L"matce", L"matk"},    // "ce" -> "k"
      {L"noze", L"noh"},      // "ze" -> "h"
      {L"účtě", L"úck"},      // "čtě" -> "ck"
      {L"pouště", L"pousk"},  // "ště" -> "sk"
      {L"mami", L"mam"},      // any other ending loses one character
  };
  for (const Case& c : cases) EXPECT_EQ(Stem(c.token, CzechStemming::kLight), c.stem) << c.token;
}

}  // namespace
