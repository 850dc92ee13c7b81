// SPDX-License-Identifier: GPL-3.0-or-later
// The standard shapes' property panel in a document made by class: a control of the shape
// group changes a placed shape inside one undo step named by its class and reports the area
// to redraw; the panel shows a shape's data only while the selection holds that one item.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "kba/orv_object.h"
#include "kba/orv_selection.h"
#include "kba/orv_undo.h"
#include "kba/vector/document/selection.h"
#include "kba/vector/document/tests/document_fixture.h"
#include "kba/vector/document/undo_manager.h"
#include "kba/style_create.h"
#include "kba/vector/geometry/blend_steps.h"
#include "kba/vector/objects/bitmap_object.h"
#include "kba/vector/objects/blend_object.h"
#include "kba/vector/objects/object_holder.h"
#include "kba/vector/tests/rect_compare.h"
#include "kba/vector/tests/shape_records.h"

namespace kelvo::test {
namespace {

constexpr IID IID_PanelControl = {0x5A5A0003, 0x1111, 0x2222, {3, 4, 5, 6, 7, 8, 9, 10}};

// The control of one item: it holds a value of `width` bytes (4, or 8 for an address) that
// Query reads and Invoke replaces, and logs every value handed to it.
class PanelControl final : public COrvUnknown<IOrvUICtrlObject, IID_PanelControl> {
 public:
  PanelControl(uint32_t item, std::vector<std::string>* log, size_t width = 4) : item_(item), log_(log), width_(width) {}
  template <typename T>
  void Hold(T value) {
    static_assert(sizeof(T) <= 8);
    std::memcpy(value_, &value, sizeof(T));
  }
  template <typename T>
  T Held() const {
    T value;
    std::memcpy(&value, value_, sizeof(T));
    return value;
  }
  HRESULT StateChanged(uint32_t, uint32_t, uint32_t) override { return S_OK; }
  HRESULT Invoke(uint32_t, uint32_t, intptr_t value) override {
    std::memcpy(value_, &value, width_);
    log_->push_back("set " + std::to_string(item_));
    if (on_invoke) on_invoke(*this);
    return S_OK;
  }
  HRESULT Query(uint32_t, uint32_t, intptr_t at) override {
    std::memcpy(reinterpret_cast<void*>(at), value_, width_);
    return S_OK;
  }
  // Runs after each new value, while what it may point to still lives.
  std::function<void(const PanelControl&)> on_invoke;

