// SPDX-License-Identifier: GPL-3.0-or-later
// The records a document writes of its pages, layers and guide lines, and the page setup,
// palette and zoom-state records, sent over a mapped channel into a second document and back.
#include <gtest/gtest.h>

#include "kba/orv_view.h"
#include "kba/vector/document/document_data.h"
#include "kba/style_create.h"
#include "kba/vector/document/palette.h"
#include "kba/vector/model/color.h"
#include "kba/vector/styles/style_records_layout.h"
#include "kba/vector/tests/shape_records.h"
#include "kba/vector/transport/tests/transfer_fixture.h"

namespace kelvo::test {
namespace {

// A receiver that keeps each record it is given, as the first document receives them back.
class KeepingSide final : public COrvUnknown<IOrvTransportSide, IID_IOrvTransportSide> {
 public:
  HRESULT Receive(tagORVTRANSPORTHEADER_RT* record, uint32_t, void*) override {
    kept.push_back(BytesOf(record));
    return S_OK;
  }
  HRESULT Begin(void** context, intptr_t) override {
    *context = this;
    return S_OK;
  }
  HRESULT End(void*, intptr_t) override { return S_OK; }
  HRESULT SetOption(void*, uint32_t, intptr_t) override { return S_OK; }
  std::vector<Bytes> kept;
};

class DocumentRecordsTest : public TransferTest {
 protected:
  // A channel from the fixture's document into `to` that takes every page, guide lines, the
  // page setup and palettes.
  void* OpenInto(IUnknown* to, IOrvTransportCore* core) {
    void* channel = nullptr;
    EXPECT_EQ(core->OpenMappedChannel(to, &channel), S_OK);
    for (uint32_t option : {kSideOptionAllPages, kSideOptionGuideLines, kSideOptionSetupAndPalettes}) {
      EXPECT_EQ(core->SetChannelOption(channel, option, 1), S_OK);
    }
    return channel;
  }
  // A page, its guide lines and its layer 1, written as the document writes them.
  static std::vector<Bytes> PageRecords(CKWDoc* data, int32_t page) {
    KeepingSide keeping;
    keeping.AddRef();
    IUnknown* document = data->GetKWDocIUnknown();
    IOrvTransportCore* keeping_core = CoreOf(document);
    document->Release();
    void* kept = nullptr;
    EXPECT_EQ(keeping_core->OpenChannel(&keeping, nullptr, &kept, 0, 0, 0, 0), S_OK);
    CStdNode* node = data->GetPage(page);
    EXPECT_EQ(data->WritePageRecord(node, keeping_core, kept), S_OK);
    EXPECT_EQ(data->WriteGuideLinesRecord(node, keeping_core, kept), S_OK);
    EXPECT_EQ(data->WriteLayerRecord(CKWDoc::PageOf(node)->LayerNode(1), 1, keeping_core, kept), S_OK);
    keeping_core->CloseChannel(kept, 0);
    keeping_core->Release();
    return keeping.kept;
  }
};

// A page with its guide lines and a layer arrive as a new page and layer of the second document,
// which writes them back byte for byte.
TEST_F(DocumentRecordsTest, PagesGuideLinesAndLayersTravelAndComeBackByteEqual) {
  IOrvGuideLines* guides = nullptr;
  ASSERT_EQ(document_->GetGuideLines(&guides), S_OK);
  tagORVGUIDEENUM* walk = nullptr;
  ASSERT_EQ(guides->BeginEnum(1, &walk), S_OK);
  CStdNode* added = nullptr;
  ASSERT_EQ(guides->Add(walk, 1, 12345, &added), S_OK);
  guides->EndEnum(walk);
  guides->Release();
  const uint32_t ids[] = {kLayerName, kLayerVisible, kLayerPrintable, kLayerLocked};
  const int64_t values[] = {reinterpret_cast<intptr_t>("Sketches"), 1, 0, 1};
  int32_t layer = 0;
  ASSERT_EQ(layers_->AddLayer(0, &layer, ids, values, 4), S_OK);
  ASSERT_EQ(layer, 1);
  // The page keeps a zoom state of its own.
  CKWPage* page = CKWDoc::PageOf(data_->GetPage(1));
  page->zoom.flags = 1;
  page->zoom.zoom = {1000, 2000, 30000, 40000};
  const std::vector<Bytes> sent = PageRecords(data_, 1);
  ASSERT_EQ(sent.size(), 3u);

  IOrvDocument* second = MakeDocument();
  ASSERT_NE(second, nullptr);
  IOrvTransportCore* core = CoreOf(document_);
  void* channel = OpenInto(second, core);
  for (const Bytes& record : sent) {
    std::vector<uint64_t> words(record.size() / 8 + 1);
    std::memcpy(words.data(), record.data(), record.size());
    EXPECT_EQ(core->SendRecord(reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(words.data()), 0, channel), S_OK);
  }
  EXPECT_EQ(core->CloseChannel(channel, 0), S_OK);
  core->Release();
  // The page came after page 1, the layer after the base layer.
  CKWDoc* second_data = KvdGetKWDocFromIUnknownNR(second);
  ASSERT_EQ(second_data->GetPageCount(), 2);
  const std::vector<Bytes> back = PageRecords(second_data, 2);
  ASSERT_EQ(back.size(), 3u);
  for (size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(back[i], sent[i]) << i << " at " << FirstDifference(back[i], sent[i]);
  second->Release();
}

// The page setup, a palette and a zoom state reach the second document when the transfer takes
// them: the setup as it was sent, the palette with its name and colours, the zoom state by name.
TEST_F(DocumentRecordsTest, PageSetupPaletteAndZoomStateArriveWhenTaken) {
  IOrvDocument* second = MakeDocument();
  ASSERT_NE(second, nullptr);
  IOrvTransportCore* core = CoreOf(document_);
  void* channel = OpenInto(second, core);

  tagORVPAGESETUP_RT setup{};
  setup.header = {sizeof setup, kRecordPageSetup, 0, 0, 0, 0, kNoRecordId};
  setup.setup.size = sizeof setup.setup;
  ASSERT_EQ(layers_->GetPageSetup(&setup.setup), S_OK);
  setup.setup.snap_range = 777;
  setup.setup.grid.step_x = 4321;
  EXPECT_EQ(core->SendRecord(&setup.header, 0, channel), S_OK);

  const char name[] = "Sent";
  const tagCOLORDATALITE colours[2] = {{0, RGB(1, 2, 3), 0}, {0, RGB(200, 100, 50), 0}};
  Bytes palette(sizeof(tagORVPALETTE_RT) + sizeof colours + sizeof name);
  const tagORVTRANSPORTHEADER_RT head{static_cast<uint32_t>(palette.size()), kRecordPalette, 0, 0, 0, 0, kNoRecordId};
  std::memcpy(palette.data(), &head, sizeof head);
  RecordPut<uint32_t>(palette.data(), 36, static_cast<uint32_t>(palette.size() - 36));
  RecordPut<uint64_t>(palette.data(), 40, 16 + sizeof colours);
  RecordPut<uint32_t>(palette.data(), 48, 2);
  std::memcpy(palette.data() + 52, colours, sizeof colours);
  std::memcpy(palette.data() + 52 + sizeof colours, name, sizeof name);
  std::vector<uint64_t> words(palette.size() / 8 + 1);
  std::memcpy(words.data(), palette.data(), palette.size());
  EXPECT_EQ(core->SendRecord(reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(words.data()), 0, channel), S_OK);

  // A zoom state named "Z" of page 1.
  Bytes zoom(sizeof(tagORVZOOMSTATE_RT) + 4);
  const tagORVTRANSPORTHEADER_RT zoom_head{static_cast<uint32_t>(zoom.size()), kRecordZoomState, 0, 0, 0, 0, kNoRecordId};
  std::memcpy(zoom.data(), &zoom_head, sizeof zoom_head);
  RecordPut<uint32_t>(zoom.data(), offsetof(tagORVZOOMSTATE_RT, page), 1);
  zoom[sizeof(tagORVZOOMSTATE_RT)] = 'Z';
  std::vector<uint64_t> zoom_words(zoom.size() / 8 + 1);
  std::memcpy(zoom_words.data(), zoom.data(), zoom.size());
  EXPECT_EQ(core->SendRecord(reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(zoom_words.data()), 0, channel), S_OK);
  EXPECT_EQ(core->CloseChannel(channel, 0), S_OK);
  core->Release();

  IOrvVirtualLayers* second_layers = nullptr;
  ASSERT_EQ(second->GetVirtualLayers(&second_layers), S_OK);
  tagORVPAGESETUP arrived{};
  arrived.size = sizeof arrived;
  ASSERT_EQ(second_layers->GetPageSetup(&arrived), S_OK);
  second_layers->Release();
  EXPECT_EQ(arrived.snap_range, 777);
  EXPECT_EQ(arrived.grid.step_x, 4321);
  CKWDoc* second_data = KvdGetKWDocFromIUnknownNR(second);
  CKWPalette* last = second_data->GetPalette(second_data->GetNumPalettes() - 1);
  ASSERT_NE(last, nullptr);
  EXPECT_STREQ(last->GetName(), "Sent");
  ASSERT_EQ(last->GetCount(), 2);
  tagCOLORDATALITE second_colour{};
  last->GetColor(1)->GetCDLite(&second_colour);
  EXPECT_EQ(second_colour.value, RGB(200, 100, 50));
  IOrvZoomStorage* zooms = nullptr;
  ASSERT_EQ(second->GetZoomStorage(&zooms), S_OK);
  int32_t count = 0;
  EXPECT_EQ(zooms->GetCount(&count), S_OK);
  EXPECT_EQ(count, 1);
  zooms->Release();
  second->Release();
}

}  // namespace
}  // namespace kelvo::test
