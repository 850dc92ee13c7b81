// SPDX-License-Identifier: GPL-3.0-or-later
// DIALOG and DIALOGEX statements, both compiled into the DLGTEMPLATEEX layout (version 1,
// signature 0xFFFF) that DialogBoxIndirectParamW reads:
//   <id> DIALOG[EX] x, y, cx, cy [, help id]
//   STYLE, EXSTYLE, CAPTION "text", FONT size, "face" [, weight [, italic [, charset]]],
//   CLASS "name" | number, MENU id, LANGUAGE, CHARACTERISTICS, VERSION
//   BEGIN controls END
// Without STYLE a dialog has WS_POPUP | WS_BORDER | WS_SYSMENU; CAPTION adds WS_CAPTION and
// FONT adds DS_SETFONT. Controls always have WS_CHILD | WS_VISIBLE:
//   CONTROL text, id, class, style, x, y, cx, cy [, exstyle [, help id]]
//   PUSHBUTTON, DEFPUSHBUTTON, CHECKBOX, AUTOCHECKBOX, RADIOBUTTON, AUTORADIOBUTTON, GROUPBOX,
//   LTEXT, CTEXT, RTEXT: text, id, x, y, cx, cy [, style [, exstyle [, help id]]]
//   EDITTEXT, LISTBOX, SCROLLBAR, COMBOBOX: id, x, y, cx, cy [, style [, exstyle [, help id]]]
//   ICON name, id, x, y [, cx, cy [, style [, exstyle [, help id]]]]
// The style of the short forms is added to the form's own (NOT removes from it); a control
// may end with a raw data block, its creation data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "tools/rc/script_reader.h"

namespace rc {

struct CompiledDialog {
  std::vector<std::byte> bytes;
  std::optional<uint16_t> language;  // from a LANGUAGE statement among the dialog's options
};

// Reads from the dimensions to END; `start` is where the statement began.
CompiledDialog CompileDialog(ScriptReader& reader, bool extended, const SourcePlace& start);

}  // namespace rc
