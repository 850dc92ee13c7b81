// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/catalog/catalogue_query_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kba/cache_manager.h"
#include "kba/catalog/catalogue_index.h"
#include "kba/catalog/catalogue_query.h"
#include "kba/catalog/catalogue_result_info.h"
#include "kba/catalog/file_status_reads.h"
#include "kba/catalog/tests/catalog_test_support.h"
#include "kba/catalog/tests/catalogue_test_item.h"
#include "kba/catalog/tests/context_catalogue.h"
#include "kba/catalog/tests/query_folder_names.h"
#include "kba/folder_filter.h"
#include "kba/media/folder_source.h"
#include "kba/media/path_data.h"
#include "platform/com/stream.h"
#include "platform/com/unknown.h"
#include "platform/win/process.h"
#include "platform/win/text.h"
#include "tests/support/folder_names.h"
#include "tests/support/started_media.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

kp::ComPtr<IKluPath> QueryPath(const std::wstring& text) {
  kp::ComPtr<IKluPath> path;
  EXPECT_EQ(KluCreateIndexQueryPath(text.c_str(), path.Put()), S_OK);
  return path;
}

class CatalogueQueryPath : public StartedMedia {};

// The items a query folder lists once its source has finished.
std::vector<kp::ComPtr<IKdaItem>> QueryFolderItems(tagKdaContext* context, const std::wstring& text,
                                                   const std::function<void(IKdaFolder*)>& set_up = {}) {
  const kp::ComPtr<IKdaFolder> folder = FinishedQueryFolder(context, text, set_up);
  if (!folder) return {};
  std::vector<kp::ComPtr<IKdaItem>> items;
  kp::ComPtr<IKdaFolderEnum> walk;
  folder->EnumItems(KDA_LIST_ITEMS, TRUE, walk.Put());
  for (KDAITEM item = nullptr; walk && walk->Next(&item) == S_OK;) {
    folder->GetItem(item, items.emplace_back().Put(), 5);
  }
  return items;
}

// One run-time information value of an item, asked as the folder model asks: its answer and
// the record.
struct Answer {
  HRESULT result;
  InfoItemDetails details;
  std::wstring words;
};

Answer AskItem(IKdaItem* item, uint32_t id, int32_t allowPending = 0) {
  Answer answer{E_FAIL, {}, {}};
  answer.details.id = id;
  answer.result = item->GetOwnDetailValue(nullptr, &answer.details, allowPending);
  if (answer.result == S_OK && answer.details.type == kInfoTypeTextList) {
    std::vector<wchar_t> list(answer.details.size / sizeof(wchar_t));
    answer.result = item->GetOwnDetailValue(list.data(), &answer.details, allowPending);
    for (const wchar_t* word = list.data(); *word; word += std::wcslen(word) + 1) {
      answer.words += std::wstring(word) + L"|";
    }
  }
  return answer;
}

class CatalogueQueryResults : public ContextCatalogue {
 protected:
  // A red photo, its title and position written by exiftool, indexed.
  void Photo(const fs::path& path, const char* title, const char* latitude, const char* longitude) {
    ASSERT_EQ(kelvo::test::RunProgram("/usr/local/bin/convert", {"-size", "32x24", "xc:red", path.string()}).exit_code, 0);
    const auto tagged = kelvo::test::RunProgram(
        "/usr/bin/exiftool", {"-q", "-overwrite_original", std::string("-XMP:Title=") + title,
                              std::string("-GPSLatitude=") + latitude, "-GPSLatitudeRef=N",
                              std::string("-GPSLongitude=") + longitude, "-GPSLongitudeRef=E", path.string()});
    ASSERT_EQ(tagged.exit_code, 0) << tagged.err;
    ASSERT_EQ(index_->RefreshFile(context_, path.wstring().c_str()), S_OK);
  }

  fs::path photos_ = kelvo::test::MakeTempDir("photos");
};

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

