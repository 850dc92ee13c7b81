// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/objects/blend_object.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "kba/vector/document/document_data.h"
#include "kba/vector/geometry/blend_steps.h"
#include "kba/vector/geometry/outline_measures.h"
#include "kba/vector/objects/curve_records.h"
#include "kba/vector/render/style_lookup.h"
#include "kba/vector/objects/group_links.h"
#include "kba/vector/objects/object_holder.h"
#include "kba/vector/objects/object_records.h"
#include "kba/vector/objects/object_undo.h"
#include "kba/vector/objects/rect_union.h"
#include "kba/vector/objects/shape_panel.h"
#include "kba/vector/objects/styles_from_packs.h"
#include "kba/vector/pen/device_outline_renderer.h"
#include "kba/vector/render/orv_path.h"
#include "kba/style_create.h"
#include "kba/vector/styles/style_records_layout.h"

namespace {

constexpr uint32_t kOwnAddressAt = 4;
constexpr uint32_t kStopCountAt = 12;
constexpr uint32_t kStopArrayAt = 16;
constexpr uint32_t kStepsAt = 24;
constexpr uint32_t kTurnAt = 28;
constexpr uint32_t kUndoNameBlend = 2286;

// The blend's parts: the outlines of the members that can write a curve record (start, path and
// end in list order) and the fill and pen of the start and end.
struct BlendParts {
  std::vector<CurveBlock> outlines;
  uint32_t fills[2] = {kNoStyle, kNoStyle};
  uint32_t pens[2] = {kNoStyle, kNoStyle};
};

HRESULT AddPart(CAbsObject* member, BlendParts& parts) {
  IOrvObject* object = member->GetObject();
  if (!object) return S_OK;
  uint32_t size = 0;
  if (object->CanApplyRecord(kRecordCurve, 1) == S_OK && object->GetRecordSize(kRecordCurve, &size, 1) == S_OK) {
    std::vector<uint8_t> record(size);
    if (object->PackRecord(kRecordCurve, size, reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(record.data()), 1) == S_OK) {
      const size_t at = parts.outlines.size();
      if (at == 0 || at == 2) {
        object->GetStyle(kStyleKindFill, &parts.fills[at / 2]);
        object->GetStyle(kStyleKindPen, &parts.pens[at / 2]);
      }
      parts.outlines.push_back(CurveRecordOutline(reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(record.data())));
    }
  }
  object->Release();
  return S_OK;
}

// The three outlines as the generator reads them, with the packs of the start and end shapes'
// styles; valid while the parts and the style manager's styles are.
struct BlendInputs {
  tagMEGAPPLINE_RT outlines[3]{};
  tagFillStylePack fills[2]{};
  PenPackHolder pens[2]{};
  bool has_fill[2] = {false, false};
  bool has_pen[2] = {false, false};
  tagFillStylePack* Fill(int i) { return has_fill[i] ? &fills[i] : nullptr; }
  tagPenStylePack* Pen(int i) { return has_pen[i] ? &pens[i].pack : nullptr; }
};

// False unless the blend has its three curve members.
bool MakeInputs(const BlendParts& parts, IOrvStyleManager* manager, BlendInputs* inputs) {
  if (parts.outlines.size() != 3) return false;
  for (int i = 0; i < 3; ++i) {
    if (!parts.outlines[i]) return false;
    inputs->outlines[i] = mpplMegaPackRecord(parts.outlines[i].get());
  }
  for (int i = 0; i < 2; ++i) {
    inputs->has_fill[i] = manager && LookUpFillPack(manager, parts.fills[i], &inputs->fills[i]);
    inputs->has_pen[i] = manager && LookUpPenPack(manager, parts.pens[i], 1, &inputs->pens[i]);
  }
  return true;
}

// The colour stops of the whole blend: the start fill's colour at 0, the stored stops, the end
// fill's colour at 1; none unless both fills are solid.
std::vector<tagBLENDCOLORSTOP> BlendStops(BlendInputs& inputs, const uint8_t* block) {
  std::vector<tagBLENDCOLORSTOP> stops;
  const tagFillStylePack* start = inputs.Fill(0);
  const tagFillStylePack* end = inputs.Fill(1);
  if (!start || !end || start->pFillData->kind != 1 || end->pFillData->kind != 1) return stops;
  const tagCOLORDATALITE& first = start->pFillData->color;
  const tagCOLORDATALITE& last = end->pFillData->color;
  stops.push_back({first.type, first.value, first.palette, 0.0f});
  const uint32_t stored = RecordGet<uint32_t>(block, kStopCountAt);
  if (RecordGet<uint64_t>(block, kStopArrayAt) != 0) {
    for (uint32_t i = 0; i < stored; ++i) {
      tagBLENDCOLORSTOP stop{};
      std::memcpy(&stop, block + kBlendDataHeadSize + kBlendStopSize * i, sizeof stop);
      stops.push_back(stop);
    }
  }
  stops.push_back({last.type, last.value, last.palette, 1.0f});
  return stops;
}

}  // namespace

