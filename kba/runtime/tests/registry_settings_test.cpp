// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>

#include "kba/registry.h"
#include "kba/runtime/tests/registry_test_support.h"
#include "platform/win/registry.h"

using namespace kba_test;

namespace {

// Checks how numbers are stored, loaded and limited: integers, flags, pointer-sized values, floats
// and file times. Parameterised tables cover the choice between stored value and default and the
// clamping after it, while the single tests look at the raw registry data. Saves and loads work
// below one root that is global to the process, so a test that sets it without the fixture has to
// clear it again. The store helpers do not need that root, which lets a test place data while it
// is unset.
void StoreInt(const char* name, int32_t value) { StoreDword("Preferences", name, value); }

// The root and the stored value vary separately, since data can lie in the registry while no root
// is set. stored_value counts only if stored is true.
struct IntCase {
  const char* what;
  bool set_root;
  bool stored;
  int32_t stored_value;
  int def, min, max;
  int expected;
};

void PrintTo(const IntCase& c, std::ostream* out) { *out << c.what; }

// Does not build on SettingsTest, because one case needs the root unset. Clearing it afterwards
// keeps it from reaching the next test.
class LoadRegInt : public testing::TestWithParam<IntCase> {
 protected:
  void TearDown() override { KbaSetRegRoot(nullptr); }
};

// Has no switch for the root, as the fixture LoadRegPtr provides one.
struct PtrCase {
  const char* what;
  bool stored;
  uint64_t stored_value;
  uint64_t def, min, max;
  uint64_t expected;
};

void PrintTo(const PtrCase& c, std::ostream* out) { *out << c.what; }

class LoadRegPtr : public SettingsTest, public testing::WithParamInterface<PtrCase> {};

// The stored value is given as text because that is how floats are kept in the registry.
struct FloatCase {
  const char* what;
  const char* stored_text;  // null: nothing stored
  float def, min, max;
  float expected;
};

void PrintTo(const FloatCase& c, std::ostream* out) { *out << c.what; }

class LoadRegFloat : public SettingsTest, public testing::WithParamInterface<FloatCase> {};

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

}  // namespace

TEST_P(LoadRegInt, ClampsAsStoredOrDefault) {
  const IntCase& c = GetParam();
  StoreInt("Other", 1);  // the root and settings key exist
  if (c.stored) StoreInt("Value", c.stored_value);
  // Set after the values are stored; in the case without a root they exist but cannot be reached.
  if (c.set_root) KbaSetRegRoot(kRoot);
  EXPECT_EQ(KbaLoadRegInt("Preferences", "Value", c.def, c.min, c.max, 0), c.expected) << c.what;
}

// With a root the default is clamped like a stored value: 500 within 10 to 100 gives 100. Without
// a root the 500 comes back untouched, although 50 is stored. Bounds of 0 and 0 mean no limits, so
// -7 stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadRegInt,
    testing::Values(IntCase{"nothing stored, clamped default", true, false, 0, 500, 10, 100, 100},
                    IntCase{"no root, default unclamped", false, true, 50, 500, 10, 100, 500},
                    IntCase{"equal bounds never clamp", true, true, -7, 0, 0, 0, -7},
                    IntCase{"stored value raised to min", true, true, 5, 50, 10, 100, 10},
                    IntCase{"stored value inside range", true, true, 42, 50, 10, 100, 42}));

TEST(LoadRegBOOL, NeverClamps) {
  StoreInt("Flag", 7);
  KbaSetRegRoot(kRoot);
  // The stored number comes back as it is, 7 and not 1, so callers should test for nonzero.
  EXPECT_EQ(KbaLoadRegBOOL("Preferences", "Flag", 0, 0), 7);
  EXPECT_EQ(KbaLoadRegBOOL("Preferences", "Missing", 1, 0), 1);
  EXPECT_EQ(KbaIsRegRootSet(), 1);
  KbaSetRegRoot(nullptr);
  EXPECT_EQ(KbaIsRegRootSet(), 0);
}

