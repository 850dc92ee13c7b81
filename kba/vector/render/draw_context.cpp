// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/render/draw_context.h"

#include <algorithm>
#include <new>

#include "kba/vector/render/draw_context_impl.h"
#include "kba/vector/render/supersampler.h"
#include "platform/gdi/dc.h"

namespace {

// Sets up the draw context and keeps its state: the output, flags, device bounds and selected
// styles in state_, the paths beside it. CreateDrawContext runs Construct once, before anyone else
// sees the object. A path goes from BeginPath through AddPolyPolyline to EndPath, which moves it
// from building_ to current_, where GetPath and SelectClipPath find it. SaveState stacks copies of
// state_ in step with the mapper and the colour transform. HandOut gives the caller a counted
// reference, or null with S_FALSE when nothing is held.
template <typename Interface>
HRESULT HandOut(const COrvSmartPtr<Interface>& held, Interface** out) {
  if (!out) return E_INVALIDARG;
  *out = held.get();
  if (!*out) return S_FALSE;
  (*out)->AddRef();
  return S_OK;
}

// No image or no header gives 0, which matches none of the depths tested for.
uint16_t BitsOf(HIMAGE image) {
  const BITMAPINFOHEADER* header = image ? KIMGetBitmapInfoHeader(image) : nullptr;
  return header ? header->biBitCount : 0;
}

bool IsAllZero(const RECT& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }

}  // namespace

CDrawContext::CDrawContext() = default;

CDrawContext::~CDrawContext() = default;

HRESULT CDrawContext::Construct(DWORD flags, HDC dc, IOrvMapper* mapper, IUnknown* document, const RECT* clip,
                                const DeviceRecord* device, HIMAGE target, HIMAGE second, DWORD value,
                                CExportBase* sink) {
  void* answered = nullptr;
  if (!document || !mapper || FAILED(document->QueryInterface(IID_IOrvDocument, &answered))) return E_INVALIDARG;
  document_.Attach(static_cast<IOrvDocument*>(answered));
  document_->GetStyleManager(&styles_);
  mapper_ = COrvSmartPtr<IOrvMapper>(mapper);
  if (device) {
    device_ = *device;
    // The size word is set here whatever the caller's record holds.
    device_[0] = 24;
    if (FAILED(colCreateColorTransform(&color_))) return E_OUTOFMEMORY;
    color_->SetSeparation(static_cast<int>(device_[2] & 0xF));
  }
  device_[1] |= kDeviceTakesPaths;
  if (clip) {
    clip_ = *clip;
    mapper_->TransformRects(&clip_, &state_.device_bounds, 1, nullptr, nullptr, kMapBoundingBox);
  }
  state_.dc = dc;
  state_.sink = sink;
  state_.target = target;
  state_.second = second;
  state_.value = static_cast<int>(value);
  state_.flags = flags;
  // The depth bits are taken from the images themselves, replacing those in the caller's flags,
  // and must be right before the supersampler test below reads them.
  RecomputeImageFlags();
  const bool image_target = state_.flags & (kTargetIs24Bit | kTargetIs1Bit);
  if ((state_.flags & kDrawModeMask) == 0 && image_target && Quality() > 5 && RasterMode() == kRasterSupersampled) {
    // Create receives the context itself, so this comes last, when the output, flags and device
    // record are in place.
    supersampler_ = Supersampler::Create(*this);
  }
  return S_OK;
}

void CDrawContext::RecomputeImageFlags() {
  // Only the three depth bits are cleared; the draw mode and other flags survive. A target of 8
  // bits leaves both target bits off.
  state_.flags &= ~(kTargetIs24Bit | kSecondIs24Bit | kTargetIs1Bit);
  if (BitsOf(state_.target) == 24) state_.flags |= kTargetIs24Bit;
  if (BitsOf(state_.second) == 24) state_.flags |= kSecondIs24Bit;
  if (BitsOf(state_.target) == 1) state_.flags |= kTargetIs1Bit;
}

HRESULT CDrawContext::GetMapper(IOrvMapper** mapper) { return HandOut(mapper_, mapper); }
HRESULT CDrawContext::GetDocument(IOrvDocument** document) { return HandOut(document_, document); }
HRESULT CDrawContext::GetStyleManager(IOrvStyleManager** manager) { return HandOut(styles_, manager); }
HRESULT CDrawContext::GetColorTransform(IOrvColorTransform** transform) { return HandOut(color_, transform); }

