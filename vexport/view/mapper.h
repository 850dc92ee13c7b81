// SPDX-License-Identifier: GPL-3.0-or-later
// Coordinate mappers: conversions between document units (DB, integer sheet coordinates), view
// pixels (VW) and user units (US, lengths in the unit the user chose, from the user origin),
// and the zoom of one view. Pixels come from document units by scaling and rounding (add
// 0.4999999, then truncate toward zero); document units from pixels by truncation alone.
#pragma once

#include <cstdint>

#include "platform/win/types.h"
#include "vexport/model/sheet_unit.h"
#include "vexport/model/units.h"
#include "vexport/objects/bound_rect.h"
#include "vexport/view/object_base.h"

namespace vexport::view {

// Four lengths in user units, in the order left, right, top, bottom.
struct tagFCRECT {
  // This is not RECT's order, so a brace list written for a RECT would swap top and right.
  double left;
  double right;
  double top;
  double bottom;
};

// Keeps the rectangle asked for rather than the zoom fraction, so that RestoreZoom can fit it to
// whatever size the client has by then.
struct tagZOOMSTATE {
  RECT requested;
  int32_t fit_mode;
};

// Told of the mapper's changes; each notification passes the call on along its chain.
class CMapperNotify : public CNotify {
 public:
  virtual void OnViewChanged();
  // Both pointers hold only for the duration of the call: the first is to a local copy, the second
  // to the mapper's own origin. Copy the points to keep them.
  virtual void OnOriginChanged(const POINT* old_origin, const POINT* new_origin);

 protected:
  // The cast relies on the chain holding nothing but CMapperNotify objects, which AddMapperNotify
  // ensures by its parameter type.
  CMapperNotify* NextMapperNotify() const { return static_cast<CMapperNotify*>(Next()); }
};

// Holds the state of one view and its chain of listeners, and leaves the scaling to the derived
// class. OInit must supply the sheet and unit before any zoom or user unit conversion, since those
// read both pointers without a test.
class CMapper : public CObjBase {
 public:
  virtual int32_t OInit(CSheetUnit* sheet, tagUNIT* unit, const RECT* client);
  // Has to run after a change of the zoom fraction, the sheet's resolution or the unit, because
  // the scales and the snapping step are stored results.
  virtual void RecalcZoom(int32_t notify) = 0;
  // The four conversions from here on take lengths: neither the view's nor the client's corner
  // enters into them.
  virtual int32_t absVWtoDBx(int32_t pixels) const = 0;
  virtual int32_t absVWtoDBy(int32_t pixels) const = 0;
  virtual int32_t absDBtoVWx(int32_t units) const = 0;
  virtual int32_t absDBtoVWy(int32_t units) const = 0;
  // The point array conversions return the number of points written, which is less than count when
  // points are dropped.
  virtual int32_t DBtoVWArray(const POINT* src, int32_t count, POINT* dst, int32_t dx, int32_t dy,
                              int32_t simplify, int32_t drop_duplicates) const = 0;
  virtual int32_t DBtoVWArrayExt(const POINT* src, int32_t count, POINT* dst, int32_t dx,
                                 int32_t dy, int32_t simplify, int32_t drop_duplicates) const = 0;
  virtual int32_t DBtoVWArrayE(const POINT* src, int32_t count, POINT* dst, int32_t dx, int32_t dy,
                               int32_t simplify, int32_t drop_duplicates) const = 0;
  virtual int32_t DBtoVWArrayX(const int32_t* src, int32_t count, int32_t* dst,
                               int32_t offset) const = 0;
  virtual int32_t DBtoVWArrayY(const int32_t* src, int32_t count, int32_t* dst,
                               int32_t offset) const = 0;
  virtual int32_t VWtoDBArrayX(const int32_t* src, int32_t count, int32_t* dst,
                               int32_t offset) const = 0;
  virtual int32_t VWtoDBArrayY(const int32_t* src, int32_t count, int32_t* dst,
                               int32_t offset) const = 0;

  // Gives 0 while no unit is set.
  int32_t GetUserUnitType() const { return unit_ ? unit_->index : 0; }
  const tagUNIT* GetUserUnit() const { return unit_; }
  const CSheetUnit* GetSheet() const { return sheet_; }
  void AddMapperNotify(CMapperNotify* notify);
  void RemoveMapperNotify(CMapperNotify* notify);
  CMapperNotify* GetMapperNotify() const { return notify_; }

