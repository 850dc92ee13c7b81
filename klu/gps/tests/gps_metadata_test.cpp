// SPDX-License-Identifier: GPL-3.0-or-later
// Positions written into photos and removed from them, read back by exiftool and exiv2; the
// removal is checked to change no other tag.
#include "klu/gps/gps_metadata.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "kba/kim_codecs.h"
#include "kba/kim_image_ref.h"
#include "kba/kim_loading.h"
#include "klu/filters/save_image_as.h"
#include "platform/win/text.h"
#include "tests/support/photo_tools.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

std::wstring Wide(const fs::path& path) { return kp::Utf8ToWide(path.string()); }

// A failing tool is reported with its error text but does not end the test: the output so far is
// returned, and the caller's own comparison still runs.
std::string ToolOutput(const char* program, const std::vector<std::string>& args) {
  const auto run = kelvo::test::RunProgram(program, args);
  EXPECT_EQ(run.exit_code, 0) << program << ": " << run.err;
  return run.out;
}

// exiftool's numeric GPS values, one "tag=value" per line.
std::string NumericGps(const fs::path& file) {
  // The three -s options leave bare values without tag names, and -f prints "-" for an absent tag.
  // The output is thus six lines in the order asked for, and the tests compare it whole. Latitude,
  // longitude and altitude come back signed, so south, west and below the sea are negative.
  return ToolOutput("/usr/bin/exiftool", {"-n", "-s", "-s", "-s", "-f", "-GPSLatitude", "-GPSLongitude", "-GPSAltitude",
                                   "-GPSLatitudeRef", "-GPSLongitudeRef", "-GPSAltitudeRef", file.string()});
}

// Every tag exiftool reads with its group, but those of the file system and the name of the
// last XMP writer, which every writer of XMP puts in.
std::vector<std::string> TaggedLines(const fs::path& file) {
  // With -a duplicate tags are kept, and -G1 puts the specific group in front, so the same tag in
  // two groups gives two distinct lines.
  std::istringstream lines(ToolOutput("/usr/bin/exiftool", {"-a", "-G1", "-s", "-n", file.string()}));
  std::vector<std::string> kept;
  for (std::string line; std::getline(lines, line);) {
    // These groups describe the file on disk and the tool's own run, such as size and modification
    // time, which differ after a rewrite even when the metadata is the same.
    if (line.rfind("[System]", 0) == 0 || line.rfind("[ExifTool]", 0) == 0) continue;
    if (line.find(" XMPToolkit ") != std::string::npos) continue;
    kept.push_back(line);
  }
  return kept;
}

// Takes each hemisphere flag next to its own coordinate and reorders them: the aggregate wants
// both coordinates first, then south, west and altitude. A nonzero flag means south or west.
TrackPosition Position(float lat_d, float lat_m, float lat_s, int south, float lon_d, float lon_m, float lon_s,
                       int west, float altitude) {
  return TrackPosition{lat_d, lat_m, lat_s, lon_d, lon_m, lon_s, south, west, altitude};
}

// Writes the position into the photo through the metadata-only save.
void WriteToFile(const fs::path& file, const TrackPosition& position, bool altitude_known) {
  const KimImageRef image(KimLoadImageFromFileW(Wide(file).c_str(), 0, 0, KIMLOAD_METADATA, nullptr, nullptr, nullptr));
  // A failed ASSERT leaves only this helper, so the calling test goes on and its read-back checks
  // fail as well.
  ASSERT_TRUE(image);
  ASSERT_NE(WritePositionToImage(image.Get(), position, altitude_known), 0);
  int flags = kSaveMetadataOnly;
  ASSERT_EQ(SaveImageToOriginalFile(image.Get(), Wide(file).c_str(), nullptr, nullptr, &flags, nullptr), 1);
}

