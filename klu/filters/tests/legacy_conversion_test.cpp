// SPDX-License-Identifier: GPL-3.0-or-later
// Stored elements of the two retired kinds, written into the registry as an older chain holds
// them, become the current Blur or Unsharp elements with the values the retired ones meant.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/filters/filter_registry.h"

namespace {

struct Stored {
  const wchar_t* name;
  // The alternative held picks the registry type: an int is saved as an integer, text as a string,
  // so padded text such as "        1.000000" reaches the conversion unchanged.
  std::variant<int, const wchar_t*> value;  // a DWORD, or a float as its stored text
};

struct ConversionCase {
  const wchar_t* oldUid;
  std::vector<Stored> values;
  const wchar_t* newUid;  // null: no element
  // Only the names listed here are compared; a parameter left out is not checked.
  std::vector<std::pair<const wchar_t*, int>> expected;
  // Both input and expectation: it is written to the key after the values, replacing an Enabled
  // listed there, and must come back from IsEnabled.
  int enabled;
};

class LegacyConversion : public ::testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    KbaSetRegRoot("Software\\KelvoLegacyConversionTest");
    // Must follow KbaSetRegRoot, so that the delete clears leftovers under the test's own root.
    KbaDeleteRegKeyRecursiveW(L"", 0);
  }
  void TearDown() override { KbaDone(); }
};

TEST_F(LegacyConversion, RetiredKindsBecomeCurrentOnes) {
  // Amount and Noise scale by 100 and Radius by 10, rounded: 2.25 gives 22.5, stored as 23. Type 0
  // or 1 becomes 2 or 3. An empty Wiener element shows the defaults, and the mixed spellings show
  // that case is ignored. A nonzero IPLBlur wins over FineSharpen, and a negative FineSharpen
  // becomes a Blur.
  const std::vector<ConversionCase> cases = {
      {L"Sharpen", {{L"IPLBlur", 2}}, L"Blur", {{L"Blur", 1}, {L"Type", 2}}, 1},
      {L"Sharpen", {{L"IPLBlur", 7}, {L"FineSharpen", 40}}, L"Blur", {{L"Blur", 3}, {L"Type", 2}}, 1},
      {L"Sharpen", {{L"FineSharpen", -3}}, L"Blur", {{L"Blur", 3}, {L"Type", 0}}, 1},
      {L"Sharpen", {{L"FineSharpen", 40}, {L"LumOnly", 1}}, L"Unsharp",
       {{L"Strength", 40}, {L"Type", 0}, {L"Luminosity", 1}}, 1},
      {L"Sharpen", {{L"LumOnly", 1}}, nullptr, {}, 1},
      {L"Sharpen", {{L"FineSharpen", 40}, {L"Enabled", 0}}, L"Unsharp", {{L"Strength", 40}}, 0},
      {L"Wiener",
       {{L"Type", 1},
        {L"Amount", L"        1.000000"},
        {L"Radius", L"        0.800000"},
        {L"Noise", L"        0.250000"}},
       L"Unsharp", {{L"Strength", 100}, {L"Type", 3}, {L"Radius", 8}, {L"Treshold", 25}}, 1},
      {L"wiener", {}, L"Unsharp", {{L"Strength", 100}, {L"Type", 3}, {L"Radius", 8}, {L"Treshold", 25}}, 1},
      {L"WIENER", {{L"Type", 0}, {L"Amount", L"1.5"}, {L"Radius", L"2.25"}, {L"Enabled", 0}}, L"Unsharp",
       {{L"Strength", 150}, {L"Type", 2}, {L"Radius", 23}, {L"Treshold", 25}}, 0},
  };
  int index = 0;
  for (const ConversionCase& c : cases) {
    const std::wstring key = L"Chains\\Old\\" + std::to_wstring(index++);
    for (const Stored& s : c.values) {
      if (const int* i = std::get_if<int>(&s.value)) KbaSaveRegIntW(key.c_str(), s.name, *i, 0);
      else KbaSaveRegStringW(key.c_str(), s.name, std::get<const wchar_t*>(s.value), 0);
    }
    // An empty stored element still has its key.
    KbaSaveRegIntW(key.c_str(), L"Enabled", c.enabled, 0);
    const std::unique_ptr<CFilterBaseClass> made(ConvertLegacyFilterElement(nullptr, c.oldUid, key.c_str()));
    // The index has already advanced, so the case stored under key 0 is traced as 1.
    SCOPED_TRACE(index);
    if (!c.newUid) {
      EXPECT_EQ(made, nullptr);
      continue;
    }
    // Fatal, since the lines below dereference the element; later cases then do not run.
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetUid(), c.newUid);
    EXPECT_EQ(made->IsEnabled(), c.enabled);
    for (const auto& [name, value] : c.expected) {
      // No case expects -1, so a value GetInt leaves unwritten fails the comparison.
      int stored = -1;
      EXPECT_EQ(made->GetInt(name, &stored), 1) << "an integer parameter";
      EXPECT_EQ(stored, value);
    }
  }
}

}  // namespace