TEST_F(CatalogueQueryPath, ShellParentIsGivenOnlyForFileSystemLocations) {
  const fs::path photos = kelvo::test::MakeTempDir("photos");
  const fs::path photo = photos / "sea.jpg";
  kp::ComPtr<IKluPath> shell, parent;
  ASSERT_EQ(KluCreateShellPathFromPath(photo.wstring().c_str(), shell.Put()), S_OK);
  ASSERT_EQ(KluGetShellPathParent(shell.Get(), parent.Put()), 1);
  wchar_t text[MAX_PATH] = {};
  ASSERT_EQ(KluGetPathStringFromShellPathObjHack(parent.Get(), text, MAX_PATH), S_OK);
  EXPECT_EQ(fs::path(text), photos);

  EXPECT_EQ(KluGetShellPathParent(QueryPath(L"index://ft:cat").Get(), parent.Put()), 0);
  EXPECT_EQ(parent.Get(), nullptr);
  EXPECT_EQ(KluGetShellPathParent(nullptr, parent.Put()), 0);
  EXPECT_EQ(KluGetShellPathParent(shell.Get(), nullptr), 0);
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
  EXPECT_EQ(item->GetRuntimeText(name, MAX_PATH), S_OK);  // the item's query text
  EXPECT_STREQ(name, L"index://ft:cat");
  EXPECT_EQ(item->GetRuntimeText(name, 0), E_INVALIDARG);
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
// result whose file is gone leaves the catalogue, one whose file cannot be read is not listed
// and stays.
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
  CatalogueTestItem card(L"/media/kelvo-absent-user/CARD/DCIM/card.jpg");  // a card that is not plugged in
  card.texts[4] = L"Tulips on a card";
  ASSERT_EQ(index->WriteItem(&card), S_OK);
  // A photo that is there but whose status cannot be read: a name the platform refuses.
  std::ofstream(photos / "tulips*.jpg") << "x";
  CatalogueTestItem unread((photos / "tulips*.jpg").wstring());
  unread.texts[4] = L"Tulips unread";
  ASSERT_EQ(index->WriteItem(&unread), S_OK);

  const auto listing = [&](const std::wstring& text) { return QueryFolderNames(context_, text); };
  EXPECT_EQ(listing(L"index://folder: " + (photos / "Garden").wstring() + L"*"), std::vector<std::string>{"tulips.jpg"});
  EXPECT_EQ(listing(L"index://folder: " + photos.wstring()), std::vector<std::string>{"city.jpg"});
  // The card's photo is shown as offline; the photo on the disk as it is.
  std::vector<std::string> offline;
  for (const auto& item : QueryFolderItems(context_, L"index://ft:tulips")) {
    wchar_t name[MAX_PATH] = {};
    uint32_t flags = 0;
    item->GetDisplayName(name, MAX_PATH);
    item->TestFlags(KDA_ITEM_ZOMBIE, &flags);
    offline.push_back(kp::WideToUtf8(name) + (flags ? " offline" : ""));
  }
  std::sort(offline.begin(), offline.end());
  EXPECT_EQ(offline, (std::vector<std::string>{"card.jpg offline", "tulips.jpg"}));
  int32_t count = 0;
  EXPECT_EQ(index->GetImageCount(&count), S_OK);
  EXPECT_EQ(count, 4);  // the gone photo left the catalogue; the card's and the unread one stay
}

// A text and position search tells of each photo found the words that matched, its rank and
// its distance; a plain search tells nothing of them.
TEST_F(CatalogueQueryResults, ResultsAnswerMatchedWordsRankAndDistance) {
  Photo(photos_ / "tulips.jpg", "Red tulips", "50.08", "14.42");
  Photo(photos_ / "roses.jpg", "Red roses", "50.08", "14.52");

  const auto found = QueryFolderItems(context_, L"index://ft:tulips;gps:50-4-48-N,14-25-12-E,5km");
  ASSERT_EQ(found.size(), 1u);
  IKdaItem* tulips = found[0].Get();
  const Answer words = AskItem(tulips, kKluInfoMatchedWords);
  EXPECT_EQ(words.result, S_OK);
  EXPECT_EQ(words.words, L"tulips|");  // the title's word and the path's are one word
  EXPECT_EQ(words.details.flags, kInfoFlagPresent | kInfoFlagBuffered);
  const Answer rank = AskItem(tulips, kKluInfoSearchRank);
  EXPECT_EQ(rank.result, S_OK);
  EXPECT_EQ(rank.details.type, kInfoTypeFloat);
  EXPECT_EQ(rank.details.value.real, 2.0f);  // once in the title, once in the path
  const Answer distance = AskItem(tulips, kKluInfoGpsDistance);
  EXPECT_EQ(distance.result, S_OK);
  EXPECT_EQ(distance.details.format, 5);
  EXPECT_EQ(distance.details.value.real, 0.0f);  // exactly at the searched point

  // Without a text the words are not known; without a position neither is the distance.
  const auto placed = QueryFolderItems(context_, L"index://gps:50-4-48-N,14-25-12-E,10km");
  ASSERT_EQ(placed.size(), 2u);
  for (const auto& item : placed) {
    EXPECT_EQ(AskItem(item.Get(), kKluInfoMatchedWords).result, S_FALSE);
    EXPECT_EQ(AskItem(item.Get(), kKluInfoGpsDistance).result, S_OK);
  }
  const auto texts = QueryFolderItems(context_, L"index://ft:red");
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(AskItem(texts[0].Get(), kKluInfoGpsDistance).result, S_FALSE);
  const auto plain = QueryFolderItems(context_, L"index://folder: " + photos_.wstring());
  ASSERT_EQ(plain.size(), 2u);
  for (const uint32_t id : {kKluInfoMatchedWords, kKluInfoSearchRank, kKluInfoGpsDistance}) {
    EXPECT_EQ(AskItem(plain[0].Get(), id).result, S_FALSE) << id;
  }
}

