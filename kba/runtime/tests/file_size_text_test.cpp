// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "kba/runtime.h"
#include "kba/strings.h"

namespace {

// Checks two kinds of text made from a byte count: a short size with a chosen unit, and the exact
// count with grouped digits. Each SizeCase row is formatted through Text and compared with its
// expected text. The other tests cover what the table leaves out, such as the byte count handed
// back, cutting to the buffer and refused arguments. The fixture keeps the runtime started around
// them.
struct SizeCase {
  int64_t value;
  Kba::FileSizeFormatMode mode;
  int with_unit;
  int unit_set;
  const wchar_t* expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in SizeCase's namespace;
// without it a failing case would be shown as raw bytes.
void PrintTo(const SizeCase& c, std::ostream* out) {
  *out << c.value << " mode " << c.mode << " unit " << c.with_unit << " set " << c.unit_set;
}

class FileSizeText : public testing::TestWithParam<SizeCase> {
 protected:
  // GoogleTest treats the TEST_P cases and the TEST_F tests as separate suites, so a full run goes
  // through this start and stop twice. The TEST_F tests have no parameter and must not call
  // GetParam.
  static void SetUpTestSuite() { KbaInit(); }
  static void TearDownTestSuite() { KbaDone(); }
};

std::wstring Text(int64_t value, Kba::FileSizeFormatMode mode, int with_unit = 1, int unit_set = 0,
                  int64_t* bytes = nullptr) {
  wchar_t buffer[64];
  const int length = Kba::GenerateFileSizeTextW(value, buffer, 64, with_unit, mode, unit_set, bytes);
  // The returned length leaves out the terminator.
  EXPECT_EQ(static_cast<size_t>(length), std::wstring(buffer).size());
  return buffer;
}

}  // namespace

TEST_P(FileSizeText, FormatsWithChosenUnit) {
  const SizeCase& c = GetParam();
  EXPECT_EQ(Text(c.value, c.mode, c.with_unit, c.unit_set), c.expected);
}

// Automatic mode keeps bytes up to and including 1024 and has GB as its largest unit here, so 5 <<
// 40 gives 5 * 1024 = 5120 GB. From 10 kB on the decimal goes: 10752 is 10.5 kB and shows 10,
// 11864 is about 11.59 kB and shows 12.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileSizeText,
    testing::Values(SizeCase{0, Kba::FileSizeAutomatic, 1, 0, L"0 bytes"},
                    SizeCase{1024, Kba::FileSizeAutomatic, 1, 0, L"1024 bytes"},
                    SizeCase{1025, Kba::FileSizeAutomatic, 1, 0, L"1 kB"},
                    SizeCase{1536, Kba::FileSizeAutomatic, 1, 0, L"1.4 kB"},
                    SizeCase{10240, Kba::FileSizeAutomatic, 1, 0, L"10 kB"},
                    SizeCase{10752, Kba::FileSizeAutomatic, 1, 0, L"10 kB"},
                    SizeCase{11864, Kba::FileSizeAutomatic, 1, 0, L"12 kB"},
                    SizeCase{int64_t{5} << 40, Kba::FileSizeAutomatic, 1, 0, L"5120 GB"},
                    SizeCase{1536, Kba::FileSizeKilobytes, 1, 0, L"1.512 kB"},
                    SizeCase{1536, Kba::FileSizeBytes, 1, 0, L"1536 bytes"},
                    SizeCase{3 << 20, Kba::FileSizeGigabytes, 1, 0, L"0.003 GB"},
                    SizeCase{1536, Kba::FileSizeAutomatic, 0, 0, L"1.4"},
                    SizeCase{1025, Kba::FileSizeAutomatic, 1, 1, L"1 KBytes"},
                    SizeCase{1025, Kba::FileSizeAutomatic, 1, 0, L"1 kB"}));

TEST_F(FileSizeText, ReportsTheBytesTheTextStandsFor) {
  int64_t bytes = 0;
  Text(1536, Kba::FileSizeAutomatic, 1, 0, &bytes);
  // The count follows the rounded text, not the input of 1536: 1.4 * 1024 = 1433.6, which rounds
  // to 1434.
  EXPECT_EQ(bytes, 1434);  // 1.4 kB
  Text(int64_t{5} << 40, Kba::FileSizeAutomatic, 1, 0, &bytes);
  EXPECT_EQ(bytes, int64_t{5} << 40);  // sizes past 2 GiB are not cut to 32 bits
}

