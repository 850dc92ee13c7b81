// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/controls/src/control_classes_b.h"

#include "platform/ui/controls/src/edit_control.h"
#include "platform/ui/controls/src/listbox_control.h"
#include "platform/ui/controls/src/rich_edit_control.h"
#include "platform/ui/controls/src/tooltip_control.h"
#include "platform/ui/edit.h"
#include "platform/ui/listbox.h"
#include "platform/ui/tooltip.h"

namespace kp::ui {

bool RegisterEditListTooltipClasses() {
  return RegisterControlClass(WC_EDITW, CS_DBLCLKS, EditWindowProc) &&
         RegisterControlClass(WC_LISTBOXW, CS_DBLCLKS, ListBoxWindowProc) &&
         RegisterControlClass(TOOLTIPS_CLASSW, CS_DBLCLKS | CS_SAVEBITS, TooltipWindowProc) && RegisterRichEditClass();
}

}  // namespace kp::ui
