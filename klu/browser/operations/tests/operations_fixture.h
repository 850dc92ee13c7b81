// SPDX-License-Identifier: GPL-3.0-or-later
// What the item operations' tests share: a real folder of photos made by ImageMagick, opened
// in the browser's folder with the application's texts, and a stand-in desktop opener early in
// PATH that records what it was given.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "kba/folder_api.h"
#include "klu/browser/frame/browser_folder.h"
#include "klu/browser/frame/tests/photo_folder.h"
#include "klu/browser/frame/tests/quiet_folder_owner.h"
#include "klu/shell/files/tests/started_media.h"
#include "klu/utils/language_loader.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

class OperationsTest : public StartedMediaTest {
 protected:
  void SetUp() override {
    StartedMediaTest::SetUp();
    ASSERT_EQ(S_OK, LoadLanguageResourceDll("KLURes", &module_));
    AfxSetResourceHandle(module_);
    root_ = kelvo::test::MakeTempDir("operations");
    for (const char* name : {"a.jpg", "b.jpg", "c.png"}) browser_test::MakePhoto(root_ / name, "64x48");
    std::filesystem::create_directory(root_ / "sub");
    ASSERT_TRUE(folder_.Attach(context_));
    ASSERT_TRUE(Open(root_, 4));
  }
  void TearDown() override {
    folder_.CloseFolder();
    if (!savedPath_.empty()) setenv("PATH", savedPath_.c_str(), 1);
    AfxSetResourceHandle(nullptr);
    FreeLanguageResourceDll(module_);
    StartedMediaTest::TearDown();
    std::filesystem::remove_all(root_);
  }

  static std::wstring Wide(const std::filesystem::path& path) { return kp::Utf8ToWide(path.string()); }
  int Count() const { return KdaFolderGetItemCount(folder_.GetFolderHandle()); }
  // Opens the folder and waits until its items are listed.
  bool Open(const std::filesystem::path& folder, int items) {
    return folder_.OpenPathText(0, Wide(folder).c_str(), nullptr) &&
           browser_test::WaitUntil([&] { return Count() == items; });
  }
  // Waits until the folder lists an item whose file has exactly this name.
  bool Lists(const std::filesystem::path& file) {
    return browser_test::WaitUntil([&] {
      wchar_t path[MAX_PATH] = {};
      kp::ComPtr<IKdaItem> item;
      KDAITEM node = folder_.FindItemByFileName(Wide(file.filename()).c_str());
      return node && SUCCEEDED(folder_.GetFolder()->GetItem(node, item.Put(), 5)) &&
             SUCCEEDED(item->GetFilePath(path, MAX_PATH)) && path == Wide(file);
    });
  }
  // Selects the named items only; the first is focused.
  void Select(std::initializer_list<const char*> names) {
    folder_.DeselectAll();
    bool first = true;
    for (const char* name : names) {
      KDAITEM node = folder_.FindItemByFileName(kp::Utf8ToWide(name).c_str());
      ASSERT_NE(node, nullptr) << name;
      folder_.SelectByMouse(node, false, !first, false);
      first = false;
    }
  }
  // A stand-in for the desktop's opener that writes what it was given into `opened`.
  std::filesystem::path InstallOpener() {
    const std::filesystem::path bin = root_.parent_path() / (root_.filename().string() + "-bin");
    std::filesystem::create_directories(bin);
    const std::filesystem::path record = bin / "opened";
    kelvo::test::WriteFileBytes(bin / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" + record.string() + "\"\n");
    chmod((bin / "xdg-open").c_str(), 0755);
    savedPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (bin.string() + ":" + savedPath_).c_str(), 1);
    return record;
  }

  HMODULE module_ = nullptr;
  std::filesystem::path root_;
  std::string savedPath_;
  QuietFolderOwner owner_;
  CBrowserFolder folder_{&owner_};
};