HRESULT blendValidateData(tagORVBLENDDATA_RT* block, uint32_t room) {
  if (!block || room < kBlendDataHeadSize) return E_INVALIDARG;
  auto* bytes = reinterpret_cast<uint8_t*>(block);
  const uint32_t length = RecordGet<uint32_t>(bytes, 0);
  const uint64_t stops = RecordGet<uint32_t>(bytes, kStopCountAt);
  if (length > room || length != kBlendDataHeadSize + kBlendStopSize * stops) return E_INVALIDARG;
  // Every reader computes the addresses from where the block lies now: a stored address is never
  // followed.
  const bool has_array = RecordGet<uint64_t>(bytes, kStopArrayAt) != 0 && stops != 0;
  RecordPut<uint64_t>(bytes, kOwnAddressAt, reinterpret_cast<uintptr_t>(bytes));
  RecordPut<uint64_t>(bytes, kStopArrayAt, has_array ? reinterpret_cast<uintptr_t>(bytes + kBlendDataHeadSize) : 0);
  return S_OK;
}

HRESULT CBeginGroupBlend::GetClassID(GUID* clsid) {
  if (!clsid) return E_INVALIDARG;
  *clsid = CLSID_BeginGroupBlend;
  return S_OK;
}

// A blend is edited by the blend tool, which hands its parts to their own tools.
HRESULT CBeginGroupBlend::GetToolClassID(GUID* clsid) {
  if (!clsid) return E_INVALIDARG;
  *clsid = CLSID_BlendShapeTool;
  return S_OK;
}

HRESULT CBeginGroupBlend::CanApplyRecord(uint32_t type, uint32_t options) {
  return type == kRecordBlendBegin && options <= 0xFFFF ? S_OK : S_FALSE;
}

HRESULT CBeginGroupBlend::ApplyRecord(const tagORVTRANSPORTHEADER_RT* record) {
  if (!RecordSound(record)) return E_INVALIDARG;
  if (RecordType(record->type) != kRecordBlendBegin) return CBeginGroupObj::ApplyRecord(record);
  if (record->size < kRecordPayloadAt + kBlendDataHeadSize) return E_INVALIDARG;
  const auto* at = reinterpret_cast<const uint8_t*>(record) + kRecordPayloadAt;
  const uint32_t length = RecordGet<uint32_t>(at, 0);
  if (length < kBlendDataHeadSize || length > record->size - kRecordPayloadAt) return E_INVALIDARG;
  std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[length]);
  if (!block) return E_OUTOFMEMORY;
  std::memcpy(block.get(), at, length);
  if (FAILED(blendValidateData(reinterpret_cast<tagORVBLENDDATA_RT*>(block.get()), length))) return E_INVALIDARG;
  RecordDataUndo(1);
  ApplyStyleRefs(record);
  blend_data_ = std::move(block);
  NotifyChanged();
  return S_OK;
}

struct CBeginGroupBlend::Gathered {
  BlendParts parts;
  BlendInputs in;
};

bool CBeginGroupBlend::Gather(Gathered* g) {
  ForEachMember([g](CAbsObject* member) { return AddPart(member, g->parts); });
  IOrvStyleManager* manager = StyleManager();
  const bool made = MakeInputs(g->parts, manager, &g->in);
  if (manager) manager->Release();
  return made;
}

int32_t CBeginGroupBlend::Steps() const { return RecordGet<int32_t>(blend_data_.get(), kStepsAt); }
uint32_t CBeginGroupBlend::TurnBits() const { return RecordGet<uint32_t>(blend_data_.get(), kTurnAt); }