TEST_F(FileSizeText, CutsToTheBuffer) {
  wchar_t buffer[4] = {L'x', L'x', L'x', L'x'};
  Kba::GenerateFileSizeTextW(1536, buffer, 4, 1, Kba::FileSizeAutomatic, 0, nullptr);
  // The four characters fill the buffer and leave no terminator, so the string has to be built
  // with an explicit length.
  EXPECT_EQ(std::wstring(buffer, 4), L"1.4 ");
  EXPECT_EQ(Kba::GenerateFileSizeTextW(1, nullptr, 4, 1, Kba::FileSizeAutomatic, 0, nullptr), 0);
}

TEST_F(FileSizeText, RefusesANegativeSize) {
  wchar_t buffer[4] = {L'x', L'x', L'x', L'x'};
  EXPECT_EQ(Kba::GenerateFileSizeTextW(1536, buffer, -1, 1, Kba::FileSizeAutomatic, 0, nullptr), 0);
  EXPECT_EQ(buffer[0], L'x');
}

TEST_F(FileSizeText, NarrowTextIsTheWideTextInUtf8) {
  char buffer[64];
  int64_t bytes = 0;
  EXPECT_EQ(Kba::GenerateFileSizeTextA(1536, buffer, 64, 1, Kba::FileSizeAutomatic, 0, &bytes), 6);
  EXPECT_EQ(std::string(buffer), "1.4 kB");
  EXPECT_EQ(bytes, 1434);
  // Unlike the wide form, the narrow one keeps the last of the four places for the terminator, so
  // three characters fit.
  EXPECT_EQ(Kba::GenerateFileSizeTextA(1536, buffer, 4, 1, Kba::FileSizeAutomatic, 0, nullptr), 3);
  EXPECT_EQ(std::string(buffer), "1.4");
  EXPECT_EQ(Kba::GenerateFileSizeTextA(1536, nullptr, 4, 1, Kba::FileSizeAutomatic, 0, nullptr), 0);
}

TEST_F(FileSizeText, GroupsTheDigitsOfTheBytes) {
  struct Case {
    int64_t value;
    const char* expected;
  };
  const Case cases[] = {{0, "0 bytes"},
                        {5, "5 bytes"},
                        {1000, "1 000 bytes"},
                        {1234567, "1 234 567 bytes"},
                        {1000001, "1 000 001 bytes"},
                        {int64_t{5} << 40, "5 497 558 138 880 bytes"},
                        {-5, " bytes"}};
  for (const Case& c : cases) {
    char narrow[64];
    wchar_t wide[64];
    const auto length = static_cast<int>(std::string(c.expected).size());
    EXPECT_EQ(Kba::GenerateFileSizeBytes(c.value, narrow, 64), length);
    EXPECT_EQ(std::string(narrow), c.expected);
    EXPECT_EQ(Kba::GenerateFileSizeBytes(c.value, wide, 64), length);
    EXPECT_EQ(std::wstring(wide), std::wstring(c.expected, c.expected + length));
    // Only values that survive the cast also go to the int overload; 5 << 40 does not fit in 32
    // bits and is skipped.
    if (c.value != static_cast<int>(c.value)) continue;
    EXPECT_EQ(Kba::GenerateFileSizeBytes(static_cast<int>(c.value), narrow, 64), length);
    EXPECT_EQ(std::string(narrow), c.expected);
  }
}

TEST_F(FileSizeText, CutsTheBytesToTheBuffer) {
  char narrow[6] = "xxxxx";
  wchar_t wide[6] = L"xxxxx";
  // Six places hold five characters and the terminator, so "1 234 567 bytes" is cut after "1 234".
  EXPECT_EQ(Kba::GenerateFileSizeBytes(int64_t{1234567}, narrow, 6), 5);
  EXPECT_EQ(std::string(narrow), "1 234");
  EXPECT_EQ(Kba::GenerateFileSizeBytes(int64_t{1234567}, wide, 6), 5);
  EXPECT_EQ(std::wstring(wide), L"1 234");
  EXPECT_EQ(Kba::GenerateFileSizeBytes(int64_t{5}, narrow, 0), 0);
  // The cast picks the wide overload; a bare nullptr would fit both buffer types and not compile.
  EXPECT_EQ(Kba::GenerateFileSizeBytes(int64_t{5}, static_cast<wchar_t*>(nullptr), 6), 0);
}
