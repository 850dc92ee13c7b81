// SPDX-License-Identifier: GPL-3.0-or-later
// The note sub-page of the envelope page: notepaper's placement, colours and shadow, and the
// edges its holes are punched along (kept as the element holds them).
#pragma once

#include "klu/filters/pages/envelope_page.h"

class CEnvelopeFilterPPNote : public CEnvelopeFilterPPDrawn {
 public:
  static constexpr UINT kTemplate = 3132;
  CEnvelopeFilterPPNote();
};