// The start shape, the steps and the end shape, through the draw context's blend drawing; the
// path member is not drawn.
HRESULT CBeginGroupBlend::Draw(IOrvDrawContext* context) {
  if (!context) return E_INVALIDARG;
  if (!blend_data_) return S_OK;
  Gathered g;
  if (!Gather(&g)) return S_OK;
  BlendParts& parts = g.parts;
  BlendInputs& in = g.in;
  std::vector<tagBLENDCOLORSTOP> stops = BlendStops(in, blend_data_.get());
  tagMEGAPPLINE_RT* outlines[] = {&in.outlines[0], &in.outlines[1], &in.outlines[2]};
  float turn = 0;
  const uint32_t bits = TurnBits();
  std::memcpy(&turn, &bits, sizeof turn);
  const HRESULT drawn = context->DrawBlend(outlines, 3, parts.pens, parts.fills, 2, stops.empty() ? nullptr : stops.data(),
                                           static_cast<int>(stops.size()), turn, Steps());
  return FAILED(drawn) ? drawn : S_OK;
}

uint32_t CBeginGroupBlend::BlendDataSize() const {
  return blend_data_ ? RecordGet<uint32_t>(blend_data_.get(), 0) : 0;
}

HRESULT CBeginGroupBlend::GetRecordSize(uint32_t type, uint32_t* size, int no_styles) {
  if (type != 0 && type != kRecordBlendBegin) return CBeginGroupObj::GetRecordSize(type, size, no_styles);
  if (!size) return E_INVALIDARG;
  if (!blend_data_) return E_FAIL;
  *size = kRecordPayloadAt + BlendDataSize() + (no_styles ? 0 : StyleRefsSize());
  return S_OK;
}

HRESULT CBeginGroupBlend::PackRecord(uint32_t type, uint32_t capacity, tagORVTRANSPORTHEADER_RT* record,
                                     int no_styles) {
  if (type != 0 && type != kRecordBlendBegin) return CBeginGroupObj::PackRecord(type, capacity, record, no_styles);
  if (!record) return E_INVALIDARG;
  if (!blend_data_) return E_FAIL;
  const uint32_t length = BlendDataSize();
  const uint32_t size = kRecordPayloadAt + length + (no_styles ? 0 : StyleRefsSize());
  if (capacity < size) return E_INVALIDARG;
  std::memset(record, 0, size);
  uint32_t count = 0;
  CountStyleRefs(&count);
  WriteRecordHeader(record, kRecordPayloadAt + kBlendDataHeadSize, length - kBlendDataHeadSize, count,
                    kRecordBlendBegin, 0, no_styles);
  std::memcpy(reinterpret_cast<uint8_t*>(record) + kRecordPayloadAt, blend_data_.get(), length);
  return S_OK;
}

// The box of what every shape of the blend paints, start and end included.
RECT CBeginGroupBlend::ExactBounds() {
  struct Painted {
    RECT all{};
    DeviceOutlineRenderer renderer;
  } painted;
  Gathered g;
  if (!blend_data_ || !Gather(&g)) return painted.all;
  BlendInputs& in = g.in;
  const std::vector<tagBLENDCOLORSTOP> stops = BlendStops(in, blend_data_.get());
  const auto unite = [](tagMEGAPPLINE_RT* outline, tagFillStylePack*, tagPenStylePack* pen, void* context) {
    auto* p = static_cast<Painted*>(context);
    RECT r{};
    GetMPPLineBoundsPerfect(outline, pen, &r, p->renderer);
    JoinRect(&p->all, r);
    return 1;
  };
  RenderBlendSteps(&in.outlines[0], &in.outlines[2], &in.outlines[1], in.Fill(0), in.Fill(1), in.Pen(0), in.Pen(1),
                   Steps(), TurnBits(), stops.empty() ? nullptr : stops.data(), static_cast<int32_t>(stops.size()),
                   unite, &painted);
  return painted.all;
}

