// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/dialog/src/dialog_state.h"

#include <mutex>
#include <unordered_map>
#include <utility>

#include "platform/gdi/objects.h"

namespace kp::ui {

namespace {

struct StateTable {
  std::mutex lock;
  std::unordered_map<HWND, std::shared_ptr<DialogState>> states;
};

StateTable& Table() {
  static StateTable table;
  return table;
}

}  // namespace

DialogState::~DialogState() {
  if (owned_font) DeleteObject(owned_font);
}

std::shared_ptr<DialogState> FindDialogState(HWND dialog) {
  StateTable& table = Table();
  const std::lock_guard guard(table.lock);
  const auto found = table.states.find(dialog);
  return found == table.states.end() ? nullptr : found->second;
}

void AttachDialogState(HWND dialog, std::shared_ptr<DialogState> state) {
  StateTable& table = Table();
  const std::lock_guard guard(table.lock);
  table.states[dialog] = std::move(state);
}

void DetachDialogState(HWND dialog) {
  std::shared_ptr<DialogState> state;  // released outside the lock
  StateTable& table = Table();
  const std::lock_guard guard(table.lock);
  const auto found = table.states.find(dialog);
  if (found == table.states.end()) return;
  state = std::move(found->second);
  table.states.erase(found);
}

}  // namespace kp::ui
