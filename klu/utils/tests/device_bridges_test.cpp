// SPDX-License-Identifier: GPL-3.0-or-later
// The bridges to devices and programs this system does not have: each answers as its own
// "not present" path says, so callers take their fallbacks.
#include <gtest/gtest.h>

#include "klu/utils/d3d_sprite_view.h"
#include "klu/utils/ozi_explorer_api.h"
#include "klu/utils/twain_helper.h"
#include "klu/utils/wintab_context.h"

namespace {

TEST(DeviceBridges, TheScannerHelperDoesNotStartAndEveryCallAnswersForNoWindow) {
  CTwainHelper helper;
  EXPECT_FALSE(helper.Start(reinterpret_cast<HWND>(0x10)));
  EXPECT_FALSE(helper.IsRunning());
  EXPECT_FALSE(helper.IsHelperWindowPresent());
  EXPECT_EQ(0, helper.QuerySourcesAvailable());
  EXPECT_EQ('\0', helper.GetSourceNames()[0]);
  EXPECT_EQ(-1, helper.Acquire(2, TRUE, TRUE));
  EXPECT_EQ(0, helper.IsReady());
}

TEST(DeviceBridges, WithoutATabletInterfaceNoContextOpens) {
  CWintabContext tablet;
  tablet.LoadWintab();
  EXPECT_FALSE(tablet.IsLoaded());
  EXPECT_EQ(-1, tablet.LastProximity());
  EXPECT_EQ(0, tablet.Open(reinterpret_cast<HWND>(0x10)));
  static int calls = 0;
  tablet.SetPacketCallback([](void*, const CWintabContext::Packet&) { ++calls; }, &calls);
  tablet.SetProximityEnterCallback([](void*) { ++calls; }, &calls);
  tablet.OnPacket(0, 0);
  tablet.OnProximity(0, 1);
  EXPECT_EQ(0, calls) << "nothing without the library";
  tablet.Close();
}

TEST(DeviceBridges, TheMappingProgramsLibraryIsAbsent) {
  EXPECT_EQ(-1, LoadOziExplorerApi());
  EXPECT_FALSE(IsOziExplorerApiLoaded());
  EXPECT_EQ(0, UnloadOziExplorerApi());
}

TEST(DeviceBridges, TheSpriteViewStaysInvalidAndDrawsNothing) {
  CD3DSpriteView view;
  view.CreateD3DSprite(reinterpret_cast<HWND>(0x10));
  EXPECT_FALSE(view.IsValid());
  EXPECT_EQ(nullptr, view.LockSurfaceBits(TRUE, 0));
  EXPECT_EQ(nullptr, view.GetSurfaceDC(TRUE));
  const float whole[4] = {0, 0, 100, 100};
  view.DrawZoomed(whole, TRUE, 255, 0);
  view.ReleaseSurfaceDC(TRUE);
  view.Release();
  EXPECT_FALSE(view.IsValid());
}

}  // namespace
