// SPDX-License-Identifier: GPL-3.0-or-later
// The selection's commands on real rectangles of a document made by class: align, same size and
// distribute against hand-computed tables (each undone to the start), the painting order
// against tables of layer orders, locking and unlocking, stepping to a neighbour over a group,
// a deletion the document refuses reported as such, groups formed of real markers and dissolved
// again, blends made, reversed and removed, with their data blocks checked as they load, and the
// polygon operations on turned rectangles against shapely, and copies: duplicates, grids counted
// and placed, and copies along a curve.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "kba/orv_selection.h"
#include "kba/vector/geometry/transform_paths.h"
#include "kba/orv_progress.h"
#include "kba/vector/engine/ui_manager.h"
#include "kba/vector/fill/gradient_stops.h"
#include "kba/vector/objects/blend_object.h"
#include "kba/vector/render/style_lookup.h"
#include "kba/vector/objects/curve_records.h"
#include "kba/vector/objects/group_links.h"
#include "kba/vector/transport/transport_records.h"
#include "kba/vector/document/tests/objects_fixture.h"
#include "kba/vector/document/undo_manager.h"
#include "kba/vector/tests/python_oracle.h"
#include "kba/vector/tests/rect_compare.h"
#include "kba/vector/tests/test_paths.h"
#include "kba/vector/tests/recording_draw_context.h"

namespace kelvo::test {
namespace {

// Runs the selection's commands against a real document and judges them by what the document holds
// afterwards: rectangles, painting order, group links, packed curve records and undo names. A test
// usually inserts objects, picks them with SelectInOrder, runs one command, compares, and often
// undoes it to check that the start comes back. The order of picking matters, since the first
// object can be the reference, the path or the source of styles. The fixture holds the selection
// and the undo manager for the length of a test. Polygon results are written out as text and
// compared by a Python script.
constexpr IID IID_IOrvUICtrlObjectTest = {0x5A5A0085, 0x1111, 0x2222, {3, 4, 5, 6, 7, 8, 9, 10}};

class SelectionCommands : public DocumentObjects {
 protected:
  void SetUp() override {
    // The base comes first because the document it makes is what hands out the selection and the
    // undo manager.
    DocumentObjects::SetUp();
    ASSERT_EQ(document_->GetSelection(&selection_), S_OK);
    ASSERT_EQ(document_->GetUndoManager(&undo_), S_OK);
  }
  void TearDown() override {
    // A failed ASSERT in SetUp still leads here, so either pointer may be null. Both references go
    // back before the base takes the document down.
    if (undo_) undo_->Release();
    if (selection_) selection_->Release();
    DocumentObjects::TearDown();
  }
  static RECT Geometry(const tagOBJECTDATA& object) {
    // Only the holder is used. That is why tests can pass an object entry with a null node for
    // copies they know only from Holders().
    RECT r{};
    object.holder->GetRepRect(nullptr, &r, kBoundsGeometry);
    return r;
  }
  // Takes a copy because Select wants a pointer to a changeable entry. A failed ASSERT here ends
  // this helper only, not the test that called it.
  void SelectInOrder(std::vector<tagOBJECTDATA> objects) {
    selection_->DeselectAll();
    for (tagOBJECTDATA& object : objects) ASSERT_EQ(selection_->Select(&object), S_OK);
  }
  // The layer's objects as indexes into the named objects (-1 for others).
  std::vector<int> Order(const std::vector<tagOBJECTDATA>& named, int32_t layer = 0) {
    // Walks the layer from the bottom up. For objects named below, group and above, where the
    // group has two members, an untouched layer reads 0, 1, -1, -1, -1, 2: the group is known by
    // its begin marker, while its members and end marker are not named.
    std::vector<int> order;
    for (CAbsObject* holder : Holders(layer)) {
      int index = -1;
      for (size_t i = 0; i < named.size(); ++i) {
        if (named[i].holder == holder) index = static_cast<int>(i);
      }
      order.push_back(index);
    }
    return order;
  }


 public:
  // Gives free helpers such as PlaceCurve a way to the fixture's protected Insert.
  tagOBJECTDATA InsertObject(IOrvObject* object) { return Insert(object); }

