// SPDX-License-Identifier: GPL-3.0-or-later
// The smooth output mode of a line: each glyph drawn at four times the resolution into a 1-bit
// mask, whose 4 x 4 blocks give the coverage with which its colour is blended into the 24-bit
// bitmap of the draw context.
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "vexport/model/text_style.h"
#include "vexport/text/par_text.h"
#include "vexport/text/text_line.h"
#include "vexport/view/font_checks.h"
#include "vexport/view/output_device.h"
#include "vexport/view/shape_renderer.h"

namespace vexport {

void CTextLine::DrawCharSmooth(const TextChar& c, uint8_t code, const CTextStyle& style, POINT at, COLORREF colour,
                               const LineDrawParams& params) const {
  const view::ShapeContext* context = params.context;
  if (context == nullptr || context->bitmap == nullptr || context->bits == nullptr) return;
  const view::CScrMapper* mapper = text_->MapperInUse();
  const int32_t height = mapper->absDBtoVWy(c.height);
  const int32_t width = 5 * mapper->absDBtoVWx(c.advance) + 5 + (5 * height + 5) / 10;
  const view::CoverageMask mask(width, 5 * height + 5);
  if (mask.Dc() == nullptr) return;
  // Four times the line's mapper, its origin at the top of the character's cell.
  view::CScrMapper fine;
  fine.CopyScaled(mapper, at.x, at.y - c.height);
  const HFONT font = view::CreateFontNarrow(FontAt(style, fine.absDBtoVWy(c.height), (params.kind & kKindFaceName) != 0));
  const HGDIOBJ old_font = SelectObject(mask.Dc(), font);
  SetTextAlign(mask.Dc(), TA_BASELINE);
  SetBkMode(mask.Dc(), TRANSPARENT);
  SetTextColor(mask.Dc(), RGB(0, 0, 0));
  const char byte = static_cast<char>(code);
  ExtTextOutA(mask.Dc(), 0, fine.absDBtoVWy(c.height), 0, nullptr, &byte, 1, nullptr);
  SelectObject(mask.Dc(), old_font);
  DeleteObject(font);
  if (context->lock) context->lock->LockBuffer();
  view::shpBlendCoverage(context->bitmap, context->bits, mapper->DBtoVWx(at.x) - context->bitmap_origin.x,
                         mapper->DBtoVWy(at.y - c.height) - context->bitmap_origin.y, mask.Header(), mask.Bits(),
                         colour);
  if (context->lock) context->lock->UnlockBuffer();
}

}  // namespace vexport
