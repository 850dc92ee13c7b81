// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "kba/orv_global.h"
#include "kba/orv_selection.h"
#include "kba/runtime/components/component_engine.h"
#include "kba/vector/document/undo_manager.h"
#include "kba/vector/engine/stock_objects.h"
#include "kba/vector/engine/ui_manager.h"
#include "kba/vector/transport/import_placement.h"
#include "kba/vector/transport/tests/text_import_plugin.h"
#include "kba/vector/transport/tests/plugin_fixture.h"

namespace kelvo::test {
namespace {

namespace fs = std::filesystem;

// Where the imported box goes for each placement, against a target of 400 x 200 at (1000, 1000)
// with the insertion point at (50, 60).
TEST(ImportPlacement, TheBoxGoesWhereTheFlagsPutIt) {
  struct Case {
    const char* name;
    uint32_t flags;
    RECT box;
    bool moves;
    RECT placed;
  };
  const RECT target{1000, 1000, 1400, 1200};
  const Case cases[] = {
      {"fit a wide box", kPlaceFitHalf, {0, 0, 300, 100}, true, {50, 60, 150, 93}},
      {"fit a tall box", kPlaceFitHalf, {0, 0, 20, 400}, true, {50, 60, 55, 160}},
      {"fit wins over centring", kPlaceFitHalf | kPlaceCentre, {0, 0, 300, 100}, true, {50, 60, 150, 93}},
      {"centre a box off the target", kPlaceCentreUnlessOver, {0, 0, 101, 51}, true, {1150, 1075, 1251, 1126}},
      {"a box touching the target's edge stays", kPlaceCentreUnlessOver, {900, 900, 1000, 1000}, false, {}},
      {"a box over the target stays", kPlaceCentreUnlessOver, {1100, 1100, 1500, 1300}, false, {}},
      {"centre always", kPlaceCentre, {1100, 1100, 1200, 1150}, true, {1150, 1075, 1250, 1125}},
      {"no placement", 0, {0, 0, 10, 10}, false, {}},
      {"a box across the whole coordinate range", kPlaceCentre, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, true,
       {-2147482447, -2147482547, INT32_MAX, INT32_MAX}},
      {"fit a box across the whole range", kPlaceFitHalf, {INT32_MIN, 0, INT32_MAX, 10}, true, {50, 60, 150, 60}},
  };
  for (const Case& c : cases) {
    RECT placed{};
    EXPECT_EQ(KvdPlaceImportedBox(c.flags, c.box, target, POINT{50, 60}, &placed), c.moves) << c.name;
    if (!c.moves) continue;
    EXPECT_EQ(placed.left, c.placed.left) << c.name;
    EXPECT_EQ(placed.top, c.placed.top) << c.name;
    EXPECT_EQ(placed.right, c.placed.right) << c.name;
    EXPECT_EQ(placed.bottom, c.placed.bottom) << c.name;
  }
}

class PlugInImportTest : public PlugInTest {};

// A file's records reach the document through the plug-in, and what arrived is centred on the
// page and selected; the plug-in is begun, prepared, set, run and ended in that order.
TEST_F(PlugInImportTest, AnImportedFileArrivesCentredOnThePageAndSelected) {
  ASSERT_EQ(Import(File("two.kvt", "KVT1 40 1\nrect 0 0 1000 500\nrect 1000 500 2000 1000\n")), S_OK);
  const LONG width = page_.right - page_.left, height = page_.bottom - page_.top;
  const POINT first{page_.left + width / 2 - 1000, page_.top + height / 2 - 500};
  const std::vector<POINT> corners = Corners();
  ASSERT_EQ(corners.size(), 2u);
  EXPECT_EQ(corners[0].x, first.x);
  EXPECT_EQ(corners[0].y, first.y);
  EXPECT_EQ(corners[1].x, first.x + 1000);
  EXPECT_EQ(corners[1].y, first.y + 500);
  for (const tagOBJECTDATA& object : Objects(document_)) EXPECT_EQ(selection_->IsSelected(&object), S_OK);
  EXPECT_EQ(g_text_import.calls, (std::vector<std::string>{"begin", "prepare 3 77", "run", "end 77"}));
  // Without the caller's option 150 the stored dialog value is set.
  ASSERT_EQ(g_text_import.options.size(), 1u);
  EXPECT_EQ(g_text_import.options[0].first, kImportOptionDialog);
  EXPECT_EQ(g_text_import.options[0].second, KvdGetDialogData(51));
  // The insertion point is the page's top left corner; the default extent one inch.
  EXPECT_EQ(g_text_import.insertion.left, page_.left);
  EXPECT_EQ(g_text_import.extent.cx, kOrvUnitsPerInch);
}

// The objects stay where the source put them when no placement is asked for.
TEST_F(PlugInImportTest, WithoutPlacementTheObjectsStayWhereTheSourcePutThem) {
  for (const char* flags : {"100", "20000"}) {
    selection_->DeselectAll();
    ASSERT_EQ(Import(File("still.kvt", std::string("KVT1 ") + flags + " 1\nrect 100 200 300 400\n")), S_OK) << flags;
    const POINT corner = Corners().back();
    EXPECT_EQ(corner.x, 100) << flags;
    EXPECT_EQ(corner.y, 200) << flags;
  }
}

// What an import answers when it cannot be made, or when its plug-in fails; every plug-in is
// let go (the fixture checks at its end).
TEST_F(PlugInImportTest, ImportsThatCannotBeMadeOrFailAnswerTheirError) {
  void* import = reinterpret_cast<void*>(1);
  EXPECT_EQ(core_->OpenImportFile(0, File("empty.kvd", "").c_str(), nullptr, &import, 0), S_FALSE);
  EXPECT_EQ(import, nullptr);
  EXPECT_EQ(core_->OpenImportFile(0, File("other.txt", "KVT1 0 1\n").c_str(), nullptr, &import, 0), E_FAIL);
  EXPECT_EQ(core_->OpenImportFile(0, File("not.kvt", "text\n").c_str(), nullptr, &import, 0), E_FAIL);
  EXPECT_EQ(core_->OpenImportFile(0, nullptr, nullptr, &import, 0), E_INVALIDARG);
  EXPECT_EQ(Import(File("fails.kvt", "KVT1 40 1\nrect 0 0 10 10\nfail\n")), E_ABORT);
  EXPECT_EQ(g_text_import.calls.back(), "end 77");
  // An import closed without its placement ends the plug-in's job.
  ASSERT_EQ(core_->OpenImportFile(0, File("closed.kvt", "KVT1 0 1\nrect 0 0 10 10\n").c_str(), nullptr, &import, 0),
            S_OK);
  EXPECT_EQ(core_->CloseImport(import), S_OK);
  EXPECT_EQ(g_text_import.calls.back(), "end 77");
  EXPECT_EQ(Objects(document_).size(), 1u);  // the failing import's first rectangle
}

// An inserted file is centred on the page in one undo step, and an empty package is never
// handed to a plug-in.
TEST_F(PlugInImportTest, AnInsertedFileIsCentredAsOneUndoStep) {
  const size_t steps = undo_->StepCount();
  EXPECT_EQ(core_->InsertFile(nullptr, File("empty.kwg", "").c_str(), nullptr, 0), S_FALSE);
  EXPECT_EQ(g_text_import.calls.size(), 0u);
  ASSERT_EQ(core_->InsertFile(nullptr, File("one.kvt", "KVT1 0 1\nrect 0 0 1000 600\n").c_str(), nullptr, 0), S_OK);
  EXPECT_EQ(undo_->StepCount(), steps + 1);
  const LONG width = page_.right - page_.left, height = page_.bottom - page_.top;
  const POINT corner = Corners().back();
  EXPECT_EQ(corner.x, page_.left + width / 2 - 500);
  EXPECT_EQ(corner.y, page_.top + height / 2 - 300);
  // The plug-in is told option 150 as 1 and gets a twentieth of the page's height as extent.
  EXPECT_EQ(g_text_import.options, (std::vector<std::pair<uint32_t, intptr_t>>{{kImportOptionDialog, 1}}));
  EXPECT_EQ(g_text_import.extent.cx, height / 20);
}

// A file imported into an open channel takes the caller's page, layer and target and is placed
// there; what was selected before is selected again beside it.
TEST_F(PlugInImportTest, AFilePlacedIntoAnOpenChannelKeepsTheSelection) {
  void* channel = nullptr;
  ASSERT_EQ(core_->OpenMappedDocumentChannel(&channel), S_OK);
  ASSERT_EQ(objTransportRectangleSimple(document_, channel, kReceiveSelect, 1, 2, kNoStyle, kNoStyle, 0, 0, 10, 10, 0,
                                        0.0f),
            S_OK);
  // The caller's channel selects what arrives, which is what gets placed.
  ASSERT_EQ(core_->SetChannelOption(channel, kSideOptionSelectReceived, 1), S_OK);
  const tagORVIMPORTPLACEMENT placement{0, 1, 0, {0, 0}, 1, {0, 0, 4000, 2000}, {100, 100}};
  const RECT insertion{500, 500, 500, 500};
  ASSERT_EQ(core_->ImportFilePlaced(0, File("placed.kvt", "KVT1 10 1\nrect 0 0 300 100\n").c_str(), nullptr, channel,
                                    &insertion, &placement),
            S_OK);
  EXPECT_EQ(core_->CloseChannel(channel, 0), S_OK);
  const std::vector<tagOBJECTDATA> objects = Objects(document_);
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(selection_->IsSelected(&objects[0]), S_OK);
  EXPECT_EQ(selection_->IsSelected(&objects[1]), S_OK);
  EXPECT_EQ(g_text_import.extent.cx, 100);
  // Fitted into half the target with its corner on the insertion point.
  const POINT corner = Corners().back();
  EXPECT_EQ(corner.x, 500);
  EXPECT_EQ(corner.y, 500);
  const Bytes fitted = PackedObjects(document_).back();
  EXPECT_EQ(WordAt(fitted, 52), 1500u);  // the second corner's x: 1000 wide
  EXPECT_EQ(WordAt(fitted, 64), 833u);   // the third corner's y: 333 high
}

}  // namespace
}  // namespace kelvo::test
