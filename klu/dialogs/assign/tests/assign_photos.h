// SPDX-License-Identifier: GPL-3.0-or-later
// What the batch assignment tests share: the support library and the media layer started on
// the headless host with the application's texts, JPEG photos made by ImageMagick and tagged by
// exiftool in a folder of the test, their items, and the photos' tags as exiftool reads them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "klu/shell/files/tests/started_media.h"
#include "klu/tests/language_module.h"
#include "klu/utils/app_media_context.h"
#include "platform/com/unknown.h"
#include "platform/ui/host_null.h"
#include "platform/ui/standard_controls.h"
#include "platform/win/text.h"
#include "tests/support/photo_tools.h"
#include "tests/support/test_support.h"

class AssignPhotos : public StartedMediaTest {
 protected:
  void SetUp() override {
    StartedMediaTest::SetUp();
    KbaSetRegRoot("Software\\KelvoAssignTest");
    KbaDeleteRegKeyW(nullptr, nullptr);
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    SetAppMediaContext(context_);
  }
  void TearDown() override {
    items_.clear();
    SetAppMediaContext(nullptr);
    KbaDeleteRegKeyW(nullptr, nullptr);
    StartedMediaTest::TearDown();
    std::filesystem::remove_all(dir_);
  }

  // A photo of the test's folder, tagged with the exiftool assignments ("-XMP:Title=Harbour").
  std::filesystem::path Photo(const std::string& name, const std::vector<std::string>& tags = {}) {
    const std::filesystem::path path = dir_ / name;
    MakeTaggedPhoto(path, tags);
    return path;
  }
  // The photo's item, kept until the test ends.
  IKdaItem* Item(const std::filesystem::path& path) {
    kp::ComPtr<IKdaItem> item;
    item.Attach(KdaCreateShellItem(context_, kp::Utf8ToWide(path.string()).c_str(), 0));
    EXPECT_TRUE(item) << path;
    items_.push_back(item);
    return item.Get();
  }
  std::vector<IKdaItem*> Items(const std::vector<std::filesystem::path>& paths) {
    std::vector<IKdaItem*> items;
    for (const auto& path : paths) items.push_back(Item(path));
    return items;
  }
  // Every tag of the photo as "group:name" -> value (exiftool -a -G1 -s), without those that
  // change with every write of the file.
  static std::map<std::string, std::string> AllTags(const std::filesystem::path& path) {
    const auto tool = kelvo::test::RunProgram("/usr/bin/exiftool", {"-a", "-G1", "-s", path.string()});
    EXPECT_EQ(tool.exit_code, 0) << tool.err;
    std::map<std::string, std::string> tags;
    size_t start = 0;
    while (start < tool.out.size()) {
      size_t end = tool.out.find('\n', start);
      if (end == std::string::npos) end = tool.out.size();
      const std::string line = tool.out.substr(start, end - start);
      start = end + 1;
      const size_t close = line.find(']');
      const size_t colon = line.find(':', close);
      if (line.empty() || line[0] != '[' || close == std::string::npos || colon == std::string::npos) continue;
      std::string name = line.substr(close + 1, colon - close - 1);
      while (!name.empty() && name.front() == ' ') name.erase(name.begin());
      while (!name.empty() && name.back() == ' ') name.pop_back();
      const std::string group = line.substr(1, close - 1);
      if (group == "System" || group == "File" || group == "ExifTool") continue;
      tags[group + ":" + name] = line.substr(std::min(line.size(), colon + 2));
    }
    return tags;
  }
  // The tags that differ between two readings, by name.
  static std::vector<std::string> Changed(const std::map<std::string, std::string>& before,
                                          const std::map<std::string, std::string>& after) {
    std::vector<std::string> changed;
    for (const auto& [name, value] : after) {
      const auto old = before.find(name);
      if (old == before.end() || old->second != value) changed.push_back(name);
    }
    for (const auto& [name, value] : before) {
      if (after.find(name) == after.end()) changed.push_back(name);
    }
    return changed;
  }

  KluLanguageModule language_;
  const std::filesystem::path dir_ = kelvo::test::MakeTempDir("assign");
  std::vector<kp::ComPtr<IKdaItem>> items_;
};
