// SPDX-License-Identifier: GPL-3.0-or-later
// A file inserted through a view of a real document on a window of the headless host: its
// objects go to the view's page, centred on what the view shows, with the point given in the
// view's pixels, as one undo step.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "kba/orv_transport.h"
#include "kba/vector_clipboard.h"
#include "kba/vector/document/undo_manager.h"
#include "kba/vector/render/tests/view_fixture.h"
#include "kba/vector/transport/tests/text_import_plugin.h"

namespace kelvo::test {
namespace {

class ViewImportTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    g_text_import = {};
    ASSERT_EQ(RegisterTextImportPlugin(), S_OK);
    ASSERT_EQ(document_->QueryInterface(IID_IOrvTransportCore, reinterpret_cast<void**>(&core_)), S_OK);
    IOrvUndoManager* undo = nullptr;
    ASSERT_EQ(document_->GetUndoManager(&undo), S_OK);
    undo_ = dynamic_cast<CUndoManager*>(undo);
    undo->Release();
    ASSERT_NE(undo_, nullptr);
    file_ = MakeTempDir("insert") / "one.kvt";
    std::ofstream(file_) << "KVT1 0 1\nrect 0 0 1000 600\n";
  }
  void TearDown() override {
    if (core_) core_->Release();
    UnregisterTextImportPlugin();
    ViewTest::TearDown();
    EXPECT_EQ(g_text_import.alive, 0);
  }
  // The bounds of every object of the page.
  std::vector<RECT> Bounds(int32_t page) {
    std::vector<RECT> bounds;
    IOrvObjectEnum* walk = nullptr;
    if (document_->CreateObjectEnum(page, 0, &walk) != S_OK) return bounds;
    tagOBJECTDATA object{};
    while (walk->Next(&object) == S_OK) {
      RECT r{};
      document_->GetObjectRects(&object, &r, nullptr, nullptr);
      bounds.push_back(r);
    }
    walk->Release();
    return bounds;
  }

  IOrvTransportCore* core_ = nullptr;
  CUndoManager* undo_ = nullptr;
  std::filesystem::path file_;
};

// At 254 document units a pixel the view's 400 x 300 pixels show 101600 x 76200 units from its
// corner: the rectangle's centre lands on that area's centre, wherever the view is scrolled.
TEST_F(ViewImportTest, AFileInsertedThroughAViewLandsOnItsPageCentredOnWhatItShows) {
  ASSERT_EQ(document_->AddPageAfter(1), S_OK);
  const RECT page = *data_->GetPageRect();
  struct Case {
    const char* name;
    POINT corner;
    POINT pixel;
  };
  const Case cases[] = {
      {"the page's corner", {page.left, page.top}, {120, 80}},
      {"scrolled right and down", {page.left + 50800, page.top + 25400}, {0, 299}},
  };
  int inserted = 0;
  for (const Case& c : cases) {
    CPaint::XOrvView* view = Show(2);
    ASSERT_NE(view, nullptr);
    WholePixels(view, c.corner);
    const size_t steps = undo_->StepCount();
    ASSERT_EQ(core_->InsertFile(view, file_.wstring().c_str(), &c.pixel, 0), S_OK) << c.name;
    ++inserted;
    EXPECT_EQ(undo_->StepCount(), steps + 1) << c.name;
    EXPECT_TRUE(Bounds(1).empty()) << c.name << ": the view shows page 2";
    const std::vector<RECT> placed = Bounds(2);
    ASSERT_EQ(placed.size(), static_cast<size_t>(inserted)) << c.name;
    const LONG centre_x = c.corner.x + 400 * 254 / 2, centre_y = c.corner.y + 300 * 254 / 2;
    EXPECT_EQ(placed.back().left, centre_x - 500) << c.name;
    EXPECT_EQ(placed.back().top, centre_y - 300) << c.name;
    EXPECT_EQ(placed.back().right - placed.back().left, 1000) << c.name;
    // The plug-in is given the point in document units and a twentieth of the shown height.
    EXPECT_EQ(g_text_import.insertion.left, c.corner.x + 254 * c.pixel.x) << c.name;
    EXPECT_EQ(g_text_import.insertion.top, c.corner.y + 254 * c.pixel.y) << c.name;
    EXPECT_EQ(g_text_import.insertion.right, g_text_import.insertion.left) << c.name;
    EXPECT_EQ(g_text_import.extent.cx, 300 * 254 / 20) << c.name;
    EXPECT_EQ(g_text_import.extent.cy, 300 * 254 / 20) << c.name;
  }
}

