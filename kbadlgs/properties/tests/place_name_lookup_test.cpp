// SPDX-License-Identifier: GPL-3.0-or-later
// The place-name lookup against a stand-in service on loopback: the requests' paths carry the
// photo's position as exiftool wrote it; good replies fill the fields, and malformed, over-long,
// failed, late and cut replies leave them as they were.
#include "kbadlgs/properties/place_name_lookup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "kbadlgs/properties/tests/place_name_fixture.h"

namespace {

using Fields = PlaceNameFields;
using Text = std::optional<std::wstring>;

// Runs the lookup functions against the loopback server whose address the fixture saves as
// GeonamesHost, so a test reads the service from the settings after SetUp has run. A test puts
// canned replies under a request's name, calls a lookup with a photo item that carries a position,
// and compares the fields filled or the address returned. Reply files stay until Forget removes
// them, and Requests empties the log it reads, so the order of these calls matters. The path
// template's test needs neither server nor photo.
class PlaceNameLookupTest : public PlaceNameTest {};

TEST_F(PlaceNameLookupTest, TheServiceIsASettingOfHostAndPortWithThePublicHostByDefault) {
  PlaceNameService service = PlaceNameServiceFromSettings();
  EXPECT_EQ(service.host, L"127.0.0.1");
  EXPECT_EQ(service.port, static_cast<unsigned>(server_.port()));
  // The cap is 1 << 20 = 1048576 bytes; the over-long body in the next test is built to exceed
  // exactly this number.
  EXPECT_EQ(service.limits.max_body_bytes, size_t{1} << 20);
  EXPECT_GT(service.limits.timeout_seconds, 0);
  // In turn: no host, no port, port 0, one above the largest port (65535), a letter after the
  // digits, and six digits. A bad part discards the whole setting: "host:8x" gives the default
  // host with port 80, not "host" with port 80.
  for (const wchar_t* unusable : {L":80", L"host:", L"host:0", L"host:65536", L"host:8x", L"host:123456"}) {
    KbaSaveRegStringW(L"", L"GeonamesHost", unusable, 0);
    service = PlaceNameServiceFromSettings();
    EXPECT_EQ(service.host, L"api.geonames.org") << kp::WideToUtf8(unusable);
    EXPECT_EQ(service.port, 80u);
  }
  // A host without a port is usable and is kept as it stands.
  KbaSaveRegStringW(L"", L"GeonamesHost", L"places.example.org", 0);
  EXPECT_EQ(PlaceNameServiceFromSettings().host, L"places.example.org");
  // Removes the value itself, so this checks an absent setting, where the loop above checked
  // unusable ones.
  KbaDeleteRegKeyRecursiveW(L"", 0);
  EXPECT_EQ(PlaceNameServiceFromSettings().host, L"api.geonames.org");
}

TEST_F(PlaceNameLookupTest, RepliesFillTheFieldsTheyNameAndBadRepliesFillNone) {
  const kp::ComPtr<IKdaItem> item = Item(PlacedPhoto("old_town.jpg"));
  ASSERT_TRUE(item);
  // The reply holds more than is used: toponymName and lat reach no field. "&amp;" must come out
  // as "&", and the distance 0.2873 becomes the location "0.2873km".
  const std::string full = GeonameReply(
      "<toponymName>Staré Město</toponymName><name>Staré Město &amp; Josefov</name><lat>50.08804</lat>"
      "<countryName>Czechia</countryName><adminName1>Hlavní město Praha</adminName1><distance>0.2873</distance>\n");
  struct Case {
    const char* what;
    std::string reply;  // empty: the status, delay or closing below
    int status;
    double delay;
    bool close;
    // What the lookup returns: whether a usable body arrived, not whether it held a place.
    // Malformed XML therefore counts as answered with no field filled, while a status of 500, an
    // empty body or one over the cap does not.
    bool answered;
    // An unset field means that the reply lacked the element; an empty string means that the
    // element was there without text, as with <name/>.
    Fields expected;
  } const cases[] = {
      {"a full reply", full, 0, 0, false, true,
       {L"Staré Město & Josefov", L"Hlavní město Praha", L"Czechia", L"0.2873km"}},
      {"no first division", GeonameReply("<name>Mikulov</name><countryName>Czechia</countryName>"), 0, 0, false, true,
       {L"Mikulov", std::nullopt, L"Czechia", std::nullopt}},
      {"an empty name", GeonameReply("<name/><countryName>Czechia</countryName>"), 0, 0, false, true,
       {L"", std::nullopt, L"Czechia", std::nullopt}},
      {"the service's own error", "<geonames><status message=\"user account not enabled\" value=\"10\"/></geonames>",
       0, 0, false, true, {}},
      {"malformed XML", "<geonames><geoname><name>Brno</name></geonames>", 0, 0, false, true, {}},
      {"not XML at all", "<html>gateway</html><p>", 0, 0, false, true, {}},
      {"declared entities", "<!DOCTYPE g [<!ENTITY a \"aaaaaaaaaa\">]>" + GeonameReply("<name>&a;</name>"), 0, 0,
       false, true, {}},
      {"a body over the cap", GeonameReply("<name>" + std::string((1 << 20) + 1, 'x') + "</name>"), 0, 0, false,
       false, {}},
      {"a server error", "", 500, 0, false, false, {}},
      {"an empty body", "", 200, 0, false, false, {}},
      {"a closed connection", "", 0, 0, true, false, {}},
  };
  const PlaceNameService service = PlaceNameServiceFromSettings();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one request name, so the files of the case before must go first. Otherwise
    // the server error would still find the over-long body beside its status.
    Forget("findNearbyPlaceName");
    // The empty-body case has an empty reply too, but its status of 200 gets the file written, so
    // the service has an empty body to send.
    if (!c.reply.empty() || c.status == 200) Answer("findNearbyPlaceName", c.reply);
    if (c.status) AnswerStatus("findNearbyPlaceName", c.status);
    if (c.close) CloseOn("findNearbyPlaceName");
    // New for each case, so that a field filled by an earlier reply cannot pass for one found now.
    Fields found;
    EXPECT_EQ(LookUpNearestPlace(service, item.Get(), &found), c.answered);
    EXPECT_EQ(found.city, c.expected.city);
    EXPECT_EQ(found.state, c.expected.state);
    EXPECT_EQ(found.country, c.expected.country);
    EXPECT_EQ(found.location, c.expected.location);
    // Exactly one request per lookup, so a failed reply is not asked for again. Reading the log
    // also empties it for the next case.
    EXPECT_EQ(Requests(), std::vector<std::string>{std::string("/findNearbyPlaceName") + kQuery + "&style=FULL"});
  }
}

