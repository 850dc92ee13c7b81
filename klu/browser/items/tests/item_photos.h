// SPDX-License-Identifier: GPL-3.0-or-later
// What the item tests share: the media services started, and small JPEG files written with
// the bitmap core and tagged by exiftool.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "kba/folder_api.h"
#include "kba/folder_items.h"
#include "kba/kim.h"
#include "kba/kim_format_ids.h"
#include "kba/kim_saving.h"
#include "kba/media_events.h"
#include "kba/thread_calls.h"
#include "klu/shell/files/tests/started_media.h"
#include "platform/com/unknown.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

class ItemPhotosTest : public StartedMediaTest {
 protected:
  // A black JPEG (small unless asked), then exiftool's arguments written into it.
  std::filesystem::path Photo(const std::string& name, const std::vector<std::string>& tags = {}, int width = 32,
                              int height = 24) {
    const std::filesystem::path path = dir_ / name;
    const HIMAGE image = KIMCreateImage(width, height, 24);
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
  // The photo folder as a folder of the folder model, listed; its handle goes to `handle`
  // for KdaFolderClose. Null when it cannot be opened.
  kp::ComPtr<IKdaFolder> OpenFolder(IUnknown** handle) {
    kp::ComPtr<IKdaFolder> folder;
    *handle = KdaFolderOpenFromPathW(context_, kp::Utf8ToWide(dir_.string()).c_str());
    if (!*handle) return folder;
    KdaFolderForceRescan(*handle);
    (*handle)->QueryInterface(IID_IKdaFolder, folder.PutVoid());
    if (folder) folder->CheckForEvents();
    return folder;
  }
  // The entry's thumbnail once the loader's thread has delivered it (up to 30 s), or 0.
  static HIMAGE WaitForThumbnail(IKdaFolder* folder, KDAITEM entry) {
    HIMAGE thumbnail = 0;
    for (int round = 0; round < 1500 && folder->GetItemThumbnail(entry, &thumbnail) != S_OK; ++round) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      tcProcessCalls(0);
      KdaCheckForEvents(0);
    }
    return thumbnail;
  }
  kp::ComPtr<IKdaItem> Item(const std::filesystem::path& path) {
    kp::ComPtr<IKdaItem> item;
    item.Attach(KdaCreateShellItem(context_, kp::Utf8ToWide(path.string()).c_str(), 0));
    return item;
  }

  const std::filesystem::path dir_ = kelvo::test::MakeTempDir("items");
};
