// SPDX-License-Identifier: GPL-3.0-or-later
// The replay's entry points, its mapping of metafile coordinates onto the record's box, the
// state records and the table of converted record types.
#include "kba/vector/metafile/xmf_player.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "kba/registry.h"
#include "kba/vector/metafile/xmf_replay.h"
#include "kba/vector/transport/record_delivery.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"

namespace xmf {
namespace {


// Replays a metafile and sends what it converts to a receiver, between a group begin and a group
// end record. Replay sets up a Player with a reference context and starts the enumeration;
// xmfEnumProc then has Convert read each record before PassOn plays that record into the context.
// The header record must come before the drawing ones, because it sets the bounds and the starting
// window and viewport that MapPoint and MapExtent use. Converted records leave through SendRecord,
// which diverts them for clipping where needed. Running out of memory ends the enumeration, while
// a refused record is skipped.
constexpr double kTargetSide = 32000;

// A zero denominator counts as one: the mapping stays defined whatever the metafile holds.
double Denominator(double value) { return value == 0 ? 1 : value; }

}  // namespace

std::vector<POINT> Record::Points(size_t offset, uint64_t count, bool narrow) const {
  // Need comes before the allocation. A 16-bit pair takes 4 bytes and a 32-bit pair 8; with
  // `count` in 64 bits, the product of any 32-bit count stays whole.
  Need(offset, count * (narrow ? 4 : 8));
  std::vector<POINT> points(count);
  for (uint64_t i = 0; i < count; ++i) {
    points[i] = narrow ? POINT{Get<int16_t>(offset + 4 * i), Get<int16_t>(offset + 4 * i + 2)} : Point(offset + 8 * i);
  }
  return points;
}

Player::Player(const tagORVMETAFILE_RT& record, IUnknown* receiver, uint32_t flags, void* context, bool old_transform)
    : receiver_(receiver), flags_(flags), context_(context), old_transform_(old_transform) {
  const auto& p = record.frame;
  // Three corners are enough: the first two give the horizontal range and the second and third the
  // vertical one. Taking minimum and maximum lets a mirrored frame give the same box.
  const int32_t left = std::min(p[0].x, p[1].x), right = std::max(p[0].x, p[1].x);
  const int32_t top = std::min(p[1].y, p[2].y), bottom = std::max(p[1].y, p[2].y);
  const double w = double(right) - left, h = double(bottom) - top;
  offset_ = {left, top};
  // The longer side measures 32000 target units. A box of no size keeps a unit of 1.
  if (w > h) {
    // A box of 64000 by 16000 gets a scale of 2 and a target of 32000 by 8000. The scale later
    // leads from target units back to the record's own.
    scale_ = w / kTargetSide;
    target_ = {32000, static_cast<LONG>(std::trunc(h / scale_))};
  } else {
    // Squares come here too. A box without height has no width either in this branch.
    scale_ = h > 0 ? h / kTargetSide : 1;
    target_ = {h > 0 ? static_cast<LONG>(std::trunc(w / scale_)) : 0, 32000};
  }
  target_ = {std::abs(target_.cx), std::abs(target_.cy)};
  target_rect_ = {0, 0, target_.cx, target_.cy};
}

Player::~Player() {
  if (reference_) DeleteDC(reference_);
}

bool Player::CreateReference() {
  reference_ = CreateCompatibleDC(nullptr);
  return reference_ != nullptr;
}

// With origins at 0 and extents at 1 the window says nothing about the picture's size, so such a
// state is mapped by the metafile's bounds, just as the old transform does.
bool Player::OldMode() const {
  const DcState& s = state_;
  const bool identity = s.window_org.x == 0 && s.window_org.y == 0 && s.viewport_org.x == 0 && s.viewport_org.y == 0 &&
                        s.window_ext.cx == 1 && s.window_ext.cy == 1 && s.viewport_ext.cx == 1 && s.viewport_ext.cy == 1;
  return old_transform_ || identity;
}

POINT Player::MapPoint(int32_t x, int32_t y, bool world) const {
  double px = x, py = y;
  if (world && state_.world) {
    const POINT source{x, y};
    POINT moved{};
    // The world transform yields whole units, so its result is already an integer point before the
    // window mapping starts.
    mtTransformPoint(&source, &moved, 1, &state_.matrix);
    px = moved.x;
    py = moved.y;
  }
  const DcState& s = state_;
  double X, Y;
  if (OldMode()) {
    // Goes from window to viewport and then from the bounds to the target. `bounds_.right` holds a
    // width here: with unit extents, origins at 0, bounds from 100 with width 400 and a target of
    // 32000, x = 200 gives 8000 before the added half.
    X = ((px - s.window_org.x) * s.viewport_ext.cx / Denominator(s.window_ext.cx) + s.viewport_org.x - bounds_.left) *
            target_.cx / Denominator(bounds_.right) + 0.5;
    Y = ((py - s.window_org.y) * s.viewport_ext.cy / Denominator(s.window_ext.cy) + s.viewport_org.y - bounds_.top) *
            target_.cy / Denominator(bounds_.bottom) + 0.5;
  } else {
    // Here the window alone spans the target and the viewport plays no part: 250 in a window 1000
    // wide is 8000 of 32000.
    X = (px - s.window_org.x) * target_.cx / Denominator(s.window_ext.cx);
    Y = (py - s.window_org.y) * target_.cy / Denominator(s.window_ext.cy);
  }
  // Target units are scaled back to the record's units and moved to the top left corner of its
  // box.
  return {static_cast<LONG>(std::trunc(X * scale_ + 0.5)) + offset_.x,
          static_cast<LONG>(std::trunc(Y * scale_ + 0.5)) + offset_.y};
}

// Maps a length, so origins and the world transform are left out. The sign is kept: a negative
// extent can give a negative result.
int32_t Player::MapExtent(int32_t n, bool vertical) const {
  const DcState& s = state_;
  const double viewport = vertical ? s.viewport_ext.cy : s.viewport_ext.cx;
  const double window = Denominator(vertical ? s.window_ext.cy : s.window_ext.cx);
  const double target = vertical ? target_.cy : target_.cx;
  const double bounds = Denominator(vertical ? bounds_.bottom : bounds_.right);
  const double mapped = OldMode() ? ((viewport * n / window) * target / bounds + 0.5) * scale_ : target * n / window * scale_;
  return static_cast<int32_t>(std::trunc(mapped + 0.5));
}

void Player::ResetState() {
  state_ = DcState{};
  // Window and viewport start out equal to the bounds, so they cancel out in the old mapping until
  // a record changes one of them. The saved states are not touched.
  state_.window_org = state_.viewport_org = {bounds_.left, bounds_.top};
  state_.window_ext = state_.viewport_ext = {bounds_.right, bounds_.bottom};
}

void Player::SaveState() { saved_.push_back(state_); }

// Only the size of `level` counts, not its sign. Widening before llabs keeps the smallest 32-bit
// value valid.
void Player::RestoreState(int32_t level) {
  // n - 1 states are dropped, then the next comes back; running out restores nothing.
  const uint64_t n = static_cast<uint64_t>(std::llabs(int64_t{level}));
  // Level 0 drops the saved states and leaves the current one in force.
  if (n == 0) {
    saved_.clear();
    return;
  }
  if (n > saved_.size()) {
    saved_.clear();
    return;
  }
  // With three states saved and a level of -2, the third is dropped, the second becomes current
  // and the first stays saved.
  saved_.resize(saved_.size() - (n - 1));
  state_ = std::move(saved_.back());
  saved_.pop_back();
}

void Player::ModifyWorld(const Record& record) {
  tagTRANSFORMMATRIX2D x{};
  const float* f = nullptr;
  float values[6];
  // The six floats are copied out because the record's bytes need not be aligned for floats.
  std::memcpy(values, record.Bytes(8, sizeof values), sizeof values);
  f = values;
  x = {f[0], f[1], f[2], f[3], f[4], f[5]};
  if (record.Type() == kSetWorldTransform) {
    state_.matrix = x;
    state_.world = true;
    return;
  }
  // The product is written into the state's matrix, so its old value has to be read from a copy.
  const tagTRANSFORMMATRIX2D current = state_.matrix;
  // The mode follows the six floats: 8 + 24 = 32. Only the modify record reaches this read.
  switch (record.U32(32)) {
    case 1:  // MWT_IDENTITY
      mtMakeIdentityMatrix(&state_.matrix);
      // Clearing the flag lets MapPoint skip the transform, not multiply by an identity.
      state_.world = false;
      break;
    case 2:  // MWT_LEFTMULTIPLY: the record's transform applies first
      mtCombineTransformMatrix2D(&state_.matrix, &x, &current);
      state_.world = true;
      break;
    // The opposite order: the current transform applies first, then the record's.
    case 3:
      mtCombineTransformMatrix2D(&state_.matrix, &current, &x);
      state_.world = true;
      break;
    default: break;
  }
}

// The record must already have its final length, because the header stores the vector's size. The
// second offset follows `count` entries of 4 bytes: 3 ids at 100 put it at 112. With no ids both
// offsets are 0.
void PutRecordHeader(std::vector<uint8_t>& record, uint32_t type, uint32_t count, uint32_t ids_at) {
  const tagORVTRANSPORTHEADER_RT header{static_cast<uint32_t>(record.size()), type, 0, count,
                                        count ? ids_at : 0, count ? ids_at + 4ull * count : 0, kNoRecordId};
  std::memcpy(record.data(), &header, sizeof header);
}

// Writes at the offsets of the curve record's layout, so the vector must already cover those
// fields. The array reference accepts exactly four corners.
void PutCorners(std::vector<uint8_t>& record, const POINT (&corners)[4], int32_t width, int32_t height) {
  std::memcpy(record.data() + offsetof(tagORVCURVE_RT, width), &width, 4);
  std::memcpy(record.data() + offsetof(tagORVCURVE_RT, height), &height, 4);
  for (size_t i = 0; i < 4; ++i) {
    const tagORVRECORDPOINT p{corners[i].x, corners[i].y};
    std::memcpy(record.data() + offsetof(tagORVCURVE_RT, frame) + sizeof p * i, &p, sizeof p);
  }
}

void Player::SendGroup(uint32_t type) {
  std::vector<uint8_t> record(kTransportHeaderSize);
  PutRecordHeader(record, type, 0, 0);
  SendRecord(record);
}

void Player::Convert(HDC dc, HANDLETABLE* table, const Record& record, int handles) {
  const uint32_t type = record.Type();
  switch (type) {
    case kHeader: {
      const RECT b = record.Rect(8);
      // From here on `right` and `bottom` hold a width and a height, not edges: 10 to 110 is
      // stored as left 10 and right 100. The mapping relies on this.
      bounds_ = {b.left, b.top, std::abs(b.right - b.left), std::abs(b.bottom - b.top)};
      // Has to follow the new bounds, which it copies into window and viewport.
      ResetState();
      break;
    }
    case kPolyBezier: case kPolygon: case kPolyline: case kPolyBezierTo: case kPolylineTo:
    case kPolyBezier16: case kPolyBezier16 + 1: case kPolyBezier16 + 2: case kPolyBezier16 + 3: case kPolyBezier16 + 4:
      Lines(record, type);
      break;
    case kPolyPolyline: case kPolyPolygon: case kPolyPolyline16: case kPolyPolygon16: PolyPoly(record, type); break;
    case kPolyDraw: PolyDraw(record, false); break;
    case kPolyDraw16: PolyDraw(record, true); break;
    case kSetWindowExt: state_.window_ext = {record.I32(8), record.I32(12)}; break;
    case kSetWindowOrg: state_.window_org = record.Point(8); break;
    case kSetViewportExt: state_.viewport_ext = {record.I32(8), record.I32(12)}; break;
    case kSetViewportOrg: state_.viewport_org = record.Point(8); break;
    case kScaleViewportExt:
    case kScaleWindowExt: {
      // A zero denominator leaves its extent as it was.
      SIZE& ext = type == kScaleViewportExt ? state_.viewport_ext : state_.window_ext;
      // The four values are read before either extent changes, so a record that is cut short
      // leaves both as they were.
      const int32_t xn = record.I32(8), xd = record.I32(12), yn = record.I32(16), yd = record.I32(20);
      // The product is made in 64 bits and divided afterwards, so 100 scaled by 3/2 gives 150 and
      // a large extent does not overflow on the way.
      if (xd != 0) ext.cx = static_cast<LONG>(int64_t{ext.cx} * xn / xd);
      if (yd != 0) ext.cy = static_cast<LONG>(int64_t{ext.cy} * yn / yd);
      break;
    }
    case kSetMapMode: state_.map_mode = record.U32(8); break;
    case kSetTextAlign: state_.text_continues = false; break;
    case kMoveTo:
      // Inside a path bracket the tracked position stays; the context gets the move from PassOn
      // and keeps the path itself.
      if (!state_.in_path) state_.position = MapPoint(record.I32(8), record.I32(12), true);
      break;
    case kExcludeClipRect: ClipRect(record, RGN_DIFF); break;
    case kIntersectClipRect: ClipRect(record, RGN_AND); break;
    case kSaveDc: SaveState(); break;
    case kRestoreDc: RestoreState(record.I32(8)); break;
    case kSetWorldTransform:
    case kModifyWorldTransform: ModifyWorld(record); break;
    case kSelectObject: SelectObject(record, table, handles); break;
    case kEllipse: case kRectangle: case kRoundRect: case kArc: case kPie: Box(record, type); break;
    case kLineTo: LineTo(record); break;
    case kSetMiterLimit:
      // Half the limit, but at least 1: 10 becomes 5, and 1 stays 1 where the division would give
      // 0.
      state_.miter = std::max<uint32_t>(1, record.U32(8) / 2);
      state_.pen.miter = state_.miter;
      break;
    case kBeginPath: state_.in_path = true; break;
    case kEndPath:
    case kAbortPath: state_.in_path = false; break;
    // The path has to be read now: GDI discards it once PassOn plays the fill or stroke record.
    case kFillPath: DrawPath(dc, true, false, true); break;
    case kStrokeAndFillPath: DrawPath(dc, true, true, true); break;
    case kStrokePath: DrawPath(dc, false, true, false); break;
    case kSelectClipPath:
      clip_mode_ = record.I32(8);
      // While this flag is set, SendRecord gives the path to SetClipPath, so it becomes the clip
      // and is not drawn.
      clip_capture_ = true;
      DrawPath(dc, false, false, true);
      clip_capture_ = false;
      break;
    case kExtSelectClipRgn:
      // Region data or a copy mode ends the clip kept here, and later records go out unclipped.
      if (record.U32(8) != 0 || record.U32(12) == RGN_COPY) state_.clip.reset();
      break;
    case kBitBlt: case kStretchBlt: case kSetDibitsToDevice: case kStretchDibits: Blit(record, type); break;
    case kExtTextOutA: TextOut(dc, record, false); break;
    case kExtTextOutW: TextOut(dc, record, true); break;
    default: break;
  }
}

void Player::PassOn(HDC dc, HANDLETABLE* table, const ENHMETARECORD* record, int handles) {
  // Set when the enumeration runs without a context, in which case the records are issued to the
  // reference context one by one.
  if (reissue) {
    ReissueRecord(dc, table, record, handles);
  } else {
    PlayEnhMetaFileRecord(dc, table, record, static_cast<UINT>(handles));
  }
}

void Player::Send(std::vector<uint8_t>& record) {
  Sent(KvdDeliverRecord(receiver_, reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(record.data()), flags_, context_));
}

void Sent(HRESULT result) {
  // A receiver out of memory ends the replay as a failed conversion does.
  if (result == E_OUTOFMEMORY) throw std::bad_alloc();
}

void Player::SendRecord(std::vector<uint8_t>& record) {
  // Capture is tested before the clip, so a new clip path is not cut by the one still in force.
  if (clip_capture_) {
    SetClipPath(record);
    return;
  }
  if (state_.clip) {
    ClipAndSend(record);
    return;
  }
  Send(record);
}

}  // namespace xmf

