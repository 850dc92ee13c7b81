// SPDX-License-Identifier: GPL-3.0-or-later
// Single registry values as the helper programs read them: defaults for missing values and
// other types, the clamp of numbers, booleans from any number, strings of the two
// string types only, and keys made by reading.
#include "klu/utils/reg_values.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::wstring kKey = L"Software\\KelvoRegValuesTest";

void SetRaw(const wchar_t* name, DWORD type, const void* data, DWORD size) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size);
  RegCloseKey(key);
}

TEST(RegValues, NumbersBooleansAndStringsFollowTheirRules) {
  RegDeleteTreeW(HKEY_CURRENT_USER, kKey.c_str());
  EXPECT_EQ(ReadRegDword(HKEY_CURRENT_USER, kKey, L"n", 7), 7);
  HKEY made = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kKey.c_str(), 0, KEY_READ, &made), ERROR_SUCCESS) << "reading made the key";
  if (made) RegCloseKey(made);

  WriteRegDword(HKEY_CURRENT_USER, kKey, L"n", static_cast<DWORD>(-5));
  EXPECT_EQ(ReadRegDword(HKEY_CURRENT_USER, kKey, L"n", 7), -5);
  EXPECT_EQ(ReadRegDword(HKEY_CURRENT_USER, kKey, L"n", 7, 0, 10), 0);
  EXPECT_FALSE(ReadRegBool(HKEY_CURRENT_USER, kKey, L"n", true));
  WriteRegDword(HKEY_CURRENT_USER, kKey, L"n", 42);
  EXPECT_EQ(ReadRegDword(HKEY_CURRENT_USER, kKey, L"n", 7, 0, 10), 10);
  EXPECT_TRUE(ReadRegBool(HKEY_CURRENT_USER, kKey, L"n", false));

  WriteRegString(HKEY_CURRENT_USER, kKey, L"s", L"https://h");
  EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, kKey, L"s", L"d"), L"https://h");
  EXPECT_EQ(ReadRegDword(HKEY_CURRENT_USER, kKey, L"s", 7), 7) << "a string is no number";
  WriteRegString(HKEY_CURRENT_USER, kKey, L"s", nullptr);
  EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, kKey, L"s", L"d"), L"https://h") << "a null text writes nothing";
  WriteRegString(HKEY_CURRENT_USER, kKey, L"e", L"");
  EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, kKey, L"e", L"d"), L"");

  const wchar_t expand[] = L"$HOME/x";
  SetRaw(L"x", REG_EXPAND_SZ, expand, sizeof expand);
  EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, kKey, L"x", L"d"), L"$HOME/x");
  const DWORD number = 1;
  SetRaw(L"b", REG_BINARY, &number, sizeof number);
  EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, kKey, L"b", L"d"), L"d");
  EXPECT_EQ(ReadRegDword(HKEY_CURRENT_USER, kKey, L"b", 7), 7);
  RegDeleteTreeW(HKEY_CURRENT_USER, kKey.c_str());
}

}  // namespace
