// SPDX-License-Identifier: GPL-3.0-or-later
// Saves and exports through the ".kvt" test plug-in: the records each walk sends and in what
// order, the palettes and zoom states a save carries read back into another document, the
// preview image against the page drawn at its size, the file written beside the target and put
// in its place only when the plug-in finished without error, and a path that no plug-in writes
// answered as a failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "kba/kim_image_ref.h"
#include "kba/vector/document/document_data.h"
#include "kba/vector/document/palette.h"
#include "kba/vector/model/color.h"
#include "kba/vector/objects/device_type.h"
#include "kba/vector/transport/tests/plugin_fixture.h"
#include "kba/vector/transport/transport_records.h"

namespace kelvo::test {
namespace {

class PlugInExportTest : public PlugInTest {
 protected:
  // Two rectangles on page 1, left where the file puts them.
  void SetUp() override {
    PlugInTest::SetUp();
    ASSERT_EQ(Import(File("two.kvt", "KVT1 100 1\nrect 0 0 1000 500\nrect 1000 500 2000 1000\n")), S_OK);
    g_text_import = {};
  }
  static std::string Read(const fs::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  static std::vector<uint32_t> Without(const std::vector<uint32_t>& types, uint32_t type) {
    std::vector<uint32_t> kept;
    std::copy_if(types.begin(), types.end(), std::back_inserter(kept), [type](uint32_t t) { return t != type; });
    return kept;
  }
  // The records the plug-in received of the given types, in order.
  static std::vector<Bytes> RecordsOf(const TextImportLog& log, std::initializer_list<uint32_t> types) {
    std::vector<Bytes> kept;
    for (const Bytes& record : log.exported_records) {
      if (std::find(types.begin(), types.end(), WordAt(record, 4) & 0xFFFF) != types.end()) kept.push_back(record);
    }
    return kept;
  }
  static void Send(IOrvTransportCore* core, void* channel, const Bytes& record) {
    std::vector<uint64_t> words(record.size() / 8 + 1);
    std::memcpy(words.data(), record.data(), record.size());
    EXPECT_EQ(core->SendRecord(reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(words.data()), 0, channel), S_OK);
  }
  // A channel from the fixture's document into `to` that takes what a whole-document read takes.
  void* WholeChannelInto(IUnknown* to) {
    void* channel = nullptr;
    EXPECT_EQ(core_->OpenMappedChannel(to, &channel), S_OK);
    for (uint32_t option : {kSideOptionAllPages, kSideOptionGuideLines, kSideOptionSetupAndPalettes}) {
      EXPECT_EQ(core_->SetChannelOption(channel, option, 1), S_OK);
    }
    return channel;
  }
  void AddPalette(const char* name, std::initializer_list<COLORREF> values) {
    auto* palette = new CKWPalette;
    palette->Create(CKString(name), 0, 1);
    for (COLORREF value : values) {
      const CColor colour(value);
      ASSERT_TRUE(palette->AddColor(&colour));
    }
    ASSERT_TRUE(data_->InsertPalette(palette, -1));
    palette->Release();
  }
  // A zoom state of page 1 named `name`, as a transfer brings it.
  static Bytes ZoomState(int32_t left, const std::u16string& name) {
    Bytes record(sizeof(tagORVZOOMSTATE_RT) + 2 * (name.size() + 1));
    tagORVZOOMSTATE_RT head{};
    head.header = {static_cast<uint32_t>(record.size()), kRecordZoomState, 0, 0, 0, 0, kNoRecordId};
    head.state = {kZoomStateValid, {left, 2000, left + 30000, 40000}};
    head.page = 1;
    std::memcpy(record.data(), &head, sizeof head);
    std::memcpy(record.data() + sizeof head, name.data(), 2 * name.size());
    return record;
  }
  // Page 1 drawn as the preview shows it, into a white 24-bit image of the preview's size.
  std::vector<COLORREF> PageDrawnSmall() {
    const KimImageRef image(DrawnContent(120, 90));
    return PixelColours(image.Get());
  }
};

constexpr const char* kSaved = "KVT1 100 1\nrect 0 0 1000 500\nrect 1000 500 2000 1000\n";

// The whole document goes page by page to the plug-in, whose file replaces the earlier one and
// reads back as the same rectangles; the document is no longer marked modified.
TEST_F(PlugInExportTest, ASavedDocumentReplacesTheFileAndReadsBack) {
  const fs::path target = folder_ / "saved.kvt";
  std::ofstream(target) << "earlier";
  data_->SetDirty(1);
  ASSERT_EQ(core_->SaveDocument(target.wstring().c_str(), 1, nullptr, nullptr, 0), S_OK);
  EXPECT_EQ(Read(target), kSaved);
  EXPECT_EQ(Files(), (std::vector<std::string>{"saved.kvt", "two.kvt"})) << "nothing left beside it";
  EXPECT_EQ(data_->IsDirty(0), 0);
  EXPECT_EQ(g_text_import.calls,
            (std::vector<std::string>{"begin export with progress", "prepare export 0 88", "side end 0", "finish 88"}));
  ASSERT_EQ(g_text_import.page_sizes.size(), 2u) << "the master page and page 1";
  EXPECT_EQ(g_text_import.page_sizes[1].cx, 2000);
  EXPECT_EQ(g_text_import.page_sizes[1].cy, 1000);
  // The master page's margin guide lines travel; page 1 has none.
  const std::vector<uint32_t> expected = {kRecordPreviewImage, kRecordPageSetup, kRecordPage,      kRecordGuideLines,
                                          kRecordLayer,        kRecordLayerEnd,  kRecordPageEnd,   kRecordPage,
                                          kRecordLayer,        kRecordRectangle, kRecordRectangle, kRecordLayerEnd,
                                          kRecordPageEnd};
  EXPECT_EQ(Without(g_text_import.exported_types, kRecordActivePosition), expected);

  IOrvDocument* second = MakeDocument();
  IOrvTransportCore* second_core = CoreOf(second);
  void* import = nullptr;
  ASSERT_EQ(second_core->OpenImportFile(0, target.wstring().c_str(), nullptr, &import, 0), S_OK);
  ASSERT_EQ(second_core->PlaceImport(import, nullptr, nullptr, nullptr, 0), S_OK);
  EXPECT_EQ(PackedObjects(second), PackedObjects(document_));
  second_core->Release();
  second->Release();
}

// A save carries the document's palettes and stored zoom states behind a preview of page 1 and
// its page setup; read into a fresh document they come back, and that document saves them byte
// for byte as the first did. The preview is page 1 drawn at 120 x 90 and reduced to 8 bits.
TEST_F(PlugInExportTest, ASaveCarriesThePalettesAndZoomStatesAndAPreviewOfPageOne) {
  ASSERT_EQ(Import(File("box.kvt", "KVT1 100 1\nbox 20000 30000 150000 120000\n")), S_OK);
  AddPalette("Warm", {RGB(200, 40, 10), RGB(250, 180, 0), RGB(90, 20, 5)});
  AddPalette("Cold", {RGB(0, 60, 200)});
  IOrvDocument* source = MakeDocument();
  IOrvTransportCore* source_core = CoreOf(source);
  void* into_first = nullptr;
  ASSERT_EQ(source_core->OpenMappedChannel(document_, &into_first), S_OK);
  Send(source_core, into_first, ZoomState(1000, u"Overview"));
  Send(source_core, into_first, ZoomState(5000, u"Detail"));
  EXPECT_EQ(source_core->CloseChannel(into_first, 0), S_OK);
  source_core->Release();
  source->Release();
  g_text_import = {};

  ASSERT_EQ(core_->SaveDocument((folder_ / "full.kvt").wstring().c_str(), 0, nullptr, nullptr, 0), S_OK);
  const TextImportLog saved = g_text_import;
  ASSERT_GE(saved.exported_types.size(), 6u);
  EXPECT_EQ(std::vector<uint32_t>(saved.exported_types.begin(), saved.exported_types.begin() + 6),
            (std::vector<uint32_t>{kRecordPreviewImage, kRecordPageSetup, kRecordPalette, kRecordPalette,
                                   kRecordZoomState, kRecordZoomState}));
  const std::vector<Bytes> carried = RecordsOf(saved, {kRecordPageSetup, kRecordPalette, kRecordZoomState});
  ASSERT_EQ(carried.size(), 5u);
  EXPECT_EQ(carried[3], ZoomState(1000, u"Overview"));

  IOrvDocument* second = MakeDocument();
  void* channel = WholeChannelInto(second);
  for (const Bytes& record : carried) Send(core_, channel, record);
  EXPECT_EQ(core_->CloseChannel(channel, 0), S_OK);
  CKWDoc* second_data = KvdGetKWDocFromIUnknownNR(second);
  ASSERT_EQ(second_data->GetNumPalettes(), 2);
  EXPECT_STREQ(second_data->GetPalette(1)->GetName(), "Cold");
  IOrvTransportCore* second_core = CoreOf(second);
  g_text_import = {};
  ASSERT_EQ(second_core->SaveDocument((folder_ / "again.kvt").wstring().c_str(), 0, nullptr, nullptr, 0), S_OK);
  const std::vector<Bytes> again = RecordsOf(g_text_import, {kRecordPageSetup, kRecordPalette, kRecordZoomState});
  ASSERT_EQ(again.size(), carried.size());
  for (size_t i = 0; i < again.size(); ++i) {
    EXPECT_EQ(again[i], carried[i]) << i << " at " << FirstDifference(again[i], carried[i]);
  }
  second_core->Release();
  second->Release();

  // Each pixel of the preview lies within the 8-bit reduction's rounding of the page drawn at
  // its size, which shows the box in black and grey on white.
  EXPECT_EQ(saved.preview_bits, 8);
  const std::vector<COLORREF> drawn = PageDrawnSmall();
  ASSERT_EQ(saved.preview.size(), drawn.size());
  ASSERT_EQ(drawn.size(), 120u * 90u);
  size_t painted = 0, apart = 0;
  for (size_t i = 0; i < drawn.size(); ++i) {
    painted += drawn[i] != RGB(255, 255, 255);
    for (int shift : {0, 8, 16}) {
      const int expected = static_cast<int>((drawn[i] >> shift) & 0xFF);
      if (std::abs(expected - static_cast<int>((saved.preview[i] >> shift) & 0xFF)) > 16) {
        ++apart;
        break;
      }
    }
  }
  EXPECT_GT(painted, 1000u) << "the box shows";
  EXPECT_EQ(apart, 0u);
}

// A save that does not finish whole leaves the earlier file as it was and nothing beside it.
TEST_F(PlugInExportTest, AFailedSaveKeepsTheEarlierFile) {
  struct Case {
    const char* name;
    size_t fail_at_record;
    bool fail_finish;
    HRESULT answer;
    const char* last_call;
  };
  const Case cases[] = {
      {"the plug-in fails to finish after writing half", 0, true, E_ABORT, "finish 88"},
      {"a record is refused", 9, false, E_FAIL, "abort 88"},
  };
  const fs::path target = folder_ / "kept.kvt";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(target) << "earlier";
    g_text_import = {};
    g_text_import.fail_at_record = c.fail_at_record;
    g_text_import.fail_finish = c.fail_finish;
    data_->SetDirty(1);
    EXPECT_EQ(core_->SaveDocument(target.wstring().c_str(), 1, nullptr, nullptr, 0), c.answer);
    EXPECT_EQ(Read(target), "earlier");
    EXPECT_EQ(Files(), (std::vector<std::string>{"kept.kvt", "two.kvt"}));
    ASSERT_FALSE(g_text_import.calls.empty());
    EXPECT_EQ(g_text_import.calls.back(), c.last_call);
    EXPECT_EQ(data_->IsDirty(0), 1) << "still modified";
  }
}

// A path that no plug-in writes is a failure that callers cannot take for a save, and no file
// is made.
TEST_F(PlugInExportTest, APathNoPlugInWritesIsAFailure) {
  const fs::path target = folder_ / "picture.unknown";
  EXPECT_TRUE(FAILED(core_->SaveDocument(target.wstring().c_str(), 1, nullptr, nullptr, 0)));
  EXPECT_TRUE(FAILED(core_->ExportFile(target.wstring().c_str(), 1, 1, 0, nullptr, nullptr, 0)));
  EXPECT_FALSE(fs::exists(target));
  EXPECT_TRUE(g_text_import.calls.empty());
}

// An export sends the master page's structure without objects and only the selected objects of
// the selection's page; the options reach the plug-in's side in order, absent values as 0.
TEST_F(PlugInExportTest, AnExportSendsTheSelectedObjectsOfThePage) {
  const fs::path target = folder_ / "one.kvt";
  EXPECT_EQ(core_->ExportFile(target.wstring().c_str(), 1, 0, 0, nullptr, nullptr, 0), E_UNEXPECTED)
      << "plug-ins export selections only";
  EXPECT_FALSE(fs::exists(target));
  ASSERT_EQ(selection_->DeselectAll(), S_OK);
  std::vector<tagOBJECTDATA> objects = Objects(document_);
  ASSERT_EQ(objects.size(), 2u);
  ASSERT_EQ(selection_->Select(&objects[1]), S_OK);
  const uint32_t ids[] = {201, 202};
  ASSERT_EQ(core_->ExportFile(target.wstring().c_str(), 1, 1, 6, ids, nullptr, 2), S_OK);
  EXPECT_EQ(g_text_import.calls[1], "prepare export 6 88") << "the plug-in value";
  EXPECT_EQ(Read(target), "KVT1 100 1\nrect 1000 500 2000 1000\n");
  EXPECT_EQ(g_text_import.options, (std::vector<std::pair<uint32_t, intptr_t>>{{201, 0}, {202, 0}}));
  const std::vector<uint32_t> expected = {kRecordPreviewImage, kRecordPageSetup, kRecordPage,      kRecordGuideLines,
                                          kRecordLayer,        kRecordLayerEnd,  kRecordPageEnd,   kRecordPage,
                                          kRecordLayer,        kRecordRectangle, kRecordLayerEnd,  kRecordPageEnd};
  EXPECT_EQ(Without(g_text_import.exported_types, kRecordActivePosition), expected);
  ASSERT_EQ(g_text_import.page_sizes.size(), 2u);
  EXPECT_EQ(g_text_import.page_sizes[0].cx, 0);
}

}  // namespace
}  // namespace kelvo::test
