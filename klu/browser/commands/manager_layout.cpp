// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/commands/manager_layout.h"

namespace {

// Pairs a command with its split mode or its panel type, depending on the table it stands in.
struct LayoutCommand {
  UINT command;
  int value;
};
constexpr LayoutCommand kSplitCommands[] = {{10507, 0}, {10505, 1}, {10508, 2}};
constexpr LayoutCommand kPanelCommands[] = {{10529, 2}, {10537, 3}, {10536, 4}, {10520, 7}};

// Searches the table in order, with -1 as the miss; no table value is negative, so 0 stays a real
// answer, as for 10507.
template <size_t N>
int ValueOf(const LayoutCommand (&table)[N], UINT command) {
  for (const LayoutCommand& entry : table) {
    if (entry.command == command) return entry.value;
  }
  return -1;
}

// Borrowed, not owned: whoever registers has to set null before it goes away.
IManagerLayoutState* g_state = nullptr;

}  // namespace

int SplitModeOfCommand(UINT command) { return ValueOf(kSplitCommands, command); }

int PanelTypeOfCommand(UINT command) { return ValueOf(kPanelCommands, command); }

void SetManagerLayoutState(IManagerLayoutState* state) { g_state = state; }

IManagerLayoutState* GetManagerLayoutState() { return g_state; }
