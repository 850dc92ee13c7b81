// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/view/mapper.h"

#include <cstdlib>
#include <numeric>

namespace vexport::view {

namespace {

// Converts between document units, pixels and user units for one view, and works out the scale
// that fits a requested rectangle into the client area. The zoom commands change the requested
// rectangle and fit it: the fit trims it to the sheet, stores a zoom fraction, derives both scales
// and the snapping step from it, centres the view and then tells the chain of listeners. Point and
// array conversions read those scales with the view's and client's top left corners, so they are
// right only after a zoom has been calculated. User units depend on the sheet's resolution, the
// unit record and the user origin, but not on the zoom.
constexpr double kRoundUp = 0.4999999;

// An exact half goes down: 2.5 becomes 2.9999999 and truncates to 2, while 2.6 gives 3.
int32_t Round(double value) { return static_cast<int32_t>(value + kRoundUp); }

// The absolute value lets a rectangle with swapped sides still give a positive size.
int32_t Width(const tagBOUNDRECT& r) { return std::abs(r.right - r.left); }
int32_t Height(const tagBOUNDRECT& r) { return std::abs(r.bottom - r.top); }

void Store(tagBOUNDRECT* to, const RECT& from) { *to = {from.left, from.top, from.right, from.bottom, 1}; }

// A written point between two others adds nothing to a drawn outline when it repeats one of
// them or when it lies within one pixel of both.
bool IsRedundant(const POINT& before, const POINT& middle, const POINT& after) {
  auto same = [](const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; };
  auto near = [](const POINT& a, const POINT& b) {
    return std::abs(a.x - b.x) < 2 && std::abs(a.y - b.y) < 2;
  };
  return same(middle, after) || same(middle, before) || (near(middle, before) && near(middle, after));
}

}  // namespace

// The mapper calls only the head of the chain, so an override that does not call this base method
// ends the notification at itself.
void CMapperNotify::OnViewChanged() {
  if (CMapperNotify* next = NextMapperNotify()) next->OnViewChanged();
}

void CMapperNotify::OnOriginChanged(const POINT* old_origin, const POINT* new_origin) {
  if (CMapperNotify* next = NextMapperNotify()) next->OnOriginChanged(old_origin, new_origin);
}

// Keeps the sheet and unit pointers and calculates no scale; a zoom call has to follow before
// pixels mean anything. Without a client rectangle a 1 by 1 one is used, so that the divisions by
// the client size in ZoomRect have a non-zero divisor.
int32_t CMapper::OInit(CSheetUnit* sheet, tagUNIT* unit, const RECT* client) {
  sheet_ = sheet;
  unit_ = unit;
  client_ = client ? *client : RECT{0, 0, 1, 1};
  return 1;
}

// Puts the listener at the head, so the latest one added is told first. The link is stored in the
// listener itself, so it can be in one chain at a time, and the chain holds one reference to it.
void CMapper::AddMapperNotify(CMapperNotify* notify) {
  notify->SetNext(notify_);
  notify->AddRef();
  notify_ = notify;
}

// Unlinks the listener and gives back the reference taken when it was added. A listener that is
// not in the chain is left alone.
void CMapper::RemoveMapperNotify(CMapperNotify* notify) {
  CNotify* previous = nullptr;
  for (CNotify* link = notify_; link; previous = link, link = link->Next()) {
    if (link != notify) continue;
    if (previous)
      previous->SetNext(link->Next());
    else
      notify_ = static_cast<CMapperNotify*>(link->Next());
    // The link is cleared before the release, because the release may end the object's life.
    link->SetNext(nullptr);
    link->Release();
    return;
  }
}

void CMapper::SetOrigin(const POINT* origin) {
  // The old origin is copied before it is overwritten, so that listeners can compare both. They
  // are told even when the two are equal.
  const POINT old = origin_;
  origin_ = *origin;
  if (notify_) notify_->OnOriginChanged(&old, &origin_);
}

void CMapper::GetSheetRect(RECT* rect) const { *rect = {0, 0, sheet_->width, sheet_->height}; }

void CMapper::GetView(RECT* rect) const { *rect = {view_.left, view_.top, view_.right, view_.bottom}; }

void CMapper::SetView(const RECT* rect) { Store(&view_, *rect); }

void CMapper::NotifyViewChanged() {
  if (notify_) notify_->OnViewChanged();
}

// The scale is pixels per document unit, so a pixel length is divided by it: at a scale of 0.1, 7
// pixels are 70 units.
int32_t CScrMapper::absVWtoDBx(int32_t pixels) const { return static_cast<int32_t>(pixels / scale_x_); }
int32_t CScrMapper::absVWtoDBy(int32_t pixels) const { return static_cast<int32_t>(pixels / scale_y_); }
int32_t CScrMapper::absDBtoVWx(int32_t units) const { return Round(units * scale_x_); }
int32_t CScrMapper::absDBtoVWy(int32_t units) const { return Round(units * scale_y_); }

// Shifts each point in document units, scales it, adds the client corner, truncates, and last adds
// dx and dy as whole pixels. Returns the number of points written. The write position never passes
// the read position, so src and dst may be the same array; dst needs room for count points even
// when some are dropped.
int32_t CScrMapper::WritePoints(const POINT* src, int32_t count, POINT* dst, double shift_x,
                                double shift_y, int32_t dx, int32_t dy, int32_t simplify,
                                int32_t drop_duplicates) const {
  const double sx = scale_x_;
  const double sy = scale_y_;
  auto map = [&](const POINT& p) {
    return POINT{static_cast<int32_t>((p.x + shift_x) * sx + kRoundUp + client_.left) + dx,
                 static_cast<int32_t>((p.y + shift_y) * sy + kRoundUp + client_.top) + dy};
  };
  if (!simplify && !drop_duplicates) {
    int32_t i = 0;
    // Four points a round; the next loop takes the rest, so 6 points are one round and two
    // singles.
    for (; i + 4 <= count; i += 4) {
      dst[i] = map(src[i]);
      dst[i + 1] = map(src[i + 1]);
      dst[i + 2] = map(src[i + 2]);
      dst[i + 3] = map(src[i + 3]);
    }
    for (; i < count; ++i) dst[i] = map(src[i]);
    return count;
  }
  int32_t written = 0;
  for (int32_t i = 0; i < count; ++i) {
    const POINT p = map(src[i]);
    // With simplify off only a repeat of the point written last is dropped, so a closing point
    // equal to the first one stays. With simplify on, drop_duplicates makes no difference.
    if (!simplify) {
      if (written > 0 && dst[written - 1].x == p.x && dst[written - 1].y == p.y) continue;
      dst[written++] = p;
      continue;
    }
    dst[written++] = p;
    // Removing the middle point gives the last one a new neighbour, so the test is repeated.
    // Pixels (0,0), (1,0), (2,0) become (0,0), (2,0). Three points are needed for a removal, so an
    // outline of two or more never falls below two.
    while (written >= 3 && IsRedundant(dst[written - 3], dst[written - 2], dst[written - 1])) {
      dst[written - 2] = dst[written - 1];
      --written;
    }
  }
  return written;
}

// Here dx and dy are pixels, added after scaling.
int32_t CScrMapper::DBtoVWArray(const POINT* src, int32_t count, POINT* dst, int32_t dx, int32_t dy,
                                int32_t simplify, int32_t drop_duplicates) const {
  return WritePoints(src, count, dst, -static_cast<double>(view_.left),
                     -static_cast<double>(view_.top), dx, dy, simplify, drop_duplicates);
}

int32_t CScrMapper::DBtoVWArrayExt(const POINT* src, int32_t count, POINT* dst, int32_t dx,
                                   int32_t dy, int32_t simplify, int32_t drop_duplicates) const {
  return DBtoVWArray(src, count, dst, dx, dy, simplify, drop_duplicates);
}

// Here dx and dy are document units, added before scaling: at a scale of 0.1 a dx of 50 moves the
// result 5 pixels, where DBtoVWArray would move it 50.
int32_t CScrMapper::DBtoVWArrayE(const POINT* src, int32_t count, POINT* dst, int32_t dx,
                                 int32_t dy, int32_t simplify, int32_t drop_duplicates) const {
  return WritePoints(src, count, dst, static_cast<double>(dx) - view_.left,
                     static_cast<double>(dy) - view_.top, 0, 0, simplify, drop_duplicates);
}

// The offset is in document units and is added before scaling; VWtoDBArrayX subtracts it again, so
// the two undo each other up to rounding.
int32_t CScrMapper::DBtoVWArrayX(const int32_t* src, int32_t count, int32_t* dst,
                                 int32_t offset) const {
  for (int32_t i = 0; i < count; ++i) dst[i] = absDBtoVWx(src[i] + offset - view_.left) + client_.left;
  return count;
}

int32_t CScrMapper::DBtoVWArrayY(const int32_t* src, int32_t count, int32_t* dst,
                                 int32_t offset) const {
  for (int32_t i = 0; i < count; ++i) dst[i] = absDBtoVWy(src[i] + offset - view_.top) + client_.top;
  return count;
}

int32_t CScrMapper::VWtoDBArrayX(const int32_t* src, int32_t count, int32_t* dst,
                                 int32_t offset) const {
  for (int32_t i = 0; i < count; ++i) dst[i] = absVWtoDBx(src[i] - client_.left) + view_.left - offset;
  return count;
}

int32_t CScrMapper::VWtoDBArrayY(const int32_t* src, int32_t count, int32_t* dst,
                                 int32_t offset) const {
  for (int32_t i = 0; i < count; ++i) dst[i] = absVWtoDBy(src[i] - client_.top) + view_.top - offset;
  return count;
}

RECT CScrMapper::DocToScreenRect(const RECT* r) const {
  return {DBtoVWx(r->left), DBtoVWy(r->top), DBtoVWx(r->right), DBtoVWy(r->bottom)};
}

RECT CScrMapper::VWtoDB(const RECT* r) const {
  return {VWtoDBx(r->left), VWtoDBy(r->top), VWtoDBx(r->right), VWtoDBy(r->bottom)};
}

// The unit record holds units per inch as numerator / denominator, so one user unit is
// denominator / numerator inch (a millimetre 5/127).
int32_t CScrMapper::absUStoDBx(double v, const tagUNIT* unit) const {
  // Without a unit argument the mapper's own unit is used. For millimetres (127 / 5) and 1000
  // document units to the inch, 127 mm give 5 * 127 * 1000 / 127 = 5000 units. Any fraction is cut
  // off.
  const tagUNIT& u = UnitOr(unit);
  return static_cast<int32_t>(u.denominator * v * sheet_->resolution_x / u.numerator);
}

int32_t CScrMapper::absUStoDBy(double v, const tagUNIT* unit) const {
  const tagUNIT& u = UnitOr(unit);
  return static_cast<int32_t>(u.denominator * v * sheet_->resolution_y / u.numerator);
}

double CScrMapper::absDBtoUSx(int32_t d, const tagUNIT* unit) const {
  const tagUNIT& u = UnitOr(unit);
  // The conversion to double comes first, so the product cannot overflow an integer and the
  // fraction is kept.
  return static_cast<double>(u.numerator) * d /
         (static_cast<double>(sheet_->resolution_x) * u.denominator);
}

double CScrMapper::absDBtoUSy(int32_t d, const tagUNIT* unit) const {
  const tagUNIT& u = UnitOr(unit);
  return static_cast<double>(u.numerator) * d /
         (static_cast<double>(sheet_->resolution_y) * u.denominator);
}

double CScrMapper::DBtoUSx(int32_t x, const tagUNIT* unit) const {
  // The user origin counts only for positions; the abs versions convert lengths and leave it out.
  return absDBtoUSx(x - origin_.x, unit);
}

double CScrMapper::DBtoUSy(int32_t y, const tagUNIT* unit) const {
  return absDBtoUSy(y - origin_.y, unit);
}

RECT CScrMapper::UStoDB(const tagFCRECT* rect, const tagUNIT* unit) const {
  // The fields go by name because tagFCRECT has right before top, unlike RECT.
  return {UStoDBx(rect->left, unit), UStoDBy(rect->top, unit), UStoDBx(rect->right, unit),
          UStoDBy(rect->bottom, unit)};
}

void CScrMapper::GetVWSheetRect(RECT* rect) const {
  RECT sheet;
  GetSheetRect(&sheet);
  *rect = DocToScreenRect(&sheet);
}

void CScrMapper::GetVWPage(RECT* rect) const { *rect = DocToScreenRect(&sheet_->page); }

// Derives the scales and snapping step from the zoom fraction, which is in pixels per inch: zoom
// 96/1 with 1000 units to the inch gives a scale of 0.096. The view rectangle is not touched.
void CScrMapper::RecalcZoom(int32_t notify) {
  scale_x_ = static_cast<double>(zoom_num_) / (static_cast<double>(sheet_->resolution_x) * zoom_den_);
  scale_y_ = static_cast<double>(zoom_num_) / (static_cast<double>(sheet_->resolution_y) * zoom_den_);

  // The snapping step: the largest of 1, 2 and 5 (times a power of ten) user units that is not
  // above one pixel's worth, back in document units.
  const double mul = unit_->denominator;
  const double div = unit_->numerator;
  const double resolution = sheet_->resolution_x;
  // One pixel in user units. With the scale of 0.096 a pixel is 10 whole units, which in
  // millimetres is 127 * 10 / (5 * 1000) = 0.254.
  double u = div * absVWtoDBx(1) / (mul * resolution);
  double f = 1;
  // When a pixel is less than one document unit the truncated length is 0, and multiplying 0 by
  // ten would never end the second loop.
  if (u <= 0) {
    u = 1;
  } else {
    while (u > 10) u /= 10, f /= 10;
    while (u < 1) u *= 10, f *= 10;
  }
  const int32_t whole = static_cast<int32_t>(u);
  // Continuing the example, 0.254 was raised to 2.54 with f at 10, so m is 2 and the step 0.2 mm,
  // stored as 7 document units after truncation. The x resolution serves both axes.
  const double m = whole >= 5 ? 5 : whole >= 2 ? 2 : 1;
  rounding_step_ = static_cast<uint32_t>(mul * (m / f) * resolution / div);

  if (notify) NotifyViewChanged();
}

// Stores the zoom as a reduced 32-bit fraction; a zero on either side gives 1/1.
void CScrMapper::StoreFraction(uint64_t num, uint64_t den) {
  if (num == 0 || den == 0) num = den = 1;
  const uint64_t divisor = std::gcd(num, den);
  num /= divisor;
  den /= divisor;
  // Halving both sides keeps the ratio nearly the same but loses low bits. A small side can reach
  // 0, as 8589934593/2 does on its way to 2147483648/0, so zero is tested again afterwards.
  while (num > UINT32_MAX || den > UINT32_MAX) {
    num >>= 1;
    den >>= 1;
  }
  if (num == 0 || den == 0) num = den = 1;
  zoom_num_ = static_cast<uint32_t>(num);
  zoom_den_ = static_cast<uint32_t>(den);
}

// Fits requested_ into the client area and leaves it in adjusted form, so the next zoom command
// starts from the adjusted rectangle. The client must have a width and height above zero.
void CScrMapper::ZoomRect(int32_t margin) {
  tagBOUNDRECT& r = requested_;
  const int32_t w = sheet_->width;
  const int32_t h = sheet_->height;
  const int32_t cw = std::abs(client_.right - client_.left);
  const int32_t ch = std::abs(client_.bottom - client_.top);

  if (Width(r) > w) r.left = 0, r.right = w;
  if (Height(r) > h) r.top = 0, r.bottom = h;
  // Keep at least 15 document units per client pixel on an axis that is too small to show.
  if (Width(r) < 5000 || Height(r) < 5000) {
    if (Width(r) / cw < 15) r.right += 15 * cw;
    if (Height(r) / ch < 15) r.bottom += 15 * ch;
  }
  // The far side is moved before the near side is set to 0, which keeps the size: -200 to 800
  // becomes 0 to 1000.
  if (r.left < 0) r.right -= r.left, r.left = 0;
  if (r.top < 0) r.bottom -= r.top, r.top = 0;
  if (r.right > w) r.left += w - r.right, r.right = w;
  if (r.bottom > h) r.top += h - r.bottom, r.bottom = h;

  // The margin is the total for both sides, 15 pixels each. Without it the fit is made for one
  // pixel more than the client size.
  const int64_t m = margin ? 30 : -1;
  const int64_t fit_w = (cw - m) * static_cast<int64_t>(sheet_->resolution_x);
  const int64_t fit_h = (ch - m) * static_cast<int64_t>(sheet_->resolution_y);
  const double fx = static_cast<double>(fit_w) / Width(r);
  const double fy = static_cast<double>(fit_h) / Height(r);
  // The smaller of the two factors is taken so that both sides fit. A client 1030 wide with
  // margin, 1000 units to the inch and a rectangle 10000 wide give 1000 * 1000 / 10000 = 100
  // pixels per inch.
  if (fy > fx)
    StoreFraction(static_cast<uint64_t>(fit_w), static_cast<uint64_t>(Width(r)));
  else
    StoreFraction(static_cast<uint64_t>(fit_h), static_cast<uint64_t>(Height(r)));
  // No notification yet: the view still belongs to the old zoom, and listeners are told once at
  // the end.
  RecalcZoom(0);

  // Centre the requested rectangle in the client area.
  const int32_t vw = absVWtoDBx(cw);
  const int32_t vh = absVWtoDBy(ch);
  // In the same example the client shows 10300 units, so a rectangle starting at 0 gives a view
  // starting at -150.
  view_.left = r.left - (vw - Width(r)) / 2;
  view_.top = r.top - (vh - Height(r)) / 2;
  view_.right = view_.left + vw;
  view_.bottom = view_.top + vh;
  view_.valid = 1;
  NotifyViewChanged();
}

void CScrMapper::MoveView(int32_t dx, int32_t dy) {
  // Both rectangles move, so that a later zoom step or refit starts from the place scrolled to.
  for (tagBOUNDRECT* r : {&view_, &requested_}) {
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
  }
  NotifyViewChanged();
}

void CScrMapper::SetClient(const RECT* client) {
  client_ = *client;
  // In fit mode the whole rectangle is fitted again, and ZoomRect sends the notification.
  // Otherwise the scale and top left corner stay and only the far sides of the view follow the new
  // size.
  if (fit_mode_) {
    ZoomRect(1);
    return;
  }
  view_.right = view_.left + absVWtoDBx(std::abs(client_.right - client_.left));
  view_.bottom = view_.top + absVWtoDBy(std::abs(client_.bottom - client_.top));
  NotifyViewChanged();
}

// Takes the fraction as given, without reducing it, so both numbers must be non-zero. The view
// rectangle and fit mode stay as they are.
void CScrMapper::ZoomSet(uint32_t num, uint32_t den, int32_t notify) {
  zoom_num_ = num;
  zoom_den_ = den;
  RecalcZoom(notify);
}

void CScrMapper::ZoomScale(uint32_t a, uint32_t b) {
  // The products are formed in 64 bits, where two 32-bit factors cannot overflow: 96/1 scaled by
  // 3/2 is 288/2, stored as 144/1.
  StoreFraction(static_cast<uint64_t>(zoom_num_) * a, static_cast<uint64_t>(zoom_den_) * b);
  RecalcZoom(1);
  fit_mode_ = 0;
}

void CScrMapper::StoreZoom(tagZOOMSTATE* state) const {
  state->requested = {requested_.left, requested_.top, requested_.right, requested_.bottom};
  state->fit_mode = fit_mode_;
}

void CScrMapper::RestoreZoom(const tagZOOMSTATE* state) {
  Store(&requested_, state->requested);
  fit_mode_ = state->fit_mode;
  // The fraction is not saved but calculated again for the present client size, so the zoom can
  // differ from the one at the time of saving.
  ZoomRect(1);
}

void CScrMapper::ZoomRect(const RECT* rect, int32_t margin) {
  Store(&requested_, *rect);
  ZoomRect(margin);
  fit_mode_ = 0;
}

// Takes a quarter off each side, which halves the rectangle around its middle: 1000 to 5000
// becomes 2000 to 4000.
void CScrMapper::ZoomPlus() {
  const int32_t w = Width(requested_) / 4;
  const int32_t h = Height(requested_) / 4;
  requested_.left += w;
  requested_.right -= w;
  requested_.top += h;
  requested_.bottom -= h;
  ZoomRect(1);
  fit_mode_ = 0;
}

void CScrMapper::ZoomPlus(const POINT* centre) {
  const int32_t w = requested_.right - requested_.left;
  const int32_t h = requested_.bottom - requested_.top;
  requested_ = {centre->x - w / 4, centre->y - h / 4, centre->x + w / 4, centre->y + h / 4, 1};
  ZoomRect(1);
  fit_mode_ = 0;
}

// Adds half the size on each side, which doubles it: 2000 to 4000 becomes 1000 to 5000. ZoomRect
// then trims it to the sheet.
void CScrMapper::ZoomMinus() {
  const int32_t w = Width(requested_) / 2;
  const int32_t h = Height(requested_) / 2;
  requested_.left -= w;
  requested_.right += w;
  requested_.top -= h;
  requested_.bottom += h;
  ZoomRect(1);
  fit_mode_ = 0;
}

void CScrMapper::ZoomPage() {
  Store(&view_, sheet_->page);
  Store(&requested_, sheet_->page);
  ZoomRect(1);
  // Makes SetClient fit the page again on each resize. It is set after the notification, so
  // listeners called by ZoomRect still see the former mode.
  fit_mode_ = 1;
}

void CScrMapper::ZoomSheet() {
  requested_ = {0, 0, sheet_->width, sheet_->height, 1};
  ZoomRect(1);
  fit_mode_ = 1;
}

// Moves a point on to the snapping grid that starts at the user origin. The shift is taken from p
// after out is written, so the two must be different points; dx and dy are written only for the
// axes asked for.
int32_t CScrMapper::InteliRound(const POINT* p, POINT* out, int32_t* dx, int32_t* dy, int32_t do_x,
                                int32_t do_y) const {
  const uint32_t step = rounding_step_;
  // A step truncated to 0 would make the remainder a division by zero; the outputs are left
  // untouched.
  if (step == 0) return 0;
  // The next grid line past the point (a point on a line moves a full step on).
  auto snap = [step](int32_t value, int32_t origin) {
    // With step 10 and origin 0, 23 gives 33 % 10 = 3 and moves to 23 + 10 - 3 = 30; 20 also moves
    // to 30.
    const uint32_t a = static_cast<uint32_t>(value - origin) + step;
    return static_cast<int32_t>(static_cast<uint32_t>(value) + step - a % step);
  };
  *out = *p;
  if (do_x) {
    out->x = snap(p->x, origin_.x);
    *dx = out->x - p->x;
  }
  if (do_y) {
    out->y = snap(p->y, origin_.y);
    *dy = out->y - p->y;
  }
  return (do_x || do_y) ? 1 : 0;
}

// Makes this a copy of src at four times the scale. The zoom fraction is copied unscaled, so a
// RecalcZoom on the copy would lose the factor of four.
void CScrMapper::CopyScaled(const CScrMapper* src, int32_t x, int32_t y) {
  scale_x_ = src->scale_x_ * 4.0;
  scale_y_ = src->scale_y_ * 4.0;
  zoom_num_ = src->zoom_num_;
  zoom_den_ = src->zoom_den_;
  sheet_ = src->sheet_;
  unit_ = src->unit_;
  view_ = src->view_;
  client_ = src->client_;
  requested_ = src->requested_;
  origin_ = src->origin_;
  fit_mode_ = src->fit_mode_;
  rounding_step_ = src->rounding_step_;
  // Places the client corner so that document point (x, y) lands near pixel 0, 0 of the copy.
  client_.left = 4 * (src->client_.left - src->DBtoVWx(x));
  client_.top = 4 * (src->client_.top - src->DBtoVWy(y));
  // The listeners' links and references belong to the source's chain, so the copy starts without
  // one.
  notify_ = nullptr;
}

}  // namespace vexport::view
