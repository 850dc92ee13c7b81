// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/publisher/publish_units.h"

#include "klu/shell/shell_helpers.h"

namespace {

// Converts lengths between stored micrometres and the shown unit.
constexpr unsigned kInchText = 31629;
constexpr unsigned kMillimetreText = 31633;

}  // namespace

PublishUnit PublishUnitOf(int units) {
  // Units other than 1 give millimetres.
  if (units == 1) return {25400, 0.1f, L"%3.3f " + LoadText(kInchText)};
  return {1000, 1.0f, L"%3.2f " + LoadText(kMillimetreText)};
}

int ToMicrometres(float value, const PublishUnit& unit) {
  // The half makes up for float error: 0.7 inch gives 17779.9997, which would be cut to 17779
  // instead of 17780.
  return static_cast<int>(static_cast<double>(value) * unit.factor + 0.5);
}

float FromMicrometres(int micrometres, const PublishUnit& unit) {
  return static_cast<float>(static_cast<double>(micrometres) / unit.factor);
}