 private:
  uint32_t item_;
  std::vector<std::string>* log_;
  size_t width_;
  uint8_t value_[8]{};
};

// A selection that holds one item, or reports its quiet mode.
class OneItemSelection final : public CSelection {
 public:
  explicit OneItemSelection(int quiet, int32_t items = 1) {
    info_.count = static_cast<uint32_t>(items);
    info_.top_level = items;
    info_.quiet = quiet;
  }
};

class ShapePanelTest : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    ASSERT_EQ(document_->GetUIManager(&panel_), S_OK);
    ASSERT_EQ(panel_->RegisterGroup(&GUID_UIDocument, 140, nullptr, 1, &group_), S_OK);
    for (uint32_t item : {18u, 19u, 20u, 21u, 22u, 24u, 25u, 26u, 27u, 28u, 92u, 93u, 120u, 121u, 122u, 123u, 139u}) {
      auto* control = new PanelControl(item, &log_, item == kPanelBlendStops ? sizeof(void*) : 4);
      ASSERT_EQ(panel_->SetControl(group_, item, control), S_OK);
      controls_[item] = control;
    }
    ASSERT_EQ(document_->GetUndoManager(&undo_), S_OK);
  }
  void TearDown() override {
    for (auto& [item, control] : controls_) panel_->SetControl(group_, item, nullptr);
    if (undo_) undo_->Release();
    if (panel_) panel_->Release();
    DocumentTest::TearDown();
  }
  // A shape of the class loaded from the record and placed on page 1, with a reference.
  IOrvObject* Place(const CLSID& clsid, const std::vector<uint8_t>& record, tagOBJECTDATA* where = nullptr) {
    void* made = nullptr;
    EXPECT_EQ(KgiCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvObject, &made), S_OK);
    auto* object = static_cast<IOrvObject*>(made);
    object->SetDocument(document_);
    EXPECT_EQ(object->ApplyRecord(AsRecord(record)), S_OK);
    tagOBJECTDATA placed{};
    EXPECT_EQ(document_->InsertObject(object, 1, 0, &placed), S_OK);
    undo_->Flush(0);
    if (where) *where = placed;
    return object;
  }
  static std::vector<uint8_t> Packed(IOrvObject* object) {
    uint32_t size = 0;
    EXPECT_EQ(object->GetRecordSize(0, &size, 1), S_OK);
    std::vector<uint8_t> record(size);
    EXPECT_EQ(object->PackRecord(0, size, reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(record.data()), 1), S_OK);
    return record;
  }
  template <typename T>
  static T Field(const std::vector<uint8_t>& record, size_t at) {
    T value;
    std::memcpy(&value, record.data() + at, sizeof value);
    return value;
  }
  // The control changes as the panel reports it: the answer, the changed flag, the area.
  struct Outcome {
    HRESULT result;
    int changed;
    RECT invalid;
  };
  Outcome Change(IOrvObject* object, uint32_t control, uint32_t kind = 2) {
    Outcome outcome{E_FAIL, 0, {0, 0, 0, 0}};
    outcome.result = object->OnPropertyChanged(kind, 0, panel_, group_, control, &outcome.changed, &outcome.invalid);
    return outcome;
  }
  size_t Steps() const { return static_cast<CUndoManager*>(undo_)->StepCount(); }
  bool Enabled(uint32_t item) {
    uint32_t state = 0;
    EXPECT_EQ(panel_->GetState(group_, item, &state), S_OK);
    return state & kUIStateEnabled;
  }

  IOrvUIManager* panel_ = nullptr;
  IOrvUndoManager* undo_ = nullptr;
  uint32_t group_ = 0;
  std::map<uint32_t, PanelControl*> controls_;
  std::vector<std::string> log_;
};

// A 1000 x 600 frame: half its shortest edge is 300.
constexpr POINT kFrame[4] = {{100, 200}, {1100, 200}, {1100, 800}, {100, 800}};

std::vector<uint8_t> RectangleRecord(uint32_t flags, float radius) {
  return ObjectRecordBytes(50, 1000, 600, kFrame).Put<uint32_t>(flags).Put(radius).Finish();
}

