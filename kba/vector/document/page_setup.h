// SPDX-License-Identifier: GPL-3.0-or-later
// The page setup a new document starts with, and the sheet and page geometry that follow its
// page size and origin.
#pragma once

#include "kba/orv_document.h"

// The setup of a new document with an A4 page: display flags 0x0E51, unit kind 1, white paper,
// margins of 5000, grid steps of 10000, no current layer, 25400 units per inch.
tagORVPAGESETUP KvdDefaultPageSetup();
// The sheet follows the page size (a large sheet for a page beyond the small one), the page is
// centred on it and the sheet origin follows the relative origin.
void KvdApplyPageGeometry(tagORVPAGESETUP& setup);
// The sheet origin from the relative origin, and back.
void KvdOriginFromRelative(tagORVPAGESETUP& setup);
void KvdOriginFromSheet(tagORVPAGESETUP& setup);
