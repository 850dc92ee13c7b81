// SPDX-License-Identifier: GPL-3.0-or-later
// The library's own entry points against its objects: the counted theme starts, the colour
// settings, the application name and the media context.
#include <gtest/gtest.h>

#include "kbadlgs/library.h"
#include "kbadlgs/library/library_object.h"
#include "klu/controls/theme/theme_manager.h"

namespace {

TEST(LibraryEntryPoints, TheThemeIsFreedOnlyByTheLastOfItsStarts) {
  ASSERT_NE(KBADlgsInitTheme(2, 1), 0);
  ASSERT_NE(KBADlgsInitTheme(-1, -1), 0);  // keeps the values of the first start
  EXPECT_EQ(theThemeManager.GetScheme(TRUE), 2);
  EXPECT_EQ(theThemeManager.GetToolBarBackground(), 1);
  KBADlgsDestroyTheme();
  EXPECT_TRUE(theThemeManager.IconsLoaded());
  EXPECT_NE(theThemeManager.GetDialogFont(), nullptr);
  KBADlgsDestroyTheme();
  EXPECT_FALSE(theThemeManager.IconsLoaded());
  EXPECT_EQ(theThemeManager.GetDialogFont(), nullptr);
}

TEST(LibraryEntryPoints, ColourThemeTakesBothValues) {
  KBADlgsSetColorTheme(3, 0);
  EXPECT_EQ(theThemeManager.GetScheme(TRUE), 3);
  EXPECT_EQ(theThemeManager.GetToolBarBackground(), 0);
  KBADlgsSetColorTheme(1, -1);
  EXPECT_EQ(theThemeManager.GetToolBarBackground(), -1);
}

TEST(LibraryEntryPoints, AppNameIsReplacedOnlyByAName) {
  KbaDlgsSetAppName(L"Kelvo");
  KbaDlgsSetAppName(nullptr);
  EXPECT_EQ(CKBADlgsApp::Get().AppName(), L"Kelvo");
  KbaDlgsSetAppName(L"Kelvo Browser");
  EXPECT_EQ(CKBADlgsApp::Get().AppName(), L"Kelvo Browser");
}

TEST(LibraryEntryPoints, MediaContextIsKeptAsGiven) {
  auto* const context = reinterpret_cast<tagKdaContext*>(0x1000);
  OsdSetKdaContext(context);
  EXPECT_EQ(OsdGetKdaContext(), context);
  OsdSetKdaContext(nullptr);
  EXPECT_EQ(OsdGetKdaContext(), nullptr);
}

}  // namespace
