// SPDX-License-Identifier: GPL-3.0-or-later
// A view's coordinate mapper: the zoom fraction (pixels per inch), the document area shown in
// the client rectangle, the user origin, the user unit and the snap grid of one view, its zoom
// operations and stored zoom states, and the conversions between document units (DB), view
// pixels (VW) and user units (US). An embedded mapper object does the arithmetic; the mapper
// feeds it the scale, the origins and the grid whenever a zoom operation applies them.
#pragma once

#include <cstdint>

#include "kba/node_server.h"
#include "kba/vector/model/mapper.h"
#include "kba/vector/model/units.h"

// A zoom as views, pages and the document's zoom storage keep it: the flags and the zoom
// rectangle (20 bytes, little-endian).
constexpr uint32_t kZoomStateValid = 0x1;
constexpr uint32_t kZoomStateFit = 0x2;
constexpr uint32_t kZoomStateMargin = 0x4;
struct tagORVZOOMSTATE {
  uint32_t flags;
  RECT zoom;
};
static_assert(sizeof(tagORVZOOMSTATE) == 20);

// A rectangle in user units, in this order.
struct tagFCRECT {
  double left, right, top, bottom;
};

class CMapper : public CObjBase {
 public:
  CMapper();
  CMapper(const CMapper&) = delete;
  CMapper& operator=(const CMapper&) = delete;
  ~CMapper() override;

  // Neither pointer is owned. A null client counts as (0, 0, 1, 1). Returns 1.
  int OInit(CSheetUnit* sheet, CUserUnit* unit, const RECT* client);
  void SetUserUnit(CUserUnit* unit) { unit_ = unit; }
  CUserUnit* GetUserUnit() const { return unit_; }
  unsigned GetUserUnitType() const { return unit_ ? unit_->type : 0; }
  void ZoomGet(unsigned& numerator, unsigned& denominator) const;
  void GetOrigin(POINT* origin) const;
  // Also the embedded mapper's and its followers'.
  void SetOrigin(const POINT* origin);
  void GetSheetRect(RECT* rect) const;
  void GetClient(RECT* rect) const;
  void GetView(RECT* rect) const;
  // A fitted view refits; otherwise the scale stays and the view takes the client's size.
  void SetClient(const RECT* client);
  void SetView(const RECT* view);
  void MoveView(int dx, int dy);
  void GetVWSheetRect(RECT* rect);
  void GetVWPage(RECT* rect);
  void StoreZoom(tagORVZOOMSTATE& state) const;
  // Only a record with its valid bit set is restored.
  void RestoreZoom(const tagORVZOOMSTATE& state);
  // Rounds the asked axes to the grid through the user origin; 0 with nothing written when there
  // is no grid, else 1 when an axis was rounded.
  int InteliRound(const POINT* in, POINT* out, int& dx, int& dy, int do_x, int do_y) const;

  // Zoom operations. A fraction with a 0 in it becomes 1 / 1.
  void ZoomSet(unsigned numerator, unsigned denominator, int apply);
  void ZoomScale(unsigned a, unsigned b);
  // Fits the zoom rectangle into the client, 30 pixels free on each side with the margin.
  void ZoomRect(int margin);
  void ZoomRect(const RECT* zoom, int margin);
  void ZoomPlus();
  void ZoomPlus(const POINT* centre);
  void ZoomMinus();
  void ZoomMinusAt(const POINT* centre);
  void ZoomPercent(float factor);
  void ZoomPage();
  void ZoomSheet();
  // The larger of the page's width and height over the zoom rectangle's.
  float GetPageZoomFactor() const;

