// SPDX-License-Identifier: GPL-3.0-or-later
// The shared bitmap store in real compound files: each image is written to its stream as it
// enters, olefile reads the streams back as the images, a saved store loads again with its use
// counts, freed items lose their streams, and failures leave the store and the caller's image
// as they were.
#include "vexport/model/bitmap_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "kba/kim.h"
#include "kba/kim_depth.h"
#include "kba/kim_loading.h"
#include "platform/com/malloc.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"
#include "vexport/model/node_helpers.h"
#include "vexport/model/object_stream.h"
#include "vexport/model/tests/bitmap_store_fixture.h"

namespace {

using namespace vexport;
using namespace vexport::test;

// The streams of the file as olefile reads them, each written into a folder of its own.
std::filesystem::path ExtractWithOlefile(const std::string& file) {
  const auto folder = kelvo::test::MakeTempDir("bitmap_store_streams");
  const auto run = kelvo::test::RunProgram(
      "/usr/bin/python3",
      {(kelvo::test::SourceDir() / "vexport/model/tests/olefile_extract.py").string(), file, folder.string()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  return folder;
}

std::set<std::string> FileNames(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

TEST(BitmapManagerTest, ImagesWrittenAsTheyEnterReadBackByOlefileAndLoadAgain) {
  const auto dir = kelvo::test::MakeTempDir("bitmap_store");
  const std::string first = (dir / "first.kvd").string(), second = (dir / "second.kvd").string();
  HIMAGE one = Image(1), two = Image(2), copy_of_one = Image(1);
  {
    Store store;
    Document document(first);
    ASSERT_EQ(store.face->InitNew(document.bitmaps), S_OK);
    EXPECT_EQ(store.face->InitNew(document.bitmaps), E_UNEXPECTED);
    uint32_t index = 0;
    ASSERT_EQ(store.manager->AddBitmap(one, &index), 1);
    EXPECT_EQ(index, 1u);
    ASSERT_EQ(store.manager->AddBitmap(one, &index), 1) << "the same image object again";
    EXPECT_EQ(index, 1u);
    ASSERT_EQ(store.manager->AddBitmap(two, &index), 1);
    EXPECT_EQ(index, 2u);
    ASSERT_EQ(store.manager->AddBitmap(copy_of_one, &index), 1) << "an equal copy (deleted by the store)";
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(store.UseCount(1), 3u);
    EXPECT_EQ(store.UseCount(2), 1u);
    EXPECT_EQ(StreamNames(document.bitmaps), (std::set<std::string>{"Bitmap1.BMI", "Bitmap2.BMI", "BitmapDB.kvd"}))
        << "images are in the file before any save";

    // Saved into another document: the image streams travel along, the store moves there
    // and writes its next image into it.
    Document target(second);
    ASSERT_EQ(store.face->Save(target.bitmaps, FALSE), S_OK);
    ASSERT_EQ(store.face->SaveCompleted(target.bitmaps), S_OK);
    HIMAGE three = Image(3);
    ASSERT_EQ(store.manager->AddBitmap(three, &index), 1);
    EXPECT_EQ(index, 3u);
    ASSERT_EQ(store.face->Save(target.bitmaps, TRUE), S_OK);
    EXPECT_EQ(StreamNames(document.bitmaps), (std::set<std::string>{"Bitmap1.BMI", "Bitmap2.BMI", "BitmapDB.kvd"}));
  }

  const auto streams = ExtractWithOlefile(second);
  ASSERT_EQ(FileNames(streams), (std::set<std::string>{"Bitmaps_Bitmap1.BMI", "Bitmaps_Bitmap2.BMI",
                                                       "Bitmaps_Bitmap3.BMI", "Bitmaps_BitmapDB.kvd"}));
  for (BYTE shade = 1; shade <= 3; ++shade) {
    const std::string path = (streams / ("Bitmaps_Bitmap" + std::to_string(shade) + ".BMI")).string();
    HIMAGE read = KIMLoadImageA(nullptr, path.c_str(), nullptr, 0, 0);
    HIMAGE expected = Image(shade);
    ASSERT_NE(read, 0) << path;
    EXPECT_NE(KIMCompareImages(read, expected), 0) << path;
    KIMDeleteImage(read);
    KIMDeleteImage(expected);
  }

  Store loaded;
  Document document(second, false);
  ASSERT_EQ(loaded.face->Load(document.bitmaps), S_OK);
  EXPECT_EQ(loaded.face->Load(document.bitmaps), E_UNEXPECTED);
  ASSERT_EQ(loaded.manager->GetCount(), 3u);
  for (uint32_t index = 1; index <= 3; ++index) EXPECT_EQ(ShadeOf(loaded.manager->GetItem(index)), index);
  EXPECT_EQ(loaded.UseCount(1), 3u);
  EXPECT_EQ(loaded.UseCount(3), 1u);
  HIMAGE equal = Image(2);
  uint32_t index = 0;
  EXPECT_EQ(loaded.manager->AddBitmap(equal, &index), 1);
  EXPECT_EQ(index, 2u) << "loaded images are compared with new ones";
}

// Uses entered and given back, step by step, with the item count and the streams afterwards.
TEST(BitmapManagerTest, UseCountsAtZeroFreeTheImageAndItsStream) {
  enum Step { kAdd, kRelease };
  struct Case {
    Step step;
    BYTE shade;       // kAdd: the image's shade; kRelease: the index
    uint32_t answer;  // kAdd: the index; kRelease: ignored
    uint32_t count;
    std::set<std::string> streams;
  };
  const std::string db = "BitmapDB.kvd";
  const std::vector<Case> steps = {
      {kAdd, 1, 1, 1, {db, "Bitmap1.BMI"}},
      {kRelease, 1, 0, 0, {db}},  // the only item's last use: the list is empty
      {kAdd, 5, 1, 1, {db, "Bitmap1.BMI"}},  // the next image is item 1 again
      {kAdd, 6, 2, 2, {db, "Bitmap1.BMI", "Bitmap2.BMI"}},
      {kAdd, 6, 2, 2, {db, "Bitmap1.BMI", "Bitmap2.BMI"}},
      {kRelease, 1, 0, 2, {db, "Bitmap2.BMI"}},  // a free item in the middle keeps its place
      {kRelease, 2, 0, 2, {db, "Bitmap2.BMI"}},  // item 2 has one use left
      {kAdd, 7, 1, 2, {db, "Bitmap1.BMI", "Bitmap2.BMI"}},  // a new image fills the free item
      {kRelease, 2, 0, 1, {db, "Bitmap1.BMI"}},  // trailing free items leave the list
      {kRelease, 1, 0, 0, {db}},
  };
  Store store;
  IStorage* storage = nullptr;
  ASSERT_EQ(StgCreateDocfile(nullptr, kCreate | STGM_DELETEONRELEASE, 0, &storage), S_OK);
  ASSERT_EQ(store.face->InitNew(storage), S_OK);
  int number = 0;
  for (const Case& c : steps) {
    SCOPED_TRACE("step " + std::to_string(++number));
    if (c.step == kAdd) {
      uint32_t index = 0;
      EXPECT_EQ(store.manager->AddBitmap(Image(c.shade), &index), 1);
      EXPECT_EQ(index, c.answer);
    } else {
      EXPECT_TRUE(store.manager->ReleaseItem(c.shade));
    }
    EXPECT_EQ(store.manager->GetCount(), c.count);
    EXPECT_EQ(StreamNames(storage), c.streams);
  }
  store.face->HandsOffStorage();
  storage->Release();
}

// A store that cannot write an image keeps nothing of the attempt: a new image stays the
// caller's, the same image again gives its added use back.
TEST(BitmapManagerTest, AnImageThatCannotBeWrittenStaysTheCallers) {
  Store store;
  HIMAGE image = Image(4);
  uint32_t index = 9;
  EXPECT_EQ(store.manager->AddBitmap(image, &index), 0) << "no storage yet";
  EXPECT_EQ(index, 0u);
  EXPECT_EQ(store.manager->GetCount(), 0u);
  EXPECT_NE(KIMGetBits(image), nullptr) << "the image is alive";

  IStorage* scratch = nullptr;
  ASSERT_EQ(StgCreateDocfile(nullptr, kCreate | STGM_DELETEONRELEASE, 0, &scratch), S_OK);
  ASSERT_EQ(store.face->InitNew(scratch), S_OK);
  HIMAGE kept = Image(5);
  ASSERT_EQ(store.manager->AddBitmap(kept, &index), 1);
  store.face->HandsOffStorage();
  scratch->Release();
  EXPECT_EQ(store.manager->AddBitmap(kept, &index), 0) << "the same image without a storage";
  EXPECT_EQ(store.UseCount(1), 1u);

  // A storage opened for reading holds on to it (the item list cannot be opened for
  // writing) and refuses new streams.
  const std::string path = (kelvo::test::MakeTempDir("bitmap_store_read_only") / "doc.kvd").string();
  { Document document(path); }
  IStorage* root = nullptr;
  IStorage* bitmaps = nullptr;
  ASSERT_EQ(StgOpenStorage(Wide(path).c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &root), S_OK);
  ASSERT_EQ(root->OpenStorage(L"Bitmaps", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &bitmaps), S_OK);
  EXPECT_EQ(store.face->SaveCompleted(bitmaps), STG_E_ACCESSDENIED);
  EXPECT_EQ(store.manager->AddBitmap(image, &index), 0) << "a storage that refuses new streams";
  EXPECT_EQ(store.manager->GetCount(), 1u);
  EXPECT_NE(KIMDeleteImage(image), 0) << "the image is still the caller's to delete";
  store.face->HandsOffStorage();
  bitmaps->Release();
  root->Release();
}

// Loads that must fail, each on a store written by the pack and then damaged.
TEST(BitmapManagerTest, LoadFailsOnMissingOrDamagedParts) {
  struct Case {
    const char* what;
    void (*damage)(IStorage* bitmaps);
    HRESULT result;
  };
  const Case cases[] = {
      {"item 2 in use without its image stream", [](IStorage* bitmaps) { bitmaps->DestroyElement(L"Bitmap2.BMI"); },
       STG_E_FILENOTFOUND},
      {"no item list", [](IStorage* bitmaps) { bitmaps->DestroyElement(L"BitmapDB.kvd"); }, STG_E_FILENOTFOUND},
      {"an item list cut short",
       [](IStorage* bitmaps) {
         IStream* list = nullptr;
         bitmaps->OpenStream(L"BitmapDB.kvd", nullptr, kOpen, 0, &list);
         ULARGE_INTEGER size{};
         size.QuadPart = 20;
         list->SetSize(size);
         list->Release();
       },
       E_FAIL},
      {"an item list holding an object that is no bitmap link",
       [](IStorage* bitmaps) {
         IStream* list = nullptr;
         bitmaps->CreateStream(L"BitmapDB.kvd", kCreate, 0, 0, &list);
         auto* medium = new COleMedium(list);
         auto* stream = new CStream(medium);
         CStdServer* items = srvCreate(1);
         items->Attach(nodeCreate(CreateObjectByType(nullptr, kTypeObjBase), 0), nullptr);
         StreamSaveObjectList(stream, items, 0, 1, 0);
         for (CObjBase* object : {static_cast<CObjBase*>(items), static_cast<CObjBase*>(stream),
                                  static_cast<CObjBase*>(medium)})
           object->Release();
         list->Release();
       },
       E_FAIL},
      {"an image stream that holds no image",
       [](IStorage* bitmaps) {
         IStream* image = nullptr;
         bitmaps->CreateStream(L"Bitmap1.BMI", kCreate, 0, 0, &image);
         image->Write("not an image", 12, nullptr);
         image->Release();
       },
       E_FAIL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = (kelvo::test::MakeTempDir("bitmap_store_damaged") / "doc.kvd").string();
    {
      Store store;
      Document document(path);
      ASSERT_EQ(store.face->InitNew(document.bitmaps), S_OK);
      for (BYTE shade = 1; shade <= 2; ++shade) EXPECT_EQ(store.manager->AddBitmap(Image(shade), nullptr), 1);
      ASSERT_EQ(store.face->Save(document.bitmaps, TRUE), S_OK);
      store.face->HandsOffStorage();
      c.damage(document.bitmaps);
    }
    Store store;
    Document document(path, false);
    EXPECT_EQ(store.face->Load(document.bitmaps), c.result);
    EXPECT_EQ(store.manager->GetCount(), 0u) << "a failed load leaves the store empty";
    EXPECT_EQ(store.face->Load(document.bitmaps), c.result) << "and holds no storage";
  }
}

TEST(BitmapManagerTest, FacesAndRefusals) {
  Store store;
  IUnknown* unknown = nullptr;
  ASSERT_EQ(store.face->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
  EXPECT_EQ(unknown, static_cast<IUnknown*>(store.manager)) << "the face answers for the manager";
  unknown->Release();
  void* other = &store;
  EXPECT_EQ(store.manager->QueryInterface(IID_IPersistStream, &other), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
  CLSID clsid{};
  EXPECT_EQ(store.face->GetClassID(&clsid), E_NOTIMPL);
  EXPECT_EQ(store.face->IsDirty(), S_OK);
  EXPECT_EQ(store.face->Load(nullptr), STG_E_INVALIDPOINTER);
  EXPECT_EQ(store.face->Save(nullptr, FALSE), STG_E_INVALIDPOINTER);
  EXPECT_EQ(store.face->SaveCompleted(nullptr), S_OK);
}

}  // namespace