TEST(GpsMetadata, WrittenPositionsReadBackByTwoTools) {
  struct Case {
    const char* name;
    TrackPosition position;
    bool altitude_known;
    const char* exiftool;  // lat, lon, alt, refs
    const char* exiv2_latitude;  // the stored rationals
  };
  // Degrees are stored in units of 1/100000, minutes and seconds in 1/1000. The first latitude
  // reads back as 50 + 5/60 + 3.5/3600 = 50.0843055... In the second case 0.0004 seconds round to
  // 0, leaving exactly 151.25. In the third 59.9996 seconds become 60000/1000 and are not carried
  // into the minutes, so the longitude is 60/3600 = 0.01666...
  const Case cases[] = {
      {"north east with altitude", Position(50, 5, 3.5f, 0, 14, 25, 10.25f, 0, 250.5f), true,
       "50.0843055555556\n14.4195138888889\n250.5\nN\nE\n0\n", "5000000/100000 5000/1000 3500/1000"},
      {"south west below the sea", Position(33, 45, 0, 1, 151, 15, 0.0004f, 1, -12.25f), true,
       "-33.75\n-151.25\n-12.25\nS\nW\n1\n", "3300000/100000 45000/1000 0/1000"},
      {"an unknown altitude removes the old one", Position(0, 7, 30, 0, 0, 0, 59.9996f, 1, 99), false,
       "0.125\n-0.0166666666666667\n-\nN\nW\n-\n", "0/100000 7000/1000 30000/1000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = kelvo::test::MakeTempDir("write") / "photo.jpg";
    // The photo starts with an altitude of 1000, so a stale value would show: the known altitudes
    // must replace it, and the unknown one must remove both it and its reference, without storing
    // the 99 passed along.
    MakeTaggedPhoto(file, {"-GPSAltitude=1000", "-GPSAltitudeRef=0", "-Artist=Kim"});
    WriteToFile(file, c.position, c.altitude_known);
    EXPECT_EQ(NumericGps(file), c.exiftool);
    // The pattern also matches GPSLatitudeRef, so the rationals are searched for within the output
    // instead of compared with all of it.
    const std::string exiv2 = ToolOutput("/usr/bin/exiv2", {"-pv", "-g", "GPSLatitude", file.string()});
    EXPECT_NE(exiv2.find(c.exiv2_latitude), std::string::npos) << exiv2;
    EXPECT_EQ(ExifValue(file, "Artist"), "Kim");
  }
}

TEST(GpsMetadata, PositionsRoundToTheStoredPrecision) {
  const KimImageRef image(KimCreateImageEx(1, 1, 24, 1, 1));
  ASSERT_TRUE(image);
  // Each part meets one rounding rule: 49.123456 * 100000 = 4912345.6 rounds to 4912346, and
  // 1.0625 * 1000 = 1062.5 is exact in a float, so it tells half away from zero (1063) from half
  // to even (1062).
  ASSERT_NE(WritePositionToImage(image.Get(), Position(49.123456f, 59.99951f, 1.0625f, 0, 1e30f, -3, 0, 0, 0), true),
            0);
  GPSCoordinate latitude{}, longitude{};
  InfoItemDetails details{};
  details.id = 83;
  details.size = sizeof latitude;
  ASSERT_NE(KimInfoGetDataValue(image.Get(), &latitude, &details), 0);
  EXPECT_EQ(latitude.degrees_numerator, 4912346u);
  EXPECT_EQ(latitude.degrees_denominator, 100000u);
  EXPECT_EQ(latitude.minutes_numerator, 60000u) << "59.99951 rounds up to 60.000";
  EXPECT_EQ(latitude.seconds_numerator, 1063u) << "half away from zero";
  EXPECT_EQ(latitude.reference, static_cast<uint32_t>('N'));
  // Cleared so that nothing the first query left in the struct reaches the second.
  details = InfoItemDetails{};
  details.id = 82;
  details.size = sizeof longitude;
  ASSERT_NE(KimInfoGetDataValue(image.Get(), &longitude, &details), 0);
  EXPECT_EQ(longitude.degrees_numerator, UINT32_MAX) << "a huge value is held at the end, not wrapped";
  EXPECT_EQ(longitude.minutes_numerator, 0u) << "a negative value is held at zero";
  EXPECT_EQ(WritePositionToImage(0, Position(1, 2, 3, 0, 4, 5, 6, 0, 7), true), 0);
}

TEST(GpsMetadata, RemovalTakesOnlyThePositionAway) {
  const fs::path file = kelvo::test::MakeTempDir("remove") / "photo.jpg";
  // Exif, XMP and IPTC tags are all present, so losing a whole block of metadata would be noticed.
  // GPSVersionID lies among the GPS tags but holds no position, and it has to survive.
  MakeTaggedPhoto(file, {"-GPSLatitude=50.5", "-GPSLatitudeRef=N", "-GPSLongitude=14.25", "-GPSLongitudeRef=W",
                         "-GPSAltitude=300", "-GPSAltitudeRef=0", "-GPSVersionID=2.3.0.0", "-Artist=Kim",
                         "-Make=Maker", "-XMP-dc:Title=Bridge", "-IPTC:Keywords=river", "-DateTimeOriginal=2024:05:01 10:00:00"});
  const std::vector<std::string> before = TaggedLines(file);
  ASSERT_EQ(RemoveGpsFromFile(Wide(file).c_str()), TRUE);
  EXPECT_EQ(NumericGps(file), "-\n-\n-\n-\n-\n-\n");
  // Run without ToolOutput because the exit code is not checked here; only the absence of the
  // names counts.
  const std::string exiv2 = kelvo::test::RunProgram("/usr/bin/exiv2", {"-pa", "-g", "GPS", file.string()}).out;
  EXPECT_EQ(exiv2.find("GPSLatitude"), std::string::npos) << exiv2;
  EXPECT_EQ(exiv2.find("GPSLongitude"), std::string::npos) << exiv2;
  EXPECT_EQ(exiv2.find("GPSAltitude"), std::string::npos) << exiv2;
  const std::vector<std::string> after = TaggedLines(file);
  // Compares whole lines regardless of order, so a tag whose value changed shows up as missing in
  // both directions.
  const auto missing = [](const std::vector<std::string>& from, const std::vector<std::string>& in) {
    std::string lines;
    for (const std::string& line : from) {
      if (std::find(in.begin(), in.end(), line) == in.end()) lines += line + "\n";
    }
    return lines;
  };
  EXPECT_EQ(missing(after, before), "") << "tags that the removal added or changed";
  std::vector<std::string> others;
  for (const std::string& line : before) {
    // The names are matched as prefixes, which takes in the Ref tags too. GPSPosition is a value
    // exiftool derives from latitude and longitude, so it vanishes with them.
    const bool position = line.find(" GPSLatitude") != std::string::npos ||
                          line.find(" GPSLongitude") != std::string::npos ||
                          line.find(" GPSAltitude") != std::string::npos || line.find(" GPSPosition") != std::string::npos;
    if (!position) others.push_back(line);
  }
  EXPECT_EQ(missing(others, after), "") << "tags besides the position that the removal took away";
  EXPECT_NE(missing(before, after), "") << "the position was taken away";
}

TEST(GpsMetadata, APhotoWithoutPositionIsNotRewritten) {
  const fs::path file = kelvo::test::MakeTempDir("untouched") / "photo.jpg";
  MakeTaggedPhoto(file, {"-Artist=Kim"});
  // Access and modification time are set far in the past, so even a rewrite with identical bytes
  // would move the modification time and be caught.
  struct timespec times[2] = {{1000000, 0}, {1000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  const std::string bytes = kelvo::test::ReadFileBytes(file);
  // Having nothing to remove counts as success.
  EXPECT_EQ(RemoveGpsFromFile(Wide(file).c_str()), TRUE);
  EXPECT_EQ(kelvo::test::ReadFileBytes(file), bytes);
  struct stat status {};
  ASSERT_EQ(stat(file.c_str(), &status), 0);
  EXPECT_EQ(status.st_mtime, 1000000);
}

TEST(GpsMetadata, RemovalFailsWhereNothingCanBeRemoved) {
  const fs::path dir = kelvo::test::MakeTempDir("refused");
  const fs::path png = dir / "photo.png", broken = dir / "broken.jpg";
  // A valid PNG, so the refusal comes from its format and not from damage.
  ToolOutput("/usr/local/bin/convert", {"-size", "8x8", "xc:red", png.string()});
  kelvo::test::WriteFileBytes(broken, "not a picture at all");
  EXPECT_EQ(RemoveGpsFromFile(nullptr), FALSE);
  EXPECT_EQ(RemoveGpsFromFile(Wide(png).c_str()), FALSE) << "a format that the command does not handle";
  EXPECT_EQ(RemoveGpsFromFile(Wide(broken).c_str()), FALSE) << "a file that does not load";
  EXPECT_EQ(RemoveGpsFromFile(Wide(dir / "gone.jpg").c_str()), FALSE) << "a file that is gone";
}

}  // namespace
