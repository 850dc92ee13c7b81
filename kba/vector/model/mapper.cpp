// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/model/mapper.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "platform/com/hresult.h"

namespace {

// Keeps a view's scale and origins and maps coordinates between document and view with them.
// `Apply` stores the parameters and derives four matrices: for each direction one for positions
// and one for lengths, the latter without translation. The bulk transforms pick a matrix by flags
// in `Chosen`, which wraps it in the caller's optional matrices, while the coordinate conversions
// compute from the scale and origins directly. Parameters and the user origin run down through the
// followers; `Modify` and `SaveState` act on this mapper alone.
tagTRANSFORMMATRIX2D Then(const tagTRANSFORMMATRIX2D& first, const tagTRANSFORMMATRIX2D& second) {
  tagTRANSFORMMATRIX2D product;
  mtCombineTransformMatrix2D(&product, &first, &second);
  return product;
}

// Scaling without translation, for lengths: a shift of the origin must not change a distance.
tagTRANSFORMMATRIX2D Uniform(double s) { return {s, 0, 0, s, 0, 0}; }

// The cast truncates towards zero, hence the half added by sign: 2.5 gives 3, -2.5 gives -3 and
// 2.4 gives 2.
int HalfAwayFromZero(double v) { return static_cast<int>(v > 0 ? v + 0.5 : v - 0.5); }

// Both corners of each rectangle, or the bounding box of one rectangle's four corners; grown by
// one on every side when asked.
template <typename Rect, typename Map>
void MapRects(const Rect* src, Rect* dst, int count, unsigned flags, Map map) {
  // The box needs four mapped corners because a rotation moves the extremes to other corners: with
  // x' = -y and y' = x, the rectangle (0, 0, 10, 20) gives (-20, 0, 0, 10). It reads the first
  // rectangle whatever `count` says, and setting `count` to 1 limits the growth below to that one
  // result.
  if (flags & kMapBoundingBox) {
    const auto a = map(src->left, src->top), b = map(src->right, src->top), c = map(src->right, src->bottom),
               d = map(src->left, src->bottom);
    const auto [left, right] = std::minmax({a.x, b.x, c.x, d.x});
    const auto [top, bottom] = std::minmax({a.y, b.y, c.y, d.y});
    *dst = Rect{left, top, right, bottom};
    count = 1;
  } else {
    // The two corners are mapped as they stand and not reordered, so a mirroring matrix can yield
    // a left greater than the right.
    for (int i = 0; i < count; ++i) {
      const auto a = map(src[i].left, src[i].top), b = map(src[i].right, src[i].bottom);
      dst[i] = Rect{a.x, a.y, b.x, b.y};
    }
  }
  // Growth needs both flags; towards the view `kMapGrow` has no effect.
  if ((flags & kMapGrow) && (flags & kMapToDocument)) {
    for (int i = 0; i < count; ++i) dst[i] = Rect{dst[i].left - 1, dst[i].top - 1, dst[i].right + 1, dst[i].bottom + 1};
  }
}

}  // namespace

LONG SnapToGridLine(LONG p, LONG origin, int grid) {
  const int64_t a = int64_t{p} - origin + grid;
  return static_cast<LONG>(origin + a - a % grid);
}

COrvMapper::COrvMapper() { Rebuild(); }

COrvMapper::~COrvMapper() {
  // The links are raw pointers without references, so both ends are cut here; otherwise a later
  // `Apply` on the leader would call a destroyed mapper.
  for (COrvMapper* follower : followers_) follower->leader_ = nullptr;
  if (leader_) std::erase(leader_->followers_, this);
}

void COrvMapper::Rebuild() {
  MapperState& s = state_;
  // A position goes to the view as (p - view) * scale + client, and the second matrix is the
  // inverse. With scale 2, view origin 10 and client origin 5 the offset is -15, so 30 maps to 45;
  // back, 45 * 0.5 + 7.5 is 30. The scale must not be 0.
  const double g = 1 / s.scale;
  s.to_view = {s.scale, 0, 0, s.scale, s.client_origin.x - s.view_origin.x * s.scale,
               s.client_origin.y - s.view_origin.y * s.scale};
  s.to_document = {g, 0, 0, g, s.view_origin.x - g * s.client_origin.x, s.view_origin.y - g * s.client_origin.y};
  s.to_view_lengths = Uniform(s.scale);
  s.to_document_lengths = Uniform(g);
}

// All four matrices are derived anew, so anything `Modify` composed into them is lost. The lock is
// not consulted.
void COrvMapper::Apply(double scale, POINT client_origin, POINT view_origin, int grid) {
  state_.scale = scale == 0 ? 1 : scale;
  state_.client_origin = client_origin;
  state_.view_origin = view_origin;
  grid_ = grid;
  Rebuild();
  for (COrvMapper* follower : followers_) follower->Apply(scale, client_origin, view_origin, grid);
}

