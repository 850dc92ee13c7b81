// SPDX-License-Identifier: GPL-3.0-or-later
// Vector packages end to end: the page engine started with the pack saves a document of two
// pages as a package, which its save filter hands to the pack's package plug-in, and loads it
// back through its import path, which creates the plug-in from the pack's description.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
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

TEST(PackagePlugin, EngineSavesAndLoadsPackagesThroughThePack) {
  KbaInit();
  void* made = nullptr;
  ASSERT_EQ(KgiCreateInstance(CLSID_CKvdModuleInit, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &made), S_OK);
  auto* engine = static_cast<IUnknown*>(made);
  ASSERT_EQ(KgiCreateInstance(CLSID_OrvGlobal, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvGlobal, &made), S_OK);
  auto* global = static_cast<IOrvGlobal*>(made);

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

  global->Release();
  engine->Release();
}

}  // namespace
