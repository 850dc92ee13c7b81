// SPDX-License-Identifier: GPL-3.0-or-later
// The two walks that turn a document into transport records over a channel of its core: the
// whole document (page setup, then every page with its guide lines, layers and objects), and
// one page's selected objects behind the master page's structure.
#pragma once

#include "kba/orv_transport.h"

class CKWDoc;
struct IOrvDocument;

// The whole document; the first failed send ends the walk with its failure.
HRESULT KvdExportDocumentWalk(IOrvTransportCore* core, void* channel, IOrvDocument& document, CKWDoc& data);
// The selection's page and its selected objects; E_UNEXPECTED without a selection page.
HRESULT KvdExportPageWalk(IOrvTransportCore* core, void* channel, IOrvDocument& document, CKWDoc& data);
