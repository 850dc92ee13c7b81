// SPDX-License-Identifier: GPL-3.0-or-later
// Object holders around real shapes made by class: what they forward, their drawn extent with a
// shadow, the clip test, their export and class change, and their soft effects drawn onto a real
// 24-bit image, checked pixel by pixel against numpy compositing the same mask and colour.
#include "kba/vector/objects/object_holder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "kba/kim_fills.h"
#include "kba/runtime.h"
#include "kba/style_create.h"
#include "kba/vector/model/mapper.h"
#include "kba/vector/tests/group_marker.h"
#include "kba/vector/render/draw_context.h"
#include "kba/vector/styles/style_shadow.h"
#include "kba/vector/tests/python_oracle.h"
#include "kba/vector/tests/shape_document.h"
#include "kba/vector/tests/shape_outline.h"
#include "kba/vector/tests/shape_records.h"
#include "tests/support/transport_core_double.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"

namespace {

using kelvo::test::AsRecord;
using kelvo::test::NewObject;
using kelvo::test::ObjectRecordBytes;
using kelvo::test::ShapeDocument;
using Styles = std::vector<std::pair<uint32_t, uint32_t>>;

// The numpy script spells out the same 120 and 90 when it reshapes the pixel lists, so a change of
// either size has to be made in both places or the reshape fails.
constexpr int kWidth = 120, kHeight = 90;
// 40 x 30 pixels at (20, 15), at 100 units a pixel.
constexpr POINT kFrame[4] = {{2000, 1500}, {6000, 1500}, {6000, 4500}, {2000, 4500}};

// Copies the bytes of a value as they are, without converting it, so a float can travel in one of
// the integer fields of HolderShadowData. The count of 4 is fixed, so T has to be a four-byte
// type.
template <typename T>
uint32_t Bits(T value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  return bits;
}

// Every field not set here starts at zero, so a test that needs a colour, an opacity or a blur
// sets it afterwards. The offsets are unsigned: a negative one such as -300 goes in as its two's
// complement bits, and a relative one as the bits of a float.
HolderShadowData Shadow(uint32_t kind, uint32_t x, uint32_t y) {
  HolderShadowData shadow{};
  shadow.length = 40;
  shadow.flags = kind;
  shadow.x = x;
  shadow.y = y;
  return shadow;
}

// A 24-bit image of one colour with a device context over it.
class TargetImage {
 public:
  // The members are initialised in the order of their declaration, image first. The bitmap is
  // filled before it is selected, and the object it displaces is kept for the destructor.
  explicit TargetImage(COLORREF colour) : image_(KIMCreateImage(kWidth, kHeight, 24)), dc_(CreateCompatibleDC(nullptr)) {
    KIMFillImageByRGBColor(image_, colour);
    previous_ = SelectObject(dc_, KIMGetBitmap(image_));
  }
  // The order matters: the bitmap has to leave the device context before either goes, because GDI
  // does not delete a bitmap that is still selected.
  ~TargetImage() {
    SelectObject(dc_, previous_);
    DeleteDC(dc_);
    KIMDeleteImage(image_);
  }
  // The destructor frees both handles, so a copy would free them a second time.
  TargetImage(const TargetImage&) = delete;
  TargetImage& operator=(const TargetImage&) = delete;
  HIMAGE image() const { return image_; }
  HDC dc() const { return dc_; }
  // Top-down pixel rows, each pixel as "r g b".
  std::string Pixels() const {
    // The whole image becomes one line of text, because the numpy script takes one line per image
    // and splits it at the spaces.
    std::ostringstream out;
    const BYTE* bits = KIMGetBits(image_);
    // Rows of a bitmap are padded to a multiple of four bytes. Here 120 * 3 = 360 is one already,
    // and (360 + 3) / 4 * 4 gives 360 again.
    const int stride = (kWidth * 3 + 3) / 4 * 4;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        // Rows are stored bottom-up, so y = 0 reads stored row 89, which starts at byte 89 * 360 =
        // 32040. The bytes of a pixel lie in the order blue, green, red and are printed from the
        // last to the first.
        const BYTE* p = bits + (kHeight - 1 - y) * stride + 3 * x;
        out << int(p[2]) << ' ' << int(p[1]) << ' ' << int(p[0]) << ' ';
      }
    return out.str();
  }