TEST_F(SettingsTest, RootIsAnsweredAsWideTextCutToTheBuffer) {
  const size_t length = std::strlen(kRoot);
  EXPECT_EQ(KbaGetRegRoot(), kRoot);
  // A null buffer of size 0 is the way to ask for the length, which does not count the terminator.
  EXPECT_EQ(KbaGetRegRootW(nullptr, 0), length);
  wchar_t whole[64];
  EXPECT_EQ(KbaGetRegRootW(whole, 64), length);
  EXPECT_STREQ(whole, L"Software\\KELVO\\Settings");
  wchar_t cut[9];
  // The answer is the full length of 23 even when the text is cut. The buffer of 9 holds the 8
  // characters of Software and a terminator, so a result not below the buffer size means the text
  // was cut.
  EXPECT_EQ(KbaGetRegRootW(cut, 9), length);
  EXPECT_STREQ(cut, L"Software");
  KbaSetRegRoot(nullptr);
  // Without a root the buffer is still written, as an empty string.
  EXPECT_EQ(KbaGetRegRootW(whole, 64), 0u);
  EXPECT_STREQ(whole, L"");
}

TEST_F(SettingsTest, RootKeyIsOpenedForReadingOrCreated) {
  EXPECT_EQ(KbaGetRegRootKey(0, 1), nullptr);  // not created yet
  // With 0 as the second argument the key is created if need be and opened for writing. With 1 it
  // is opened for reading and a missing key answers null. The caller closes the key.
  HKEY created = KbaGetRegRootKey(0, 0);
  ASSERT_NE(created, nullptr);
  const int32_t value = 3;
  EXPECT_EQ(RegSetValueExA(created, "Direct", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value),
            ERROR_SUCCESS);
  RegCloseKey(created);
  HKEY reading = KbaGetRegRootKey(0, 1);
  ASSERT_NE(reading, nullptr);
  // A write through the reading key must be refused.
  EXPECT_EQ(RegSetValueExA(reading, "Denied", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value),
            ERROR_ACCESS_DENIED);
  RegCloseKey(reading);
  // An empty settings key addresses values in the root itself.
  EXPECT_EQ(KbaLoadRegInt("", "Direct", 0, 0, 0, 0), 3);
  KbaSetRegRoot(nullptr);
  // Even the creating form has nothing to create when no root is set.
  EXPECT_EQ(KbaGetRegRootKey(0, 0), nullptr);
}

TEST_F(SettingsTest, IntegersAreStoredAsDwords) {
  KbaSaveRegInt("Preferences", "Narrow", -12, 0);
  KbaSaveRegIntW(L"Preferences\\Editor", L"Wide", 34, 0);
  KbaSaveRegBOOLW(L"Preferences", L"Flag", 1, 0);
  const auto narrow = ReadStored("Preferences", "Narrow");
  EXPECT_EQ(narrow.type, REG_DWORD);
  const int32_t minus_twelve = -12;
  EXPECT_EQ(narrow.bytes, kba_test::Bytes(&minus_twelve, 4));
  // Saved by the narrow call and loaded by the wide one, and the other way round below: both work
  // on the same value.
  EXPECT_EQ(KbaLoadRegIntW(L"Preferences", L"Narrow", 0, 0, 0, 0), -12);
  EXPECT_EQ(KbaLoadRegInt("Preferences\\Editor", "Wide", 0, 0, 0, 0), 34);
  EXPECT_EQ(KbaLoadRegBOOLW(L"Preferences", L"Flag", 0, 0), 1);
  EXPECT_EQ(KbaLoadRegBOOL("Preferences", "Missing", 0, 0), 0);
}

// The last argument chooses the hive, 1 for the machine and 0 for the user. The user value is
// saved second, so if both went to one place the machine load would answer 1.
TEST_F(SettingsTest, MachineHiveIsSeparateFromUserHive) {
  KbaSaveRegInt("Preferences", "Where", 2, 1);
  KbaSaveRegInt("Preferences", "Where", 1, 0);
  EXPECT_EQ(KbaLoadRegInt("Preferences", "Where", 0, 0, 0, 1), 2);
  EXPECT_EQ(KbaLoadRegInt("Preferences", "Where", 0, 0, 0, 0), 1);
  EXPECT_EQ(ReadStored("Preferences", "Where", HKEY_LOCAL_MACHINE).type, REG_DWORD);
}

