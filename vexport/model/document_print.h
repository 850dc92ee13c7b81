// SPDX-License-Identifier: GPL-3.0-or-later
// The document's print engine: a range of pages in copies on a printer device context, fitted,
// centred or at a scale within the printer's margins, as colour separations or as poster tiles
// with cut marks, pages that need compositing in 400 x 400 bands; or, in counting mode, only
// the number of sheets, bands or tiles such a job gives.
#pragma once

#include <cstdint>

#include "platform/win/types.h"
#include "vexport/model/face_records.h"

namespace vexport {

class CKWDoc;

constexpr int32_t kPrintSeparations = 0x01;
constexpr int32_t kPrintSelectedOnly = 0x20;
constexpr int32_t kPrintFit = 0x40;
constexpr int32_t kPrintCentre = 0x80;
constexpr int32_t kPrintPoster = 0x800;
constexpr int32_t kPrintOneTile = 0x1000;
constexpr int32_t kPrintCallerJob = 0x2000;
constexpr int32_t kPrintCounting = 0x10000;
constexpr int32_t kPrintCountSheets = 0x20000;
constexpr int32_t kPrintCountTiles = 0x40000;
constexpr int32_t kPrintCrossMarks = 0x100000;

// E_INVALIDARG without document, DC or record, or without output description outside counting
// mode; E_OUTOFMEMORY when the mapper or unit cannot be made; E_NOTIMPL without page drawing;
// else the last page's result (a negative one ends the job).
HRESULT PrintDocument(CKWDoc* document, HDC dc, tagORVRENDERINFO* info, tagORVPRINTRECORD* record,
                      const char* document_name, void (*step)(void*), void* step_data);

}  // namespace vexport
