// SPDX-License-Identifier: GPL-3.0-or-later
// Units of measure of the page engine. Lengths are kept in document units of 1/25400 inch;
// the user sees millimetres, centimetres, inches, points, picas or pixels. `CUserUnit` is a
// document's unit as a plain record, `COrvUnit` converts between document units and one unit
// and proposes ruler and edit steps, and the unit manager holds the six units and evaluates
// typed expressions with units ("10mm+1in").
#pragma once

#include <cstdint>

#include "platform/com/guid.h"
#include "platform/com/unknown.h"
#include "platform/win/types.h"

DEFINE_GUID(IID_IOrvUnit, 0xC5AFE463, 0x5203, 0x11D2, 0x99, 0x7E, 0x00, 0x4F, 0x49, 0x03, 0xAB, 0x62);
DEFINE_GUID(IID_IOrvUnitManager, 0xC5AFE465, 0x5203, 0x11D2, 0x99, 0x7E, 0x00, 0x4F, 0x49, 0x03, 0xAB, 0x62);
DEFINE_GUID(CLSID_OrvUnitManager, 0x83D40FBE, 0x18B7, 0x11D2, 0x9F, 0xDB, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60);

constexpr int32_t kDocumentUnitsPerInch = 25400;
// ToUnits and FromUnits: the first value is a y value; the values alternate x and y.
constexpr unsigned kUnitsFirstIsY = 0x10;
constexpr unsigned kUnitsAlternate = 0x20;

struct CUserUnit {
  uint32_t type;
  char* name;
  char* abbreviation;
  uint32_t numerator;    // one unit is numerator / denominator inch
  uint32_t denominator;
  uint32_t class_code;   // 1 metric, 2 imperial and pixels
};

struct CSheetUnit {
  uint32_t resolution;  // document units per inch
  uint32_t reserved;
  int32_t width;
  int32_t height;
  RECT page;
};

// Document units of a product of user units, toward zero; a product within 1e-9 of a whole
// number is that number: the typed decimal it came from was meant so, though its binary form may
// fall just short.
int32_t WholeUnits(double value);

CUserUnit* CreateUserUnit(unsigned type);
void ModifyUserUnit(CUserUnit* unit, unsigned type);
void DestroyUserUnit(CUserUnit* unit);
CUserUnit* DupUserUnit(const CUserUnit* unit);
CSheetUnit* DupSheetUnit(const CSheetUnit* sheet);

struct IOrvUnit : IUnknown {
  virtual HRESULT GetId(GUID* id) = 0;
  virtual HRESULT GetName(const char** name) = 0;
  virtual HRESULT GetAbbreviation(const char** abbreviation) = 0;
  // Document units to unit values, less the origin's x or y (as the flags choose) when given.
  virtual HRESULT ToUnits(const int* source, double* target, unsigned count, const POINT* origin,
                          unsigned flags) = 0;
  // Unit values to document units (toward zero, after a value within 1e-9 of a whole number of
  // document units is taken as that number), plus the origin's coordinate when given.
  virtual HRESULT FromUnits(const double* source, int* target, unsigned count, const POINT* origin,
                            unsigned flags) = 0;
  virtual HRESULT GetRulerSteps(double size, double* step, int* first, int* second, int* third) = 0;
  virtual HRESULT IsImperial(int* imperial) = 0;
  virtual HRESULT Unimplemented() = 0;
  virtual HRESULT GetEditStep(int kind, float* step, int* decimals) = 0;
};

struct __UNITPOSITION;
using UNITPOSITION = __UNITPOSITION*;

struct IOrvUnitManager : IUnknown {
  virtual HRESULT Init() = 0;
  virtual HRESULT FindUnit(const GUID* id, IOrvUnit** unit) = 0;
  virtual HRESULT GetDefaultUnit(GUID* id) = 0;
  virtual HRESULT SetDefaultUnit(const GUID* id) = 0;
  virtual HRESULT GetFirst(UNITPOSITION* position, GUID* id, IOrvUnit** unit) = 0;
  virtual HRESULT GetNext(UNITPOSITION* position, GUID* id, IOrvUnit** unit) = 0;
  // The expression's value in the target unit (numbers followed by a unit's abbreviation are
  // converted into it; without a target none is), with `count` named values: S_OK, E_FAIL for a
  // bad expression (the result 0), E_INVALIDARG for a null text or result.
  virtual HRESULT Evaluate(const char* text, IOrvUnit* target, double* result, const char* const* names,
                           const double* values, unsigned count) = 0;
};

// For the table of built-in classes: a unit of the kind (1 to 6; others give millimetres) and
// the unit manager, each with no reference.
IUnknown* KvdConstructUnit(int kind);
IUnknown* KvdConstructUnitManager(int kind);
