// SPDX-License-Identifier: GPL-3.0-or-later
// The UI manager's making and the engine's own ways of reading and writing its items' values
// (the interfaces are public: the host registers its groups and controls through them).
#pragma once

#include <cstdint>

#include "kba/orv_document.h"
#include "kba/orv_ui_manager.h"
#include "kba/orv_view.h"

// A new manager with no reference, for the table of built-in classes.
IUnknown* KvdConstructUIManager(int kind);
// The dialog-data item's value as its control tells it; 0 without one or off its thread.
int64_t KvdGetDialogData(uint32_t item);
// An item's present value: its control writes it to `value` (Query with the address).
HRESULT KvdGetControlValue(IOrvUIManager* manager, uint32_t group, uint32_t item, void* value);
// Hands an item's control a new value to show (Invoke with its address), notified when asked.
HRESULT KvdSetControlValue(IOrvUIManager* manager, uint32_t group, uint32_t item, const void* value, int notify);
