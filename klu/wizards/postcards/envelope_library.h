// SPDX-License-Identifier: GPL-3.0-or-later
// The postcards' envelopes: the categories and previews of the envelope library (shared with
// the envelope filter), at most 255 categories listed, and an envelope picture loaded with its
// mask.
#pragma once

#include <string>

#include "kba/kim.h"
#include "klu/filters/envelope_categories.h"

// The most category folders the postcards page lists.
constexpr size_t kMostEnvelopeCategories = 255;

// The envelope of a preview loaded in full with its mask: its own transparency, else one made
// from its grey levels (then an image of 8 bits or fewer becomes its 8-bit grey form). 0 when
// the file is missing or cannot be loaded.
HIMAGE LoadEnvelopeImage(const std::wstring& previewPath);
