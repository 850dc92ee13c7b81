// SPDX-License-Identifier: GPL-3.0-or-later
// A folder of real photos, their metadata written by exiftool, and camera files from the
// corpora, indexed in the background by the indexing thread: catalogue queries opened as
// folders list exactly the photos that exiftool's own readings (and geod's distances) select,
// and changed and deleted files are brought up to date.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "kba/catalog/catalogue_indexing_thread.h"
#include "kba/catalog/tests/context_catalogue.h"
#include "kba/catalog/tests/query_folder_names.h"
#include "kba/change_journal.h"
#include "platform/com/unknown.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kExiftool = "/usr/bin/exiftool";
// In decimal degrees this is 50.0875, and the longitude below is 14.4213. kCentre spells the same
// point for the gps: queries, so the three must change together.
constexpr double kCentreLatitude = 50 + 5 / 60.0 + 15 / 3600.0;
constexpr double kCentreLongitude = 14 + 25 / 60.0 + 16.68 / 3600.0;
constexpr const wchar_t* kCentre = L"50-5-15.00-N,14-25-16.68-E";

// Polls 400 times, 50 ms apart, so it gives up after about 20 seconds plus the time the condition
// itself takes; the last check comes after the final sleep.
bool Eventually(const std::function<bool()>& condition) {
  for (int i = 0; i < 400; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return condition();
}

std::string Lower(std::string text) {
  // tolower is undefined for a negative char, hence the step through unsigned char.
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  // The added space ends the last word, which would otherwise not be pushed: "Walk.jpg" gives walk
  // and jpg.
  for (const char c : Lower(text) + " ") {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      word += c;
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  return words;
}

// Output lines of geod for its input lines.
std::vector<std::string> Geod(const std::vector<std::string>& args, const std::string& input) {
  const fs::path file = kelvo::test::MakeTempDir("geod") / "input.txt";
  kelvo::test::WriteFileBytes(file, input);
  std::vector<std::string> all = args;
  all.push_back(file.string());
  const auto run = kelvo::test::RunProgram("/usr/bin/geod", all);
  // ASSERT_EQ cannot be used in a function that returns a value, so a failed run is recorded and
  // the caller goes on with whatever lines came out.
  EXPECT_EQ(run.exit_code, 0) << run.err;
  std::vector<std::string> lines;
  std::istringstream out(run.out);
  for (std::string line; std::getline(out, line);) lines.push_back(line);
  return lines;
}

// A point at a distance and azimuth from the centre, on the WGS84 ellipsoid.
std::string PointFrom(double azimuth, double metres) {
  std::ostringstream line;
  line.precision(12);
  // In forward mode geod takes latitude, longitude, azimuth and distance, and answers with the
  // latitude, the longitude and the back azimuth.
  line << kCentreLatitude << ' ' << kCentreLongitude << ' ' << azimuth << ' ' << metres << '\n';
  const std::vector<std::string> out = Geod({"+ellps=WGS84", "-f", "%.9f"}, line.str());
  return out.empty() ? std::string() : out[0];
}

// What exiftool reads of one photo.
struct Reading {
  std::string name;
  std::string folder;  // with its last separator
  std::string text;    // every searched text: titles, captions, keywords, author, path
  std::string keywords;
  std::string date;  // "YYYY:MM:DD", empty when the photo has none
  // Zero also stands for a photo without a rating, which the "rating: =NA" case relies on.
  int rating = 0;
  std::string label;
  bool gps = false;
  double latitude = 0, longitude = 0;
  // The default is so large that a photo without a position fails each radius test with no
  // separate check of gps.
  double distance = 1e12;  // metres from the centre
};

// With -T exiftool prints a single dash for a tag that the photo lacks.
std::string Field(const std::string& value) { return value == "-" ? std::string() : value; }

std::vector<Reading> ExiftoolReadings(const fs::path& folder) {
  // The order of the tags fixes the cell numbers used below: 0 and 1 are the path, 2 to 10 the
  // texts, 11 to 13 the dates, 14 the rating, 15 the label, 16 and 17 the position. -n gives
  // ratings and coordinates as plain numbers that stoi and stod can read. Adding or moving a tag
  // here changes those indices and the cell count checked below.
  const auto run = kelvo::test::RunProgram(
      kExiftool, {"-r", "-T", "-n", "-sep", ", ", "-Directory", "-FileName", "-Title", "-ObjectName", "-Description",
                  "-ImageDescription", "-Caption-Abstract", "-Subject", "-Keywords", "-Creator", "-By-line",
                  "-DateTimeOriginal", "-CreateDate", "-IPTC:DateCreated", "-Rating", "-Label", "-GPSLatitude", "-GPSLongitude",
                  folder.string()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  std::vector<Reading> readings;
  std::istringstream lines(run.out);
  std::string geod_input;
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> f;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, '\t');) f.push_back(Field(cell));
    // A row of another width is dropped without a message; the test notices it because it asserts
    // the number of readings.
    if (f.size() != 18) continue;
    Reading r;
    // The slash makes the folder compare equal to (trips / "").string() in the folder case.
    r.folder = f[0] + "/";
    r.name = f[1];
    r.keywords = f[7] + " " + f[8];
    for (int i = 2; i <= 10; ++i) r.text += f[i] + " ";
    r.text += r.folder + r.name;
    // The first date present wins, in the order DateTimeOriginal, CreateDate, IPTC DateCreated.
    const std::string taken = !f[11].empty() ? f[11] : !f[12].empty() ? f[12] : f[13];
    // "2019:10:05 14:00:00" is cut to "2019:10:05"; a date of zeros or a shorter text counts as no
    // date.
    if (taken.size() >= 10 && taken.substr(0, 4) != "0000") r.date = taken.substr(0, 10);
    r.rating = f[14].empty() ? 0 : std::stoi(f[14]);
    r.label = Lower(f[15]);
    r.gps = !f[16].empty() && !f[17].empty();
    if (r.gps) {
      r.latitude = std::stod(f[16]);
      r.longitude = std::stod(f[17]);
      std::ostringstream points;
      // The stream's default of six significant digits would round a latitude of two whole digits
      // to four decimals, an error of up to about 5.5 m, too coarse beside photos set 10 m either
      // side of a limit.
      points.precision(12);
      points << kCentreLatitude << ' ' << kCentreLongitude << ' ' << r.latitude << ' ' << r.longitude << '\n';
      geod_input += points.str();
    }
    readings.push_back(r);
  }
  // -I turns geod round: two points in, and the two azimuths and the distance in metres out. It
  // gives one line for each photo with a position, in the order of readings.
  const std::vector<std::string> distances = Geod({"+ellps=WGS84", "-I", "-f", "%.3f"}, geod_input);
  size_t next = 0;
  for (Reading& r : readings) {
    if (!r.gps || next >= distances.size()) continue;
    std::istringstream cells(distances[next++]);
    double forward = 0, back = 0;
    cells >> forward >> back >> r.distance;
  }
  return readings;
}

// Whether the text holds a word of the stem as the English stemmer folds it.
bool HasStem(const std::string& text, const std::string& stem) {
  for (const std::string& word : Words(text)) {
    if (!word.starts_with(stem)) continue;
    const std::string rest = word.substr(stem.size());
    // For the stem "walk" this accepts walk, walks, walking and walked but not walker. Only
    // endings added to the unchanged stem are known, so a stem like "hike" would miss "hiking".
    if (rest.empty() || rest == "s" || rest == "ing" || rest == "ed") return true;
  }
  return false;
}

bool HasPrefix(const std::string& text, const std::string& prefix) {
  for (const std::string& word : Words(text)) {
    if (word.starts_with(prefix)) return true;
  }
  return false;
}

// Adds to the context and catalogue of the base a photo folder and the readings that the expected
// names are drawn from.
class CatalogueRealPhotos : public ContextCatalogue {
 protected:
  CatalogueRealPhotos() : ContextCatalogue("snowball_english") {}

  void SetUp() override {
    ContextCatalogue::SetUp();
    KELVO_NEED_CORPORA();
    corpora_ = kelvo::test::CorporaDir();
  }

  // An ASSERT here leaves only this helper, not the test that called it; the photo is then also
  // left without tags.
  void MakePhoto(const fs::path& path, const std::vector<std::string>& tags) {
    ASSERT_EQ(kelvo::test::RunProgram("/usr/local/bin/convert", {"-size", "48x32", "xc:teal", path.string()}).exit_code,
              0);
    WriteTags(path, tags);
  }
  void WriteTags(const fs::path& path, std::vector<std::string> tags) {
    // With no tags to write, exiftool would print the metadata instead of changing it.
    if (tags.empty()) return;
    // Without -overwrite_original exiftool leaves a copy named like walk.jpg_original beside the
    // photo, and the directory walk in the test would mark that for indexing too.
    tags.insert(tags.begin(), {"-q", "-overwrite_original"});
    tags.push_back(path.string());
    const auto run = kelvo::test::RunProgram(kExiftool, tags);
    ASSERT_EQ(run.exit_code, 0) << run.err;
  }

  int32_t Count() {
    // Minus one matches no awaited number, so a call that sets nothing cannot pass for a count.
    int32_t count = -1;
    index_->GetImageCount(&count);
    return count;
  }

  // The names of the photos whose readings pass the test.
  std::vector<std::string> Expected(const std::function<bool(const Reading&)>& test) {
    std::vector<std::string> names;
    for (const Reading& r : readings_) {
      if (test(r)) names.push_back(r.name);
    }
    // The lists are compared with ==, so order and repeated names matter.
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path corpora_;
  fs::path photos_ = kelvo::test::MakeTempDir("photos");
  std::vector<Reading> readings_;
};

TEST_F(CatalogueRealPhotos, BackgroundIndexingAnswersEveryKindOfQuery) {
  const fs::path trips = photos_ / "Trips";
  const fs::path camera = photos_ / "Camera";
  fs::create_directories(trips);
  fs::create_directories(camera);
  // Takes a line as geod prints it and ignores the back azimuth at its end. to_string keeps six
  // decimals, roughly 0.1 m, well within the 10 m margins around the radius limits.
  const auto gps = [](const std::string& point) {
    std::istringstream cells(point);
    double latitude = 0, longitude = 0;
    cells >> latitude >> longitude;
    return std::vector<std::string>{"-GPSLatitude=" + std::to_string(latitude),
                                    std::string("-GPSLatitudeRef=") + (latitude < 0 ? "S" : "N"),
                                    "-GPSLongitude=" + std::to_string(std::fabs(longitude)),
                                    std::string("-GPSLongitudeRef=") + (longitude < 0 ? "W" : "E")};
  };
  const auto with = [](std::vector<std::string> tags, const std::vector<std::string>& more) {
    tags.insert(tags.end(), more.begin(), more.end());
    return tags;
  };
  std::ostringstream centre;
  centre.precision(12);
  centre << kCentreLatitude << ' ' << kCentreLongitude;
  // This photo lies on the centre itself, the next one 990 m north and market.jpg 1010 m east. A
  // radius of 1 km thus takes in the first two, and 1020 m adds the third.
  MakePhoto(trips / "walk.jpg", with({"-XMP:Title=Walking by the river", "-XMP:Subject=river", "-XMP:Subject=autumn",
                                      "-DateTimeOriginal=2019:10:05 14:00:00", "-XMP:Rating=4", "-XMP:Label=Red"},
                                     gps(centre.str())));
  MakePhoto(trips / "hike.jpg", with({"-XMP:Title=Hikers walked home", "-XMP:Subject=mountain",
                                      "-DateTimeOriginal=2019:10:20 09:30:00", "-XMP:Rating=2", "-XMP:Label=Blue"},
                                     gps(PointFrom(0, 990))));
  MakePhoto(photos_ / "market.jpg", with({"-XMP:Title=Market day", "-XMP:Subject=city", "-XMP:Subject=river",
                                          "-DateTimeOriginal=2021:03:01 08:00:00", "-XMP:Rating=5"},
                                         gps(PointFrom(90, 1010))));
  // Third form of the same stem: the titles hold "Walking", "walked" and "walk", and ft:walk has
  // to find them all.
  MakePhoto(photos_ / "scan.jpg", {"-XMP:Title=Old scan of a walk", "-XMP:Label=Red"});
  MakePhoto(photos_ / "plain.jpg", {});
  for (const char* name : {"Canon.jpg", "GPS.jpg", "IPTC.jpg", "XMP.jpg"}) {
    fs::copy_file(corpora_ / "exiftool-images" / name, camera / name);
  }
  readings_ = ExiftoolReadings(photos_);
  // Five photos made here and four copied.
  ASSERT_EQ(readings_.size(), 9u);

  ASSERT_EQ(KluContextStartIndexingThread(context_), S_OK);
  for (const auto& entry : fs::recursive_directory_iterator(photos_)) {
    if (entry.is_regular_file()) ASSERT_EQ(KluContextMarkForIndexing(context_, entry.path().wstring().c_str()), S_OK);
  }
  // Querying earlier would compare the full expected lists with a half-filled catalogue.
  ASSERT_TRUE(Eventually([&] { return Count() == 9; })) << Count();

  const std::wstring folder = photos_.wstring();
  // Dates are compared as text, which works because year, month and day have fixed widths; an
  // empty date sorts before every range and so falls outside it. Both end days belong to a range.
  const std::pair<std::wstring, std::function<bool(const Reading&)>> cases[] = {
      {L"ft:walk", [](const Reading& r) { return HasStem(r.text, "walk"); }},
      {L"ft:rivers", [](const Reading& r) { return HasStem(r.text, "river"); }},
      {L"ft-keywords:river", [](const Reading& r) { return HasStem(r.keywords, "river"); }},
      {L"ft:\"walking by\"", [](const Reading& r) { return Lower(r.text).find("walking by") != std::string::npos; }},
      {L"ft:communic*", [](const Reading& r) { return HasPrefix(r.text, "communic"); }},
      {L"ft:test iptc", [](const Reading& r) { return HasStem(r.text, "test") && HasStem(r.text, "iptc"); }},
      {L"ct: 2019-10-1 2019-10-31", [](const Reading& r) { return r.date >= "2019:10:01" && r.date <= "2019:10:31"; }},
      {L"ct: 2001-1-1 2003-12-31", [](const Reading& r) { return r.date >= "2001:01:01" && r.date <= "2003:12:31"; }},
      {L"ct: 2004-2-26", [](const Reading& r) { return r.date == "2004:02:26"; }},
      {L"ct: none", [](const Reading& r) { return r.date.empty(); }},
      {L"rating: >=4", [](const Reading& r) { return r.rating >= 4; }},
      {L"rating: =NA", [](const Reading& r) { return r.rating == 0; }},
      {L"label:red", [](const Reading& r) { return r.label == "red"; }},
      {L"label:-none", [](const Reading& r) { return !r.label.empty(); }},
      {L"folder: " + (trips / "").wstring(), [&](const Reading& r) { return r.folder == (trips / "").string(); }},
      {L"folder: " + folder + L"*", [](const Reading&) { return true; }},
      {std::wstring(L"gps:") + kCentre + L",1km", [](const Reading& r) { return r.distance <= 1000; }},
      {std::wstring(L"gps:") + kCentre + L",1020m", [](const Reading& r) { return r.distance <= 1020; }},
      {L"gps: any", [](const Reading& r) { return r.gps; }},
      {L"ft:walk;rating: >=3;gps: any", [](const Reading& r) { return HasStem(r.text, "walk") && r.rating >= 3; }},
  };
  for (const auto& [query, test] : cases) {
    SCOPED_TRACE(kp::WideToUtf8(query));
    const std::vector<std::string> expected = Expected(test);
    EXPECT_FALSE(expected.empty());  // every case selects something, so a missing value shows
    EXPECT_EQ(QueryFolderNames(context_, L"index://" + query), expected);
  }

  // A photo whose title changes and one that is deleted, as the journal reports them.
  WriteTags(trips / "walk.jpg", {"-XMP:Title=Sailing boats"});
  KluJournalNotifyChangeOrAddFileOrFolder((trips / "walk.jpg").wstring().c_str(), 0, nullptr);
  // The file goes first, so that it is already missing when the journal's notice is handled.
  fs::remove(trips / "hike.jpg");
  KluJournalNotifyRemoveFileOrFolder((trips / "hike.jpg").wstring().c_str(), 0, nullptr);
  // The count falls from 9 to 8 through the deletion alone, since the retitled photo keeps a
  // single row. It says nothing about the new title, hence the second wait.
  ASSERT_TRUE(Eventually([&] { return Count() == 8; }));
  EXPECT_TRUE(Eventually([&] {
    return QueryFolderNames(context_, L"index://ft-name:sail") == std::vector<std::string>{"walk.jpg"};
  }));
  // hike.jpg ("walked") is gone and walk.jpg has its new title, so only "Old scan of a walk" is
  // left. The file name walk.jpg does not count as a hit for ft-name.
  EXPECT_EQ(QueryFolderNames(context_, L"index://ft-name:walk"), std::vector<std::string>{"scan.jpg"});
  EXPECT_EQ(QueryFolderNames(context_, L"index://folder: " + (trips / "").wstring()),
            std::vector<std::string>{"walk.jpg"});
}

}  // namespace
