// SPDX-License-Identifier: GPL-3.0-or-later
// The display units of the print publisher's pages and dialogs: lengths are stored in
// micrometres and shown in millimetres (units 0) or inches (units 1), with the step and the
// display format of the unit's fields.
#pragma once

#include <string>

struct PublishUnit {
  int factor;  // micrometres per unit: 1000 or 25400
  float step;  // 1 millimetre or 0.1 inch
  std::wstring format;  // "%3.2f mm" or "%3.3f in", the unit's name from the language texts
};

PublishUnit PublishUnitOf(int units);
// The stored micrometres of a shown value: value x factor + 0.5, truncated.
int ToMicrometres(float value, const PublishUnit& unit);
float FromMicrometres(int micrometres, const PublishUnit& unit);
