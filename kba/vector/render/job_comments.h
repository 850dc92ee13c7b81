// SPDX-License-Identifier: GPL-3.0-or-later
// The job comments sent ahead of a page drawn for a PostScript printer.
#pragma once

#include "platform/gdi/dc.h"

// Three comment lines through the printer's pass-through escape, one escape each: the exporting
// program, the rights notice and a short tag. Then pixel (0, 0) is set to white. A device
// without the pass-through gets only the pixel.
void WritePSJobComments(HDC hdc);
