// SPDX-License-Identifier: GPL-3.0-or-later
// Artistic text: its data, stored form, styles, the layout of its letters along the path (which
// yields its bounds) and its edits.
#include "vexport/objects/art_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <utility>

#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"
#include "vexport/model/document.h"
#include "vexport/model/object_stream.h"
#include "vexport/model/stream.h"
#include "vexport/model/text_style.h"
#include "vexport/model/text_style_manager.h"
#include "vexport/model/undo.h"
#include "vexport/model/units.h"
#include "vexport/objects/geometry.h"
#include "vexport/objects/style_undo.h"
#include "vexport/text/text_format.h"
#include "vexport/view/font_checks.h"
#include "vexport/view/glyph_outline.h"
#include "vexport/view/mapper.h"

namespace vexport {
namespace {

// Keeps a text, a style id and the letters' own pen, fill and shadow on top of a poly-line that
// serves as the path. LayOut splits the text into lines, measures letters by the document's stored
// style and sets them along the outline; ComputeBounds then gathers the points of the contours
// that ArtGlyphs makes for them. Setters that alter the letters change their field and call
// Changed, which drops outline and bounds so that they are computed anew. The style lives in the
// document's store under a counted id, so without a document parent there is no style and no
// layout.
const bool kRegistered = RegisterObjectClass(kTypeArtText, []() -> CObjBase* { return new (std::nothrow) CArtText(); });

constexpr double kPi = 3.141592653589793;

// Releases a style store reference when it goes out of scope.
struct StoreHolder {
  // May be null: callers fill it from a condition and test it afterwards.
  CTextStyleManager* store;
  ~StoreHolder() {
    if (store) store->Release();
  }
};

// Only a direct parent of the document type counts. The type is tested before the static_cast,
// which checks nothing itself.
CKWDoc* DocumentOf(CObjBase* object) {
  CObjBase* parent = object != nullptr ? object->Parent() : nullptr;
  return parent != nullptr && TypeOf(parent) == kTypeDocument ? static_cast<CKWDoc*>(parent) : nullptr;
}

// A letter style read from its block into `style`; a block of another type is refused.
template <typename Style>
int32_t LoadLetterStyle(CStream* stream, Style& style, CObjBase* parent) {
  style.SetParent(parent);
  CObjBase* other = nullptr;
  const int32_t result = StreamLoadObjectInto(stream, &style, &other, parent);
  // A block of another type comes back as a new object in `other`, which is released here before
  // the load is refused.
  if (other != nullptr) {
    other->Release();
    return kErrWrongKind;
  }
  // Results that are not errors become 0, because Load goes on to the next style only while the
  // result is 0.
  return IsError(result) ? result : 0;
}

void Keep(CUndoStyle* record, int16_t kind, const CFillStyle& fill) { record->SetFill(kind, &fill); }
void Keep(CUndoStyle* record, int16_t kind, const CPenStyle& pen) {
  record->SetPen(&pen);
  record->SetKind(kind);
}
void Keep(CUndoStyle* record, int16_t kind, const CShadowStyle& shadow) {
  record->SetShadow(&shadow);
  record->SetKind(kind);
}

// Pushes a record of the style a setter is about to replace, under its kind, when the document
// records (`document` is null otherwise).
template <typename Style>
void RecordOwnStyle(CKWDoc* document, const UndoLocation* where, int16_t kind, const Style& style) {
  // `where` is read only past this check, so it may be null when nothing is recorded.
  if (document == nullptr) return;
  auto* record = new (std::nothrow) CUndoStyle();
  // When memory runs out the change goes ahead without its undo record.
  if (record == nullptr) return;
  record->Init(where->object, where->layer, where->page);
  Keep(record, kind, style);
  document->AddUndoRecord(record);
}

// The lines of a text: the stretches between CR LF pairs.
std::vector<std::string> SplitLines(const std::string& text) {
  // Starting with one empty line means an empty text has one line and a text ending in CR LF has
  // an empty last one. "A", CR LF, "B" gives "A" and "B"; a CR or LF on its own stays in its line
  // as a character.
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      lines.emplace_back();
      ++i;
    } else {
      lines.back() += text[i];
    }
  }
  return lines;
}

// The margin of the larger shadow offsets of the two, per side.
void GrowByShadows(tagBOUNDRECT* bounds, const CShadowStyle* const shadows[2]) {
  // The sides start at 0, so a shadow only widens the bounds: offsets of 200 and -50 move the
  // right side by 200 and the top by -50 and leave the other two.
  int32_t left = 0, right = 0, top = 0, bottom = 0;
  // Taken before any side moves, so that both shadows reckon their percentages from the same size.
  const int32_t width = bounds->right - bounds->left, height = bounds->bottom - bounds->top;
  for (int i = 0; i < 2; ++i) {
    const CShadowStyle& s = *shadows[i];
    if (s.GetShadowKind() == 0) continue;
    int32_t dx = s.GetXOffset(), dy = s.GetYOffset();
    // In this mode the offsets are percentages of the bounds: 10 with a width of 2000 becomes 200.
    if (s.GetOffsetMode() == 1) {
      dx = static_cast<int32_t>(static_cast<float>(dx) * static_cast<float>(width) / 100.0f);
      dy = static_cast<int32_t>(static_cast<float>(dy) * static_cast<float>(height) / 100.0f);
    }
    left = std::min(left, dx);
    right = std::max(right, dx);
    top = std::min(top, dy);
    bottom = std::max(bottom, dy);
  }
  bounds->left += left;
  bounds->right += right;
  bounds->top += top;
  bounds->bottom += bottom;
}

}  // namespace

// The product is formed in 64 bits before it is clamped: a width of 500000000 gives 2500000000,
// which comes back as INT32_MAX instead of overflowing.
int32_t ArtPenMargin(const CPenStyle& pen) {
  // A stored width may be anything: five of them are reckoned wide and kept within range.
  if (pen.GetParamC() != 0 || pen.GetParamB() != 0)
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{pen.GetParamA()} * 5, INT32_MIN, INT32_MAX));
  return pen.GetType() == CPenStyle::kNoLine ? 0 : pen.GetParamA();
}