  void GetOrigin(POINT* origin) const { *origin = origin_; }
  void SetOrigin(const POINT* origin);
  void GetSheetRect(RECT* rect) const;
  void GetClient(RECT* rect) const { *rect = client_; }
  void GetView(RECT* rect) const;
  // Only stores the rectangle: the scale stays as it was and no listener is told.
  void SetView(const RECT* rect);
  void GetZoom(uint32_t* num, uint32_t* den) const {
    *num = zoom_num_;
    *den = zoom_den_;
  }
  int32_t GetFitMode() const { return fit_mode_; }
  // Takes effect at the next SetClient; nothing is fitted here.
  void SetFitMode(int32_t mode) { fit_mode_ = mode; }
  uint32_t GetRoundingStep() const { return rounding_step_; }

 protected:
  void NotifyViewChanged();

  // Pixels per inch as a fraction. Both parts must stay non-zero, as the denominator divides in
  // RecalcZoom and a zero scale would divide in the pixel conversions.
  uint32_t zoom_num_ = 1;
  uint32_t zoom_den_ = 1;
  // The sheet is pointed to, not copied: a new resolution reaches the user unit conversions at
  // once, but the scales only at the next RecalcZoom.
  CSheetUnit* sheet_ = nullptr;
  tagUNIT* unit_ = nullptr;
  // The part of the document that the client area shows, in document units. Its top left corner is
  // the point drawn at the client's top left corner.
  tagBOUNDRECT view_{0, 0, 0, 0, 1};
  // The rectangle the last zoom was asked to show, as adjusted by the fit. The view is this
  // rectangle widened to the client's proportions, so zoom steps work on this one to keep the
  // extra space from adding up.
  tagBOUNDRECT requested_{0, 0, 0, 0, 1};
  // In document units, and used by the user unit conversions and snapping only; moving it does not
  // move the view.
  POINT origin_{0, 0};
  RECT client_{0, 0, 1, 1};
  // When non-zero, a change of client size fits the requested rectangle again; when 0 it keeps the
  // scale.
  int32_t fit_mode_ = 0;
  CMapperNotify* notify_ = nullptr;
  // The grid step in document units, set by RecalcZoom. It can become 0 through truncation, which
  // InteliRound tests for.
  uint32_t rounding_step_ = 1;
};

// Scales with one factor per axis, as the sheet's horizontal and vertical resolution may differ.
// Names with abs convert lengths; those without also apply the view and client corners, or the
// user origin for user units.
class CScrMapper : public CMapper {
 public:
  void RecalcZoom(int32_t notify) override;
  int32_t absVWtoDBx(int32_t pixels) const override;
  int32_t absVWtoDBy(int32_t pixels) const override;
  int32_t absDBtoVWx(int32_t units) const override;
  int32_t absDBtoVWy(int32_t units) const override;
  int32_t DBtoVWArray(const POINT* src, int32_t count, POINT* dst, int32_t dx, int32_t dy,
                      int32_t simplify, int32_t drop_duplicates) const override;
  int32_t DBtoVWArrayExt(const POINT* src, int32_t count, POINT* dst, int32_t dx, int32_t dy,
                         int32_t simplify, int32_t drop_duplicates) const override;
  int32_t DBtoVWArrayE(const POINT* src, int32_t count, POINT* dst, int32_t dx, int32_t dy,
                       int32_t simplify, int32_t drop_duplicates) const override;
  int32_t DBtoVWArrayX(const int32_t* src, int32_t count, int32_t* dst,
                       int32_t offset) const override;
  int32_t DBtoVWArrayY(const int32_t* src, int32_t count, int32_t* dst,
                       int32_t offset) const override;
  int32_t VWtoDBArrayX(const int32_t* src, int32_t count, int32_t* dst,
                       int32_t offset) const override;
  int32_t VWtoDBArrayY(const int32_t* src, int32_t count, int32_t* dst,
                       int32_t offset) const override;

