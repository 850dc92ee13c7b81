// SPDX-License-Identifier: GPL-3.0-or-later
// Vector documents of the page engine in the media layer: new ones, files opened or imported
// through the engine's plug-ins (the tests' ".kvt" format), and a loaded one copied to the
// clipboard whole, as the engine's picture, with its selection left empty again.
#include <gtest/gtest.h>

#include <fstream>

#include "kba/components.h"
#include "kba/direct_items.h"
#include "kba/media_loader.h"
#include "kba/object_packers.h"
#include "kba/orv_document.h"
#include "kba/orv_selection.h"
#include "kba/orv_transport.h"
#include "platform/com/com.h"
#include "platform/ui/clipboard.h"
#include "platform/win/global_memory.h"
#include "kba/media/runtime_bindings.h"
#include "kba/orv_global.h"
#include "kba/runtime/components/component_engine.h"
#include "kba/vector/engine/stock_objects.h"
#include "kba/vector/transport/tests/text_import_plugin.h"
#include "tests/support/started_media.h"
#include "tests/support/test_support.h"

namespace {

class VectorClipboard : public StartedMedia {};

// The media layer with the test plug-in and its filter registered with the engine it started.
class EngineDocuments : public StartedMedia {
 protected:
  void SetUp() override {
    StartedMedia::SetUp();
    ASSERT_EQ(kelvo::test::RegisterTextImportPlugin(), S_OK);
  }
  void TearDown() override {
    kelvo::test::UnregisterTextImportPlugin();
    StartedMedia::TearDown();
  }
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
};

// A file that no opener takes is imported into a new document; one that nothing reads gives
// nothing; without a path the globals object makes an empty document.
TEST_F(EngineDocuments, AFileIsOpenedOrImportedAsADocument) {
  const auto folder = kelvo::test::MakeTempDir("vector-documents");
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