// The screen's device context is held for the object's whole life with the font selected in it, so
// that letter after letter can be fetched without setting it up again.
ArtGlyphs::ArtGlyphs(const LOGFONTA& font, LONG height) : dc_(GetDC(nullptr)) {
  LOGFONTA scaled = font;
  scaled.lfHeight = height;
  font_ = view::CreateFontNarrow(scaled);
  previous_ = SelectObject(dc_, font_);
  SetTextAlign(dc_, TA_BASELINE | TA_CENTER);
}

ArtGlyphs::~ArtGlyphs() {
  // The font must be out of the device context before it is deleted, and the context goes back
  // last because the first step still needs it.
  SelectObject(dc_, previous_);
  DeleteObject(font_);
  ReleaseDC(nullptr, dc_);
}

namespace {

// The text is held in bytes of the ANSI code page while outlines are fetched by wide character. A
// byte that does not convert stands for its own value.
wchar_t WideOf(uint8_t code) {
  const char narrow = static_cast<char>(code);
  wchar_t wide = 0;
  return MultiByteToWideChar(CP_ACP, 0, &narrow, 1, &wide, 1) == 1 ? wide : static_cast<wchar_t>(code);
}

// The least and greatest of k * v for v in [low, high] and k one of -1, 0 and 1.
std::pair<int64_t, int64_t> Times(int k, LONG low, LONG high) {
  if (k > 0) return {low, high};
  // A negative factor swaps the ends: [10, 30] times -1 is [-30, -10]. The negation is done in 64
  // bits because the least LONG has no positive counterpart in its own type.
  if (k < 0) return {-int64_t{high}, -int64_t{low}};
  return {0, 0};
}

}  // namespace

RECT ArtBoundsOf(const std::vector<POINT>& points) {
  if (points.empty()) return RECT{};
  // Starts from the first point, not from zeros, which would pull the origin into the bounds of a
  // shape lying away from it.
  RECT bounds{points[0].x, points[0].y, points[0].x, points[0].y};
  for (const POINT& p : points) {
    bounds.left = std::min(bounds.left, p.x);
    bounds.right = std::max(bounds.right, p.x);
    bounds.top = std::min(bounds.top, p.y);
    bounds.bottom = std::max(bounds.bottom, p.y);
  }
  return bounds;
}

uint32_t ArtGlyphs::Outline(uint8_t code, GLYPHMETRICS* metrics, std::vector<uint8_t>* buffer) const {
  const uint32_t size = Fetch(code, metrics, buffer);
  // Fetch may leave the buffer larger than the outline, so it is cut to the bytes that belong to
  // this letter; without an outline it ends up empty.
  buffer->resize(size);
  return size;
}

// The room grows but is never shrunk here; only the returned number of bytes is valid, and what
// follows may be left from an earlier letter.
uint32_t ArtGlyphs::Fetch(uint8_t code, GLYPHMETRICS* metrics, std::vector<uint8_t>* room) const {
  // The records are asked for straight into the room there is, which fits most letters after the
  // first; only a letter they do not fit (or an empty room) asks for their size before them.
  MAT2 upright;
  // The outline is fetched upright whatever the letter's angle. Turning happens later on the
  // points, so one flattened letter serves every angle.
  view::MakeRotationMatrix(&upright, 0);
  const wchar_t wide = WideOf(code);
  const auto fetch = [&]() {
    const DWORD got = GetGlyphOutlineW(dc_, wide, GGO_NATIVE, metrics, static_cast<DWORD>(room->size()), room->data(),
                                       &upright);
    return got == GDI_ERROR ? std::nullopt : std::optional<DWORD>(got);
  };
  // With an empty room the call would be a query for the size, and its answer would pass for
  // fetched records.
  std::optional<DWORD> fetched = room->empty() ? std::nullopt : fetch();
  if (!fetched) {
    // A failure with room enough for the records is no outline.
    const DWORD needed = GetGlyphOutlineW(dc_, wide, GGO_NATIVE, metrics, 0, nullptr, &upright);
    if (needed != GDI_ERROR && needed > room->size()) {
      room->resize(needed);
      fetched = fetch();
    }
  }
  // A failure and a letter without contours, such as a space, both come back as 0, which Upright
  // answers with null.
  return fetched.value_or(0);
}

// Keeps the flattened points per letter code. The outline is still fetched on each call, to tell
// whether the kept one is current; what is saved is flattening it again. The result points into
// the cache, and a later call for the same code with another scale overwrites it.
const ArtGlyphs::Flattened* ArtGlyphs::Upright(uint8_t code, int32_t scale) const {
  GLYPHMETRICS metrics{};
  const uint32_t size = Fetch(code, &metrics, &fetched_);
  if (size == 0) return nullptr;
  Flattened& kept = flattened_[code];
  // The sizes are compared first, so that memcmp never reads past the end of the kept outline.
  const bool same = kept.outline.size() == size && std::memcmp(kept.outline.data(), fetched_.data(), size) == 0;
  if (kept.scale != scale || !same) {
    // Only the first `size` bytes are this letter's; the fetch buffer may be longer.
    kept.outline.assign(fetched_.begin(), fetched_.begin() + size);
    kept.scale = scale;
    kept.points.clear();
    kept.counts.clear();
    view::OutlineToPoints(kept.outline.data(), size, &kept.points, &kept.counts, scale);
    kept.bounds = ArtBoundsOf(kept.points);
  }
  return &kept;
}