 private:
  HIMAGE image_;
  HDC dc_;
  HGDIOBJ previous_ = nullptr;
};

class ObjectHolder : public ::testing::Test {
 protected:
  // The engine has to be up before the document and the mapper are made. Each gets one reference
  // that belongs to the fixture. The scale of 1/100 maps the frame's x from 2000..6000 to pixels
  // 20..60.
  void SetUp() override {
    KbaInit();
    document_ = new ShapeDocument;
    document_->AddRef();
    mapper_ = new COrvMapper;
    mapper_->AddRef();
    mapper_->Apply(1.0 / 100, POINT{0, 0}, POINT{0, 0}, 0);
  }
  // Both objects are let go while the engine still runs, and KbaDone comes last.
  void TearDown() override {
    mapper_->Release();
    document_->Release();
    KbaDone();
  }
  // Stores the fill in the document's style manager and returns its number, which is what a record
  // names. The same call with kRecordTransparency makes a fill that serves as a transparency.
  uint32_t Fill(COLORREF colour, uint32_t type = kRecordFill) {
    uint32_t id = 0;
    EXPECT_EQ(styleCreateSolidFill(&id, document_->Styles(), colour, type, 0), S_OK);
    return id;
  }
  uint32_t ShadowStyle(const HolderShadowData& data) {
    uint32_t id = 0;
    EXPECT_EQ(styleCreateShadow(&id, document_->Styles(), &data), S_OK);
    return id;
  }
  // A rectangle on kFrame with the styles, in a holder.
  CPlugObj* Holder(const Styles& styles, const POINT (&frame)[4] = kFrame) {
    IOrvObject* object = NewObject(CLSID_RectObj, document_);
    // The record takes a width and a height besides the four corners, so both are worked out from
    // the frame: 6000 - 2000 = 4000 and 4500 - 1500 = 3000 for kFrame.
    const std::vector<uint8_t> record = ObjectRecordBytes(50, frame[1].x - frame[0].x, frame[3].y - frame[0].y, frame)
                                            .Put<uint32_t>(1)
                                            .Put(0.0f)
                                            .Finish(styles);
    EXPECT_EQ(object->ApplyRecord(AsRecord(record)), S_OK);
    auto* holder = new CPlugObj;
    const tagOBJECTDATA place{nullptr, nullptr, nullptr, holder};
    EXPECT_EQ(holder->Attach(object, &place), S_OK);
    // The holder has its own reference by now, so the one from NewObject is given back. The caller
    // owns the holder and ends it with Release.
    object->Release();
    return holder;
  }
  // The result of Draw is passed on unchecked, because S_FALSE for an object outside the clip is
  // an expected answer too. Each call makes a context of its own and releases it before returning,
  // so the caller can read the pixels straight away.
  HRESULT DrawOn(CPlugObj* holder, const TargetImage& target, const RECT* clip = nullptr) {
    IOrvDrawContext* context = nullptr;
    const tagDEVICETYPE device{0x401, 1, 5, 0x20004};  // a window of the class that takes soft effects
    EXPECT_EQ(KvdCreateDrawContext(&context, 0, target.dc(), mapper_, document_, clip, &device, target.image(), 0, 0,
                                   nullptr),
              S_OK);
    const HRESULT drawn = holder->Draw(context);
    context->Release();
    return drawn;
  }

  // numpy's verdict on the drawn image: the largest difference from its composite where it
  // judges, and the number of pixels that changed.
  std::pair<int, int> Composite(const std::string& effect, COLORREF backdrop, const TargetImage& drawn);

  ShapeDocument* document_ = nullptr;
  COrvMapper* mapper_ = nullptr;
};

