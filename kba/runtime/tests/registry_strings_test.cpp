// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "kba/runtime/tests/registry_test_support.h"
#include "platform/win/registry.h"
#include "platform/win/text.h"

using namespace kba_test;

namespace {

// Checks how text and string lists are stored and what the loaders hand back. Loaded text belongs
// to the caller, so the tests wrap it in Narrow or Wide, whose deleters call the library's
// matching free function. Text keeps its terminator in the registry, while lists are stored as
// binary UTF-16 ending in two terminators, and ListText makes those visible for comparison. The
// last test runs one table of stored states through the integer, pointer-sized, narrow and wide
// loaders.
struct FreeNarrow {
  void operator()(char* text) const { KbaFreeLoadedString(text); }
};
struct FreeWide {
  void operator()(wchar_t* text) const { KbaFreeLoadedStringW(text); }
};
using Narrow = std::unique_ptr<char, FreeNarrow>;
using Wide = std::unique_ptr<wchar_t, FreeWide>;

// A loaded list as a string with its terminators: up to and including the double terminator.
std::wstring ListText(const wchar_t* list) {
  size_t length = 0;
  while (list[length] != L'\0' || list[length + 1] != L'\0') ++length;
  // For a, b the loop stops at 3, the terminator after b, and adding 2 takes in that one and the
  // end of the list, 5 characters in all. The list must end in two terminators, or the loop would
  // read past it.
  return std::wstring(list, length + 2);
}

constexpr wchar_t kListAB[] = L"a\0b\0";  // with the array's own terminator: a, b, end of list

}  // namespace

TEST_F(SettingsTest, NarrowStringIsStoredWithItsTerminator) {
  KbaSaveRegString("Preferences", "Name", "Grüße", 0);
  const auto stored = ReadStored("Preferences", "Name");
  EXPECT_EQ(stored.type, REG_SZ);
  EXPECT_EQ(stored.bytes, std::string("Grüße") + '\0');
  // Five letters and a terminator. The same text takes 8 bytes as UTF-8, because two of the
  // letters need two bytes.
  EXPECT_EQ(kba_test::WideSize("Preferences", "Name"), 6 * sizeof(wchar_t));
  const Narrow loaded(KbaLoadRegString("Preferences", "Name", "default", 0));
  EXPECT_STREQ(loaded.get(), "Grüße");
  const Wide wide(KbaLoadRegStringW(L"Preferences", L"Name", nullptr, 0));
  EXPECT_STREQ(wide.get(), L"Grüße");
}

TEST_F(SettingsTest, NullTextDeletesTheValueAndTheDefaultComesBack) {
  KbaSaveRegString("Preferences", "Name", "stored", 0);
  KbaSaveRegString("Preferences", "Name", nullptr, 0);
  EXPECT_FALSE(ReadStored("Preferences", "Name").found);
  const char def[] = "fallback";
  const Narrow loaded(KbaLoadRegString("Preferences", "Name", def, 0));
  ASSERT_NE(loaded.get(), nullptr);
  // The default comes back as a copy, not as the caller's pointer, so the result can be freed in
  // the same way whether or not a value was stored.
  EXPECT_NE(loaded.get(), def);
  EXPECT_STREQ(loaded.get(), "fallback");
  // With neither a value nor a default the answer is null.
  EXPECT_EQ(KbaLoadRegString("Preferences", "Name", nullptr, 0), nullptr);
  KbaSaveRegStringW(L"Preferences", L"Wide", L"x", 0);
  KbaSaveRegStringW(L"Preferences", L"Wide", nullptr, 0);
  const Wide wide(KbaLoadRegStringW(L"Preferences", L"Wide", L"back", 0));
  EXPECT_STREQ(wide.get(), L"back");
}

