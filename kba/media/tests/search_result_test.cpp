// SPDX-License-Identifier: GPL-3.0-or-later
// Search-result paths: creation, the stored path data read back through the component
// engine, equality, the item's name, and real searches of disk folders shown by a folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "kba/components.h"
#include "kba/folder_search.h"
#include "kba/media/tests/journal_listener.h"
#include "kba/media/tests/persisted_bytes.h"
#include "kba/media_context.h"
#include "kba/strings.h"
#include "platform/com/com.h"
#include "platform/win/text.h"
#include "tests/support/folder_names.h"
#include "tests/support/started_media.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

kp::ComPtr<IKluPath> DiskPath(const fs::path& path) {
  kp::ComPtr<IKluPath> made;
  EXPECT_EQ(KluCreateShellPathFromPath(kp::Utf8ToWide(path.string()).c_str(), made.Put()), S_OK);
  return made;
}

kp::ComPtr<IKluPath> NewSearchPathObject() {
  kp::ComPtr<IKluPath> path;
  EXPECT_EQ(KgiCreateInstance(CLSID_KluPath_SearchResult, nullptr, CLSCTX_INPROC_SERVER, IID_IKluPath,
                              path.PutVoid()),
            S_OK);
  return path;
}

// The library is started, so that the component engine finds the path and filter classes.
class SearchResult : public StartedMedia {
 protected:
  void SetUp() override {
    StartedMedia::SetUp();
    for (const char* name : {"a.jpg", "b.png", "sub/c.jpg", "sub/deep/d.JPG"}) {
      fs::create_directories((root_ / name).parent_path());
      kelvo::test::WriteFileBytes(root_ / name, name);
    }
    condition_.Attach(KdaCreateFilter(nullptr));
    condition_->SetWildcards(L"*.jpg");
  }
  void TearDown() override {
    condition_.Reset();
    StartedMedia::TearDown();
    fs::remove(kelvo::test::JournalPath());
  }
  kp::ComPtr<IKluPath> MakeSearch(int includeSubfolders, std::vector<kp::ComPtr<IKluPath>> roots = {}) {
    if (roots.empty()) roots.push_back(DiskPath(root_));
    std::vector<IKluPath*> pointers;
    for (auto& root : roots) pointers.push_back(root.Get());
    kp::ComPtr<IKluPath> path;
    EXPECT_EQ(KluCreateSearchPath(pointers.data(), static_cast<int>(pointers.size()), includeSubfolders,
                                  condition_.Get(), path.Put()),
              S_OK);
    return path;
  }
  // Runs the search of the path in a folder and returns the names the folder lists, sorted.
  std::vector<std::string> Search(IKluPath* path) {
    kp::ComPtr<IKdaFolder> folder;
    EXPECT_EQ(path->BindToObject(context_, IID_IKdaFolder, folder.PutVoid()), S_OK);
    folder->SetChangeScanning(1);
    kp::ComPtr<IKdaSearch> engine;
    EXPECT_EQ(folder->GetSearchEngine(IID_IKdaSearch, engine.PutVoid()), S_OK);
    if (!engine) return {};
    EXPECT_EQ(engine->IsStarted(), 0);
    EXPECT_EQ(engine->Start(), S_OK);
    EXPECT_EQ(engine->IsStarted(), 1);
    EXPECT_EQ(engine->Start(), E_UNEXPECTED);  // the walk exists (running or ended)
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!(engine->IsFinished() == 1 && folder->IsSourceComplete()) && std::chrono::steady_clock::now() < deadline) {
      folder->CheckForEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    folder->CheckForEvents();
    std::vector<std::string> names = ListedNames(folder.Get());
    std::sort(names.begin(), names.end());
    return names;
  }

  const fs::path root_ = kelvo::test::MakeTempDir("searched");
  kp::ComPtr<IKdaFilter> condition_;
};

