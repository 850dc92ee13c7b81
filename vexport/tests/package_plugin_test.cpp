// SPDX-License-Identifier: GPL-3.0-or-later
// Vector packages end to end: the page engine started with the pack saves documents as
// packages, which its save filter hands to the pack's package plug-in, and loads them back
// through its import path, which creates the plug-in from the pack's description: pages with
// their objects, and named layers with theirs.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "kba/builtin_objects.h"
#include "kba/components.h"
#include "kba/object_packers.h"
#include "kba/orv_document.h"
#include "kba/orv_global.h"
#include "kba/orv_transport.h"
#include "kba/runtime.h"
#include "kba/style_records.h"
#include "platform/com/com.h"
#include "platform/win/module.h"
#include "tests/support/started_page_engine.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

template <typename Interface>
Interface* Query(IUnknown* object, REFIID iid) {
  void* found = nullptr;
  return SUCCEEDED(object->QueryInterface(iid, &found)) ? static_cast<Interface*>(found) : nullptr;
}

// The objects on each page of each layer, the master page first.
std::vector<int32_t> ObjectsPerPage(IUnknown* object) {
  std::vector<int32_t> counts;
  auto* document = Query<IOrvDocument>(object, IID_IOrvDocument);
  if (!document) return counts;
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

// Two rectangles on the first page and one on the second.
void DrawTwoPages(IOrvGlobal* global, IUnknown** made) {
  ASSERT_EQ(global->CreateDocument(made, 0, 0), S_OK);
  auto* document = Query<IOrvDocument>(*made, IID_IOrvDocument);
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(document->AddPageAfter(1), S_OK);
  auto* core = Query<IOrvTransportCore>(*made, IID_IOrvTransportCore);
  void* channel = nullptr;
  ASSERT_EQ(core->OpenMappedDocumentChannel(&channel), S_OK);
  const RECT boxes[] = {{0, 0, 1000, 500}, {1000, 500, 2000, 1000}, {300, 300, 900, 700}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(objTransportActivePos(core, channel, 0, i < 2 ? 1 : 2, 0), S_OK);
    const RECT& r = boxes[i];
    EXPECT_EQ(objTransportRectangleSimple(core, channel, 0, 2, 7, kNoStyle, kNoStyle, r.left, r.top, r.right, r.bottom,
                                          0, 0.0f),
              S_OK);
  }
  core->CloseChannel(channel, 0);
  core->Release();
  document->Release();
}

// The first page's layers, bottom first: each name with the number of its objects.
using LayerContents = std::vector<std::pair<std::string, int>>;
LayerContents LayersOfFirstPage(IUnknown* object) {
  LayerContents contents;
  auto* document = Query<IOrvDocument>(object, IID_IOrvDocument);
  if (!document) return contents;
  IOrvVirtualLayers* layers = nullptr;
  int32_t lowest = 0, last = -1;
  if (document->GetVirtualLayers(&layers) == S_OK) layers->GetLayerRange(&lowest, &last);
  for (int32_t layer = 0; layers && layer <= last; ++layer) {
    const uint32_t id = kLayerName;
    int64_t name = 0;
    layers->Properties(0, layer, &id, &name, 1);
    contents.emplace_back(name ? reinterpret_cast<const char*>(static_cast<intptr_t>(name)) : "?", 0);
    IOrvObjectEnum* walk = nullptr;
    if (document->CreateObjectEnum(1, layer, &walk) != S_OK) continue;
    tagOBJECTDATA data{};
    while (walk->Next(&data) == S_OK) ++contents.back().second;
    walk->Release();
  }
  if (layers) layers->Release();
  document->Release();
  return contents;
}

// The names in the layer packets of a package's packet stream, as unzip extracts it: each
// stored layer record keeps a 4-byte offset of its name from its body at 28.
std::vector<std::string> StoredLayerNames(const fs::path& package) {
  const auto content = kelvo::test::RunProgram("/usr/bin/unzip", {"-p", package.string(), "content.kvd"});
  std::vector<std::string> names;
  const std::string& bytes = content.out;
  const auto u32 = [&bytes](size_t at) {
    uint32_t value = 0;
    if (at + 4 <= bytes.size()) std::memcpy(&value, bytes.data() + at, 4);
    return value;
  };
  size_t at = u32(32);
  for (uint32_t packet = 0, count = u32(28); packet < count && at + 28 <= bytes.size(); ++packet) {
    const uint32_t size = u32(at);
    if (size < 28 || size > bytes.size() - at) break;
    if ((u32(at + 4) & 0xFFFF) == 36) {
      const size_t name = at + 28 + u32(at + 32);
      names.push_back(name < at + size ? std::string(bytes.c_str() + name) : "?");
    }
    at += size;
  }
  return names;
}

// Three named layers on one page, holding one, two and three rectangles.
void DrawThreeLayers(IOrvGlobal* global, IUnknown** made) {
  ASSERT_EQ(global->CreateDocument(made, 0, 0), S_OK);
  auto* document = Query<IOrvDocument>(*made, IID_IOrvDocument);
  ASSERT_NE(document, nullptr);
  IOrvVirtualLayers* layers = nullptr;
  ASSERT_EQ(document->GetVirtualLayers(&layers), S_OK);
  const uint32_t id = kLayerName;
  const int64_t base_name = reinterpret_cast<intptr_t>("Paper");
  EXPECT_EQ(layers->Properties(1, 0, &id, const_cast<int64_t*>(&base_name), 1), S_OK);
  const char* added[] = {"Ink", "Notes"};
  for (int32_t after = 0; after < 2; ++after) {
    const int64_t value = reinterpret_cast<intptr_t>(added[after]);
    int32_t index = -1;
    EXPECT_EQ(layers->AddLayer(after, &index, &id, &value, 1), S_OK);
  }
  layers->Release();
  document->Release();
  auto* core = Query<IOrvTransportCore>(*made, IID_IOrvTransportCore);
  void* channel = nullptr;
  ASSERT_EQ(core->OpenMappedDocumentChannel(&channel), S_OK);
  for (int layer = 0, left = 0; layer < 3; ++layer) {
    EXPECT_EQ(objTransportActivePos(core, channel, 0, 1, layer), S_OK);
    for (int i = 0; i <= layer; ++i, left += 100) {
      EXPECT_EQ(objTransportRectangleSimple(core, channel, 0, 2, 7, kNoStyle, kNoStyle, left, 0, left + 50, 50, 0,
                                            0.0f),
                S_OK);
    }
  }
  core->CloseChannel(channel, 0);
  core->Release();
}

// The page engine started with the pack, and its global object.
class PackagePlugin : public ::testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    ASSERT_EQ(engine.Start(kelvo::test::StartedPageEngine::Global::kMade), S_OK);
    global = engine.global();
  }
  void TearDown() override {
    engine.Stop();
  }

  kelvo::test::StartedPageEngine engine;
  IOrvGlobal* global = nullptr;
};