namespace {

// Rounded half away from zero, as std::lround rounds, without its call: the whole part is exact
// and the rest below one is exact too for values of less than 2^62.
LONG RoundHalfAway(double value) {
  // Written as a negation so that NaN, for which every comparison is false, also takes this way
  // out along with the huge values.
  if (!(std::fabs(value) < 0x1p62)) return static_cast<LONG>(std::lround(value));
  const auto whole = static_cast<int64_t>(value);
  // The cast cuts towards zero, so the rest has the sign of the value: -2.5 splits into -2 and
  // -0.5 and gives -3, while 2.4 splits into 2 and 0.4 and gives 2.
  const double rest = value - static_cast<double>(whole);
  return static_cast<LONG>(whole + (rest >= 0.5 ? 1 : 0) - (rest <= -0.5 ? 1 : 0));
}

}  // namespace

// The cosine of 90 degrees comes out of this as about 6e-17, not 0, which is why Quarter compares
// with a tolerance.
ArtTurn::ArtTurn(float degrees)
    : cos_(std::cos(degrees * kPi / 180.0)), sin_(std::sin(degrees * kPi / 180.0)) {}

// At 90 degrees the point (1, 0) goes to (0, 1). Contours subtracts the turned y from the
// letter's, so a positive angle turns towards smaller y in the document.
POINT ArtTurn::operator()(double x, double y) const {
  return POINT{RoundHalfAway(cos_ * x - sin_ * y), RoundHalfAway(sin_ * x + cos_ * y)};
}

bool ArtTurn::Quarter(int* cosine, int* sine) const {
  // Off whole numbers by less than this, the turned point of coordinates below 2^32 is off the
  // whole one by far less than half a unit, and rounds to it.
  constexpr double kNear = 1e-12;
  // At 90 degrees these are 0 and 1 and the turn is accepted. At 45 degrees the cosine 0.707
  // rounds to 1, is off by 0.29 and is refused, with both outputs left as they were.
  const double whole_cos = std::round(cos_), whole_sin = std::round(sin_);
  if (std::fabs(cos_ - whole_cos) >= kNear || std::fabs(sin_ - whole_sin) >= kNear) return false;
  *cosine = static_cast<int>(whole_cos);
  *sine = static_cast<int>(whole_sin);
  return true;
}

bool ArtGlyphs::Contours(const ArtLetter& letter, POINT offset, int32_t scale, std::vector<POINT>* points,
                         std::vector<int32_t>* counts, RECT* bounds) const {
  const Flattened* upright = Upright(letter.code, scale);
  // Callers reuse the vectors from letter to letter, so they are emptied here; otherwise the
  // points of the letter before would be taken for this one's. `bounds` is not written in this
  // case.
  if (upright == nullptr) {
    points->clear();
    counts->clear();
    return false;
  }
  // The turn for the last angle is kept, so a run of letters at one angle works out its sine and
  // cosine once.
  if (!turn_ || turn_->first != letter.angle) turn_.emplace(letter.angle, ArtTurn(letter.angle));
  const ArtTurn& turn = turn_->second;
  const LONG x = letter.at.x + offset.x, y = letter.at.y + offset.y;
  // Resized, not cleared first: every point is written below, and only new room is zeroed.
  points->resize(upright->points.size());
  int cosine = 0, sine = 0;
  if (turn.Quarter(&cosine, &sine)) {
    // Letters along level and upright runs: whole-number turns, without rounding.
    for (size_t i = 0; i < upright->points.size(); ++i) {
      const int64_t px = upright->points[i].x, py = upright->points[i].y;
      const POINT turned{static_cast<LONG>(cosine * px - sine * py), static_cast<LONG>(sine * px + cosine * py)};
      (*points)[i] = POINT{x + turned.x, y - turned.y};
    }
    if (bounds != nullptr) {
      // The turned points' extremes are those of the upright ones, turned the same way.
      const RECT& up = upright->bounds;
      // Each turned coordinate is the sum of two terms, one of which is 0 in a quarter turn, so
      // the ranges simply add. With cosine 0, sine 1, left to right 5 to 20 and top to bottom 0 to
      // 30, x runs from x - 30 to x and y from y - 20 to y - 5. The y ends change places because
      // the turned y is subtracted.
      const auto [x_low_a, x_high_a] = Times(cosine, up.left, up.right);
      const auto [x_low_b, x_high_b] = Times(-sine, up.top, up.bottom);
      const auto [y_low_a, y_high_a] = Times(sine, up.left, up.right);
      const auto [y_low_b, y_high_b] = Times(cosine, up.top, up.bottom);
      *bounds = RECT{x + static_cast<LONG>(x_low_a + x_low_b), y - static_cast<LONG>(y_high_a + y_high_b),
                     x + static_cast<LONG>(x_high_a + x_high_b), y - static_cast<LONG>(y_low_a + y_low_b)};
    }
  } else {
    for (size_t i = 0; i < upright->points.size(); ++i) {
      const POINT turned = turn(upright->points[i].x, upright->points[i].y);
      (*points)[i] = POINT{x + turned.x, y - turned.y};
    }
    // At other angles the turned corners of the upright bounds could lie outside the letter, so
    // the extremes are taken from the points themselves.
    if (bounds != nullptr) *bounds = ArtBoundsOf(*points);
  }
  *counts = upright->counts;
  return !counts->empty();
}

// The unit record is owned by the object and freed in the destructor.
CArtText::CArtText() : point_unit_(NewUnit(kUnitPoint)) {
  // Kind 0 is what GrowByShadows passes over, so the letters of a new text add no shadow margin.
  text_shadow_.SetShadowKind(0);
  SetFrameUpdateSuppressed(1);
}

CArtText::~CArtText() {
  if (CKWDoc* document = DocumentOf(this)) {
    StoreHolder holder{document->GetTextStyleManager()};
    // The object holds one count on its style in the document's store and gives it back here,
    // while the base part still knows the parent. Id 0 means that no style is held.
    if (holder.store != nullptr && style_id_ != 0) holder.store->ReleaseItem(style_id_);
  }
  FreeUnit(point_unit_);
}