TEST_F(PlaceNameLookupTest, AServiceSlowerThanTheTimeLimitCountsAsNoReply) {
  const kp::ComPtr<IKdaItem> item = Item(PlacedPhoto("late.jpg"));
  PlaceNameService service = PlaceNameServiceFromSettings();
  // One second against a reply held back for four: the lookup has to give up by itself, and the
  // elapsed time below four seconds shows that it did not wait for the reply.
  service.limits.timeout_seconds = 1;
  Answer("findNearby", GeonameReply("<name>Karlův most</name>"));
  AnswerLate("findNearby", 4);
  Fields found;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(LookUpNearestFeature(service, item.Get(), &found));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
  EXPECT_EQ(found.location, Text());
  // Takes away the delay along with the reply, so the reply has to be written again after it.
  Forget("findNearby");
  Answer("findNearby", GeonameReply("<name>Karlův most</name><distance>0.1</distance>"));
  EXPECT_TRUE(LookUpNearestFeature(service, item.Get(), &found));
  // The feature lookup puts the name in the location, where the place lookup puts the distance;
  // the 0.1 in this reply is dropped.
  EXPECT_EQ(found.location, Text(L"Karlův most")) << "only the feature's name";
  EXPECT_EQ(found.city, Text());
}

TEST_F(PlaceNameLookupTest, TheArticleComesFromTheFirstEntryAndIsAlwaysAWebAddress) {
  const kp::ComPtr<IKdaItem> item = Item(PlacedPhoto("bridge.jpg"));
  const PlaceNameService service = PlaceNameServiceFromSettings();
  // This setting and language add no lang parameter, so the request checked at the end is the path
  // and position alone.
  const std::wstring path = WikipediaPathTemplate(1, "US");
  struct Case {
    std::string reply;
    std::wstring address;
  } const cases[] = {
      {"<geonames><entry><title>Charles Bridge</title><wikipediaUrl>en.wikipedia.org/wiki/Charles_Bridge"
       "</wikipediaUrl></entry><entry><wikipediaUrl>https://en.wikipedia.org/wiki/Second</wikipediaUrl></entry>"
       "</geonames>",
       L"http://en.wikipedia.org/wiki/Charles_Bridge"},
      {"<geonames><entry><wikipediaUrl>https://cs.wikipedia.org/wiki/Karl%C5%AFv_most</wikipediaUrl></entry>"
       "</geonames>",
       L"https://cs.wikipedia.org/wiki/Karl%C5%AFv_most"},
      {"<geonames><entry><title>No address</title></entry></geonames>", L""},
      {"<geonames></geonames>", L""},
      {"<geonames><entry><wikipediaUrl>x</entry>", L""},
  };
  for (const Case& c : cases) {
    Answer("findNearbyWikipedia", c.reply);
    EXPECT_EQ(LookUpWikipediaArticle(service, item.Get(), path.c_str()), c.address) << c.reply;
  }
  Forget("findNearbyWikipedia");
  EXPECT_EQ(LookUpWikipediaArticle(service, item.Get(), path.c_str()), L"") << "no reply";
  // The log was not read during the loop and holds its requests too, so just the last one is
  // compared.
  EXPECT_EQ(Requests().back(), std::string("/findNearbyWikipedia") + kQuery);
}

TEST(WikipediaPathTemplate, CzechAndGermanInterfacesAskInTheirLanguageUnlessTheSettingIsTwo) {
  // The braces are still unfilled here; the lookup puts the photo's position in their place, as in
  // ?lat=50.0866667&lng=14.4166667.
  const std::wstring plain = L"/findNearbyWikipedia?lat={CAM_LATITUDE#F:D}&lng={CAM_LONGITUDE#F:D}";
  struct Case {
    int setting;
    const char* language;
    std::wstring path;
  } const cases[] = {
      {1, "CZ", plain + L"&lang=cs"}, {1, "cz", plain + L"&lang=cs"}, {3, "CZ", plain + L"&lang=cs"},
      {2, "CZ", plain},               {1, "GER", plain + L"&lang=de"}, {2, "GER", plain},
      {1, "US", plain},               {1, "SK", plain},                {1, "", plain},
      {1, "CZE", plain},
  };
  // Case is ignored ("cz" works as "CZ") but the code must match whole: "CZE" gets the plain path.
  // Setting 3 acts like 1.
  for (const Case& c : cases) {
    EXPECT_EQ(WikipediaPathTemplate(c.setting, c.language), c.path) << c.setting << " " << c.language;
  }
}

}  // namespace