TEST_F(ObjectHolder, ForwardsToItsObjectAndAnswersZeroWhenEmpty) {
  CPlugObj empty;
  POINT anchor{};
  int hit = 0;
  // The first point is the centre of kFrame, the second lies beyond its right and lower edges at
  // 6000 and 4500.
  const POINT inside{4000, 3000}, outside{9000, 8000};
  EXPECT_EQ(empty.GetObject(), nullptr);
  EXPECT_EQ(empty.GetType(), 0);
  EXPECT_EQ(empty.GetAnchor(&anchor), 0);
  EXPECT_EQ(empty.HitTest(&inside, 0, 0, &hit), 0);
  EXPECT_EQ(empty.NeedsCompositing(nullptr, document_->Styles()), 0);

  CPlugObj* holder = Holder({{Fill(RGB(0, 0, 255)), kStyleKindFill}});
  GUID clsid{};
  // The answer is 1 and not S_OK, so callers have to treat it as a yes or no.
  EXPECT_EQ(holder->GetClassID(&clsid), 1);
  EXPECT_TRUE(IsEqualCLSID(clsid, CLSID_RectObj));
  EXPECT_EQ(holder->GetType(), kObjectRectangle);
  EXPECT_EQ(holder->IsGroupBegin(), 0);
  EXPECT_EQ(holder->HitTest(&inside, 0, 0, &hit), 1);
  EXPECT_EQ(holder->HitTest(&outside, 0, 0, &hit), 0);
  // S_OK is 0, the same number the empty holder gave above, so the return value does not tell an
  // empty holder from a filled one.
  EXPECT_EQ(holder->GetAnchor(&anchor), S_OK);
  IOrvObject* object = holder->GetObject();
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->AddRef(), 3u);  // the holder's, GetObject's and this one
  object->Release();
  // The holder goes while the reference from GetObject is still open. The count runs from 3 to 2
  // with the release above, to 1 here and to 0 with the last one, so a reference kept by the
  // holder would show as 1 at the end.
  holder->Release();
  EXPECT_EQ(object->Release(), 0u);  // the holder gave its reference back
}

