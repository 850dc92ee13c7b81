// SPDX-License-Identifier: GPL-3.0-or-later
// Positions handed over by a globe viewer as KML placemarks: copied texts, saved files and the
// clipboard, with the malformed and hostile texts that must leave the position untouched.
#include "klu/gps/globe_position.h"
#include "klu/gps/position_clipboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "klu/gps/tests/clipboard_text.h"
#include "platform/ui/clipboard.h"
#include "platform/win/global_memory.h"

namespace fs = std::filesystem;

namespace {

std::string Kml(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\">" + body +
         "</kml>";
}

std::string Placemark(const std::string& coordinates) {
  return Kml("<Placemark><name>Spot</name><Point><coordinates>" + coordinates + "</coordinates></Point></Placemark>");
}

// What a viewer copies: the placemark in a document, with the view it was seen from.
const std::string kCopied = Kml(
    "<Document><name>KmlFile</name><Folder><Placemark><name>Harbour</name>"
    "<LookAt><longitude>151.0</longitude><latitude>-33.0</latitude><range>900</range></LookAt>"
    "<Point><coordinates>151.2153,-33.8568,12.5</coordinates></Point></Placemark></Folder></Document>");

void ExpectPoint(const GlobePoint& point, double latitude, double longitude, double altitude) {
  EXPECT_DOUBLE_EQ(point.latitude, latitude);
  EXPECT_DOUBLE_EQ(point.longitude, longitude);
  EXPECT_DOUBLE_EQ(point.altitude, altitude);
}

struct Good {
  const char* name;
  std::string kml;
  double latitude, longitude, altitude;
};

TEST(GlobePosition, PlacemarksGiveTheirPointOrTheirView) {
  const Good cases[] = {
      {"copied from a folder", kCopied, -33.8568, 151.2153, 12.5},
      {"without altitude", Placemark("\n  -0.5,51.25\n"), 51.25, -0.5, 0},
      {"the edges of the earth", Placemark("-180,90,-10"), 90, -180, -10},
      {"only a view", Kml("<Placemark><LookAt><longitude>2.35</longitude><latitude>48.85</latitude>"
                          "<altitude>300</altitude></LookAt></Placemark>"),
       48.85, 2.35, 0},
  };
  for (const Good& c : cases) {
    GlobePoint point{1, 2, 3};
    EXPECT_TRUE(ReadGlobePlacemark(c.kml, point)) << c.name;
    ExpectPoint(point, c.latitude, c.longitude, c.altitude);
  }
}

std::string Nested(int depth) {
  std::string open, close;
  for (int i = 0; i < depth; ++i) {
    open += "<Folder>";
    close += "</Folder>";
  }
  return Kml(open + "<Placemark><Point><coordinates>1,2</coordinates></Point></Placemark>" + close);
}

TEST(GlobePosition, MalformedTextsLeaveThePointUntouched) {
  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""},
      {"not XML", "151.2,-33.8"},
      {"unclosed", "<kml><Placemark><Point><coordinates>1,2</coordinates></Point>"},
      {"another root", "<gpx><Placemark><Point><coordinates>1,2</coordinates></Point></Placemark></gpx>"},
      {"no placemark", Kml("<Document><name>x</name></Document>")},
      {"a point without coordinates", Kml("<Placemark><Point/></Placemark>")},
      {"one number", Placemark("151.2")},
      {"words", Placemark("east,south")},
      {"two points", Placemark("1,2,0 3,4,0")},
      {"trailing text", Placemark("1,2,3x")},
      {"a comma and nothing", Placemark("1,2,")},
      {"latitude beyond the pole", Placemark("10,90.0001")},
      {"longitude beyond the date line", Placemark("180.5,10")},
      {"not a number", Placemark("nan,10")},
      {"infinite", Placemark("1e400,10")},
      {"an altitude the photo cannot hold", Placemark("1,2,5e6")},
      {"a bad point over a good view", Kml("<Placemark><LookAt><longitude>1</longitude><latitude>2</latitude>"
                                           "</LookAt><Point><coordinates>x</coordinates></Point></Placemark>")},
      {"a view without latitude", Kml("<Placemark><LookAt><longitude>1</longitude></LookAt></Placemark>")},
      {"a view off the earth", Kml("<Placemark><LookAt><longitude>1</longitude><latitude>-95</latitude>"
                                   "</LookAt></Placemark>")},
      {"entities declared", "<!DOCTYPE kml [<!ENTITY a \"1,2\">]>" + Placemark("&a;")},
      {"nested beyond reach", Nested(20)},
  };
  for (const auto& [name, kml] : cases) {
    GlobePoint point{1, 2, 3};
    EXPECT_FALSE(ReadGlobePlacemark(kml, point)) << name;
    ExpectPoint(point, 1, 2, 3);
  }
  GlobePoint point{};
  EXPECT_TRUE(ReadGlobePlacemark(Nested(10), point));
}