// Geometry bounds are the members'. The drawn extent is the path's rectangle widened on every
// side by half the larger extent of the start and end shapes, and one more; the exact extent is
// what the shapes paint. A blend without its three members draws nothing.
HRESULT CBeginGroupBlend::GetBounds(RECT* bounds, uint32_t selector) {
  if (!bounds) return E_INVALIDARG;
  if ((selector & 0xF) == kBoundsGeometry) return CBeginGroupObj::GetBounds(bounds, selector);
  if ((selector & 0xF) == kBoundsExact) {
    const RECT own = ExactBounds();
    const bool empty = own.left == 0 && own.top == 0 && own.right == 0 && own.bottom == 0;
    if (!(selector & kBoundsMerge) || !empty) Answer(bounds, own, selector);
    return S_OK;
  }
  std::vector<RECT> members;
  IOrvStyleManager* manager = StyleManager();
  ForEachMember([&](CAbsObject* member) {
    RECT r{};
    member->GetRepRect(manager, &r, kBoundsDrawn);
    members.push_back(r);
    return S_OK;
  });
  if (manager) manager->Release();
  RECT own{};
  if (members.size() == 3) {
    LONG reach = 0;
    for (const RECT& r : {members[0], members[2]}) {
      reach = std::max({reach, std::abs(r.right - r.left), std::abs(r.bottom - r.top)});
    }
    const LONG widen = reach / 2 + 1;
    own = {members[1].left - widen, members[1].top - widen, members[1].right + widen, members[1].bottom + widen};
  }
  const bool empty = own.left == 0 && own.top == 0 && own.right == 0 && own.bottom == 0;
  if ((selector & kBoundsMerge) && empty) return S_OK;
  Answer(bounds, own, selector);
  return S_OK;
}

// A hit in the drawn extent on the start shape, the end shape or a step.
HRESULT CBeginGroupBlend::HitTest(const POINT* point, int tolerance, uint32_t options, int* hit_code) {
  if (!point) return E_INVALIDARG;
  RECT drawn{};
  GetBounds(&drawn, kBoundsDrawn);
  if (point->x < drawn.left - tolerance || point->x > drawn.right + tolerance || point->y < drawn.top - tolerance ||
      point->y > drawn.bottom + tolerance || !blend_data_) {
    return S_FALSE;
  }
  Gathered g;
  if (!Gather(&g)) return S_FALSE;
  BlendInputs& in = g.in;
  const int hit = HitTestBlend(&in.outlines[0], &in.outlines[2], &in.outlines[1], in.Fill(0), in.Fill(1), in.Pen(0),
                               in.Pen(1), Steps(), TurnBits(), point, tolerance, static_cast<int>(options), hit_code);
  return hit ? S_OK : S_FALSE;
}

HRESULT CBeginGroupBlend::QueryCommand(uint32_t capability) { return capability == 0 ? S_OK : S_FALSE; }

namespace {

// Where the blend's shapes go as outlines with styles of their own.
struct OutlineSink {
  IUnknown* document;
  IOrvPathWithStyles* container;
  HRESULT result = S_OK;
};

int AddBlendShape(tagMEGAPPLINE_RT* outline, tagFillStylePack* fill, tagPenStylePack* pen, void* context) {
  auto* sink = static_cast<OutlineSink*>(context);
  if (FAILED(sink->result)) return 1;
  tagMEGAPPLINE_RT* copy = DuplicateMEGAPPLINE(outline);
  uint32_t styles[2] = {kNoStyle, kNoStyle};
  HRESULT made = copy ? CreateFillStyleFromPack(sink->document, fill, &styles[0]) : E_OUTOFMEMORY;
  if (SUCCEEDED(made)) made = CreatePenStyleFromPack(sink->document, pen, &styles[1]);
  if (SUCCEEDED(made)) {
    const uint32_t kinds[2] = {kEntryFill, kEntryPen};
    made = sink->container->AddPolyPolyline(copy, 2, styles, kinds);
    if (SUCCEEDED(made)) copy = nullptr;
  }
  // The container holds its own uses of the styles.
  for (uint32_t style : styles) {
    if (style != kNoStyle) styleDelete(sink->document, style);
  }
  if (copy) mtFreeMegaline(copy);
  if (FAILED(made)) sink->result = made;
  return 1;
}

}  // namespace

// Every shape of the blend, start and end included, as an outline with a fill and a pen of its
// own into the container.
HRESULT CBeginGroupBlend::AddToPath(IUnknown* container) {
  if (!container) return E_INVALIDARG;
  void* found = nullptr;
  const HRESULT queried = container->QueryInterface(IID_IOrvPathWithStyles, &found);
  if (FAILED(queried)) return queried;
  auto* path = static_cast<IOrvPathWithStyles*>(found);
  OutlineSink sink{document_, path};
  Gathered g;
  HRESULT result = S_FALSE;
  if (blend_data_ && Gather(&g)) {
    BlendInputs& in = g.in;
    const std::vector<tagBLENDCOLORSTOP> stops = BlendStops(in, blend_data_.get());
    result = RenderBlendSteps(&in.outlines[0], &in.outlines[2], &in.outlines[1], in.Fill(0), in.Fill(1), in.Pen(0),
                              in.Pen(1), Steps(), TurnBits(), stops.empty() ? nullptr : stops.data(),
                              static_cast<int32_t>(stops.size()), AddBlendShape, &sink);
    if (SUCCEEDED(result)) result = sink.result;
  }
  path->Release();
  return result;
}

