// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/model/units.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "kba/kstring.h"
#include "kba/orv_unknown.h"
#include "kba/vector/util/expression.h"
#include "platform/com/hresult.h"

namespace {

// Looks up a unit number from 1 to 6 in one constant table of inch fractions and text numbers, and
// builds two forms of a unit from it. `CUserUnit` records own heap copies of their texts, so they
// are copied, changed and released through the functions at the end. `COrvUnit` objects work out
// their conversion factors once, at construction, and then convert whole arrays and propose ruler
// and edit steps. Lengths going to document units pass through WholeUnits, which decides how a
// fraction is dropped.
struct UnitType {
  uint32_t numerator, denominator;
  unsigned name_text, abbreviation_text;
  GUID clsid;
};

// The row index is the type minus 1, so the order must match the type constants below. At 25400
// document units per inch a millimetre is 25400 * 5 / 127 = 1000 units and a point 25400 / 72,
// about 352.78.
constexpr UnitType kUnitTypes[6] = {
    {5, 127, 2314, 2313, {0x83D40FBF, 0x18B7, 0x11D2, {0x9F, 0xDB, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60}}},
    {50, 127, 2310, 2309, {0x83D40FC0, 0x18B7, 0x11D2, {0x9F, 0xDB, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60}}},
    {1, 1, 2312, 2311, {0x83D40FC1, 0x18B7, 0x11D2, {0x9F, 0xDB, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60}}},
    {1, 72, 2320, 2319, {0x83D40FC2, 0x18B7, 0x11D2, {0x9F, 0xDB, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60}}},
    {1, 6, 2316, 2315, {0x83D40FC3, 0x18B7, 0x11D2, {0x9F, 0xDB, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60}}},
    {1, 96, 2318, 2317, {0x83D40FC4, 0x18B7, 0x11D2, {0x9F, 0xDB, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60}}},
};
constexpr unsigned kMillimetre = 1, kCentimetre = 2, kInch = 3, kPoint = 4, kPica = 5, kPixel = 6;

bool Known(unsigned type) { return type >= 1 && type <= 6; }

// The copy is made with new[], so its owner must release it with delete[]. The text must not be
// null.
char* CopyText(const char* text) {
  const size_t length = std::strlen(text);
  char* copy = new char[length + 1];
  std::memcpy(copy, text, length + 1);
  return copy;
}

// Overwrites both text pointers without releasing them, so the caller must have freed or cleared
// them. An unknown type leaves the record untouched.
void Fill(CUserUnit* unit, unsigned type) {
  if (!Known(type)) return;
  const UnitType& row = kUnitTypes[type - 1];
  unit->type = type;
  if (type == kPixel) {
    unit->name = CopyText("Pixel");
    unit->abbreviation = CopyText("Pix");
  } else {
    unit->name = CopyText(CKString(reinterpret_cast<const char*>(uintptr_t{row.name_text})));
    unit->abbreviation = CopyText(CKString(reinterpret_cast<const char*>(uintptr_t{row.abbreviation_text})));
  }
  unit->numerator = row.numerator;
  unit->denominator = row.denominator;
  unit->class_code = type <= kCentimetre ? 1 : 2;
}

// The step of a ruler and its three subdivision counts.
struct RulerSteps {
  double step;
  int counts[3];
};

// Powers of ten: 2, 5 or 10 times one.
RulerSteps DecimalSteps(double size) {
  // `scale` undoes the shifts that bring the size between 1 and 10. A size of 30 becomes 3 with
  // scale 10, which rounds up to 5 and gives a step of 50.
  double scale = 1;
  while (size < 1) size *= 10, scale /= 10;
  while (size > 10) size /= 10, scale *= 10;
  if (size <= 2) return {2 * scale, {2, 0, 5}};
  if (size <= 5) return {5 * scale, {0, 5, 2}};
  return {10 * scale, {2, 0, 5}};
}

// Powers of two: 2, 4, 8 or 16 times one.
double BinaryStep(double size) {
  double scale = 1;
  while (size < 1) size *= 2, scale /= 2;
  while (size > 10) size /= 2, scale *= 2;
  // The 16 serves sizes above 8 and up to 10, which the loops leave alone. A size of 30 is halved
  // twice to 7.5, takes 8 and returns 8 * 4 = 32.
  const double step = size <= 2 ? 2 : size <= 4 ? 4 : size <= 8 ? 8 : 16;
  return step * scale;
}

// Up to one point the steps are binary: 0.3 doubles twice to 1.2, takes 2 and is halved back to
// 0.5. Larger sizes take the first table limit that holds them, and past 72 the step doubles from
// 144, so 200 gives 288.
RulerSteps PointSteps(double size) {
  if (size <= 1) {
    int doublings = 0;
    while (size < 1) size *= 2, ++doublings;
    double step = BinaryStep(size);
    while (doublings-- > 0) step /= 2;
    return {step, {0, 2, step < 1 ? 2 : 3}};
  }
  constexpr struct {
    double limit;
    RulerSteps steps;
  } kTable[] = {{3, {3, {0, 2, 3}}}, {6, {6, {0, 2, 3}}}, {12, {12, {0, 2, 3}}}, {36, {36, {0, 3, 2}}}, {72, {72, {0, 2, 3}}}};
  for (const auto& row : kTable) {
    if (size <= row.limit) return row.steps;
  }
  double step = 144;
  while (step < size) step *= 2;
  return {step, {0, 2, 2}};
}

LONG OriginCoordinate(const POINT* origin, unsigned i, unsigned flags) {
  if (!origin) return 0;
  const bool first_is_y = (flags & kUnitsFirstIsY) != 0;
  // With alternation, even indexes take the axis named by the first-is-y flag and odd ones the
  // other. Without it, all values use that one axis.
  const bool is_y = (flags & kUnitsAlternate) ? (i % 2 == 0) == first_is_y : first_is_y;
  return is_y ? origin->y : origin->x;
}

class COrvUnit final : public COrvUnknown<IOrvUnit, IID_IOrvUnit> {
 public:
  // An unknown type becomes millimetres, which keeps `type_` between 1 and 6 for the table lookups
  // in the other methods.
  explicit COrvUnit(unsigned type) : type_(Known(type) ? type : kMillimetre) {
    const UnitType& row = kUnitTypes[type_ - 1];
    // The cast comes first so that the division is not done in integers, which would cut a point
    // to 352.
    per_unit_ = static_cast<double>(kDocumentUnitsPerInch) * row.numerator / row.denominator;
    per_document_unit_ = 1 / per_unit_;
    Copy(CKString(reinterpret_cast<const char*>(uintptr_t{row.name_text})), name_, sizeof name_);
    Copy(CKString(reinterpret_cast<const char*>(uintptr_t{row.abbreviation_text})), abbreviation_,
         sizeof abbreviation_);
  }