void COrvMapper::SetUserOrigin(POINT origin) {
  user_origin_ = origin;
  for (COrvMapper* follower : followers_) follower->SetUserOrigin(origin);
}

void COrvMapper::Follow(COrvMapper* leader) {
  // The mapper must not follow another one yet, and the links must not form a ring, since `Apply`
  // recurses through them.
  leader_ = leader;
  leader->followers_.push_back(this);
}

HRESULT COrvMapper::Clone(IOrvMapper** out, int detached) {
  if (!out) return E_INVALIDARG;
  auto* clone = new (std::nothrow) COrvMapper;
  if (!clone) return E_OUTOFMEMORY;
  // The matrices are copied as they are, with any `Modify` changes; the saved states and the lock
  // are not carried over.
  clone->state_ = state_;
  clone->grid_ = grid_;
  clone->user_origin_ = user_origin_;
  if (!detached) clone->Follow(this);
  return clone->QueryInterface(IID_IOrvMapper, reinterpret_cast<void**>(out));
}

tagTRANSFORMMATRIX2D COrvMapper::Chosen(const tagTRANSFORMMATRIX2D* pre, const tagTRANSFORMMATRIX2D* post,
                                         unsigned flags) const {
  const bool to_document = flags & kMapToDocument, lengths = flags & kMapLengths;
  tagTRANSFORMMATRIX2D m = to_document ? (lengths ? state_.to_document_lengths : state_.to_document)
                                       : (lengths ? state_.to_view_lengths : state_.to_view);
  // `pre` acts before the view mapping and `post` after it: at scale 2 towards the view, a shift
  // of 10 in `pre` moves the result by 20, in `post` by 10.
  if (pre) m = Then(*pre, m);
  if (post) m = Then(m, *post);
  return m;
}

HRESULT COrvMapper::TransformPoints(const POINT* src, POINT* dst, int count, const tagTRANSFORMMATRIX2D* pre,
                                    const tagTRANSFORMMATRIX2D* post, unsigned flags) {
  const tagTRANSFORMMATRIX2D m = Chosen(pre, post, flags);
  return mtTransformPoint(src, dst, count, &m);
}

HRESULT COrvMapper::TransformPointsToFloat(const POINT* src, tagFPOINT* dst, int count, const tagTRANSFORMMATRIX2D* pre,
                                           const tagTRANSFORMMATRIX2D* post, unsigned flags) {
  const tagTRANSFORMMATRIX2D m = Chosen(pre, post, flags);
  return mtTransformPointToFloat(src, dst, count, &m);
}

HRESULT COrvMapper::TransformRects(const RECT* src, RECT* dst, int count, const tagTRANSFORMMATRIX2D* pre,
                                   const tagTRANSFORMMATRIX2D* post, unsigned flags) {
  if (!src || !dst) return E_INVALIDARG;
  const tagTRANSFORMMATRIX2D m = Chosen(pre, post, flags);
  MapRects(src, dst, count, flags, [&](LONG x, LONG y) {
    POINT p{x, y};
    mtTransformPointInplace(&p, 1, &m);
    return p;
  });
  return S_OK;
}

HRESULT COrvMapper::TransformFloatRects(const tagFRECT* src, tagFRECT* dst, int count,
                                        const tagTRANSFORMMATRIX2D* pre, const tagTRANSFORMMATRIX2D* post,
                                        unsigned flags) {
  if (!src || !dst) return E_INVALIDARG;
  const tagTRANSFORMMATRIX2D m = Chosen(pre, post, flags);
  MapRects(src, dst, count, flags, [&](float x, float y) { return MapFloat(m, x, y); });
  return S_OK;
}

HRESULT COrvMapper::TransformMegaline(const tagMEGAPPLINE_RT* src, tagMEGAPPLINE_RT** out,
                                      const tagTRANSFORMMATRIX2D* pre, const tagTRANSFORMMATRIX2D* post,
                                      unsigned flags) {
  const tagTRANSFORMMATRIX2D m = Chosen(pre, post, flags);
  return mtTransformMegaline(src, out, &m);
}

HRESULT COrvMapper::TransformMegalineInPlace(tagMEGAPPLINE_RT* mppl, const tagTRANSFORMMATRIX2D* pre,
                                             const tagTRANSFORMMATRIX2D* post, unsigned flags) {
  const tagTRANSFORMMATRIX2D m = Chosen(pre, post, flags);
  return mtTransformMegalineInplace(mppl, &m);
}

HRESULT COrvMapper::TransformFloatMegaline(const tagFMEGAPPLINE_RT* src, tagFMEGAPPLINE_RT** out,
                                           const tagTRANSFORMMATRIX2D* pre, const tagTRANSFORMMATRIX2D* post,
                                           unsigned flags) {
  const tagTRANSFORMMATRIX2D m = Chosen(pre, post, flags);
  return mtTransformFMegaline(src, out, &m);
}