TEST_F(SettingsTest, IntegerLoadTakesAnyValueThatFitsBytewise) {
  const BYTE two_bytes[] = {0x34, 0x12};
  StoreRaw("Preferences", "Short", REG_BINARY, two_bytes, sizeof two_bytes);
  const BYTE eight_bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  StoreRaw("Preferences", "Long", REG_BINARY, eight_bytes, sizeof eight_bytes);
  // Data shorter than an int replace the low bytes of the default and leave the rest: 34 12 over
  // 0x7FFF0000 gives 0x7FFF1234. The type is not looked at.
  EXPECT_EQ(KbaLoadRegInt("Preferences", "Short", 0x7FFF0000, 0, 0, 0), 0x7FFF1234);
  // Eight bytes do not fit into an int, so the default stays whole and no part of the data is
  // used.
  EXPECT_EQ(KbaLoadRegInt("Preferences", "Long", 99, 0, 0, 0), 99);
}

TEST_P(LoadRegPtr, ClampsUnsigned) {
  const PtrCase& c = GetParam();
  StoreDword("Preferences", "Other", 1);  // the root and settings key exist
  if (c.stored) KbaSaveRegPtrW(L"Preferences", L"Size", c.stored_value, 0);
  EXPECT_EQ(KbaLoadRegPtrW(L"Preferences", L"Size", c.def, c.min, c.max, 0), c.expected);
}

// The first value needs more than 32 bits. The second would be -16 as a signed number and be
// raised to 1, but as an unsigned one it is lowered to 100.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadRegPtr,
    testing::Values(PtrCase{"stored value inside range", true, 1ull << 40, 0, 1, 1ull << 41, 1ull << 40},
                    PtrCase{"large value lowered to max", true, ~0ull - 15, 0, 1, 100, 100},
                    PtrCase{"equal bounds never clamp", true, ~0ull, 0, 5, 5, ~0ull},
                    PtrCase{"nothing stored, clamped default", false, 0, 500, 10, 100, 100}));

TEST_F(SettingsTest, PointerSizedValuesAreStoredAsQwords) {
  KbaSaveRegPtrW(L"Preferences", L"Size", 0x0123456789ABCDEFull, 0);
  const auto stored = ReadStored("Preferences", "Size");
  EXPECT_EQ(stored.type, REG_QWORD);
  const uint64_t expected = 0x0123456789ABCDEFull;
  EXPECT_EQ(stored.bytes, kba_test::Bytes(&expected, 8));
}

TEST_F(SettingsTest, FloatIsStoredAsFixedWidthText) {
  KbaSaveRegFloat("Preferences", "Ratio", 1.5f, 0);
  KbaSaveRegFloatW(L"Preferences", L"Negative", -2.25f, 0);
  const auto stored = ReadStored("Preferences", "Ratio");
  EXPECT_EQ(stored.type, REG_SZ);
  // The number is padded on the left to 16 characters with six decimals: eight spaces before
  // 1.500000, and seven before -2.250000 because the sign takes a place.
  EXPECT_EQ(stored.bytes, std::string("        1.500000") + '\0');
  EXPECT_EQ(KbaLoadRegFloat("Preferences", "Ratio", 0, 0, 0, 0), 1.5f);
  EXPECT_EQ(ReadStored("Preferences", "Negative").bytes, std::string("       -2.250000") + '\0');
  EXPECT_EQ(KbaLoadRegFloatW(L"Preferences", L"Negative", 0, 0, 0, 0), -2.25f);
}

