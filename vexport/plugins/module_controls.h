// SPDX-License-Identifier: GPL-3.0-or-later
// The process-wide status and progress controls that the document's control interface
// installs: one of each for all documents of the process, empty when the pack is loaded and
// released when it is unloaded.
#pragma once

#include "platform/com/unknown.h"

namespace vexport {

// Each setter releases the control it held and keeps the new one (null: none) with a reference.
void SetModuleStatusCtrl(IUnknown* control);
void SetModuleProgressCtrl(IUnknown* control);
// The controls held, without a reference; null when none is.
IUnknown* ModuleStatusCtrl();
IUnknown* ModuleProgressCtrl();
// Hands the progress control held, with its reference, to the caller and holds none.
IUnknown* TakeModuleProgressCtrl();
// Releases both controls: what the pack does when it is unloaded.
void ReleaseModuleControls();

}  // namespace vexport
