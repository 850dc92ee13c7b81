// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/model/view_mapper.h"

#include "kba/vector/geometry/point_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <utility>

namespace {

// Keeps one view's zoom as a fraction in pixels per inch and derives from it the scale, the snap
// grid and the document area shown. Most zoom operations set the zoom rectangle and hand it to
// ZoomRect, which holds it to the sheet, picks the fraction, centres the view and pushes the
// result to the embedded mapper through ApplyParameters. Single values and rectangles are
// converted by that embedded mapper, so they follow the parameters last pushed, while ArrayPoints
// reads the members directly. `fit_` records whether a change of client size should fit the zoom
// rectangle again.
constexpr uint64_t kFractionLimit = 0xFFFFFFFF;
// The pixels kept free around a fit with margin, both sides together.
constexpr int64_t kFitMargin = 60;

int Width(const RECT& r) { return std::abs(r.right - r.left); }
int Height(const RECT& r) { return std::abs(r.bottom - r.top); }

void Shift(RECT& r, int dx, int dy) { r = RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

// The zoom rectangle held to the sheet, ordered, widened to at least the client's size in
// document units and pushed back inside the sheet.
RECT HeldToSheet(RECT z, int sheet_width, int sheet_height, int client_width, int client_height) {
  // An axis larger than the sheet is replaced by the sheet's full extent. Width takes the absolute
  // value, so this works before the sides are put in order.
  if (Width(z) > sheet_width) z.left = 0, z.right = sheet_width;
  if (Height(z) > sheet_height) z.top = 0, z.bottom = sheet_height;
  if (z.left > z.right) std::swap(z.left, z.right);
  if (z.top > z.bottom) std::swap(z.top, z.bottom);
  if (Width(z) < client_width) {
    // The extra 1 makes up for the halving: growing 41 to 100 adds 30 on each side and gives 101,
    // where 29 would give only 99.
    const int grow = (client_width - Width(z)) / 2 + 1;
    z.left -= grow, z.right += grow;
  }
  if (Height(z) < client_height) {
    const int grow = (client_height - Height(z)) / 2 + 1;
    z.top -= grow, z.bottom += grow;
  }
  if (z.left < 0) Shift(z, -z.left, 0);
  if (z.top < 0) Shift(z, 0, -z.top);
  // The right and bottom edges are corrected last and therefore win. When the client is larger
  // than the sheet, the rectangle ends on the sheet's right edge with a negative left side.
  if (z.right > sheet_width) Shift(z, sheet_width - z.right, 0);
  if (z.bottom > sheet_height) Shift(z, 0, sheet_height - z.bottom);
  return z;
}

}  // namespace

// Holds one reference for the lifetime of this object, given back in the destructor.
CMapper::CMapper() : mapper_(new COrvMapper) { mapper_->AddRef(); }

CMapper::~CMapper() { mapper_->Release(); }

// Only stores its arguments. Scale, grid and embedded mapper stay as they were until a later zoom
// or view call works them out.
int CMapper::OInit(CSheetUnit* sheet, CUserUnit* unit, const RECT* client) {
  sheet_ = sheet;
  unit_ = unit;
  client_ = client ? *client : RECT{0, 0, 1, 1};
  return 1;
}

void CMapper::ZoomGet(unsigned& numerator, unsigned& denominator) const {
  numerator = numerator_;
  denominator = denominator_;
}

void CMapper::GetOrigin(POINT* origin) const {
  if (origin) *origin = origin_;
}

void CMapper::SetOrigin(const POINT* origin) {
  if (!origin) return;
  origin_ = *origin;
  // The origin is pushed here because ApplyParameters does not carry it.
  mapper_->SetUserOrigin(origin_);
}

void CMapper::GetSheetRect(RECT* rect) const {
  if (rect) *rect = sheet_ ? RECT{0, 0, sheet_->width, sheet_->height} : RECT{};
}

void CMapper::GetClient(RECT* rect) const {
  if (rect) *rect = client_;
}

void CMapper::GetView(RECT* rect) const {
  if (rect) *rect = view_;
}

void CMapper::SetClient(const RECT* client) {
  if (!client) return;
  client_ = *client;
  // ZoomRect(int) leaves `fit_` alone, so a fitted view stays fitted through any number of size
  // changes.
  if (fit_) {
    ZoomRect(1);
    return;
  }
  view_.right = view_.left + absVWtoDB(Width(client_));
  view_.bottom = view_.top + absVWtoDB(Height(client_));
  ApplyParameters();
}

void CMapper::SetView(const RECT* view) {
  if (!view) return;
  view_ = *view;
  ApplyParameters();
}

void CMapper::MoveView(int dx, int dy) {
  Shift(view_, dx, dy);
  // The zoom rectangle moves along, so that a later zoom in or out starts from the area now shown.
  Shift(zoom_, dx, dy);
  ApplyParameters();
}

void CMapper::GetVWSheetRect(RECT* rect) {
  if (!rect) return;
  GetSheetRect(rect);
  DBtoVW(rect);
}

void CMapper::GetVWPage(RECT* rect) {
  if (!rect) return;
  *rect = sheet_ ? sheet_->page : RECT{};
  DBtoVW(rect);
}

// The zoom rectangle is kept rather than the fraction, so restoring it in a client of another size
// fits the same area again.
void CMapper::StoreZoom(tagORVZOOMSTATE& state) const {
  state.flags = kZoomStateValid | (fit_ ? kZoomStateFit : 0) | (margin_ ? kZoomStateMargin : 0);
  state.zoom = zoom_;
}

void CMapper::RestoreZoom(const tagORVZOOMSTATE& state) {
  if (!(state.flags & kZoomStateValid)) return;
  fit_ = (state.flags & kZoomStateFit) ? 1 : 0;
  zoom_ = state.zoom;
  ZoomRect((state.flags & kZoomStateMargin) ? 1 : 0);
}

int CMapper::InteliRound(const POINT* in, POINT* out, int& dx, int& dy, int do_x, int do_y) const {
  if (grid_ == 0 || !in || !out) return 0;
  const int grid = static_cast<int>(grid_);
  *out = *in;
  if (do_x) out->x = SnapToGridLine(in->x, origin_.x, grid);
  if (do_y) out->y = SnapToGridLine(in->y, origin_.y, grid);
  // The distances moved by the rounding; an axis that was not asked for gives 0.
  dx = out->x - in->x;
  dy = out->y - in->y;
  return do_x || do_y ? 1 : 0;
}

// Never 0, since the scale is divided by it.
uint32_t CMapper::Resolution() const {
  return sheet_ && sheet_->resolution ? sheet_->resolution : static_cast<uint32_t>(kDocumentUnitsPerInch);
}

void CMapper::UnitFraction(const CUserUnit* unit, double& numerator, double& denominator) const {
  if (!unit) unit = unit_;
  // A record with a 0 in its fraction, such as one created with an unknown type, counts as an
  // inch.
  const bool usable = unit && unit->numerator && unit->denominator;
  numerator = usable ? unit->numerator : 1;
  denominator = usable ? unit->denominator : 1;
}

// Halving both parts brings them into 32 bits and roughly keeps their ratio: 6000000000 / 4000
// becomes 3000000000 / 2000. The test for 0 comes after the halving because a small part can
// shrink to nothing; the result is then 1 / 1.
void CMapper::SetFraction(uint64_t numerator, uint64_t denominator) {
  while (numerator > kFractionLimit || denominator > kFractionLimit) numerator /= 2, denominator /= 2;
  if (numerator == 0 || denominator == 0) numerator = denominator = 1;
  numerator_ = static_cast<unsigned>(numerator);
  denominator_ = static_cast<unsigned>(denominator);
}

// Sets the scale in pixels per document unit, then chooses a grid of 1, 2 or 5 times a power of
// ten in user units, near the size of a pixel. At 96 / 1 with millimetres and resolution 25400, a
// pixel is 265 document units or 0.265 mm; this is raised to 2.65 with `decade` 10, gives step 2,
// and the grid becomes 0.2 mm = 200 document units.
void CMapper::ComputeScale(bool apply) {
  const double resolution = Resolution();
  scale_ = static_cast<double>(numerator_) / (static_cast<double>(denominator_) * resolution);
  double unit_numerator, unit_denominator;
  UnitFraction(nullptr, unit_numerator, unit_denominator);
  // The user units of one pixel, brought between 1 and 10 by a power of ten.
  const double per_pixel = std::trunc(1 / scale_ + 0.5);
  double w = per_pixel * unit_denominator / (unit_numerator * resolution);
  double decade = 1;
  // Above two pixels per document unit `per_pixel` truncates to 0, and multiplying 0 by ten would
  // never end the second loop.
  if (w <= 0) {
    w = 1;
  } else {
    while (w > 10) w /= 10, decade /= 10;
    while (w < 1) w *= 10, decade *= 10;
  }
  const double whole = std::trunc(w);
  const double step = whole >= 5 ? 5 : whole >= 2 ? 2 : 1;
  // Truncation can leave a grid of 0, which InteliRound takes as no grid.
  grid_ = static_cast<uint32_t>(std::trunc(step / decade * unit_numerator * resolution / unit_denominator));
  if (apply) ApplyParameters();
}

// Must follow a change of scale, client corner, view corner or grid, or the single-value
// conversions go on using the old ones. Only the top left corners are passed on; the sizes of
// client and view stay here.
void CMapper::ApplyParameters() {
  mapper_->Apply(scale_, POINT{client_.left, client_.top}, POINT{view_.left, view_.top}, static_cast<int>(grid_));
}

// The view's top left corner stays in place. With `apply` 0 the embedded mapper keeps its old
// scale until something else pushes the parameters.
void CMapper::ZoomSet(unsigned numerator, unsigned denominator, int apply) {
  SetFraction(numerator, denominator);
  ComputeScale(apply != 0);
  fit_ = 0;
}

void CMapper::ZoomScale(unsigned a, unsigned b) {
  // The products are formed in 64 bits so that they cannot overflow before SetFraction reduces
  // them. Scaling 96 / 1 by 3 / 2 gives 288 / 2, or 144 pixels per inch.
  SetFraction(uint64_t{numerator_} * a, uint64_t{denominator_} * b);
  ComputeScale(true);
  fit_ = 0;
}

// Leaves `fit_` to the callers, which set it after this returns; SetClient and RestoreZoom rely on
// that.
void CMapper::ZoomRect(int margin) {
  const int sheet_width = sheet_ ? sheet_->width : 0, sheet_height = sheet_ ? sheet_->height : 0;
  const int cw = Width(client_), ch = Height(client_);
  zoom_ = HeldToSheet(zoom_, sheet_width, sheet_height, cw, ch);
  // The smaller of the two fits wins: (room · R) / zoom size, compared crosswise in 64 bits.
  const int64_t m = margin ? kFitMargin : -1;
  // At least 1, so that an empty rectangle gives no zero denominator.
  const int64_t zw = std::max(Width(zoom_), 1), zh = std::max(Height(zoom_), 1);
  const int64_t across = (cw - m) * Resolution(), down = (ch - m) * Resolution();
  // For an 860 by 660 client with margin, 800 by 600 pixels remain. A zoom rectangle of one inch
  // square then takes the height and becomes 600 pixels per inch.
  const bool width_limits = down * zw > across * zh;
  const int64_t numerator = width_limits ? across : down, denominator = width_limits ? zw : zh;
  // A client smaller than the margin makes the numerator negative; it is raised to 0, and
  // SetFraction turns that into 1 / 1.
  SetFraction(static_cast<uint64_t>(std::max<int64_t>(numerator, 0)), static_cast<uint64_t>(denominator));
  // Not applied yet, because the view corner still belongs to the old scale; both are pushed
  // together at the end.
  ComputeScale(false);
  margin_ = margin ? 1 : 0;
  // The zoom rectangle centred in the client.
  const int vw = static_cast<int>(cw / scale_), vh = static_cast<int>(ch / scale_);
  view_.left = zoom_.left - (vw - Width(zoom_)) / 2;
  view_.top = zoom_.top - (vh - Height(zoom_)) / 2;
  view_.right = view_.left + vw;
  view_.bottom = view_.top + vh;
  ApplyParameters();
}

void CMapper::ZoomRect(const RECT* zoom, int margin) {
  if (!zoom) return;
  zoom_ = *zoom;
  ZoomRect(margin);
  fit_ = 0;
}

// With divisor 4 and sign 1 a width of 1000 loses 250 on each side and becomes 500; with 2 and -1
// it gains 500 on each side and becomes 2000.
void CMapper::Inset(int divisor, int sign) {
  const int a = sign * Width(zoom_) / divisor, b = sign * Height(zoom_) / divisor;
  zoom_ = RECT{zoom_.left + a, zoom_.top + b, zoom_.right - a, zoom_.bottom - b};
}

void CMapper::ZoomPlus() {
  Inset(4, 1);
  ZoomRect(1);
  fit_ = 0;
}

void CMapper::ZoomPlus(const POINT* centre) {
  if (!centre) return;
  // Moves the middle of the zoom rectangle to the point, given in document units. ZoomRect may
  // still push it back inside the sheet, so the point need not end up in the middle of the view.
  Shift(zoom_, centre->x - (zoom_.left + Width(zoom_) / 2), centre->y - (zoom_.top + Height(zoom_) / 2));
  ZoomPlus();
}

void CMapper::ZoomMinus() {
  Inset(2, -1);
  ZoomRect(1);
  fit_ = 0;
}

void CMapper::ZoomMinusAt(const POINT* centre) {
  if (!centre) return;
  const int a = Width(zoom_), b = Height(zoom_);
  // A full width and height on either side of the point doubles the rectangle, as ZoomMinus does
  // around its own middle.
  zoom_ = RECT{centre->x - a, centre->y - b, centre->x + a, centre->y + b};
  ZoomRect(1);
  fit_ = 0;
}

void CMapper::ZoomPercent(float factor) {
  const RECT page = sheet_ ? sheet_->page : RECT{};
  const float pw = static_cast<float>(page.right - page.left), ph = static_cast<float>(page.bottom - page.top);
  // The margin cut from each side of the page. A factor of 0.5 on a page 1000 wide gives 250,
  // leaving the middle 500, so a smaller factor shows less of the page.
  const int e = static_cast<int>((pw - pw * factor) * 0.5f), h = static_cast<int>((ph - ph * factor) * 0.5f);
  view_ = RECT{page.left + e, page.top + h, page.right - e, page.bottom - h};
  ApplyParameters();
  zoom_ = view_;
  ZoomRect(1);
  fit_ = 0;
}

void CMapper::ZoomPage() {
  view_ = sheet_ ? sheet_->page : RECT{};
  ApplyParameters();
  zoom_ = view_;
  ZoomRect(1);
  // Set last, so that later changes of the client size fit the page again.
  fit_ = 1;
}

void CMapper::ZoomSheet() {
  GetSheetRect(&zoom_);
  ZoomRect(1);
  fit_ = 1;
}

float CMapper::GetPageZoomFactor() const {
  const RECT page = sheet_ ? sheet_->page : RECT{};
  const float zw = static_cast<float>(std::max(Width(zoom_), 1)), zh = static_cast<float>(std::max(Height(zoom_), 1));
  // Grows as the zoom rectangle shrinks: a 20000 by 30000 page over a 10000 by 10000 rectangle
  // gives 3.
  return std::max(static_cast<float>(Width(page)) / zw, static_cast<float>(Height(page)) / zh);
}

void CMapper::DBtoVW(RECT* r) { mapper_->TransformRects(r, r, 1, nullptr, nullptr, 0); }

void CMapper::VWtoDB(RECT* r) { mapper_->TransformRects(r, r, 1, nullptr, nullptr, kMapToDocument); }

int CMapper::Single(int value, unsigned flags) {
  int out = 0;
  mapper_->ConvertCoords(&value, &out, 1, flags);
  return out;
}

int CMapper::absUStoDB(double x, const CUserUnit* unit) const {
  double numerator, denominator;
  UnitFraction(unit, numerator, denominator);
  // Uses the sheet's resolution, not the fixed 25400 of `COrvUnit`. At 25400, 2.54 mm is 5 * 2.54
  // * 25400 / 127 = 2540. The user origin is not included; UStoDBx and UStoDBy add it.
  return WholeUnits(numerator * x * Resolution() / denominator);
}

double CMapper::absDBtoUS(int d, const CUserUnit* unit) const {
  double numerator, denominator;
  UnitFraction(unit, numerator, denominator);
  return denominator * d / (Resolution() * numerator);
}

RECT CMapper::UStoDB(const tagFCRECT* rect, const CUserUnit* unit) const {
  if (!rect) return RECT{};
  // The sides are passed by name because the two rectangle types order them differently.
  return RECT{UStoDBx(rect->left, unit), UStoDBy(rect->top, unit), UStoDBx(rect->right, unit),
              UStoDBy(rect->bottom, unit)};
}

// `dst` needs room for `count` points. It may be the same array as `src`, since a point is read
// before its place is written and the number kept never runs ahead of the index.
int CMapper::ArrayPoints(const POINT* src, int count, POINT* dst, int dx, int dy, int reduce, int drop_duplicates,
                         bool offset_in_document) const {
  if (!src || !dst || count <= 0) return 0;
  // An offset added before scaling is in document units and shrinks or grows with the zoom; one
  // added after is in pixels. At scale 0.01 an offset of 100 moves a point by 1 pixel in the first
  // case and by 100 in the second.
  const int before_x = offset_in_document ? dx : 0, before_y = offset_in_document ? dy : 0;
  const int after_x = offset_in_document ? 0 : dx, after_y = offset_in_document ? 0 : dy;
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    const POINT p{
        static_cast<LONG>((static_cast<double>(src[i].x) + before_x - view_.left) * scale_ + 0.5 + client_.left) +
            after_x,
        static_cast<LONG>((static_cast<double>(src[i].y) + before_y - view_.top) * scale_ + 0.5 + client_.top) +
            after_y};
    // Dropping one point gives the new one another neighbour, hence the loop. The first point is
    // never removed and the last is always stored.
    if (reduce) {
      // The middle of three kept points goes when it repeats a neighbour or lies within a
      // pixel of both.
      while (kept >= 2 && IsNearBoth(dst[kept - 2], dst[kept - 1], p)) --kept;
    } else if (drop_duplicates && kept > 0 && dst[kept - 1].x == p.x && dst[kept - 1].y == p.y) {
      continue;
    }
    dst[kept++] = p;
  }
  return kept;
}