TEST_F(SettingsTest, WideLoadTurnsLineSeparatorsIntoCrLf) {
  KbaSaveRegStringW(L"Preferences", L"Caption", L"one\u2028two\u2028", 0);
  EXPECT_EQ(kba_test::WideSize("Preferences", "Caption"), 9 * sizeof(wchar_t));  // stored as given
  const Wide wide(KbaLoadRegStringW(L"Preferences", L"Caption", nullptr, 0));
  // The conversion happens on loading and lengthens the text: 8 stored characters become 10, as
  // each separator turns into two.
  EXPECT_STREQ(wide.get(), L"one\r\ntwo\r\n");
  const Narrow narrow(KbaLoadRegString("Preferences", "Caption", nullptr, 0));
  // The narrow load leaves the separators as they are, in UTF-8.
  EXPECT_STREQ(narrow.get(), "one\u2028two\u2028");
  // A default goes through the same conversion as a stored text.
  const Wide from_default(KbaLoadRegStringW(L"Preferences", L"Missing", L"a\u2028b", 0));
  EXPECT_STREQ(from_default.get(), L"a\r\nb");
}

TEST_F(SettingsTest, WideSaveWithoutKeyWritesIntoTheRoot) {
  // A null settings key means the root itself here, unlike for string lists.
  KbaSaveRegStringW(nullptr, L"TopLevel", L"here", 0);
  EXPECT_EQ(ReadStored("", "TopLevel").bytes, std::string("here") + '\0');
  const Wide loaded(KbaLoadRegStringW(nullptr, L"TopLevel", nullptr, 0));
  EXPECT_STREQ(loaded.get(), L"here");
}

TEST_F(SettingsTest, StringLoadsWithoutRootAnswerTheDefault) {
  KbaSaveRegString("Preferences", "Name", "stored", 0);
  KbaSetRegRoot(nullptr);
  const Narrow loaded(KbaLoadRegString("Preferences", "Name", "default", 0));
  EXPECT_STREQ(loaded.get(), "default");
  // This loader takes an open key instead of using the root that is set, and a null key counts as
  // nothing stored.
  const Narrow from_null_key(KbaLoadRootRegString(nullptr, "Preferences", "Name", "default"));
  EXPECT_STREQ(from_null_key.get(), "default");
}

// The loader takes over the key it is given, so the caller must not use or close it afterwards.
// This also holds when the value is missing and the default is returned.
TEST_F(SettingsTest, RootStringLoaderReadsDwordAsDecimalAndClosesTheKey) {
  kba_test::StoreDword("Preferences", "Count", -42);
  HKEY root = KbaGetRegRootKey(0, 1);
  ASSERT_NE(root, nullptr);
  const Narrow narrow(KbaLoadRootRegString(root, "Preferences", "Count", nullptr));
  EXPECT_STREQ(narrow.get(), "-42");
  EXPECT_EQ(RegCloseKey(root), ERROR_INVALID_HANDLE);  // the loader closed it
  HKEY wide_root = KbaGetRegRootKey(0, 1);
  ASSERT_NE(wide_root, nullptr);
  const Wide wide(KbaLoadRootRegStringW(wide_root, L"Preferences", L"Missing", L"def", 0));
  EXPECT_STREQ(wide.get(), L"def");
  EXPECT_EQ(RegCloseKey(wide_root), ERROR_INVALID_HANDLE);
}

TEST_F(SettingsTest, StringLoadersTerminateWhateverIsStored) {
  // Three bytes without a terminator; the loader has to add one before the text can be used as a C
  // string.
  StoreRaw("Preferences", "Raw", REG_BINARY, "abc", 3);
  StoreRaw("Preferences", "Empty", REG_BINARY, "", 0);
  const Narrow raw(KbaLoadRegString("Preferences", "Raw", nullptr, 0));
  EXPECT_STREQ(raw.get(), "abc");
  const Narrow empty(KbaLoadRegString("Preferences", "Empty", "default", 0));
  // A value without any bytes gives the default, whereas a stored empty string, which has its
  // terminator, gives an empty text.
  EXPECT_STREQ(empty.get(), "default");
  const BYTE odd[] = {'x', 0, 0};  // not a whole number of wide characters
  StoreRaw("Preferences", "Odd", REG_BINARY, odd, sizeof odd);
  const Wide wide(KbaLoadRegStringW(L"Preferences", L"Odd", nullptr, 0));
  ASSERT_NE(wide.get(), nullptr);
  // The exact text is left open for such data. What counts is that the result is terminated within
  // the one character the bytes could hold.
  EXPECT_LE(std::wcslen(wide.get()), 1u);
}