  // With scale 0.1, view left 200 and client left 10, x = 1234 gives 1034 * 0.1 = 103.4, rounded
  // to 103, and so pixel 113.
  int32_t DBtoVWx(int32_t x) const { return absDBtoVWx(x - view_.left) + client_.left; }
  int32_t DBtoVWy(int32_t y) const { return absDBtoVWy(y - view_.top) + client_.top; }
  // The reverse of DBtoVWx up to the size of a pixel: in the same example pixel 113 gives 103 /
  // 0.1 + 200 = 1230, not 1234.
  int32_t VWtoDBx(int32_t px) const { return absVWtoDBx(px - client_.left) + view_.left; }
  int32_t VWtoDBy(int32_t py) const { return absVWtoDBy(py - client_.top) + view_.top; }
  POINT DocToScreen(const POINT* p) const { return {DBtoVWx(p->x), DBtoVWy(p->y)}; }
  RECT DocToScreenRect(const RECT* r) const;
  POINT VWtoDB(const POINT* p) const { return {VWtoDBx(p->x), VWtoDBy(p->y)}; }
  RECT VWtoDB(const RECT* r) const;
  POINT absDBtoVW(const POINT* d) const { return {absDBtoVWx(d->x), absDBtoVWy(d->y)}; }
  POINT absVWtoDB(const POINT* d) const { return {absVWtoDBx(d->x), absVWtoDBy(d->y)}; }

  int32_t absUStoDBx(double v, const tagUNIT* unit = nullptr) const;
  int32_t absUStoDBy(double v, const tagUNIT* unit = nullptr) const;
  double absDBtoUSx(int32_t d, const tagUNIT* unit = nullptr) const;
  double absDBtoUSy(int32_t d, const tagUNIT* unit = nullptr) const;
  // User positions count from the user origin, so it is added after the length has been converted
  // to document units.
  int32_t UStoDBx(double v, const tagUNIT* unit = nullptr) const {
    return absUStoDBx(v, unit) + origin_.x;
  }
  int32_t UStoDBy(double v, const tagUNIT* unit = nullptr) const {
    return absUStoDBy(v, unit) + origin_.y;
  }
  double DBtoUSx(int32_t x, const tagUNIT* unit = nullptr) const;
  double DBtoUSy(int32_t y, const tagUNIT* unit = nullptr) const;
  RECT UStoDB(const tagFCRECT* rect, const tagUNIT* unit = nullptr) const;
  // Goes through whole document units, so the length is truncated once before it is scaled and
  // rounded to pixels.
  int32_t absUStoVWy(double v, const tagUNIT* unit = nullptr) const {
    return absDBtoVWy(absUStoDBy(v, unit));
  }

  void GetVWSheetRect(RECT* rect) const;
  void GetVWPage(RECT* rect) const;
  void MoveView(int32_t dx, int32_t dy);
  void SetClient(const RECT* client);
  void ZoomSet(uint32_t num, uint32_t den, int32_t notify);
  void ZoomScale(uint32_t a, uint32_t b);
  void StoreZoom(tagZOOMSTATE* state) const;
  void RestoreZoom(const tagZOOMSTATE* state);
  void ZoomRect(const RECT* rect, int32_t margin);
  void ZoomPlus();
  void ZoomPlus(const POINT* centre);
  void ZoomMinus();
  void ZoomPage();
  void ZoomSheet();
  int32_t InteliRound(const POINT* p, POINT* out, int32_t* dx, int32_t* dy, int32_t do_x,
                      int32_t do_y) const;
  void CopyScaled(const CScrMapper* src, int32_t x, int32_t y);

  double ScaleX() const { return scale_x_; }
  double ScaleY() const { return scale_y_; }

 private:
  // Fits the requested rectangle into the client rectangle (less a 30-pixel margin when asked).
  void ZoomRect(int32_t margin);
  void StoreFraction(uint64_t num, uint64_t den);
  int32_t WritePoints(const POINT* src, int32_t count, POINT* dst, double shift_x, double shift_y,
                      int32_t dx, int32_t dy, int32_t simplify, int32_t drop_duplicates) const;
  // A null argument selects the mapper's own unit, which must then have been set.
  const tagUNIT& UnitOr(const tagUNIT* unit) const { return unit ? *unit : *unit_; }

  // Pixels per document unit. Both stay at 1 until RecalcZoom derives them from the zoom fraction
  // or CopyScaled takes them from another mapper.
  double scale_x_ = 1.0;
  double scale_y_ = 1.0;
};

}  // namespace vexport::view
