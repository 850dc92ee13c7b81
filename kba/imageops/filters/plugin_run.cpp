// SPDX-License-Identifier: GPL-3.0-or-later
// Running a plug-in filter: the arguments are checked as a host would, but no filter is ever
// called, since the modules are PE files that this system reads without running.
#include "kba/kpi_plugin.h"

namespace {

bool IsMaskDepth(int bits) { return bits == 1 || bits == 8; }
bool IsSourceDepth(int bits) { return bits == 24 || bits == 48; }

}  // namespace

extern "C" KBA_API HRESULT KPIApplyFilter(KPIPlugInState* state, HWND /*window*/, HIMAGE source, const RECT* rect,
                                          HIMAGE mask, HIMAGE* result, const KPIHostCallbacks* /*callbacks*/) {
  if (result) *result = 0;
  if (!state || !state->module || !source || !rect || !result) return E_INVALIDARG;
  if (!IsSourceDepth(KIMbpp(source)) || (mask && !IsMaskDepth(KIMbpp(mask)))) return E_INVALIDARG;
  // A plug-in module is read, never loaded, so it cannot run: the filter fails.
  return E_FAIL;
}
