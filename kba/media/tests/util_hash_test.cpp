// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "kba/media/util.h"

// Pins the 64-bit hash to fixed results for lengths 0, 1, 8, 9, 16 and 19, so that whole 8-byte
// blocks and leftover bytes are both covered, and expects 0 for a null pointer. The second test
// does the same for wide text, hashed as UTF-16.
TEST(UtilHash64, MixesLikeMurmurHash64AWithTheSeedXorTheLength) {
  struct Case {
    std::string data;
    uint64_t seed;
    uint64_t hash;
  };
  std::string sixteen;
  for (char c = 0; c < 16; ++c) sixteen.push_back(c);
  const Case cases[] = {
      {"", 0, 0},
      {"", 1, 0xC6A4A7935BD064DCull},
      {"a", 0, 0x7A5820F1DDCAE8D1ull},
      {"abcdefgh", 0, 0x832E31D600D7F1AFull},
      {"abcdefghi", 0x1234, 0xFE624CEE6E0437FFull},
      {"The quick brown fox", 0, 0x5F76029C3FA6BA4Eull},
      {sixteen, 0xFFFFFFFFFFFFFFFFull, 0xED7173EB8A39871Bull},
  };
  for (const Case& c : cases) EXPECT_EQ(KdaUtilHash64(c.data.data(), c.data.size(), c.seed), c.hash) << c.data;
  EXPECT_EQ(KdaUtilHash64(nullptr, 5, 0), 0u);
}

TEST(UtilHash64, HashesWideTextAsUtf16) {
  EXPECT_EQ(kba::media::HashUtf16(L"/Fotos/\u00C4pfel.jpg", 0), 0x75850A45D2A61BC8ull);
  // U+1F600 lies beyond the 16-bit range, so in UTF-16 it is the pair D83D DE00.
  EXPECT_EQ(kba::media::HashUtf16(L"/a/\U0001F600.jpg", 0), 0x18901A3A0E6CB921ull);
  // Paths keep their case: two names that differ in case are two files.
  EXPECT_NE(kba::media::HashUtf16(L"/a.jpg", 0), kba::media::HashUtf16(L"/A.JPG", 0));
}
