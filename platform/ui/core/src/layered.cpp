// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/layered.h"

#include "platform/com/hresult.h"
#include "platform/ui/core/src/window.h"
#include "platform/ui/styles.h"
#include "platform/ui/window_host.h"
#include "platform/win/errors.h"

namespace {

using kp::ui::Window;

// A layered top-level window (lock held); null with the error set otherwise.
Window* LayeredTopLevel(HWND hwnd) {
  Window* const window = kp::ui::CheckedWindow(hwnd);
  if (!window) return nullptr;
  if (!(window->ex_style & WS_EX_LAYERED) || !kp::ui::IsTopLevel(*window)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return window;
}

}  // namespace

extern "C" KPLATFORM_API BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF crKey, BYTE bAlpha, DWORD dwFlags) {
  BYTE shown = 255;
  {
    const kp::ui::WindowGuard guard(kp::ui::WindowLock());
    Window* const window = LayeredTopLevel(hwnd);
    if (!window) return FALSE;
    window->layered_set = true;
    window->layered_key = crKey;
    window->layered_alpha = bAlpha;
    window->layered_flags = dwFlags;
    if (dwFlags & LWA_ALPHA) shown = bAlpha;
  }
  if (kp::ui::WindowHost* const host = kp::ui::CurrentWindowHost()) host->SetOpacity(hwnd, shown);
  return TRUE;
}

extern "C" KPLATFORM_API BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* pcrKey, BYTE* pbAlpha,
                                                         DWORD* pdwFlags) {
  const kp::ui::WindowGuard guard(kp::ui::WindowLock());
  const Window* const window = LayeredTopLevel(hwnd);
  if (!window) return FALSE;
  if (!window->layered_set) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (pcrKey) *pcrKey = window->layered_key;
  if (pbAlpha) *pbAlpha = window->layered_alpha;
  if (pdwFlags) *pdwFlags = window->layered_flags;
  return TRUE;
}

extern "C" KPLATFORM_API HRESULT DwmIsCompositionEnabled(BOOL* pfEnabled) {
  if (!pfEnabled) return E_POINTER;
  kp::ui::WindowHost* const host = kp::ui::CurrentWindowHost();
  *pfEnabled = host && host->CompositionEnabled() ? TRUE : FALSE;
  return S_OK;
}