TEST_F(SettingsTest, FloatStoredAsDwordLoadsAsItsNumber) {
  StoreDword("Preferences", "Ratio", 3);
  // The DWORD is converted as a number; its bits are not taken for those of a float.
  EXPECT_EQ(KbaLoadRegFloat("Preferences", "Ratio", 0, 0, 0, 0), 3.0f);
}

TEST_P(LoadRegFloat, ReadsTextAndClamps) {
  const FloatCase& c = GetParam();
  if (c.stored_text) StoreText("Preferences", "Ratio", c.stored_text);
  EXPECT_EQ(KbaLoadRegFloat("Preferences", "Ratio", c.def, c.min, c.max, 0), c.expected);
}

// A missing value answers the default unclamped, 7 despite a maximum of 2, which differs from the
// integer loads. A NaN minimum is unequal to the maximum, so clamping is on, but comparisons with
// NaN are false and just the maximum takes effect. Text without a number gives 0 and not the
// default 7.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadRegFloat,
    testing::Values(FloatCase{"stored value lowered to max", "5.5", 0, 0, 2, 2},
                    FloatCase{"stored value raised to min", "-5.5", 0, -1, 2, -1},
                    FloatCase{"nothing stored, default unclamped", nullptr, 7, 0, 2, 7},
                    FloatCase{"equal bounds never clamp", "5.5", 0, 1, 1, 5.5f},
                    FloatCase{"NaN bound still clamps at the other", "5.5", 0, kNaN, 2, 2},
                    FloatCase{"text read up to the first unusable character", "  2.5e1xyz", 0, 0, 0, 25},
                    FloatCase{"text without a number reads as 0", "abc", 7, 0, 0, 0},
                    FloatCase{"beyond the float range", "1e300", 0, 0, 0, std::numeric_limits<float>::infinity()}));

TEST(LoadRegFloatWithoutRoot, AnswersTheDefaultUnclamped) {
  EXPECT_EQ(KbaLoadRegFloat("Preferences", "Ratio", 9, 0, 1, 0), 9);
}

TEST_F(SettingsTest, FileTimeIsStoredAsTwoHalves) {
  // The low half has its top bit set, so it would show a mix-up of signed and unsigned handling.
  // The halves are separate values, named after the setting with _low and _high.
  const FILETIME time{0xFFFFFFFEu, 0x01D9ABCDu};
  KbaSaveRegFILETIME("Catalog", "LastScan", time, 0);
  const auto low = ReadStored("Catalog", "LastScan_low");
  const auto high = ReadStored("Catalog", "LastScan_high");
  EXPECT_EQ(low.type, REG_DWORD);
  EXPECT_EQ(high.type, REG_DWORD);
  EXPECT_EQ(low.bytes, kba_test::Bytes(&time.dwLowDateTime, 4));
  EXPECT_EQ(high.bytes, kba_test::Bytes(&time.dwHighDateTime, 4));
  const FILETIME loaded = KbaLoadRegFILETIME("Catalog", "LastScan", 0);
  EXPECT_EQ(loaded.dwLowDateTime, time.dwLowDateTime);
  EXPECT_EQ(loaded.dwHighDateTime, time.dwHighDateTime);
  // A missing time reads as zero in both halves, since this load takes no default.
  const FILETIME missing = KbaLoadRegFILETIME("Catalog", "Never", 0);
  EXPECT_EQ(missing.dwLowDateTime, 0u);
  EXPECT_EQ(missing.dwHighDateTime, 0u);
}

TEST(SaveWithoutRoot, WritesNothing) {
  // Removes what earlier tests may have left, or the check for the key below would say nothing
  // about these saves.
  RegDeleteTreeA(HKEY_CURRENT_USER, kRoot);
  KbaSaveRegInt("Preferences", "Value", 5, 0);
  KbaSaveRegFloat("Preferences", "Ratio", 1, 0);
  KbaSaveRegString("Preferences", "Text", "x", 0);
  KbaSetRegRoot(kRoot);
  // The empty name stands for the root key itself: without a root the saves do not even create
  // that.
  EXPECT_FALSE(kba_test::KeyExists(""));
  KbaSetRegRoot(nullptr);
}
