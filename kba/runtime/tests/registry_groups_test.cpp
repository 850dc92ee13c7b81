// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kba/registry.h"
#include "kba/runtime/tests/registry_test_support.h"
#include "platform/gdi/font.h"

using namespace kba_test;

namespace {

LOGFONTW MakeFont(const wchar_t* face) {
  LOGFONTW font{};
  font.lfHeight = -13;
  font.lfWidth = 7;
  font.lfWeight = 700;
  font.lfItalic = 1;
  font.lfUnderline = 0;
  font.lfStrikeOut = 1;
  font.lfCharSet = 204;
  font.lfQuality = 5;
  std::wcsncpy(font.lfFaceName, face, LF_FACESIZE - 1);
  return font;
}

int32_t StoredInt(const std::string& key, const char* name) {
  const auto stored = ReadStored(key, name);
  int32_t value = 0;
  if (stored.type == REG_DWORD && stored.bytes.size() == sizeof value) std::memcpy(&value, stored.bytes.data(), 4);
  return value;
}

}  // namespace

TEST_F(SettingsTest, FontIsStoredAsValuesOfASubkey) {
  const LOGFONTW font = MakeFont(L"Serif Display");
  KbaSaveRegFontW(L"Preferences\\Fonts", L"Title", &font);
  const std::string group = "Preferences\\Fonts\\Title";
  EXPECT_EQ(StoredInt(group, "Height"), -13);
  EXPECT_EQ(StoredInt(group, "CharSet"), 204);
  EXPECT_EQ(StoredInt(group, "Weight"), 700);
  EXPECT_EQ(StoredInt(group, "Italic"), 1);
  EXPECT_EQ(StoredInt(group, "Underline"), 0);
  EXPECT_EQ(StoredInt(group, "StrikeOut"), 1);
  EXPECT_EQ(ReadStored(group, "FaceName").bytes, std::string("Serif Display") + '\0');
  EXPECT_FALSE(ReadStored(group, "Width").found);

  LOGFONTW loaded = MakeFont(L"Other");
  loaded.lfHeight = 20;
  loaded.lfWeight = 400;
  loaded.lfWidth = 3;
  KbaLoadRegFontW(L"Preferences\\Fonts", L"Title", &loaded);
  EXPECT_EQ(loaded.lfHeight, -13);
  EXPECT_EQ(loaded.lfWeight, 700);
  EXPECT_EQ(loaded.lfCharSet, 204);
  EXPECT_EQ(loaded.lfStrikeOut, 1);
  EXPECT_EQ(loaded.lfWidth, 3);  // not stored: kept
  EXPECT_STREQ(loaded.lfFaceName, L"Serif Display");
}

TEST_F(SettingsTest, FontLoadKeepsTheCurrentFieldsWhenNothingIsStored) {
  const LOGFONTW current = MakeFont(L"Sans");
  LOGFONTW loaded = current;
  KbaLoadRegFontW(L"Preferences\\Fonts", L"Missing", &loaded);
  EXPECT_EQ(std::memcmp(&loaded, &current, sizeof loaded), 0);
}

TEST_F(SettingsTest, LongFaceNameIsCutToTheField) {
  const std::wstring long_name(40, L'F');
  KbaSaveRegStringW(L"Preferences\\Fonts\\Body", L"FaceName", long_name.c_str(), 0);
  LOGFONTW loaded = MakeFont(L"Sans");
  KbaLoadRegFontW(L"Preferences\\Fonts", L"Body", &loaded);
  EXPECT_EQ(std::wstring(loaded.lfFaceName), std::wstring(LF_FACESIZE - 1, L'F'));
}

TEST_F(SettingsTest, RectangleIsStoredAsFourSidesOfASubkey) {
  KbaSaveRegRECT(L"Preferences", L"Crop", RECT{10, -20, 300, 400});
  const std::string group = "Preferences\\Crop";
  EXPECT_EQ(StoredInt(group, "left"), 10);
  EXPECT_EQ(StoredInt(group, "top"), -20);
  EXPECT_EQ(StoredInt(group, "right"), 300);
  EXPECT_EQ(StoredInt(group, "bottom"), 400);
  const RECT loaded = KbaLoadRegRECT(L"Preferences", L"Crop", RECT{0, 0, 0, 0});
  EXPECT_EQ(loaded.left, 10);
  EXPECT_EQ(loaded.top, -20);
  EXPECT_EQ(loaded.right, 300);
  EXPECT_EQ(loaded.bottom, 400);
  const RECT missing = KbaLoadRegRECT(L"Preferences", L"Missing", RECT{1, 2, 3, 4});
  EXPECT_EQ(missing.left, 1);
  EXPECT_EQ(missing.top, 2);
  EXPECT_EQ(missing.right, 3);
  EXPECT_EQ(missing.bottom, 4);
}
