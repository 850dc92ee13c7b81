// SPDX-License-Identifier: GPL-3.0-or-later
// The face a drawing object shows the page engine: the engine's type codes, style faces that
// tell the object of their changes, none for a type without them, the default ramp made on
// request, the caller data asked for by size first, and the bounds in user units.
#include "vexport/objects/object_face.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "vexport/objects/art_text.h"
#include "vexport/objects/kw_object.h"
#include "vexport/objects/obj_group.h"
#include "vexport/objects/pline.h"
#include "vexport/objects/rect_shapes.h"
#include "vexport/objects/ring_shapes.h"
#include "vexport/view/mapper.h"

namespace {

using namespace vexport;

TEST(ObjectFaceTest, TypesHaveTheEnginesCodes) {
  CRectangle rect;
  CCircle ellipse;
  CPLine line;
  CNPolygon polygon;
  CStar star;
  CObjGroup group;
  CKWObject plain;
  const struct {
    CKWObject* object;
    int32_t code;
  } cases[] = {{&rect, 3}, {&ellipse, 4}, {&line, 5}, {&polygon, 6}, {&star, 7}, {&group, 14}, {&plain, 0}};
  for (const auto& c : cases) {
    // Each GetInterface call hands out a reference, given back at the end of the round while the
    // object on the stack still exists.
    IOrvaneObject* face = c.object->GetInterface();
    ASSERT_NE(face, nullptr);
    int32_t code = -1;
    uint8_t reserved[16];
    // Filled with a pattern first, so that a zero in the last byte shows the call cleared the
    // array rather than left it alone.
    std::memset(reserved, 0xAA, sizeof reserved);
    // The plain object has no code: the call fails, yet still writes 0 over the -1 set before.
    EXPECT_EQ(face->GetObjectType(&code, reserved), c.code != 0 ? S_OK : E_FAIL);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(reserved[15], 0);
    EXPECT_EQ(face->GetObjectType(nullptr, nullptr), E_INVALIDARG);
    face->Release();
  }
}

TEST(ObjectFaceTest, StyleFacesBelongToTheObjectAndGroupsHaveNone) {
  CRectangle rect;
  IOrvaneObject* face = rect.GetInterface();
  IOrvaneFillStyle* fill = nullptr;
  ASSERT_EQ(face->GetFillStyle(&fill, 0), S_OK);
  ASSERT_NE(fill, nullptr);
  // The style knows the object it belongs to, which is how a change made through the face can be
  // reported to it.
  EXPECT_EQ(rect.GetFillStyle()->Owner(), &rect);
  EXPECT_EQ(fill->SetFillType(CFillStyle::kSolid), S_OK);
  EXPECT_EQ(rect.GetFillStyle()->GetType(), CFillStyle::kSolid) << "the face changes the object's own fill";
  fill->Release();
  IOrvanePenStyle* pen = nullptr;
  // S_FALSE counts as success for the SUCCEEDED macro, so a caller has to test for S_OK or for a
  // null pointer before using the face.
  EXPECT_EQ(face->GetPenStyle(&pen, 1), S_FALSE) << "flags give no face but for artistic text";
  EXPECT_EQ(pen, nullptr);
  face->Release();

  CObjGroup group;
  IOrvaneObject* group_face = group.GetInterface();
  IOrvaneShadowStyle* shadow = nullptr;
  EXPECT_EQ(group_face->GetShadowStyle(&shadow, 0), S_FALSE);
  // The missing result pointer is reported first, even for a group, which would otherwise answer
  // S_FALSE.
  EXPECT_EQ(group_face->GetFillStyle(nullptr, 0), E_INVALIDARG);
  group_face->Release();
}

TEST(ObjectFaceTest, AnArtisticTextHandsOutItsLettersStylesUnlessAskedForItsPaths) {
  CArtText text;
  IOrvaneObject* face = text.GetInterface();
  // Flags 0 should reach the styles of the letters and flags 1 those of the object itself; each
  // row names the style a change has to arrive in.
  const struct {
    const char* name;
    int32_t flags;
    CFillStyle* fill;
    CPenStyle* pen;
    CShadowStyle* shadow;
  } cases[] = {{"letters", 0, text.GetTextFillStyle(), text.GetTextPenStyle(), text.GetTextShadowStyle()},
               {"path", 1, text.GetFillStyle(), text.GetPenStyle(), text.GetShadowStyle()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    IOrvaneFillStyle* fill = nullptr;
    ASSERT_EQ(face->GetFillStyle(&fill, c.flags), S_OK);
    // The value differs from row to row, kSolid + 1 for the letters and kSolid + 2 for the path,
    // so a face that reached the wrong style would show. The pen kinds 3 and 4 and the shadow
    // kinds 1 and 2 work the same way.
    EXPECT_EQ(fill->SetFillType(CFillStyle::kSolid + c.flags + 1), S_OK);
    EXPECT_EQ(c.fill->GetType(), CFillStyle::kSolid + c.flags + 1);
    EXPECT_EQ(c.fill->Owner(), &text);
    fill->Release();
    IOrvanePenStyle* pen = nullptr;
    ASSERT_EQ(face->GetPenStyle(&pen, c.flags), S_OK);
    EXPECT_EQ(pen->SetPenKind(3 + c.flags), S_OK);
    EXPECT_EQ(c.pen->GetType(), 3 + c.flags);
    pen->Release();
    IOrvaneShadowStyle* shadow = nullptr;
    ASSERT_EQ(face->GetShadowStyle(&shadow, c.flags), S_OK);
    EXPECT_EQ(shadow->SetShadowKind(1 + c.flags), S_OK);
    EXPECT_EQ(c.shadow->GetShadowKind(), 1 + c.flags);
    shadow->Release();
  }
  face->Release();
}

TEST(ObjectFaceTest, ADefaultRampIsMadeOnRequest) {
  CRectangle rect;
  IOrvaneObject* face = rect.GetInterface();
  IOrvaneFillStyle* ramp = nullptr;
  // Without the flag a missing ramp is an error and none is made; 0x10 asks for the default one.
  EXPECT_EQ(face->GetTransparencyStyle(&ramp, 0), E_FAIL);
  ASSERT_EQ(face->GetTransparencyStyle(&ramp, 0x10), S_OK);
  ASSERT_NE(rect.GetTransparencyStyle(), nullptr);
  // The ramp belongs to the rectangle, so it can be read there directly; the Release below gives
  // back the face.
  const CFillStyle* made = rect.GetTransparencyStyle();
  EXPECT_EQ(made->GetColorStopCount(), 2u);
  EXPECT_EQ(made->GetColorAt(0, 0), RGB(255, 255, 255));
  EXPECT_EQ(made->GetColorAt(100, 0), RGB(0, 0, 0));
  EXPECT_EQ(made->GetParamB(), 20);
  EXPECT_EQ(made->GetExtra(7), 50000);
  ramp->Release();
  face->Release();
}

TEST(ObjectFaceTest, CallerDataAndBoundsComeThroughTheFace) {
  CRectangle rect;
  const POINT box[4] = {{0, 0}, {25400, 0}, {25400, 12700}, {0, 12700}};
  rect.SetCorners(box, nullptr);
  IOrvaneObject* face = rect.GetInterface();
  // Starts at 7 so that the 0 expected below must have been written by the call.
  uint32_t size = 7;
  // Asking for the size with a null buffer succeeds even when there is no data; S_FALSE comes when
  // a buffer is passed and nothing can be copied.
  EXPECT_EQ(face->GetUserData(nullptr, &size), S_OK);
  EXPECT_EQ(size, 0u);
  uint8_t out[8] = {};
  EXPECT_EQ(face->GetUserData(out, &size), S_FALSE) << "no data";
  EXPECT_EQ(face->SetUserData(nullptr, 4), E_INVALIDARG);
  const uint8_t data[5] = {1, 2, 3, 4, 5};
  ASSERT_EQ(face->SetUserData(data, 5), S_OK);
  // First the size, then the bytes: the caller learns from this call how large its buffer has to
  // be.
  ASSERT_EQ(face->GetUserData(nullptr, &size), S_OK);
  ASSERT_EQ(size, 5u);
  ASSERT_EQ(face->GetUserData(out, &size), S_OK);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 5), std::vector<uint8_t>(data, data + 5));

  // A mapper showing millimetres: an inch wide and half an inch high.
  CSheetUnit sheet;
  tagUNIT millimetre{1, nullptr, nullptr, 5, 127, 0};
  auto* mapper = new view::CScrMapper;
  const RECT client{0, 0, 400, 300};
  mapper->OInit(&sheet, &millimetre, &client);
  double rect_mm[4] = {};
  ASSERT_EQ(face->GetBoundingRect(mapper, rect_mm), S_OK);
  // The array holds left, right, top, bottom, not the order of a RECT. The box is 25400 units wide
  // and comes out as 25.4 mm, so 1000 units make a millimetre; 12700 in height give 12.7.
  EXPECT_NEAR(rect_mm[1] - rect_mm[0], 25.4, 0.01);
  EXPECT_NEAR(rect_mm[3] - rect_mm[2], 12.7, 0.01);
  EXPECT_EQ(face->GetBoundingRect(nullptr, rect_mm), E_INVALIDARG);
  mapper->Release();
  face->Release();
}

}  // namespace
