// SPDX-License-Identifier: GPL-3.0-or-later
// Dialog units: the base units of a font (its average character width by the 52-letter rule
// and its height) and the template font of a dialog.
#pragma once

#include <string_view>

#include "platform/gdi/text.h"
#include "platform/ui/dialog.h"
#include "platform/win/export.h"
#include "platform/win/types.h"

namespace kp::ui {

struct BaseUnits {
  int x = 0;
  int y = 0;
};

// The font a template with DS_SETFONT names: its point size at the screen's vertical resolution, weight,
// italic and character set. Face substitution ("MS Shell Dlg", "MS Shell Dlg 2") is the text
// layer's. Null on failure.
HFONT CreateTemplateFont(const DialogSpec& spec);

// Base units of a font: the average width of the 52 letters A-Z and a-z, rounded, and the
// cell height. The system font's when `font` is null.
KPLATFORM_API BaseUnits FontBaseUnits(HFONT font);

// The box DrawTextW fills with word-wrapped text (tabs expanded, "&" shown as it stands) in
// `font` at most `max_width` pixels wide.
SIZE MeasureWrappedText(HFONT font, std::wstring_view text, int max_width);

// Dialog units into pixels with the given base units.
RECT MapDialogUnits(const RECT& rect, BaseUnits units);

}  // namespace kp::ui
