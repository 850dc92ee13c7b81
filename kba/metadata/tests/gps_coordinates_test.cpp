// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/metadata/gps_coordinates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Checks the conversions between the three forms of a GPS coordinate: EXIF rationals with a
// reference letter, signed decimal degrees and XMP text. Coordinate builds the rational form in
// the order degrees, minutes, seconds, each as numerator and denominator. The tables pair inputs
// with exact results, and most of the unusual rows concern rounding that carries into the next
// larger unit, zero denominators or malformed text.
GPSCoordinate Coordinate(uint32_t dn, uint32_t dd, uint32_t mn, uint32_t md, uint32_t sn, uint32_t sd, char reference) {
  return {dn, dd, mn, md, sn, sd, static_cast<uint32_t>(reference)};
}

TEST(GpsCoordinates, DegreesMinutesAndSecondsBecomeSignedDecimalDegrees) {
  // 48 + 51/60 + 30.6/3600 = 48.8585. S and W in either case, and the number 1, make it negative;
  // 0 counts as north or east.
  const struct {
    int hemisphere;
    double expected;
  } cases[] = {{'N', 48.8585}, {'E', 48.8585}, {0, 48.8585}, {'S', -48.8585}, {'W', -48.8585},
               {'s', -48.8585}, {'w', -48.8585}, {1, -48.8585}};
  for (const auto& c : cases)
    EXPECT_NEAR(GPSCoordinateToDegree(48.0, 51.0, 30.6, c.hemisphere), c.expected, 1e-12) << c.hemisphere;

  // Minutes may carry the fraction: 5166/100 is 51.66 minutes, with no seconds.
  const GPSCoordinate south = Coordinate(33, 1, 5166, 100, 0, 1, 'S');
  EXPECT_NEAR(GPSCoordinateToDegree(&south), -(33 + 51.66 / 60), 1e-12);
  // A part with a zero denominator counts as 0 instead of being divided, so only the 12 degrees
  // remain.
  const GPSCoordinate zero_denominators = Coordinate(12, 1, 30, 0, 7, 0, 'E');
  EXPECT_DOUBLE_EQ(GPSCoordinateToDegree(&zero_denominators), 12.0);
  EXPECT_EQ(GPSCoordinateToDegree(nullptr), 0.0);
}

TEST(GpsCoordinates, DecimalDegreesSplitIntoWholePartsSecondsAndALetter) {
  // Axis 0 is latitude with N or S, axis 1 longitude with E or W. The sign moves into the letter:
  // for -122.4194, 0.4194 * 60 = 25.164 minutes and 0.164 * 60 = 9.84 seconds, W.
  const struct {
    double value;
    int axis;
    double degrees, minutes, seconds;
    char letter;
  } cases[] = {
      {48.8585, 0, 48, 51, 30.6, 'N'},
      {-48.8585, 0, 48, 51, 30.6, 'S'},
      {2.2945, 1, 2, 17, 40.2, 'E'},
      {-122.4194, 1, 122, 25, 9.84, 'W'},
      {1.0 / 3.0, 0, 0, 20, 0, 'N'},            // 19' 59.99999...": carried into a whole minute
      {10.999999999999, 1, 11, 0, 0, 'E'},      // carried through minutes into degrees
      {-0.00000000001, 0, 0, 0, 0, 'N'},        // rounds to zero, which has no southern side
      {NAN, 1, 0, 0, 0, 'E'},
  };
  for (const auto& c : cases) {
    // Starting values that no case expects, so an output left unwritten fails the comparison.
    double degrees = -1, minutes = -1, seconds = -1;
    char letter = 0;
    DegreeToGPSCoordinate(c.value, c.axis, &degrees, &minutes, &seconds, &letter);
    EXPECT_EQ(degrees, c.degrees) << c.value;
    EXPECT_EQ(minutes, c.minutes) << c.value;
    EXPECT_NEAR(seconds, c.seconds, 1e-6) << c.value;
    EXPECT_LT(seconds, 60.0);
    EXPECT_EQ(letter, c.letter) << c.value;
  }
  DegreeToGPSCoordinate(5.5, 0, nullptr, nullptr, nullptr, nullptr);  // null outputs are skipped
}