 protected:
  IOrvSelection* selection_ = nullptr;
  IOrvUndoManager* undo_ = nullptr;
};

// The boxes stand away from the origin: a shape's points are rounded as (int)(v + 0.5), which
// takes negative whole numbers one unit up.
TEST_F(SelectionCommands, ArrangingMovesEachItemOntoItsComputedRectangle) {
  // The sizes are 100x50, 60x100 and 40x60, and together the boxes span 1000 to 1540 across and
  // 1000 to 1200 down. The expected values of the table follow from these numbers.
  const std::vector<RECT> start = {{1000, 1000, 1100, 1050}, {1200, 1100, 1260, 1200}, {1500, 1030, 1540, 1090}};
  std::vector<tagOBJECTDATA> boxes;
  for (const RECT& r : start) boxes.push_back(Insert(Box(r.left, r.top, r.right, r.bottom)));
  struct Case {
    const char* name;
    uint32_t kind, flags, reference;
    std::vector<RECT> want;
  };
  // In these cases kind 0 aligns, 1 makes sizes equal, 2 distributes, and 3 distributes after
  // sorting by position. Reference 1 is the item selected first, 2 the bounds of the selection, 3
  // the page. Equal gaps: the span of 540 less the widths of 200 leaves 340, so 170 each, and the
  // second box starts at 1100 + 170 = 1270. Average width: 200 / 3 gives 66, so the first box,
  // centred on 1050, runs from 1017 to 1083.
  const Case cases[] = {
      {"left edges", 0, 0x1, 2,
         {{1000, 1000, 1100, 1050}, {1000, 1100, 1060, 1200}, {1000, 1030, 1040, 1090}}},
      {"vertical centres", 0, 0x20, 2,
         {{1000, 1075, 1100, 1125}, {1200, 1050, 1260, 1150}, {1500, 1070, 1540, 1130}}},
      {"right and bottom on the first", 0, 0x44, 1,
         {{1000, 1000, 1100, 1050}, {1040, 950, 1100, 1050}, {1060, 990, 1100, 1050}}},
      {"centres on the page", 0, 0x22, 3, {}},
      {"average width", 1, 0x100, 0,
         {{1017, 1000, 1083, 1050}, {1197, 1100, 1263, 1200}, {1487, 1030, 1553, 1090}}},
      {"largest height", 1, 0x2000, 0,
         {{1000, 975, 1100, 1075}, {1200, 1100, 1260, 1200}, {1500, 1010, 1540, 1110}}},
      {"smallest width and height", 1, 0x4400, 2,
         {{1030, 1000, 1070, 1050}, {1210, 1125, 1250, 1175}, {1500, 1035, 1540, 1085}}},
      {"left edges evenly", 2, 0x1, 2,
         {{1000, 1000, 1100, 1050}, {1250, 1100, 1310, 1200}, {1500, 1030, 1540, 1090}}},
      {"right edges evenly", 2, 0x4, 2,
         {{1000, 1000, 1100, 1050}, {1260, 1100, 1320, 1200}, {1500, 1030, 1540, 1090}}},
      {"horizontal centres evenly", 2, 0x2, 2,
         {{1000, 1000, 1100, 1050}, {1255, 1100, 1315, 1200}, {1500, 1030, 1540, 1090}}},
      {"equal gaps", 2, 0x8, 2,
         {{1000, 1000, 1100, 1050}, {1270, 1100, 1330, 1200}, {1500, 1030, 1540, 1090}}},
      // In position order by top edges the third box comes second.
      {"top edges by position", 3, 0x10, 2,
         {{1000, 1000, 1100, 1050}, {1200, 1100, 1260, 1200}, {1500, 1050, 1540, 1110}}},
      // Two rules at once are no sort key: selection order.
      {"both rules unsorted", 3, 0x11, 2,
         {{1000, 1000, 1100, 1050}, {1250, 1070, 1310, 1170}, {1500, 1140, 1540, 1200}}},
      // The first item is the reference: the others end on its edges.
      {"onto the first", 2, 0x8, 1,
         {{1000, 1000, 1100, 1050}, {1000, 1100, 1060, 1200}, {1060, 1030, 1100, 1090}}},
  };
  RECT page{};
  ASSERT_EQ(document_->GetPageRect(&page), S_OK);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Selected afresh in table order for each case, since the first item serves as reference and
    // the unsorted case depends on the order of selection.
    SelectInOrder(boxes);
    ASSERT_EQ(selection_->ArrangeObjects(c.kind, c.flags, c.reference), S_OK);
    std::vector<RECT> want = c.want;
    // An empty table entry stands for the page case, whose values depend on the document's page
    // rectangle and are computed here. Page and box are halved separately, each in whole numbers.
    if (want.empty()) {
      for (const RECT& r : start) {
        const LONG w = r.right - r.left, h = r.bottom - r.top;
        const LONG left = page.left + (page.right - page.left) / 2 - w / 2;
        const LONG top = page.top + (page.bottom - page.top) / 2 - h / 2;
        want.push_back({left, top, left + w, top + h});
      }
    }
    for (size_t i = 0; i < boxes.size(); ++i) EXPECT_EQ(Geometry(boxes[i]), want[i]) << i;
    // Each case starts from the same boxes only because the one before it was undone. It also
    // shows that a command moving several boxes is a single undo step.
    ASSERT_EQ(undo_->Undo(), S_OK);
    for (size_t i = 0; i < boxes.size(); ++i) EXPECT_EQ(Geometry(boxes[i]), start[i]) << "undone " << i;
  }
}

TEST_F(SelectionCommands, EqualWidthsAreTheTruncatedAverageAboutEachCentre) {
  std::vector<tagOBJECTDATA> boxes = {Insert(Box(0, 0, 10, 10)), Insert(Box(100, 0, 111, 10)),
                                      Insert(Box(200, 0, 212, 10))};
  SelectInOrder(boxes);
  ASSERT_EQ(selection_->ArrangeObjects(1, 0x100, 0), S_OK);
  // The widths 10, 11 and 12 average 11. Half of 11 counts as 5, so the first box, centred on 5,
  // becomes 0 to 11, and the third, centred on 206, becomes 201 to 212: the odd unit falls on the
  // right.
  const RECT want[] = {{0, 0, 11, 10}, {100, 0, 111, 10}, {201, 0, 212, 10}};
  for (size_t i = 0; i < boxes.size(); ++i) EXPECT_EQ(Geometry(boxes[i]), want[i]) << i;
}

TEST_F(SelectionCommands, ArrangingRefusesTooFewItemsAndUnknownKinds) {
  std::vector<tagOBJECTDATA> boxes = {Insert(Box(0, 0, 10, 10)), Insert(Box(50, 0, 60, 10))};
  struct Case {
    size_t selected;
    uint32_t kind, flags, reference;
    HRESULT want;
  };
  // An unknown kind, or a reference that aligning does not know (0 or 4), is an invalid argument.
  // A valid request with nothing to do answers S_FALSE: too few items, or no rule in the flags.
  // Distributing onto the first item needs more than two, as the first stays put and leaves a
  // single box to place. The last case shows that two boxes are enough to align.
  const Case cases[] = {
      {2, 4, 0x1, 2, E_INVALIDARG},   {2, 0, 0x1, 0, E_INVALIDARG}, {2, 0, 0x1, 4, E_INVALIDARG},
      {1, 0, 0x1, 1, S_FALSE},        {2, 2, 0x1, 1, S_FALSE},      {1, 1, 0x100, 0, S_FALSE},
      {2, 1, 0x0, 0, S_FALSE},        {0, 0, 0x1, 2, S_FALSE},      {2, 0, 0x1, 1, S_OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.selected << " kind " << c.kind << " reference " << c.reference);
    SelectInOrder({boxes.begin(), boxes.begin() + static_cast<std::ptrdiff_t>(c.selected)});
    EXPECT_EQ(selection_->ArrangeObjects(c.kind, c.flags, c.reference), c.want);
  }
}

TEST_F(SelectionCommands, PaintingOrderKeepsTheSelectedObjectsOrderAndNeverJumpsOne) {
  struct Case {
    const char* name;
    // A pointer to member lets one table cover all four commands.
    HRESULT (IOrvSelection::*command)();
    std::vector<int> selected;
    HRESULT result;
    std::vector<int> order;
  };
  // Orders read from bottom to top. To front with 1 and 3 leaves 0, 2, 4, 5 below and puts 1, 3 on
  // top. Forward with 1 and 2 takes 2 past 3, while 1, which has a selected object right above it,
  // stays: 0, 1, 3, 2, 4, 5. Backward with 3 and 4 is the mirror image: 3 passes 2 and 4 stays.
  // When nothing can move, the answer is S_FALSE.
  const Case cases[] = {
      {"to front", &IOrvSelection::BringToFront, {1, 3}, S_OK, {0, 2, 4, 5, 1, 3}},
      {"to back", &IOrvSelection::SendToBack, {4, 2}, S_OK, {2, 4, 0, 1, 3, 5}},
      {"forward past one", &IOrvSelection::BringForward, {1, 2}, S_OK, {0, 1, 3, 2, 4, 5}},
      {"forward apart", &IOrvSelection::BringForward, {0, 3}, S_OK, {1, 0, 2, 4, 3, 5}},
      {"forward at the top", &IOrvSelection::BringForward, {5}, S_FALSE, {0, 1, 2, 3, 4, 5}},
      {"backward past one", &IOrvSelection::SendBackward, {3, 4}, S_OK, {0, 1, 3, 2, 4, 5}},
      {"backward at the bottom", &IOrvSelection::SendBackward, {0}, S_FALSE, {0, 1, 2, 3, 4, 5}},
      {"to back keeping their order", &IOrvSelection::SendToBack, {2, 1}, S_OK, {1, 2, 0, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<tagOBJECTDATA> boxes;
    for (LONG i = 0; i < 6; ++i) boxes.push_back(Insert(Box(10 * i, 0, 10 * i + 5, 5)));
    std::vector<tagOBJECTDATA> picked;
    for (int i : c.selected) picked.push_back(boxes[i]);
    // The picks go in as the table lists them, not sorted. To back with 4 and then 2 must still
    // give 2, 4, which shows that painting order decides and not the order of selection.
    SelectInOrder(picked);
    EXPECT_EQ((selection_->*c.command)(), c.result);
    EXPECT_EQ(Order(boxes), c.order);
    const tagSELECTIONINFO* info = nullptr;
    selection_->GetInfo(&info);
    EXPECT_EQ(info->count, c.selected.size()) << "the moved objects stay selected";
    for (const tagOBJECTDATA& box : picked) EXPECT_EQ(selection_->IsSelected(&box), S_OK);
    selection_->DeselectAll();
    // The layer has to be empty for the next case, because Order reports every object on it and
    // the boxes are inserted anew each time.
    document_->DeleteObjects(boxes.data(), static_cast<uint32_t>(boxes.size()));
  }
}

// Objects below and above a group: stepping backward goes below the whole group, forward above
// it, and stepping the selection to a neighbour steps over the group's run.
TEST_F(SelectionCommands, GroupsAreStepsOfTheirOwnInOrderAndWalk) {
  const tagOBJECTDATA below = Insert(Box(0, 0, 5, 5));
  const tagOBJECTDATA group = Group({Box(10, 0, 15, 5), Box(20, 0, 25, 5)});
  const tagOBJECTDATA above = Insert(Box(30, 0, 35, 5));
  // The group is represented by its begin marker. On the layer it is a run of four: begin marker,
  // two members, end marker.
  const std::vector<tagOBJECTDATA> named = {below, group, above};
  SelectInOrder({above});
  ASSERT_EQ(selection_->SendBackward(), S_OK);
  // The box lands beneath the begin marker. Had it moved by a single place, it would stand between
  // the last member and the end marker, inside the group's run.
  EXPECT_EQ(Order(named), (std::vector<int>{0, 2, 1, -1, -1, -1}));
  ASSERT_EQ(selection_->BringForward(), S_OK);
  EXPECT_EQ(Order(named), (std::vector<int>{0, 1, -1, -1, -1, 2}));

  SelectInOrder({below});
  // From the box to the group is one place up, but from the group to the box above it is four,
  // past both members and the end marker.
  ASSERT_EQ(selection_->SelectNext(), S_OK);
  EXPECT_EQ(selection_->IsSelected(&group), S_OK);
  ASSERT_EQ(selection_->SelectNext(), S_OK) << "over the group's end marker";
  EXPECT_EQ(selection_->IsSelected(&above), S_OK);
  ASSERT_EQ(selection_->SelectPrevious(), S_OK) << "from above the end marker to its group";
  EXPECT_EQ(selection_->IsSelected(&group), S_OK);
  ASSERT_EQ(selection_->SelectPrevious(), S_OK);
  EXPECT_EQ(selection_->IsSelected(&below), S_OK);
  EXPECT_EQ(selection_->SelectPrevious(), S_FALSE) << "nothing below";
  SelectInOrder({below, above});
  EXPECT_EQ(selection_->SelectNext(), S_FALSE) << "two items have no one neighbour";
}

TEST_F(SelectionCommands, LockingEmptiesTheSelectionAndUnlockingKeepsIt) {
  const tagOBJECTDATA box = Insert(Box(0, 0, 5, 5));
  const tagOBJECTDATA group = Group({Box(10, 0, 15, 5), Box(20, 0, 25, 5)});
  SelectInOrder({box, group});
  ASSERT_EQ(selection_->LockObjects(), S_OK);
  const tagSELECTIONINFO* info = nullptr;
  // S_FALSE is the answer for an empty selection.
  EXPECT_EQ(selection_->GetInfo(&info), S_FALSE);
  // Each text gives the object's type, the index of the group it is in, the index of its end
  // marker if it begins a group, and its lock. Here 1 is a box, 8 a begin marker and 9 an end
  // marker, so "8 in - to 4" at index 1 is a top-level group ending at index 4. Locking the group
  // locks its members and its end marker as well.
  EXPECT_EQ(Links(), (std::vector<std::string>{"1 in - to - locked", "8 in - to 4 locked", "1 in 1 to - locked",
                                               "1 in 1 to - locked", "9 in 1 to - locked"}));
  tagOBJECTDATA again = box;
  EXPECT_EQ(selection_->Select(&again), E_FAIL) << "a locked object is not selected";

  // With every layer and object open to it the selection takes the locked ones.
  ASSERT_EQ(selection_->Control(kSelectionAllLayersOn), S_OK);
  ASSERT_EQ(selection_->SelectAll(1), S_OK);
  ASSERT_EQ(selection_->UnlockObjects(), S_OK);
  EXPECT_EQ(selection_->GetInfo(&info), S_OK);
  // The box, both markers and the two members each count, which makes five.
  EXPECT_EQ(info->count, 5u);
  ASSERT_EQ(selection_->Control(kSelectionAllLayersOff), S_OK);
  EXPECT_EQ(Links(), (std::vector<std::string>{"1 in - to -", "8 in - to 4", "1 in 1 to -", "1 in 1 to -",
                                               "9 in 1 to -"}));
  // Brings the locks back, so that unlocking the page below has something to unlock.
  ASSERT_EQ(undo_->Undo(), S_OK);
  selection_->DeselectAll();

  // The whole page, members too, without touching the selection.
  EXPECT_EQ(selection_->UnlockPage(99), E_INVALIDARG);
  ASSERT_EQ(selection_->UnlockPage(1), S_OK);
  // Index 2 is the group's first member, so the page's unlocking reaches inside groups.
  EXPECT_EQ(Links()[2], "1 in 1 to -");
  const char* name = nullptr;
  ASSERT_EQ(undo_->GetUndoName(&name), S_OK);
  EXPECT_STREQ(name, "Unlock");
}

// A selected object that left its layer behind the selection's back: the document cannot delete
// it, and the command says so instead of answering success.
TEST_F(SelectionCommands, ADeletionTheDocumentRefusesIsReported) {
  tagOBJECTDATA box = Insert(Box(0, 0, 5, 5));
  SelectInOrder({box});
  tagORVDETACHEDOBJECTS* held = nullptr;
  // Takes the box off its layer without telling the selection, which still lists it. The detached
  // object is kept in held until it is restored below.
  ASSERT_EQ(document_->DetachObjects(&box, 1, &held), S_OK);
  // Tracking is off for the refused command alone and back on before the object is restored. The
  // two calls must stay paired, or later steps would go unrecorded.
  KvdUndoDisableTracking(document_);
  EXPECT_TRUE(FAILED(selection_->DeleteObjects()));
  KvdUndoEnableTracking(document_);
  EXPECT_EQ(document_->RestoreObjects(held), S_OK);
  EXPECT_EQ(Holders().size(), 1u) << "the object is still there";
}

// The group forms where the object selected first stood, its members in painting order whatever
// the selection order, objects of another layer moving in; it draws and measures as its members.
TEST_F(SelectionCommands, AGroupKeepsItsMembersPaintingOrderInThePlaceOfTheFirstSelected) {
  // A layer property travels as an id and a 64-bit value; for the name the value is the address of
  // its text.
  const uint32_t id = kLayerName;
  const int64_t name = reinterpret_cast<intptr_t>("upper");
  int32_t upper = 0;
  ASSERT_EQ(layers_->AddLayer(0, &upper, &id, &name, 1), S_OK);
  std::vector<tagOBJECTDATA> boxes = {Insert(Box(0, 0, 10, 10)), Insert(Box(20, 0, 30, 10)),
                                      Insert(Box(40, 0, 50, 10)), Insert(Box(60, 0, 70, 10)),
                                      Insert(Box(80, 0, 90, 10), 1, upper)};
  SelectInOrder({boxes[2]});
  EXPECT_EQ(selection_->Group(), S_FALSE) << "one item makes no group";
  // Picked out of painting order, with the last box from the upper layer, so that place, member
  // order and the change of layer are tested in one go.
  SelectInOrder({boxes[2], boxes[0], boxes[4]});
  ASSERT_EQ(selection_->Group(), S_OK);
  EXPECT_EQ(Links(), (std::vector<std::string>{"1 in - to -", "8 in - to 5", "1 in 1 to -", "1 in 1 to -",
                                               "1 in 1 to -", "9 in 1 to -", "1 in - to -"}));
  // Box 2 was picked first and stood between 1 and 3, so the group stands there. Inside it the
  // members follow painting order, 0, 2, 4, with box 4 last because it comes from the layer above.
  EXPECT_EQ(Order(boxes), (std::vector<int>{1, -1, 0, 2, 4, -1, 3}));
  EXPECT_TRUE(Holders(upper).empty());
  const tagSELECTIONINFO* info = nullptr;
  ASSERT_EQ(selection_->GetInfo(&info), S_OK);
  EXPECT_EQ(info->top_level, 1);
  EXPECT_EQ(info->top_groups, 1);
  EXPECT_EQ(info->bounds, (RECT{0, 0, 90, 10}));
  const char* step = nullptr;
  ASSERT_EQ(undo_->GetUndoName(&step), S_OK);
  EXPECT_STREQ(step, "Group");

  // Drawn through its begin marker, the members paint bottom first.
  CAbsObject* begin = Holders()[1];
  RecordingDrawContext context(document_);
  ASSERT_EQ(begin->Draw(&context), S_OK);
  std::vector<LONG> lefts;
  // The first point's x tells the members apart: 0, 40 and 80 are the left edges of boxes 0, 2 and
  // 4.
  for (const auto& paint : context.paints) lefts.push_back(paint.points.empty() ? -1 : paint.points[0].x);
  EXPECT_EQ(lefts, (std::vector<LONG>{0, 40, 80}));

  ASSERT_EQ(undo_->Undo(), S_OK);
  EXPECT_EQ(Order(boxes), (std::vector<int>{0, 1, 2, 3}));
  // Undoing also sends box 4 back to its own layer.
  EXPECT_EQ(Order(boxes, upper), (std::vector<int>{4}));
  ASSERT_EQ(undo_->Redo(), S_OK);
  EXPECT_EQ(Order(boxes), (std::vector<int>{1, -1, 0, 2, 4, -1, 3}));
}

TEST_F(SelectionCommands, UngroupingDissolvesOnlyTheOuterGroup) {
  std::vector<tagOBJECTDATA> boxes = {Insert(Box(0, 0, 10, 10)), Insert(Box(20, 0, 30, 10)),
                                      Insert(Box(40, 0, 50, 10))};
  SelectInOrder({boxes[1], boxes[2]});
  ASSERT_EQ(selection_->Group(), S_OK);
  // Grouping leaves the test without an entry for the new group, so one is built from a member:
  // its group_link is the begin marker's node, and HolderOf gives the holder of that node.
  const tagOBJECTDATA inner{boxes[0].layer, boxes[0].page, CKWDoc::HolderOf(boxes[1].object)->group_link,
                            CKWDoc::HolderOf(CKWDoc::HolderOf(boxes[1].object)->group_link)};
  SelectInOrder({boxes[0], inner});
  ASSERT_EQ(selection_->Group(), S_OK);
  // The outer group runs from 0 to 6 and the inner one from 2 to 5. Both end markers name their
  // own begin marker, so index 5 reads "in 2" and index 6 "in 0".
  EXPECT_EQ(Links(), (std::vector<std::string>{"8 in - to 6", "1 in 0 to -", "8 in 0 to 5", "1 in 2 to -",
                                               "1 in 2 to -", "9 in 2 to -", "9 in 0 to -"}));
  ASSERT_EQ(selection_->Ungroup(), S_OK);
  // With the outer markers gone the inner group moves down from index 2 to 1. Its members still
  // belong to it and now name index 1.
  EXPECT_EQ(Links(), (std::vector<std::string>{"1 in - to -", "8 in - to 4", "1 in 1 to -", "1 in 1 to -",
                                               "9 in 1 to -"}));
  const tagSELECTIONINFO* info = nullptr;
  ASSERT_EQ(selection_->GetInfo(&info), S_OK);
  EXPECT_EQ(info->top_level, 2) << "the box and the inner group";
  EXPECT_EQ(info->top_groups, 1);
  EXPECT_EQ(selection_->IsSelected(&inner), S_OK);
  ASSERT_EQ(undo_->Undo(), S_OK);
  EXPECT_EQ(Links()[0], "8 in - to 6");
  SelectInOrder({Insert(Box(60, 0, 70, 10))});
  EXPECT_EQ(selection_->Ungroup(), S_FALSE) << "no group selected";
}

// An open straight line from (1000, 2000) to (4000, 2000).
tagMEGAPPLINE_RT* NewRectangleOutline() { return NewPolyPolyline({{{{1000, 2000}, {4000, 2000}}}}); }

// The first point of an object's outline, from its curve record.
POINT FirstPoint(const tagOBJECTDATA& object) {
  // GetObject hands out a reference, released below. The record is fetched in two calls, one for
  // its size and one to fill a buffer of that size.
  IOrvObject* curve = object.holder->GetObject();
  uint32_t size = 0;
  EXPECT_EQ(curve->GetRecordSize(kRecordCurve, &size, 1), S_OK);
  std::vector<uint8_t> record(size);
  EXPECT_EQ(curve->PackRecord(kRecordCurve, size, reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(record.data()), 1),
            S_OK);
  curve->Release();
  const CurveBlock outline = CurveRecordOutline(reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(record.data()));
  // A curve without an outline gives (-1, -1), which none of the expected points equals.
  return outline ? mpplMegaPackRecord(outline.get()).lines[0].points[0] : POINT{-1, -1};
}

TEST_F(SelectionCommands, ABlendIsItsStartThePathBetweenTheCentresAndItsEnd) {
  const tagOBJECTDATA lower = Insert(Box(0, 0, 100, 100));
  const tagOBJECTDATA upper = Insert(Box(1000, 0, 1200, 200));
  SelectInOrder({upper});
  // Taken before the refused call, to show that it leaves neither an object nor an undo step
  // behind.
  const size_t steps = static_cast<CUndoManager*>(undo_)->StepCount();
  EXPECT_EQ(selection_->CreateBlend(5, 0.5f, 0), E_INVALIDARG) << "one object makes no blend";
  EXPECT_EQ(Holders().size(), 2u);
  EXPECT_EQ(static_cast<CUndoManager*>(undo_)->StepCount(), steps);

  // The upper box is picked first on purpose: painting order, not selection order, decides which
  // object starts the blend.
  SelectInOrder({upper, lower});
  ASSERT_EQ(selection_->CreateBlend(5, 0.5f, 0), S_OK);
  // Type 10 begins the blend at index 0 and 9 ends it at index 4. Between them stand the start
  // object, the path (type 3) and the end object.
  EXPECT_EQ(Links(), (std::vector<std::string>{"10 in - to 4", "1 in 0 to -", "3 in 0 to -", "1 in 0 to -",
                                               "9 in 0 to -"}));
  const std::vector<CAbsObject*> holders = Holders();
  EXPECT_EQ(holders[1], lower.holder) << "the lower object starts the blend";
  EXPECT_EQ(holders[3], upper.holder);
  CStdServer* objects = CKWDoc::PageOf(data_->GetPage(1))->Layer(0)->Objects();
  // The path's node follows the start object's. The entry is used again after reversing, where the
  // same holder must show the path running the other way.
  const tagOBJECTDATA path{lower.layer, lower.page, objects->GetNext(lower.object), holders[2]};
  // The centre of the box from 0 to 100. The path's other end is (1100, 100), the centre of the
  // upper box.
  EXPECT_EQ(FirstPoint(path), (POINT{50, 50}));
  // The data block belongs to the blend object inside the begin marker's holder, hence the steps
  // from holder to held object to shape to blend.
  const uint8_t* block = static_cast<CBeginGroupBlend*>(
                             static_cast<CStdShapeObj*>(static_cast<CPlugObj*>(holders[0])->Held()))
                             ->BlendData();
  ASSERT_NE(block, nullptr);
  int32_t count = 0;
  float turn = 0;
  // The step count lies 24 bytes into the block and the turn 28. Copying the bytes out avoids
  // reading through a pointer of another type.
  std::memcpy(&count, block + 24, 4);
  std::memcpy(&turn, block + 28, 4);
  EXPECT_EQ(count, 5);
  EXPECT_EQ(turn, 0.5f);
  // Drawn: the path's rectangle widened by half the larger key shape, and one.
  IOrvObject* marker = holders[0]->GetObject();
  RECT drawn{};
  ASSERT_EQ(marker->GetBounds(&drawn, kBoundsDrawn), S_OK);
  // The path covers 50 to 1100 across and 50 to 100 down. The larger box is 200 wide, so the
  // margin is 100 + 1 on every side.
  EXPECT_EQ(drawn, (RECT{50 - 101, 50 - 101, 1100 + 101, 100 + 101}));
  // The middle step, halfway from one box to the other, is hit in its fill; nothing is far off.
  int code = 0;
  // Halfway between the centres (50, 50) and (1100, 100).
  const POINT middle{575, 75}, off{575, 400};
  EXPECT_EQ(marker->HitTest(&middle, 2, 0, &code), S_OK);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(marker->HitTest(&off, 2, 0, &code), S_FALSE);
  marker->Release();
  const char* name = nullptr;
  ASSERT_EQ(undo_->GetUndoName(&name), S_OK);
  EXPECT_STREQ(name, "Create Blend");

  // Reversed: the end object first, the path from its centre; twice: as it was.
  const tagOBJECTDATA blend{lower.layer, lower.page, objects->GetFirst(), holders[0]};
  SelectInOrder({blend});
  ASSERT_EQ(selection_->ReverseBlend(), S_OK);
  EXPECT_EQ(Holders()[1], upper.holder);
  // The path now starts at the centre of the upper box, which has become the first object.
  EXPECT_EQ(FirstPoint(path), (POINT{1100, 100}));
  ASSERT_EQ(selection_->ReverseBlend(), S_OK);
  EXPECT_EQ(Holders()[1], lower.holder);
  EXPECT_EQ(FirstPoint(path), (POINT{50, 50}));

  // Removed: the path goes, the two objects stay selected on their own.
  ASSERT_EQ(selection_->RemoveBlend(), S_OK);
  EXPECT_EQ(Holders(), (std::vector<CAbsObject*>{lower.holder, upper.holder}));
  EXPECT_EQ(selection_->IsSelected(&lower), S_OK);
  EXPECT_EQ(selection_->IsSelected(&upper), S_OK);
  SelectInOrder({lower});
  EXPECT_EQ(selection_->ReverseBlend(), E_INVALIDARG) << "no blend selected";

  // All undone: the two boxes as they were.
  while (undo_->Undo() == S_OK) {
  }
  // Inserting the boxes was undoable too, so going back to the very beginning empties the layer.
  EXPECT_TRUE(Holders().empty());
}

// A blend record's block is checked against its stop count, and its addresses are computed from
// where the copy lies, whatever the record says.
TEST_F(SelectionCommands, BlendBlocksLoadOnlyWhenTheirLengthFitsTheirStops) {
  void* made = nullptr;
  ASSERT_EQ(KgiCreateInstance(CLSID_BeginGroupBlend, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvObject, &made), S_OK);
  auto* blend = static_cast<IOrvObject*>(made);
  // Builds a record with the blend's block right after the 36 header bytes. The block holds its
  // length at 0, its own address at 4, the stop count at 12, the stops' address at 16 and the step
  // count at 24. Its head takes 32 bytes and each stop 16.
  const auto record = [](uint32_t length, uint32_t stops, uint64_t array) {
    std::vector<uint8_t> bytes(36 + 32 + 16, 0);
    const tagORVTRANSPORTHEADER_RT header{static_cast<uint32_t>(36 + length), 67, 0, 0, 0, 0, 0xFFFFFFFFu};
    std::memcpy(bytes.data(), &header, sizeof header);
    // An address the loaded copy will not have. If it survived loading, the check of the block's
    // own address below would fail.
    const uint64_t stale = 0x1000;
    std::memcpy(&bytes[36], &length, 4);
    std::memcpy(&bytes[40], &stale, 8);
    std::memcpy(&bytes[48], &stops, 4);
    std::memcpy(&bytes[52], &array, 8);
    const int32_t steps = 7;
    std::memcpy(&bytes[60], &steps, 4);
    // Cut only after everything is written. The buffer starts large enough for one stop, so the
    // 16-byte case can be filled without writing past its end.
    bytes.resize(36 + length);
    return bytes;
  };
  struct Case {
    const char* name;
    uint32_t length, stops;
    uint64_t array;
    HRESULT result;
  };
  // A block needs 32 bytes and 16 for each stop. One stop fits 48 exactly; two would need 64, and
  // one stop in 32 bytes has no room. 16 bytes do not even hold the head.
  const Case cases[] = {
      {"one stop, a stale array address", 48, 1, 0x1020, S_OK},
      {"no stops", 32, 0, 0, S_OK},
      {"two stops claimed, one held", 48, 2, 0x1020, E_INVALIDARG},
      {"a stop beyond the length", 32, 1, 0x1020, E_INVALIDARG},
      {"shorter than its head", 16, 0, 0, E_INVALIDARG},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> bytes = record(c.length, c.stops, c.array);
    EXPECT_EQ(blend->ApplyRecord(reinterpret_cast<const tagORVTRANSPORTHEADER_RT*>(bytes.data())), c.result);
    // A refused record has no block to look at. The same blend object goes on to the next case.
    if (c.result != S_OK) continue;
    const uint8_t* block = static_cast<CBeginGroupBlend*>(static_cast<CStdShapeObj*>(blend))->BlendData();
    uint64_t own = 0, array = 0;
    std::memcpy(&own, block + 4, 8);
    std::memcpy(&array, block + 16, 8);
    EXPECT_EQ(own, reinterpret_cast<uintptr_t>(block));
    // The stops lie right behind the 32-byte head; without stops the address must be null.
    EXPECT_EQ(array, c.stops ? reinterpret_cast<uintptr_t>(block) + 32 : 0);
    uint32_t size = 0;
    ASSERT_EQ(blend->GetRecordSize(67, &size, 1), S_OK);
    EXPECT_EQ(size, 36 + c.length);
  }
  blend->Release();
}

// The closed polylines of curve records, one ring a line: "count x y x y ...".
void WriteRings(std::ostringstream& out, tagORVTRANSPORTHEADER_RT** records, uint32_t count) {
  // The text is the number of shapes, then for each its number of rings, then for each ring its
  // point count and coordinates. One triangle reads "1 1 3 0 0 10 0 10 10". No line break is
  // written: the script takes one case from each line, and the caller ends it.
  out << count;
  for (uint32_t i = 0; i < count; ++i) {
    const CurveBlock outline = CurveRecordOutline(records[i]);
    // A record without an outline is written as a shape of no rings, so the shape count still
    // matches what follows.
    const tagMEGAPPLINE_RT lines = outline ? mpplMegaPackRecord(outline.get()) : tagMEGAPPLINE_RT{nullptr, 0};
    out << ' ' << lines.count;
    for (int32_t l = 0; l < lines.count; ++l) {
      out << ' ' << lines.lines[l].count;
      for (int32_t k = 0; k < lines.lines[l].count; ++k) {
        out << ' ' << lines.lines[l].points[k].x << ' ' << lines.lines[l].points[k].y;
      }
    }
  }
}

// The fill id a record names, or -1.
uint32_t FillOf(const tagORVTRANSPORTHEADER_RT* record) {
  // The record holds two parallel arrays of count entries, style ids and their roles, found by
  // byte offsets from the record's start. Role 1 marks the fill, and the first such entry wins.
  const auto* bytes = reinterpret_cast<const uint8_t*>(record);
  for (uint32_t i = 0; i < record->count; ++i) {
    uint32_t id = 0, role = 0;
    std::memcpy(&id, bytes + record->ids + 4 * i, 4);
    std::memcpy(&role, bytes + record->slots + 4 * i, 4);
    if (role == 1) return id;
  }
  return 0xFFFFFFFFu;
}

// Reads one case from each line: the operation, then input shapes, clips and results in the form
// WriteRings gives them. Rings are joined by symmetric difference, so a ring inside another cuts a
// hole. Clips count for a difference only. Expected shapes of area 1 or less are dropped, and the
// rest are paired with the results in order. Since result points are whole units, the areas may
// differ by twice the outline's length plus 1. The last line printed is the number of mismatches,
// after a line for each.
constexpr char kShapelyCombine[] = R"(
import sys
from shapely.geometry import Polygon
from shapely.ops import unary_union
bad = 0
def shapes(v):
    n = int(v.pop(0)); out = []
    for _ in range(n):
        rings = []
        for _ in range(int(v.pop(0))):
            c = int(v.pop(0)); pts = [(v.pop(0), v.pop(0)) for _ in range(c)]
            if c >= 3: rings.append(Polygon(pts).buffer(0))
        shape = Polygon()
        for r in rings: shape = shape.symmetric_difference(r)  # even-odd
        out.append(shape)
    return out
for line in open(sys.argv[1]):
    op, *v = line.split(); v = [float(x) for x in v]
    inputs, clips, results = shapes(v), shapes(v), shapes(v)
    if op == 'union': want = [unary_union(inputs)]
    elif op == 'intersection':
        want = [inputs[0]]
        for s in inputs[1:]: want[0] = want[0].intersection(s)
    else: want = [s.difference(unary_union(clips)) for s in inputs]
    want = [w for w in want if w.area > 1]
    if len(want) != len(results):
        bad += 1; print(op, 'results', len(results), 'wanted', len(want)); continue
    for w, r in zip(want, results):
        if w.symmetric_difference(r).area > 2 * w.length + 1:
            bad += 1; print(op, w.area, r.area, w.symmetric_difference(r).area)
print('bad', bad)
)";

TEST_F(SelectionCommands, PolygonOperationsMatchShapelyAndTakeTheFirstObjectsStyles) {
  // A fixed seed gives the same shapes on every run, so a mismatch can be repeated.
  std::mt19937 random(2026);
  const auto turned = [&]() {
    // Centres lie from 2000 to 4999 and half sizes from 500 to 2499, so the shapes usually
    // overlap. The angle covers a full turn in steps of a hundredth of a radian.
    const double cx = 2000 + random() % 3000, cy = 2000 + random() % 3000;
    const double w = 500 + random() % 2000, h = 500 + random() % 2000, a = (random() % 628) / 100.0;
    POINT frame[4];
    const double corners[4][2] = {{-w, -h}, {w, -h}, {w, h}, {-w, h}};
    for (int i = 0; i < 4; ++i) {
      frame[i] = {static_cast<LONG>(cx + corners[i][0] * std::cos(a) - corners[i][1] * std::sin(a)),
                  static_cast<LONG>(cy + corners[i][0] * std::sin(a) + corners[i][1] * std::cos(a))};
    }
    return Rectangle(frame);
  };
  std::ostringstream cases;
  const char* names[] = {"union", "difference", "intersection"};
  for (int c = 0; c < 12; ++c) {
    // Each operation comes up four times, twice with two shapes and twice with three, because the
    // shape count alternates with c while the operation repeats every third case.
    const int operation = c % 3;
    std::vector<tagOBJECTDATA> shapes;
    for (int i = 0; i < 2 + c % 2; ++i) shapes.push_back(Insert(turned()));
    // The clip is a curve record of a turned rectangle that is not in the document.
    IOrvObject* clip = turned();
    uint32_t size = 0;
    ASSERT_EQ(clip->GetRecordSize(kRecordCurve, &size, 1), S_OK);
    std::vector<uint8_t> clip_record(size);
    ASSERT_EQ(clip->PackRecord(kRecordCurve, size, reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(clip_record.data()), 1),
              S_OK);
    clip->Release();
    tagORVTRANSPORTHEADER_RT* clips[] = {reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(clip_record.data())};
    SelectInOrder(shapes);
    tagORVTRANSPORTHEADER_RT** records = nullptr;
    uint32_t count = 0;
    // Packed before the operation, which removes the originals from the document.
    ASSERT_EQ(selection_->PackObjects(&records, &count, kRecordCurve, 0), S_OK);
    cases << names[operation] << ' ';
    WriteRings(cases, records, count);
    cases << ' ';
    WriteRings(cases, clips, 1);
    ASSERT_EQ(selection_->FreePackedObjects(records, count), S_OK);
    // The bracket makes removing the originals and inserting the results one step, which the
    // single Undo below relies on.
    ASSERT_EQ(KvdUndoStartTracking(document_, nullptr, "Combine"), S_OK);
    // The clip is passed for every operation, though the script expects only a difference to use
    // it.
    ASSERT_EQ(selection_->CombinePolygons(operation, 0, clips, 1), S_OK);
    ASSERT_EQ(KvdUndoStopTracking(document_), S_OK);
    const tagSELECTIONINFO* info = nullptr;
    selection_->GetInfo(&info);
    records = nullptr;
    count = 0;
    // An operation may leave nothing, as when an intersection is empty. Then nothing is selected
    // to pack, and the case is written with zero results.
    if (info->count) ASSERT_EQ(selection_->PackObjects(&records, &count, kRecordCurve, 0), S_OK);
    cases << ' ';
    WriteRings(cases, records, count);
    cases << '\n';
    for (uint32_t i = 0; i < count; ++i) EXPECT_EQ(FillOf(records[i]), fill_) << "the first object's fill";
    selection_->FreePackedObjects(records, count);
    EXPECT_EQ(Holders().size(), static_cast<size_t>(count)) << "the originals are gone";
    ASSERT_EQ(undo_->Undo(), S_OK);
    EXPECT_EQ(Holders().size(), shapes.size()) << "undone: the originals are back";
    selection_->DeselectAll();
    document_->DeleteObjects(shapes.data(), static_cast<uint32_t>(shapes.size()));
  }
  EXPECT_EQ(PythonVerdict(kShapelyCombine, cases.str()), "bad 0\n");
}

// What a polygon operation cannot work on is refused before anything changes.
TEST_F(SelectionCommands, PolygonOperationsAndPacksRefuseWhatTheyCannotDo) {
  std::vector<tagOBJECTDATA> boxes = {Insert(Box(0, 0, 100, 100)), Insert(Box(50, 50, 150, 150))};
  SelectInOrder({boxes[0]});
  EXPECT_EQ(selection_->CombinePolygons(0, 0, nullptr, 0), E_INVALIDARG) << "a union of one";
  EXPECT_EQ(selection_->CombinePolygons(2, 0, nullptr, 0), E_INVALIDARG) << "an intersection of one";
  SelectInOrder(boxes);
  EXPECT_EQ(selection_->CombinePolygons(1, 0, nullptr, 0), E_INVALIDARG) << "a difference without clips";
  EXPECT_EQ(selection_->CombinePolygons(7, 0, nullptr, 0), S_OK) << "an unknown operation makes nothing";
  EXPECT_EQ(Holders().size(), 2u);
  // Both outputs start with junk, a non-null pointer and a count of 9, so the checks below prove
  // that a failing call clears them.
  tagORVTRANSPORTHEADER_RT** records = reinterpret_cast<tagORVTRANSPORTHEADER_RT**>(&records);
  uint32_t count = 9;
  EXPECT_EQ(selection_->PackObjects(&records, &count, 67, 0), E_NOTIMPL) << "boxes write no blend records";
  EXPECT_EQ(records, nullptr);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(selection_->PackObjects(&records, nullptr, kRecordCurve, 0), E_INVALIDARG);
  // The records pointer is cleared even when the call is refused for its missing count.
  EXPECT_EQ(records, nullptr);
  EXPECT_EQ(selection_->FreePackedObjects(nullptr, 3), S_FALSE);
  ASSERT_EQ(selection_->PackObjects(&records, &count, kRecordCurve, 0), S_OK);
  ASSERT_EQ(count, 2u);
  tagORVTRANSPORTHEADER_RT* first = records[0];
  // Takes the first record out of the array, so that freeing the array must cope with an empty
  // slot and this record lives on.
  records[0] = nullptr;
  EXPECT_EQ(selection_->FreePackedObjects(records, count), S_OK) << "an emptied slot is passed over";
  // The record left over is freed through an array of its own. That array is handed over together
  // with it; nothing here deletes it.
  EXPECT_EQ(selection_->FreePackedObjects(new tagORVTRANSPORTHEADER_RT*[1]{first}, 1), S_OK);
}

TEST_F(SelectionCommands, CopiesAreSelectedInsteadOfTheOriginalsAndMovedFromTheLastOne) {
  std::vector<tagOBJECTDATA> boxes = {Insert(Box(1000, 1000, 1100, 1050)), Insert(Box(1200, 1000, 1300, 1050))};
  SelectInOrder(boxes);
  // No scaling or turning, only a move by 500 down.
  const tagTRANSFORMMATRIX2D shift{1, 0, 0, 1, 0, 500};
  ASSERT_EQ(selection_->DuplicateObjects(&shift), S_OK);
  std::vector<CAbsObject*> holders = Holders();
  ASSERT_EQ(holders.size(), 4u);
  // Copies follow the originals on the layer, so index 2 is the copy of the first box. Geometry
  // needs no node, hence the null.
  EXPECT_EQ(Geometry({boxes[0].layer, boxes[0].page, nullptr, holders[2]}), (RECT{1000, 1500, 1100, 1550}));
  EXPECT_EQ(selection_->IsSelected(&boxes[0]), S_FALSE) << "the originals are let go";
  const char* name = nullptr;
  ASSERT_EQ(undo_->GetUndoName(&name), S_OK);
  EXPECT_STREQ(name, "Duplicate");
  ASSERT_EQ(undo_->Undo(), S_OK);
  EXPECT_EQ(Holders().size(), 2u);

  // A grid of three columns and two rows: five copies of both boxes, row by row.
  SelectInOrder(boxes);
  IOrvEnumTransformPath* grid = nullptr;
  // Three columns 400 apart and two rows 100 apart. The originals fill the first of the six
  // places, which leaves five copies of two boxes: 2 + 10 objects.
  ASSERT_EQ(mtGetArrayCopyTransformPath(&grid, 3, 2, 400, 100), S_OK);
  ASSERT_EQ(selection_->ArrayCopy(grid), S_OK);
  grid->Release();
  holders = Holders();
  ASSERT_EQ(holders.size(), 12u);
  std::vector<LONG> lefts;
  // Every second object from index 2 is a copy of the first box. Its places run along the rest of
  // the first row, 1400 and 1800 at 1000, then the whole second row at 1100.
  for (size_t i = 2; i < holders.size(); i += 2) {
    const RECT r = Geometry({boxes[0].layer, boxes[0].page, nullptr, holders[i]});
    lefts.push_back(r.left);
    lefts.push_back(r.top);
  }
  EXPECT_EQ(lefts, (std::vector<LONG>{1400, 1000, 1800, 1000, 1000, 1100, 1400, 1100, 1800, 1100}));
  const tagSELECTIONINFO* info = nullptr;
  ASSERT_EQ(selection_->GetInfo(&info), S_OK);
  EXPECT_EQ(info->count, 2u) << "the last copies stay selected";
  ASSERT_EQ(undo_->GetUndoName(&name), S_OK);
  EXPECT_STREQ(name, "Array Copy");
  // All five copies go with one undo.
  ASSERT_EQ(undo_->Undo(), S_OK);
  EXPECT_EQ(Holders().size(), 2u);
}

// A control of the process's progress group that writes down the percentages and texts.
class ProgressSeen final : public COrvUnknown<IOrvUICtrlObject, IID_IOrvUICtrlObjectTest> {
 public:
  HRESULT StateChanged(uint32_t, uint32_t, uint32_t) override { return S_OK; }
  HRESULT Invoke(uint32_t, uint32_t item, intptr_t value) override {
    if (item == kUIProgressBar) percents.push_back(static_cast<int>(value));
    // The value is the address of a text here. Null and empty texts are passed over, so the list
    // holds only what would be seen.
    if (item == kUIProgressText && value && *reinterpret_cast<const char*>(value)) {
      texts.push_back(reinterpret_cast<const char*>(value));
    }
    return S_OK;
  }
  HRESULT Query(uint32_t, uint32_t, intptr_t) override { return E_NOTIMPL; }
  std::vector<int> percents;
  std::vector<std::string> texts;
};

// A quiet selection copies without a progress display; a loud one shows "Copying" and the share
// of objects copied, and an array copy its share of steps (its single copies show none).
TEST_F(SelectionCommands, CopiesShowTheirProgressUnlessTheSelectionIsQuiet) {
  IOrvUIManager* ui = KvdGetGlobalUIManager(1);
  ASSERT_NE(ui, nullptr);
  uint32_t group = 0;
  ASSERT_EQ(ui->RegisterGroup(&GUID_UIProgress, 6, nullptr, 0, &group), S_OK);
  auto* seen = new ProgressSeen;
  // The test's own reference, which keeps the control readable until the end whatever the group
  // does with its own.
  seen->AddRef();
  // One control serves both items; Invoke tells them apart by the item number.
  ui->SetControl(group, kUIProgressBar, seen);
  ui->SetControl(group, kUIProgressText, seen);
  std::vector<tagOBJECTDATA> boxes = {Insert(Box(1000, 1000, 1100, 1050)), Insert(Box(1200, 1000, 1300, 1050)),
                                      Insert(Box(1400, 1000, 1500, 1050)), Insert(Box(1600, 1000, 1700, 1050))};
  SelectInOrder(boxes);
  ASSERT_EQ(selection_->Control(kSelectionQuiet), S_OK);
  ASSERT_EQ(selection_->DuplicateObjects(nullptr), S_OK);
  EXPECT_TRUE(seen->percents.empty()) << "quiet";

  ASSERT_EQ(selection_->Control(kSelectionLoud), S_OK);
  // Needed again because duplicating leaves the copies selected instead of the boxes.
  SelectInOrder(boxes);
  ASSERT_EQ(selection_->DuplicateObjects(nullptr), S_OK);
  EXPECT_EQ(seen->texts, (std::vector<std::string>{"Copying"}));
  // Four objects give steps of 25, with a 0 at the start.
  EXPECT_EQ(seen->percents, (std::vector<int>{0, 25, 50, 75, 100}));

  seen->percents.clear();
  SelectInOrder(boxes);
  IOrvEnumTransformPath* grid = nullptr;
  ASSERT_EQ(mtGetArrayCopyTransformPath(&grid, 3, 1, 400, 100), S_OK);
  ASSERT_EQ(selection_->ArrayCopy(grid), S_OK);
  grid->Release();
  // Three columns in one row mean two copies, so the share goes 0, 50, 100. If the single copies
  // reported as well, the quarters of their four boxes would show up here.
  EXPECT_EQ(seen->percents, (std::vector<int>{0, 50, 100})) << "two steps of a row of three";
  ui->UnregisterGroup(group);
  ui->Release();
  seen->Release();
}

// The curve selected first is the path; the others' centre goes to each place along it.
TEST_F(SelectionCommands, CopiesAlongACurveStandOnItsPlaces) {
  tagMEGAPPLINE_RT* line = NewRectangleOutline();
  CurveBlock record = BuildCurveRecord(*line, nullptr, 0);
  // The outline can go as soon as the record is built; the curve below is made from the record
  // alone.
  mtFreeMegaline(line);
  void* made = nullptr;
  ASSERT_EQ(KgiCreateInstance(CLSID_CurveObj, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvObject, &made), S_OK);
  auto* curve = static_cast<IOrvObject*>(made);
  curve->SetDocument(document_);
  ASSERT_EQ(curve->ApplyRecord(reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(record.get())), S_OK);
  const tagOBJECTDATA path = Insert(curve);
  const tagOBJECTDATA box = Insert(Box(0, 0, 100, 100));
  // The path has to come first: it is followed, while the box is what gets copied.
  SelectInOrder({path, box});
  ASSERT_EQ(selection_->CopyAlongCurve(4, 0, 0), S_OK);
  const std::vector<CAbsObject*> holders = Holders();
  ASSERT_EQ(holders.size(), 6u);
  std::vector<POINT> centres;
  for (size_t i = 2; i < holders.size(); ++i) {
    const RECT r = Geometry({box.layer, box.page, nullptr, holders[i]});
    centres.push_back({(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  }
  // The places at equal steps along the line from (1000, 2000) to (4000, 2000).
  EXPECT_EQ(centres, (std::vector<POINT>{{1000, 2000}, {2000, 2000}, {3000, 2000}, {4000, 2000}}));
  const char* name = nullptr;
  ASSERT_EQ(undo_->GetUndoName(&name), S_OK);
  EXPECT_STREQ(name, "Copy Along Curve");
  SelectInOrder({box});
  EXPECT_EQ(selection_->CopyAlongCurve(4, 0, 0), S_FALSE) << "a box is no curve to follow";
}

// A curve object of the lines, filled when asked.
tagOBJECTDATA PlaceCurve(SelectionCommands& test, IOrvDocument* document, std::vector<TestLine> lines,
                         uint32_t fill) {
  tagMEGAPPLINE_RT* outline = NewPolyPolyline(std::move(lines));
  const CurveStyle styles[] = {{fill, 1}};
  // An all-ones fill means none: the style count is then 0 and the one entry is not used.
  CurveBlock record = BuildCurveRecord(*outline, styles, fill == 0xFFFFFFFFu ? 0 : 1);
  mtFreeMegaline(outline);
  void* made = nullptr;
  EXPECT_EQ(KgiCreateInstance(CLSID_CurveObj, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvObject, &made), S_OK);
  auto* curve = static_cast<IOrvObject*>(made);
  curve->SetDocument(document);
  EXPECT_EQ(curve->ApplyRecord(reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(record.get())), S_OK);
  return test.InsertObject(curve);
}

// The lines of the curve records of the selected objects: point count and closed flag each.
std::vector<std::pair<int32_t, uint32_t>> SelectedLines(IOrvSelection* selection, std::vector<uint32_t>* fills) {
  std::vector<std::pair<int32_t, uint32_t>> lines;
  tagORVTRANSPORTHEADER_RT** records = nullptr;
  uint32_t count = 0;
  // An empty or unpackable selection gives an empty list instead of a failure.
  if (selection->PackObjects(&records, &count, kRecordCurve, 0) != S_OK) return lines;
  for (uint32_t i = 0; i < count; ++i) {
    const CurveBlock outline = CurveRecordOutline(records[i]);
    const tagMEGAPPLINE_RT mppl = mpplMegaPackRecord(outline.get());
    for (int32_t l = 0; l < mppl.count; ++l) lines.emplace_back(mppl.lines[l].count, mppl.lines[l].flags);
    // Fills are appended, one for each record rather than each line, so a caller that reuses its
    // list has to clear it first.
    if (fills) fills->push_back(FillOf(records[i]));
  }
  selection->FreePackedObjects(records, count);
  return lines;
}

TEST_F(SelectionCommands, CombiningMergesTheLinesAndBreakingApartSplitsThem) {
  // A closed line repeats its first point, so the square counts five points. The open line has
  // three and no closed flag.
  const TestLine square{{{0, 0}, {0, 100}, {100, 100}, {100, 0}, {0, 0}}, true};
  const TestLine open{{{200, 0}, {300, 50}, {400, 0}}};
  const tagOBJECTDATA closed = PlaceCurve(*this, document_, {square}, fill_);
  const tagOBJECTDATA stroke = PlaceCurve(*this, document_, {open}, 0xFFFFFFFFu);
  SelectInOrder({closed, stroke});
  ASSERT_EQ(selection_->Combine(), S_OK);
  std::vector<uint32_t> fills;
  // Both lines are now in one curve, in the order their curves were selected, and there is one
  // record with one fill.
  EXPECT_EQ(SelectedLines(selection_, &fills), (std::vector<std::pair<int32_t, uint32_t>>{{5, 1}, {3, 0}}));
  EXPECT_EQ(fills, (std::vector<uint32_t>{fill_})) << "the styles of the curve selected first";
  EXPECT_EQ(Holders().size(), 1u);
  const char* name = nullptr;
  ASSERT_EQ(undo_->GetUndoName(&name), S_OK);
  EXPECT_STREQ(name, "Combine");

  ASSERT_EQ(selection_->BreakApart(), S_OK);
  fills.clear();
  EXPECT_EQ(SelectedLines(selection_, &fills), (std::vector<std::pair<int32_t, uint32_t>>{{5, 1}, {3, 0}}));
  // Each piece takes the combined curve's fill, so the open line, which had none of its own, now
  // has one.
  EXPECT_EQ(fills, (std::vector<uint32_t>{fill_, fill_}));
  EXPECT_EQ(Holders().size(), 2u);
  // A curve of one line is left as it is.
  const std::vector<CAbsObject*> before = Holders();
  // Both selected curves have a single line. The command still answers S_OK, and the very same
  // holders remain.
  ASSERT_EQ(selection_->BreakApart(), S_OK);
  EXPECT_EQ(Holders(), before);
  // Two undos, one for the break and one for the combining, reach the start. The last BreakApart
  // therefore recorded no step.
  ASSERT_EQ(undo_->Undo(), S_OK);
  ASSERT_EQ(undo_->Undo(), S_OK);
  EXPECT_EQ(Holders(), (std::vector<CAbsObject*>{closed.holder, stroke.holder}));
}

// A group holding a box and a nested group: the member walks, the lock filter by the direct
// group's lock, and a pen applied to the outer marker that reaches every member but the marker.
TEST_F(SelectionCommands, GroupMarkersWalkTheirRunAndPassStylesToTheirMembers) {
  std::vector<tagOBJECTDATA> boxes = {Insert(Box(0, 0, 10, 10)), Insert(Box(20, 0, 30, 10)),
                                      Insert(Box(40, 0, 50, 10))};
  SelectInOrder({boxes[1], boxes[2]});
  ASSERT_EQ(selection_->Group(), S_OK);
  CStdServer* objects = CKWDoc::PageOf(data_->GetPage(1))->Layer(0)->Objects();
  // The inner group formed where box 1 stood, so its begin marker comes right after box 0.
  CStdNode* inner = objects->GetNext(boxes[0].object);
  SelectInOrder({boxes[0], {boxes[0].layer, boxes[0].page, inner, CKWDoc::HolderOf(inner)}});
  ASSERT_EQ(selection_->Group(), S_OK);
  // outer, box 0, inner, box 1, box 2, inner end, outer end
  std::vector<CStdNode*> nodes;
  for (CStdNode* n = objects->GetFirst(); n; n = objects->GetNext(n)) nodes.push_back(n);
  ASSERT_EQ(nodes.size(), 7u);
  EXPECT_EQ(GroupFirstMember(nodes[0]), nodes[1]);
  // The walk goes over direct members only. From box 0 it reaches the inner begin marker, and from
  // there it passes over nodes 3 to 5, meets the outer end and stops.
  EXPECT_EQ(GroupNextMember(nodes[1]), nodes[2]);
  EXPECT_EQ(GroupNextMember(nodes[2]), nullptr) << "after the nested group comes the outer end";
  EXPECT_EQ(GroupNextMember(nodes[4]), nullptr) << "the last member";
  EXPECT_EQ(GroupFirstMember(nodes[5]), nullptr);
  // Box 1 has node 5 as its direct group's end and node 0 as its outermost group. The outer marker
  // itself lies in no group.
  EXPECT_EQ(GetParentGroupEnd(nodes[3]), nodes[5]);
  EXPECT_EQ(GetOutermostGroup(nodes[3]), nodes[0]);
  EXPECT_EQ(GetOutermostGroup(nodes[0]), nullptr);
  EXPECT_EQ(IsInTopLevelGroup(nodes[1]), 1);
  EXPECT_EQ(IsInTopLevelGroup(nodes[3]), 0);
  // The flag is set on the inner marker directly, not through LockObjects, so its members stay
  // unlocked themselves. Only a filter that looks at their group can refuse them.
  CKWDoc::HolderOf(nodes[2])->flags |= kHolderLocked;
  EXPECT_EQ(PassesLayerFilter(0x40, boxes[0].layer, nodes[3]), 0) << "a member of a locked group";
  EXPECT_EQ(PassesLayerFilter(0x40, boxes[0].layer, nodes[1]), 1);
  // The same locked group does not matter under a filter without the lock bit.
  EXPECT_EQ(PassesLayerFilter(0x10, boxes[0].layer, nodes[3]), 1);
  CKWDoc::HolderOf(nodes[2])->flags &= ~kHolderLocked;

  uint32_t pen = 0;
  ASSERT_EQ(styleCreateSimpleSolidPen(&pen, document_, 30, RGB(1, 2, 3), 0), S_OK);
  // A record made by hand: 36 header bytes, then one style id at 36 and its kind at 40. The header
  // names the count of 1 and both offsets, the layout FillOf reads too.
  uint8_t record[44] = {};
  const tagORVTRANSPORTHEADER_RT header{sizeof record, kRecordApplyStyles, 0, 1, 36, 40, 0xFFFFFFFFu};
  std::memcpy(record, &header, sizeof header);
  std::memcpy(record + 36, &pen, 4);
  const uint32_t kind = kStyleKindPen;
  std::memcpy(record + 40, &kind, 4);
  IOrvObject* outer = CKWDoc::HolderOf(nodes[0])->GetObject();
  ASSERT_EQ(outer->ApplyRecord(reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(record)), S_OK);
  // The three boxes by their node indexes. Boxes 1 and 2 sit in the inner group, so the pen must
  // pass through two levels.
  for (size_t i : {1u, 3u, 4u}) {
    IOrvObject* member = CKWDoc::HolderOf(nodes[i])->GetObject();
    uint32_t got = 0;
    EXPECT_EQ(member->GetStyle(kStyleKindPen, &got), S_OK) << i;
    EXPECT_EQ(got, pen) << i;
    member->Release();
  }
  uint32_t own = 0;
  EXPECT_NE(outer->GetStyle(kStyleKindPen, &own), S_OK) << "the marker keeps no pen";
  // The group's geometry is its members'.
  RECT bounds{};
  ASSERT_EQ(outer->GetBounds(&bounds, kBoundsGeometry), S_OK);
  EXPECT_EQ(bounds, (RECT{0, 0, 50, 10}));
  outer->Release();
}

TEST_F(SelectionCommands, ConvertingTurnsShapesIntoCurvesInTheirPlaceWithTheirFill) {
  const tagOBJECTDATA below = Insert(Box(0, 0, 10, 10));
  const tagOBJECTDATA box = Insert(Box(100, 200, 300, 400));
  const tagOBJECTDATA above = Insert(Box(20, 0, 30, 10));
  // Only the middle box is picked, so a curve put at either end of the layer would show.
  SelectInOrder({box});
  ASSERT_EQ(selection_->ConvertToCurves(), S_OK);
  const std::vector<CAbsObject*> holders = Holders();
  ASSERT_EQ(holders.size(), 3u);
  EXPECT_EQ(holders[0], below.holder);
  EXPECT_EQ(holders[2], above.holder);
  EXPECT_EQ(holders[1]->GetType(), kObjectCurve) << "the curve stands where the box stood";
  std::vector<uint32_t> fills;
  const auto lines = SelectedLines(selection_, &fills);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].second, 1u) << "closed";
  EXPECT_EQ(fills, (std::vector<uint32_t>{fill_}));
  EXPECT_EQ(Geometry({box.layer, box.page, nullptr, holders[1]}), (RECT{100, 200, 300, 400}));
  const char* name = nullptr;
  ASSERT_EQ(undo_->GetUndoName(&name), S_OK);
  EXPECT_STREQ(name, "Convert to Curves");
  ASSERT_EQ(undo_->Undo(), S_OK);
  // The undo brings back the same holders, not equal replacements.
  EXPECT_EQ(Holders(), (std::vector<CAbsObject*>{below.holder, box.holder, above.holder}));
}

// A red box blended in three steps into a box with a black-to-white gradient, converted: five
// curves in the blend's place, each step a gradient of its own whose two stops mix red with
// black and with white by its share of the way.
TEST_F(SelectionCommands, AConvertedBlendBecomesItsShapesEachWithItsOwnFill) {
  uint32_t red = 0, gradient = 0;
  ASSERT_EQ(styleCreateSolidFill(&red, document_, RGB(255, 0, 0), kRecordFill, 0), S_OK);
  const tagORVGRADIENTSTOP stops[] = {{0, RGB(0, 0, 0), 0, 0.0f}, {0, RGB(255, 255, 255), 0, 1.0f}};
  ASSERT_EQ(styleCreateGradientFill(&gradient, document_, 2, 0.5f, 0.5f, 0.0f, 16, 2, stops, kRecordFill, 0), S_OK);
  const tagOBJECTDATA start = Insert(Box(1000, 1000, 1100, 1100, red));
  const tagOBJECTDATA end = Insert(Box(2000, 1000, 2100, 1100, gradient));
  // The end object is picked first; the red box still starts the blend because it is the lower
  // one.
  SelectInOrder({end, start});
  ASSERT_EQ(selection_->CreateBlend(3, 0.0f, 0), S_OK);
  CStdServer* objects = CKWDoc::PageOf(data_->GetPage(1))->Layer(0)->Objects();
  // A blend is selected through its begin marker, here the first object on the layer.
  SelectInOrder({{start.layer, start.page, objects->GetFirst(), CKWDoc::HolderOf(objects->GetFirst())}});
  ASSERT_EQ(selection_->ConvertToCurves(), S_OK);
  const std::vector<CAbsObject*> holders = Holders();
  ASSERT_EQ(holders.size(), 5u);
  IOrvStyleManager* manager = nullptr;
  ASSERT_EQ(document_->GetStyleManager(&manager), S_OK);
  for (size_t i = 0; i < holders.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(holders[i]->GetType(), kObjectCurve);
    // The boxes are 1000 apart and three steps make four intervals, so each shape stands 250
    // further right.
    const LONG left = 1000 + 250 * static_cast<LONG>(i);
    EXPECT_EQ(Geometry({start.layer, start.page, nullptr, holders[i]}), (RECT{left, 1000, left + 100, 1100}));
    IOrvObject* curve = holders[i]->GetObject();
    uint32_t fill = kNoStyle;
    EXPECT_EQ(curve->GetStyle(kStyleKindFill, &fill), S_OK);
    curve->Release();
    tagFillStylePack pack;
    ASSERT_TRUE(LookUpFillPack(manager, fill, &pack));
    // The first shape is the red box itself and keeps its solid fill. The others, the end box
    // included, carry gradients.
    if (i == 0) {
      EXPECT_EQ(pack.pFillData->kind, 1);
      EXPECT_EQ(pack.pFillData->color.value, RGB(255, 0, 0));
      continue;
    }
    EXPECT_EQ(pack.pFillData->kind, 2);
    GradientStopList got;
    got.InitFromFillData(pack.pFillData);
    ASSERT_EQ(got.count, 2);
    // The share of the way: the second shape is at 0.25, and the last at 1, where the mix is the
    // plain black-to-white gradient.
    const double t = i / 4.0;
    // Rounds to the nearest whole level. At the middle shape, t = 0.5, 127.5 becomes 128, so the
    // stops are RGB(128, 0, 0) and RGB(255, 128, 128).
    const auto channel = [](double from, double to, double t) { return static_cast<uint32_t>(std::lround(from + t * (to - from))); };
    EXPECT_EQ(got.stops[0].color, RGB(channel(255, 0, t), 0, 0));
    EXPECT_EQ(got.stops[1].color, RGB(255, channel(0, 255, t), channel(0, 255, t)));
    // The list is filled anew for each shape and must be released each time round.
    got.Free();
  }
  manager->Release();
  ASSERT_EQ(undo_->Undo(), S_OK);
  EXPECT_EQ(Holders().size(), 5u) << "the blend's markers, its two boxes and its path";
  EXPECT_EQ(Holders()[0]->GetType(), kObjectBlendBegin);
}

}  // namespace
}  // namespace kelvo::test
