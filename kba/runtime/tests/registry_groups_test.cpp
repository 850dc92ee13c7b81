// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kba/registry.h"
#include "kba/runtime/tests/registry_test_support.h"
#include "platform/gdi/font.h"
#include "platform/ui/styles.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

using namespace kba_test;

namespace {

// Checks settings that spread over several values of one subkey: fonts, rectangles and window
// placements. The tests save through the library, look at single values with StoredInt or
// ReadStored, and load into a structure or window that held something different, so that a load
// without effect shows up. Other tests load a name that was not stored and expect the caller's
// values or the built-in defaults. MakeWindow and PlacementOf supply the windows for the placement
// tests, and the tests destroy them.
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
  // Copying one character less than the field holds leaves the zero from the initialiser as the
  // terminator, however long the face name is.
  std::wcsncpy(font.lfFaceName, face, LF_FACESIZE - 1);
  return font;
}

// Answers 0 for an absent value, another type or another size too, so a nonzero expectation also
// proves that a four-byte DWORD was stored.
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
  // The setting's name becomes the last component of the key, and the fields become values inside
  // it.
  const std::string group = "Preferences\\Fonts\\Title";
  // The height is signed and has to survive storage in a DWORD: in GDI a negative height means
  // character height, a positive one cell height.
  EXPECT_EQ(StoredInt(group, "Height"), -13);
  EXPECT_EQ(StoredInt(group, "CharSet"), 204);
  EXPECT_EQ(StoredInt(group, "Weight"), 700);
  EXPECT_EQ(StoredInt(group, "Italic"), 1);
  EXPECT_EQ(StoredInt(group, "Underline"), 0);
  EXPECT_EQ(StoredInt(group, "StrikeOut"), 1);
  EXPECT_EQ(ReadStored(group, "FaceName").bytes, std::string("Serif Display") + '\0');
  EXPECT_FALSE(ReadStored(group, "Width").found);

  // Starts from other values than the stored ones, so that a field the load skips is noticed.
  // Width is skipped on purpose and keeps its 3.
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
  // Comparing the whole structure also covers the width and the unused end of the face name.
  EXPECT_EQ(std::memcmp(&loaded, &current, sizeof loaded), 0);
}

TEST_F(SettingsTest, LongFaceNameIsCutToTheField) {
  const std::wstring long_name(40, L'F');
  // Written with the string call, because a LOGFONTW has no room for a name of 40 characters.
  KbaSaveRegStringW(L"Preferences\\Fonts\\Body", L"FaceName", long_name.c_str(), 0);
  LOGFONTW loaded = MakeFont(L"Sans");
  KbaLoadRegFontW(L"Preferences\\Fonts", L"Body", &loaded);
  // Of the 40 characters 31 remain, since LF_FACESIZE is 32 and the last place belongs to the
  // terminator.
  EXPECT_EQ(std::wstring(loaded.lfFaceName), std::wstring(LF_FACESIZE - 1, L'F'));
}

TEST_F(SettingsTest, RectangleIsStoredAsFourSidesOfASubkey) {
  // The negative top shows that the sides are stored as signed numbers.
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
  // With no subkey stored, the caller's rectangle comes back side by side unchanged.
  const RECT missing = KbaLoadRegRECT(L"Preferences", L"Missing", RECT{1, 2, 3, 4});
  EXPECT_EQ(missing.left, 1);
  EXPECT_EQ(missing.top, 2);
  EXPECT_EQ(missing.right, 3);
  EXPECT_EQ(missing.bottom, 4);
}

namespace {

// A top-level window of a class of its own, or a child of `parent`.
HWND MakeWindow(HWND parent = nullptr) {
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = DefWindowProcW;
  window_class.lpszClassName = L"PlacementTestWindow";
  // The result is not checked: from the second window on the class is already registered, and
  // CreateWindowExW only needs it to exist.
  RegisterClassW(&window_class);
  const DWORD style = parent ? WS_CHILD : WS_OVERLAPPEDWINDOW;
  return CreateWindowExW(0, window_class.lpszClassName, L"placement", style, 0, 0, 100, 80, parent, nullptr, nullptr,
                         nullptr);
}

WINDOWPLACEMENT PlacementOf(HWND window) {
  WINDOWPLACEMENT placement{};
  // GetWindowPlacement requires the structure's size in this field before the call.
  placement.length = sizeof placement;
  EXPECT_TRUE(GetWindowPlacement(window, &placement));
  return placement;
}

}  // namespace

