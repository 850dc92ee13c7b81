// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/catalog/catalogue_query_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "kba/cache_manager.h"
#include "kba/catalog/catalogue_index.h"
#include "kba/catalog/catalogue_query.h"
#include "kba/catalog/tests/catalog_test_support.h"
#include "kba/media/path_data.h"
#include "kba/media/tests/folder_names.h"
#include "kba/media/tests/started_media.h"
#include "platform/com/unknown.h"
#include "platform/com/stream.h"
#include "platform/win/process.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

kp::ComPtr<IKluPath> QueryPath(const std::wstring& text) {
  kp::ComPtr<IKluPath> path;
  EXPECT_EQ(KluCreateIndexQueryPath(text.c_str(), path.Put()), S_OK);
  return path;
}

class CatalogueQueryPath : public StartedMedia {};

TEST_F(CatalogueQueryPath, SavedFormReadsBackAndComparesByText) {
  kp::ComPtr<IKluPath> path = QueryPath(L"index://ft:cat;rating: >=3");
  kp::ComPtr<IStream> stream;
  stream.Attach(SHCreateMemStream(nullptr, 0));
  ULARGE_INTEGER size{};
  ASSERT_EQ(path->GetSizeMax(&size), S_OK);
  EXPECT_EQ(size.QuadPart, 2u * 26 + 10);
  ASSERT_EQ(KluSaveObject(stream.Get(), path.Get(), FALSE), S_OK);
  stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_SET, nullptr);
  kp::ComPtr<IKluPath> loaded;
  ASSERT_EQ(KluLoadObject(stream.Get(), IID_IKluPath, loaded.PutVoid()), S_OK);  // through the class table
  EXPECT_EQ(loaded->IsEqual(path.Get()), S_OK);
  uint64_t first = 0, second = 0;
  path->GetHash(&first);
  loaded->GetHash(&second);
  EXPECT_EQ(first, second);
  EXPECT_NE(first, 0u);

  // Letter case: another location with the same kind data.
  kp::ComPtr<IKluPath> upper = QueryPath(L"INDEX://FT:CAT;RATING: >=3");
  upper->GetHash(&second);
  EXPECT_EQ(first, second);
  EXPECT_EQ(upper->IsEqual(path.Get()), S_FALSE);

  const uint32_t version_two[] = {2, 1, 0};
  kp::ComPtr<IStream> other;
  other.Attach(SHCreateMemStream(reinterpret_cast<const BYTE*>(version_two), sizeof version_two));
  kp::ComPtr<IPersistStream> empty;
  empty.Attach(static_cast<IPersistStream*>(static_cast<IKluPath*>(KluConstructIndexQueryPath(0))));
  empty->AddRef();
  EXPECT_EQ(empty->Load(other.Get()), E_FAIL);
  EXPECT_EQ(empty->GetSizeMax(&size), E_UNEXPECTED);
  EXPECT_EQ(KluCreateIndexQueryPath(L"", upper.Put()), E_INVALIDARG);
}

TEST_F(CatalogueQueryPath, BindsItsParsedQueryAndMakesAFolderItem) {
  kp::ComPtr<IKluIndexQuery> query;
  ASSERT_EQ(QueryPath(L"index://ft:cat")->BindToObject(context_, IID_IKluIndexQuery, query.PutVoid()), S_OK);
  std::wstring text;
  EXPECT_EQ(query->GetFullText(&text, nullptr), S_OK);
  EXPECT_EQ(text, L"cat");
  EXPECT_EQ(QueryPath(L"ct: any")->BindToObject(context_, IID_IKluIndexQuery, query.PutVoid()), E_INVALIDARG);
  kp::ComPtr<IKdaItem> item;
  ASSERT_EQ(QueryPath(L"index://ft:cat")->CreateItem(context_, item.Put(), 0, nullptr), S_OK);
  int32_t kind = 0;
  item->GetKind(&kind);
  EXPECT_EQ(kind, KDA_KIND_FOLDER);
  wchar_t name[MAX_PATH];
  EXPECT_EQ(item->GetDisplayName(name, MAX_PATH), S_OK);
  EXPECT_STREQ(name, L"Catalogue \u2014 Text: cat");
  ASSERT_EQ(QueryPath(L"index://unknown")->CreateItem(context_, item.Put(), 0, nullptr), S_OK);
  EXPECT_EQ(item->GetDisplayName(name, MAX_PATH), S_OK);
  EXPECT_STREQ(name, L"index://unknown");  // no display line: the text itself
  kp::ComPtr<IKluPath> made;
  ASSERT_EQ(KluCreateIndexQuery(query.Put()), S_OK);
  ASSERT_EQ(query->Parse(L"index://rating: >=3;ft:cat"), S_OK);
  ASSERT_EQ(query->CreatePath(made.Put()), S_OK);
  EXPECT_EQ(made->IsEqual(QueryPath(L"index://rating: >=3;ft:cat").Get()), S_OK);
  kp::ComPtr<IKluPath> parent;
  EXPECT_EQ(QueryPath(L"index://*")->GetParent(parent.Put()), S_FALSE);
}

// Real photos indexed into the context's catalogue, found again through a query folder; a
// result whose file is gone leaves the catalogue.
TEST_F(CatalogueQueryPath, QueryFolderListsThePhotosFound) {
  const fs::path cache = kelvo::test::MakeTempDir("cache");
  const fs::path photos = kelvo::test::MakeTempDir("photos");
  ASSERT_EQ(KdaContextEnableIndex(context_), S_OK);
  kp::ComPtr<IKluCacheManager> manager;
  ASSERT_EQ(KdaContextGetCacheManager(context_, manager.Put()), S_OK);
  ASSERT_EQ(manager->Open(cache.wstring().c_str(), FALSE, 10), S_OK);
  kp::ComPtr<IKluIndex> index;
  ASSERT_EQ(KdaContextGetIndex(context_, index.Put()), S_OK);
  fs::create_directories(photos / "Garden");
  for (const char* name : {"Garden/tulips.jpg", "Garden/roses.jpg", "city.jpg"}) {
    const fs::path photo = photos / name;
    ASSERT_EQ(kelvo::test::RunProgram("/usr/local/bin/convert", {"-size", "32x24", "xc:red", photo.string()}).exit_code, 0);
    ASSERT_EQ(index->RefreshFile(context_, photo.wstring().c_str()), S_OK);
  }
  fs::remove(photos / "Garden" / "roses.jpg");

  const auto listing = [&](const std::wstring& text) {
    kp::ComPtr<IKdaFolder> folder;
    EXPECT_EQ(QueryPath(text)->BindToObject(context_, IID_IKdaFolder, folder.PutVoid()), S_OK);
    std::vector<std::string> names;
    for (int i = 0; i < 200 && folder; ++i) {
      folder->Refresh();
      folder->CheckForEvents();
      if (folder->IsSourceComplete()) break;
      Sleep(20);
    }
    if (folder) {
      folder->CheckForEvents();
      names = ListedNames(folder.Get());
    }
    std::sort(names.begin(), names.end());
    return names;
  };
  EXPECT_EQ(listing(L"index://folder: " + (photos / "Garden").wstring() + L"*"), std::vector<std::string>{"tulips.jpg"});
  EXPECT_EQ(listing(L"index://folder: " + photos.wstring()), std::vector<std::string>{"city.jpg"});
  int32_t count = 0;
  EXPECT_EQ(index->GetImageCount(&count), S_OK);
  EXPECT_EQ(count, 2);  // the gone photo left the catalogue
}

}  // namespace
