// SPDX-License-Identifier: GPL-3.0-or-later
// The web map pages as xmllint reads them: the script library's address with the key only where
// the key may go, the settings taken only as numbers and known map types, the key-needed page
// that loads nothing; the map server's address; the thinning of long tracks.
#include "klu/gps/map_pages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kba/registry.h"
#include "klu/tests/owned_dialog_test.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::RunProgram;

// Builds map pages from settings, writes each to a temporary HTML file and queries it by XPath, so
// the checks see what an HTML parser finds rather than the raw text. Most page tests fill the
// settings by hand; one saves registry values and lets ReadMapPageSettings turn them into settings
// before BuildMapPage runs. The tests of origins, server addresses and track thinning call plain
// functions with rows of input and expected result, so they need no fixture.
class MapPagesTest : public OwnedDialogTest {
 protected:
  MapPagesTest() : OwnedDialogTest("Software\\KelvoMapPagesTest", L"MapPagesOwner") {}
  // What xmllint's HTML reader finds at the path of the page.
  std::string Read(const std::wstring& page, const std::string& xpath) {
    const fs::path file = folder_ / "page.html";
    kelvo::test::WriteFileBytes(file, kp::WideToUtf8(page));
    // Only the output is kept. XPath's string() of a node that is not there is empty, and the
    // tests read an empty result as "absent".
    std::string out = RunProgram("/usr/bin/xmllint", {"--html", "--xpath", xpath, file.string()}).out;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
  const fs::path folder_ = kelvo::test::MakeTempDir("map_pages");
};

TEST_F(MapPagesTest, TheKeyGoesOnlyToSecureOrLoopbackScriptAddresses) {
  const struct {
    const wchar_t* address;
    bool allowed;
  } rows[] = {
      {L"https://maps.example.org", true},  {L"HTTPS://maps.example.org", true},
      {L"http://127.0.0.1:8080", true},     {L"http://localhost/", true},
      {L"http://[::1]:99", true},           {L"http://maps.example.org", false},
      {L"http://127.0.0.1.example.org", false}, {L"ftp://127.0.0.1", false},
      {L"https://", false},                 {L"", false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(KeyMayGoTo(row.address), row.allowed) << kp::WideToUtf8(row.address);
    MapPageSettings settings{row.address, L"k", L"ROADMAP", L"1", L"2"};
    const std::string source = Read(BuildMapPage(settings, true), "string(//script/@src)");
    EXPECT_EQ(!source.empty(), row.allowed) << kp::WideToUtf8(row.address);
  }
}

TEST_F(MapPagesTest, WithoutAKeyThePageSaysWhereToSetItAndLoadsNothing) {
  const std::wstring page = BuildMapPage({L"https://maps.example.org", L"", L"ROADMAP", L"1", L"2"}, true);
  EXPECT_EQ(Read(page, "count(//script)"), "0");
  EXPECT_NE(Read(page, "string(//body)").find("GoogleMapsKey"), std::string::npos);
  // The page with a map carries this title, so its absence shows that another page was built.
  EXPECT_EQ(Read(page, "string(//title)").find("KLU: Google Maps"), std::string::npos);
}

TEST_F(MapPagesTest, TheScriptAddressCarriesTheEncodedKeyAndThePagesDifferInClicksAndTracks) {
  // The key holds a space, an "&" that would end the parameter if left bare, and U+00E9, which
  // must go out as its two UTF-8 bytes, C3 A9.
  const MapPageSettings settings{L"http://127.0.0.1:81", L"a b&c\u00e9", L"SATELLITE", L"-33.5", L"151.25"};
  const std::wstring interactive = BuildMapPage(settings, true), view = BuildMapPage(settings, false);
  EXPECT_EQ(Read(interactive, "string(//script/@src)"),
            "http://127.0.0.1:81/maps/api/js?sensor=false&key=a%20b%26c%C3%A9");
  EXPECT_EQ(Read(interactive, "string(//title)"), "KLU: Google Maps");
  EXPECT_EQ(Read(view, "string(//title)"), "KLU: Google Maps");
  EXPECT_EQ(Read(interactive, "string(//div[@id='map_canvas']/@id)"), "map_canvas");
  EXPECT_EQ(Read(interactive, "string(//body/@onload)"), "initialize()");
  // The first script element loads the library by its address; the second, a sibling in the same
  // parent, holds the page's own code.
  const std::string script = Read(interactive, "string(//script[2])"), viewScript = Read(view, "string(//script[2])");
  EXPECT_NE(script.find("new google.maps.LatLng(-33.5,151.25)"), std::string::npos);
  EXPECT_NE(script.find("google.maps.MapTypeId.SATELLITE"), std::string::npos);
  for (const char* part : {"'Loc:'+", "function deleteTrack()", "function showTrack()", "strokeColor:\"#FF0000\""}) {
    EXPECT_NE(script.find(part), std::string::npos) << part;
    EXPECT_EQ(viewScript.find(part), std::string::npos) << part;
  }
  EXPECT_NE(viewScript.find("function replaceMarkers(lat,lon)"), std::string::npos);
}

TEST_F(MapPagesTest, SettingsReachThePageOnlyAsNumbersAndKnownMapTypes) {
  // Each value falls back by itself. In the second row the latitude is not wholly a number and
  // becomes 50.08966694, while the longitude 14 stays. Type names must match in case, so "terrain"
  // gives ROADMAP. The latitude 91 is out of range but -90, the limit, is kept; "nan" and 1e400,
  // too large for a double, give the default longitude.
  const struct {
    const wchar_t *type, *latitude, *longitude;
    const char *expectedType, *centre;
  } rows[] = {
      {L"HYBRID", L"48.5", L"-2.25", "HYBRID", "LatLng(48.5,-2.25)"},
      {L"ROADMAP;alert(1)", L"1);alert(1", L"14", "ROADMAP", "LatLng(50.08966694,14)"},
      {L"terrain", L"91", L"nan", "ROADMAP", "LatLng(50.08966694,14.3979917)"},
      {L"TERRAIN", L"-90", L"1e400", "TERRAIN", "LatLng(-90,14.3979917)"},
  };
  for (const auto& row : rows) {
    KbaSaveRegStringW(L"Preferences\\General", L"GoogleMapType", row.type, 0);
    KbaSaveRegStringW(L"Preferences\\General", L"GPSLatitude", row.latitude, 0);
    KbaSaveRegStringW(L"Preferences\\General", L"GPSLongitude", row.longitude, 0);
    KbaSaveRegStringW(L"Preferences\\General", L"GoogleMapsKey", L"k", 0);
    const std::string script = Read(BuildMapPage(ReadMapPageSettings(), true), "string(//script[2])");
    // The closing brace pins the end of the type name, so text left over after a known name would
    // fail the check.
    EXPECT_NE(script.find(std::string("MapTypeId.") + row.expectedType + "}"), std::string::npos) << row.expectedType;
    EXPECT_NE(script.find(row.centre), std::string::npos) << row.centre;
    EXPECT_EQ(script.find("alert"), std::string::npos);
  }
}

TEST(MapOrigin, OnlyTheSecondMapsOwnOriginCounts) {
  // Scheme, host and port must all agree, with case ignored in the first two. A longer host that
  // starts with the base's host is another origin, and so is port 444 against the default. Equal
  // texts are not enough: about:blank does not match itself.
  const struct {
    const wchar_t *url, *base;
    bool same;
  } rows[] = {
      {L"https://mapy.example.org/?x=1", L"https://mapy.example.org/", true},
      {L"HTTPS://MAPY.example.org/a", L"https://mapy.example.org", true},
      {L"https://mapy.example.org.evil.example/", L"https://mapy.example.org", false},
      {L"https://mapy.example.org:444/", L"https://mapy.example.org/", false},
      {L"http://mapy.example.org/", L"https://mapy.example.org/", false},
      {L"res://klures.res/empty.htm", L"", false},
      {L"about:blank", L"about:blank", false},
  };
  for (const auto& row : rows) EXPECT_EQ(SameOrigin(row.url, row.base), row.same) << kp::WideToUtf8(row.url);
}

TEST(MapServerAddress, GetsTheSchemeOnceAndLosesOneTrailingSeparator) {
  // An empty address stays empty instead of becoming a bare scheme, and of two trailing slashes
  // one remains.
  const struct {
    const wchar_t *given, *used;
  } rows[] = {
      {L"misys.example.org/", L"http://misys.example.org"},
      {L"HTTP://misys.example.org", L"HTTP://misys.example.org"},
      {L"misys.example.org\\", L"http://misys.example.org"},
      {L"http://misys.example.org//", L"http://misys.example.org/"},
      {L"", L""},
  };
  for (const auto& row : rows) EXPECT_EQ(NormaliseMapServerAddress(row.given), row.used);
}

// A track of `count` points `apart` degrees from each other, starting at the latitude.
CGPSTrackList Track(int count, double start, double apart) {
  CGPSTrackList track;
  for (int i = 0; i < count; ++i) {
    GPSTrackPoint point{};
    point.latitude = DegreesToTrackCoordinate(start + i * apart);
    // Set after the conversion, whose result replaces the whole coordinate.
    point.latitude.reference = 'N';
    // A start of 0 also puts the longitude at 0, which with no distance between the points gives
    // the track that lies wholly at 0, 0.
    point.longitude = DegreesToTrackCoordinate(start == 0 ? 0 : 14.0);
    point.longitude.reference = 'E';
    track.Append(point);
  }
  return track;
}

TEST(TrackThinning, DrawsEveryStepthPointFarOnesAndTheLastButNoneAtZero) {
  // With 1200 near points and step 2, the indices 0, 2, ... 1198 give 600 points and the last,
  // 1199, is added: 601. With 1201 points the index 1200 is itself a step, so the count is again
  // 601 and the last point is not drawn twice.
  const struct {
    int count;
    double start, apart;
    size_t drawn;
  } rows[] = {
      {1200, 10, 0.02, 1200},   // step 2, every point far from the last one
      {1200, 10, 0.001, 601},   // step 2, all near: every second point and the last
      {1201, 10, 0.001, 601},   // the last point is a stepth one
      {400, 10, 0.0001, 400},   // step 1
      {50, 0, 0, 0},            // all at 0, 0
  };
  for (const auto& row : rows) {
    const auto drawn = TrackPointsToDraw(Track(row.count, row.start, row.apart));
    EXPECT_EQ(drawn.size(), row.drawn) << row.count << " " << row.apart;
    // The track must end where it really ends: for the second row at 10 + 1199 * 0.001 = 11.199
    // degrees. The tolerance leaves room for rounding in the coordinate conversion.
    if (!drawn.empty()) EXPECT_NEAR(drawn.back().first, row.start + (row.count - 1) * row.apart, 1e-6);
  }
}

}  // namespace
