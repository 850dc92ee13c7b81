// SPDX-License-Identifier: GPL-3.0-or-later
// The position dialog without a map: a run answers as cancelled and hands back the position
// its caller gave, axis by axis, hemisphere flags included.
#include "klu/gps/gps_from_map_dialog.h"

#include <gtest/gtest.h>

#include "platform/ui/dialog.h"

namespace {

struct Axis {
  double degrees, minutes, seconds;
  int hemisphere;
  bool operator==(const Axis&) const = default;
};

TEST(GpsFromMapDialog, ARunIsCancelledAndTheGivenPositionComesBack) {
  const struct {
    Axis latitude, longitude;
  } rows[] = {
      {{50, 5, 11.325, 0}, {14, 24, 42.014, 0}},
      {{33, 52, 0, 1}, {70, 30, 0.5, 1}},
      {{0, 0, 0, 0}, {179, 59, 59.999, 1}},
  };
  CWnd parent;
  for (const auto& row : rows) {
    CGPSGetFromMapDlg dialog(&parent);
    dialog.SetLatitude(row.latitude.degrees, row.latitude.minutes, row.latitude.seconds, row.latitude.hemisphere);
    dialog.SetLongitude(row.longitude.degrees, row.longitude.minutes, row.longitude.seconds, row.longitude.hemisphere);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.Parent(), &parent);
    Axis latitude{-1, -1, -1, -1}, longitude{-1, -1, -1, -1};
    dialog.GetLatitude(&latitude.degrees, &latitude.minutes, &latitude.seconds, &latitude.hemisphere);
    dialog.GetLongitude(&longitude.degrees, &longitude.minutes, &longitude.seconds, &longitude.hemisphere);
    EXPECT_EQ(latitude, row.latitude);
    EXPECT_EQ(longitude, row.longitude);
  }
}

}  // namespace
