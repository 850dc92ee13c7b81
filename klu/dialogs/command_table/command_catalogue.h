// SPDX-License-Identifier: GPL-3.0-or-later
// The commands that the command table holds, in table order, and the default hot keys in
// priority order.
#pragma once

#include <cstdint>
#include <span>

struct CommandDefinition {
  int32_t id;
  const wchar_t* name;
  int32_t image;   // -1 for none
  uint32_t flags;  // contexts, or the placeholder bit
};

struct DefaultHotkey {
  uint64_t key;    // virtual-key code
  uint32_t flags;  // modifiers, contexts, fixed
  int32_t command;
};

std::span<const CommandDefinition> CommandCatalogue();
std::span<const DefaultHotkey> DefaultHotkeys();
