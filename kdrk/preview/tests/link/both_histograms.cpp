// SPDX-License-Identifier: GPL-3.0-or-later
// The converter's histogram window and the main application's window of the same class name
// linked into one program: this links only while each is its own class, and each keeps its own
// sizes (the main application's has an extra-large size, the converter's draws any size other
// than small as large).
#include <gtest/gtest.h>

#include "kdrk/preview/histogram_wnd.h"
#include "klu/controls/ext_histogram_wnd.h"

namespace {

TEST(BothHistogramWindows, LinkAsTwoClassesWithTheirOwnSizes) {
  ::CExtHistogramWnd application;
  application.SetDisplayOptions(1, 2, FALSE, TRUE);
  EXPECT_EQ(application.GetPictureSize().cx, 512);
  kdrk::CExtHistogramWnd converter;
  converter.SetOptions(1, 2, FALSE, TRUE);
  EXPECT_EQ(converter.GetWindowSize().cx, 262);
}

}  // namespace
