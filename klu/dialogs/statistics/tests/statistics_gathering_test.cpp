// SPDX-License-Identifier: GPL-3.0-or-later
// The statistics of real JPEG files made at test time: for each counted field the classes and
// their shares equal what exiftool -csv reports for the same files, grouped by a short script;
// capture times become the classes' time points.
#include "klu/dialogs/statistics/statistics_gathering.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kba/folder_items.h"
#include "klu/shell/files/tests/started_media.h"
#include "platform/com/unknown.h"
#include "platform/win/text.h"
#include "tests/support/photo_tools.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Writes known tags into copies of one photo, opens the copies as shell items and compares two
// countings of them. SetUp turns kPhotos into files and then into paths_, items_ and raw_, which
// the tests share. Ours feeds raw_ to GatherStatistics, while Reference runs exiftool and a Python
// script over paths_. Both end as a map from class text to share, so they compare directly and the
// order of the classes plays no part.
struct Photo {
  const char* model;
  const char* fNumber;
  const char* iso;
  const char* taken;  // empty: no capture time
};
// The entry without model and capture time has to stay last and alone: SetUp's loop skips such an
// entry and adds the path of the last one afterwards. The three spellings of Alpha One differ only
// in case and are expected to form one class.
constexpr Photo kPhotos[] = {
    {"Alpha One", "2.8", "100", "2024:05:01 10:00:00"}, {"ALPHA ONE", "2.8", "100", "2024:05:01 10:00:00"},
    {"alpha one", "4", "200", "2024:05:02 11:00:00"},   {"Beta", "4", "200", "2024:05:03 12:00:00"},
    {"Beta", "5.6", "400", ""},                         {"Gamma 2", "8", "100", "2024:06:01 09:30:00"},
    {"Gamma 11", "11", "1600", "2024:06:02 09:30:00"},  {"Delta", "2.8", "100", "2024:07:01 08:00:00"},
    {"", "", "", ""},
};

class StatisticsGathering : public StartedMediaTest {
 protected:
  void SetUp() override {
    StartedMediaTest::SetUp();
    const fs::path first = dir_ / "photo0.jpg";
    MakeTaggedPhoto(first, {});
    std::vector<std::string> args{"-q", "-overwrite_original"};
    for (size_t i = 0; i < std::size(kPhotos); ++i) {
      const fs::path path = dir_ / ("photo" + std::to_string(i) + ".jpg");
      // The copies are taken before exiftool runs, so each file starts from the same state as
      // photo0.
      if (i > 0) fs::copy_file(first, path);
      const Photo& p = kPhotos[i];
      if (*p.model) args.insert(args.end(), {std::string("-Model=") + p.model, std::string("-FNumber=") + p.fNumber,
                                             std::string("-ISO=") + p.iso});
      if (*p.taken) args.push_back(std::string("-DateTimeOriginal=") + p.taken);
      if (!*p.model && !*p.taken) continue;
      // One exiftool process handles the whole set: -execute ends the options of one file, and the
      // two options after it open the next group.
      args.insert(args.end(), {path.string(), "-execute", "-q", "-overwrite_original"});
      paths_.push_back(path);
    }
    paths_.push_back(dir_ / ("photo" + std::to_string(std::size(kPhotos) - 1) + ".jpg"));
    // The last tagged photo leaves "-execute", "-q" and "-overwrite_original" behind with no file
    // to follow, so these three are cut off.
    args.resize(args.size() - 3);
    const auto tagged = kelvo::test::RunProgram("/usr/bin/exiftool", args);
    ASSERT_EQ(tagged.exit_code, 0) << tagged.err;
    for (const auto& path : paths_) {
      items_.emplace_back();
      items_.back().Attach(KdaCreateShellItem(context_, kp::Utf8ToWide(path.string()).c_str(), 0));
      ASSERT_TRUE(items_.back()) << path;
      // raw_ borrows the pointers that items_ owns, in the plain array form GatherStatistics
      // takes.
      raw_.push_back(items_.back().Get());
    }
  }
  void TearDown() override {
    // The borrowed pointers go before their owners, and the items before the base fixture shuts
    // down; the directory is deleted last.
    raw_.clear();
    items_.clear();
    StartedMediaTest::TearDown();
    fs::remove_all(dir_);
  }

