// SPDX-License-Identifier: GPL-3.0-or-later
// Saves and exports through the ".kvt" test plug-in: the records each walk sends and in what
// order, the file written beside the target and put in its place only when the plug-in finished
// without error, and a path that no plug-in writes answered as a failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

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
  const std::vector<uint32_t> expected = {kRecordPageSetup, kRecordPage,      kRecordGuideLines, kRecordLayer,
                                          kRecordLayerEnd,  kRecordPageEnd,   kRecordPage,       kRecordLayer,
                                          kRecordRectangle, kRecordRectangle, kRecordLayerEnd,   kRecordPageEnd};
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
  const std::vector<uint32_t> expected = {kRecordPageSetup, kRecordPage,  kRecordGuideLines, kRecordLayer,
                                          kRecordLayerEnd,  kRecordPageEnd, kRecordPage,     kRecordLayer,
                                          kRecordRectangle, kRecordLayerEnd, kRecordPageEnd};
  EXPECT_EQ(Without(g_text_import.exported_types, kRecordActivePosition), expected);
  ASSERT_EQ(g_text_import.page_sizes.size(), 2u);
  EXPECT_EQ(g_text_import.page_sizes[0].cx, 0);
}

}  // namespace
}  // namespace kelvo::test
