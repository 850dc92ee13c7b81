// SPDX-License-Identifier: GPL-3.0-or-later
// The document's status texts: values in the unit of the view's mapper, or dashes, each in its
// pane of the status object.
#include <string>

#include "platform/win/format.h"
#include "vexport/model/document.h"
#include "vexport/model/progress.h"
#include "vexport/view/mapper.h"

namespace vexport {
namespace {

// Formats positions, distances, angles, radii and text positions as strings and puts each into a
// numbered pane of the status object. SetOwner creates that object when the document is given an
// owner, and until then the Show methods return kNoStatus without formatting anything. Coordinates
// and lengths pass through the mapper in two steps, first VWtoDB and then DBtoUS, before they are
// printed with the mapper's unit.
constexpr HRESULT kNoStatus = static_cast<HRESULT>(0xC0000003);
enum StatusPane : int32_t { kPanePosition = 1, kPaneDistance = 2, kPaneAngle = 3, kPaneRadius = 4 };

// The short name of the mapper's unit, two blanks without one.
std::string UnitOf(const view::CScrMapper* mapper) {
  const tagUNIT* unit = mapper != nullptr ? mapper->GetUserUnit() : nullptr;
  return unit != nullptr && unit->short_name != nullptr ? unit->short_name : "  ";
}

// Without a mapper the value shown is 0, and UnitOf supplies blanks for the unit.
double PositionX(const view::CScrMapper* mapper, int32_t x) { return mapper != nullptr ? mapper->DBtoUSx(mapper->VWtoDBx(x)) : 0; }
double PositionY(const view::CScrMapper* mapper, int32_t y) { return mapper != nullptr ? mapper->DBtoUSy(mapper->VWtoDBy(y)) : 0; }
// Lengths use the abs conversions, unlike the positions above, which use the plain ones.
double LengthX(const view::CScrMapper* mapper, int32_t d) { return mapper != nullptr ? mapper->absDBtoUSx(mapper->absVWtoDBx(d)) : 0; }
double LengthY(const view::CScrMapper* mapper, int32_t d) { return mapper != nullptr ? mapper->absDBtoUSy(mapper->absVWtoDBy(d)) : 0; }

// "<a>: value unit <b>: value unit", or dashes.
std::string Pair(const char* a, double x, const char* b, double y, const std::string& unit, int32_t no_value) {
  if (no_value != 0) return std::string(a) + ": ---.-- " + unit + " " + b + ": ---.-- " + unit;
  // Two decimals with a minimum width of four: 12.5 prints as 12.50.
  return kp::FormatA("%s: %4.2f %s %s: %4.2f %s", a, x, unit.c_str(), b, y, unit.c_str());
}

}  // namespace

void CKWDoc::SetOwner(CDoc_IUnknown* owner) {
  owner_ = owner;
  // The status object is made once. Passing null or another owner later keeps the existing one.
  if (owner_ != nullptr && status_ == nullptr) status_ = CreateStatus();
}

HRESULT CKWDoc::ShowPosition(int32_t x, int32_t y, const view::CScrMapper* mapper, int32_t no_value) {
  if (status_ == nullptr) return kNoStatus;
  const std::string text = Pair("x", PositionX(mapper, x), "y", PositionY(mapper, y), UnitOf(mapper), no_value);
  return status_->SetPaneText(kPanePosition, text.c_str());
}

HRESULT CKWDoc::ShowDistance(int32_t dx, int32_t dy, const view::CScrMapper* mapper, int32_t no_value) {
  if (status_ == nullptr) return kNoStatus;
  const std::string text = Pair("dx", LengthX(mapper, dx), "dy", LengthY(mapper, dy), UnitOf(mapper), no_value);
  return status_->SetPaneText(kPaneDistance, text.c_str());
}

HRESULT CKWDoc::ShowAngle(float angle, int32_t no_value) {
  if (status_ == nullptr) return kNoStatus;
  const std::string text = no_value != 0 ? std::string("IDS_ANGLE ---.-- ") : kp::FormatA("IDS_ANGLE %4.1f", angle);
  return status_->SetPaneText(kPaneAngle, text.c_str());
}

HRESULT CKWDoc::ShowRadius(int32_t r, const view::CScrMapper* mapper, int32_t no_value) {
  if (status_ == nullptr) return kNoStatus;
  const std::string unit = UnitOf(mapper);
  // A radius has no axis of its own; it is converted with the x scale.
  const std::string text =
      no_value != 0 ? "r: ---.-- " + unit : kp::FormatA("r: %4.2f %s", LengthX(mapper, r), unit.c_str());
  return status_->SetPaneText(kPaneRadius, text.c_str());
}

HRESULT CKWDoc::ShowTextPosition(int32_t line, int32_t column) {
  if (status_ == nullptr) return kNoStatus;
  // Text position shares the distance pane, so it and ShowDistance overwrite each other. The
  // temporary string lives until the call has returned.
  return status_->SetPaneText(kPaneDistance, kp::FormatA("Line %i, column %i", line, column).c_str());
}

}  // namespace vexport
