// SPDX-License-Identifier: GPL-3.0-or-later
// What the item tests share: the media services started, and small JPEG files written with
// the bitmap core and tagged by exiftool.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kba/folder_items.h"
#include "kba/kim.h"
#include "kba/kim_format_ids.h"
#include "kba/kim_saving.h"
#include "klu/shell/files/tests/started_media.h"
#include "platform/com/unknown.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

class ItemPhotosTest : public StartedMediaTest {
 protected:
  // A small grey JPEG, then exiftool's arguments written into it.
  std::filesystem::path Photo(const std::string& name, const std::vector<std::string>& tags = {}) {
    const std::filesystem::path path = dir_ / name;
    const HIMAGE image = KIMCreateImage(32, 24, 24);
    const tagKbaFormatInfo jpeg{kKimFormatJPEG, 0, 90, 0, 0, 0, 0};
    EXPECT_TRUE(KimSaveImageToFileW(path.wstring().c_str(), image, &jpeg, nullptr, nullptr, nullptr));
    KIMDeleteImage(image);
    if (!tags.empty()) {
      std::vector<std::string> args = {"-q", "-overwrite_original"};
      args.insert(args.end(), tags.begin(), tags.end());
      args.push_back(path.string());
      const auto tool = kelvo::test::RunProgram("/usr/bin/exiftool", args);
      EXPECT_EQ(tool.exit_code, 0) << tool.err;
    }
    return path;
  }
  kp::ComPtr<IKdaItem> Item(const std::filesystem::path& path) {
    kp::ComPtr<IKdaItem> item;
    item.Attach(KdaCreateShellItem(context_, kp::Utf8ToWide(path.string()).c_str(), 0));
    return item;
  }

  const std::filesystem::path dir_ = kelvo::test::MakeTempDir("items");
};