TEST(GpsCoordinates, NormalizingRewritesTheRationalsInEitherForm) {
  // Form 0 gives whole minutes and seconds in thousandths; form 1 gives minutes in
  // hundred-thousandths and seconds of 0/1. For 48.8585 degrees that is 51 and 30600/1000, or
  // 5151000/100000.
  const struct {
    GPSCoordinate in;
    int form;
    GPSCoordinate out;
  } cases[] = {
      // Decimal degrees only, as some writers store them.
      {Coordinate(488585, 10000, 0, 1, 0, 1, 'N'), 0, Coordinate(48, 1, 51, 1, 30600, 1000, 'N')},
      {Coordinate(488585, 10000, 0, 1, 0, 1, 'N'), 1, Coordinate(48, 1, 5151000, 100000, 0, 1, 'N')},
      // Seconds of 59.9996 round up to a whole minute, and the minute to a whole degree.
      {Coordinate(7, 1, 59, 1, 599996, 10000, 'W'), 0, Coordinate(8, 1, 0, 1, 0, 1000, 'W')},
      // Minutes over 60 and a zero denominator.
      {Coordinate(1, 1, 90, 1, 5, 0, 'S'), 0, Coordinate(2, 1, 30, 1, 0, 1000, 'S')},
      {Coordinate(33, 1, 51, 1, 396, 10, 'S'), 1, Coordinate(33, 1, 5166000, 100000, 0, 1, 'S')},
  };
  for (const auto& c : cases) {
    GPSCoordinate value = c.in;
    ASSERT_EQ(KimNormalizeGPSCoordinate(&value, c.form), 1);
    // Compares the numbers themselves, so an equal value over another denominator would fail.
    EXPECT_EQ(std::memcmp(&value, &c.out, sizeof value), 0)
        << value.degrees_numerator << "/" << value.degrees_denominator << " " << value.minutes_numerator << "/"
        << value.minutes_denominator << " " << value.seconds_numerator << "/" << value.seconds_denominator;
  }
  // An unknown form returns 0 and leaves the coordinate as it was.
  GPSCoordinate untouched = Coordinate(1, 1, 2, 1, 3, 1, 'N');
  EXPECT_EQ(KimNormalizeGPSCoordinate(&untouched, 2), 0);
  EXPECT_EQ(untouched.minutes_numerator, 2u);
  EXPECT_EQ(KimNormalizeGPSCoordinate(nullptr, 0), 0);
}

TEST(GpsCoordinates, XmpTextsReadAndWriteBothForms) {
  const struct {
    const char* text;
    GPSCoordinate expected;
  } cases[] = {
      {"48,51.51N", Coordinate(48, 1, 5151, 100, 0, 1, 'N')},
      {"122,25,9.84W", Coordinate(122, 1, 25, 1, 984, 100, 'W')},
      {"0,0S", Coordinate(0, 1, 0, 1, 0, 1, 'S')},
  };
  // Decimals become a power of ten as denominator: 51.51 reads as 5151/100 and 9.84 as 984/100.
  // Seconds that are not given read as 0/1.
  for (const auto& c : cases) {
    GPSCoordinate value{};
    ASSERT_TRUE(KimGPSCoordinateFromXmp(c.text, value)) << c.text;
    EXPECT_EQ(std::memcmp(&value, &c.expected, sizeof value), 0) << c.text;
  }
  GPSCoordinate value{};
  // In turn: no minutes, no letter, an unknown letter, a sign, a stray character in the degrees,
  // and a fraction for the seconds.
  for (const char* bad : {"", "48N", "48,51.5", "48,51.5X", "-48,51N", "4a,51N", "48,51,1/2N"})
    EXPECT_FALSE(KimGPSCoordinateFromXmp(bad, value)) << bad;

  // Seconds are folded into the minutes: 30.6 / 60 = 0.51, hence 51.51. Whole minutes are written
  // without decimals, and a coordinate without a reference letter gives an empty text.
  EXPECT_EQ(KimGPSCoordinateToXmp(Coordinate(48, 1, 51, 1, 306, 10, 'N')), "48,51.51N");
  EXPECT_EQ(KimGPSCoordinateToXmp(Coordinate(122, 1, 25, 1, 0, 1, 'W')), "122,25W");
  EXPECT_EQ(KimGPSCoordinateToXmp(Coordinate(1, 1, 0, 1, 0, 1, 0)), "");
}

}  // namespace