HRESULT COrvMapper::TransformFloatMegalineInPlace(tagFMEGAPPLINE_RT* mppl, const tagTRANSFORMMATRIX2D* pre,
                                                  const tagTRANSFORMMATRIX2D* post, unsigned flags) {
  const tagTRANSFORMMATRIX2D m = Chosen(pre, post, flags);
  return mtTransformFMegalineInplace(mppl, &m);
}

HRESULT COrvMapper::FreeMegaline(tagMEGAPPLINE_RT* mppl) {
  Delete(mppl);
  return S_OK;
}

HRESULT COrvMapper::FreeMegaline(tagFMEGAPPLINE_RT* mppl) {
  Delete(mppl);
  return S_OK;
}

double COrvMapper::Converted(int value, unsigned index, unsigned flags) const {
  const bool to_document = flags & kMapToDocument, lengths = flags & kMapLengths;
  const bool first_is_y = flags & kMapFirstIsY;
  // With `kMapAlternate` the axes take turns: index 0 is x and index 1 is y, or the reverse with
  // `kMapFirstIsY`. Without it all values lie on one axis, y if `kMapFirstIsY` is set and x if
  // not.
  const bool is_y = (flags & kMapAlternate) ? (index % 2 == 0) == first_is_y : first_is_y;
  const double view = is_y ? state_.view_origin.y : state_.view_origin.x;
  const double client = is_y ? state_.client_origin.y : state_.client_origin.x;
  const double v = value;
  if (lengths) return to_document ? v / state_.scale : v * state_.scale;
  return to_document ? (v - client) / state_.scale + view : (v - view) * state_.scale + client;
}

HRESULT COrvMapper::ConvertCoords(const int* src, int* dst, unsigned count, unsigned flags) {
  if (!src || !dst) return E_INVALIDARG;
  for (unsigned i = 0; i < count; ++i) dst[i] = HalfAwayFromZero(Converted(src[i], i, flags));
  return S_OK;
}

HRESULT COrvMapper::ConvertCoordsToFloat(const int* src, float* dst, unsigned count, int flags) {
  if (!src || !dst || (flags & kMapToDocument)) return E_INVALIDARG;
  for (unsigned i = 0; i < count; ++i) dst[i] = static_cast<float>(Converted(src[i], i, static_cast<unsigned>(flags)));
  return S_OK;
}

HRESULT COrvMapper::SnapToGrid(const POINT* in, POINT* out, POINT* delta, int do_x, int do_y) {
  if (!in || !out) return E_INVALIDARG;
  *out = *in;
  // The point has already been copied, so S_FALSE leaves it unsnapped in `out`; `delta` is not
  // written in that case.
  if (grid_ == 0 || (!do_x && !do_y)) return S_FALSE;
  if (do_x) out->x = SnapToGridLine(in->x, user_origin_.x, grid_);
  if (do_y) out->y = SnapToGridLine(in->y, user_origin_.y, grid_);
  if (delta) *delta = POINT{out->x - in->x, out->y - in->y};
  return S_OK;
}

HRESULT COrvMapper::GetOrigin(POINT* origin) {
  if (!origin) return E_INVALIDARG;
  *origin = user_origin_;
  return S_OK;
}

HRESULT COrvMapper::Modify(const tagTRANSFORMMATRIX2D* pre, const tagTRANSFORMMATRIX2D* post,
                           const POINT* view_delta, const POINT* client_delta, float factor) {
  if (locked_) return E_UNEXPECTED;
  if (pre) state_.to_view = Then(*pre, state_.to_view);
  if (post) state_.to_view = Then(state_.to_view, *post);
  if (view_delta) state_.view_origin = POINT{state_.view_origin.x + view_delta->x, state_.view_origin.y + view_delta->y};
  if (client_delta) {
    state_.client_origin = POINT{state_.client_origin.x + client_delta->x, state_.client_origin.y + client_delta->y};
  }
  if (factor != 1) {
    state_.scale *= factor;
    if (state_.scale == 0) state_.scale = 1;
    state_.to_view_lengths = Then(state_.to_view_lengths, Uniform(factor));
    state_.to_document_lengths = Then(Uniform(1 / factor), state_.to_document_lengths);
  }
  return S_OK;
}

HRESULT COrvMapper::SaveState(int save) {
  if (locked_) return E_UNEXPECTED;
  if (save) {
    try {
      // The grid step and the user origin lie outside the state, so a later restore does not bring
      // them back.
      saved_.push_back(state_);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    return S_OK;
  }
  if (saved_.empty()) return E_FAIL;
  state_ = saved_.back();
  saved_.pop_back();
  return S_OK;
}
