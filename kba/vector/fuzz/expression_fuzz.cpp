// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary text to the expression evaluator, with a caller table of a constant and a
// unit: it must answer 1 with a finite value, or 0 with the value 0, and never read past the
// text or nest without bound.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "kba/vector/util/expression.h"

namespace {

int Constant(double*, int*, const char*, double* result, const orvKWItem*, void*, const char*) {
  *result = 2.5;
  return 1;
}

int Unit(double* value, int* replace, const char*, double*, const orvKWItem*, void*, const char*) {
  *value *= 10;
  *replace = 1;
  return 0;
}

const orvKWItem kUnits[] = {{"cm", Unit, nullptr}, {nullptr, nullptr, nullptr}};
const orvKWItem kNames[] = {{"k", Constant, nullptr}, {nullptr, nullptr, kUnits}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  double value = -1;
  const int ok = orvCalculate(text.c_str(), &value, kNames, nullptr);
  if (ok ? !std::isfinite(value) : value != 0) std::abort();
  return 0;
}