TEST_F(ObjectHolder, AGroupNeedsCompositingWhenAMemberDoes) {
  const HolderShadowData solid = Shadow(kShadowSolid, 100, 100);
  const HolderShadowData soft = Shadow(kShadowSoft, 100, 100);
  // Each expected answer is checked twice, once on the member alone and once on the holder that
  // begins the group around it.
  struct Case {
    const char* name;
    Styles member;
    int needed;
  } cases[] = {
      {"plain members", {{Fill(RGB(1, 2, 3)), kStyleKindFill}}, 0},
      {"a solid shadow", {{ShadowStyle(solid), kStyleKindShadow}}, 0},
      {"a soft shadow", {{ShadowStyle(soft), kStyleKindShadow}}, 1},
      {"a transparency", {{Fill(RGB(9, 9, 9), kRecordTransparency), kStyleKindTransparency}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CStdServer list;
    // Each node goes in behind the last one, which keeps the order begin, members, end. The value
    // Attach returns is passed on because the begin holder needs it for the end of the group.
    const auto add = [&](CPlugObj* holder) { return list.Attach(new CStdNode(holder), list.GetLast()); };
    auto* begin = new CPlugObj;
    auto* end = new CPlugObj;
    IOrvObject* begin_marker = new kelvo::test::GroupMarker(kObjectGroupBegin);
    IOrvObject* end_marker = new kelvo::test::GroupMarker(kObjectGroupEnd);
    begin->Attach(begin_marker, nullptr);
    end->Attach(end_marker, nullptr);
    add(begin);
    // A plain member comes before the one under test, so a search that looked at the first member
    // and stopped would answer 0 in the soft and transparent cases.
    add(Holder({{Fill(RGB(1, 2, 3)), kStyleKindFill}}));
    CPlugObj* member = Holder(c.member);
    EXPECT_EQ(member->NeedsCompositing(nullptr, document_->Styles()), c.needed);
    add(member);
    // The link has to be in place before the begin holder is asked, since it is what ties that
    // holder to the end of its group.
    begin->group_end = add(end);
    EXPECT_EQ(begin->NeedsCompositing(nullptr, document_->Styles()), c.needed);
  }
}

// A bitmap object on a frame, for the composition test.
class FramedBitmap final : public CStdShapeObj {
 public:
  // The reference to an array of four keeps the size in the type, so sizeof covers all the
  // corners. The points are copied, and the case table need not outlive the object.
  explicit FramedBitmap(const POINT (&frame)[4]) { std::memcpy(frame_, frame, sizeof frame_); }
  int GetType() override { return kObjectBitmap; }
  uint32_t StyleMask() override { return 0; }
  // The pointer leads into this object, so it is good for as long as the object lives and must not
  // be freed by the caller.
  HRESULT GetFramePoints(POINT** frame) override {
    *frame = frame_;
    return S_OK;
  }

 private:
  POINT frame_[4];
};

TEST_F(ObjectHolder, ABitmapNeedsCompositingOnceItsFrameIsNoLongerUpright) {
  struct Case {
    const char* name;
    // In these cases the answer follows the first edge. From (0,0) to (100,0) and from (0,50) to
    // (100,50) it stays level and gives 0, mirrored or not. From (50,0) to (50,100) it stands
    // upright and from (0,0) to (100,10) it climbs, and both give 1.
    POINT frame[4];
    int needed;
  } cases[] = {
      {"upright", {{0, 0}, {100, 0}, {100, 50}, {0, 50}}, 0},
      {"turned by 90 degrees", {{50, 0}, {50, 100}, {0, 100}, {0, 0}}, 1},
      {"mirrored upside down", {{0, 50}, {100, 50}, {100, 0}, {0, 0}}, 0},
      {"slanted", {{0, 0}, {100, 10}, {100, 60}, {0, 50}}, 1},
  };
  for (const Case& c : cases) {
    CPlugObj holder;
    holder.Attach(new FramedBitmap(c.frame), nullptr);
    EXPECT_EQ(holder.NeedsCompositing(nullptr, document_->Styles()), c.needed) << c.name;
  }
}

TEST_F(ObjectHolder, TheDrawnExtentTakesInTheShadow) {
  const POINT wide[4] = {{0, 0}, {1000, 0}, {1000, 500}, {0, 500}};
  // The offsets are fractions of the object's size here: 0.1 of 1000 is 100 and 0.1 of 500 is 50,
  // which gives the far corner (1100, 550).
  HolderShadowData relative = Shadow(kShadowSolid | kShadowRelativeOffsets, Bits(0.1f), Bits(0.1f));
  HolderShadowData soft = Shadow(kShadowSoft, 200, -300);
  // Half of 60 widens the moved box by 30 on each side. On the right that is 1000 + 200 + 30 =
  // 1230 and on top -299 - 30 = -329. Its left edge at 170 and its bottom at 231 lie inside the
  // object's own box, so 0 and 500 stay.
  soft.blur_width = 60;
  struct Case {
    const char* name;
    HolderShadowData shadow;
    uint32_t selector;
    RECT start, expected;
  } cases[] = {
      {"relative offsets", relative, kBoundsDrawn, {}, {0, 0, 1100, 550}},
      {"geometry leaves the shadow out", relative, kBoundsGeometry, {}, {0, 0, 1000, 500}},
      {"exact extent", relative, kBoundsExact, {}, {0, 0, 1100, 550}},
      // Points round half toward positive: -300 lands on -299.
      {"soft widened by half the blur", soft, kBoundsDrawn, {}, {0, -329, 1230, 500}},
      {"merged", relative, kBoundsDrawn | kBoundsMerge, {-50, 100, 10, 2000}, {-50, 0, 1100, 2000}},
      {"no shadow", Shadow(kShadowNone, 500, 500), kBoundsDrawn, {}, {0, 0, 1000, 500}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPlugObj* holder = Holder({{ShadowStyle(c.shadow), kStyleKindShadow}}, wide);
    // The rectangle is input as well as output when kBoundsMerge is set: {-50, 100, 10, 2000}
    // united with {0, 0, 1100, 550} gives {-50, 0, 1100, 2000}. Without the flag the old contents
    // are replaced.
    RECT rect = c.start;
    EXPECT_EQ(holder->GetRepRect(document_->Styles(), &rect, c.selector), S_OK);
    EXPECT_EQ(rect.left, c.expected.left);
    EXPECT_EQ(rect.top, c.expected.top);
    EXPECT_EQ(rect.right, c.expected.right);
    EXPECT_EQ(rect.bottom, c.expected.bottom);
    holder->Release();
  }
}

TEST_F(ObjectHolder, OutsideTheClipNothingIsDrawnUnlessTheObjectIsAGroupMember) {
  CPlugObj* holder = Holder({{Fill(RGB(0, 0, 255)), kStyleKindFill}});
  // The rectangle starts at x = 8000 and y = 6000, clear of the frame, which ends at 6000 and
  // 4500.
  const RECT away{8000, 6000, 11000, 8000};
  const std::string white = TargetImage(RGB(255, 255, 255)).Pixels();
  {
    TargetImage target(RGB(255, 255, 255));
    // S_FALSE is a success code, so a caller that tests with SUCCEEDED does not notice that the
    // object was skipped.
    EXPECT_EQ(DrawOn(holder, target, &away), S_FALSE);
    EXPECT_EQ(target.Pixels(), white);
  }
  CStdNode begin;
  // A link to any node marks the holder as a group member, and an empty one is enough here. The
  // pixels then change although the frame is outside the rectangle, so the clip decides whether an
  // object is drawn and does not cut its paint in this setup.
  holder->group_link = &begin;
  TargetImage target(RGB(255, 255, 255));
  EXPECT_EQ(DrawOn(holder, target, &away), S_OK);
  EXPECT_NE(target.Pixels(), white);
  // The node lives on the stack and does not belong to the holder, so the link is taken away
  // before the holder goes.
  holder->group_link = nullptr;
  holder->Release();
}

// The numpy side: the body's mask (white where the plain object paints), the backdrop and the
// drawn image; it composes the expected image and prints the largest difference away from the
// body and the number of pixels the effect changed.
constexpr const char* kCompositeOracle = R"(
import sys
import numpy as np
from scipy.ndimage import uniform_filter
lines = open(sys.argv[1]).read().split('\n')
kind = lines[0].split()
w, h = 120, 90
body = np.array(lines[1].split(), dtype=float).reshape(h, w, 3)[:, :, 1] > 127
back = np.array(lines[2].split(), dtype=float).reshape(h, w, 3)
drawn = np.array(lines[3].split(), dtype=float).reshape(h, w, 3)
colour = np.array([float(v) for v in kind[1:4]])
if kind[0] == 'soft':
    dx, dy, level, size = (int(v) for v in kind[4:8])
    weights = np.zeros((h, w))
    weights[dy:, dx:] = body[:h - dy, :w - dx] * level
    # The window of an even size reaches one row further down than up: the images keep their
    # rows bottom-up and the window's anchor counts from the first stored row.
    rows_origin = -1 if size % 2 == 0 else 0
    a = uniform_filter(weights, size=size, mode='constant', origin=(rows_origin, 0))[:, :, None] / 255
    expected = colour * a + back * (1 - a)
    judged = ~body
else:
    a = float(kind[4]) / 255
    expected = np.where(body[:, :, None], colour * a + back * (1 - a), back)
    judged = np.ones((h, w), dtype=bool)
diff = np.abs(drawn - expected)[judged]
changed = int((np.abs(drawn - back).sum(axis=2) > 0).sum())
print(int(diff.max()), changed)
)";

// The script reads four lines in this order: the effect, the mask, the backdrop and the drawn
// image. The mask is drawn by the engine too, so both sides agree on which edge pixels belong to
// the body and the comparison is left with the effect alone.
std::pair<int, int> ObjectHolder::Composite(const std::string& effect, COLORREF backdrop, const TargetImage& drawn) {
  // The body's mask: where the plain rectangle paints white on black.
  CPlugObj* plain = Holder({{Fill(RGB(255, 255, 255)), kStyleKindFill}});
  TargetImage mask(RGB(0, 0, 0));
  EXPECT_EQ(DrawOn(plain, mask), S_OK);
  plain->Release();
  const std::string cases =
      effect + "\n" + mask.Pixels() + "\n" + TargetImage(backdrop).Pixels() + "\n" + drawn.Pixels() + "\n";
  // Empty output leaves the -1 in place, because the extraction stops before it stores anything.
  // That is why the callers also check that the difference is not below 0.
  std::pair<int, int> verdict{-1, 0};
  std::istringstream(PythonVerdict(kCompositeOracle, cases)) >> verdict.first >> verdict.second;
  return verdict;
}

// A soft shadow is its colour through the object's mask, moved, drawn at a grey level and
// blurred; a transparent copy is the object itself through the moved mask at that level.
TEST_F(ObjectHolder, ShadowsOfSoftEffectsComposeTheirColourThroughTheMovedMask) {
  const COLORREF backdrop = RGB(240, 230, 220);
  HolderShadowData soft = Shadow(kShadowSoft, 1500, 1000);  // 15 and 10 pixels
  soft.colour = RGB(200, 20, 40);
  // The value counts as a share of transparency: 255 * (1 - 0.25) = 191.25, cut to 191. Where the
  // blur window lies wholly in the shadow, red comes to 200 * 191/255 + 240 * 64/255, about 210.
  soft.opacity = 0.25f;   // drawn at grey level 191
  soft.blur_width = 900;  // a 9-pixel window
  HolderShadowData small = soft;
  small.blur_width = 100;  // one pixel: the window is still 4 wide
  HolderShadowData copy = Shadow(kShadowTransparentCopy, 1500, 1000);
  // For this kind the colour field carries a float and no colour: 255 * (1 - 0.6) = 102. The
  // effect line therefore names the object's own blue, and its window of 1 leaves the mask
  // unblurred.
  copy.colour = Bits(0.6f);  // grey level 102
  struct Case {
    const char* name;
    HolderShadowData shadow;
    const char* effect;  // what numpy composes: colour, offset, level and blur window
  } cases[] = {
      {"soft shadow", soft, "soft 200 20 40 15 10 191 9"},
      {"blur below four pixels", small, "soft 200 20 40 15 10 191 4"},
      {"transparent copy", copy, "soft 0 0 255 15 10 102 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CPlugObj* holder = Holder({{Fill(RGB(0, 0, 255)), kStyleKindFill}, {ShadowStyle(c.shadow), kStyleKindShadow}});
    EXPECT_EQ(holder->NeedsCompositing(nullptr, document_->Styles()), 1);
    TargetImage target(backdrop);
    ASSERT_EQ(DrawOn(holder, target), S_OK);
    holder->Release();
    const auto [difference, changed] = Composite(c.effect, backdrop, target);
    // The script cuts the difference to a whole number before printing it, so a limit of 2 lets
    // through anything below 3 levels of a channel.
    EXPECT_LE(difference, 2);
    EXPECT_GE(difference, 0);
    // The body covers 1200 pixels. Moved by 15 and 10, the mask overlaps it in 25 * 20 = 500 and
    // leaves 700 beside it before any blur, so the 200 asked for has room to spare.
    EXPECT_GT(changed, 40 * 30 + 200);  // the body and a shadow reaching out beside it
  }
}

TEST_F(ObjectHolder, ATransparentObjectIsBlendedThroughItsTransparencyFill) {
  const COLORREF backdrop = RGB(30, 140, 250);

  // A transparency fill of grey 96: the object shows with weight 255 - 96.
  CPlugObj* holder = Holder(
      {{Fill(RGB(250, 200, 10)), kStyleKindFill}, {Fill(RGB(96, 96, 96), kRecordTransparency), kStyleKindTransparency}});
  EXPECT_EQ(holder->NeedsCompositing(nullptr, document_->Styles()), 1);
  TargetImage target(backdrop);
  ASSERT_EQ(DrawOn(holder, target), S_OK);
  holder->Release();

  // The 159 is 255 - 96. Red should come to 250 * 159/255 + 30 * 96/255, about 167. The blend
  // branch of the script judges the whole image, so paint outside the body would count as a
  // difference too.
  const auto [difference, changed] = Composite("blend 250 200 10 159", backdrop, target);
  EXPECT_LE(difference, 2);
  EXPECT_GE(difference, 0);
  EXPECT_GE(changed, 40 * 30);
}

// A transport core that keeps what it is sent and answers the document's interface.
class RecordingCore : public kelvo::test::CoreWithoutChannels {
 public:
  // The document is kept without a reference of its own, so it has to outlive the core.
  explicit RecordingCore(IUnknown* document) : document_(document) {}
  // The document answers for its own interface, and the reference goes to the document rather than
  // to this object. For other identifiers the out pointer is cleared, as COM asks of a failed
  // query.
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (IsEqualIID(iid, IID_IOrvDocument)) return document_->QueryInterface(iid, out);
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The counts are constants because the core lives on the test's stack: no Release may destroy
  // it.
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  // The fields are copied out, since nothing says the record lives on after the call. Just the low
  // 16 bits of the type are kept for comparison with the record kinds.
  HRESULT SendRecord(tagORVTRANSPORTHEADER_RT* record, uint32_t flags, void*) override {
    sent.push_back({record->type & 0xFFFF, record->id, flags});
    return S_OK;
  }
  struct Sent {
    uint32_t type, id, flags;
  };
  std::vector<Sent> sent;

 private:
  IUnknown* document_;
};

TEST_F(ObjectHolder, ExportSendsEachStyleBeforeTheObject) {
  const uint32_t fill = Fill(RGB(1, 2, 3));
  uint32_t pen = 0;
  ASSERT_EQ(styleCreateSimpleSolidPen(&pen, document_->Styles(), 100, RGB(4, 5, 6), 0), S_OK);
  CPlugObj* holder = Holder({{fill, kStyleKindFill}, {pen, kStyleKindPen}});
  RecordingCore core(document_);
  EXPECT_EQ(holder->Export(&core, nullptr), S_OK);
  // This has to stop the test on failure, because the lines below index the three entries.
  ASSERT_EQ(core.sent.size(), 3u);
  EXPECT_EQ(core.sent[0].type, kRecordFill);
  EXPECT_EQ(core.sent[0].id, fill);
  EXPECT_EQ(core.sent[1].type, kRecordPen);
  EXPECT_EQ(core.sent[1].id, pen);
  // The object comes last, so a receiver has met both style numbers before the record that refers
  // to them. The 50 is the type Holder wrote into the record.
  EXPECT_EQ(core.sent[2].type, 50u);
  for (const auto& s : core.sent) EXPECT_EQ(s.flags, 0u);
  holder->Release();
}

// An object whose record names a style array beyond its end.
class ArraysOutside final : public CStdShapeObj {
 public:
  uint32_t StyleMask() override { return 0; }
  // The record is announced as a bare header, with no room for any array behind it.
  HRESULT GetRecordSize(uint32_t, uint32_t* size, int) override {
    *size = sizeof(tagORVTRANSPORTHEADER_RT);
    return S_OK;
  }
  HRESULT PackRecord(uint32_t, uint32_t, tagORVTRANSPORTHEADER_RT* record, int) override {
    *record = {sizeof(tagORVTRANSPORTHEADER_RT), 50, 0, 1, 1000, 1004, kNoStyle};
    return S_OK;
  }
};

TEST_F(ObjectHolder, ExportRefusesARecordWhoseStyleArraysLieOutsideIt) {
  CPlugObj holder;
  auto* object = new ArraysOutside;
  holder.Attach(object, nullptr);
  RecordingCore core(document_);
  // The offsets 1000 and 1004 have to be checked against the record's size before they are
  // followed, or the export would read past the buffer. The check also comes before the first
  // send, so a receiver does not get half an object.
  EXPECT_EQ(holder.Export(&core, nullptr), E_FAIL);
  EXPECT_TRUE(core.sent.empty());
}

TEST_F(ObjectHolder, ChangingTheClassKeepsTheOutlineAndReportsIt) {
  CPlugObj* holder = Holder({{Fill(RGB(1, 2, 3)), kStyleKindFill}});
  // The outline is copied before the change, so it can be compared once another object is in the
  // holder. The pointer from Held is not released here, unlike the one from GetObject.
  const std::vector<kelvo::test::OutlineLine> before = kelvo::test::OutlineOf(holder->Held());
  const tagOBJECTDATA place{nullptr, nullptr, nullptr, holder};
  EXPECT_EQ(holder->ChangeClass(CLSID_CurveObj, 54, document_, &place), S_OK);
  EXPECT_EQ(holder->GetType(), kObjectCurve);
  // Starting from kNoStyle makes the later check meaningful: the new object must have written a
  // real style number.
  uint32_t fill = kNoStyle;
  EXPECT_EQ(holder->Held()->GetStyle(kStyleKindFill, &fill), S_OK);
  EXPECT_NE(fill, kNoStyle);
  const std::vector<kelvo::test::OutlineLine> after = kelvo::test::OutlineOf(holder->Held());
  ASSERT_EQ(after.size(), before.size());
  // The number of points in each line is compared, not their coordinates.
  for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].points.size(), before[i].points.size());
  // The events are counted before the refused change further down, so this says nothing about what
  // a refusal reports.
  ASSERT_EQ(document_->host.events.size(), 2u);
  EXPECT_EQ(document_->host.events[0].code, 428u);
  EXPECT_EQ(document_->host.events[1].code, 429u);
  EXPECT_EQ(document_->host.events[1].object, &place);
  // A class that cannot take the record leaves the object in place.
  EXPECT_EQ(holder->ChangeClass(CLSID_RectObj, 9999, document_, &place), S_FALSE);
  EXPECT_EQ(holder->GetType(), kObjectCurve);
  holder->Release();
}

}  // namespace
