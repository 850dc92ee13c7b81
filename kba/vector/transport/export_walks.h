// SPDX-License-Identifier: GPL-3.0-or-later
// The two walks that turn a document into transport records over a channel of its core: the
// whole document (a preview image of page 1, the page setup, the palettes, the stored zoom
// states, then every page with its guide lines, layers and objects), and one page's selected
// objects behind the master page's structure.
#pragma once

#include "kba/orv_transport.h"

class CKWDoc;
struct IOrvDocument;

// The whole document; the first failed send ends the walk with its failure.
HRESULT KvdExportDocumentWalk(IOrvTransportCore* core, void* channel, IOrvDocument& document, CKWDoc& data);
// The selection's page and its selected objects, after the preview image when `preview`;
// E_UNEXPECTED without a selection page.
HRESULT KvdExportPageWalk(IOrvTransportCore* core, void* channel, IOrvDocument& document, CKWDoc& data,
                          bool preview);
