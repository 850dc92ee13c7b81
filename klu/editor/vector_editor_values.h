// SPDX-License-Identifier: GPL-3.0-or-later
// What the vector editor's value objects for the page engine share: the identity of a control
// of UI items, answered by every such object the same way.
#pragma once

#include "kba/orv_ui_manager.h"

namespace vector_editor_values {

// The interface id of a control of UI items.
inline constexpr GUID kControlInterface = {0x2DBFB321, 0x94F6, 0x11D2, {0xAC, 0xDC, 0x00, 0x4F, 0x4E, 0x01, 0xA5, 0x2F}};

// IUnknown and the control interface give the object itself after AddRef; anything else
// E_NOINTERFACE with a null result.
HRESULT QueryControl(IOrvUICtrlObject* object, REFIID iid, void** out);

}  // namespace vector_editor_values
