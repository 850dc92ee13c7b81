// SPDX-License-Identifier: GPL-3.0-or-later
// The hidden window that offers the import of a removable volume once it is connected. The
// media layer's medium events take the place of the system's device notifications: the first
// volume of a report of mounted volumes (the lowest drive slot) arrives, then the report's end
// stands for the change of the device tree; a volume that is unmounted is removed. The import
// is offered once per connected volume, at whichever of the two notifications comes second,
// and never while an offer is still open.
#pragma once

#include <functional>
#include <string>

#include "platform/win/types.h"

struct KdaNotify;
struct tagKdaContext;

class CVolumeMonitor {
 public:
  static constexpr wchar_t kClassName[] = L"{12083C3F-5570-4cbb-BE2E-7AFFEE76E905}";
  static constexpr wchar_t kTitle[] = L"KLU USB Device Monitor";
  // The device notification the window handles, and its events. For an arrival or a removal
  // lParam is the volume's root text.
  static constexpr UINT kDeviceChange = 0x0219;
  static constexpr WPARAM kArrival = 0x8000;
  static constexpr WPARAM kRemoveComplete = 0x8004;
  static constexpr WPARAM kDevNodesChanged = 0x0007;

  // Whether the application can offer an import now (it has its main window).
  using ReadyCheck = std::function<BOOL()>;
  // Offers the import of the volume at the root.
  using Offer = std::function<void(const wchar_t* root)>;

  CVolumeMonitor() = default;
  CVolumeMonitor(const CVolumeMonitor&) = delete;
  CVolumeMonitor& operator=(const CVolumeMonitor&) = delete;
  ~CVolumeMonitor() { Destroy(); }

  // Makes the window and listens to the medium events on this thread (the context's); FALSE
  // when the window class cannot be registered or the window made, and then volumes are
  // ignored. The volume root and the busy flag are cleared first.
  BOOL Create(tagKdaContext* context, ReadyCheck ready, Offer offer);
  void Destroy();
  HWND GetSafeHwnd() const { return m_hWnd; }
  const wchar_t* GetVolumeRoot() const { return m_strVolumeRoot.c_str(); }
  // Runs an offer with the busy flag set, so that volumes arriving meanwhile offer nothing;
  // nothing runs while another offer is open.
  void RunOffer(const std::function<void()>& offer);

 private:
  static LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static HRESULT OnMediumEvent(void* user, tagKdaContext* context, int32_t code, struct KdaOperation* operation,
                               void* data);
  void OnDeviceChange(WPARAM event, const wchar_t* root);
  void OfferVolume();

  HWND m_hWnd = nullptr;
  KdaNotify* m_pNotify = nullptr;
  ReadyCheck m_ready;
  Offer m_offer;
  std::wstring m_strVolumeRoot;
  BOOL m_bVolumeBusy = FALSE;
  // Kept for the life of the object: an arrival not removed since, a removal with no arrival
  // since, a device-tree change seen after the last arrival.
  BOOL m_bVolumeArrived = FALSE;
  BOOL m_bVolumeRemoved = FALSE;
  BOOL m_bDevicesChanged = FALSE;
  // Inside a report of mounted volumes, after its first one.
  bool m_bInReport = false;
};