// A blend's controls: the step count, the turn, the stops (with the start and end fills'
// colours) and their count.
HRESULT CBeginGroupBlend::OnPropertyChanged(uint32_t kind, intptr_t, IOrvUIManager* manager, uint32_t group,
                                            uint32_t control, int* changed, RECT* invalid) {
  ShapePanel panel{};
  if (kind != kPanelValueChanged || !blend_data_ || !FindShapePanel(manager, &panel) || panel.group != group ||
      (control != kPanelBlendSteps && control != kPanelBlendTurn && control != kPanelBlendStops))
    return S_FALSE;
  const ObjectUndoStep step(document_, kUndoNameBlend);
  RecordDataUndo(1);
  if (control == kPanelBlendSteps) {
    int32_t steps = 0;
    if (SUCCEEDED(panel.Get(control, &steps))) RecordPut<int32_t>(blend_data_.get(), kStepsAt, steps);
  } else if (control == kPanelBlendTurn) {
    float turn = 0;
    if (SUCCEEDED(panel.Get(control, &turn))) RecordPut<float>(blend_data_.get(), kTurnAt, turn);
  } else {
    const HRESULT taken = TakeStops(panel);
    if (FAILED(taken)) return taken;
  }
  if (invalid) GetBounds(invalid, kBoundsGeometry | kBoundsMerge);
  NotifyChanged();
  if (changed) *changed = 1;
  return S_OK;
}

// A new block of the stops between the first and the last of the control's array (those two are
// the shapes' own fills), keeping the step count and the turn. A count below 2, or no array,
// leaves no stops between.
HRESULT CBeginGroupBlend::TakeStops(const ShapePanel& panel) {
  int32_t count = 0;
  const tagBLENDCOLORSTOP* given = nullptr;
  panel.Get(kPanelBlendStopCount, &count);
  panel.Get(kPanelBlendStops, &given);
  const uint32_t between = given && count > 2 ? static_cast<uint32_t>(count - 2) : 0;
  const uint32_t length = kBlendDataHeadSize + kBlendStopSize * between;
  std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[length]());
  if (!block) return E_OUTOFMEMORY;
  RecordPut<uint32_t>(block.get(), 0, length);
  RecordPut<uint32_t>(block.get(), kStopCountAt, between);
  RecordPut<uint64_t>(block.get(), kStopArrayAt, between ? 1 : 0);
  RecordPut<int32_t>(block.get(), kStepsAt, Steps());
  RecordPut<uint32_t>(block.get(), kTurnAt, TurnBits());
  if (between) std::memcpy(block.get() + kBlendDataHeadSize, given + 1, kBlendStopSize * between);
  blendValidateData(reinterpret_cast<tagORVBLENDDATA_RT*>(block.get()), length);
  blend_data_ = std::move(block);
  return S_OK;
}

HRESULT CBeginGroupBlend::InitProperties(IOrvSelection* selection, int active) {
  if (!blend_data_) return S_FALSE;
  return ShowInShapePanel(document_, selection, active, [&](const ShapePanel& panel) {
    Gathered g;
    std::vector<tagBLENDCOLORSTOP> stops;
    if (Gather(&g)) stops = BlendStops(g.in, blend_data_.get());
    float turn = 0;
    const uint32_t bits = TurnBits();
    std::memcpy(&turn, &bits, sizeof turn);
    panel.Set(kPanelBlendSteps, Steps(), 0);
    panel.Set(kPanelBlendTurn, turn, 0);
    panel.Set(kPanelBlendStopCount, static_cast<int32_t>(stops.size()), 0);
    panel.Set(kPanelBlendStops, stops.empty() ? nullptr : stops.data(), 0);
  });
}

IUnknown* KvdConstructBeginGroupBlend(int) {
  auto* blend = new (std::nothrow) CBeginGroupBlend;
  return blend ? static_cast<IOrvObject*>(blend) : nullptr;
}