TEST(GlobePosition, FilesAreReadBackAndOversizedOnesRefused) {
  const fs::path folder = fs::temp_directory_path() / ("globe_position_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const fs::path saved = folder / "placemark.kml", large = folder / "large.kml";
  std::ofstream(saved, std::ios::binary) << kCopied;
  std::ofstream(large, std::ios::binary) << kCopied << std::string(1 << 20, '\n');
  GlobePoint point{1, 2, 3};
  EXPECT_FALSE(ReadGlobePlacemarkFile(large.wstring().c_str(), point));
  EXPECT_FALSE(ReadGlobePlacemarkFile((folder / "missing.kml").wstring().c_str(), point));
  EXPECT_FALSE(ReadGlobePlacemarkFile(nullptr, point));
  ExpectPoint(point, 1, 2, 3);
  EXPECT_TRUE(ReadGlobePlacemarkFile(saved.wstring().c_str(), point));
  ExpectPoint(point, -33.8568, 151.2153, 12.5);
  fs::remove_all(folder);
}

TEST(GlobePosition, TheClipboardsPlacemarkIsRead) {
  PutClipboardText(kCopied);
  GlobePoint point{1, 2, 3};
  EXPECT_TRUE(PasteGlobePlacemark(nullptr, point));
  ExpectPoint(point, -33.8568, 151.2153, 12.5);
  PutClipboardText("-33.75 151.25");
  point = {1, 2, 3};
  EXPECT_FALSE(PasteGlobePlacemark(nullptr, point));
  ExpectPoint(point, 1, 2, 3);
  PutClipboardText(kCopied.substr(0, kCopied.size() - 6) + std::string(16384, ' ') + "</kml>");
  EXPECT_FALSE(PasteGlobePlacemark(nullptr, point));
}

TEST(GlobePosition, CoordinatesAndAltitudeAsThePhotoStoresThem) {
  const GPSCoordinate west = GlobeCoordinate(-0.5, 'E', 'W');
  EXPECT_EQ(west.degrees_numerator, 5'000'000u);
  EXPECT_EQ(west.degrees_denominator, 10'000'000u);
  EXPECT_EQ(west.minutes_numerator, 0u);
  EXPECT_EQ(west.minutes_denominator, 1u);
  EXPECT_EQ(west.seconds_numerator, 0u);
  EXPECT_EQ(west.seconds_denominator, 1u);
  EXPECT_EQ(west.reference, static_cast<uint32_t>('W'));
  const GPSCoordinate north = GlobeCoordinate(33.85681234, 'N', 'S');
  EXPECT_EQ(north.degrees_numerator, 338'568'123u);
  EXPECT_EQ(north.reference, static_cast<uint32_t>('N'));
  uint32_t numerator = 0, denominator = 0;
  GlobeAltitude(12.3456, numerator, denominator);
  EXPECT_EQ(numerator, 12'346u);
  EXPECT_EQ(denominator, 1000u);
}

}  // namespace
