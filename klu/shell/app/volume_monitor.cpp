// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/app/volume_monitor.h"

#include <string>

#include "kba/media_events.h"
#include "kba/removable_media.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"
#include "platform/win/module.h"

// Turns the media layer's medium events into messages to a hidden window, whose procedure hands
// them to the state machine that decides when to offer an import. Create stores the callbacks,
// makes the window, ties it to the object and then subscribes to the events; Destroy undoes this
// in reverse. The messages are sent, not posted, so an event is fully handled before its callback
// returns. Three flags record arrival, removal and device change, and a busy flag keeps a second
// offer from opening inside the first.
BOOL CVolumeMonitor::Create(tagKdaContext* context, ReadyCheck ready, Offer offer) {
  Destroy();
  m_strVolumeRoot.clear();
  m_bVolumeBusy = FALSE;
  m_ready = std::move(ready);
  m_offer = std::move(offer);
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  WNDCLASSW existing{};
  // Destroy leaves the class registered, so a later Create finds it here instead of registering
  // the same name twice.
  if (!::GetClassInfoW(instance, kClassName, &existing)) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &CVolumeMonitor::WindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = kClassName;
    if (!::RegisterClassW(&wc)) return FALSE;
  }
  m_hWnd = ::CreateWindowExW(0, kClassName, kTitle, 0, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
  if (m_hWnd == nullptr) return FALSE;
  ::SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  if (context != nullptr) {
    m_pNotify = KdaNotifyCreateFromCallback(context, &CVolumeMonitor::OnMediumEvent, this);
    // A failed subscription only closes the notify: Create still returns TRUE, with a window that
    // gets no medium events.
    if (m_pNotify != nullptr && !KdaMediumAddNotify(m_pNotify)) {
      KdaNotifyClose(m_pNotify);
      m_pNotify = nullptr;
    }
  }
  return TRUE;
}

void CVolumeMonitor::Destroy() {
  if (m_pNotify != nullptr) {
    KdaMediumRemoveNotify(m_pNotify);
    KdaNotifyClose(m_pNotify);
    m_pNotify = nullptr;
  }
  if (m_hWnd != nullptr) {
    ::SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
    ::DestroyWindow(m_hWnd);
    m_hWnd = nullptr;
  }
  // A report cut short by Destroy would otherwise hide the first arrival after the next Create.
  m_bInReport = false;
}

LRESULT CVolumeMonitor::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null while the window is being created and once Destroy has cleared it; such messages get only
  // the default handling.
  auto* monitor = reinterpret_cast<CVolumeMonitor*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == kDeviceChange && monitor != nullptr) {
    monitor->OnDeviceChange(wParam, reinterpret_cast<const wchar_t*>(lParam));
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

// For a report of two volumes, the first (last 0) sends the arrival and the second (last 1) only
// the device change.
HRESULT CVolumeMonitor::OnMediumEvent(void* user, tagKdaContext* /*context*/, int32_t code,
                                      KdaOperation* /*operation*/, void* data) {
  auto* monitor = static_cast<CVolumeMonitor*>(user);
  const auto* event = static_cast<const KdaMediumEvent*>(data);
  if (monitor->m_hWnd == nullptr || event == nullptr) return S_OK;
  const LPARAM root = reinterpret_cast<LPARAM>(event->root);
  if (code == KDA_MEDIUM_PRESENT) {
    // Only the first (lowest) volume of a report arrives.
    if (!monitor->m_bInReport) ::SendMessageW(monitor->m_hWnd, kDeviceChange, kArrival, root);
    monitor->m_bInReport = event->last == 0;
    if (event->last != 0) ::SendMessageW(monitor->m_hWnd, kDeviceChange, kDevNodesChanged, 0);
  } else if (code == KDA_MEDIUM_REMOVED) {
    ::SendMessageW(monitor->m_hWnd, kDeviceChange, kRemoveComplete, root);
  }
  return S_OK;
}

void CVolumeMonitor::OnDeviceChange(WPARAM event, const wchar_t* root) {
  // While the application is not ready the event is dropped and no flag changes.
  if (!m_ready || !m_ready()) return;
  switch (event) {
    case kArrival:
      if (root == nullptr || *root == L'\0') return;
      m_strVolumeRoot = root;
      // Reached with the device change seen first; a repeated arrival without a removal offers
      // nothing.
      if (m_bDevicesChanged && !m_bVolumeArrived) OfferVolume();
      m_bVolumeArrived = TRUE;
      m_bVolumeRemoved = FALSE;
      break;
    case kRemoveComplete:
      if (root == nullptr || *root == L'\0') return;
      m_bVolumeRemoved = TRUE;
      m_bVolumeArrived = FALSE;
      m_bDevicesChanged = FALSE;
      m_strVolumeRoot.clear();
      break;
    case kDevNodesChanged:
      if (!m_bDevicesChanged && m_bVolumeArrived) OfferVolume();
      // After a removal the change belongs to the volume that left, so it must not count towards
      // the next arrival.
      if (!m_bVolumeRemoved) m_bDevicesChanged = TRUE;
      break;
    default:
      break;
  }
}

// The offer may run a modal loop, in which further notifications arrive: they offer nothing.
void CVolumeMonitor::OfferVolume() {
  if (!m_offer) return;
  // A removal during the offer clears the root: the offer keeps its own copy.
  const std::wstring root = m_strVolumeRoot;
  RunOffer([&] { m_offer(root.c_str()); });
}

void CVolumeMonitor::RunOffer(const std::function<void()>& offer) {
  if (m_bVolumeBusy) return;
  m_bVolumeBusy = TRUE;
  offer();
  m_bVolumeBusy = FALSE;
}