HRESULT CDrawContext::GetClipRect(RECT* clip) {
  if (!clip) return E_INVALIDARG;
  *clip = clip_;
  // An all-zero rectangle stands for no clip; it is still written to the caller.
  return IsAllZero(clip_) ? S_FALSE : S_OK;
}

HRESULT CDrawContext::GetDeviceType(const uint32_t** words) {
  if (!words) return E_INVALIDARG;
  *words = &device_[1];
  return S_OK;
}

HRESULT CDrawContext::SetRop2(int rop, int* old) {
  // The mode is kept by the device context and not in state_, so popping a saved state does not
  // restore it; a caller passes the old value back for that.
  const int previous = ::SetROP2(state_.dc, rop);
  if (old) *old = previous;
  return S_OK;
}

HRESULT CDrawContext::SaveState(BOOL save) {
  mapper_->SaveState(save);
  if (color_) color_->SaveState(save);
  if (!save) {
    if (saved_.empty()) return E_FAIL;
    // This brings back the output, flags, bounds and style numbers together. The paths, the clip
    // path and the clip rectangle are not part of state_ and stay as they are.
    state_ = saved_.back();
    saved_.pop_back();
    return S_OK;
  }
  try {
    saved_.push_back(state_);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT CDrawContext::GetTarget(HDC* dc, HIMAGE* target, HIMAGE* second, int* value) {
  if (dc) *dc = state_.dc;
  if (target) *target = state_.target;
  if (second) *second = state_.second;
  if (value) *value = state_.value;
  return S_OK;
}

HRESULT CDrawContext::SetTarget(HDC dc, HIMAGE target, HIMAGE second, int value) {
  state_.dc = dc;
  state_.target = target;
  state_.second = second;
  state_.value = value;
  // The new images may differ in depth from the old ones, so the depth bits are worked out again.
  // The old handles are not freed here.
  RecomputeImageFlags();
  return S_OK;
}

HRESULT CDrawContext::GetFlags(uint32_t* flags) {
  if (!flags) return E_INVALIDARG;
  *flags = state_.flags;
  return S_OK;
}
HRESULT CDrawContext::SetFlags(uint32_t flags) {
  // The depth bits are replaced with the rest, so a caller that keeps the target should carry them
  // over from GetFlags.
  state_.flags = flags;
  return S_OK;
}
HRESULT CDrawContext::AddFlags(uint32_t flags) {
  state_.flags |= flags;
  return S_OK;
}
HRESULT CDrawContext::RemoveFlags(uint32_t flags) {
  state_.flags &= ~flags;
  return S_OK;
}

HRESULT CDrawContext::Transform(const tagTRANSFORMMATRIX2D* pre, const tagTRANSFORMMATRIX2D* post,
                                const POINT* view_delta, const POINT* client_delta, float scale) {
  mapper_->Modify(pre, post, view_delta, client_delta, scale);
  // Only the post-matrix acts on device units, so without one the device bounds stay.
  if (!post) return S_OK;
  const RECT& b = state_.device_bounds;
  // All four corners are carried because a rotation can make any of them the extreme one. A 10 by
  // 20 box at the origin under (x, y) to (-y, x) becomes left -20, top 0, right 0, bottom 10. The
  // result is a box around a box: 10 by 10 turned by 45 degrees twice grows to about 20 by 20.
  POINT corners[] = {{b.left, b.top}, {b.right, b.top}, {b.right, b.bottom}, {b.left, b.bottom}};
  mtTransformPointInplace(corners, 4, post);
  RECT box{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
  for (const POINT& p : corners) {
    box = RECT{std::min(box.left, p.x), std::min(box.top, p.y), std::max(box.right, p.x), std::max(box.bottom, p.y)};
  }
  state_.device_bounds = box;
  return S_OK;
}

HRESULT CDrawContext::SelectStyle(uint32_t index, int kind, uint32_t* old) {
  uint32_t* slot = nullptr;
  switch (kind) {
    case kSelectPen: slot = &state_.pen; break;
    case kSelectFill: slot = &state_.fill; break;
    case kSelectThird: slot = &state_.third; break;
    case kSelectFourth: slot = &state_.fourth; break;
    default: return E_INVALIDARG;
  }
  // The old number is handed out before the slot changes, so the caller can select it again later.
  if (old) *old = *slot;
  *slot = index;
  return S_OK;
}

HRESULT CDrawContext::BeginPath() {
  // An unfinished path is dropped, while current_ stays usable until EndPath.
  building_.Clear();
  return ::CreatePath(&building_);
}

HRESULT CDrawContext::EndPath() {
  if (!building_) return E_UNEXPECTED;
  // The previous path goes even if the new one is empty, so GetPath then answers S_FALSE and not
  // an outdated path.
  current_.Clear();
  // Preset to 1, so that a path which fails to answer counts as empty.
  int empty = 1;
  building_->IsEmpty(&empty);
  if (!empty) current_.Attach(building_.Detach());
  building_.Clear();
  return S_OK;
}

HRESULT CDrawContext::AbortPath() {
  building_.Clear();
  current_.Clear();
  return S_OK;
}

HRESULT CDrawContext::ClearPath() {
  if (!building_) return E_INVALIDARG;
  // This empties the path object but keeps it open for more polylines, whereas building_.Clear()
  // would end the construction.
  return building_->Clear();
}

HRESULT CDrawContext::GetPath(IOrvPath** path) { return HandOut(current_, path); }

HRESULT CDrawContext::SetPath(IOrvPath* path) {
  current_ = COrvSmartPtr<IOrvPath>(path);
  return S_OK;
}

HRESULT CDrawContext::ReleasePath(IUnknown* object) {
  // Gives back the caller's reference, such as one from GetPath; the context's own references are
  // untouched.
  if (object) object->Release();
  return S_OK;
}

HRESULT CDrawContext::SetClipPath(IOrvPath* path, int mode) {
  if (mode != 0) return E_NOTIMPL;
  clip_path_ = COrvSmartPtr<IOrvPath>(path);
  return S_OK;
}

HRESULT CDrawContext::SelectClipPath(int mode) {
  if (mode != 0) return E_NOTIMPL;
  // Without a current path this removes the clipping. A later EndPath replaces current_ and leaves
  // the clip path alone.
  clip_path_ = current_;
  return S_OK;
}

HRESULT CDrawContext::CreatePathCreator(IOrvPathCreator** creator) { return ::CreatePathCreator(creator); }

HRESULT CDrawContext::AddPolyPolyline(const tagMEGAPPLINE_RT* mppl) {
  // Checked before the copy is made, so a call outside BeginPath and EndPath allocates nothing.
  if (!building_) return E_UNEXPECTED;
  tagMEGAPPLINE_RT* copy = mtDuplicateMegaline(mppl);
  if (!copy) return E_OUTOFMEMORY;
  return building_->Add(copy);
}

HRESULT CreateDrawContext(IOrvDrawContext** out, DWORD flags, HDC dc, IOrvMapper* mapper, IUnknown* document,
                          const RECT* clip, const DeviceRecord* device, HIMAGE target, HIMAGE second, DWORD value,
                          CExportBase* sink) {
  if (!out) return E_INVALIDARG;
  auto* context = new (std::nothrow) CDrawContext;
  if (!context) return E_OUTOFMEMORY;
  // The reference is taken before Construct, so the Release on failure gives up the only one.
  context->AddRef();
  const HRESULT made = context->Construct(flags, dc, mapper, document, clip, device, target, second, value, sink);
  if (FAILED(made)) {
    context->Release();
    return made;
  }
  *out = context;
  return S_OK;
}

extern "C" KBA_API HRESULT KvdCreateDrawContext(IOrvDrawContext** out, DWORD flags, HDC dc, IOrvMapper* mapper,
                                                IUnknown* document, const RECT* clip, const tagDEVICETYPE* device,
                                                HIMAGE target, HIMAGE second, DWORD value, CExportBase* sink) {
  if (!device) return CreateDrawContext(out, flags, dc, mapper, document, clip, nullptr, target, second, value, sink);
  // Six words of 4 bytes make the size of 24; the last word, 0, means no resolution limit.
  const DeviceRecord record{24, device->kind, device->color_model, device->quality, device->raster, 0};
  return CreateDrawContext(out, flags, dc, mapper, document, clip, &record, target, second, value, sink);
}