TEST_F(ShapePanelTest, RectangleCornersFollowTheirControlsInOneStepNamedByTheClass) {
  struct Case {
    const char* name;
    uint32_t kind;
    float radius;
    uint32_t control;
    uint32_t kind_control;
    int32_t radius_control;
    uint32_t new_kind;
    float new_radius;
    bool changes;
  };
  const Case cases[] = {
      {"twice the half edge is the whole radius", 2, 0.0f, 22, 0, 600, 2, 1.0f, true},
      {"a negative radius is none", 2, 0.5f, 22, 0, -50, 2, 0.0f, true},
      {"half of the half edge", 4, 0.0f, 22, 0, 150, 4, 0.5f, true},
      {"plain corners take no radius", 1, 0.5f, 22, 0, 150, 1, 0.5f, false},
      {"the kind it has already", 2, 0.5f, 18, 2, 60, 2, 0.5f, false},
      {"another kind through a sibling control", 2, 0.5f, 20, 4, 60, 4, 0.2f, true},
      {"plain corners keep their radius", 4, 0.2f, 19, 1, 300, 1, 0.2f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Bits above the corner kind pass through every change.
    IOrvObject* shape = Place(CLSID_RectObj, RectangleRecord(0x120 | c.kind, c.radius));
    const std::vector<uint8_t> before = Packed(shape);
    RECT drawn_before{};
    shape->GetBounds(&drawn_before, kBoundsDrawn);
    controls_[18]->Hold(c.kind_control);
    controls_[22]->Hold(c.radius_control);
    const size_t steps = Steps();
    const Outcome outcome = Change(shape, c.control);
    EXPECT_EQ(outcome.result, S_OK);
    const std::vector<uint8_t> after = Packed(shape);
    EXPECT_EQ(Field<uint32_t>(after, 76), 0x120 | c.new_kind);
    EXPECT_FLOAT_EQ(Field<float>(after, 80), c.new_radius);
    EXPECT_EQ(outcome.changed, c.changes ? 1 : 0);
    EXPECT_EQ(Steps(), steps + (c.changes ? 1 : 0));
    if (!c.changes) {
      EXPECT_EQ(after, before);
      EXPECT_EQ(outcome.invalid.right, 0);
      shape->Release();
      continue;
    }
    const char* name = nullptr;
    ASSERT_EQ(undo_->GetUndoName(&name), S_OK);
    EXPECT_STREQ(name, "Rectangle");
    // The area to redraw holds the shape before and after the change.
    RECT drawn_after{};
    shape->GetBounds(&drawn_after, kBoundsDrawn);
    EXPECT_EQ(outcome.invalid.left, std::min(drawn_before.left, drawn_after.left));
    EXPECT_EQ(outcome.invalid.bottom, std::max(drawn_before.bottom, drawn_after.bottom));
    ASSERT_EQ(undo_->Undo(), S_OK);
    EXPECT_EQ(Packed(shape), before);
    ASSERT_EQ(undo_->Redo(), S_OK);
    EXPECT_EQ(Packed(shape), after);
    shape->Release();
  }
}

TEST_F(ShapePanelTest, EllipseAnglesAndArcModeFollowTheirControlsAndItsCommandsShowTheAngles) {
  IOrvObject* shape =
      Place(CLSID_EllipseObj, ObjectRecordBytes(51, 1000, 600, kFrame).Put(0.0f).Put(0.0f).Put<int32_t>(0).Finish());
  OneItemSelection one(0);
  ASSERT_EQ(shape->InitProperties(&one, 1), S_OK);
  // Equal angles: a full ellipse, whose arc controls are off.
  for (uint32_t item : {28u, 92u, 93u}) EXPECT_FALSE(Enabled(item)) << item;
  controls_[26]->Hold(0.5f);
  controls_[27]->Hold(2.0f);
  controls_[28]->Hold<int32_t>(1);
  for (uint32_t control : {26u, 27u, 28u}) {
    // Each change reports the area the shape covered before it and covers after it.
    RECT before{}, after{};
    shape->GetBounds(&before, kBoundsDrawn);
    const Outcome outcome = Change(shape, control);
    shape->GetBounds(&after, kBoundsDrawn);
    EXPECT_EQ(outcome.changed, 1) << control;
    const RECT both{std::min(before.left, after.left), std::min(before.top, after.top),
                    std::max(before.right, after.right), std::max(before.bottom, after.bottom)};
    EXPECT_EQ(std::memcmp(&outcome.invalid, &both, sizeof both), 0) << control;
    if (control == 27) EXPECT_NE(std::memcmp(&before, &after, sizeof after), 0);  // the arc shrank
  }
  std::vector<uint8_t> record = Packed(shape);
  EXPECT_FLOAT_EQ(Field<float>(record, 76), 0.5f);
  EXPECT_FLOAT_EQ(Field<float>(record, 80), 2.0f);
  EXPECT_EQ(Field<int32_t>(record, 84), 1);
  ASSERT_EQ(shape->InitProperties(&one, 1), S_OK);
  for (uint32_t item : {28u, 92u, 93u}) EXPECT_TRUE(Enabled(item)) << item;

  log_.clear();
  EXPECT_EQ(Change(shape, 92).changed, 1);  // the angles change places, and the panel shows it
  record = Packed(shape);
  EXPECT_FLOAT_EQ(Field<float>(record, 76), 2.0f);
  EXPECT_FLOAT_EQ(Field<float>(record, 80), 0.5f);
  EXPECT_EQ(log_, (std::vector<std::string>{"set 26", "set 27"}));
  EXPECT_FLOAT_EQ(controls_[26]->Held<float>(), 2.0f);
  EXPECT_EQ(Change(shape, 93).changed, 1);  // a full ellipse again
  record = Packed(shape);
  EXPECT_FLOAT_EQ(Field<float>(record, 76), 0.0f);
  EXPECT_FLOAT_EQ(Field<float>(record, 80), 0.0f);
  EXPECT_FLOAT_EQ(controls_[27]->Held<float>(), 0.0f);
  const char* name = nullptr;
  ASSERT_EQ(undo_->GetUndoName(&name), S_OK);
  EXPECT_STREQ(name, "Ellipse");
  // An angle that is no number changes nothing.
  controls_[26]->Hold(NAN);
  EXPECT_EQ(Change(shape, 26).changed, 0);
  EXPECT_EQ(Packed(shape), record);
  shape->Release();
}

TEST_F(ShapePanelTest, StarArmsAndSharpnessFollowTheirControlsWithinTheStarsBound) {
  // The older form 0 with sharpness 1.2 loads as 0.95.
  IOrvObject* shape = Place(CLSID_StarObj, ObjectRecordBytes(53, 1000, 600, kFrame)
                                               .Put<uint32_t>(0)
                                               .Put<uint32_t>(5)
                                               .Put(1.2f)
                                               .Finish());
  OneItemSelection one(0);
  ASSERT_EQ(shape->InitProperties(&one, 1), S_OK);
  EXPECT_EQ(controls_[24]->Held<uint32_t>(), 5u);
  EXPECT_FLOAT_EQ(controls_[25]->Held<float>(), 0.95f);
  controls_[24]->Hold<uint32_t>(7);
  controls_[25]->Hold(0.3f);
  EXPECT_EQ(Change(shape, 24).changed, 1);
  EXPECT_EQ(Change(shape, 25).changed, 1);
  const std::vector<uint8_t> record = Packed(shape);
  EXPECT_EQ(Field<uint32_t>(record, 76), 7u);
  controls_[25]->Hold(0.0f);
  ASSERT_EQ(shape->InitProperties(&one, 1), S_OK);
  EXPECT_NEAR(controls_[25]->Held<float>(), 0.3f, 1e-6);
  const char* name = nullptr;
  ASSERT_EQ(undo_->GetUndoName(&name), S_OK);
  EXPECT_STREQ(name, "Star");
  // More arms than a star may have are refused, and the star stays as it was.
  controls_[24]->Hold<uint32_t>(1u << 20);
  const Outcome refused = Change(shape, 24);
  EXPECT_TRUE(FAILED(refused.result));
  EXPECT_EQ(refused.changed, 0);
  EXPECT_EQ(Packed(shape), record);
  shape->Release();
}

// The drawing mode is the low 4 bits of the mode word; the bits above pass through, and the
// area to redraw is the bitmap's box, which the mode does not move.
TEST_F(ShapePanelTest, ABitmapsDrawingModeFollowsItsControlInOneStepNamedByTheClass) {
  IOrvObject* bitmap =
      Place(CLSID_BitmapObj, ObjectRecordBytes(55, 1000, 600, kFrame).Version(1).Put<uint32_t>(0x51).Finish());
  OneItemSelection one(0);
  ASSERT_EQ(bitmap->InitProperties(&one, 1), S_OK);
  EXPECT_EQ(controls_[139]->Held<uint32_t>(), 1u);
  controls_[139]->Hold<uint32_t>(0x12);
  const Outcome outcome = Change(bitmap, 139);
  EXPECT_EQ(outcome.result, S_OK);
  EXPECT_EQ(outcome.changed, 1);
  EXPECT_EQ(outcome.invalid.left, 100);
  EXPECT_EQ(outcome.invalid.top, 200);
  EXPECT_EQ(outcome.invalid.right, 1100);
  EXPECT_EQ(outcome.invalid.bottom, 800);
  const std::vector<uint8_t> record = Packed(bitmap);
  EXPECT_EQ(record.size(), 80u);
  EXPECT_EQ(Field<uint32_t>(record, 76), 0x52u);
  const char* name = nullptr;
  ASSERT_EQ(undo_->GetUndoName(&name), S_OK);
  EXPECT_STREQ(name, "Bitmap Mode");
  EXPECT_EQ(Change(bitmap, 22).result, S_FALSE);
  EXPECT_EQ(Change(bitmap, 139, 1).result, S_FALSE);
  EXPECT_EQ(Packed(bitmap), record);
  bitmap->Release();
}

// A red and a blue box made into a blend of four steps turning by 0.25: the panel shows the
// step count, the turn and the stops with the two boxes' colours at the ends; the step count,
// the turn and the stops between the ends each change in one step named "Blend", undone whole.
TEST_F(ShapePanelTest, ABlendShowsAndTakesItsStepsTurnAndStops) {
  const auto box = [&](LONG dx, COLORREF colour) {
    uint32_t fill = 0;
    EXPECT_EQ(styleCreateSolidFill(&fill, document_, colour, kRecordFill, 0), S_OK);
    const POINT frame[4] = {{100 + dx, 200}, {1100 + dx, 200}, {1100 + dx, 800}, {100 + dx, 800}};
    IOrvObject* shape = Place(CLSID_RectObj, ObjectRecordBytes(50, 1000, 600, frame).Put<uint32_t>(1).Put(0.0f).Finish(
                                                 {{fill, kStyleKindFill}}));
    shape->Release();
  };
  box(0, RGB(255, 0, 0));
  box(5000, RGB(0, 0, 255));
  IOrvSelection* selection = nullptr;
  ASSERT_EQ(document_->GetSelection(&selection), S_OK);
  CStdServer* objects = CKWDoc::PageOf(data_->GetPage(1))->Layer(0)->Objects();
  for (CStdNode* node = objects->GetFirst(); node; node = objects->GetNext(node)) {
    tagOBJECTDATA object{CKWDoc::PageOf(data_->GetPage(1))->LayerNode(0), data_->GetPage(1), node,
                         CKWDoc::HolderOf(node)};
    ASSERT_EQ(selection->Select(&object), S_OK);
  }
  ASSERT_EQ(selection->CreateBlend(4, 0.25f, 0), S_OK);
  selection->Release();
  undo_->Flush(0);
  auto* holder = CKWDoc::HolderOf(objects->GetFirst());
  IOrvObject* blend = holder->GetObject();
  const auto* data = static_cast<CBeginGroupBlend*>(static_cast<CStdShapeObj*>(blend));
  // The block, its own address (bytes 4 to 11) left out where it is not named.
  const auto block = [&] {
    const uint8_t* b = data->BlendData();
    uint32_t length = 0;
    std::memcpy(&length, b, 4);
    return std::vector<uint8_t>(b, b + length);
  };
  const auto without_address = [](std::vector<uint8_t> b) {
    std::fill(b.begin() + 4, b.begin() + 12, 0);
    return b;
  };

  std::vector<tagBLENDCOLORSTOP> shown;
  controls_[kPanelBlendStops]->on_invoke = [&](const PanelControl& control) {
    const auto* stops = control.Held<const tagBLENDCOLORSTOP*>();
    const int32_t count = controls_[kPanelBlendStopCount]->Held<int32_t>();
    shown.assign(stops, stops + (stops ? count : 0));
  };
  OneItemSelection one(0);
  ASSERT_EQ(blend->InitProperties(&one, 1), S_OK);
  EXPECT_EQ(controls_[kPanelBlendSteps]->Held<int32_t>(), 4);
  EXPECT_EQ(controls_[kPanelBlendTurn]->Held<float>(), 0.25f);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].value, RGB(255, 0, 0));
  EXPECT_EQ(shown[0].position, 0.0f);
  EXPECT_EQ(shown[1].value, RGB(0, 0, 255));
  EXPECT_EQ(shown[1].position, 1.0f);

  const std::vector<uint8_t> before = block();
  controls_[kPanelBlendSteps]->Hold<int32_t>(9);
  Outcome outcome = Change(blend, kPanelBlendSteps);
  EXPECT_EQ(outcome.result, S_OK);
  EXPECT_EQ(outcome.changed, 1);
  EXPECT_EQ(outcome.invalid, (RECT{100, 200, 6100, 800})) << "the members' geometry";
  EXPECT_EQ(Field<int32_t>(block(), 24), 9);
  const char* name = nullptr;
  ASSERT_EQ(undo_->GetUndoName(&name), S_OK);
  EXPECT_STREQ(name, "Blend");
  controls_[kPanelBlendTurn]->Hold(-1.0f);
  EXPECT_EQ(Change(blend, kPanelBlendTurn).result, S_OK);
  EXPECT_EQ(Field<float>(block(), 28), -1.0f);

  // Three stops: the green one between the ends is kept, the ends come from the boxes.
  std::vector<tagBLENDCOLORSTOP> given = {
      {0, RGB(1, 2, 3), 0, 0.0f}, {0, RGB(0, 255, 0), 0, 0.4f}, {0, RGB(4, 5, 6), 0, 1.0f}};
  controls_[kPanelBlendStopCount]->Hold<int32_t>(3);
  controls_[kPanelBlendStops]->Hold(given.data());
  EXPECT_EQ(Change(blend, kPanelBlendStops).result, S_OK);
  std::vector<uint8_t> now = block();
  ASSERT_EQ(now.size(), 48u);
  EXPECT_EQ(Field<uint32_t>(now, 12), 1u);
  EXPECT_EQ(Field<uint64_t>(now, 16), reinterpret_cast<uintptr_t>(data->BlendData() + 32));
  EXPECT_EQ(Field<int32_t>(now, 24), 9) << "the step count kept";
  EXPECT_EQ(Field<float>(now, 28), -1.0f) << "the turn kept";
  ASSERT_EQ(blend->InitProperties(&one, 1), S_OK);
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[1].value, RGB(0, 255, 0));
  EXPECT_EQ(shown[1].position, 0.4f);
  EXPECT_EQ(shown[2].value, RGB(0, 0, 255));
  // Two stops are the ends alone; a count below two or no array leaves none between.
  for (const int32_t count : {2, 1, 0}) {
    controls_[kPanelBlendStopCount]->Hold<int32_t>(count);
    EXPECT_EQ(Change(blend, kPanelBlendStops).result, S_OK);
    now = block();
    EXPECT_EQ(now.size(), 32u) << count;
    EXPECT_EQ(Field<uint64_t>(now, 16), 0u) << count;
  }
  EXPECT_EQ(Change(blend, 22).result, S_FALSE) << "not a blend control";
  EXPECT_EQ(Change(blend, kPanelBlendSteps, 1).result, S_FALSE) << "another notification";
  for (int change = 0; change < 6; ++change) ASSERT_EQ(undo_->Undo(), S_OK);
  EXPECT_EQ(without_address(block()), without_address(before));
  blend->Release();
}