namespace {

struct Enumeration {
  // Borrowed: the player lives in Replay for as long as the enumeration runs.
  xmf::Player* player;
  bool failed = false;
};

int xmfEnumProc(HDC dc, HANDLETABLE* table, const ENHMETARECORD* record, int handles, LPARAM data) {
  auto& run = *reinterpret_cast<Enumeration*>(data);
  xmf::Player& player = *run.player;
  // Counted before the conversion, so even a refused record shows Replay that the enumeration
  // reached this callback.
  ++player.count;
  if (!dc) dc = player.Reference();
  // Nothing may be thrown through the system's enumeration, so failures are caught here and
  // reported by the flag and the return value.
  try {
    player.Convert(dc, table, xmf::Record(record), handles);
  } catch (const xmf::RecordRefused&) {
    // A record outside its data converts to nothing; the player passes it on all the same.
  } catch (...) {
    // Any other failure (memory) ends the enumeration; the group is closed after it.
    run.failed = true;
    return 0;
  }
  player.PassOn(dc, table, record, handles);
  return 1;
}

// The replay; `played` tells whether it got to play (and so deleted the metafile).
HRESULT Replay(const tagORVMETAFILE_RT* record, IUnknown* receiver, uint32_t flags, void* context,
               XmfEnumerator enumerate, bool& played) {
  played = false;
  if (!record || !receiver) return E_INVALIDARG;
  const bool old_transform = KbaLoadRegBOOLW(L"Preferences", L"UseOldXmfTransform", 0, 0) != 0;
  auto* metafile = reinterpret_cast<HENHMETAFILE>(static_cast<uintptr_t>(record->metafile));
  bool failed = false;
  try {
    xmf::Player player(*record, receiver, flags, context, old_transform);
    // Returning here leaves the metafile with the caller; once `played` is set, it is deleted
    // below.
    if (!player.CreateReference()) return E_OUTOFMEMORY;
    played = true;
    player.SendGroup(kRecordGroupBegin);
    Enumeration run{&player};
    enumerate(player.Reference(), metafile, xmfEnumProc, &run, &player.TargetRect());
    // A count of 0 means that the callback never ran, so the second enumeration cannot send
    // anything twice.
    if (player.count == 0) {
      // The system refused to enumerate onto the reference context: again without one, the
      // records re-issued to it.
      player.reissue = true;
      enumerate(nullptr, metafile, xmfEnumProc, &run, &player.TargetRect());
    }
    // Reached after a failed enumeration as well, since the callback reports failure by a flag;
    // the receiver's group is then still closed.
    player.SendGroup(kRecordGroupEnd);
    failed = run.failed;
  } catch (const std::bad_alloc&) {
    // The group could not be closed; the metafile is still deleted below.
    failed = true;
  }
  DeleteEnhMetaFile(metafile);
  // A conversion that failed half way is reported; what was sent stays in the closed group.
  return failed ? E_OUTOFMEMORY : S_OK;
}

}  // namespace

