// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/objects/path_group.h"

#include <new>
#include <optional>
#include <vector>

#include "vexport/objects/curve_record.h"
#include "vexport/objects/pline.h"
#include "vexport/view/shape_renderer.h"

namespace vexport {
namespace {

// Draws and exports a group's members as one compound shape in the group's own styles. Drawing
// gathers the members' outlines into one point array and leaves the members as they are, while
// exporting turns them into curves and may replace them in the group for good. Both walk the
// member list under a lock and skip members that give no usable shape. Export also walks the layer
// list in step, since the two lists match by position.
const bool kRegistered =
    RegisterObjectClass(kTypePathGroup, []() -> CObjBase* { return new (std::nothrow) CPPGroup(); });

// The stored type of artistic text, whose glyph curves a compound path takes as they are.
constexpr uint32_t kTypeArtisticText = 27;

CKWObject* MemberOf(CNode* entry) { return dynamic_cast<CKWObject*>(nodeGetObject(entry)); }

// The members' outlines back to back, and the point count of every member with one.
struct PolyPolygon {
  std::vector<POINT> points;
  // The counts add up to the number of points: a triangle and a rectangle give 3 and 4 over 7
  // points.
  std::vector<int32_t> counts;
};

PolyPolygon OutlinesOf(CStdServer* members) {
  PolyPolygon shape;
  ListLock lock(members, false);
  for (CNode* entry = members->GetFirst(); entry != nullptr; entry = members->GetNext(entry)) {
    CKWObject* member = MemberOf(entry);
    int32_t count = 0;
    const POINT* outline = member != nullptr ? member->GetOutline(&count) : nullptr;
    if (outline == nullptr || count <= 0) continue;
    shape.points.insert(shape.points.end(), outline, outline + count);
    shape.counts.push_back(count);
  }
  return shape;
}

// The member as a curve: itself when it is one, else its curve equivalent, which takes its
// place in the group for good; null when it has none.
CPLine* CurveOf(CKWObject* member, CNode* entry, CNode* layer, CNode* page) {
  // Tested before the conversion, so that a degenerate member is not replaced; the curve is tested
  // again below because it may be a new object.
  if (member->IsDegenerate() != 0) return nullptr;
  const uint32_t type = member->GetType();
  CKWObject* curve = member;
  if (type != kTypePLine && type != kTypeArtisticText) {
    // The conversion replaces the object in its layer, so it is given the real node there and not
    // the group's link entry.
    const UndoLocation where{page, layer, entry->RealNode()};
    curve = member->ConvertToCurve(&where);
  }
  if (curve == nullptr || curve->IsDegenerate() != 0) return nullptr;
  return dynamic_cast<CPLine*>(curve);
}

// The curve's nodes relative to the origin, with their segment codes (the last one an end).
CurveLine LineOf(CPLine* curve, POINT origin) {
  CurveLine line;
  ListLock lock(curve->GetNodeServer(), false);
  for (CNode* node = curve->GetNodeServer()->GetFirst(); node != nullptr; node = nodeGetNext(node)) {
    const CPLineNode* n = PLineNodeOf(node);
    // With the origin at (100, 50) a node at (120, 80) is written as (20, 30).
    line.points.push_back(POINT{n->x - origin.x, n->y - origin.y});
    line.codes.push_back(n->out == kNodeEnd ? kCurveCodeEnd : static_cast<uint32_t>(n->out));
  }
  // The last code is forced to an end whatever the node says, as no node follows for a segment to
  // reach. End codes further in are kept, so one line can hold several subpaths.
  if (!line.codes.empty()) line.codes.back() = kCurveCodeEnd;
  return line;
}

}  // namespace

int32_t CPPGroup::DrawContent(HDC dc, const view::CMapper* mapper, const RECT* update,
                              const view::ShapeContext* context, int32_t mode) {
  std::optional<CFillStyle> kept_fill;
  std::optional<CPenStyle> kept_pen;
  std::optional<CShadowStyle> kept_shadow;
  // MakeSilhouette changes the group's own styles, so mode 1 copies them by value first and puts
  // them back after drawing. A return added in between would leave the silhouette styles in the
  // group.
  if (mode == 1) {
    kept_fill.emplace(*GetFillStyle());
    kept_pen.emplace(*GetPenStyle());
    kept_shadow.emplace(*GetShadowStyle());
    MakeSilhouette();
  }
  CStdServer* members = nullptr;
  GetMemberLists(&members, nullptr);
  PolyPolygon shape = OutlinesOf(members);
  // Brought up to date before the rectangle below is taken, as that is passed on with every
  // drawing call.
  ComputeBounds();
  const RECT bounds{Bounds().left, Bounds().top, Bounds().right, Bounds().bottom};
  const auto draw = [&](CFillStyle* fill, CPenStyle* pen, POINT offset) {
    view::shpDrawPolyPolygon(dc, mapper, shape.points.data(), shape.counts.data(),
                             static_cast<int32_t>(shape.points.size()), static_cast<int32_t>(shape.counts.size()), fill,
                             pen, context, update, &bounds, offset.x, offset.y);
  };
  if (!shape.counts.empty()) {
    // The shadow is drawn first so that the shape lies over it. ShadeLike works on copies, which
    // leaves the group's fill and pen as they are for the second call.
    if (GetShadowStyle()->GetShadowKind() != 0) {
      CFillStyle fill = *GetFillStyle();
      CPenStyle pen = *GetPenStyle();
      ShadeLike(&fill, &pen);
      draw(&fill, &pen, ShadowOffset(mapper, mode));
    }
    draw(GetFillStyle(), GetPenStyle(), POINT{0, 0});
  }
  if (mode == 1) {
    *GetFillStyle() = *kept_fill;
    *GetPenStyle() = *kept_pen;
    *GetShadowStyle() = *kept_shadow;
  }
  return 1;
}

int32_t CPPGroup::Export(IOrvTransportCore* core, void* style_map, const POINT* origin) {
  if (core == nullptr || !IsExportable(false)) return 1;
  CStdServer *members = nullptr, *layers = nullptr;
  GetMemberLists(&members, &layers);
  std::vector<CurveLine> lines;
  {
    ListLock member_lock(members, true);
    ListLock layer_lock(layers, true);
    CNode* layer = layers->GetFirst();
    // If the layer list runs out first, the layer stays null and the remaining members are still
    // visited.
    for (CNode* entry = members->GetFirst(); entry != nullptr;
         entry = members->GetNext(entry), layer = layer != nullptr ? layers->GetNext(layer) : nullptr) {
      CKWObject* member = MemberOf(entry);
      CPLine* curve = member != nullptr ? CurveOf(member, entry, layer != nullptr ? layer->RealNode() : nullptr,
                                                  PageNode())
                                        : nullptr;
      // A curve of fewer than two nodes has no segment to send, but a conversion done to get it
      // stays.
      if (curve == nullptr || curve->GetNodeCount() < 2) continue;
      lines.push_back(LineOf(curve, *origin));
    }
  }
  // The answer 1 means that nothing was sent, here because no member gave a curve; 0 follows a
  // sent record.
  if (lines.empty()) return 1;
  CurveRecord record(lines);
  // The style references go into the record's header, so this has to come before Send.
  ExportStyleRefs(core, style_map, record.Header(), 0);
  record.Send(core, style_map);
  return 0;
}

void CPPGroup::Select(int32_t on, tagSELECTINFO* selection) {
  // The member pointer picks which count of shapes SelectAsCompound raises beside the group count,
  // so a compound path outside any group is counted in both.
  SelectAsCompound(on, selection, &tagTYPECOUNTS::path_groups);
}

}  // namespace vexport
