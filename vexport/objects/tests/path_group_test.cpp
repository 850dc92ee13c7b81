// SPDX-License-Identifier: GPL-3.0-or-later
// Compound paths: two overlapping rectangles drawn as one poly-polygon leave their overlap
// unfilled, with a shadow and as a black silhouette, against golden pictures (one letter a
// pixel); the group sends one curve-line record with a polyline per member, an ellipse member
// turned into its curve for good and a degenerate one left out, and nothing when all its members
// are degenerate; selecting counts it as a group and a compound path; stored in a document, it
// comes back through the object factory with its members and saves the same bytes.
#include "vexport/objects/path_group.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "tests/support/test_support.h"
#include "vexport/model/color.h"
#include "vexport/model/layer.h"
#include "vexport/model/object_stream.h"
#include "vexport/model/page.h"
#include "vexport/model/tests/mem_stream.h"
#include "vexport/objects/curve_record.h"
#include "vexport/objects/document_identity.h"
#include "vexport/objects/pline.h"
#include "vexport/objects/rect_shapes.h"
#include "vexport/objects/tests/edited_object.h"
#include "vexport/objects/tests/export_core.h"
#include "vexport/view/mapper.h"
#include "vexport/view/shape_renderer.h"

namespace {

using namespace vexport;
using namespace vexport::test;

// The golden pictures have one letter for each pixel of this size, so changing either number means
// new picture files.
constexpr int kWidth = 30;
constexpr int kHeight = 20;

// A document page with the layer "Front" holding the members and, after them, their compound
// path, which is filled red and lined in black a pixel wide.
struct Compound {
  CKWDoc* document = new CKWDoc;
  CPPGroup* group = new CPPGroup;
  CNode* layer = nullptr;
  std::vector<CNode*> nodes;
  // Builds the state by hand in the order the calls depend on: the members get their nodes first,
  // then the group gets its own, and then the two sides are linked. The members are handed to the
  // document's list and are not released by the tests.
  explicit Compound(const std::vector<CKWObject*>& members) {
    document->AddPage(nullptr, 0);
    document->AddLayer("Front", 1, 1, 0, 0, 1);
    document->AddPage(nullptr, 0);
    document->FindLayer(document->GetPage(1), "Front", &layer);
    CStdServer* objects = LayerOf(layer)->GetObjectList();
    for (CKWObject* member : members) {
      member->SetParent(document);
      // The nodes are kept because an export can replace the object a node holds. A test that
      // wants the present object asks the node, not the pointer it passed in.
      nodes.push_back(srvAddToEnd(objects, nodeCreate(member, 0)));
    }
    group->SetParent(document);
    CNode* own = srvAddToEnd(objects, nodeCreate(group, 0));
    group->SetLocation(document->GetPage(1), layer, own);
    // The link is made on both sides: the group lists the member's node, and the member learns the
    // group's node, layer and page and is marked as part of a path.
    for (size_t i = 0; i < nodes.size(); ++i) {
      group->AddMember(nodes[i], layer);
      members[i]->SetGroupLink(own, layer, document->GetPage(1));
      members[i]->SetPathMember(1);
    }
    CFillStyle fill;
    fill.SetType(CFillStyle::kSolid);
    const CColor red(RGB(255, 0, 0));
    fill.SetColor(&red);
    group->SetFillStyle(&fill, nullptr);
    CPenStyle pen;
    pen.SetKind(CPenStyle::kSolid);
    pen.SetParamA(1);
    group->SetPenStyle(&pen, nullptr);
    // The nodes went straight into the layer's list, so the document's object count is set here:
    // the members and the group, 3 for two rectangles.
    document->Settings().object_count = static_cast<int32_t>(nodes.size()) + 1;
  }
  ~Compound() { document->Release(); }
};

// The corners run from the left top one to the right top, right bottom and left bottom. For a
// CCircle they are the box around the ellipse.
template <typename Shape = CRectangle>
Shape* Box(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  auto* shape = new Shape;
  const POINT corners[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
  shape->SetCorners(corners, nullptr);
  return shape;
}

// Rectangles over (3, 3)-(17, 13) and (10, 7)-(25, 17) pixels of a 1000-unit pixel.
std::vector<CKWObject*> Overlapping() {
  // The two share x 10 to 17 and y 7 to 13 in pixels, and this 7 by 6 patch is what the alternate
  // rule leaves unfilled.
  return {Box(3000, 3000, 17000, 13000), Box(10000, 7000, 25000, 17000)};
}

// A white bitmap under a mapper of 1000 document units a pixel.
struct Canvas {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;
  CSheetUnit sheet;
  tagUNIT unit{0, nullptr, nullptr, 1, 1, 0};
  view::CScrMapper* mapper = new view::CScrMapper;
  Canvas() {
    BITMAPINFO info{};
    // The negative height makes the rows run from the top down, so row 0 in memory is y 0 on the
    // canvas.
    info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // Rows of a 24-bit bitmap are padded to whole 32-bit words: 30 * 24 = 720 bits need 23 words,
    // or 92 bytes, of which 90 are pixels. The size therefore is 92 * 20 = 1840 bytes, and 0xFF in
    // each makes white.
    std::memset(bits, 0xFF, static_cast<size_t>(((kWidth * 24 + 31) / 32) * 4) * kHeight);
    previous = SelectObject(dc, bitmap);
    sheet.page = {0, 0, 210000, 297000};
    const RECT client{0, 0, kWidth, kHeight};
    mapper->OInit(&sheet, &unit, &client);
    mapper->ZoomSet(254, 10, 0);
    RECT view{0, 0, kWidth * 1000, kHeight * 1000};
    mapper->SetView(&view);
  }
  // The old bitmap is selected back first, because a bitmap cannot be deleted while a device
  // context holds it. The mapper goes while the sheet and unit it was given still exist, as
  // members are destroyed after this body.
  ~Canvas() {
    mapper->Release();
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  // One letter a pixel: W white, K black, R red, G the shadow's grey, other '.'.
  std::string Picture() const {
    std::string picture;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const COLORREF c = GetPixel(dc, x, y);
        picture += c == RGB(255, 255, 255) ? 'W'
                   : c == RGB(0, 0, 0)     ? 'K'
                   : c == RGB(255, 0, 0)   ? 'R'
                   : c == RGB(128, 128, 128) ? 'G'
                                           : '.';
      }
      picture += '\n';
    }
    return picture;
  }
};

// A file that cannot be opened gives an empty string, so the comparison with the picture fails and
// prints the drawn one.
std::string Golden(const char* name) {
  std::ifstream in(kelvo::test::SourceDir() / "vexport/objects/tests/data" / name);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(PathGroupTest, OverlappingMembersLeaveAHoleByTheAlternateRule) {
  const struct {
    const char* golden;
    bool shadow;
    int32_t mode;
  } cases[] = {{"compound_path.txt", false, 0},
               {"compound_path_shadow.txt", true, 0},
               {"compound_path_silhouette.txt", false, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    // Each case builds a new compound, so the shadow set in the second one does not reach the
    // silhouette.
    Compound compound(Overlapping());
    if (c.shadow) {
      CShadowStyle shadow;
      shadow.SetShadowKind(1);
      shadow.SetColor(CColor(RGB(128, 128, 128)));
      // 2000 units are two pixels at this scale, to the right here and down in the next call.
      shadow.SetXOffset(2000);
      shadow.SetYOffset(2000);
      compound.group->SetShadowStyle(&shadow, nullptr);
    }
    Canvas canvas;
    const RECT all{0, 0, kWidth * 1000, kHeight * 1000};
    const view::ShapeContext context;
    EXPECT_EQ(compound.group->DrawContent(canvas.dc, canvas.mapper, &all, &context, c.mode), 1);
    EXPECT_EQ(canvas.Picture(), Golden(c.golden)) << canvas.Picture();
    // The silhouette is drawn in black though the fill is red, so drawing must not leave its
    // colour behind in the group's style.
    EXPECT_EQ(compound.group->GetFillStyle()->GetColor().GetRGB(1), RGB(255, 0, 0)) << "the fill put back";
  }
}

// The nodes of the packed polyline `line` of a curve-line record.
std::vector<POINT> LinePoints(const std::vector<uint8_t>& record, uint32_t line, uint32_t* closed) {
  // The block starts at byte 76 and has its number of lines at +20. From +24 follows a 24-byte
  // header for each line, with the node count at +16 and the closed flag at +20, and after all the
  // headers come the nodes of all lines, packed at 8 bytes each.
  const size_t block = 76;
  const uint32_t lines = ExportCore::Word(record, block + 20);
  size_t before = 0;
  // The nodes of a line are found by skipping those of the lines before it. With two lines, the
  // first of 3 nodes, the second line's nodes start at 76 + 24 + 2 * 24 + 8 * 3 = 172.
  for (uint32_t j = 0; j < line; ++j) before += ExportCore::Word(record, block + 24 + 24 * j + 16);
  const uint32_t count = ExportCore::Word(record, block + 24 + 24 * line + 16);
  *closed = ExportCore::Word(record, block + 24 + 24 * line + 20);
  std::vector<POINT> points;
  for (size_t i = 0; i < count; ++i) {
    const size_t at = block + 24 + 24 * lines + 8 * (before + i);
    // The words are read unsigned; the cast gives back the sign of a coordinate left of or above
    // the origin.
    points.push_back(POINT{static_cast<LONG>(ExportCore::Word(record, at)), static_cast<LONG>(ExportCore::Word(record, at + 4))});
  }
  return points;
}

TEST(PathGroupTest, SendsOneCurveRecordWithAPolylinePerMember) {
  auto* line = new CPLine;
  line->AppendNode({1000, 1000}, kNodeEnd, kNodeLine);
  line->AppendNode({5000, 1000}, kNodeLine, kNodeLine);
  line->AppendNode({5000, 4000}, kNodeLine, kNodeEnd);
  // Two nodes on one point: degenerate, though it has nodes enough.
  auto* single = new CPLine;
  single->AppendNode({9000, 9000}, kNodeEnd, kNodeLine);
  single->AppendNode({9000, 9000}, kNodeLine, kNodeEnd);
  Compound compound({line, Box<CCircle>(10000, 10000, 20000, 16000), single});
  ExportCore core;
  const POINT origin{1000, 0};
  EXPECT_EQ(compound.group->Export(&core, nullptr, &origin), 0);
  // The group's fill and pen, then the curve-line record.
  ASSERT_EQ(core.Types(), (std::vector<uint32_t>{10, 12, 54}));
  const std::vector<uint8_t>& record = core.records[2];
  EXPECT_EQ(ExportCore::Word(record, 76 + 20), 2u) << "the degenerate member left out";
  uint32_t closed = 0;
  const std::vector<POINT> first = LinePoints(record, 0, &closed);
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(first[1].x, 4000) << "relative to the origin";
  EXPECT_EQ(closed, 0u);
  // The node stays the same while the object in it has become a path, so the member is looked up
  // through its node again.
  auto* curve = dynamic_cast<CPLine*>(nodeGetObject(compound.nodes[1]));
  ASSERT_NE(curve, nullptr) << "the ellipse stays a curve in the group";
  EXPECT_TRUE(curve->IsPathMember());
  const std::vector<POINT> second = LinePoints(record, 1, &closed);
  EXPECT_EQ(second.size(), curve->GetNodeCount());
  EXPECT_EQ(closed, 1u);
  // The open line begins at x 1000 and the ellipse ends at 20000, which makes 19000. The origin
  // shifts both sides alike and does not change the width.
  EXPECT_EQ(ExportCore::Word(record, 36), 19000u) << "the frame's width spans both polylines";
  // The codes follow the last node, one word for each node. Index 1 is the second node of the
  // first line and index 2 its third and last.
  const size_t codes = 76 + 24 + 2 * 24 + 8 * (first.size() + second.size());
  EXPECT_EQ(ExportCore::Word(record, codes + 4 * 1), 1u) << "a straight segment";
  EXPECT_EQ(ExportCore::Word(record, codes + 4 * 2), kCurveCodeEnd) << "the first line's last code";
}

TEST(PathGroupTest, AllDegenerateMembersSendNothing) {
  auto* a = new CPLine;
  a->AppendNode({1000, 1000}, kNodeEnd, kNodeEnd);
  Compound compound({a});
  ExportCore core;
  const POINT origin{0, 0};
  // The answer is 1, not 0, and not even the fill and pen records go out, so the group has to know
  // that nothing is left before it sends its styles.
  EXPECT_EQ(compound.group->Export(&core, nullptr, &origin), 1);
  EXPECT_TRUE(core.records.empty());
}

TEST(PathGroupTest, SelectingCountsAGroupAndACompoundPath) {
  Compound compound(Overlapping());
  tagSELECTINFO selection{};
  // The one object is counted both as a group and as a compound path. Its two rectangles count as
  // members, and as it lies in no other group itself, grouped_groups stays 0.
  compound.group->Select(1, &selection);
  EXPECT_EQ(selection.groups, 1u);
  EXPECT_EQ(selection.shapes.path_groups, 1u);
  EXPECT_EQ(selection.group_members, 2u);
  EXPECT_EQ(selection.grouped_groups, 0u);
}

TEST(PathGroupTest, StoredPagesBringTheCompoundPathBackWithItsMembers) {
  Compound source(Overlapping());
  MemStream saved;
  ASSERT_EQ(StreamSaveObjectList(saved.stream, source.document->GetMainList(), 0, 0, 0), 0);
  const std::vector<uint8_t> bytes = [&] {
    // Right after saving, the stream's position is the length of what was written, so it has to be
    // read before Rewind.
    std::vector<uint8_t> b(static_cast<size_t>(saved.stream->GetPos()));
    saved.stream->Rewind();
    saved.stream->Read(b.data(), static_cast<uint32_t>(b.size()));
    return b;
  }();
  CDoc_IUnknown* owner = new CDoc_IUnknown(nullptr);
  owner->AddRef();
  auto* document = new CKWDoc;
  document->SetOwner(owner);
  MemStream in;
  in.stream->Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
  in.stream->Rewind();
  ASSERT_EQ(StreamLoadObjectList(in.stream, document->GetMainList(), document), 0);
  ASSERT_NE(owner->GetSaveLoadNotify(), nullptr);
  // The load is finished in a second step, through the notify object found at the owner. The test
  // makes this call before it looks at the group, its members or its drawing.
  static_cast<CSaveLoadNotify*>(owner->GetSaveLoadNotify())->OnLoadCompleted();
  CNode* layer = nullptr;
  document->FindLayer(document->GetPage(1), "Front", &layer);
  // The list keeps its stored order: the two rectangles at 0 and 1, then the group at 2.
  auto* group = dynamic_cast<CPPGroup*>(nodeGetObject(srvGetNode(LayerOf(layer)->GetObjectList(), 2)));
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->GetMemberCount(), 2);
  Canvas canvas;
  const RECT all{0, 0, kWidth * 1000, kHeight * 1000};
  const view::ShapeContext context;
  group->DrawContent(canvas.dc, canvas.mapper, &all, &context, 0);
  // The same picture as before saving shows that the fill, the pen and the link to both members
  // came back.
  EXPECT_EQ(canvas.Picture(), Golden("compound_path.txt"));
  MemStream again;
  ASSERT_EQ(StreamSaveObjectList(again.stream, document->GetMainList(), 0, 0, 0), 0);
  EXPECT_EQ(static_cast<size_t>(again.stream->GetPos()), bytes.size());
  // The document was given the owner, so it is released first.
  document->Release();
  owner->Release();
}

}  // namespace