  HRESULT GetId(GUID* id) override {
    if (!id) return E_INVALIDARG;
    *id = kUnitTypes[type_ - 1].clsid;
    return S_OK;
  }
  // The caller gets a pointer into this object: it must not free it, nor use it after the object
  // is gone.
  HRESULT GetName(const char** name) override { return Hand(name, name_); }
  HRESULT GetAbbreviation(const char** abbreviation) override { return Hand(abbreviation, abbreviation_); }

  HRESULT ToUnits(const int* source, double* target, unsigned count, const POINT* origin, unsigned flags) override {
    if (!source || !target) return E_INVALIDARG;
    for (unsigned i = 0; i < count; ++i) {
      target[i] = (static_cast<double>(source[i]) - OriginCoordinate(origin, i, flags)) * per_document_unit_;
    }
    return S_OK;
  }
  HRESULT FromUnits(const double* source, int* target, unsigned count, const POINT* origin, unsigned flags) override {
    if (!source || !target) return E_INVALIDARG;
    // The fraction is dropped before the origin is added, so a length rounds the same way wherever
    // the origin lies.
    for (unsigned i = 0; i < count; ++i) target[i] = WholeUnits(source[i] * per_unit_) + OriginCoordinate(origin, i, flags);
    return S_OK;
  }