// The selection hands a change to every selected object, the members of a selected group
// included: the two grouped rectangles take the radius, the bitmap beside them does not; an
// object's error ends the walk and is answered.
TEST_F(ShapePanelTest, TheSelectionHandsAChangeToEverySelectedObject) {
  IOrvSelection* selection = nullptr;
  ASSERT_EQ(document_->GetSelection(&selection), S_OK);
  EXPECT_EQ(selection->OnPropertyChanged(2, 0, panel_, static_cast<int32_t>(group_), 22), S_FALSE) << "nothing selected";
  tagOBJECTDATA a{}, b{}, c{}, star{};
  IOrvObject* first = Place(CLSID_RectObj, RectangleRecord(4, 0.0f), &a);
  IOrvObject* second = Place(CLSID_RectObj, RectangleRecord(4, 0.0f), &b);
  IOrvObject* bitmap =
      Place(CLSID_BitmapObj, ObjectRecordBytes(55, 1000, 600, kFrame).Version(1).Put<uint32_t>(0x51).Finish(), &c);
  ASSERT_EQ(selection->Select(&a), S_OK);
  ASSERT_EQ(selection->Select(&b), S_OK);
  ASSERT_EQ(selection->Group(), S_OK);
  ASSERT_EQ(selection->Select(&c), S_OK);
  const std::vector<uint8_t> bitmap_before = Packed(bitmap);
  controls_[22]->Hold<int32_t>(150);
  EXPECT_EQ(selection->OnPropertyChanged(2, 0, panel_, static_cast<int32_t>(group_), 22), S_OK);
  EXPECT_FLOAT_EQ(Field<float>(Packed(first), 80), 0.5f);
  EXPECT_FLOAT_EQ(Field<float>(Packed(second), 80), 0.5f);
  EXPECT_EQ(Packed(bitmap), bitmap_before);
  EXPECT_EQ(selection->OnPropertyChanged(2, 0, panel_, static_cast<int32_t>(group_), 139 + 1), S_FALSE)
      << "a control no object takes";

  IOrvObject* shape = Place(CLSID_StarObj,
                            ObjectRecordBytes(53, 1000, 600, kFrame).Put<uint32_t>(0).Put<uint32_t>(5).Put(0.5f).Finish(),
                            &star);
  selection->DeselectAll();
  ASSERT_EQ(selection->Select(&star), S_OK);
  ASSERT_EQ(selection->Select(&c), S_OK);
  controls_[24]->Hold<uint32_t>(1u << 20);
  EXPECT_TRUE(FAILED(selection->OnPropertyChanged(2, 0, panel_, static_cast<int32_t>(group_), 24)))
      << "more arms than a star may have";
  for (IOrvObject* object : {first, second, bitmap, shape}) object->Release();
  selection->Release();
}