// The folder's sort mode and filter reach the search: the best-ranked photo comes first, and
// photos that the filter refuses are not listed.
TEST_F(CatalogueQueryResults, FolderSortAndFilterShapeTheResults) {
  Photo(photos_ / "tulips.jpg", "Red tulips", "50.08", "14.42");
  Photo(photos_ / "many.jpg", "tulips tulips tulips", "50.08", "14.42");
  const auto names = [](const std::vector<kp::ComPtr<IKdaItem>>& items) {
    std::vector<std::string> listed;
    for (const auto& item : items) {
      wchar_t name[MAX_PATH] = {};
      item->GetDisplayName(name, MAX_PATH);
      listed.push_back(kp::WideToUtf8(name));
    }
    return listed;
  };
  const auto best_first = QueryFolderItems(context_, L"index://ft:tulips", [](IKdaFolder* folder) {
    EXPECT_EQ(folder->SetSortMode(-1177), S_OK);
  });
  EXPECT_EQ(names(best_first), (std::vector<std::string>{"many.jpg", "tulips.jpg"}));
  const auto filtered = QueryFolderItems(context_, L"index://ft:tulips", [](IKdaFolder* folder) {
    kp::ComPtr<IKdaFilter> filter;
    ASSERT_EQ(folder->GetFilter(filter.Put()), S_OK);
    ASSERT_EQ(filter->SetWildcards(L"t*"), S_OK);
  });
  EXPECT_EQ(names(filtered), std::vector<std::string>{"tulips.jpg"});
}

// Asked with pending allowed, the words are looked up by the indexing thread: first E_PENDING,
// then the words; without an indexing thread they are looked up at once.
TEST_F(CatalogueQueryResults, MatchedWordsWaitForTheIndexingThread) {
  Photo(photos_ / "tulips.jpg", "Red tulips", "50.08", "14.42");
  const auto alone = QueryFolderItems(context_, L"index://ft:red");
  ASSERT_EQ(alone.size(), 1u);
  EXPECT_EQ(AskItem(alone[0].Get(), kKluInfoMatchedWords, 1).words, L"Red|");

  ASSERT_EQ(KluContextStartIndexingThread(context_), S_OK);
  const auto found = QueryFolderItems(context_, L"index://ft:red");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(AskItem(found[0].Get(), kKluInfoMatchedWords, 1).result, E_PENDING);
  Answer words{E_PENDING, {}, {}};
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (words.result == E_PENDING && std::chrono::steady_clock::now() < give_up) {
    Sleep(20);
    words = AskItem(found[0].Get(), kKluInfoMatchedWords, 1);
  }
  EXPECT_EQ(words.result, S_OK);
  EXPECT_EQ(words.words, L"Red|");

  // A request still outstanding when the result goes is waited for, not left to a freed object.
  const auto again = QueryFolderItems(context_, L"index://ft:tulips");
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(AskItem(again[0].Get(), kKluInfoMatchedWords, 1).result, E_PENDING);
}

}  // namespace

// Among more photos than one batch of file status reads, a query that the catalogue sorts lists
// the photos whose files are there in the catalogue's order, and the gone photos' rows leave it.
// Photos are found by their paths whatever the characters of their names: plain ASCII, accented
// Latin, Cyrillic, Chinese and a character beyond the Basic Multilingual Plane.
TEST_F(CatalogueQueryResults, PhotosOfEveryScriptAreListedByTheirNames) {
  const std::vector<std::string> names = {"plain.jpg", "\xC3\xA9t\xC3\xA9.jpg", "\xD1\x84\xD0\xBE\xD1\x82\xD0\xBE.jpg",
                                          "\xE7\x85\xA7\xE7\x89\x87.jpg", "\xF0\x9F\x8C\xB7.jpg"};
  for (const std::string& name : names) {
    const fs::path file = photos_ / name;
    std::ofstream(file) << 'x';
    CatalogueTestItem item(kp::Utf8ToWide(file.string()));
    ASSERT_EQ(index_->WriteItem(&item), S_OK) << name;
  }
  std::vector<std::string> expected = names;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(QueryFolderNames(context_, L"index://folder: " + photos_.wstring()), expected);
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM CatImages"), std::to_string(names.size()));
}

