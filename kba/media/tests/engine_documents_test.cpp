// SPDX-License-Identifier: GPL-3.0-or-later
// Vector documents of the page engine in the media layer: new ones, files opened or imported
// through the engine's plug-ins (the tests' ".kvt" format), a document saved by the engine and
// loaded back by the media loader, and a loaded one copied to the clipboard whole, as the
// engine's picture, with its selection left empty again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kba/components.h"
#include "kba/direct_items.h"
#include "kba/media_formats.h"
#include "kba/media_loader.h"
#include "kba/object_packers.h"
#include "kba/orv_document.h"
#include "kba/orv_selection.h"
#include "kba/orv_transport.h"
#include "platform/com/com.h"
#include "platform/ui/clipboard.h"
#include "platform/win/global_memory.h"
#include "kba/media/media_loader.h"
#include "kba/media/runtime_bindings.h"
#include "kba/orv_global.h"
#include "kba/vector/engine/engine.h"
#include "kba/runtime/components/component_engine.h"
#include "kba/vector/engine/stock_objects.h"
#include "kba/vector/transport/tests/text_import_plugin.h"
#include "tests/support/started_media.h"
#include "tests/support/test_support.h"

namespace {

class VectorClipboard : public StartedMedia {};

// The engine started with the test plug-in's filter of documents registered, then the media
// layer, which binds the engine and reads the filters' extensions.
class EngineDocuments : public StartedLibrary {
 protected:
  void SetUp() override {
    StartedLibrary::SetUp();
    ASSERT_EQ(KvdInit(0, nullptr, nullptr), S_OK);
    kelvo::test::g_text_import = {};
    ASSERT_EQ(kelvo::test::RegisterTextImportPlugin(kDocumentFilter), S_OK);
    ASSERT_EQ(KdaInit(), 1);
    context_ = KdaContextCreate_V6W(0, 0);
    ASSERT_NE(context_, nullptr);
    folder_ = kelvo::test::MakeTempDir("vector-documents");
  }
  void TearDown() override {
    KdaContextClose(context_);
    KdaDone();
    kelvo::test::UnregisterTextImportPlugin();
    KvdDone(0);
    StartedLibrary::TearDown();
    EXPECT_EQ(kelvo::test::g_text_import.alive, 0) << "every plug-in let go";
  }
  static constexpr uint32_t kDocumentFilter = 2;
  static int32_t ObjectsOnPage(IUnknown* object) {
    void* found = nullptr;
    if (FAILED(object->QueryInterface(IID_IOrvDocument, &found))) return -1;
    auto* document = static_cast<IOrvDocument*>(found);
    IOrvObjectEnum* walk = nullptr;
    int32_t count = 0;
    if (document->CreateObjectEnum(1, 0, &walk) == S_OK) {
      tagOBJECTDATA data{};
      while (walk->Next(&data) == S_OK) ++count;
      walk->Release();
    }
    document->Release();
    return count;
  }
  // The objects on each page of each layer, the master page first.
  static std::vector<int32_t> ObjectsPerPage(IUnknown* object) {
    std::vector<int32_t> counts;
    void* found = nullptr;
    if (FAILED(object->QueryInterface(IID_IOrvDocument, &found))) return counts;
    auto* document = static_cast<IOrvDocument*>(found);
    for (int32_t page = 0; page <= document->GetPageCount(); ++page) {
      int32_t count = 0;
      IOrvObjectEnum* walk = nullptr;
      for (int32_t layer = 0; document->CreateObjectEnum(page, layer, &walk) == S_OK; ++layer) {
        tagOBJECTDATA data{};
        while (walk->Next(&data) == S_OK) ++count;
        walk->Release();
      }
      counts.push_back(count);
    }
    document->Release();
    return counts;
  }
  // The document saved whole through the test plug-in; the file's text.
  static std::string SaveWhole(IUnknown* document, const std::filesystem::path& path) {
    void* found = nullptr;
    if (FAILED(document->QueryInterface(IID_IOrvTransportCore, &found))) return {};
    auto* core = static_cast<IOrvTransportCore*>(found);
    kelvo::test::g_text_import.write_records = true;
    const HRESULT saved = core->SaveDocument(path.wstring().c_str(), 1, nullptr, nullptr, 0);
    kelvo::test::g_text_import.write_records = false;
    core->Release();
    EXPECT_EQ(saved, S_OK);
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // A new document of two pages with two rectangles on the first and one on the second, drawn
  // with the default black pen and grey fill.
  static IUnknown* TwoPages() {
    IUnknown* made = KdaOpenVectorDocument(nullptr);
    if (!made) return nullptr;
    void* found = nullptr;
    made->QueryInterface(IID_IOrvDocument, &found);
    auto* document = static_cast<IOrvDocument*>(found);
    EXPECT_EQ(document->AddPageAfter(1), S_OK);
    document->QueryInterface(IID_IOrvTransportCore, &found);
    auto* core = static_cast<IOrvTransportCore*>(found);
    void* channel = nullptr;
    EXPECT_EQ(core->OpenMappedDocumentChannel(&channel), S_OK);
    const RECT boxes[] = {{0, 0, 1000, 500}, {1000, 500, 2000, 1000}, {300, 300, 900, 700}};
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(objTransportActivePos(core, channel, 0, i < 2 ? 1 : 2, 0), S_OK);
      const RECT& r = boxes[i];
      EXPECT_EQ(objTransportRectangleSimple(core, channel, 0, 2, 7, kNoStyle, kNoStyle, r.left, r.top, r.right,
                                            r.bottom, 0, 0.0f),
                S_OK);
    }
    core->CloseChannel(channel, 0);
    core->Release();
    document->Release();
    return made;
  }
  tagKdaContext* context_ = nullptr;
  std::filesystem::path folder_;
};

// A file that no opener takes is imported into a new document; one that nothing reads gives
// nothing; without a path the globals object makes an empty document.
TEST_F(EngineDocuments, AFileIsOpenedOrImportedAsADocument) {
  const auto& folder = folder_;
  const auto kvt = folder / "two.kvt";
  std::ofstream(kvt) << "KVT1 100 1\nrect 0 0 1000 500\nrect 1000 500 2000 1000\n";
  IUnknown* loaded = KdaLoadVectorDocumentW(kvt.wstring().c_str());
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(ObjectsOnPage(loaded), 2);
  loaded->Release();
  const auto other = folder / "notes.txt";
  std::ofstream(other) << "not a drawing";
  EXPECT_EQ(KdaLoadVectorDocumentW(other.wstring().c_str()), nullptr);
  EXPECT_EQ(KdaLoadVectorDocumentW(nullptr), nullptr);
  IUnknown* empty = KdaOpenVectorDocument(nullptr);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(ObjectsOnPage(empty), 0);
  empty->Release();
}

// A document the engine saved is loaded back by the media loader as a vector document of the
// engine, its file's extension being one the engine opens documents by: its pages and their
// objects are those saved, and saved again it writes the same file.
TEST_F(EngineDocuments, ASavedDocumentLoadsBackWhole) {
  IUnknown* source = TwoPages();
  ASSERT_NE(source, nullptr);
  const std::vector<int32_t> objects = ObjectsPerPage(source);
  ASSERT_EQ(objects, (std::vector<int32_t>{0, 2, 1})) << "the master page, then pages 1 and 2";
  const auto saved = folder_ / "saved.kvt";
  const std::string text = SaveWhole(source, saved);
  source->Release();
  ASSERT_EQ(text.rfind("KVT1 0 2\n", 0), 0u) << text;

  EXPECT_EQ(std::wstring(KdaGetVectorExtensions()), L"*.kvt;");
  DWORD kind = 0;
  bool listed = false;
  for (int i = 0; i < KdaFormatGetCount(); ++i) {
    if (std::wstring(KdaFormatGetInfoW(i, &kind)) == L"KVT") listed = kind == (KDA_FORMAT_FROM_VECTOR_ENGINE | KDA_FORMAT_DOCUMENT);
  }
  EXPECT_TRUE(listed) << "the format table has it from the engine, as a document";
  KdaLoadedImage record{};
  int error = 1;
  ASSERT_EQ(KdaLoadMediaFileW(context_, saved.wstring().c_str(), KDA_LOAD_FULL, &record, nullptr, &error, nullptr), 1);
  EXPECT_EQ(error, 0);
  ASSERT_EQ(record.kind, static_cast<uint32_t>(KDA_LOADED_VECTOR));
  auto* loaded = static_cast<IUnknown*>(record.object);
  EXPECT_EQ(ObjectsPerPage(loaded), objects);
  EXPECT_EQ(SaveWhole(loaded, folder_ / "again.kvt"), text);
  KdaFreeLoadedImage(&record);
  IUnknown* opened = KdaOpenVectorDocument(saved.wstring().c_str());
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(ObjectsPerPage(opened), objects);
  opened->Release();

  // The globals object reads it through the plug-in it is given, whatever the file's name.
  const auto named = folder_ / "saved.drawing";
  std::filesystem::copy_file(saved, named);
  void* made = nullptr;
  ASSERT_EQ(KgiCreateInstance(CLSID_OrvGlobal, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvGlobal, &made), S_OK);
  auto* global = static_cast<IOrvGlobal*>(made);
  IUnknown* document = nullptr;
  ASSERT_EQ(global->LoadDocument(&kelvo::test::kTextImportPlugin, named.wstring().c_str(), &document, 0, 0, 0, 0, 0),
            S_OK);
  EXPECT_EQ(ObjectsPerPage(document), objects);
  document->Release();
  EXPECT_EQ(global->LoadDocument(nullptr, named.wstring().c_str(), &document, 0, 0, 0, 0, 0), E_FAIL);
  EXPECT_EQ(document, nullptr);
  global->Release();
}

// A file that no plug-in reads, one cut short and one of rectangles alone that reports itself a
// package: the globals object refuses each, and the media loader gives nothing for the first
// two, with its error, while the third is imported into a new document.
TEST_F(EngineDocuments, AWrongOrTruncatedFileGivesNothing) {
  IUnknown* source = TwoPages();
  ASSERT_NE(source, nullptr);
  const std::string text = SaveWhole(source, folder_ / "whole.kvt");
  source->Release();
  // Cut inside a record half way through.
  const std::string cut = text.substr(0, text.find("record ", text.size() / 2) + 20);
  const struct Case {
    const char* name;
    std::string text;
    HRESULT opened;
    bool loads;
  } cases[] = {
      {"wrong.kvt", "not a drawing\n", E_FAIL, false},
      {"cut.kvt", cut, E_FAIL, false},
      {"package.kvt", "KVT1 100 1\nrect 0 0 1000 500\n", E_FAIL, true},
  };
  void* made = nullptr;
  ASSERT_EQ(KgiCreateInstance(CLSID_OrvGlobal, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvGlobal, &made), S_OK);
  auto* global = static_cast<IOrvGlobal*>(made);
  for (const Case& c : cases) {
    const auto path = folder_ / c.name;
    std::ofstream(path) << c.text;
    IUnknown* document = reinterpret_cast<IUnknown*>(1);
    EXPECT_EQ(global->LoadDocument(nullptr, path.wstring().c_str(), &document, 0, 0, 0, 0, 0), c.opened) << c.name;
    EXPECT_EQ(document, nullptr) << c.name;
    EXPECT_EQ(KdaOpenVectorDocument(path.wstring().c_str()), nullptr) << c.name;
    KdaLoadedImage record{};
    int error = 1;
    EXPECT_EQ(KdaLoadMediaFileW(context_, path.wstring().c_str(), KDA_LOAD_FULL, &record, nullptr, &error, nullptr),
              c.loads ? 1 : 0)
        << c.name;
    EXPECT_EQ(error, c.loads ? 0 : -1) << c.name;
    EXPECT_EQ(record.kind, c.loads ? static_cast<uint32_t>(KDA_LOADED_VECTOR) : 0u) << c.name;
    KdaFreeLoadedImage(&record);
  }
  global->Release();
}

TEST_F(VectorClipboard, ALoadedVectorDocumentIsCopiedWhole) {
  void* made = nullptr;
  ASSERT_EQ(KgiCreateInstance(CLSID_DocUnknown, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvDocument, &made), S_OK);
  auto* document = static_cast<IOrvDocument*>(made);
  ASSERT_EQ(document->Create(1, 1, 1, nullptr, nullptr), S_OK);
  void* found = nullptr;
  ASSERT_EQ(document->QueryInterface(IID_IOrvTransportCore, &found), S_OK);
  auto* core = static_cast<IOrvTransportCore*>(found);
  void* channel = nullptr;
  ASSERT_EQ(core->OpenMappedDocumentChannel(&channel), S_OK);
  // Two inches by one, with the default black pen and grey fill.
  ASSERT_EQ(objTransportRectangleSimple(core, channel, 0, 2, 7, kNoStyle, kNoStyle, 0, 0, 50800, 25400, 0, 0.0f), S_OK);
  core->CloseChannel(channel, 0);
  core->Release();
  IOrvSelection* selection = nullptr;
  ASSERT_EQ(document->GetSelection(&selection), S_OK);
  selection->DeselectAll();

  KdaLoadedImage record{KDA_LOADED_VECTOR, document, 0};
  ASSERT_TRUE(KdaCopyToClipboard(&record));
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE dib = GetClipboardData(CF_DIB);
  ASSERT_NE(dib, nullptr);
  const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib));
  EXPECT_GE(header->biWidth, 193) << "two inches at 96 dots per inch";
  EXPECT_LT(header->biWidth, 200);
  GlobalUnlock(dib);
  CloseClipboard();
  EXPECT_EQ(selection->GetInfo(nullptr), S_FALSE) << "nothing is left selected";
  selection->Release();

  KdaLoadedImage empty{KDA_LOADED_VECTOR, nullptr, 0};
  EXPECT_FALSE(KdaCopyToClipboard(&empty));
  document->Release();
}

}  // namespace