// The letters' styles are members of this class, which the poly-line does not know, so they are
// given the parent here.
void CArtText::SetParent(CObjBase* document) {
  text_pen_.SetParent(document);
  text_fill_.SetParent(document);
  text_shadow_.SetParent(document);
  CPLine::SetParent(document);
}

// The order is the poly-line's data, five numbers, the text, then the pen, fill and shadow of the
// letters. Load reads in the same order, so the two must change together.
int32_t CArtText::Save(CStream* stream, SaveContext* context) {
  if (const int32_t result = CPLine::Save(stream, context)) return result;
  stream->WriteInt(fixed_angle_);
  stream->WriteInt(rotate_letters_);
  stream->WriteInt(path_hidden_);
  stream->WriteInt(static_cast<int32_t>(style_id_));
  // The length leaves out the NUL that is written after the text: "Hi" is stored as 2 followed by
  // three bytes.
  stream->WriteInt(static_cast<int32_t>(text_.size()));
  stream->Write(text_.c_str(), static_cast<uint32_t>(text_.size() + 1));
  const uint32_t value = context != nullptr ? context->value : 0;
  for (CObjBase* style : {static_cast<CObjBase*>(&text_pen_), static_cast<CObjBase*>(&text_fill_),
                          static_cast<CObjBase*>(&text_shadow_)}) {
    const int32_t result = StreamSaveObject(stream, style, 0, value);
    if (IsError(result)) return result;
  }
  return 0;
}

int32_t CArtText::Load(CStream* stream, LoadContext* context) {
  if (const int32_t result = CPLine::Load(stream, context)) return result;
  // The old text and what was computed from it go before anything more is read, so a load that
  // fails halfway does not leave them beside the new path.
  text_.clear();
  FreeOutline();
  InvalidateBounds();
  int32_t fields[5] = {};
  // All five are read before the first is assigned, so a stream that ends among them leaves the
  // members alone.
  for (int32_t& field : fields)
    if (stream->Read(&field, sizeof field) == 0) return kErrLoadFailed;
  fixed_angle_ = fields[0];
  rotate_letters_ = fields[1];
  path_hidden_ = fields[2];
  style_id_ = static_cast<uint32_t>(fields[3]);
  // The text and its NUL must lie in the bytes the stream still holds.
  const int32_t length = fields[4];
  // Equality fails too, because of the NUL: a length of 3 needs 4 bytes. Checking before the
  // string is made also keeps a bad length from causing a huge allocation.
  if (length < 0 || static_cast<uint32_t>(length) >= stream->BytesLeft()) return kErrLoadFailed;
  std::string text(static_cast<size_t>(length) + 1, '\0');
  if (stream->Read(text.data(), static_cast<uint32_t>(text.size())) == 0) return kErrLoadFailed;
  // Drops the NUL that was read along with the text.
  text.resize(static_cast<size_t>(length));
  text_ = std::move(text);
  CObjBase* parent = Parent();
  int32_t result = LoadLetterStyle(stream, text_pen_, parent);
  if (result == 0) result = LoadLetterStyle(stream, text_fill_, parent);
  if (result == 0) result = LoadLetterStyle(stream, text_shadow_, parent);
  return result;
}

// Null without a document parent, without a store or when the store gives no style for the id;
// every caller here tests for it.
CTextStyle* CArtText::TextStyle() const {
  CKWDoc* document = DocumentOf(const_cast<CArtText*>(this));
  if (document == nullptr) return nullptr;
  StoreHolder holder{document->GetTextStyleManager()};
  if (holder.store == nullptr) return nullptr;
  auto* style = static_cast<CTextStyle*>(holder.store->GetItem(style_id_));
  // Measured on first use, because the widths and the cell height read by the layout come from
  // measuring.
  if (style != nullptr && !style->IsMeasured()) style->MeasureOnScreen();
  return style;
}

void CArtText::ComputeOutline() {
  if (text_.empty()) return;
  // Remembered before the base call, which may compute the outline: the advances are filled only
  // when that call made it.
  const bool was = OutlineComputed();
  CPLine::ComputeOutline();
  if (!IsValid() || was || style_id_ == 0) return;
  const CTextStyle* style = TextStyle();
  // Set to zeros first, so that there is one entry per character even when the style or its widths
  // are missing.
  advances_.assign(text_.size(), 0);
  // Any byte value can be an index, so a table of fewer than 256 widths is not used.
  if (style == nullptr || style->NarrowWidths().size() < 256) return;
  const std::vector<ABC>& widths = style->NarrowWidths();
  for (size_t i = 0; i < text_.size(); ++i) {
    // Plain char may be signed; without the cast, a byte such as 0xE9 would become a negative
    // index.
    const ABC& abc = widths[static_cast<uint8_t>(text_[i])];
    // The advance is the space before, the body and the space after. The body width is unsigned
    // and is cast so that the sum stays signed, since the two spaces may be negative.
    advances_[i] = static_cast<int32_t>(static_cast<double>(abc.abcA + static_cast<int32_t>(abc.abcB) + abc.abcC) *
                                        kArtFontRatio);
  }
}

void CArtText::FreeOutline() {
  // The advances go with the outline because ComputeOutline fills them only when it builds a new
  // one.
  advances_.clear();
  CPLine::FreeOutline();
}

// The advance is cut to a whole number before it is scaled to document units and the size, and
// once more after. LayOut and WrapToPath both measure through here, so lines are broken by the
// same widths they are laid out with.
int32_t CArtText::LetterWidth(uint8_t code) const {
  const CTextStyle* style = TextStyle();
  if (style == nullptr || style->NarrowWidths().size() < 256) return 0;
  const ABC& abc = style->NarrowWidths()[code];
  const auto advance = static_cast<int32_t>(
      static_cast<double>(abc.abcA + static_cast<int32_t>(abc.abcB) + abc.abcC) * kArtFontRatio);
  return static_cast<int32_t>(static_cast<float>(advance) * kArtWidthToDoc * style->Size());
}

