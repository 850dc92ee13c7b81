// SPDX-License-Identifier: GPL-3.0-or-later
// Photos for the properties tests: made by ImageMagick in a folder of the test's own, tagged by
// exiftool, opened as shell items of the media layer, and read back by exiftool.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "kba/folder_items.h"
#include "platform/com/unknown.h"
#include "platform/win/text.h"
#include "tests/support/started_media.h"
#include "tests/support/test_support.h"

class PhotoFixture : public StartedMedia {
 protected:
  void TearDown() override {
    StartedMedia::TearDown();
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
    std::filesystem::remove_all(dir_);
  }
  // A photo made by ImageMagick and tagged by exiftool with the arguments.
  std::filesystem::path Photo(const std::string& name, const std::vector<std::string>& tags) {
    const std::filesystem::path path = dir_ / name;
    const auto made = kelvo::test::RunProgram("/usr/local/bin/convert", {"-size", "64x48", "gradient:navy-orange",
                                                                         path.string()});
    EXPECT_EQ(made.exit_code, 0) << made.err;
    std::vector<std::string> args{"-q", "-overwrite_original"};
    args.insert(args.end(), tags.begin(), tags.end());
    args.push_back(path.string());
    const auto tagged = kelvo::test::RunProgram("/usr/bin/exiftool", args);
    EXPECT_EQ(tagged.exit_code, 0) << tagged.err;
    return path;
  }
  kp::ComPtr<IKdaItem> Item(const std::filesystem::path& path) {
    kp::ComPtr<IKdaItem> item;
    item.Attach(KdaCreateShellItem(context_, kp::Utf8ToWide(path.string()).c_str(), 0));
    return item;
  }
  static std::string Exif(const std::filesystem::path& file, const std::string& tag) {
    const auto tool = kelvo::test::RunProgram("/usr/bin/exiftool", {"-s3", "-" + tag, file.string()});
    EXPECT_EQ(tool.exit_code, 0) << tool.err;
    std::string out = tool.out;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
  }

  const std::filesystem::path dir_ = kelvo::test::MakeTempDir("properties");
};
