// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's item collector on a real folder, on the headless host: the selected writable
// photos are counted apart from those of a selected sub-folder, collecting fills at most the
// capacity with the photos in view order, and folders themselves are never collected; the
// image collector takes the raster photos, readies each (asking when its file is gone) and
// shows its own progress for a large collection, which the user can stop.
#include "klu/browser/item_collection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "klu/browser/frame/tests/photo_folder.h"
#include "klu/browser/tests/browser_window_test.h"
#include "klu/dialogs/assign/tests/dialog_steps.h"
#include "klu/dialogs/progress/browse_progress.h"
#include "platform/ui/host_null.h"

namespace {

namespace fs = std::filesystem;

class ItemCollection : public BrowserWindowTest {
 protected:
  ItemCollection() : BrowserWindowTest("Software\\KelvoItemCollectionTest", L"ItemCollectionTestMain", "collection") {}
  void SetUp() override {
    BrowserWindowTest::SetUp();
    const fs::path photos = root_ / "photos";
    fs::create_directories(photos / "sub");
    for (const char* name : {"a.jpg", "b.jpg", "sub/c.jpg", "sub/d.jpg", "sub/e.jpg"})
      browser_test::MakePhoto(photos / name, "32x24");
    std::ofstream(photos / "note.txt") << "no metadata to write";
    browser_.BrowseToPath(photos.wstring().c_str());
    ASSERT_TRUE(browser_test::WaitUntil([&] { return browser_.Folder().GetCounts().items >= 4; }, true));
  }
  kp::ComPtr<IKdaFolder> Folder() { return kp::ComPtr<IKdaFolder>(browser_.Folder().GetFolder()); }
  static std::vector<std::string> Names(std::vector<IKdaItem*>& items, int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
      wchar_t path[MAX_PATH] = {};
      items[static_cast<size_t>(i)]->GetFilePath(path, MAX_PATH);
      names.push_back(fs::path(path).filename().string());
    }
    for (IKdaItem*& item : items) {
      if (item) item->Release();
      item = nullptr;
    }
    return names;
  }
};

TEST_F(ItemCollection, SelectedPhotosAndThoseOfASelectedSubFolder) {
  using klu::browser::CollectFolderItems;
  Select({"a.jpg", "sub", "b.jpg", "note.txt"});
  struct Count {
    const char* what;
    BOOL recurse;
    int direct, total;
  } const counts[] = {{"with the sub-folder", TRUE, 2, 5}, {"without it", FALSE, 2, 2}};
  for (const Count& c : counts) {
    int direct = -1;
    EXPECT_EQ(CollectFolderItems(KDA_LIST_SELECTION_ORDERED, Folder(), &direct, c.recurse, nullptr, 0), c.total)
        << c.what;
    EXPECT_EQ(direct, c.direct) << c.what;
  }
  std::vector<IKdaItem*> items(5, nullptr);
  int filled = -1;
  const int count = CollectFolderItems(KDA_LIST_SELECTION_ORDERED, Folder(), &filled, TRUE, items.data(), 5);
  EXPECT_EQ(count, 5);
  EXPECT_EQ(filled, 5);
  std::vector<std::string> names = Names(items, count);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"}));
  EXPECT_EQ(CollectFolderItems(KDA_LIST_SELECTION_ORDERED, Folder(), nullptr, TRUE, items.data(), 3), 3)
      << "at most the capacity";
  Names(items, 3);

  Select({"sub"});
  int direct = -1;
  EXPECT_EQ(CollectFolderItems(KDA_LIST_SELECTION_ORDERED, Folder(), &direct, FALSE, nullptr, 0), 0);
  EXPECT_EQ(direct, 0) << "folders themselves are never counted";
  EXPECT_EQ(CollectFolderItems(KDA_LIST_ITEMS, Folder(), &direct, FALSE, nullptr, 0), 2) << "all shown items";
}

TEST_F(ItemCollection, ImagesAreReadiedOneByOneAndTheUserCanStop) {
  using klu::browser::CollectImageItems;
  Select({"a.jpg", "sub", "b.jpg", "note.txt"});
  int direct = -1;
  EXPECT_EQ(CollectImageItems(KDA_LIST_SELECTION_ORDERED, Folder(), &direct, TRUE, nullptr, 0, nullptr, nullptr), 5);
  EXPECT_EQ(direct, 2) << "the text file is no photo";

  // b.jpg's file goes after it was listed: readying it asks what to do.
  fs::remove(root_ / "photos" / "b.jpg");
  struct Case {
    const char* what;
    int answer;
    int result;
    std::vector<std::string> names;
  } const cases[] = {
      {"skipped", IDIGNORE, 4, {"a.jpg", "c.jpg", "d.jpg", "e.jpg"}},
      {"stopped", IDABORT, -1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool progressShown = false;
    Steps({[&] {
      for (HWND window : kp::ui::null_host::TopLevelWindows()) {
        wchar_t caption[64] = {};
        ::GetWindowTextW(window, caption, 64);
        progressShown |= std::wstring(caption) == L"Statistics" && ::IsWindowVisible(window);
      }
      ClickInActive(c.answer);
    }});
    // Over 500 slots, the collection shows its own progress.
    std::vector<IKdaItem*> items(501, nullptr);
    const int count =
        CollectImageItems(KDA_LIST_SELECTION_ORDERED, Folder(), nullptr, TRUE, items.data(), 501, nullptr, nullptr);
    EXPECT_EQ(count, c.result);
    EXPECT_TRUE(progressShown);
    std::vector<std::string> names = Names(items, std::max(count, 0));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, c.names);
  }

  // Cancel in a progress window given by the caller stops the collection at the next photo.
  CBrowseProgress progress;
  progress.OnCancel();
  std::vector<IKdaItem*> items(5, nullptr);
  EXPECT_EQ(CollectImageItems(KDA_LIST_ITEMS, Folder(), nullptr, FALSE, items.data(), 5, &progress, nullptr), -1);
  Names(items, 0);
}

}  // namespace
