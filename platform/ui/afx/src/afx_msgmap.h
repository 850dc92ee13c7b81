// SPDX-License-Identifier: GPL-3.0-or-later
// Looking a message up in a class's message map and those of its bases.
#pragma once

#include "platform/ui/afx/afxmsg.h"

namespace kp::afx {

// The first entry for a message, notification code and control or command id, searching
// the most derived class's table first, each table in order; null when there is none.
const AFX_MSGMAP_ENTRY* FindEntry(const AFX_MSGMAP* map, UINT message, UINT code, UINT id);

}  // namespace kp::afx
