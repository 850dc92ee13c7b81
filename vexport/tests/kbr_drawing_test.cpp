// SPDX-License-Identifier: GPL-3.0-or-later
// KBR1X drawings end to end: the page engine started with the pack opens a drawing written by
// the Python writer through its import path, which creates the pack's drawing plug-in from its
// description: the drawing's objects land on the document's page (a poly-line's stored kinds
// becoming whole segments the engine takes).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "kba/builtin_objects.h"
#include "kba/components.h"
#include "kba/orv_document.h"
#include "kba/orv_global.h"
#include "kba/orv_transport.h"
#include "kba/runtime.h"
#include "platform/com/com.h"
#include "tests/support/started_page_engine.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

template <typename Interface>
Interface* Query(IUnknown* object, REFIID iid) {
  void* found = nullptr;
  return SUCCEEDED(object->QueryInterface(iid, &found)) ? static_cast<Interface*>(found) : nullptr;
}

// The first page's layers: each name with the number of its objects.
std::vector<std::pair<std::string, int>> LayersOfFirstPage(IUnknown* object) {
  std::vector<std::pair<std::string, int>> contents;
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

fs::path Written(const std::string& name) {
  const fs::path file = kelvo::test::MakeTempDir("kbr-drawing") / (name + ".kbr");
  const auto run = kelvo::test::RunProgram(
      "/usr/bin/python3",
      {(kelvo::test::SourceDir() / "vexport/plugins/tests/kbr_writer.py").string(), name, file.string()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  return file;
}

TEST(KbrDrawing, OpensThroughThePageEngine) {
  KbaInit();
  kelvo::test::StartedPageEngine engine;
  ASSERT_EQ(engine.Start(kelvo::test::StartedPageEngine::Global::kMade), S_OK);
  IOrvGlobal* global = engine.global();
  const struct {
    const char* drawing;
    int objects;
  } cases[] = {{"empty_layer", 0}, {"gradient", 1}, {"bitmap_300", 1}, {"curve", 1}, {"text", 1}};
  for (const auto& c : cases) {
    IUnknown* document = nullptr;
    ASSERT_EQ(global->CreateDocument(&document, 0, 0), S_OK);
    auto* core = Query<IOrvTransportCore>(document, IID_IOrvTransportCore);
    void* import = nullptr;
    EXPECT_EQ(core->OpenImportFile(0, Written(c.drawing).wstring().c_str(), nullptr, &import, 0), S_OK) << c.drawing;
    if (import) EXPECT_EQ(core->PlaceImport(import, nullptr, nullptr, nullptr, 0), S_OK) << c.drawing;
    core->Release();
    EXPECT_EQ(LayersOfFirstPage(document), (std::vector<std::pair<std::string, int>>{{"Base Layer", c.objects}}))
        << c.drawing;
    document->Release();
  }
  engine.Stop();
}

}  // namespace
