// SPDX-License-Identifier: GPL-3.0-or-later
// Positions typed, pasted or reported by maps, read as the GPS dialogs read them.
#include "klu/gps/position_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// "d m s H, d m s H | altitude" with three decimals of the seconds.
std::string PositionString(const TrackPosition& p) {
  char text[160];
  // %g prints whole degrees and minutes without decimals yet keeps a fraction such as 12.5, while
  // the fixed three decimals hide rounding noise in the seconds.
  std::snprintf(text, sizeof text, "%g %g %.3f %c, %g %g %.3f %c | %g", p.latitude_degrees, p.latitude_minutes,
                p.latitude_seconds, p.latitude_hemisphere ? 'S' : 'N', p.longitude_degrees, p.longitude_minutes,
                p.longitude_seconds, p.longitude_hemisphere ? 'W' : 'E', p.altitude);
  return text;
}

TEST(PositionText, TextsOfPeopleAndMaps) {
  // Document and kml are left open here; each case that uses this head closes them itself.
  const std::string kml_document =
      "<?xml version=\"1.0\"?><kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document><name>x</name>";
  struct Case {
    std::string text;
    const char* position;
  };
  // The preset altitude 7 survives plain text, even with a third number. KML lists longitude
  // first: -0.125,51.5,35 is 51 30 N and 0.125 * 60 = 7.5 minutes, so 0 7 30 W, at altitude 35; a
  // point without altitude sets 0. A single number serves as both coordinates, and in "50,08" the
  // comma parts degrees from minutes. Broken markup is still read as text.
  const Case cases[] = {
      {"50\xC2\xB0 5' 3.5\" N, 14\xC2\xB0 25' 10.25\" E", "50 5 3.500 N, 14 25 10.250 E | 7"},
      {"50 5 3.5 S 14 25 10.25 W", "50 5 3.500 S, 14 25 10.250 W | 7"},
      {"-33.75 151.25", "33 45 0.000 S, 151 15 0.000 E | 7"},
      {"Loc: (50.5, 14.25)", "50 30 0.000 N, 14 15 0.000 E | 7"},
      {"50.5 14.25 300", "50 30 0.000 N, 14 15 0.000 E | 7"},
      {"12.5", "12.5 0 0.000 N, 12.5 0 0.000 E | 7"},
      {"50,08 14,42", "50 8 0.000 N, 14 42 0.000 E | 7"},
      {"S 50.5 W 14.25", "50 30 0.000 S, 14 15 0.000 W | 7"},
      {"no numbers here", "0 0 0.000 N, 0 0 0.000 E | 7"},
      {(kml_document + "<Placemark><Point><coordinates>-0.125,51.5,35</coordinates></Point></Placemark>"
                       "</Document></kml>"),
       "51 30 0.000 N, 0 7 30.000 W | 35"},
      {(kml_document + "<Folder><Placemark><Point><coordinates> 14.25,-50.5</coordinates></Point></Placemark>"
                       "</Folder></Document></kml>"),
       "50 30 0.000 S, 14 15 0.000 E | 0"},
      {kml_document + "</Document></kml>", "0 0 0.000 N, 0 0 0.000 E | 7"},
      {"<b>50.5 14.25</b", "50 30 0.000 N, 14 15 0.000 E | 7"},
  };
  for (const Case& c : cases) {
    // A position that the text replaces.
    TrackPosition position{1, 2, 3, 4, 5, 6, 1, 1, 7};
    ParsePositionText(c.text.c_str(), position);
    EXPECT_EQ(PositionString(position), c.position) << c.text;
  }
  // Null text leaves every field alone, unlike text without numbers, which sets both coordinates
  // to 0.
  TrackPosition untouched{1, 2, 3, 4, 5, 6, 1, 1, 7};
  ParsePositionText(nullptr, untouched);
  EXPECT_EQ(PositionString(untouched), "1 2 3.000 S, 4 5 6.000 W | 7");
  // KML that breaks off before its end yields no point.
  EXPECT_FALSE(ParseKmlPoint("<kml><Document>", untouched));
}

}  // namespace
