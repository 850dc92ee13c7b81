// SPDX-License-Identifier: GPL-3.0-or-later
// A view at 100 % with whole pixels of 254 document units and its corner at a document point,
// so that pointer positions and document points convert exactly.
#pragma once

#include "kba/vector/render/paint.h"

constexpr int kWholePixelUnits = 254;

// Whether the view paused and resumed around the change.
inline bool ShowWholePixels(CPaint::XOrvView* view, POINT corner) {
  const bool paused = view->Command(kViewPause, nullptr) == 0;
  CMapper* mapper = view->Owner()->GetMapper();
  mapper->ZoomSet(100, 1, 1);
  RECT client{};
  mapper->GetClient(&client);
  const RECT moved{corner.x, corner.y, corner.x + (client.right - client.left) * kWholePixelUnits,
                   corner.y + (client.bottom - client.top) * kWholePixelUnits};
  mapper->SetView(&moved);
  return view->Command(kViewResume, nullptr) == 0 && paused;
}