  // exiftool's values of the tag over the same files (numbers as plain numbers), grouped by the
  // script: text -> share.
  std::map<std::string, int> Reference(const std::string& tag) const {
    std::vector<std::string> args{"-csv", "-n", "-" + tag};
    for (const auto& path : paths_) args.push_back(path.string());
    const auto csv = kelvo::test::RunProgram("/usr/bin/exiftool", args);
    const fs::path file = dir_ / (tag + ".csv");
    kelvo::test::WriteFileBytes(file, csv.out);
    const auto grouped = kelvo::test::RunProgram(
        "/bin/sh", {"-c", "python3 '" + Script().string() + "' '" + tag + "' < '" + file.string() + "'"});
    EXPECT_EQ(grouped.exit_code, 0) << grouped.err;
    std::map<std::string, int> classes;
    std::istringstream lines(grouped.out);
    for (std::string line; std::getline(lines, line);) {
      // A line holds the share, a tab and the text. A class without text leaves nothing after the
      // tab, so its share lands under the empty key.
      const size_t tab = line.find('\t');
      classes[line.substr(tab + 1)] = std::stoi(line.substr(0, tab));
    }
    return classes;
  }
  static fs::path Script() { return kelvo::test::SourceDir() / "klu/dialogs/statistics/tests/group_classes.py"; }
  std::map<std::string, int> Ours(uint32_t id) const {
    std::map<std::string, int> classes;
    for (const auto& c : GatherStatistics(raw_.data(), static_cast<int>(raw_.size()), id)) {
      classes[kp::WideToUtf8(c.text)] = c.count;
    }
    return classes;
  }

  const fs::path dir_ = kelvo::test::MakeTempDir("statistics_gathering");
  std::vector<fs::path> paths_;
  std::vector<kp::ComPtr<IKdaItem>> items_;
  std::vector<IKdaItem*> raw_;
};

TEST_F(StatisticsGathering, ClassesEqualExiftoolsValuesGroupedByTheScript) {
  ASSERT_EQ(raw_.size(), std::size(kPhotos));
  const struct {
    uint32_t id;
    const char* tag;
    const char* largest;
    // Shares are ten-thousandths of the nine photos, rounded down: three photos give 3333, the
    // four with ISO 100 give 4444, and the single untagged one gives 1111.
    int share;
  } fields[] = {{36, "Model", "Alpha One", 3333}, {17, "FNumber", "2.8", 3333}, {21, "ISO", "100", 4444}};
  for (const auto& field : fields) {
    const auto reference = Reference(field.tag);
    EXPECT_EQ(Ours(field.id), reference) << field.tag;
    EXPECT_EQ(reference.at(field.largest), field.share) << field.tag;
    EXPECT_EQ(reference.at(""), 1111) << field.tag;
  }
}

TEST_F(StatisticsGathering, CaptureTimesBecomeTheClassesTimePoints) {
  const StatisticsClassList classes = GatherStatistics(raw_.data(), static_cast<int>(raw_.size()), 36);
  std::map<std::wstring, std::vector<int>> points;
  for (const auto& c : classes) {
    for (const auto& p : c.timePoints) points[c.text].push_back(p.count);
  }
  // Two of the three Alpha One photos share one capture time and the third was taken a day later,
  // hence the counts 2 and 1.
  EXPECT_EQ(points[L"Alpha One"], (std::vector<int>{2, 1}));
  EXPECT_EQ(points[L"Beta"], (std::vector<int>{1})) << "the photo without a capture time adds no point";
  // Uses count because operator[] would itself insert the missing class.
  EXPECT_EQ(points.count(L""), 0u);
}

}  // namespace
