// SPDX-License-Identifier: GPL-3.0-or-later
// The document's selection: objects of one page held three ways at once (each node's selection
// mark, the two lists of object and layer links, the selection record), changed by object, by
// point, by rectangle, all, none or inverted, described in the status bar and edited as one;
// and the insertion and removal of objects in layers with undo.
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/win/format.h"
#include "vexport/model/document.h"
#include "vexport/model/layer.h"
#include "vexport/model/node_helpers.h"
#include "vexport/model/page.h"
#include "vexport/model/progress.h"
#include "vexport/model/undo.h"
#include "vexport/objects/group_undo.h"
#include "vexport/objects/obj_group.h"
#include "vexport/objects/pline.h"
#include "vexport/view/mapper.h"
#include "vexport/view/primitives.h"

namespace vexport {
namespace {

// What ShowSelectionInfo answers while there is no status bar; the top bit makes it a failure as
// an HRESULT.
constexpr HRESULT kNoStatus = static_cast<HRESULT>(0xC0000003);
constexpr int32_t kPaneSelection = 5;
constexpr uint32_t kHitPathGroup = 4;

// Null when the node's object is of another class, so callers test the result before using it.
CKWObject* ObjectOf(CNode* node) { return dynamic_cast<CKWObject*>(nodeGetObject(node)); }

bool IsGroupKind(CKWObject* object) {
  const uint32_t type = object != nullptr ? object->GetType() : 0;
  return type == kTypeGroup || type == kTypePathGroup || type == kTypeBlendGroup;
}

// The layers of the page a selection may take objects from: visible and unlocked.
template <typename Visit>
void ForEachOpenLayer(CNode* page, Visit visit) {
  CKWPage* sheet = PageOf(page);
  if (sheet == nullptr) return;
  // Runs from the first layer to the last, which is from the bottom up; FindFromTop walks the same
  // layers the other way.
  for (CNode* layer = srvGetFirst(sheet->GetLayerList()); layer != nullptr; layer = nodeGetNext(layer)) {
    const CKWLayer* plane = LayerOf(layer);
    if (plane != nullptr && plane->visible != 0 && plane->locked == 0) visit(layer);
  }
}

// The group node of a grouped object, null for none.
CNode* GroupNodeOf(CKWObject* member) {
  CNode* group = nullptr;
  if (member != nullptr && member->IsGrouped()) member->GetGroupLink(&group, nullptr, nullptr);
  return group;
}

// A null node counts as not selected, so the result of BlendOf can be passed in directly.
bool IsSelected(CNode* node) { return node != nullptr && (nodeGetUserFlags(node) & kNodeSelected) != 0; }

bool IsBlend(CKWObject* object) { return object != nullptr && object->GetType() == kTypeBlendGroup; }

// The node of the blend whose end the object is, null for any other object.
CNode* BlendOf(CKWObject* end) {
  CNode* group = GroupNodeOf(end);
  // Belonging to a blend group is not enough: the object must also carry the mark of a blend's
  // end, which LetGoOfMembers takes away.
  return group != nullptr && end->IsBlendMember() && IsBlend(ObjectOf(group)) ? group : nullptr;
}

// Each member of the group with the layer entry at its position (`layer` where that is missing).
template <typename Visit>
void ForEachMember(CObjGroup* group, CNode* layer, Visit visit) {
  CStdServer* nodes = nullptr;
  CStdServer* layers = nullptr;
  group->GetMemberLists(&nodes, &layers);
  // The two lists run in step, the third member going with the third layer entry. Both hold links,
  // so the visitor is given the real nodes behind them.
  CNode* member_layer = srvGetFirst(layers);
  for (CNode* member = srvGetFirst(nodes); member != nullptr; member = nodeGetNext(member)) {
    visit(member->RealNode(), member_layer != nullptr ? member_layer->RealNode() : layer);
    member_layer = nodeGetNext(member_layer);
  }
}

// The group lets go of the members still linked to it, and a blend's ends are plain objects
// again. While undo records (and so keeps the group when it is deleted from its layer), a record
// that links them to it again, a blend's ends as its ends, comes first, so that an undo gives
// the group back whole.
void LetGoOfMembers(CKWDoc* document, CNode* group_node) {
  CObjGroup* group = GroupOf(group_node);
  if (group == nullptr) return;
  std::vector<CKWObject*> linked;
  std::vector<CNode*> nodes;
  ForEachMember(group, nullptr, [&](CNode* member, CNode*) {
    CKWObject* object = ObjectOf(member);
    // A member may have left or joined another group meanwhile; those whose link does not lead to
    // this group are left alone.
    if (object == nullptr || GroupNodeOf(object) != group_node) return;
    linked.push_back(object);
    nodes.push_back(member);
  });
  if (linked.empty()) return;
  // The record has to be made before ReleaseMembers, while the members are still linked. A group
  // without a layer node gets none, as the record needs that location.
  if (document->IsRecordingUndo() && group->LayerNode() != nullptr) {
    if (auto* record = new (std::nothrow) CUndoGroup()) {
      record->SetKind(kGroupUndoUngrouped);
      record->SetValues(group->GetType() == kTypePathGroup ? 1 : 0, 0);
      record->Init(group_node, group->LayerNode(), group->PageNode());
      for (CNode* member : nodes) record->AddMember(member);
      document->AddUndoRecord(record);
    }
  }
  group->ReleaseMembers();
  // Done after the record is made; from here on BlendOf no longer finds a blend for these objects.
  if (IsBlend(group))
    for (CKWObject* end : linked) end->SetBlendMember(0);
}

// The outermost group the object lies in, and the group's layer; the object itself when it is
// not grouped.
CNode* OutermostGroup(CNode* object, CNode** layer) {
  // For an object in group A, which lies in group B, the loop goes through A and ends with B. The
  // caller's layer is replaced by that of a group that knows its own and otherwise stays as passed
  // in.
  CNode* outermost = object;
  for (CNode* group = GroupNodeOf(ObjectOf(object)); group != nullptr; group = GroupNodeOf(ObjectOf(group))) {
    outermost = group;
    if (auto* owner = dynamic_cast<CObjGroup*>(ObjectOf(group)); owner != nullptr && owner->LayerNode() != nullptr)
      *layer = owner->LayerNode();
  }
  return outermost;
}

// The text key of the one kind all N selected objects are, else the common one.
const char* KindKey(const tagTYPECOUNTS& shapes, uint32_t n) {
  // A kind is named only if it accounts for the whole selection: 3 ellipses among 3 objects give
  // the circle's key, 2 ellipses and a star the common one.
  const struct {
    uint32_t count;
    const char* key;
  } kinds[] = {{shapes.polylines, "IDS_OBJ_PLINE"},    {shapes.rectangles, "IDS_OBJ_RECTANGLE"},
               {shapes.ellipses, "IDS_OBJ_CIRCLE"},    {shapes.stars, "IDS_OBJ_STAR"},
               {shapes.polygons, "IDS_OBJ_NPOLYGON"},  {shapes.bitmaps, "IDS_OBJ_BMP"},
               {shapes.metafiles, "IDS_OBJ_WMF"},      {shapes.ole_objects, "IDS_OBJ_OLE"},
               {shapes.tables, "IDS_OBJ_TABLE"},       {shapes.paragraph_texts, "IDS_OBJ_PAR_TXT"},
               {shapes.artistic_texts, "IDS_OBJ_ART_TXT"}};
  for (const auto& kind : kinds)
    if (kind.count == n) return kind.key;
  return "IDS_OBJ_COMMON";
}

// The two escaped bytes are the multiplication sign in UTF-8. The space behind them also ends the
// escape, which would otherwise swallow a following hex digit.
std::string Times(uint32_t n) { return kp::FormatA("%u\xC3\x97 ", n); }

// Builds the text from the counts alone, in four cases: no group, exactly one group with its
// contents, nothing but groups, and a mixture. The selected count includes the groups as well as
// their members, so these are taken off to get the number shown.
std::string Description(const tagSELECTION& record) {
  const uint32_t n = record.count;
  const tagSELECTINFO& info = record.info;
  const uint32_t g = info.groups, m1 = info.grouped_groups, m2 = info.group_members;
  const uint32_t p = info.shapes.path_groups, b = info.shapes.blend_groups;
  if (g == 0) {
    // A single object gets no number. Each blend takes two off the count, so 5 objects with one
    // blend are shown as 3.
    std::string text = n == 1 ? std::string() : Times(n - 2 * b);
    text += KindKey(info.shapes, n);
    text += " ";
    // UpdateSelectionLayer leaves the name empty when the objects lie in layers of different
    // names.
    if (record.layer.IsEmpty()) return text + "IDS_OBJ_ON_MULTI_LAY";
    return text + "IDS_OBJ_ON_LAYER " + static_cast<const char*>(record.layer);
  }
  // One group with three plain members has n = 4 and m2 = 3, and 4 = 0 + 3 + 1; the text then
  // shows one group and, unless it is a blend, the 3 in brackets.
  if (g == 1 && n == m1 + m2 + 1) {
    std::string text = Times(1) + (p != 0 ? "IDS_OBJ_PPGROUP" : b != 0 ? "IDS_OBJ_BLEGROUP" : "IDS_OBJ_GROUP");
    if (b == 0) text += kp::FormatA(" (%u)", m2);
    return text;
  }
  // Two groups with five members together have n = 7 = 2 + 0 + 5 and are shown as 2. The
  // particular name is used if the groups are of one kind, the mixed one if path or blend groups
  // are among others.
  if (n == g + m1 + m2) {
    return Times(g) + (p == g         ? "IDS_OBJ_PPGROUP"
                       : b == g       ? "IDS_OBJ_BLEGROUP"
                       : p != 0 || b != 0 ? "IDS_OBJ_DIFFGROUP"
                                          : "IDS_OBJ_GROUP");
  }
  // A group of three beside two loose objects has n = 6, so 6 - 0 - 3 shows 3: the group and the
  // two objects.
  return Times(n - m1 - m2) + "IDS_OBJ_COMMON";
}

// Each object of the page's visible unlocked layers from the top layer down, each layer's from
// its top, until `visit` answers true; the object and layer it stopped at.
template <typename Visit>
std::pair<CNode*, CNode*> FindFromTop(CNode* page, Visit visit) {
  CKWPage* sheet = PageOf(page);
  // Without a page the loop does not run, and the caller gets two null nodes, the same as when
  // nothing matches.
  for (CNode* plane = sheet != nullptr ? sheet->GetLayerList()->GetLast() : nullptr; plane != nullptr;
       plane = nodeGetPrev(plane)) {
    const CKWLayer* open = LayerOf(plane);
    if (open == nullptr || open->visible == 0 || open->locked != 0) continue;
    for (CNode* object = open->GetObjectList()->GetLast(); object != nullptr; object = nodeGetPrev(object)) {
      CKWObject* shape = ObjectOf(object);
      if (shape != nullptr && visit(shape)) return {object, plane};
    }
  }
  return {nullptr, nullptr};
}

// The inner rectangle must lie wholly inside, with touching edges allowed. Bounds that are not
// valid never match, so an object without an extent is not caught.
bool Within(const tagBOUNDRECT& inner, const RECT& outer) {
  return inner.valid != 0 && inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
         inner.bottom <= outer.bottom;
}

}  // namespace

uint32_t CKWDoc::GetSelectionCount(CNode* page) {
  // The test for null matters, because selection_page_ is null too when nothing is selected.
  return page != nullptr && page == selection_page_ ? selection_.count : 0;
}

// Entry i of one list belongs to entry i of the other. Whatever adds or removes an entry must do
// so in both, or objects get paired with the wrong layers.
void CKWDoc::SelectionAdd(CNode* object, CNode* layer) {
  srvAddToEnd(selected_, nodeCreateLink(object));
  srvAddToEnd(selected_layers_, nodeCreateLink(layer));
}

void CKWDoc::SelectionRemove(CNode* object) {
  int32_t index = 0;
  for (CNode* link = srvGetFirst(selected_); link != nullptr; link = nodeGetNext(link), ++index) {
    // The list holds links, so the nodes behind them are compared and not the links themselves.
    if (link->RealNode() != object->RealNode()) continue;
    srvDeleteNode(link);
    srvDeleteNode(srvGetNode(selected_layers_, static_cast<uint32_t>(index)));
    // The loop must end here, since its link has just been deleted. An object that is not in the
    // list changes nothing.
    return;
  }
}

// Empties the lists alone; the marks on the nodes and the selection record are the caller's
// concern.
void CKWDoc::SelectionClear() {
  while (CNode* link = srvGetFirst(selected_)) srvDeleteNode(link);
  while (CNode* link = srvGetFirst(selected_layers_)) srvDeleteNode(link);
}

// Sets all three forms of the selection for one object. It does not test whether the object is
// selected already; a second call would add a second link and count it twice, so callers have to
// test or clear first.
void CKWDoc::SelectOne(CNode* page, CNode* object, CNode* layer) {
  CKWObject* shape = ObjectOf(object);
  if (shape == nullptr) return;
  // Both calls widen the rectangle they are given, so the record grows to the union over the
  // selected objects.
  shape->GetGeometryRect(&selection_.geometry);
  shape->GetBoundingRect(&selection_.bounds);
  shape->Select(1, &selection_.info);
  nodeSetUserFlags(object, kNodeSelected);
  SelectionAdd(object, layer);
  ++selection_.count;
  selection_page_ = page;
}

// Takes back the mark, the links and the count, but the rectangles and the counts by kind cannot
// be shrunk by one object. Callers follow up with RecalcSelection(1) to get them right.
void CKWDoc::DeselectOne(CNode* object) {
  if (CKWObject* shape = ObjectOf(object)) shape->Select(0, nullptr);
  nodeClearUserFlags(object, kNodeSelected);
  SelectionRemove(object);
  if (selection_.count > 0) --selection_.count;
  // With the last object gone no page owns the selection, and the next SelectOne may start on any
  // page.
  if (selection_.count == 0) selection_page_ = nullptr;
}

void CKWDoc::SelectionChanged() {
  // Must come first, as the text shown next contains the layer's name.
  UpdateSelectionLayer();
  ShowSelectionInfo(&selection_, selection_.count == 0 ? 1 : 0);
}

// Selects the group node and its contents at any depth. What is selected already is passed over,
// so an object is not counted twice.
void CKWDoc::SelectGroup(CNode* group, CNode* layer) {
  auto* members = dynamic_cast<CObjGroup*>(ObjectOf(group));
  if (members == nullptr) return;
  // In an empty selection no page is set yet, so the group's own page is taken; this is settled
  // before SelectOne sets selection_page_.
  CNode* page = selection_page_ != nullptr ? selection_page_ : members->PageNode();
  if (!IsSelected(group)) SelectOne(page, group, layer);
  ForEachMember(members, layer, [&](CNode* member, CNode* member_layer) {
    // A nested group is handed the layer entry of its own position, since members may lie in
    // different layers.
    if (IsGroupKind(ObjectOf(member))) SelectGroup(member, member_layer);
    else if (!IsSelected(member)) SelectOne(page, member, member_layer);
  });
}

// The reverse of SelectGroup, leaving the rectangles and counts by kind to a later
// RecalcSelection.
void CKWDoc::DeselectGroup(CNode* group, CNode* layer) {
  auto* members = dynamic_cast<CObjGroup*>(ObjectOf(group));
  if (members == nullptr) return;
  if (IsSelected(group)) DeselectOne(group);
  ForEachMember(members, layer, [&](CNode* member, CNode* member_layer) {
    if (IsGroupKind(ObjectOf(member))) DeselectGroup(member, member_layer);
    else if (IsSelected(member)) DeselectOne(member);
  });
}

// One end alone is selected as a plain object. Once the other end is selected as well, the blend
// node joins them, which makes a count of 3.
void CKWDoc::SelectBlendPart(CKWObject* object, CNode* node, CNode* layer) {
  CNode* blend = BlendOf(object);
  CObjGroup* group = GroupOf(blend);
  CNode* page = selection_page_ != nullptr || group == nullptr ? selection_page_ : group->PageNode();
  if (!IsSelected(node)) SelectOne(page, node, layer);
  if (group == nullptr || IsSelected(blend)) return;
  bool other_selected = false;
  ForEachMember(group, layer, [&](CNode* member, CNode*) { other_selected |= member != node && IsSelected(member); });
  // SelectOne above has set selection_page_ by now, so it can be used even if the selection was
  // empty before.
  if (other_selected) SelectOne(selection_page_, blend, group->LayerNode());
}

void CKWDoc::SelectWhole(CNode* page, CNode* object, CNode* layer) {
  SelectOne(page, object, layer);
  // The blend is selected already, so SelectGroup adds just its parts.
  if (IsBlend(ObjectOf(object))) SelectGroup(object, layer);
}

// A blend is deselected together with its parts. An end takes the blend node out with it but
// leaves the other end selected.
void CKWDoc::DeselectWhole(CNode* object) {
  CKWObject* shape = ObjectOf(object);
  if (IsBlend(shape)) {
    DeselectGroup(object, nullptr);
    return;
  }
  DeselectOne(object);
  if (CNode* blend = BlendOf(shape); IsSelected(blend)) DeselectOne(blend);
}

void CKWDoc::SelectObject(CNode* page, CNode* object, CNode* layer, int32_t, int32_t replace) {
  // A selection lies on one page, so choosing an object on another page drops the old selection
  // even when adding was asked for.
  if (replace != 0 || page != selection_page_) DeselectAll(0);
  if (!IsSelected(object)) SelectWhole(page, object, layer);
  // Rectangles only: SelectOne has already counted the object, and a recount is not needed when
  // nothing was taken away.
  if (replace == 0) RecalcSelection(0);
  SelectionChanged();
}

void CKWDoc::DeselectObject(CNode* page, CNode* object, int32_t recalc) {
  if (page == nullptr || page != selection_page_) return;
  if (IsSelected(object)) DeselectWhole(object);
  // Counted again too: the counts of what left would stay in the description.
  if (recalc != 0) RecalcSelection(1);
  SelectionChanged();
}

void CKWDoc::SelectAll(CNode* page, int32_t) {
  // Clearing first lets SelectOne be called for every object below without a test.
  DeselectAll(0);
  ForEachOpenLayer(page, [&](CNode* layer) {
    // Groups and their members are taken one by one as they stand in the layers, so there is no
    // descent into groups here.
    for (CNode* object = srvGetFirst(LayerOf(layer)->GetObjectList()); object != nullptr; object = nodeGetNext(object))
      SelectOne(page, object, layer);
  });
  SelectionChanged();
}

void CKWDoc::DeselectAll(int32_t) {
  // With nothing selected the status bar is not written again.
  if (selection_page_ == nullptr && srvGetCount(selected_) == 0) return;
  // The marks must be cleared before the lists are emptied, because the links are the way to the
  // marked nodes.
  for (CNode* link = srvGetFirst(selected_); link != nullptr; link = nodeGetNext(link)) {
    CNode* object = link->RealNode();
    if (CKWObject* shape = ObjectOf(object)) shape->Select(0, nullptr);
    nodeClearUserFlags(object, kNodeSelected);
  }
  SelectionClear();
  ResetSelectionInfo(1);
}

void CKWDoc::InvertSelection(CNode* page, int32_t suspend) {
  // The inverse of an empty selection is everything, on whichever page is given.
  if (selection_page_ == nullptr) {
    SelectAll(page, suspend);
    return;
  }
  if (page != selection_page_) return;
  ForEachOpenLayer(page, [&](CNode* layer) {
    for (CNode* object = srvGetFirst(LayerOf(layer)->GetObjectList()); object != nullptr; object = nodeGetNext(object)) {
      // Each object is visited once, so its mark still tells the state before the inversion. The
      // page may become null in between when the count drops to 0; the next SelectOne sets it
      // again.
      if ((nodeGetUserFlags(object) & kNodeSelected) != 0) DeselectOne(object);
      else SelectOne(page, object, layer);
    }
  });
  // What was deselected still has its share in the rectangles and counts, so both are built anew.
  // The reset does not write to the status bar, as SelectionChanged does that next.
  if (selection_.count != 0) RecalcSelection(1);
  else ResetSelectionInfo(0);
  SelectionChanged();
}

void CKWDoc::SelectInRect(const RECT& rect, CNode* page, int32_t add) {
  if (add == 0 || page != selection_page_) DeselectAll(0);
  ForEachOpenLayer(page, [&](CNode* layer) {
    for (CNode* object = srvGetFirst(LayerOf(layer)->GetObjectList()); object != nullptr; object = nodeGetNext(object)) {
      CKWObject* shape = ObjectOf(object);
      // A member of a group is passed over, as its group selects it when the group's own bounds
      // fit; a blend's end may be caught by itself. The test for selected objects also covers
      // members that an earlier group in this loop brought in.
      if (shape == nullptr || IsSelected(object) || (shape->IsGrouped() && BlendOf(shape) == nullptr)) continue;
      // A fresh rectangle for each object, because GetBoundingRect widens what it is given.
      tagBOUNDRECT bounds;
      shape->GetBoundingRect(&bounds);
      if (!Within(bounds, rect)) continue;
      if (shape->IsGrouped()) SelectBlendPart(shape, object, layer);
      else if (IsGroupKind(shape)) SelectGroup(object, layer);
      else SelectOne(page, object, layer);
    }
  });
  SelectionChanged();
}

// Answers with the topmost shape at the point and never with a group by its own hit. Hidden and
// locked layers are not searched.
CNode* CKWDoc::HitTest(POINT point, CNode* page, const view::CMapper* mapper, uint32_t flags, CNode** layer,
                       int32_t* code) {
  int32_t what = 0;
  auto [hit, hit_layer] = FindFromTop(page, [&](CKWObject* shape) {
    return !IsGroupKind(shape) && shape->HitTestEx(point, mapper, flags, &what) != 0;
  });
  // On request a hit on a path group's member counts as a hit on the group, with the group's layer
  // if it has one.
  if (hit != nullptr && (flags & kHitPathGroup) != 0 && ObjectOf(hit)->IsPathMember()) {
    hit = GroupNodeOf(ObjectOf(hit));
    if (auto* group = dynamic_cast<CObjGroup*>(ObjectOf(hit)); group != nullptr && group->LayerNode() != nullptr)
      hit_layer = group->LayerNode();
  }
  // Both results are written on a miss as well, as null and 0, so callers need not set them
  // beforehand.
  if (layer != nullptr) *layer = hit_layer;
  if (code != nullptr) *code = hit != nullptr ? what : 0;
  return hit;
}

CNode* CKWDoc::FindLineEnd(POINT point, CNode* page, const view::CMapper* mapper, int32_t* end, CObjBase** object,
                           CNode** layer) {
  int32_t is_start = 0;
  // Other kinds of objects are skipped by the failed cast, so a shape lying over a line does not
  // hide the line's end.
  const auto [found, found_layer] = FindFromTop(page, [&](CKWObject* shape) {
    auto* line = dynamic_cast<CPLine*>(shape);
    POINT at{};
    return line != nullptr && line->HitEndPoint(point, mapper, 5, &at, &is_start) != 0;
  });
  // The value is 0 on a miss, so the returned node and not this value tells whether an end was
  // found.
  if (end != nullptr) *end = found != nullptr ? is_start : 0;
  if (object != nullptr) *object = nodeGetObject(found);
  if (layer != nullptr) *layer = found_layer;
  return found;
}

void CKWDoc::SelectAt(POINT point, CNode* page, const view::CMapper* mapper, int32_t add, int32_t keep) {
  // Groups take no clicks themselves, except a blend on its intermediate shapes.
  auto [hit, layer] = FindFromTop(page, [&](CKWObject* shape) {
    return (!IsGroupKind(shape) || IsBlend(shape)) && shape->HitTest(point, mapper, 0) != 0;
  });
  // A click on empty ground keeps the selection and only shows its description again.
  if (hit == nullptr) {
    ShowSelectionInfo(&selection_, selection_.count == 0 ? 1 : 0);
    return;
  }
  // Adding works within the selection's page; on another page the click starts a new selection.
  const bool adding = add != 0 && page == selection_page_;
  CKWObject* shape = ObjectOf(hit);
  const bool blend_end = BlendOf(shape) != nullptr;
  // A blend's end can be picked by itself; any other member stands for its outermost group, whose
  // layer then replaces that of the shape.
  CNode* chosen = blend_end ? hit : OutermostGroup(hit, &layer);
  const bool grouped = chosen != hit;
  // An unselected target is selected, after clearing unless adding. A selected one stays if keep
  // is set; otherwise a plain click clears the whole selection and an adding click takes out just
  // this target.
  if (!IsSelected(hit)) {
    if (!adding) DeselectAll(0);
    if (blend_end) SelectBlendPart(shape, hit, layer);
    else if (grouped) SelectGroup(chosen, layer);
    else SelectWhole(page, hit, layer);
  } else if (keep == 0) {
    if (!adding) {
      DeselectAll(0);
    } else {
      if (grouped) DeselectGroup(chosen, layer);
      else DeselectWhole(hit);
      RecalcSelection(1);
    }
  }
  SelectionChanged();
}

// Clears the record and the page but neither the lists nor the marks, which must have been dealt
// with before.
void CKWDoc::ResetSelectionInfo(int32_t show) {
  selection_.count = 0;
  selection_.geometry = tagBOUNDRECT{};
  selection_.bounds = tagBOUNDRECT{};
  selection_.info = tagSELECTINFO{};
  selection_.layer = "";
  selection_page_ = nullptr;
  if (show != 0) ShowSelectionInfo(&selection_, 1);
}

void CKWDoc::RecalcSelection(int32_t recount) {
  // The rectangles must start empty, since the loop widens them from one object to the next.
  selection_.geometry = tagBOUNDRECT{};
  selection_.bounds = tagBOUNDRECT{};
  if (srvGetCount(selected_) == 0) {
    ResetSelectionInfo(0);
    return;
  }
  // Without a recount the counts by kind stay, and the loop must not call Select, which would add
  // to them again. The total in count is not touched either way; SelectOne and DeselectOne keep
  // it.
  if (recount != 0) selection_.info = tagSELECTINFO{};
  for (CNode* link = srvGetFirst(selected_); link != nullptr; link = nodeGetNext(link)) {
    CKWObject* shape = ObjectOf(link->RealNode());
    if (shape == nullptr) continue;
    shape->GetGeometryRect(&selection_.geometry);
    shape->GetBoundingRect(&selection_.bounds);
    if (recount != 0) shape->Select(1, &selection_.info);
  }
}

// Keeps the name if the selected objects share it. Names are compared and not layer nodes, so two
// layers of the same name count as one.
void CKWDoc::UpdateSelectionLayer() {
  selection_.layer = "";
  // An empty name cannot serve as the sign for the first entry, because a layer's name may be
  // empty itself.
  bool first = true;
  for (CNode* link = srvGetFirst(selected_layers_); link != nullptr; link = nodeGetNext(link)) {
    const CKWLayer* layer = LayerOf(link->RealNode());
    const CKString name = layer != nullptr ? layer->GetName() : CKString("");
    if (first) {
      selection_.layer = name;
      first = false;
    } else if (std::string(static_cast<const char*>(name)) != static_cast<const char*>(selection_.layer)) {
      selection_.layer = "";
      return;
    }
  }
}

void CKWDoc::DrawSelection(HDC dc, const view::CMapper* mapper, CNode* page) {
  // The frame needs the conversion to screen coordinates, so with any other mapper nothing is
  // drawn.
  const auto* screen = dynamic_cast<const view::CScrMapper*>(mapper);
  if (dc == nullptr || screen == nullptr || page == nullptr || page != selection_page_ || selection_.count == 0) return;
  const RECT bounds{selection_.bounds.left, selection_.bounds.top, selection_.bounds.right, selection_.bounds.bottom};
  const RECT frame = screen->DocToScreenRect(&bounds);
  view::DrawResizeHandles(dc, &frame);
  constexpr uint32_t kMostMarked = 50;
  // With 49 objects each one is outlined, with 50 the handles around the whole are all that is
  // drawn.
  if (selection_.count >= kMostMarked) return;
  // In this mode drawing the same lines a second time restores the pixels beneath them.
  const int previous_mode = SetROP2(dc, R2_NOTXORPEN);
  // The leading colons pick the GDI function; the class has a SelectObject of its own that would
  // be found first.
  const HGDIOBJ previous_pen = ::SelectObject(dc, GetStockObject(BLACK_PEN));
  const HGDIOBJ previous_brush = ::SelectObject(dc, GetStockObject(NULL_BRUSH));
  for (CNode* link = srvGetFirst(selected_); link != nullptr; link = nodeGetNext(link))
    if (CKWObject* shape = ObjectOf(link->RealNode())) shape->DrawHighlight(dc, mapper);
  ::SelectObject(dc, previous_brush);
  ::SelectObject(dc, previous_pen);
  // The caller's device context gets back its mode, after the brush and the pen, so that later
  // drawing is not affected.
  SetROP2(dc, previous_mode);
}

HRESULT CKWDoc::ShowSelectionInfo(const tagSELECTION* record, int32_t nothing) {
  if (status_ == nullptr) return kNoStatus;
  const std::string text = nothing != 0 || record == nullptr || record->count == 0 ? "---" : Description(*record);
  return status_->SetPaneText(kPaneSelection, text.c_str());
}

// Widens the caller's rectangle without clearing it, so it must be initialised before the call.
// The answer is 1 if at least one object took part.
int32_t CKWDoc::GetObjectsBounds(CNode* page, uint32_t flags, tagBOUNDRECT* rect) {
  if (rect == nullptr || page == nullptr) return 0;
  const bool selected_only = (flags & 2u) != 0;
  if (selected_only && page != selection_page_) return 0;
  int32_t taken = 0;
  auto unite = [&](CNode* sheet_node) {
    CKWPage* sheet = PageOf(sheet_node);
    if (sheet == nullptr) return;
    for (CNode* plane = srvGetFirst(sheet->GetLayerList()); plane != nullptr; plane = nodeGetNext(plane)) {
      const CKWLayer* layer = LayerOf(plane);
      // The flag bits narrow the choice: 4 leaves out locked layers, 8 those not printed, 0x10
      // hidden ones. So 0x14 takes the layers that are both unlocked and visible.
      if (layer == nullptr || ((flags & 4u) != 0 && layer->locked != 0) || ((flags & 8u) != 0 && layer->printable == 0) ||
          ((flags & 0x10u) != 0 && layer->visible == 0))
        continue;
      for (CNode* object = srvGetFirst(layer->GetObjectList()); object != nullptr; object = nodeGetNext(object)) {
        CKWObject* shape = ObjectOf(object);
        if (shape == nullptr || (selected_only && (nodeGetUserFlags(object) & kNodeSelected) == 0)) continue;
        shape->GetBoundingRect(rect);
        taken = 1;
      }
    }
  };
  CNode* master = GetPage(0);
  // The master page's objects count along with the page's own unless bit 1 is set; the second test
  // keeps the master from being gone through twice.
  if ((flags & 1u) == 0 && page != master) unite(master);
  unite(page);
  return taken;
}

// Runs one change over the selected objects inside a single undo step, so that one undo takes back
// the change to all of them. Each object is given its page, layer and node as the location for its
// undo record.
template <typename Transform>
void CKWDoc::TransformSelection(Transform transform) {
  if (selection_page_ == nullptr || srvGetCount(selected_) == 0) return;
  BeginUndoStep();
  CNode* layer_link = srvGetFirst(selected_layers_);
  for (CNode* link = srvGetFirst(selected_); link != nullptr; link = nodeGetNext(link)) {
    CNode* object = link->RealNode();
    const UndoLocation where{selection_page_, layer_link != nullptr ? layer_link->RealNode() : nullptr, object};
    if (CKWObject* shape = ObjectOf(object)) transform(shape, &where);
    // The layer list is moved on in step with the object list, also when an object was skipped.
    layer_link = nodeGetNext(layer_link);
  }
  EndUndoStep();
  // The objects have new extents and may have changed their kind, so the rectangles and the counts
  // are both rebuilt.
  RecalcSelection(1);
}

void CKWDoc::MoveSelection(POINT offset, int32_t, int32_t) {
  TransformSelection([&](CKWObject* shape, const UndoLocation* where) { shape->Move(offset, where); });
}

void CKWDoc::ScaleSelection(const RECT& from, const RECT& to, int32_t, int32_t) {
  TransformSelection([&](CKWObject* shape, const UndoLocation* where) { shape->Scale(from, to, where); });
  // Stars and polygons may have turned into curves.
  if (selection_.info.shapes.stars != 0 || selection_.info.shapes.polygons != 0) SelectionChanged();
}

void CKWDoc::RotateSelection(POINT centre, float angle, int32_t, int32_t) {
  TransformSelection([&](CKWObject* shape, const UndoLocation* where) { shape->Rotate(centre, angle, where); });
}

void CKWDoc::MirrorSelection(POINT a, POINT b, int32_t, int32_t) {
  TransformSelection([&](CKWObject* shape, const UndoLocation* where) { shape->Mirror(a, b, where); });
}

// Puts a new object before or after the reference node in the layer's list and returns its node,
// or null if there is no such layer, no object or no memory.
CNode* CKWDoc::AddObject(CNode* page, CNode* layer, CObjBase* object, CNode* reference, int32_t after) {
  CKWLayer* plane = LayerOf(layer);
  if (plane == nullptr || object == nullptr) return nullptr;
  CNode* node = nodeCreate(object, 0);
  if (node == nullptr) return nullptr;
  CStdServer* list = plane->GetObjectList();
  node = after != 0 ? srvAddAfter(list, reference, node) : srvAddBefore(list, reference, node);
  if (node == nullptr) return nullptr;
  object->SetParent(this);
  if (IsRecordingUndo()) {
    if (auto* record = new (std::nothrow) CUndoAdd()) {
      record->Init(node, layer, page);
      // The record keeps the node's predecessor, so it has to be made after the insertion, when
      // the neighbours are known.
      record->SetList(list, nodeGetPrev(node));
      AddUndoRecord(record);
    }
  }
  ++settings_.object_count;
  return node;
}

// Frees an object from everything that refers to it before it leaves its layer: the selection, its
// blend or group, and its own members. It calls DeleteObject for a group that goes along, so one
// deletion can bring about others.
void CKWDoc::UnlinkObject(CNode* object, CNode* layer, CNode* page) {
  CKWObject* shape = ObjectOf(object);
  if (IsSelected(object)) {
    if (shape != nullptr) shape->Select(0, nullptr);
    SelectionRemove(object);
  }
  if (CNode* blend = BlendOf(shape)) {
    // A blend's end takes its blend with it.
    LetGoOfMembers(this, blend);
    DeleteObject(blend, GroupOf(blend)->LayerNode(), page);
  } else if (CNode* group = GroupNodeOf(shape)) {
    auto* owner = dynamic_cast<CObjGroup*>(ObjectOf(group));
    const UndoLocation where{page, layer, object};
    shape->LeaveGroup(&where);
    // A group left with fewer than two members goes too.
    if (owner != nullptr && owner->GetMemberCount() < 2) {
      owner->ReleaseMembers();
      DeleteObject(group, owner->LayerNode(), page);
    }
  }
  if (IsGroupKind(shape)) LetGoOfMembers(this, object);
  nodeClearUserFlags(object, kNodeSelected);
}

// With undo the node is moved out of the layer into a record, otherwise it is deleted for good;
// the latter also happens if the record cannot be allocated.
void CKWDoc::DeleteObject(CNode* object, CNode* layer, CNode* page) {
  UnlinkObject(object, layer, page);
  if (settings_.object_count > 0) --settings_.object_count;
  if (IsRecordingUndo() && layer != nullptr) {
    auto* record = new (std::nothrow) CUndoDelete();
    if (record != nullptr) {
      record->Init(object, layer, page);
      // The predecessor is read after UnlinkObject, which may have removed a group from the same
      // list, and before the node is detached and loses its neighbours.
      record->SetList(LayerOf(layer)->GetObjectList(), nodeGetPrev(object));
      nodeDetach(object);
      AddUndoRecord(record);
      return;
    }
  }
  srvDeleteNode(object);
}

// Hands the object itself to the caller and makes no delete record for it. The null result means
// that there was no node or no layer.
CObjBase* CKWDoc::DetachObject(CNode* object, CNode* layer, CNode* page) {
  CKWLayer* plane = LayerOf(layer);
  if (object == nullptr || plane == nullptr) return nullptr;
  srvLockForWrite(plane->GetObjectList());
  UnlinkObject(object, layer, page);
  nodeDetach(object);
  srvUnlock(plane->GetObjectList());
  // The object must be taken out before the node is released, so that it does not go with the
  // node.
  auto* taken = static_cast<CObjBase*>(object->TakeData());
  nodeRelease(object);
  if (settings_.object_count > 0) --settings_.object_count;
  return taken;
}

void CKWDoc::DeleteSelection(CNode* page, int32_t, int32_t) {
  if (page == nullptr || page != selection_page_ || srvGetCount(selected_) == 0) return;
  // Starts again from the first link each time, because a deletion may remove further entries from
  // the lists.
  while (CNode* link = srvGetFirst(selected_)) {
    CNode* object = link->RealNode();
    CNode* layer = srvGetFirst(selected_layers_) != nullptr ? srvGetFirst(selected_layers_)->RealNode() : nullptr;
    // The extra reference keeps the node valid through the removal of its link and its deletion,
    // so the calls below can still use it.
    object->AddRef();
    srvDeleteNode(link);
    srvDeleteNode(srvGetFirst(selected_layers_));
    // With the link gone and the mark cleared, UnlinkObject does not try to take the object out of
    // the selection a second time.
    nodeClearUserFlags(object, kNodeSelected);
    if (CKWObject* shape = ObjectOf(object)) shape->Select(0, nullptr);
    // A group's member or a blend's part that was deleted before it leaves no node behind.
    if (object->Server() != nullptr) DeleteWithBlendParts(object, layer, page);
    object->Release();
  }
  ResetSelectionInfo(1);
}

void CKWDoc::DeleteWithBlendParts(CNode* object, CNode* layer, CNode* page) {
  CKWObject* shape = ObjectOf(object);
  // The object may be the blend or one of its ends; for anything else there is no group and the
  // plain deletion follows.
  CNode* blend = IsBlend(shape) ? object : BlendOf(shape);
  CObjGroup* group = GroupOf(blend);
  if (group == nullptr) {
    DeleteObject(object, layer, page);
    return;
  }
  // An end takes the other end (which takes the blend) and then the blend; a blend goes first,
  // letting go of its ends, which follow. Each deletion may release the nodes of the others.
  std::vector<std::pair<CNode*, CNode*>> partners;
  // Partners and their layers are collected beforehand, since the deletions change the member
  // lists being walked.
  ForEachMember(group, group->LayerNode(), [&](CNode* member, CNode* member_layer) {
    if (member != object) partners.emplace_back(member, member_layer);
  });
  if (blend != object) partners.emplace_back(blend, group->LayerNode());
  // Held until the end, so that the tests below can still look at a node that another deletion has
  // already taken out of its layer.
  for (const auto& partner : partners) partner.first->AddRef();
  if (blend == object) DeleteObject(object, layer, page);
  // A partner still marked as selected is left to the loop in DeleteSelection, which comes to it
  // by its own link; one without a server has gone already.
  for (const auto& [partner, partner_layer] : partners)
    if (!IsSelected(partner) && partner->Server() != nullptr) DeleteObject(partner, partner_layer, page);
  if (blend != object) DeleteObject(object, layer, page);
  for (const auto& partner : partners) partner.first->Release();
}

}  // namespace vexport
