// SPDX-License-Identifier: GPL-3.0-or-later
// Blend groups: a document file holding a blend saves, loads through the object factory with
// its members linked again, draws its start, its steps and its end onto a real bitmap and saves
// the same bytes; the spine is anchored on the members' centroids; a step is hit, the end object
// is left to take its own hit; reversing twice restores order, spine and ramp; the records a
// blend sends, with and without inner ramp stops, and none for a blend of one member; and a
// new or recorded spine, and a spine drag with the object it moves, undone and redone.
#include "vexport/objects/blend_group.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "tests/support/test_support.h"
#include "vexport/model/color.h"
#include "vexport/model/layer.h"
#include "vexport/model/page.h"
#include "vexport/model/tests/bitmap_store_fixture.h"
#include "vexport/model/tests/document_bytes.h"
#include "vexport/objects/document_identity.h"
#include "vexport/objects/document_storage.h"
#include "vexport/objects/tests/edited_object.h"
#include "vexport/objects/tests/export_core.h"
#include "vexport/objects/tests/track_window.h"
#include "vexport/objects/geometry.h"
#include "vexport/objects/pline_undo.h"
#include "vexport/view/mapper.h"
#include "vexport/view/shape_renderer.h"

namespace {

using namespace vexport;
using namespace vexport::test;

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// The layer is looked up by name on page 1 on each call, so the same helper serves a document just
// built and one loaded from a file. The pointer stays null when the lookup sets nothing, and the
// callers pass it on to LayerOf unchecked.
CNode* FrontLayer(CKWDoc* document) {
  CNode* layer = nullptr;
  document->FindLayer(document->GetPage(1), "Front", &layer);
  return layer;
}

// A solid box of `colour` from (x, y), 10 mm on each side, of the given class.
template <typename Box = CKWObject4P>
Box* SolidBox(int32_t x, int32_t y, COLORREF colour) {
  auto* box = new Box;
  // The corners run round the box from its top left. A box at (10000, 10000) reaches to (20000,
  // 20000), so its centroid is (15000, 15000), the point where the spines in these tests start.
  const POINT corners[4] = {{x, y}, {x + 10000, y}, {x + 10000, y + 10000}, {x, y + 10000}};
  box->SetCorners(corners, nullptr);
  CFillStyle fill;
  fill.SetType(CFillStyle::kSolid);
  const CColor c(colour);
  fill.SetColor(&c);
  box->SetFillStyle(&fill, nullptr);
  return box;
}

// A blend of two boxes on the page's layer "Front": red at (10, 10) mm, blue at (110, 10) mm,
// three steps and a straight spine between them, ramp red to blue.
template <typename Box = CKWObject4P>
CBlendGroup* AddBlend(CKWDoc* document, std::vector<CKWObject*> members = {}) {
  document->AddPage(nullptr, 0);
  document->AddLayer("Front", 1, 1, 0, 0, 1);
  document->AddPage(nullptr, 0);
  CNode* layer = FrontLayer(document);
  CStdServer* objects = LayerOf(layer)->GetObjectList();
  // The Box parameter matters only here, for the default pair. A caller that passes its own
  // members has already chosen their class.
  if (members.empty()) members = {SolidBox<Box>(10000, 10000, kRed), SolidBox<Box>(110000, 10000, kBlue)};
  std::vector<CNode*> nodes;
  for (CKWObject* member : members) {
    member->SetParent(document);
    nodes.push_back(srvAddToEnd(objects, nodeCreate(member, 0)));
  }
  auto* blend = new CBlendGroup;
  blend->SetParent(document);
  // The blend's node goes in after its members' nodes. With two members it is therefore the third
  // in the layer, and the tests that fetch it with srvGetNode(..., 2) depend on this order.
  CNode* own = srvAddToEnd(objects, nodeCreate(blend, 0));
  blend->SetLocation(document->GetPage(1), layer, own);
  for (size_t i = 0; i < nodes.size(); ++i) {
    // The link is made in both directions: the blend learns each member's node and layer, and the
    // member learns the blend's node, layer and page. That is why all the nodes must exist before
    // this loop starts.
    blend->AddMember(nodes[i], layer);
    members[i]->SetGroupLink(own, layer, document->GetPage(1));
    members[i]->SetBlendMember(1);
  }
  auto* spine = new CPLine;
  // The two kinds describe the sides of a node: nothing comes before the first node and nothing
  // follows the last, so those sides are kNodeEnd. An inner node, as in the longer spines below,
  // has kNodeLine on both sides.
  spine->AppendNode({15000, 15000}, kNodeEnd, kNodeLine);
  spine->AppendNode({115000, 15000}, kNodeLine, kNodeEnd);
  blend->SetPath(spine);
  CMultiColorData ramp;
  ramp.AddStop(CColor(kRed), 0);
  ramp.AddStop(CColor(kBlue), 100);
  blend->SetColorRamp(ramp, nullptr);
  blend->SetParams(3, 0, nullptr);
  // The nodes went straight into the layer's list, so the document's count is set by hand: the
  // members plus the blend itself, 3 for the default pair.
  document->Settings().object_count = static_cast<int32_t>(nodes.size()) + 1;
  return blend;
}

// A white 140 x 40 pixel bitmap under a mapper of 1000 document units a pixel.
struct Canvas {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;
  CSheetUnit sheet;
  tagUNIT unit{0, nullptr, nullptr, 1, 1, 0};
  view::CScrMapper* mapper = new view::CScrMapper;
  Canvas() {
    BITMAPINFO info{};
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 140, 40, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // A row is 140 * 3 = 420 bytes, already a multiple of four, so the rows have no padding and
    // this size covers the whole bitmap. Another width could need a rounded row length here.
    std::memset(bits, 0xFF, static_cast<size_t>(140 * 3) * 40);
    previous = SelectObject(dc, bitmap);
    sheet.page = {0, 0, 210000, 297000};
    const RECT client{0, 0, 140, 40};
    mapper->OInit(&sheet, &unit, &client);
    mapper->ZoomSet(254, 10, 0);
    // 140000 by 40000 units over 140 by 40 pixels puts the document's origin at pixel 0, so a
    // coordinate divided by 1000 is its pixel. The positions in ExpectDrawn rely on that.
    RECT view{0, 0, 140000, 40000};
    mapper->SetView(&view);
  }
  ~Canvas() {
    mapper->Release();
    // A bitmap cannot be deleted while it is selected into a device context, so the previous one
    // goes back in first.
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
};

// The blend's start at pixel 15, its steps at 40, 65 and 90 in the ramp's colours, its end at
// 115 (the ramp's channels truncated), and nothing between them.
void ExpectDrawn(CBlendGroup* blend) {
  // Each call draws on a fresh white canvas, so pixels from an earlier drawing cannot make a later
  // check pass.
  Canvas canvas;
  const RECT all{0, 0, 140000, 40000};
  const view::ShapeContext context;
  EXPECT_EQ(blend->DrawContent(canvas.dc, canvas.mapper, &all, &context, 0), 1);
  EXPECT_EQ(canvas.At(15, 15), kRed);
  // Three steps cut the way from 15 to 115 into four parts of 25 pixels. A quarter along, red is
  // 255 * 0.75 = 191.25 and blue 63.75, which truncate to 191 and 63; rounding would give a blue
  // of 64.
  EXPECT_EQ(canvas.At(40, 15), RGB(191, 0, 63));
  EXPECT_EQ(canvas.At(65, 15), RGB(127, 0, 127));
  EXPECT_EQ(canvas.At(90, 15), RGB(63, 0, 191));
  EXPECT_EQ(canvas.At(115, 15), kBlue);
  // The boxes are 10 pixels wide: the start ends at pixel 20 and the first step begins at 35, so
  // 28 lies in the gap.
  EXPECT_EQ(canvas.At(28, 15), kWhite);
}

TEST(BlendGroupTest, ADocumentHoldingABlendSavesLoadsDrawsAndSavesAgain) {
  // The first document lives in a block of its own. It and its storage are released before the
  // file is opened again, so the second half can only see what reached the file.
  const std::wstring file = Wide((kelvo::test::MakeTempDir("blend_document") / "blend.kvd").string());
  std::vector<uint8_t> saved;
  {
    CDoc_IUnknown* owner = new CDoc_IUnknown(nullptr);
    owner->AddRef();
    IStorage* storage = nullptr;
    ASSERT_EQ(StgCreateDocfile(file.c_str(), kCreate, 0, &storage), S_OK);
    ASSERT_EQ(owner->Storage()->InitNew(storage), S_OK);
    CKWDoc* document = owner->Storage()->GetDocument();
    ExpectDrawn(AddBlend(document));
    ASSERT_EQ(owner->Storage()->Save(storage, TRUE), S_OK);
    // After Save a storage object may not write to its storage until SaveCompleted is called; null
    // tells it to carry on with the storage it already has.
    ASSERT_EQ(owner->Storage()->SaveCompleted(nullptr), S_OK);
    ASSERT_EQ(storage->Commit(0), S_OK);
    saved = SavedBytes(document);
    // The document gives up its own pointers into the storage before the test drops its reference;
    // a pointer still held would keep the file open for the load below.
    owner->Storage()->HandsOffStorage();
    storage->Release();
    owner->Release();
  }
  CDoc_IUnknown* owner = new CDoc_IUnknown(nullptr);
  owner->AddRef();
  IStorage* storage = nullptr;
  ASSERT_EQ(StgOpenStorage(file.c_str(), nullptr, kOpen, nullptr, 0, &storage), S_OK);
  ASSERT_EQ(owner->Storage()->Load(storage), S_OK);
  CKWDoc* document = owner->Storage()->GetDocument();
  ASSERT_NE(document, nullptr);
  // Two members lie before the blend, hence index 2. The cast gives null if the factory made an
  // object of another class from the stored type.
  auto* blend = dynamic_cast<CBlendGroup*>(nodeGetObject(srvGetNode(LayerOf(FrontLayer(document))->GetObjectList(), 2)));
  ASSERT_NE(blend, nullptr);
  EXPECT_EQ(blend->GetMemberCount(), 2);
  EXPECT_EQ(blend->Steps(), 3);
  ASSERT_NE(blend->GetPath(), nullptr);
  EXPECT_FALSE(blend->GetPath()->AutoJoin());
  ExpectDrawn(blend);
  // Both sets of bytes are taken after a drawing, so this also shows that loading and drawing
  // leave the saved state as it was.
  EXPECT_EQ(SavedBytes(document), saved);
  owner->Storage()->HandsOffStorage();
  storage->Release();
  owner->Release();
}

TEST(BlendGroupTest, TheSpineIsAnchoredOnTheCentroidsAndAStepIsHit) {
  CKWDoc* document = new CKWDoc;
  // The second box sits 10 mm lower than the first, so the centroids differ in y as well and the
  // spine has to be fitted on both axes.
  CBlendGroup* blend = AddBlend(document, {SolidBox(10000, 10000, kRed), SolidBox(110000, 20000, kBlue)});
  auto* spine = new CPLine;
  spine->AppendNode({0, 0}, kNodeEnd, kNodeLine);
  spine->AppendNode({50000, -20000}, kNodeLine, kNodeLine);
  spine->AppendNode({100000, 10000}, kNodeLine, kNodeEnd);
  blend->SetPath(spine);
  blend->SetParams(30, 0, nullptr);
  tagBOUNDRECT bounds;
  blend->GetBoundsCopy(&bounds);
  // Scaled from the box of its ends onto the box of the centroids (15, 15) and (115, 25) mm.
  std::vector<POINT> nodes;
  for (CNode* node = spine->GetNodeServer()->GetFirst(); node != nullptr; node = nodeGetNext(node))
    nodes.push_back(PLineNodeOf(node)->Point());
  ASSERT_EQ(nodes.size(), 3u);
  // The ends span (0, 0) to (100000, 10000) and the centroids (15000, 15000) to (115000, 25000).
  // Both boxes are 100000 by 10000, so the scale is 1 and each node just shifts by 15000: the
  // middle one goes from (50000, -20000) to (65000, -5000), although it lies outside the box of
  // the ends.
  const POINT want[3] = {{15000, 15000}, {65000, -5000}, {115000, 25000}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(nodes[i].x, want[i].x) << i;
    EXPECT_EQ(nodes[i].y, want[i].y) << i;
  }
  // A square with sides of 10000 has a diagonal of about 14142, half of which is 7071. The bounds
  // must leave that much room above the highest spine node, so the top is at -12071 or less.
  EXPECT_LE(bounds.top, -5000 - 7071) << "half a member's diagonal round the spine";
  Canvas canvas;
  // Halfway along the spine a step lies about (66.9, -3.9) mm, off the straight line; the last
  // steps overlap the end object, which takes its own hit.
  const struct {
    POINT at;
    // Thirty steps on a spine of about 112160 units lie some 3620 apart, so one is within 1810 of
    // the first point, well inside its box. The second point is the middle of the straight line
    // between the centroids, where no step lies, and the last is beyond the whole blend.
    int32_t hit;
  } cases[] = {{{66900, -3850}, 1}, {{65000, 20000}, 0}, {{113000, 24000}, 0}, {{300000, 15000}, 0}};
  for (const auto& c : cases) EXPECT_EQ(blend->HitTest(c.at, canvas.mapper, 0), c.hit) << c.at.x << "," << c.at.y;
  document->Release();
}

TEST(BlendGroupTest, ReversingTwiceRestoresMembersSpineAndRamp) {
  CKWDoc* document = new CKWDoc;
  CBlendGroup* blend = AddBlend(document);
  CMultiColorData ramp;
  ramp.AddStop(CColor(kRed), 0);
  ramp.AddStop(CColor(kWhite), 30);
  ramp.AddStop(CColor(kBlue), 100);
  blend->SetColorRamp(ramp, nullptr);
  const std::vector<uint8_t> before = SavedBytes(blend);
  CStdServer* members = nullptr;
  blend->GetMemberLists(&members, nullptr);
  // The object's address is kept, not its place in the list, so the check after the reversal tells
  // whether another object now comes first.
  CObjBase* start = nodeGetObject(members->GetFirst());
  blend->Reverse(nullptr);
  EXPECT_NE(nodeGetObject(members->GetFirst()), start);
  // A stop at p moves to 100 - p, so white goes from 30 to 70. It is still the second of three
  // stops because the ends change places round it.
  EXPECT_EQ(blend->Ramp()->Stops()[1].position, 70u);
  POINT first, last;
  blend->GetPath()->GetEndPoints(&first, &last);
  EXPECT_EQ(first.x, 115000);
  // This shows that a reversal does change the saved bytes. Without it, the equality after the
  // second reversal would also hold if reversing did nothing.
  EXPECT_NE(SavedBytes(blend), before);
  blend->Reverse(nullptr);
  EXPECT_EQ(SavedBytes(blend), before);
  document->Release();
}

TEST(BlendGroupTest, TheRampEndsFollowTheMembersSolidFillsAndTheSpineTakesNewNodes) {
  CKWDoc* document = new CKWDoc;
  CKWObject* start = SolidBox(10000, 10000, kRed);
  CBlendGroup* blend = AddBlend(document, {start, SolidBox(110000, 10000, kBlue)});
  CMultiColorData ramp;
  ramp.AddStop(CColor(kWhite), 0);
  ramp.AddStop(CColor(kWhite), 100);
  blend->SetColorRamp(ramp, nullptr);
  CFillStyle green;
  green.SetType(CFillStyle::kSolid);
  const CColor colour(RGB(0, 160, 0));
  green.SetColor(&colour);
  // Only the start gets a new fill after the ramp was set to white at both ends, yet the stop at
  // 100 must turn blue too: both ends are taken from the members, whatever ramp was given.
  start->SetFillStyle(&green, nullptr);
  ASSERT_EQ(blend->Ramp()->Stops().size(), 2u);
  EXPECT_EQ(blend->Ramp()->Stops()[0].color.GetRGB(1), RGB(0, 160, 0));
  EXPECT_EQ(blend->Ramp()->Stops()[1].color.GetRGB(1), kBlue);

  CPLine source;
  source.AppendNode({15000, 15000}, kNodeEnd, kNodeLine);
  source.AppendNode({65000, 30000}, kNodeLine, kNodeLine);
  source.AppendNode({115000, 15000}, kNodeLine, kNodeEnd);
  tagBOUNDRECT before;
  blend->GetBoundsCopy(&before);
  // The source spine is a local that dies with the test while the blend lives on in the document,
  // so the blend needs nodes of its own. The check on the two node servers guards this.
  blend->SetPathNodes(source.GetNodeServer(), 0, 0, nullptr);
  EXPECT_EQ(blend->GetPath()->GetNodeCount(), 3u);
  EXPECT_NE(blend->GetPath()->GetNodeServer(), source.GetNodeServer()) << "copies";
  tagBOUNDRECT after;
  blend->GetBoundsCopy(&after);
  // The new middle node lies at y 30000, below the boxes, which end at 20000, so the bounds can
  // only be right if they are worked out again.
  EXPECT_GT(after.bottom, before.bottom) << "the bounds follow the new spine";
  document->Release();
}

struct BlendEditTest : TrackWindow {};

// Dragging the spine's first node down by 25 mm on a window takes the start object with it.
TEST_F(BlendEditTest, DraggingTheSpinesEndMovesItsObject) {
  CKWDoc* document = new CKWDoc;
  CKWObject* start = SolidBox(10000, 10000, kRed);
  CBlendGroup* blend = AddBlend(document, {start, SolidBox(70000, 10000, kBlue)});
  // The spine from AddBlend ends at x 115000, but the second box here has its centre at 75000, so
  // a spine that fits these two members takes its place.
  auto* spine = new CPLine;
  spine->AppendNode({15000, 15000}, kNodeEnd, kNodeLine);
  spine->AppendNode({75000, 15000}, kNodeLine, kNodeEnd);
  blend->SetPath(spine);
  // The press lands exactly on the first node, and 1 means the blend took it. No document or page
  // is passed in this test; the undo test below makes the same drag with both.
  ASSERT_EQ(blend->EditMouseDown(0, {15000, 15000}, window, &mapper, nullptr, nullptr), 1);
  for (const POINT p : {POINT{15000, 30000}, POINT{15000, 40000}})
    blend->EditMouseMove(MK_LBUTTON, p, window, &mapper, nullptr, nullptr);
  blend->EditMouseUp(0, {15000, 40000}, window, &mapper, nullptr, nullptr);
  int32_t count = 0;
  const POINT* outline = start->GetOutline(&count);
  ASSERT_GT(count, 0);
  const POINT centre = objects::geoCentroid(outline, count);
  EXPECT_EQ(centre.x, 15000);
  // The two moves go 15000 and then 25000 down from the press. The object must end where the mouse
  // does, at 40000; adding up both distances would put it at 55000.
  EXPECT_EQ(centre.y, 40000);
  document->Release();
}

// A blend in a layer of its own with two members and a spine, whose edits record undo.
struct BlendUndoTest : EditedObject<CBlendGroup> {
  void SetUp() override {
    // The base class has to run first, because the document, layer and blend used below come from
    // it.
    EditedObject<CBlendGroup>::SetUp();
    for (CKWObject* member : {static_cast<CKWObject*>(SolidBox(10000, 10000, kRed)),
                              static_cast<CKWObject*>(SolidBox(110000, 10000, kBlue))}) {
      member->SetParent(document);
      object->AddMember(srvAddToEnd(layer, nodeCreate(member, 0)), layer_node);
      member->SetBlendMember(1);
    }
    auto* spine = new CPLine;
    spine->AppendNode({15000, 15000}, kNodeEnd, kNodeLine);
    spine->AppendNode({115000, 15000}, kNodeLine, kNodeEnd);
    object->SetPath(spine);
  }
};

TEST_F(BlendUndoTest, StepsAngleRampAndReversalAreUndoneAndRedone) {
  CMultiColorData ramp;
  ramp.AddStop(CColor(kRed), 0);
  ramp.AddStop(CColor(kWhite), 30);
  ramp.AddStop(CColor(kBlue), 100);
  object->SetColorRamp(ramp, nullptr);
  // The blend already holds the three-stop ramp. The extra stop makes the local ramp differ from
  // it, so the second edit has a change to undo.
  ramp.AddStop(CColor(kRed), 60);
  const std::function<void(const UndoLocation*)> edits[] = {
      [&](const UndoLocation* where) { object->SetParams(9, 45, where); },
      [&](const UndoLocation* where) { object->SetColorRamp(ramp, where); },
      [&](const UndoLocation* where) { object->Reverse(where); },
  };
  for (const auto& edit : edits) EditUndoRedoOfType(edit, kTypeUndoBlendParam);
  CObjBase* made = CreateObjectByType(nullptr, kTypeUndoBlendParam);
  ASSERT_NE(made, nullptr) << "the factory makes the record from its code";
  EXPECT_EQ(made->GetType(), kTypeUndoBlendParam);
  made->Release();
}

// A new spine, and a change of the spine recorded beforehand, are undone and redone through
// the blend, whose place the record holds.
TEST_F(BlendUndoTest, SpineChangesAreUndoneAndRedoneThroughTheBlend) {
  CPLine source;
  source.AppendNode({15000, 15000}, kNodeEnd, kNodeLine);
  source.AppendNode({65000, 30000}, kNodeLine, kNodeLine);
  source.AppendNode({115000, 15000}, kNodeLine, kNodeEnd);
  CPLine bent;
  bent.AppendNode({15000, 15000}, kNodeEnd, kNodeLine);
  bent.AppendNode({65000, 0}, kNodeLine, kNodeLine);
  bent.AppendNode({115000, 15000}, kNodeLine, kNodeEnd);
  const std::function<void(const UndoLocation*)> edits[] = {
      [&](const UndoLocation* where) { object->SetPathNodes(source.GetNodeServer(), 0, 0, where); },
      [&](const UndoLocation* where) {
        // Here the record is made before the change and the change itself gets a null location, so
        // the spine is recorded once. The first edit passes its location to SetPathNodes, which
        // records by itself.
        object->SaveUndo(where);
        object->SetPathNodes(bent.GetNodeServer(), 0, 0, nullptr);
      },
  };
  for (const auto& edit : edits)
    EditUndoRedoOfType(edit, kTypeUndoDataPLine, [&](CUndoBase* undo) {
      // The cast relies on the record type asked for in this call, kTypeUndoDataPLine.
      EXPECT_TRUE(static_cast<CUndoDataPLine*>(undo)->IsBlendPath());
      EXPECT_EQ(undo->ObjectNode(), node) << "the record lies at the blend";
    });
}

// Dragging the spine's first node in a step that recorded the spine moves the start object
// with undo too: the step undone gives the document's bytes back, done again the dragged ones.
TEST_F(BlendEditTest, ASpineDragIsUndoneAndRedoneWithItsMovedObject) {
  CKWDoc* document = new CKWDoc;
  CBlendGroup* blend = AddBlend(document, {SolidBox(10000, 10000, kRed), SolidBox(70000, 10000, kBlue)});
  auto* spine = new CPLine;
  spine->AppendNode({15000, 15000}, kNodeEnd, kNodeLine);
  spine->AppendNode({75000, 15000}, kNodeLine, kNodeEnd);
  blend->SetPath(spine);
  CNode* page = document->GetPage(1);
  const UndoLocation where{page, FrontLayer(document), srvGetNode(LayerOf(FrontLayer(document))->GetObjectList(), 2)};
  // The location was built from a fixed index. This stops the test if that node is not the blend,
  // before an undo record is made for the wrong object.
  ASSERT_EQ(nodeGetObject(where.object), blend);
  const std::vector<uint8_t> before = DocumentBytes(document);
  // The spine's record and the whole drag fall into one step, so a single UndoLastStep has to
  // bring back both the spine and the moved box.
  document->BeginUndoStep();
  blend->SaveUndo(&where);
  ASSERT_EQ(blend->EditMouseDown(0, {15000, 15000}, window, &mapper, document, page), 1);
  for (const POINT p : {POINT{15000, 30000}, POINT{15000, 40000}})
    blend->EditMouseMove(MK_LBUTTON, p, window, &mapper, document, page);
  blend->EditMouseUp(0, {15000, 40000}, window, &mapper, document, page);
  document->EndUndoStep();
  const std::vector<uint8_t> dragged = DocumentBytes(document);
  ASSERT_NE(dragged, before);
  // The switch is on only while the step is undone, so that the undoing leaves records in the redo
  // list for the loop below.
  document->SetRecordToRedo(1);
  UndoLastStep(document);
  document->SetRecordToRedo(0);
  EXPECT_EQ(DocumentBytes(document), before);
  ASSERT_GT(srvGetCount(document->RedoList()), 0u);
  document->SetKeepRedo(1);
  document->BeginUndoStep();
  while (CNode* last = document->RedoList()->OwnLast()) {
    auto* record = static_cast<CUndoBase*>(last->Object());
    // The extra reference keeps the record alive once its node is deleted. The node goes before
    // Apply runs, so each pass shortens the list and the loop ends; the records are taken from the
    // last to the first.
    record->AddRef();
    srvDeleteNode(last);
    record->Apply(nullptr, nullptr);
    record->Release();
  }
  document->EndUndoStep();
  document->SetKeepRedo(0);
  EXPECT_EQ(DocumentBytes(document), dragged);
  document->Release();
}

TEST(BlendGroupTest, SendsItsBeginRecordMembersSpineAndEnd) {
  for (const bool inner : {true, false}) {
    SCOPED_TRACE(inner);
    CKWDoc* document = new CKWDoc;
    auto* a = SolidBox<TaggedBox>(10000, 10000, kRed);
    auto* b = SolidBox<TaggedBox>(110000, 10000, kBlue);
    // The tags tell the members apart in the record list: 201 comes from the box tagged 1 and 202
    // from the one tagged 2, with the spine's 54 between them.
    a->tag = 1;
    b->tag = 2;
    CBlendGroup* blend = AddBlend(document, {a, b});
    blend->SetParams(7, 90, nullptr);
    if (inner) {
      CMultiColorData ramp;
      ramp.AddStop(CColor(kRed), 0);
      ramp.AddStop(CColor(RGB(1, 2, 3)), 40);
      ramp.AddStop(CColor(kBlue), 100);
      blend->SetColorRamp(ramp, nullptr);
    }
    ExportCore core;
    const POINT origin{0, 0};
    EXPECT_EQ(blend->Export(&core, nullptr, &origin), 0);
    ASSERT_EQ(core.Types(), (std::vector<uint32_t>{67, 201, 54, 202, 66}));
    const std::vector<uint8_t>& begin = core.records[0];
    const size_t stops = inner ? 1 : 0;
    // Only stops between the two ends are counted: red at 0 and blue at 100 add nothing, so the
    // three-stop ramp gives 1 and the record grows from 100 to 116 bytes. The offsets at 16 and 24
    // move by the same 16.
    ASSERT_EQ(begin.size(), 100 + 16 * stops);
    EXPECT_EQ(ExportCore::Word(begin, 12), 4u);
    EXPECT_EQ(ExportCore::Word(begin, 16), 68 + 16 * stops);
    EXPECT_EQ(ExportCore::Word(begin, 24), 84 + 16 * stops);
    EXPECT_EQ(ExportCore::Word(begin, 36), 16 * (stops + 2));
    EXPECT_EQ(ExportCore::Word(begin, 48), stops);
    // Both words must be zero without inner stops, and at least one of them non-zero with a stop.
    EXPECT_EQ(ExportCore::Word(begin, 52) == 0 && ExportCore::Word(begin, 56) == 0, !inner) << "the stop array";
    EXPECT_EQ(ExportCore::Word(begin, 60), 7u);
    float angle = 0;
    std::memcpy(&angle, &begin[64], 4);
    // SetParams took 90 degrees; the record holds the angle as a float in radians, half of pi.
    EXPECT_FLOAT_EQ(angle, 1.5707964f);
    if (inner) {
      EXPECT_EQ(ExportCore::Word(begin, 72), RGB(1, 2, 3));
      float position = 0;
      std::memcpy(&position, &begin[80], 4);
      // The position is sent as a fraction, so the stop at 40 of 100 becomes 0.4.
      EXPECT_FLOAT_EQ(position, 0.4f);
    }
    document->Release();
  }
}

TEST(BlendGroupTest, ABlendOfOneMemberSendsNothing) {
  CKWDoc* document = new CKWDoc;
  auto* a = SolidBox<TaggedBox>(10000, 10000, kRed);
  CBlendGroup* blend = AddBlend(document, {a});
  ExportCore core;
  const POINT origin{0, 0};
  // AddBlend still gives this blend a spine, a ramp and three steps, so the single member is what
  // stops it. The result is 1 instead of 0, and not even the begin record or the member itself is
  // sent.
  EXPECT_EQ(blend->Export(&core, nullptr, &origin), 1);
  EXPECT_TRUE(core.records.empty());
  document->Release();
}

}  // namespace
