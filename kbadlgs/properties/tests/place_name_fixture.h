// SPDX-License-Identifier: GPL-3.0-or-later
// The place-name service as the lookup tests see it: a stand-in server on loopback answering
// from a folder of canned replies, and photos placed on the map by exiftool.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "kbadlgs/properties/place_name_lookup.h"
#include "kbadlgs/properties/tests/photo_page_fixture.h"
#include "klu/utils/tests/loopback_server.h"

class PlaceNameTest : public PhotoPageTest {
 protected:
  void SetUp() override {
    PhotoPageTest::SetUp();
    std::filesystem::create_directories(replies_);
    ASSERT_TRUE(server_.Start({"python3", (kelvo::test::SourceDir() / "kbadlgs/properties/tests/place_name_server.py")
                                              .string(),
                               replies_.string()},
                              "PORT"))
        << "the stand-in service did not start";
    KbaSaveRegStringW(L"", L"GeonamesHost", (L"127.0.0.1:" + std::to_wstring(server_.port())).c_str(), 0);
  }
  void TearDown() override {
    server_.Stop();
    PhotoPageTest::TearDown();
  }
  // What the service answers to /name: a body, or a status, a delay or a closed connection.
  void Answer(const std::string& name, const std::string& body) { Put(name + ".reply", body); }
  void AnswerStatus(const std::string& name, int status) { Put(name + ".status", std::to_string(status)); }
  void AnswerLate(const std::string& name, double seconds) { Put(name + ".delay", std::to_string(seconds)); }
  void CloseOn(const std::string& name) { Put(name + ".close", ""); }
  void Forget(const std::string& name) {
    for (const char* suffix : {".reply", ".status", ".delay", ".close"})
      std::filesystem::remove(replies_ / (name + suffix));
  }
  // The requests received since the last call, path and query each.
  std::vector<std::string> Requests() {
    const std::filesystem::path log = replies_ / "requests.log";
    std::vector<std::string> lines;
    if (!std::filesystem::exists(log)) return lines;
    const std::string text = kelvo::test::ReadFileBytes(log);
    std::filesystem::remove(log);
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
      lines.push_back(text.substr(start, end - start));
    return lines;
  }
  // A photo at 50.0866667 N, 14.4166667 E.
  std::filesystem::path PlacedPhoto(const std::string& name, std::vector<std::string> tags = {}) {
    tags.insert(tags.end(), {"-GPSLatitude=50.0866667", "-GPSLatitudeRef=N", "-GPSLongitude=14.4166667",
                             "-GPSLongitudeRef=E"});
    return Photo(name, tags);
  }

  static constexpr char kQuery[] = "?lat=50.0866667&lng=14.4166667";
  const std::filesystem::path replies_ = dir_ / "replies";
  klu::test::LoopbackServer server_;

 private:
  void Put(const std::string& file, const std::string& text) {
    kelvo::test::WriteFileBytes(replies_ / file, text);
  }
};

// A reply of the service for the nearest place, with the children given.
inline std::string GeonameReply(const std::string& children) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n<geonames style=\"FULL\">\n<geoname>\n" +
         children + "</geoname>\n</geonames>\n";
}