TEST_F(SettingsTest, StoredEmptyStringIsNotTheDefault) {
  KbaSaveRegString("Preferences", "Blank", "", 0);
  const Narrow loaded(KbaLoadRegString("Preferences", "Blank", "default", 0));
  EXPECT_STREQ(loaded.get(), "");
}

// Called directly because unique_ptr skips its deleter for a null pointer.
TEST(FreeLoadedString, AcceptsNull) {
  KbaFreeLoadedString(nullptr);
  KbaFreeLoadedStringW(nullptr);
}

TEST_F(SettingsTest, StringListIsStoredAsUtf16WithBothFinalTerminators) {
  KbaSaveRegDNTStringW(L"Recent", L"Folders", kListAB, 0);
  const auto stored = ReadStored("Recent", "Folders");
  EXPECT_EQ(stored.type, REG_BINARY);
  // Five UTF-16 units of two bytes each: a, its terminator, b, its terminator and the end of the
  // list.
  EXPECT_EQ(stored.bytes, std::string("a\0\0\0b\0\0\0\0\0", 10));
  const Wide loaded(KbaLoadRegDNTStringW(L"Recent", L"Folders", nullptr, 0));
  ASSERT_NE(loaded.get(), nullptr);
  EXPECT_EQ(ListText(loaded.get()), std::wstring(L"a\0b\0\0", 5));
}

TEST_F(SettingsTest, StringListKeepsCharactersBeyondTheBasicPlane) {
  const wchar_t list[] = L"\U0001F600x\0\0";
  KbaSaveRegDNTStringW(L"Recent", L"Faces", list, 0);
  EXPECT_EQ(ReadStored("Recent", "Faces").bytes.size(), 10u);  // surrogate pair, x, two terminators
  const Wide loaded(KbaLoadRegDNTStringW(L"Recent", L"Faces", nullptr, 0));
  // In memory the first character is a single wchar_t, so 4 are expected, while the stored form
  // needs 5 units. The load has to join the surrogate pair again.
  EXPECT_EQ(ListText(loaded.get()), std::wstring(L"\U0001F600x\0\0", 4));
}

TEST_F(SettingsTest, EmptyStringListIsStoredAsTwoTerminators) {
  // The literal has one written terminator and the array's own, which together form an empty list.
  KbaSaveRegDNTStringW(L"Recent", L"None", L"\0", 0);
  EXPECT_EQ(ReadStored("Recent", "None").bytes, std::string(4, '\0'));
}

TEST_F(SettingsTest, StringListLoadAppendsMissingTerminators) {
  StoreRaw("Recent", "Cut", REG_BINARY, "a\0\0\0b\0", 6);  // b lacks its terminator and the list its end
  const Wide loaded(KbaLoadRegDNTStringW(L"Recent", L"Cut", nullptr, 0));
  // The 6 bytes are a, its terminator and b. Two terminators are added, so the list can be walked
  // like a complete one.
  EXPECT_EQ(ListText(loaded.get()), std::wstring(L"a\0b\0\0", 5));
}

TEST_F(SettingsTest, StringListWithoutValueAnswersTheDefaultList) {
  const Wide loaded(KbaLoadRegDNTStringW(L"Recent", L"Folders", kListAB, 0));
  ASSERT_NE(loaded.get(), nullptr);
  // As with single strings, the caller gets a copy that it can free.
  EXPECT_NE(loaded.get(), kListAB);
  EXPECT_EQ(ListText(loaded.get()), std::wstring(L"a\0b\0\0", 5));
  EXPECT_EQ(KbaLoadRegDNTStringW(L"Recent", L"Folders", nullptr, 0), nullptr);
}