  // Conversions. A null unit is the mapper's own; without either, an inch. User values to
  // document units go toward zero after a value within 1e-9 of a whole number is taken as it.
  void DBtoVW(POINT* p) { Points(p, 0); }
  void VWtoDB(POINT* p) { Points(p, kMapToDocument); }
  void absDBtoVW(POINT* p) { Points(p, kMapLengths); }
  void absVWtoDB(POINT* p) { Points(p, kMapToDocument | kMapLengths); }
  void DBtoVW(RECT* r);
  void VWtoDB(RECT* r);
  int DBtoVWx(int x) { return Single(x, 0); }
  int DBtoVWy(int y) { return Single(y, kMapFirstIsY); }
  int VWtoDBx(int x) { return Single(x, kMapToDocument); }
  int VWtoDBy(int y) { return Single(y, kMapToDocument | kMapFirstIsY); }
  int absDBtoVW(int d) { return Single(d, kMapLengths); }
  int absVWtoDB(int d) { return Single(d, kMapToDocument | kMapLengths); }
  int absUStoDB(double x, const CUserUnit* unit) const;
  double absDBtoUS(int d, const CUserUnit* unit) const;
  int UStoDBx(double x, const CUserUnit* unit) const { return absUStoDB(x, unit) + origin_.x; }
  int UStoDBy(double y, const CUserUnit* unit) const { return absUStoDB(y, unit) + origin_.y; }
  double DBtoUSx(int x, const CUserUnit* unit) const { return absDBtoUS(x - origin_.x, unit); }
  double DBtoUSy(int y, const CUserUnit* unit) const { return absDBtoUS(y - origin_.y, unit); }
  RECT UStoDB(const tagFCRECT* rect, const CUserUnit* unit) const;
  int UStoVWx(double x, const CUserUnit* unit) { return DBtoVWx(UStoDBx(x, unit)); }
  int UStoVWy(double y, const CUserUnit* unit) { return DBtoVWy(UStoDBy(y, unit)); }
  int absUStoVW(double d, const CUserUnit* unit) { return absDBtoVW(absUStoDB(d, unit)); }
  double VWtoUSx(int x, const CUserUnit* unit) { return DBtoUSx(VWtoDBx(x), unit); }
  double VWtoUSy(int y, const CUserUnit* unit) { return DBtoUSy(VWtoDBy(y), unit); }
  double absVWtoUS(int d, const CUserUnit* unit) { return absDBtoUS(absVWtoDB(d), unit); }

  // Point arrays for drawing, the offset added in pixels; with `reduce` points within a pixel of
  // their neighbours are thinned out, else with `drop_duplicates` repeats are left out. Returns
  // the number of points written.
  int DBtoVWArray(const POINT* src, int count, POINT* dst, int dx, int dy, int reduce, int drop_duplicates) const;
  int DBtoVWArrayExt(const POINT* src, int count, POINT* dst, int dx, int dy, int reduce,
                     int drop_duplicates) const {
    return DBtoVWArray(src, count, dst, dx, dy, reduce, drop_duplicates);
  }
  // The same with the offset added in document units.
  int DBtoVWArrayE(const POINT* src, int count, POINT* dst, int dx, int dy, int reduce, int drop_duplicates) const;
  int DBtoVWArrayX(const int* src, int count, int* dst, int dx);

  // The embedded mapper, without a new reference.
  IOrvMapper* GetOrvMapper() const { return mapper_; }
  // A new mapper with this one's parameters and one reference for the caller, following the
  // embedded one when asked; null when none can be made.
  IOrvMapper* CreateOrvMapper(int follow, int locked) const;

 private:
  uint32_t Resolution() const;
  // The user unit's inch fraction: the given unit, the mapper's own, or an inch.
  void UnitFraction(const CUserUnit* unit, double& numerator, double& denominator) const;
  void Points(POINT* p, unsigned flags) { mapper_->TransformPoints(p, p, 1, nullptr, nullptr, flags); }
  int Single(int value, unsigned flags);
  // The scale and the grid of the zoom fraction, then pushed to the embedded mapper when asked.
  void ComputeScale(bool apply);
  void ApplyParameters();
  void SetFraction(uint64_t numerator, uint64_t denominator);
  // Moves each side of the zoom rectangle by its width or height over `divisor`: inward for sign
  // 1, outward for -1.
  void Inset(int divisor, int sign);
  int ArrayPoints(const POINT* src, int count, POINT* dst, int dx, int dy, int reduce, int drop_duplicates,
                  bool offset_in_document) const;

  unsigned numerator_ = 1, denominator_ = 1;
  CSheetUnit* sheet_ = nullptr;
  CUserUnit* unit_ = nullptr;
  RECT view_{0, 0, 1, 1};
  RECT zoom_{0, 0, 1, 1};
  POINT origin_{};
  RECT client_{0, 0, 1, 1};
  uint32_t fit_ = 0;
  uint32_t margin_ = 0;
  double scale_ = 1;
  uint32_t grid_ = 1;
  COrvMapper* mapper_;
};
