// SPDX-License-Identifier: GPL-3.0-or-later
// What a page engine view, a printed page and an exported page draw under and over the objects:
// the page background (white window, page shadow, paper, page border, the area outside the
// sheet), the line grid, the dot grid and the guide lines. Rectangles and areas are in document
// units unless they are named pixels.
#pragma once

#include <cstdint>

#include "kba/node_server.h"
#include "kba/orv_document.h"
#include "platform/gdi/dc.h"

struct IOrvMapper;
struct tagDEVICETYPE;
class CKWDoc;

// The colour of the area outside the sheet on a window, and of the grid's lines and dots.
constexpr COLORREF kOutsideSheetColour = 0x00C0FFFF;
constexpr COLORREF kGridLineColour = 0x00E0E0E0;
constexpr COLORREF kGridDotColour = 0x00C0C0C0;

// A window (output kind 1) is filled white first and gets the line grid (draw-state bit 0x400)
// and, with a sheet rectangle, the pale area outside the sheet and the sheet's border; every
// device gets the page frame (0x10): shadow, paper in the device's colour model and border.
void DrawPageBackground(HDC dc, IOrvMapper* mapper, const tagDEVICETYPE* device, uint32_t draw_state,
                        CKWDoc* document, const RECT* client, const RECT* page, const RECT* sheet);
// A pixel of kGridDotColour at every dot step's grid point of the area, the grid through the
// mapper's origin; nothing when the dots would come closer than 4 pixels.
void DrawDotGrid(const tagORVGRIDDATA* grid, HDC dc, IOrvMapper* mapper, const RECT* area);
// Thin lines of kGridLineColour at every line step's grid line across the area; nothing when
// the lines would come closer than 4 pixels.
void DrawLineGrid(const tagORVGRIDDATA* grid, HDC dc, IOrvMapper* mapper, const RECT* area);
// The guide lines of a page proper (nothing for the master page or a missing page), and the
// document's, which are the master page's, drawn highlighted. Both draw in R2_NOTXORPEN, so a
// second drawing takes them away again.
void DrawPageGuideLines(CStdServer* pages, int page, HDC dc, IOrvMapper* mapper, const RECT* area);
void DrawDocumentGuideLines(CStdServer* pages, HDC dc, IOrvMapper* mapper, const RECT* area);
// One guide line of an existing page (the master page included), in R2_NOTXORPEN; `mode` 1
// draws it as a document guide line.
void DrawSingleGuideLine(CStdServer* pages, int page, CStdNode* line, HDC dc, IOrvMapper* mapper, const RECT* area,
                         int mode);