// The step from one line of text to the next, at right angles to the first segment of the path;
// later segments do not count.
POINT CArtText::LineVector() {
  const CTextStyle* style = TextStyle();
  int32_t count = 0;
  const POINT* path = GetOutline(&count);
  if (style == nullptr || path == nullptr || count < 2) return POINT{0, 0};
  const auto height = static_cast<int32_t>(static_cast<float>(style->Metrics().cell_height) * kArtWidthToDoc *
                                           style->Size());
  // Line spacing is a percentage: 120 makes the step 1.2 times the scaled cell height.
  const auto step = static_cast<int32_t>(height * kArtFontRatio * style->LineSpacing() / 100.0);
  // For a path from (0, 0) to (1000, 0), dx is -1000 and dy is 0, which gives (0, step): the next
  // line lies at larger y. For a path to (0, 1000) the result is (-step, 0).
  const double dx = path[0].x - path[1].x, dy = path[0].y - path[1].y;
  const double d = std::sqrt(dx * dx + dy * dy);
  // Two equal first points have no direction, and dividing by their distance would be a division
  // by zero.
  if (d == 0) return POINT{0, 0};
  return POINT{static_cast<LONG>(dy / d * step), static_cast<LONG>(-dx / d * step)};
}

std::vector<ArtLine> CArtText::LayOut() {
  std::vector<ArtLine> lines;
  const CTextStyle* style = TextStyle();
  int32_t count = 0;
  const POINT* path = GetOutline(&count);
  if (text_.empty() || style == nullptr || path == nullptr || count < 1) return lines;
  const std::vector<std::string> texts = SplitLines(text_);
  const POINT step = texts.size() > 1 ? LineVector() : POINT{0, 0};
  const auto mode = static_cast<int32_t>(style->Flags() & 0xF000u);
  for (size_t j = 0; j < texts.size(); ++j) {
    ArtLine line;
    // Every line is laid along the same path and carries its shift beside it: with a step of (0,
    // 400) the third line has (0, 800). The letters' positions do not include it; Contours adds
    // it. The index is cast because a negative step times an unsigned number would wrap around.
    line.offset = POINT{static_cast<LONG>(step.x * static_cast<LONG>(j)), static_cast<LONG>(step.y * static_cast<LONG>(j))};
    const std::string& text = texts[j];
    std::vector<int32_t> widths(text.size());
    for (size_t i = 0; i < text.size(); ++i) widths[i] = LetterWidth(static_cast<uint8_t>(text[i]));
    std::vector<POINT> centres(text.size());
    std::vector<float> angles(text.size());
    // An empty line has nothing to place but is still added to the result, and the lines after it
    // keep their distance because the shift goes by the line's index.
    if (!text.empty())
      objects::geoLayoutAlongPath(path, count, widths.data(), static_cast<int32_t>(text.size()), mode, centres.data(),
                                  angles.data());
    for (size_t i = 0; i < text.size(); ++i) {
      const double phi = angles[i] / 180.0 * kPi;
      POINT at = centres[i];
      // The layout gives centres, and this moves back by half the width along the path: at angle
      // 0, a centre at x 500 and a width of 100 give 450.
      at.x -= static_cast<LONG>(std::cos(phi) * widths[i] / 2);
      // y grows against the angle, so moving back adds: at 90 degrees the same letter moves from y
      // 500 to 550. Letters that are not rotated keep the y of their centre.
      if (rotate_letters_ != 0) at.y += static_cast<LONG>(std::sin(phi) * widths[i] / 2);
      const float angle = rotate_letters_ != 0 ? angles[i] : static_cast<float>(fixed_angle_);
      line.letters.push_back(ArtLetter{static_cast<uint8_t>(text[i]), at, angle, widths[i]});
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

void CArtText::ComputeBounds() {
  // Nothing is done for an empty text, not even the base's part.
  if (text_.empty() || BoundsComputed()) return;
  CPLine::ComputeBounds();
  if (!OutlineComputed()) ComputeOutline();
  const CTextStyle* style = TextStyle();
  // Without a style the bounds stay as the poly-line computed them.
  if (style == nullptr) return;
  ArtGlyphs glyphs(style->LogFont(), kArtLayoutHeight);
  const auto s = static_cast<int32_t>(style->Size());
  tagBOUNDRECT& bounds = Bounds();
  std::vector<POINT> points;
  std::vector<int32_t> counts;
  for (const ArtLine& line : LayOut())
    for (const ArtLetter& letter : line.letters)
      if (glyphs.Contours(letter, line.offset, s, &points, &counts))
        for (const POINT& p : points) bounds.AddPoint(&p);
  // Taken before the margins are added, so the geometry leaves out shadows and pen widths.
  Geometry() = bounds;
  const CShadowStyle* const shadows[2] = {GetShadowStyle(), &text_shadow_};
  // Shadows come before the pen margin, so percentage offsets are reckoned from the size without
  // it.
  GrowByShadows(&bounds, shadows);
  // Path and letters share one margin, the larger: pens needing 30 and 80 give 80.
  bounds.Inflate(std::max(ArtPenMargin(*GetPenStyle()), ArtPenMargin(text_pen_)));
}

// Both go together, because the outline carries the per-character advances and the bounds depend
// on the letters. Nothing is recomputed here; that waits until someone asks.
void CArtText::Changed() {
  FreeOutline();
  InvalidateBounds();
}

// Gives back the count on the old id and takes over the new one as it stands. No count is added
// here, so the id must come from adding a style to the store, as in ApplyTextStyle.
void CArtText::ReplaceStyleId(uint32_t id) {
  if (CKWDoc* document = DocumentOf(this)) {
    StoreHolder holder{document->GetTextStyleManager()};
    if (holder.store != nullptr && style_id_ != 0) holder.store->ReleaseItem(style_id_);
  }
  style_id_ = id;
}

void CArtText::ApplyTextStyle(const CTextStyle& style, CTextStyleManager* store) {
  CKWDoc* document = DocumentOf(this);
  // The document's store is fetched only when the caller passes none, and only that reference is
  // released here; a store passed in stays the caller's.
  StoreHolder own{store == nullptr && document != nullptr ? document->GetTextStyleManager() : nullptr};
  CTextStyleManager* target = store != nullptr ? store : own.store;
  if (target == nullptr) return;
  uint32_t id = 0;
  // When the store does not take the style, the object keeps the one it has.
  if (target->AddStyle(new CTextStyle(" ", style), &id) == 0) return;
  if (CTextStyle* stored = target->GetStyle(id)) stored->MeasureOnScreen();
  ReplaceStyleId(id);
  Changed();
}

int32_t CArtText::SetText(const char* text, const view::CScrMapper* mapper, const TextFormat* font,
                          const UndoLocation* where) {
  // Recorded first, while the member still holds the old text. A null `text` below is taken as
  // empty.
  if (CKWDoc* document = RecordingDocument(where))
    ArtTextSaveUndoText(document, where->object, where->layer, where->page, text_.c_str());
  if (font != nullptr) SetFontFromRecord(font, mapper);
  text_ = text != nullptr ? text : "";
  Changed();
  return 0;
}

int32_t CArtText::SetFontFromRecord(const TextFormat* font, const view::CScrMapper* mapper) {
  // The mapper is needed to turn the format into a style; without either, 1 is returned and
  // nothing changes.
  if (font == nullptr || mapper == nullptr) return 1;
  const std::unique_ptr<CTextStyle> style = StyleFromFormat(*font, *mapper);
  // The letters' outlines are fetched by the logical font's own face name.
  LOGFONTA& logical = style->LogFont();
  std::memcpy(logical.lfFaceName, font->face, sizeof logical.lfFaceName);
  // The whole array is copied, so a face name that fills it would otherwise have no end.
  logical.lfFaceName[sizeof logical.lfFaceName - 1] = '\0';
  ApplyTextStyle(*style, nullptr);
  return 0;
}

void CArtText::SetPlacement(int32_t fixed_angle, int32_t rotate_letters, int32_t path_hidden,
                            const UndoLocation* where) {
  // The record takes the values about to be replaced, so it must come before the assignments.
  if (CKWDoc* document = RecordingDocument(where))
    ArtTextSaveUndoPlacement(document, where->object, where->layer, where->page, fixed_angle_, rotate_letters_,
                             path_hidden_);
  fixed_angle_ = fixed_angle;
  rotate_letters_ = rotate_letters;
  path_hidden_ = path_hidden;
  Changed();
}

void CArtText::SetPathHidden(int32_t hidden, const UndoLocation* where) {
  // Goes through SetPlacement with the other two values unchanged, so a single kind of undo record
  // covers all three.
  SetPlacement(fixed_angle_, rotate_letters_, hidden, where);
}

// Breaks lines that are longer than the path. The first pass collects the places, the second
// rebuilds the text. With letters and spaces 10 wide and a path of 40, "aa bb cc" becomes "aa",
// "bb" and "cc"; with a path of 20, "abcd" becomes "ab" and "cd".
void CArtText::WrapToPath() {
  int32_t count = 0;
  const POINT* path = GetOutline(&count);
  if (path == nullptr || text_.empty()) return;
  const auto limit = static_cast<int32_t>(objects::geoPolylineLength(path, count));
  enum Break { kHard, kSoft, kForced };
  std::vector<std::pair<size_t, Break>> breaks;
  size_t line_start = 0;
  int32_t running = 0;
  for (size_t i = 0; i < text_.size(); ++i) {
    if (text_[i] == '\r') {
      breaks.emplace_back(i, kHard);
      // The LF belongs to the break and must not be measured as a letter of the next line.
      if (i + 1 < text_.size() && text_[i + 1] == '\n') ++i;
      line_start = i + 1;
      running = 0;
      continue;
    }
    running += LetterWidth(static_cast<uint8_t>(text_[i]));
    if (running <= limit) continue;
    // The search runs back over the whole text and may find a space in an earlier line, which the
    // comparison with the line's start rules out. A space right at the start is refused too, as
    // breaking there would make an empty line.
    const size_t space = text_.rfind(' ', i);
    if (space != std::string::npos && space >= line_start && space > line_start) {
      breaks.emplace_back(space, kSoft);
      line_start = space + 1;
      running = 0;
      // The letters after the space have moved to the new line, so its width is counted again from
      // its start up to the current letter.
      for (size_t k = line_start; k <= i; ++k) running += LetterWidth(static_cast<uint8_t>(text_[k]));
    } else if (i > line_start) {
      // Without a usable space the current letter starts a new line. A line keeps at least one
      // letter, so a single letter wider than the path stays where it is.
      breaks.emplace_back(i, kForced);
      line_start = i;
      running = LetterWidth(static_cast<uint8_t>(text_[i]));
    }
  }
  bool rebuild = false;
  // Breaks already in the text need no rewriting; if there are no others, the text and what was
  // computed from it stay.
  for (const auto& b : breaks) rebuild = rebuild || b.second != kHard;
  if (!rebuild) return;
  std::string wrapped;
  size_t next = 0;
  for (size_t i = 0; i < text_.size(); ++i) {
    // The places were collected in rising order, so one index moving along with the text is
    // enough.
    if (next < breaks.size() && breaks[next].first == i) {
      const Break kind = breaks[next++].second;
      // A soft break replaces its space, and a forced one goes in before its letter. A hard one
      // adds nothing, as its own characters are copied.
      if (kind == kSoft) {
        wrapped += "\r\n";
        continue;
      }
      if (kind == kForced) wrapped += "\r\n";
    }
    wrapped += text_[i];
  }
  text_ = std::move(wrapped);
  Changed();
}

void CArtText::GetCreateLine(POINT* start, POINT* end, int32_t* width) const {
  if (start != nullptr) *start = create_start_;
  if (end != nullptr) *end = create_end_;
  if (width == nullptr) return;
  const CTextStyle* style = TextStyle();
  // Without measured widths a fixed width is reported.
  if (style == nullptr || style->NarrowWidths().size() < 256) {
    *width = 80000;
    return;
  }
  int32_t sum = 0;
  for (const char c : text_) {
    // Only the first line counts. Each letter's width is cut to a whole number before it is added.
    if (c == '\r') break;
    const ABC& abc = style->NarrowWidths()[static_cast<uint8_t>(c)];
    sum += static_cast<int32_t>(static_cast<float>(abc.abcA + static_cast<int32_t>(abc.abcB) + abc.abcC) *
                                style->Size() * 254.0f / 31104.0f * 100.0f);
  }
  *width = sum;
}

void CArtText::OnDocumentChange(int32_t mode, CKWDoc* from, CKWDoc* to) {
  // Mode 0 counts one more use of the same id in the parent's store. Mode 1 carries the style over
  // to the store of `to`, where it gets an id of its own.
  if (mode == 0) {
    CKWDoc* document = DocumentOf(this);
    StoreHolder holder{document != nullptr ? document->GetTextStyleManager() : nullptr};
    if (holder.store != nullptr && style_id_ != 0) holder.store->AddRefItem(style_id_);
  } else if (mode == 1 && to != nullptr) {
    StoreHolder source{from != nullptr ? from->GetTextStyleManager() : nullptr};
    StoreHolder target{to->GetTextStyleManager()};
    const CTextStyle* style = source.store != nullptr ? static_cast<CTextStyle*>(source.store->GetItem(style_id_)) : nullptr;
    if (target.store != nullptr && style != nullptr) {
      uint32_t id = 0;
      target.store->AddStyle(new CTextStyle(style->Name(), *style), &id);
      if (CTextStyle* stored = target.store->GetStyle(id)) stored->MeasureOnScreen();
      // Released only after the copy was made, since `style` belongs to this store. The store is
      // not null here, or there would be no style.
      if (style_id_ != 0) source.store->ReleaseItem(style_id_);
      style_id_ = id;
    }
  }
  CPLine::OnDocumentChange(mode, from, to);
  text_fill_.SetParent(to != nullptr && mode == 1 ? to : Parent());
  Changed();
}

// A null style changes nothing and records nothing. The record must copy the old style before the
// assignment replaces it.
void CArtText::SetTextFillStyle(const CFillStyle* fill, const UndoLocation* where) {
  if (fill == nullptr) return;
  RecordOwnStyle(RecordingDocument(where), where, kStyleUndoTextFill, text_fill_);
  text_fill_ = *fill;
  Changed();
}

void CArtText::SetTextPenStyle(const CPenStyle* pen, const UndoLocation* where) {
  if (pen == nullptr) return;
  RecordOwnStyle(RecordingDocument(where), where, kStyleUndoTextPen, text_pen_);
  text_pen_ = *pen;
  Changed();
}

void CArtText::SetTextPenColor(const CColor* color, const UndoLocation* where) {
  RecordOwnStyle(RecordingDocument(where), where, kStyleUndoTextPen, text_pen_);
  // Null is a value here, not a missing argument: it turns the line off.
  if (color == nullptr) {
    text_pen_.SetKind(CPenStyle::kNoLine);
  } else {
    // A pen without a line would not show its new colour, so it becomes solid; other kinds keep
    // theirs.
    if (text_pen_.GetType() == CPenStyle::kNoLine) text_pen_.SetKind(CPenStyle::kSolid);
    text_pen_.SetColor(*color);
  }
  Changed();
}

void CArtText::SetTextShadowStyle(const CShadowStyle* shadow, const UndoLocation* where) {
  if (shadow == nullptr) return;
  RecordOwnStyle(RecordingDocument(where), where, kStyleUndoTextShadow, text_shadow_);
  text_shadow_ = *shadow;
  Changed();
}

// The path's setters record their own kinds and set the poly-line's styles without its record,
// so that undoing one leaves the letters alone.
void CArtText::SetPathFillStyle(const CFillStyle* fill, const UndoLocation* where) {
  if (fill == nullptr) return;
  RecordOwnStyle(RecordingDocument(where), where, kStyleUndoPathFill, *GetFillStyle());
  CPLine::SetFillStyle(fill, nullptr);
}
void CArtText::SetPathPenStyle(const CPenStyle* pen, const UndoLocation* where) {
  if (pen == nullptr) return;
  RecordOwnStyle(RecordingDocument(where), where, kStyleUndoPathPen, *GetPenStyle());
  CPLine::SetPenStyle(pen, nullptr);
}
void CArtText::SetPathPenColor(const CColor* color, const UndoLocation* where) {
  // Null is not refused here, unlike in the style setters, but handed on to the poly-line.
  RecordOwnStyle(RecordingDocument(where), where, kStyleUndoPathPen, *GetPenStyle());
  CPLine::SetPenColor(color, nullptr);
}
void CArtText::SetPathShadowStyle(const CShadowStyle* shadow, const UndoLocation* where) {
  if (shadow == nullptr) return;
  RecordOwnStyle(RecordingDocument(where), where, kStyleUndoPathShadow, *GetShadowStyle());
  CPLine::SetShadowStyle(shadow, nullptr);
}

// The setters for the whole object do the path first and then the letters. While the document
// records, that makes two records, each of which restores its own part.
void CArtText::SetFillStyle(const CFillStyle* fill, const UndoLocation* where) {
  SetPathFillStyle(fill, where);
  SetTextFillStyle(fill, where);
}
void CArtText::SetPenStyle(const CPenStyle* pen, const UndoLocation* where) {
  SetPathPenStyle(pen, where);
  SetTextPenStyle(pen, where);
}
void CArtText::SetPenColor(const CColor* color, const UndoLocation* where) {
  SetPathPenColor(color, where);
  SetTextPenColor(color, where);
}
void CArtText::SetShadowStyle(const CShadowStyle* shadow, const UndoLocation* where) {
  SetPathShadowStyle(shadow, where);
  SetTextShadowStyle(shadow, where);
}

void CArtText::Select(int32_t on, tagSELECTINFO* selection) {
  // Calls CKWObject's version by name, so the count below is the only one made in this class.
  CKWObject::Select(on, selection);
  if (on != 0 && selection != nullptr) ++selection->shapes.artistic_texts;
}

void CArtText::Scale(const RECT& from, const RECT& to, const UndoLocation* where) {
  const auto w1 = static_cast<float>(from.right - from.left), h1 = static_cast<float>(from.bottom - from.top);
  const auto w2 = static_cast<float>(to.right - to.left), h2 = static_cast<float>(to.bottom - to.top);
  const CTextStyle* style = TextStyle();
  // The font size follows only when the proportions stay within 5 percent. From 100 by 50 to 200
  // by 100 a size of 12 becomes 24; to 200 by 50 the ratio is 0.5 and only the path is scaled. The
  // tests against 0 keep the divisions defined.
  if (style != nullptr && w1 != 0 && h1 != 0 && w2 != 0 && h2 != 0 && std::fabs((w1 / h1) / (w2 / h2) - 1.0f) < 0.05f) {
    // A copy is resized and stored as a new style, because other objects may hold the stored one.
    CTextStyle scaled(style->Name(), *style);
    scaled.SetSize(style->Size() * w2 / w1);
    ApplyTextStyle(scaled, nullptr);
  }
  CPLine::Scale(from, to, where);
  Changed();
}

void CArtText::Rotate(POINT centre, float angle, const UndoLocation* where) {
  int32_t type = 0, x = 0, y = 0, fill_angle = 0, steps = 0;
  text_fill_.GetParams(&type, &x, &y, &fill_angle, &steps);
  // The remainder keeps the sign of the sum, hence the correction: a turn of -100 on a fill angle
  // of 30 gives -70, stored as 290.
  int32_t turned = (static_cast<int32_t>(angle) + fill_angle) % 360;
  if (turned < 0) turned += 360;
  text_fill_.SetParamA(turned);
  CPLine::Rotate(centre, angle, where);
  Changed();
}

void CArtText::BeginTrack(HWND window, const view::CMapper* mapper) {
  CKWObject::BeginTrack(window, mapper);
  create_start_ = create_end_ = POINT{0, 0};
}

void CArtText::EndTrack() {
  CKWObject::EndTrack();
  CKWDoc* document = DocumentOf(this);
  // A newly drawn text takes the document's current style. The null store makes ApplyTextStyle use
  // the document's own.
  if (const CTextStyle* current = document != nullptr ? document->GetCurrentTextStyle() : nullptr)
    ApplyTextStyle(*current, nullptr);
}

void CArtText::CreateMouseDown(UINT keys, POINT point, HWND window, const view::CMapper* mapper, CKWDoc* document,
                               CNode* page) {
  CKWObject::CreateMouseDown(keys, point, window, mapper, document, page);
  // Both ends start at the snapped point, so the line has no length until the mouse moves.
  create_start_ = create_end_ = SnapPoint(point, document, mapper, page);
  CKWObject::current_ = CKWObject::previous_ = create_start_;
  DrawTrack(TrackDC(), TrackMapper(), 0);
}

void CArtText::CreateMouseMove(UINT keys, POINT point, HWND window, const view::CMapper* mapper, CKWDoc* document,
                               CNode* page) {
  CKWObject::CreateMouseMove(keys, point, window, mapper, document, page);
  if (!BeginTrackMove(point)) return;
  // Holding Ctrl passes 1 and has the end constrained relative to the start.
  objects::geoConstrainPoint(create_start_, &create_end_, point, (keys & MK_CONTROL) != 0 ? 1 : 0, document, mapper,
                             page);
  DrawTrack(TrackDC(), TrackMapper(), 0);
}

void CArtText::CreateMouseUp(UINT keys, POINT point, HWND window, const view::CMapper* mapper, CKWDoc* document,
                             CNode* page) {
  // A release without a press before it is ignored.
  if (!ButtonDown()) return;
  CKWObject::CreateMouseUp(keys, point, window, mapper, document, page);
  // Drawing the same line a second time takes it off the screen, so this must come before the end
  // point is changed.
  DrawTrack(TrackDC(), TrackMapper(), 0);
  objects::geoConstrainPoint(create_start_, &create_end_, point, (keys & MK_CONTROL) != 0 ? 1 : 0, document, mapper,
                             page);
  SetTrackFinished();
}

void CArtText::DrawTrack(HDC dc, const view::CMapper* mapper, int32_t) {
  if (dc == nullptr || mapper == nullptr) return;
  const POINT ends[2] = {create_start_, create_end_};
  POINT screen[2];
  // Unless both ends were converted, nothing is drawn.
  if (mapper->DBtoVWArray(ends, 2, screen, 0, 0, 0, 0) != 2) return;
  // In this mode a second drawing of the same line restores the pixels, so the track line needs no
  // saved background. The former mode is put back afterwards, as the device context belongs to the
  // caller.
  const int previous = SetROP2(dc, R2_NOTXORPEN);
  MoveToEx(dc, screen[0].x, screen[0].y, nullptr);
  LineTo(dc, screen[1].x, screen[1].y);
  SetROP2(dc, previous);
}

void CArtText::GetTrackLine(POINT* first, POINT* second, int32_t* flag) {
  TrackLineOf(create_start_, create_end_, first, second, flag);
}

}  // namespace vexport
