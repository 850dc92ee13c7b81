// SPDX-License-Identifier: GPL-3.0-or-later
// The unit manager: the six units in type order, the default unit, and typed expressions in
// which a number followed by a unit's abbreviation is converted into the target unit.
#include <cctype>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "kba/orv_unknown.h"
#include "kba/vector/model/units.h"
#include "kba/vector/util/expression.h"
#include "platform/com/hresult.h"

namespace {

// Owns the unit objects, finds them by GUID or position, and evaluates text in which numbers may
// carry units and names may stand for values. `Init` builds the units and a parallel list of
// lower-case abbreviations, and must run before a lookup or conversion can find a unit. `Evaluate`
// turns the abbreviations and the caller's names into keyword tables for the calculator, whose
// callbacks `ConvertUnit` and `NamedValue` find their data through the `Evaluation` passed as the
// user pointer.
constexpr int kUnitCount = 6;
constexpr GUID kMillimetreId = {0x83D40FBF, 0x18B7, 0x11D2, {0x9F, 0xDB, 0x00, 0x00, 0x44, 0x05, 0x0E, 0x60}};

std::string Lower(const char* text) {
  std::string lower(text ? text : "");
  // tolower needs a value in the unsigned char range; passing another negative value than EOF is
  // undefined behaviour.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// What one evaluation's name functions need.
struct Evaluation {
  const std::vector<IOrvUnit*>* units;
  const std::vector<std::string>* abbreviations;
  IOrvUnit* target;
  // Parallel to `values`, as `units` is to `abbreviations`.
  const std::vector<std::string>* names;
  const double* values;
};

// A number before a unit's abbreviation: into whole document units, then into the target unit.
int ConvertUnit(double* value, int* replace, const char*, double*, const orvKWItem*, void* user, const char* name) {
  const auto& evaluation = *static_cast<const Evaluation*>(user);
  // Without a target the number stays unconverted.
  if (!evaluation.target) return 0;
  for (size_t i = 0; i < evaluation.units->size(); ++i) {
    if ((*evaluation.abbreviations)[i] != name) continue;
    int document = 0;
    (*evaluation.units)[i]->FromUnits(value, &document, 1, nullptr, 0);
    evaluation.target->ToUnits(&document, value, 1, nullptr, 0);
    *replace = 1;
    return 0;
  }
  return 0;
}

int NamedValue(double*, int*, const char*, double* result, const orvKWItem*, void* user, const char* name) {
  const auto& evaluation = *static_cast<const Evaluation*>(user);
  for (size_t i = 0; i < evaluation.names->size(); ++i) {
    // The first match wins when a name occurs twice; its value goes to `*result`, not to `*value`.
    if ((*evaluation.names)[i] != name) continue;
    *result = evaluation.values[i];
    return 1;
  }
  return 0;
}

class COrvUnitManager final : public COrvUnknown<IOrvUnitManager, IID_IOrvUnitManager> {
 public:
  ~COrvUnitManager() override { Clear(); }

  HRESULT Init() override {
    // Makes a repeated `Init` start empty rather than hold the units twice.
    Clear();
    for (int kind = 1; kind <= kUnitCount; ++kind) {
      IUnknown* made = KvdConstructUnit(kind);
      void* unit = nullptr;
      // A failure here leaves the units made so far in place; the next `Init` or the destructor
      // releases them.
      if (!made || FAILED(made->QueryInterface(IID_IOrvUnit, &unit))) return E_OUTOFMEMORY;
      units_.push_back(static_cast<IOrvUnit*>(unit));
      const char* abbreviation = nullptr;
      units_.back()->GetAbbreviation(&abbreviation);
      abbreviations_.push_back(Lower(abbreviation));
    }
    return S_OK;
  }

  HRESULT FindUnit(const GUID* id, IOrvUnit** unit) override {
    if (!unit || !id) return E_INVALIDARG;
    for (IOrvUnit* candidate : units_) {
      GUID own{};
      candidate->GetId(&own);
      if (!IsEqualGUID(own, *id)) continue;
      // This reference is the caller's to release, whereas `GetNext` hands out the manager's
      // pointer without adding one.
      candidate->AddRef();
      *unit = candidate;
      return S_OK;
    }
    *unit = nullptr;
    return E_FAIL;
  }
  HRESULT GetDefaultUnit(GUID* id) override {
    if (!id) return E_INVALIDARG;
    *id = default_unit_;
    return S_OK;
  }
  HRESULT SetDefaultUnit(const GUID* id) override {
    if (!id) return E_INVALIDARG;
    // The id is stored without checking that a unit carries it.
    default_unit_ = *id;
    return S_OK;
  }
  HRESULT GetFirst(UNITPOSITION* position, GUID* id, IOrvUnit** unit) override {
    if (!position) return E_INVALIDARG;
    *position = nullptr;
    return GetNext(position, id, unit);
  }
  // The position counts the units handed out so far.
  HRESULT GetNext(UNITPOSITION* position, GUID* id, IOrvUnit** unit) override {
    if (!position) return E_INVALIDARG;
    const auto at = reinterpret_cast<uintptr_t>(*position);
    // At the end the position and both outputs stay as they were.
    if (at >= units_.size()) return S_FALSE;
    if (id) units_[at]->GetId(id);
    if (unit) *unit = units_[at];
    *position = reinterpret_cast<UNITPOSITION>(at + 1);
    return S_OK;
  }

  HRESULT Evaluate(const char* text, IOrvUnit* target, double* result, const char* const* names, const double* values,
                   unsigned count) override {
    if (!text || !result || (count && (!names || !values))) return E_INVALIDARG;
    try {
      std::vector<std::string> lowered;
      for (unsigned i = 0; i < count; ++i) lowered.push_back(Lower(names[i]));
      std::vector<orvKWItem> named;
      // The table keeps pointers into these strings, so `lowered` must be complete first: growing
      // it could move them. `named` likewise must be filled before its address is stored below.
      for (const std::string& name : lowered) named.push_back({name.c_str(), NamedValue, nullptr});
      named.push_back({nullptr, nullptr, nullptr});
      std::vector<orvKWItem> table;
      for (const std::string& abbreviation : abbreviations_) table.push_back({abbreviation.c_str(), ConvertUnit, nullptr});
      // The end entry of the unit table carries the list of names, which has an all-null entry as
      // its own end.
      table.push_back({nullptr, nullptr, named.data()});
      Evaluation evaluation{&units_, &abbreviations_, target, &lowered, values};
      return orvCalculate(text, result, table.data(), &evaluation) ? S_OK : E_FAIL;
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
  }

 private:
  void Clear() {
    for (IOrvUnit* unit : units_) unit->Release();
    units_.clear();
    abbreviations_.clear();
  }

  std::vector<IOrvUnit*> units_;  // in type order, one reference each
  std::vector<std::string> abbreviations_;
  GUID default_unit_ = kMillimetreId;
};

}  // namespace

// The object is returned without a reference being added, and holds no units until `Init` runs;
// null means that memory ran out.
IUnknown* KvdConstructUnitManager(int) { return new (std::nothrow) COrvUnitManager; }
