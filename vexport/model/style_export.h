// SPDX-License-Identifier: GPL-3.0-or-later
// Pen, fill and shadow styles sent as style transport records through the support library's
// style packers: each answers the id the receiving side gave the style, or -1 when nothing was
// sent (no style, or one that draws nothing).
#pragma once

#include <cstdint>

#include "platform/com/unknown.h"
#include "vexport/model/styles.h"

namespace vexport {

// The roles of a fill record.
constexpr uint32_t kFillRoleObject = 10;
constexpr uint32_t kFillRoleTransparency = 11;

// `side` receives the records; `style_map` is the running export's, handed on untouched.
int32_t FillToTransport(IUnknown* side, void* style_map, const CFillStyle* fill, uint32_t role);
int32_t PenToTransport(IUnknown* side, void* style_map, const CPenStyle* pen);
int32_t ShadowToTransport(IUnknown* side, void* style_map, const CShadowStyle* shadow);
// The transport code of a pen's line end, -1 for none.
int32_t ArrowEndTransportCode(int32_t line_end);

}  // namespace vexport