TEST_F(SearchResult, CreationNeedsRootsAndACondition) {
  kp::ComPtr<IKluPath> root = DiskPath(root_);
  IKluPath* roots[] = {root.Get()};
  IKluPath* out = reinterpret_cast<IKluPath*>(1);
  EXPECT_EQ(KluCreateSearchPath(roots, 0, 1, condition_.Get(), &out), E_INVALIDARG);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(KluCreateSearchPath(roots, 1, 1, nullptr, &out), E_INVALIDARG);
  IKluPath** raw = nullptr;
  int count = -1;
  EXPECT_EQ(KluGetPathRawDataFromSearchResultPathHack(root.Get(), &raw, &count), E_NOTIMPL);
}

TEST_F(SearchResult, PathDataRoundTripsThroughTheComponentEngine) {
  kp::ComPtr<IKluPath> other = DiskPath(root_ / "sub");
  kp::ComPtr<IKluPath> path = MakeSearch(1, {DiskPath(root_), other});
  const std::string bytes = SavedBytes(path.Get());
  ULARGE_INTEGER size{};
  ASSERT_EQ(path->GetSizeMax(&size), S_OK);
  EXPECT_EQ(size.QuadPart, bytes.size());

  kp::ComPtr<IKluPath> loaded = NewSearchPathObject();
  ASSERT_EQ(LoadBytes(loaded.Get(), bytes), S_OK);
  EXPECT_EQ(SavedBytes(loaded.Get()), bytes);  // roots, flag, condition and time came back
  IKluPath** roots = nullptr;
  int count = 0;
  ASSERT_EQ(KluGetPathRawDataFromSearchResultPathHack(loaded.Get(), &roots, &count), S_OK);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(roots[1]->IsEqual(other.Get()), S_OK);
  EXPECT_EQ(LoadBytes(loaded.Get(), bytes), E_UNEXPECTED);  // it has roots already

  EXPECT_EQ(path->IsEqual(path.Get()), S_OK);
  EXPECT_EQ(path->IsEqual(loaded.Get()), S_FALSE);  // the same data, another search

  std::string future = bytes;
  future[0] = 3;
  EXPECT_EQ(LoadBytes(NewSearchPathObject().Get(), future), E_FAIL);
  EXPECT_EQ(LoadBytes(NewSearchPathObject().Get(), bytes.substr(0, bytes.size() - 3)), E_FAIL);
}

TEST_F(SearchResult, VersionOneRecordHasNoTimeAndItsItemNoDate) {
  const std::string bytes = SavedBytes(MakeSearch(0).Get());
  std::string old = std::string("\x01\0\0\0", 4) + bytes.substr(12);  // no time field
  kp::ComPtr<IKluPath> loaded = NewSearchPathObject();
  ASSERT_EQ(LoadBytes(loaded.Get(), old), S_OK);
  std::wstring caption;
  Kba::LoadStringExW(nullptr, 2521, caption);
  kp::ComPtr<IKdaItem> item;
  ASSERT_EQ(loaded->CreateItem(context_, item.Put(), 0, nullptr), S_OK);
  wchar_t name[MAX_PATH] = {};
  item->GetDisplayName(name, MAX_PATH);
  EXPECT_EQ(std::wstring(name), caption + L" (*.jpg)");
  int32_t kind = 0;
  EXPECT_EQ(item->GetKind(&kind), S_OK);
  EXPECT_EQ(kind, KDA_KIND_FOLDER);

  kp::ComPtr<IKdaItem> dated;
  ASSERT_EQ(MakeSearch(0)->CreateItem(context_, dated.Put(), 0, nullptr), S_OK);
  dated->GetDisplayName(name, MAX_PATH);
  EXPECT_GT(std::wstring(name).size(), caption.size() + 10);  // the date and time stand between
}

TEST_F(SearchResult, WalksTheRootsWithTheConditionInAFolder) {
  EXPECT_EQ(Search(MakeSearch(1).Get()), (std::vector<std::string>{"a.jpg", "c.jpg", "d.JPG"}));
  EXPECT_EQ(Search(MakeSearch(0).Get()), (std::vector<std::string>{"a.jpg"}));
}

}  // namespace