TEST_F(ShapePanelTest, ThePanelServesOnlyItsGroupAndOneSelectedItem) {
  IOrvObject* shape = Place(CLSID_RectObj, RectangleRecord(4, 0.5f));
  // The document's own selection, made by its class, holds nothing.
  IOrvSelection* selection = nullptr;
  ASSERT_EQ(document_->GetSelection(&selection), S_OK);
  const tagSELECTIONINFO* info = nullptr;
  EXPECT_EQ(selection->GetInfo(&info), S_FALSE);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->size, 208u);
  EXPECT_EQ(info->count, 0u);
  OneItemSelection quiet(1), two(0, 2), one(0);
  struct Case {
    const char* name;
    IOrvSelection* selection;
    int active;
    HRESULT expected;
  };
  const Case cases[] = {
      {"the document's empty selection", selection, 1, S_FALSE},
      {"inactive", &one, 0, S_FALSE},
      {"quiet", &quiet, 1, S_FALSE},
      {"two items", &two, 1, S_FALSE},
      {"no selection", nullptr, 1, S_FALSE},
      {"one item", &one, 1, S_OK},
  };
  for (const Case& c : cases) {
    controls_[22]->Hold<int32_t>(-1);
    EXPECT_EQ(shape->InitProperties(c.selection, c.active), c.expected) << c.name;
    EXPECT_EQ(controls_[22]->Held<int32_t>(), c.expected == S_OK ? 150 : -1) << c.name;
  }
  EXPECT_EQ(controls_[18]->Held<uint32_t>(), 4u);
  EXPECT_TRUE(Enabled(22));
  selection->Release();

  // Another notification, another group, or a control of another class changes nothing.
  const std::vector<uint8_t> before = Packed(shape);
  controls_[22]->Hold<int32_t>(300);
  EXPECT_EQ(Change(shape, 22, 1).result, S_FALSE);
  int changed = 0;
  RECT invalid{};
  EXPECT_EQ(shape->OnPropertyChanged(2, 0, panel_, group_ + 1, 22, &changed, &invalid), S_FALSE);
  EXPECT_EQ(Change(shape, 26).result, S_FALSE);
  EXPECT_EQ(Packed(shape), before);
  EXPECT_EQ(changed, 0);
  shape->Release();
}

}  // namespace
}  // namespace kelvo::test