// The enumerator is a parameter, so the same replay can run over another source of records.
HRESULT xmfPlayEnhMetaFileWith(const tagORVMETAFILE_RT* record, IUnknown* receiver, uint32_t flags, void* context,
                               XmfEnumerator enumerate) {
  bool played = false;
  return Replay(record, receiver, flags, context, enumerate, played);
}

HRESULT xmfPlayEnhMetaFile(const tagORVMETAFILE_RT* record, IUnknown* receiver, uint32_t flags, void* context) {
  return xmfPlayEnhMetaFileWith(record, receiver, flags, context, EnumEnhMetaFile);
}

HRESULT xmfPlayWinMetaFile(const tagORVMETAFILE_RT* record, IUnknown* receiver, uint32_t flags, void* context) {
  if (!record || !receiver) return E_INVALIDARG;
  auto* windows = reinterpret_cast<HMETAFILE>(static_cast<uintptr_t>(record->metafile));
  // The first call only asks for the size. Up to the conversion, a failure returns with the old
  // metafile still in the caller's hands.
  const UINT size = GetMetaFileBitsEx(windows, 0, nullptr);
  if (size == 0) return E_FAIL;
  std::vector<BYTE> bytes;
  try {
    bytes.resize(size);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  if (GetMetaFileBitsEx(windows, size, bytes.data()) != size) return E_FAIL;
  HENHMETAFILE enhanced = SetWinMetaFileBits(size, bytes.data(), nullptr, nullptr);
  if (!enhanced) return E_FAIL;
  // The copy carries the converted handle, so the caller's record keeps its own handle and the
  // frame is used unchanged.
  tagORVMETAFILE_RT copy = *record;
  copy.enhanced = 1;
  copy.metafile = reinterpret_cast<uintptr_t>(enhanced);
  bool played = false;
  const HRESULT result = Replay(&copy, receiver, flags, context, EnumEnhMetaFile, played);
  // A replay that could not start left the converted metafile to this caller.
  if (!played) DeleteEnhMetaFile(enhanced);
  // Once the conversion succeeded the old metafile is deleted, whatever the replay returned.
  DeleteMetaFile(windows);
  return result;
}