TEST_F(PackagePlugin, EngineSavesAndLoadsPackagesThroughThePack) {

  IUnknown* drawn = nullptr;
  DrawTwoPages(global, &drawn);
  ASSERT_NE(drawn, nullptr);
  const std::vector<int32_t> objects = ObjectsPerPage(drawn);
  ASSERT_EQ(objects, (std::vector<int32_t>{0, 2, 1}));

  const fs::path path = kelvo::test::MakeTempDir("package-plugin") / "drawing.kvd";
  auto* core = Query<IOrvTransportCore>(drawn, IID_IOrvTransportCore);
  ASSERT_EQ(core->SaveDocument(path.wstring().c_str(), 1, nullptr, nullptr, 0), S_OK);
  core->Release();
  drawn->Release();
  const auto listed = kelvo::test::RunProgram("/usr/bin/zipinfo", {"-1", path.string()});
  // The engine sends its preview of the page too: the archive carries it as a picture.
  EXPECT_EQ(listed.out, "content.kvd\npreview.bmp\n") << listed.err;

  IUnknown* loaded = nullptr;
  ASSERT_EQ(global->LoadDocument(nullptr, path.wstring().c_str(), &loaded, 0, 0, 0, 0, 0), S_OK);
  EXPECT_EQ(ObjectsPerPage(loaded), objects);
  loaded->Release();

}

TEST_F(PackagePlugin, LayersComeBackWithTheirNamesOrderAndObjects) {

  IUnknown* drawn = nullptr;
  DrawThreeLayers(global, &drawn);
  ASSERT_NE(drawn, nullptr);
  const LayerContents expected{{"Paper", 1}, {"Ink", 2}, {"Notes", 3}};
  ASSERT_EQ(LayersOfFirstPage(drawn), expected);

  const fs::path path = kelvo::test::MakeTempDir("package-layers") / "layers.kvd";
  auto* core = Query<IOrvTransportCore>(drawn, IID_IOrvTransportCore);
  ASSERT_EQ(core->SaveDocument(path.wstring().c_str(), 1, nullptr, nullptr, 0), S_OK);
  core->Release();
  drawn->Release();
  // Each page's layers, the master page first.
  const std::vector<std::string> stored{"Paper", "Ink", "Notes", "Paper", "Ink", "Notes"};
  EXPECT_EQ(StoredLayerNames(path), stored);

  IUnknown* loaded = nullptr;
  ASSERT_EQ(global->LoadDocument(nullptr, path.wstring().c_str(), &loaded, 0, 0, 0, 0, 0), S_OK);
  EXPECT_EQ(LayersOfFirstPage(loaded), expected);
  loaded->Release();

}

}  // namespace
