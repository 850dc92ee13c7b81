// SPDX-License-Identifier: GPL-3.0-or-later
// A postcard template: its name, its kind and the rectangles of its photo elements as
// fractions of the card.
#pragma once

#include <string>
#include <vector>

// Kinds of a template.
constexpr int kPostcardCompact = 0;
constexpr int kPostcardLoose = 1;
// The longest template name kept.
constexpr size_t kPostcardNameLength = 259;

// One photo element: left and right fractions of the card's width, top and bottom of its
// height (0 the first pixel, 1 the far border), kept in this order.
struct PostcardRect {
  double top = 0, left = 0, right = 0, bottom = 0;
};

struct PostcardTemplate {
  std::wstring name;
  int kind = kPostcardCompact;
  std::vector<PostcardRect> rects;
};
