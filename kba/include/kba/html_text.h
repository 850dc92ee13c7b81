// SPDX-License-Identifier: GPL-3.0-or-later
// Short texts with a tiny HTML-like markup drawn into a device context: <b>, <i>, <h>
// (red), <alb> (automatic line breaks at spaces), <a href="..."> links, <br /> and line
// feeds; &lt; &gt; &amp; and &quot; stand for their characters. Links can be hit-tested
// afterwards through the handle that drawing hands back.
#pragma once

#include "kba/export.h"
#include "platform/win/types.h"

namespace Kba {

// Draws the text with the font selected in `dc`, its top-left (or the alignment point of
// the DC's text alignment) at x, y. `max_width` -1 means no limit; lines wider than the
// limit wrap inside <alb> or end in "...". 1 on success (also for an empty text), 0 on
// failure. `height` receives the height of all lines; `hit_test` a new hit-test handle
// (free it with HtmlFreeHitTestHandle). Both are zeroed first.
KBA_API int HtmlTextOut(HDC dc, int x, int y, const wchar_t* text, int max_width, int* height, void** hit_test);

// The address of the link drawn last whose rectangle contains the point, or null. The
// text belongs to the handle.
KBA_API const wchar_t* HtmlHitTestUrl(void* hit_test, POINT point);

// Releases the links of the handle and frees it; null is ignored.
KBA_API void HtmlFreeHitTestHandle(void* hit_test);

}  // namespace Kba
