// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/com/guid.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/com/malloc.h"
#include "platform/com/unknown.h"

namespace {

// Checks the conversions of a GUID between its struct, its braced text and its sixteen stored
// bytes, and the comparison functions. The tests share kSample and kSampleText, the same value in
// two forms, so that a parse can be checked against the struct and a format against the text. All
// sixteen bytes of kSample differ, which makes a swapped field or byte show up as a mismatch.
DEFINE_GUID(kSample, 0x12345678, 0x9ABC, 0xDEF0, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF);
constexpr const wchar_t* kSampleText = L"{12345678-9ABC-DEF0-0123-456789ABCDEF}";

// The count returned includes the terminator, so 39 means the buffer holds a finished string and
// can be turned into a wstring without passing a length.
std::wstring FormatGuid(const GUID& guid) {
  wchar_t buffer[CHARS_IN_GUID];
  EXPECT_EQ(StringFromGUID2(guid, buffer, CHARS_IN_GUID), CHARS_IN_GUID);
  return buffer;
}

TEST(GuidText, ParsesBracedFormOfEitherCase) {
  for (const wchar_t* text : {kSampleText, L"{12345678-9abc-def0-0123-456789abcdef}",
                              L"{12345678-9aBc-DeF0-0123-456789AbCdEf}"}) {
    // Cleared in each round, so that a parse that wrote nothing could not pass on the value of the
    // round before.
    CLSID clsid{};
    EXPECT_EQ(CLSIDFromString(text, &clsid), S_OK) << text;
    EXPECT_EQ(clsid, kSample) << text;
  }
}

TEST(GuidText, RejectsEverythingButTheBracedForm) {
  const wchar_t* const kMalformed[] = {
      L"",
      L"12345678-9ABC-DEF0-0123-456789ABCDEF",      // no braces
      L"{12345678-9ABC-DEF0-0123-456789ABCDEF",     // no closing brace
      L"12345678-9ABC-DEF0-0123-456789ABCDEF}",     // no opening brace
      L"(12345678-9ABC-DEF0-0123-456789ABCDEF)",    // other brackets
      L"{12345678-9ABC-DEF0-0123-456789ABCDEG}",    // bad hex digit
      L"{1234567 -9ABC-DEF0-0123-456789ABCDEF}",    // space for a digit
      L"{1234567-9ABC-DEF0-0123-456789ABCDEF}",     // short first group
      L"{12345678-9ABC-DEF0-0123-456789ABCDE}",     // short last group
      L"{12345678-9ABC-DEF0-0123-456789ABCDEF0}",   // long last group
      L"{12345678-9ABC-DEF0-0123-456789ABCDEF} ",   // trailing text
      L"{123456789ABC-DEF0-0123-456789ABCDEF}",     // missing dash
      L"{12345678-9ABC-DEF0-012345-6789ABCDEF}",    // dash misplaced
      L"{123456789ABCDEF00123456789ABCDEF}",        // no dashes
      L"CLSID_Sample",                              // a name, not a GUID
  };
  for (const wchar_t* text : kMalformed) {
    // Starts out non-zero, so that the comparison with CLSID_NULL proves a failed parse clears its
    // output.
    CLSID clsid = kSample;
    EXPECT_EQ(CLSIDFromString(text, &clsid), CO_E_CLASSSTRING) << text;
    EXPECT_EQ(clsid, CLSID_NULL) << text;
    IID iid = kSample;
    // Both parsers refuse the same texts but report them differently: CO_E_CLASSSTRING from one,
    // E_INVALIDARG from the other.
    EXPECT_EQ(IIDFromString(text, &iid), E_INVALIDARG) << text;
    EXPECT_EQ(iid, IID_NULL) << text;
  }
}

TEST(GuidText, RejectsNullPointers) {
  CLSID clsid{};
  // A null text gets E_INVALIDARG here, not the CO_E_CLASSSTRING that malformed text gets.
  EXPECT_EQ(CLSIDFromString(nullptr, &clsid), E_INVALIDARG);
  EXPECT_EQ(CLSIDFromString(kSampleText, nullptr), E_INVALIDARG);
  EXPECT_EQ(IIDFromString(nullptr, &clsid), E_INVALIDARG);
}

TEST(GuidText, FormatsBracedUpperCase) {
  EXPECT_EQ(FormatGuid(kSample), kSampleText);
  EXPECT_EQ(FormatGuid(IID_IUnknown), L"{00000000-0000-0000-C000-000000000046}");
  EXPECT_EQ(FormatGuid(IID_IClassFactory), L"{00000001-0000-0000-C000-000000000046}");
  EXPECT_EQ(FormatGuid(GUID_NULL), L"{00000000-0000-0000-0000-000000000000}");
}

TEST(GuidText, RoundTripsThroughText) {
  // The value with every bit set would expose a field that is sign-extended or cut while it is
  // formatted or parsed.
  for (const GUID& guid : {kSample, IID_IMalloc, GUID{0xFFFFFFFF, 0xFFFF, 0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}}) {
    GUID parsed{};
    ASSERT_EQ(IIDFromString(FormatGuid(guid).c_str(), &parsed), S_OK);
    EXPECT_EQ(parsed, guid);
  }
}

TEST(GuidText, NeedsRoomForThirtyNineCharacters) {
  struct Case {
    int buffer_chars;
    int expected;
  };
  // The text has 32 digits, 4 dashes and 2 braces, 38 characters in all. A buffer of 38 lacks room
  // for the terminator and gets 0, and one of 64 still reports 39, the characters used.
  for (const Case& c : {Case{0, 0}, Case{38, 0}, Case{39, 39}, Case{64, 39}}) {
    std::wstring buffer(64, L'#');
    EXPECT_EQ(StringFromGUID2(kSample, buffer.data(), c.buffer_chars), c.expected) << c.buffer_chars;
    EXPECT_EQ(buffer[0] == L'#', c.expected == 0) << "nothing is written to a short buffer";
  }
  EXPECT_EQ(StringFromGUID2(kSample, nullptr, 64), 0);
}

TEST(GuidText, StringFromClsidAllocatesTheText) {
  LPOLESTR text = nullptr;
  ASSERT_EQ(StringFromCLSID(kSample, &text), S_OK);
  EXPECT_STREQ(text, kSampleText);
  // The text belongs to the caller, who gives it back to the task allocator.
  CoTaskMemFree(text);
  EXPECT_EQ(StringFromCLSID(kSample, nullptr), E_INVALIDARG);
}

TEST(GuidBytes, PersistsFieldsLittleEndianThenDataFour) {
  // The first three fields are stored with their low byte first, 0x12345678 as 78 56 34 12, while
  // the last eight bytes keep their order.
  constexpr std::array<uint8_t, 16> kExpected = {0x78, 0x56, 0x34, 0x12, 0xBC, 0x9A, 0xF0, 0xDE,
                                                 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
  static_assert(kp::GuidToBytes(kSample) == kExpected);
  EXPECT_EQ(kp::GuidFromBytes(kExpected), kSample);
}

TEST(GuidCompare, ComparesAllSixteenBytes) {
  for (int byte = 0; byte < 16; ++byte) {
    std::array<uint8_t, 16> bytes = kp::GuidToBytes(kSample);
    // Flips one bit in one byte per round, so a comparison that skipped a byte would fail at that
    // index.
    bytes[byte] ^= 0x01;
    const GUID changed = kp::GuidFromBytes(bytes);
    EXPECT_FALSE(IsEqualGUID(changed, kSample)) << byte;
  }
  EXPECT_TRUE(IsEqualIID(IID_IUnknown, IID_IUnknown));
  EXPECT_FALSE(IsEqualCLSID(IID_IUnknown, IID_IClassFactory));
}

}  // namespace
