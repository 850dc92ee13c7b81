// SPDX-License-Identifier: GPL-3.0-or-later
// What the dialog manager keeps for each dialog beside its window bytes: the font and its
// base units, the default button, the saved focus and the modal state.
#pragma once

#include <memory>

#include "platform/ui/dialog/src/dialog_units.h"
#include "platform/win/types.h"

namespace kp::ui {

struct DialogState {
  DialogState() = default;
  DialogState(const DialogState&) = delete;
  DialogState& operator=(const DialogState&) = delete;
  ~DialogState();

  // The font WM_GETFONT answers, and the template font the dialog made and deletes.
  HFONT font = nullptr;
  HFONT owned_font = nullptr;
  BaseUnits units;
  // The id DM_GETDEFID answers; 0: none.
  WORD default_id = 0;
  HWND saved_focus = nullptr;
  bool ended = false;
  INT_PTR result = 0;
  // The owner a modal dialog disabled, until it is enabled again.
  HWND disabled_owner = nullptr;
};

// The state of a dialog made by the dialog functions; null for any other window.
std::shared_ptr<DialogState> FindDialogState(HWND dialog);
void AttachDialogState(HWND dialog, std::shared_ptr<DialogState> state);
// Forgets the state; the font the dialog made goes with the last reference.
void DetachDialogState(HWND dialog);

}  // namespace kp::ui