// Data dropped through a view lands as a file inserted through it does: on the page the view
// shows, centred on what it shows, the point given in its pixels, as one undo step; without a
// point the insertion is the corner of what the view shows. A drop needs its view.
TEST_F(ViewImportTest, DataDroppedThroughAViewLandsAsAnInsertedFileDoes) {
  ASSERT_EQ(document_->AddPageAfter(1), S_OK);
  const RECT page = *data_->GetPageRect();
  IDataObject* data = nullptr;
  ASSERT_EQ(KvdCreateDataObject(&data), S_OK);
  const std::string text = "KVT1 0 1\nrect 0 0 1000 600\n";
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, text.size());
  std::memcpy(GlobalLock(memory), text.data(), text.size());
  GlobalUnlock(memory);
  FORMATETC format{TextFormat(), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium{};
  medium.tymed = TYMED_HGLOBAL;
  medium.hGlobal = memory;
  ASSERT_EQ(data->SetData(&format, &medium, TRUE), S_OK);
  const POINT corner{page.left + 50800, page.top + 25400};
  CPaint::XOrvView* view = Show(2);
  ASSERT_NE(view, nullptr);
  WholePixels(view, corner);
  EXPECT_EQ(core_->DropData(nullptr, data, nullptr, 0, nullptr), E_INVALIDARG);
  const size_t steps = undo_->StepCount();
  const POINT pixel{120, 80};
  ASSERT_EQ(core_->DropData(view, data, &pixel, 0, nullptr), S_OK);
  EXPECT_EQ(undo_->StepCount(), steps + 1);
  EXPECT_TRUE(Bounds(1).empty()) << "the view shows page 2";
  const std::vector<RECT> placed = Bounds(2);
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(placed[0].left, corner.x + 400 * 254 / 2 - 500);
  EXPECT_EQ(placed[0].top, corner.y + 300 * 254 / 2 - 300);
  EXPECT_EQ(g_text_import.insertion.left, corner.x + 254 * pixel.x);
  EXPECT_EQ(g_text_import.insertion.top, corner.y + 254 * pixel.y);
  EXPECT_EQ(g_text_import.extent.cx, 300 * 254 / 20);
  ASSERT_EQ(core_->DropData(view, data, nullptr, 0, nullptr), S_OK);
  EXPECT_EQ(g_text_import.insertion.left, corner.x);
  EXPECT_EQ(g_text_import.insertion.top, corner.y);
  EXPECT_EQ(Bounds(2).size(), 2u);
  data->Release();
}

// A view of another document maps nothing here: the point is taken as it is and the target is
// the page, as without a view.
TEST_F(ViewImportTest, AViewOfAnotherDocumentLeavesThePageAsTheTarget) {
  IOrvDocument* other = MakeDocument();
  ASSERT_NE(other, nullptr);
  IOrvViewServer* other_server = nullptr;
  ASSERT_EQ(other->QueryInterface(IID_IOrvViewServer, reinterpret_cast<void**>(&other_server)), S_OK);
  IOrvView* foreign = nullptr;
  ASSERT_EQ(other_server->CreateView(&foreign, NewWindow(), 0), S_OK);
  ASSERT_EQ(foreign->SetCurrentPage(1), S_OK);
  const POINT at{7, 9};
  EXPECT_EQ(core_->InsertFile(foreign, file_.wstring().c_str(), &at, 0), S_OK);
  const RECT page = *data_->GetPageRect();
  const std::vector<RECT> placed = Bounds(1);
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(placed[0].left, page.left + (page.right - page.left) / 2 - 500);
  EXPECT_EQ(g_text_import.insertion.left, 7);
  EXPECT_EQ(g_text_import.extent.cx, (page.bottom - page.top) / 20);
  foreign->Release();
  other_server->Release();
  other->Release();
}

// A colour dropped through a view finds the object within two of the view's pixels of the
// point, and the object found is selected and placed; one farther away is missed.
TEST_F(ViewImportTest, AColourInsertedThroughAViewHitsWithinTwoOfItsPixels) {
  const RECT page = *data_->GetPageRect();
  const RECT box{page.left + 254 * 100, page.top + 254 * 100, page.left + 254 * 160, page.top + 254 * 160};
  // A hairline outline: the tolerance alone reaches beyond it.
  uint32_t pen = 0;
  ASSERT_EQ(styleCreateSimpleSolidPen(&pen, document_, 0, RGB(0, 0, 0), 0), S_OK);
  std::ofstream(file_) << "KVT1 0 1\ncolour\n";
  struct Case {
    int pixels_right;  // of the box's right edge
    bool hit;
  };
  for (const Case c : {Case{-10, true}, Case{1, true}, Case{4, false}}) {
    ASSERT_TRUE(Insert(document_, Box(document_, box, fills_[0], pen)));
    CPaint::XOrvView* view = Show();
    ASSERT_NE(view, nullptr);
    WholePixels(view, {page.left, page.top});
    const POINT pixel{160 + c.pixels_right, 130};
    EXPECT_EQ(core_->InsertFile(view, file_.wstring().c_str(), &pixel, 0), S_OK) << c.pixels_right;
    const std::vector<RECT> placed = Bounds(1);
    ASSERT_EQ(placed.size(), 1u);
    // What was hit is centred on the view's area, which the box was not.
    const bool moved = placed[0].left != box.left;
    EXPECT_EQ(moved, c.hit) << c.pixels_right;
    IOrvObjectEnum* walk = nullptr;
    ASSERT_EQ(document_->CreateObjectEnum(1, 0, &walk), S_OK);
    tagOBJECTDATA object{};
    ASSERT_EQ(walk->Next(&object), S_OK);
    walk->Release();
    ASSERT_EQ(document_->DeleteObjects(&object, 1), S_OK);
  }
}

}  // namespace
}  // namespace kelvo::test