TEST_F(CatalogueQueryResults, GoneFilesAmongManyLeaveTheCatalogueAndTheRestKeepTheirOrder) {
  std::vector<std::string> kept;
  for (size_t i = 0; i < 2 * kFileStatusBatch + 10; ++i) {
    const std::string name = "IMG_" + std::to_string(10000 + i) + ".jpg";
    const fs::path file = photos_ / name;
    std::ofstream(file) << 'x';
    CatalogueTestItem item(file.wstring());
    ASSERT_EQ(index_->WriteItem(&item), S_OK);
    if (i % 7 == 3) {
      fs::remove(file);
    } else {
      kept.insert(kept.begin(), name);  // listed by name, last first
    }
  }
  const kp::ComPtr<IKdaFolder> folder =
      FinishedQueryFolder(context_, L"index://folder: " + photos_.wstring(),
                          [](IKdaFolder* opened) { EXPECT_EQ(opened->SetSortMode(-2), S_OK); });
  ASSERT_TRUE(folder);
  EXPECT_EQ(ListedNames(folder.Get()), kept);
  EXPECT_EQ(Rows("SELECT COUNT(*) FROM CatImages"), std::to_string(kept.size()));
}

namespace {

// An updater that writes down the flags its source gives each found path and each batch's end.
class FlagsUpdater final : public COrvUnknown<IKluFolderUpdater, IID_IKluFolderUpdater> {
 public:
  HRESULT BeginUpdate(KluUpdateBatch** batch) override {
    *batch = reinterpret_cast<KluUpdateBatch*>(this);
    return S_OK;
  }
  HRESULT EndUpdate(KluUpdateBatch*, uint32_t flags) override {
    endFlags = flags;
    return S_OK;
  }
  HRESULT MarkAllRemoved(KluUpdateBatch*, void*, uint32_t) override { return S_OK; }
  HRESULT ItemFound(KluUpdateBatch*, IKluPath*, void*, uint32_t flags) override {
    found.push_back(flags);
    return S_OK;
  }
  HRESULT ItemChanged(KluUpdateBatch*, IKluPath*, void*, uint32_t) override { return S_OK; }
  HRESULT ItemRemoved(KluUpdateBatch*, IKluPath*, IKluPath*, uint32_t) override { return S_OK; }

  std::vector<uint32_t> found;
  uint32_t endFlags = ~0u;
};

}  // namespace

// The search's source reports every photo it found for showing without its thumbnail loaded
// ahead, and tells the folder to keep the order only when the SQL sorted the rows.
TEST_F(CatalogueQueryResults, SourceReportsPhotosWithoutPrefetchAndKeepsOnlyTheSqlOrder) {
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
    const fs::path file = photos_ / name;
    std::ofstream(file) << 'x';
    CatalogueTestItem item(file.wstring());
    ASSERT_EQ(index_->WriteItem(&item), S_OK);
  }
  struct Case {
    int32_t sortMode;
    uint32_t endFlags;
  };
  for (const Case& c : {Case{2, KLU_UPDATE_KEEP_ORDER}, Case{0, 0}}) {
    SCOPED_TRACE(c.sortMode);
    kp::ComPtr<IKluFolderSource> source;
    ASSERT_EQ(QueryPath(L"index://folder: " + photos_.wstring())->BindToObject(context_, IID_IKluFolderSource,
                                                                              source.PutVoid()),
              S_OK);
    const kp::ComPtr<FlagsUpdater> updater(new FlagsUpdater);
    source->Enumerate(updater.Get(), nullptr, c.sortMode);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!source->IsComplete() && std::chrono::steady_clock::now() < give_up) {
      source->CheckForChanges(updater.Get(), nullptr, c.sortMode);
      Sleep(1);
    }
    EXPECT_EQ(updater->found, std::vector<uint32_t>(3, KLU_FOUND_NO_PREFETCH));
    EXPECT_EQ(updater->endFlags, c.endFlags);
  }
}
