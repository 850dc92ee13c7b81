// SPDX-License-Identifier: GPL-3.0-or-later
// A bitmap store over a real compound file, and a document holding one, for the tests of the
// store and of the styles that use it.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "kba/kim.h"
#include "platform/com/malloc.h"
#include "platform/win/text.h"
#include "vexport/model/bitmap_manager.h"
#include "vexport/model/document.h"
#include "vexport/model/node_helpers.h"
#include "vexport/model/styles.h"

namespace vexport::test {

constexpr DWORD kCreate = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
constexpr DWORD kOpen = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;

// An 8 x 6 24-bit image whose first byte is `shade`.
inline HIMAGE Image(BYTE shade) {
  HIMAGE image = KIMCreateImage(8, 6, 24);
  KIMGetBits(image)[0] = shade;
  return image;
}

inline BYTE ShadeOf(void* image) {
  return image != nullptr ? KIMGetBits(reinterpret_cast<HIMAGE>(image))[0] : 0;
}

inline std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// A manager holding one reference, released with the fixture.
struct Store {
  CBitmapManager* manager = new CBitmapManager;
  IPersistStorage* face = nullptr;
  Store() {
    manager->AddRef();
    EXPECT_EQ(manager->Init(), S_OK);
    EXPECT_EQ(manager->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&face)), S_OK);
    if (face != nullptr) face->Release();
  }
  ~Store() { manager->Release(); }
  uint32_t UseCount(uint32_t index) {
    auto* link = static_cast<CLinkObj*>(nodeGetObject(manager->GetServer()->GetNode(index - 1)));
    return link != nullptr ? link->UseCount() : 0;
  }
};

// The names of the storage's streams.
inline std::set<std::string> StreamNames(IStorage* storage) {
  std::set<std::string> names;
  IEnumSTATSTG* elements = nullptr;
  if (storage->EnumElements(0, nullptr, 0, &elements) != S_OK) return names;
  STATSTG stat{};
  while (elements->Next(1, &stat, nullptr) == S_OK) {
    names.insert(kp::WideToUtf8(stat.pwcsName));
    CoTaskMemFree(stat.pwcsName);
  }
  elements->Release();
  return names;
}

// A compound file at `path` with a "Bitmaps" storage, both open for writing.
struct Document {
  IStorage* root = nullptr;
  IStorage* bitmaps = nullptr;
  explicit Document(const std::string& path, bool create = true) {
    const std::wstring name = Wide(path);
    if (create) {
      EXPECT_EQ(StgCreateDocfile(name.c_str(), kCreate, 0, &root), S_OK);
      EXPECT_EQ(root->CreateStorage(L"Bitmaps", kCreate, 0, 0, &bitmaps), S_OK);
    } else {
      EXPECT_EQ(StgOpenStorage(name.c_str(), nullptr, kOpen, nullptr, 0, &root), S_OK);
      EXPECT_EQ(root->OpenStorage(L"Bitmaps", nullptr, kOpen, nullptr, 0, &bitmaps), S_OK);
    }
  }
  ~Document() { Close(); }
  void Close() {
    if (bitmaps != nullptr) bitmaps->Release();
    if (root != nullptr) root->Commit(0), root->Release();
    bitmaps = root = nullptr;
  }
};

// A document whose store writes into a compound file of its own.
struct StoredDocument {
  Document file;
  Store store;
  CKWDoc doc;
  explicit StoredDocument(const std::string& path) : file(path) {
    EXPECT_EQ(store.face->InitNew(file.bitmaps), S_OK);
    doc.SetBitmapManager(store.manager);
  }
  ~StoredDocument() { doc.SetBitmapManager(nullptr); }
  // A bitmap fill of this document bound to an image of `shade`.
  void Bind(CFillStyle& fill, BYTE shade) {
    fill.SetParent(&doc);
    fill.SetType(CFillStyle::kBitmap);
    ASSERT_TRUE(fill.SetBitmap(Image(shade)));
  }
  // The image streams, without the item list.
  std::set<std::string> Streams() {
    std::set<std::string> names = StreamNames(file.bitmaps);
    names.erase("BitmapDB.kvd");
    return names;
  }
};

}  // namespace vexport::test