  HRESULT GetRulerSteps(double size, double* step, int* first, int* second, int* third) override {
    if (!step || !first || !second || !third) return E_INVALIDARG;
    *step = 0;
    *first = *second = *third = 0;
    RulerSteps steps{};
    switch (type_) {
      case kInch: steps = {BinaryStep(size), {2, 2, 2}}; break;
      case kPica: {
        const double binary = BinaryStep(size);
        steps = binary < 1 ? RulerSteps{binary, {3, 2, 2}} : RulerSteps{binary, {2, 2, 3}};
        break;
      }
      case kPoint: steps = PointSteps(size); break;
      default: steps = DecimalSteps(size); break;
    }
    *step = steps.step;
    *first = steps.counts[0];
    *second = steps.counts[1];
    *third = steps.counts[2];
    return S_OK;
  }
  HRESULT IsImperial(int* imperial) override {
    if (!imperial) return E_INVALIDARG;
    *imperial = type_ == kInch || type_ == kPoint || type_ == kPica ? 1 : 0;
    return S_OK;
  }
  HRESULT Unimplemented() override { return E_NOTIMPL; }
  HRESULT GetEditStep(int kind, float* step, int* decimals) override {
    constexpr struct {
      float step;
      int decimals;
    } kFine[6] = {{0.1f, 2}, {0.01f, 3}, {0.01f, 3}, {0.1f, 2}, {0.1f, 2}, {1.0f, 1}},
      kCoarse[6] = {{1.0f, 2}, {0.1f, 2}, {0.25f, 3}, {1.0f, 1}, {1.0f, 1}, {5.0f, 0}};
    // Kind 1 selects the fine steps and any other value the coarse ones; for inches that is 0.01
    // against 0.25.
    const auto& row = kind == 1 ? kFine[type_ - 1] : kCoarse[type_ - 1];
    if (step) *step = row.step;
    if (decimals) *decimals = row.decimals;
    return S_OK;
  }

 private:
  static void Copy(const char* text, char* buffer, size_t size) {
    std::strncpy(buffer, text, size - 1);
    // strncpy writes no terminator when the text fills the space, so the last byte is set by hand.
    buffer[size - 1] = '\0';
  }
  static HRESULT Hand(const char** out, const char* text) {
    if (!out) return E_INVALIDARG;
    *out = text;
    return S_OK;
  }

  unsigned type_;
  char name_[32] = {};
  char abbreviation_[16] = {};
  double per_unit_;           // document units per unit
  double per_document_unit_;  // its reciprocal
};

}  // namespace

int32_t WholeUnits(double value) {
  const double nearest = std::nearbyint(value);
  // The tolerance grows with values above 1, as the error of a double does. 2539.9999999999
  // becomes 2540, while 2539.7 is cut to 2539 and -2.7 to -2.
  if (std::fabs(value - nearest) <= 1e-9 * std::max(1.0, std::fabs(value))) return static_cast<int32_t>(nearest);
  return static_cast<int32_t>(value);
}

// The record starts zeroed, so an unknown type yields null texts and a 0 / 0 fraction, which the
// view mapper treats as an inch.
CUserUnit* CreateUserUnit(unsigned type) {
  auto* unit = new CUserUnit{};
  Fill(unit, type);
  return unit;
}

void ModifyUserUnit(CUserUnit* unit, unsigned type) {
  delete[] unit->name;
  delete[] unit->abbreviation;
  // Cleared because Fill returns early for an unknown type, and the freed pointers would otherwise
  // be released again later.
  unit->name = unit->abbreviation = nullptr;
  Fill(unit, type);
}

void DestroyUserUnit(CUserUnit* unit) {
  if (!unit) return;
  delete[] unit->name;
  delete[] unit->abbreviation;
  delete unit;
}

CUserUnit* DupUserUnit(const CUserUnit* unit) {
  if (!unit) return nullptr;
  // The member copy shares the source's text pointers until the next two lines replace them; each
  // record must own its texts, since each is destroyed separately.
  auto* copy = new CUserUnit(*unit);
  copy->name = unit->name ? CopyText(unit->name) : nullptr;
  copy->abbreviation = unit->abbreviation ? CopyText(unit->abbreviation) : nullptr;
  return copy;
}

CSheetUnit* DupSheetUnit(const CSheetUnit* sheet) { return sheet ? new CSheetUnit(*sheet) : nullptr; }

// A negative kind turns into a large unsigned number and so ends up as millimetres. The result is
// null when memory runs out.
IUnknown* KvdConstructUnit(int kind) { return new (std::nothrow) COrvUnit(static_cast<unsigned>(kind)); }
