// SPDX-License-Identifier: GPL-3.0-or-later
// A wizard of the real-window programs that runs its own steps (see scripted_modal.h), driven
// through the X server as a user drives it: its Next is pressed again only while the page it
// was pressed on still shows, since a second Next would skip the page after it.
#pragma once

#include <functional>
#include <string>

#include "klu/tests/scripted_modal.h"
#include "platform/ui/afx/afxsheet.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

// Moves the pointer to `p` and clicks its first button through the X server.
inline bool ClickOnScreen(POINT p) {
  std::string ignored;
  return OutputOf({"xdotool", "mousemove", std::to_string(p.x), std::to_string(p.y), "click", "1"}, ignored);
}

template <class Sheet>
class ScriptedWizard : public ScriptedModal<Sheet> {
 public:
  using ScriptedModal<Sheet>::ScriptedModal;

 protected:
  bool On(CPropertyPage* page) { return this->GetActivePage() == page; }
  // Next, unless the page it was pressed on has been left.
  std::function<void()> NextFrom(CPropertyPage* page) {
    return [this, page] {
      if (On(page)) ClickOnScreen(CentreOf(::GetDlgItem(this->m_hWnd, ID_WIZNEXT)));
    };
  }
};
