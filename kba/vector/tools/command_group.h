// SPDX-License-Identifier: GPL-3.0-or-later
// One command group of a UI manager, found once, for the tools that pass values to its
// commands, query them, read their check states and fire them. A manager without the group
// answers nothing: passing, querying and firing do nothing, a check state reads as clear.
#pragma once

#include <cstdint>

#include "kba/orv_unknown.h"
#include "kba/vector/engine/ui_manager.h"

class CommandGroup {
 public:
  // The group `id` of `manager` (which may be null); holds a reference of the manager.
  CommandGroup(IOrvUIManager* manager, const GUID& id);
  // The document command group of the document's UI manager.
  static CommandGroup OfDocument(IOrvDocument* document);
  // The dialog-data group of the process's UI manager.
  static CommandGroup DialogData();
  // The view command group of the view's own UI manager (made when the view has none yet).
  static CommandGroup OfView(IOrvView* view);

  bool Found() const { return index_ >= 0; }
  IOrvUIManager* Manager() const { return manager_.get(); }
  uint32_t Index() const { return static_cast<uint32_t>(index_); }
  // True when a command event's manager and group index name this group.
  bool Is(const IOrvUIManager* manager, uint32_t group) const {
    return Found() && manager == manager_.get() && group == Index();
  }

  // Hands the command's control a value, with a refresh.
  void Pass(uint32_t command, intptr_t value) const;
  // The value the command's control writes into a `T` (the initial value when it writes none).
  template <typename T>
  T Query(uint32_t command, T initial = T{}) const {
    if (Found()) manager_->Query(Index(), command, reinterpret_cast<intptr_t>(&initial));
    return initial;
  }
  // Bit 1 of the command's state.
  bool Checked(uint32_t command) const;
  // The command's state word (0 when the group is missing).
  uint32_t State(uint32_t command) const;
  void SetState(uint32_t command, uint32_t state, bool notify) const;
  void SetBits(uint32_t command, uint32_t bits, bool on, bool notify) const;
  HRESULT Fire(uint32_t command) const;

 private:
  COrvSmartPtr<IOrvUIManager> manager_;
  int32_t index_ = -1;
};
