// SPDX-License-Identifier: GPL-3.0-or-later
// Colour tables that several readers give their images.
#pragma once

#include "kba/formats/codec_contract.h"
#include "kba/kim.h"

// Gives an image of up to 8 bits per pixel a grey ramp of `entries` levels, full black to full
// white, in its header and its DIB section.
void KimSetGreyRamp(HIMAGE image, int entries);
// Gives a file record the 256 grey levels, full black to full white, as its palette.
void KimSetGreyPalette(tagKimFileRecord& record);
