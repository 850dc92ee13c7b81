// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/plugins/module_controls.h"

namespace vexport {
namespace {

// Keeps one counted reference for each of two process-wide controls; the setters and the final
// release go through the same swap.
IUnknown* g_status = nullptr;
IUnknown* g_progress = nullptr;

void Replace(IUnknown** held, IUnknown* control) {
  // Taking the new reference first keeps the object alive when the control already held is set
  // again.
  if (control) control->AddRef();
  IUnknown* old = *held;
  *held = control;
  if (old) old->Release();
}

}  // namespace

void SetModuleStatusCtrl(IUnknown* control) { Replace(&g_status, control); }
void SetModuleProgressCtrl(IUnknown* control) { Replace(&g_progress, control); }
IUnknown* ModuleStatusCtrl() { return g_status; }
IUnknown* ModuleProgressCtrl() { return g_progress; }

IUnknown* TakeModuleProgressCtrl() {
  IUnknown* taken = g_progress;
  g_progress = nullptr;
  return taken;
}

void ReleaseModuleControls() {
  Replace(&g_status, nullptr);
  Replace(&g_progress, nullptr);
}

}  // namespace vexport