TEST_F(SettingsTest, WindowPlacementComesBackInAnotherWindow) {
  const HWND saved = MakeWindow();
  ASSERT_NE(saved, nullptr);
  WINDOWPLACEMENT placement = PlacementOf(saved);
  placement.showCmd = SW_SHOWNORMAL;
  // A rectangle of 400 by 300, unlike the 100 by 80 at which MakeWindow creates its windows, so
  // the second window can only get it from the registry.
  placement.rcNormalPosition = RECT{40, 30, 440, 330};
  ASSERT_TRUE(SetWindowPlacement(saved, &placement));
  KbaSaveRegWnd(L"Windows\\Viewer", saved);
  EXPECT_EQ(StoredInt("Windows\\Viewer", "NormalPositionRight"), 440);

  const HWND loaded = MakeWindow();
  KbaLoadRegWnd(L"Windows\\Viewer", loaded);
  const WINDOWPLACEMENT restored = PlacementOf(loaded);
  EXPECT_EQ(restored.showCmd, static_cast<UINT>(SW_SHOWNORMAL));
  const RECT normal = KbaGetRegWndNormalRect(L"Windows\\Viewer");
  // The placement applied to the window and the rectangle read without a window must agree.
  for (const RECT& rect : {restored.rcNormalPosition, normal}) {
    EXPECT_EQ(rect.left, 40);
    EXPECT_EQ(rect.top, 30);
    EXPECT_EQ(rect.right, 440);
    EXPECT_EQ(rect.bottom, 330);
  }
  DestroyWindow(saved);
  DestroyWindow(loaded);
}

// Nothing stored: maximised, and a normal rectangle that leaves a tenth of the screen free on
// every side. A stored minimised state shows a top-level window maximised, a child minimised.
TEST_F(SettingsTest, WindowPlacementDefaultsAndMinimisedState) {
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  EXPECT_EQ(KbaGetRegWndState(L"Windows\\New"), static_cast<UINT>(SW_MAXIMIZE));
  const RECT normal = KbaGetRegWndNormalRect(L"Windows\\New");
  EXPECT_EQ(normal.left, width / 10);
  // The tenth is rounded down before it is subtracted: a width of 1366 gives a margin of 136,
  // hence left 136 and right 1230.
  EXPECT_EQ(normal.right, width - width / 10);
  EXPECT_EQ(normal.top, height / 10);
  EXPECT_EQ(normal.bottom, height - height / 10);

  // Stores the state alone; the placement's other values stay absent.
  KbaSaveRegIntW(L"Windows\\Minimised", L"ShowState", SW_SHOWMINIMIZED, 0);
  // The query knows no window, so it answers as for a top-level one.
  EXPECT_EQ(KbaGetRegWndState(L"Windows\\Minimised"), static_cast<UINT>(SW_MAXIMIZE));
  const HWND top = MakeWindow();
  // Both windows load the same key, so being a child is what makes the difference in the state
  // they get.
  const HWND child = MakeWindow(top);
  KbaLoadRegWnd(L"Windows\\Minimised", top);
  KbaLoadRegWnd(L"Windows\\Minimised", child);
  EXPECT_EQ(PlacementOf(top).showCmd, static_cast<UINT>(SW_MAXIMIZE));
  EXPECT_EQ(PlacementOf(child).showCmd, static_cast<UINT>(SW_SHOWMINIMIZED));
  // A null window must be tolerated; the check is that the call returns.
  KbaLoadRegWnd(L"Windows\\Minimised", nullptr);
  // Destroying a window destroys its children too, so the child needs no call of its own.
  DestroyWindow(top);
}
