// SPDX-License-Identifier: GPL-3.0-or-later
// The slide show's captions: the header and footer templates filled with the shown photo's
// information, its position and the number of photos, as plain text for the two caption bars.
#pragma once

#include "kba/folder_items.h"
#include "klu/viewer/slide_show_bar.h"
#include "klu/viewer/slide_show_settings.h"

// The capacity of each caption, in characters with its terminator.
constexpr size_t kSlideShowCaptionCapacity = 4096;

// Fills the header bar from szHeader and the footer bar from szFooter for the item at the
// one-based position among count photos. Besides the item's own keywords the templates know
// II and IMGNR (the position) and IC (the count). Without an item nothing changes and the
// answer is FALSE.
BOOL FillSlideShowCaptions(IKdaItem* item, const SlideShowSettings& settings, int position, int count,
                           CKluSlideShowBar& header, CKluSlideShowBar& footer);
