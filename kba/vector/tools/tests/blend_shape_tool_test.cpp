// SPDX-License-Identifier: GPL-3.0-or-later
// The blend tool on a real page document and view: a blend made of two rectangles by the
// selection, the tool made by its class id, and its parts edited by their own tools next to it:
// the path's end node dragged carries the end rectangle onto it, a click on the start rectangle
// switches to the rectangle tool, whose drag of the centre handle stretches the path to the
// rectangle's new centre.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kba/style_create.h"
#include "kba/style_records.h"
#include "kba/vector/objects/style_packs.h"
#include "kba/vector/render/style_lookup.h"
#include "kba/vector/styles/style_kinds.h"
#include "kba/vector/tools/blend_shape_tool.h"
#include "kba/vector/tools/curve_shape_tool.h"
#include "kba/vector/tools/rect_shape_tool.h"
#include "kba/vector/tools/tests/curve_pack.h"
#include "kba/vector/tools/tests/shape_edit_fixture.h"

namespace kelvo::test {
namespace {

// A filled rectangle (the fill in role 1).
std::vector<uint8_t> Rect(POINT from, POINT to, uint32_t fill) {
  const POINT frame[4] = {DocPoint(from.x, from.y), DocPoint(to.x, from.y), DocPoint(to.x, to.y), DocPoint(from.x, to.y)};
  return ObjectRecordBytes(50, (to.x - from.x) * 254, (to.y - from.y) * 254, frame)
      .Put<uint32_t>(1)
      .Put<float>(0)
      .Finish({{fill, 1}});
}

class BlendShapeToolTest : public ShapeEditTest {
 protected:
  void SetUp() override {
    ShapeEditTest::SetUp();
    // Two rectangles 40 pixels wide, centred on (80, 150) and (300, 150), blended.
    const std::vector<uint8_t> records[2] = {Rect({60, 130}, {100, 170}, fill_), Rect({280, 130}, {320, 170}, fill_)};
    IOrvSelection* selection = nullptr;
    ASSERT_EQ(document_->GetSelection(&selection), S_OK);
    selection->DeselectAll();
    for (const std::vector<uint8_t>& record : records) {
      IOrvObject* object = NewObject(CLSID_RectObj, document_);
      ASSERT_NE(object, nullptr);
      ASSERT_EQ(object->ApplyRecord(AsRecord(record)), S_OK);
      tagOBJECTDATA placed{};
      ASSERT_EQ(document_->InsertObject(object, 1, 0, &placed), S_OK);
      object->Release();
      selection->Select(&placed);
    }
    ASSERT_EQ(selection->CreateBlend(3, 0, 0), S_OK);
    SelectionPosition position = selection->GetFirst();
    tagOBJECTDATA blend{};
    ASSERT_EQ(selection->GetObjectData(position, &blend), S_OK);
    for (tagOBJECTDATA& part : parts_) {
      position = selection->GetNext(position, 0);
      ASSERT_EQ(selection->GetObjectData(position, &part), S_OK);
    }
    selection->Release();
    ForgetUndo();
    // The tool the blend names as its own, as the control tool asks for it.
    void* found = nullptr;
    ASSERT_EQ(document_->GetObjectInterface(&blend, &found), S_OK);
    GUID tool_class{};
    EXPECT_EQ(static_cast<IOrvObject*>(found)->GetToolClassID(&tool_class), S_OK);
    static_cast<IOrvObject*>(found)->Release();
    void* made = nullptr;
    ASSERT_EQ(KgiCreateInstance(tool_class, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvTool, &made), S_OK);
    blend_ = dynamic_cast<CBlendShapeTool*>(static_cast<IOrvTool*>(made));
    ASSERT_NE(blend_, nullptr);
    blend_->AddRef();
    commands_->passed.clear();
    Add(blend_);
    tool_ = blend_;
    Settle();
  }
  std::vector<uint8_t> PartRecord(int part, uint32_t type) {
    void* found = nullptr;
    std::vector<uint8_t> record;
    if (document_->GetObjectInterface(&parts_[part], &found) != S_OK || !found) return record;
    auto* object = static_cast<IOrvObject*>(found);
    uint32_t size = 0;
    if (object->GetRecordSize(type, &size, 1) == S_OK) {
      record.assign(size, 0);
      object->PackRecord(type, size, reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(record.data()), 1);
    }
    object->Release();
    return record;
  }
  // The first and last points of the path.
  std::vector<POINT> PathEnds() {
    std::vector<uint64_t> pack = CurvePack(PartRecord(1, 54));
    if (pack.empty()) return {};
    const tagMEGAPPLINE_RT path = mpplMegaPackRecord(reinterpret_cast<uint8_t*>(pack.data()));
    return {path.lines[0].points[0], path.lines[0].points[path.lines[0].count - 1]};
  }
  // The centre of a rectangle part's frame.
  POINT CentreOf(int part) {
    const std::vector<POINT> c = CornersOf(PartRecord(part, 50));
    return c.size() == 4 ? POINT{(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2} : POINT{};
  }

  // The fill style of a part.
  uint32_t FillOf(int part) {
    void* found = nullptr;
    uint32_t id = kNoStyle;
    if (document_->GetObjectInterface(&parts_[part], &found) != S_OK || !found) return id;
    static_cast<IOrvObject*>(found)->GetStyle(kStyleKindFill, &id);
    static_cast<IOrvObject*>(found)->Release();
    return id;
  }

  // The colour of a part's solid fill, or 0xFFFFFFFF.
  COLORREF FillColourOf(int part) {
    IOrvStyleManager* styles = nullptr;
    if (document_->GetStyleManager(&styles) != S_OK) return 0xFFFFFFFF;
    const auto* data = static_cast<const tagORVFILLSTYLEDATA_RT*>(
        StyleDataOfClass(styles, FillOf(part), {&CLSID_ObjFillStyle}));
    styles->Release();
    return data && data->kind == static_cast<int32_t>(kFillSolid) ? data->color.value : 0xFFFFFFFF;
  }

  CBlendShapeTool* blend_ = nullptr;
  tagOBJECTDATA parts_[3]{};
};

TEST_F(BlendShapeToolTest, ThePathIsEditedFirstAndTheEndObjectFollowsItsEnd) {
  EXPECT_EQ(blend_->CurrentPart(), 1);
  EXPECT_NE(dynamic_cast<CCurveShapeTool*>(blend_->PartTool()), nullptr);
  EXPECT_TRUE(Passed("3 8")) << "the blend's property page";
  ASSERT_EQ(PathEnds(), (std::vector<POINT>{DocPoint(80, 150), DocPoint(300, 150)}));
  const POINT to = ViewPoint(320, 110);
  Drag({ViewPoint(300, 150), ViewPoint(305, 145), to});
  const std::vector<POINT> ends = PathEnds();
  ASSERT_EQ(ends.size(), 2u);
  EXPECT_EQ(ends[1], SnapOf(to));
  EXPECT_EQ(CentreOf(2), ends[1]) << "the end rectangle sits on the path's end";
  EXPECT_EQ(CentreOf(0), DocPoint(80, 150));
}

TEST_F(BlendShapeToolTest, AClickOnTheStartSwitchesToItsToolAndThePathFollowsIt) {
  IOrvTool* path_tool = blend_->PartTool();
  Drag({ViewPoint(70, 140), ViewPoint(70, 140)});
  EXPECT_EQ(blend_->CurrentPart(), 0);
  IOrvTool* start_tool = blend_->PartTool();
  EXPECT_NE(dynamic_cast<CRectShapeTool*>(start_tool), nullptr);
  EXPECT_FALSE(InHost(path_tool));
  // A click on the part already edited keeps its tool.
  Drag({ViewPoint(70, 140), ViewPoint(70, 140)});
  EXPECT_EQ(blend_->PartTool(), start_tool);
  // The rectangle's centre handle moves it; the path's first point follows, its last stays.
  const POINT to = ViewPoint(90, 100);
  Drag({ViewPoint(80, 150), ViewPoint(84, 146), to});
  EXPECT_EQ(CentreOf(0), SnapOf(to));
  const std::vector<POINT> ends = PathEnds();
  ASSERT_EQ(ends.size(), 2u);
  EXPECT_TRUE(Near(ends[0], CentreOf(0), 1));
  EXPECT_EQ(ends[1], DocPoint(300, 150));
}

TEST_F(BlendShapeToolTest, TheCurrentFillGoesToBothEndsWhileThePathIsEdited) {
  uint32_t red = kNoStyle;
  ASSERT_EQ(styleCreateSolidFill(&red, document_, RGB(200, 0, 0), kRecordFill, 0), S_OK);
  styles_.current[10] = red;
  const std::vector<uint64_t> path_before = CurvePack(PartRecord(1, 54));
  EXPECT_EQ(Fire(114), S_OK);
  for (int part : {0, 2}) EXPECT_EQ(FillOf(part), red) << "part " << part;
  EXPECT_EQ(CurvePack(PartRecord(1, 54)).size(), path_before.size());
  EXPECT_EQ(UndoName(), "Apply Fill");
  ASSERT_EQ(Undo(), S_OK);
  for (int part : {0, 2}) EXPECT_EQ(FillOf(part), fill_) << "one step gives both fills back";
}

TEST_F(BlendShapeToolTest, TheCurrentFillsColourGoesToBothEnds) {
  uint32_t red = kNoStyle;
  ASSERT_EQ(styleCreateSolidFill(&red, document_, RGB(200, 0, 0), kRecordFill, 0), S_OK);
  styles_.current[10] = red;
  EXPECT_EQ(Fire(119), S_OK);
  for (int part : {0, 2}) {
    EXPECT_EQ(FillColourOf(part), RGB(200, 0, 0)) << "part " << part;
    EXPECT_NE(FillOf(part), red) << "the colour, not the style itself";
  }
  EXPECT_EQ(UndoName(), "Apply Fill Colour");
}

}  // namespace
}  // namespace kelvo::test