// A list is neither saved to nor loaded from the root itself. The saves do not create the root
// key, and the loads answer null although a value is stored there and a default is given.
TEST_F(SettingsTest, StringListNeedsASettingsKey) {
  KbaSaveRegDNTStringW(L"", L"Folders", kListAB, 0);
  KbaSaveRegDNTStringW(nullptr, L"Folders", kListAB, 0);
  EXPECT_FALSE(kba_test::KeyExists(""));
  StoreRaw("", "Folders", REG_BINARY, "a\0\0\0", 4);
  EXPECT_EQ(KbaLoadRegDNTStringW(L"", L"Folders", kListAB, 0), nullptr);
  EXPECT_EQ(KbaLoadRegDNTStringW(nullptr, L"Folders", kListAB, 0), nullptr);
}

TEST_F(SettingsTest, NullStringListDeletesTheValue) {
  KbaSaveRegDNTStringW(L"Recent", L"Folders", kListAB, 0);
  KbaSaveRegDNTStringW(L"Recent", L"Folders", nullptr, 0);
  EXPECT_FALSE(ReadStored("Recent", "Folders").found);
}

// Which part of a setting's path is there decides what a load answers: without the root key
// the default comes back as given, without the settings key or the value it is clamped.
struct PresenceCase {
  const char* what;
  // Whether the root key exists in the registry; the root path is set by the fixture in each case.
  bool root_key;
  bool settings_key;
  DWORD type;  // of the stored value "Value"; REG_NONE: no value
  std::string data;
  int expected_int;
  uint64_t expected_ptr;
  const char* expected_text;
  const char* expected_wide;  // as UTF-8
};

TEST_F(SettingsTest, LoadsAnswerByWhichPartOfThePathIsThere) {
  const int32_t forty_two = 42;
  const uint64_t big = 1ull << 40;
  // The number 42 is written as decimal by the narrow loader, but the wide one takes its bytes as
  // a character, and 42 is the asterisk. The 8-byte number does not fit an int, so the default 500
  // is clamped to 100, and as pointer-sized it is itself lowered to 100. Read as text it starts
  // with zero bytes and is empty.
  const std::vector<PresenceCase> cases = {
      {"no root key", false, false, REG_NONE, "", 500, 500, "default", "default"},
      {"no settings key", true, false, REG_NONE, "", 100, 100, "default", "default"},
      {"no value", true, true, REG_NONE, "", 100, 100, "default", "default"},
      {"a number", true, true, REG_DWORD, kba_test::Bytes(&forty_two, 4), 42, 42, "42", "*"},
      {"data too large for an int", true, true, REG_QWORD, kba_test::Bytes(&big, 8), 100, 100, "", ""},
      {"a text", true, true, REG_SZ, std::string("stored", 7), 100, 100, "stored", "stored"},
  };
  for (const PresenceCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts from nothing, so that keys from the case before do not count as present.
    RegDeleteTreeA(HKEY_CURRENT_USER, kRoot);
    // A value with another name creates the key while Value stays absent.
    if (c.root_key) kba_test::StoreDword("", "Other", 1);
    if (c.settings_key) kba_test::StoreDword("Preferences", "Other", 1);
    if (c.type != REG_NONE)
      kba_test::StoreRaw("Preferences", "Value", c.type, c.data.data(), static_cast<DWORD>(c.data.size()));
    EXPECT_EQ(KbaLoadRegInt("Preferences", "Value", 500, 10, 100, 0), c.expected_int);
    EXPECT_EQ(KbaLoadRegPtrW(L"Preferences", L"Value", 500, 10, 100, 0), c.expected_ptr);
    const Narrow text(KbaLoadRegString("Preferences", "Value", "default", 0));
    EXPECT_STREQ(text.get(), c.expected_text);
    const Wide wide(KbaLoadRegStringW(L"Preferences", L"Value", L"default", 0));
    EXPECT_EQ(kp::WideToUtf8(wide.get()), c.expected_wide);
  }
}