int CMapper::DBtoVWArray(const POINT* src, int count, POINT* dst, int dx, int dy, int reduce,
                         int drop_duplicates) const {
  return ArrayPoints(src, count, dst, dx, dy, reduce, drop_duplicates, false);
}

int CMapper::DBtoVWArrayE(const POINT* src, int count, POINT* dst, int dx, int dy, int reduce,
                          int drop_duplicates) const {
  return ArrayPoints(src, count, dst, dx, dy, reduce, drop_duplicates, true);
}

int CMapper::DBtoVWArrayX(const int* src, int count, int* dst, int dx) {
  if (!src || !dst || count <= 0) return 0;
  // `dx` is added before the conversion and so is in document units, unlike the pixel offset of
  // DBtoVWArray.
  for (int i = 0; i < count; ++i) dst[i] = absDBtoVW(src[i] + dx - view_.left) + client_.left;
  return count;
}

IOrvMapper* CMapper::CreateOrvMapper(int follow, int locked) const {
  auto* made = new (std::nothrow) COrvMapper;
  if (!made) return nullptr;
  // The new mapper receives the current values as a copy; only `follow` links it to the embedded
  // one.
  made->Apply(scale_, POINT{client_.left, client_.top}, POINT{view_.left, view_.top}, static_cast<int>(grid_));
  made->SetUserOrigin(origin_);
  made->SetLocked(locked != 0);
  made->AddRef();
  if (follow) made->Follow(mapper_);
  return made;
}
