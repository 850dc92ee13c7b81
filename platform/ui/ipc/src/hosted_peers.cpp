// SPDX-License-Identifier: GPL-3.0-or-later
// The asking side of the window functions on another process's window: each becomes a request
// to the owning process, and a local parent gets a layer child of ours over which the host shows
// that process's desktop window. A handle's place is remembered before it has a layer, so the
// layer starts where the window was last put.
#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

#include "platform/ui/core/src/api_guard.h"
#include "platform/ui/foreign_window.h"
#include "platform/ui/ipc/src/peer_windows.h"
#include "platform/ui/user.h"
#include "platform/win/errors.h"

namespace kp::ui::ipc {
namespace {

constexpr wchar_t kLayerClass[] = L"KelvoPeerLayer";

struct HostedPeer {
  RECT place{0, 0, 0, 0};  // in the parent's client coordinates
  HWND layer = nullptr;
  std::unique_ptr<ForeignWindow> embedding;
};

struct HostedTable {
  std::mutex lock;
  std::map<HWND, HostedPeer> peers;
};

HostedTable& Table() {
  static HostedTable* const table = new HostedTable;
  return *table;
}

// The peer's layer, or null.
HWND LayerOf(HWND peer) {
  HostedTable& table = Table();
  const std::lock_guard<std::mutex> lock(table.lock);
  const auto it = table.peers.find(peer);
  return it == table.peers.end() || !IsWindow(it->second.layer) ? nullptr : it->second.layer;
}

HWND MakeLayer(HWND parent, const RECT& place) {
  static const bool registered = [] {
    WNDCLASSW layer_class{};
    layer_class.lpfnWndProc = DefWindowProcW;
    layer_class.lpszClassName = kLayerClass;
    return RegisterClassW(&layer_class) != 0;
  }();
  if (!registered) return nullptr;
  return CreateWindowExW(0, kLayerClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, place.left, place.top,
                         place.right - place.left, place.bottom - place.top, parent, nullptr, nullptr, nullptr);
}

// Ends the peer's embedding (the host hands its window back) and destroys its layer; the
// layer's parent, or the desktop when it had none.
HWND ReleaseLayer(HWND peer) {
  HostedPeer released;
  {
    HostedTable& table = Table();
    const std::lock_guard<std::mutex> lock(table.lock);
    const auto it = table.peers.find(peer);
    if (it == table.peers.end()) return GetDesktopWindow();
    released.layer = it->second.layer;
    released.embedding = std::move(it->second.embedding);
    it->second.layer = nullptr;
  }
  const HWND parent = IsWindow(released.layer) ? GetParent(released.layer) : nullptr;
  released.embedding.reset();
  if (parent) DestroyWindow(released.layer);
  return parent ? parent : GetDesktopWindow();
}

RECT PlaceOf(HWND peer) {
  HostedTable& table = Table();
  const std::lock_guard<std::mutex> lock(table.lock);
  return table.peers[peer].place;
}

}  // namespace

HWND ReparentPeerWindow(HWND peer, HWND parent) {
  if (parent && !IsWindow(parent)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  const HWND previous = ReleaseLayer(peer);
  const auto id = AskPeerWindow(peer, PeerRequest::kParent, parent ? 1 : 0, 0);
  if (!id) return nullptr;
  if (!parent) return previous;
  if (*id == 0) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  const HWND layer = MakeLayer(parent, PlaceOf(peer));
  if (!layer) return nullptr;
  std::unique_ptr<ForeignWindow> embedding = EmbedForeignWindow(layer, static_cast<uint64_t>(*id));
  if (!embedding) {
    const DWORD error = GetLastError();
    DestroyWindow(layer);
    SetLastError(error);
    return nullptr;
  }
  {
    HostedTable& table = Table();
    const std::lock_guard<std::mutex> lock(table.lock);
    HostedPeer& hosted = table.peers[peer];
    hosted.layer = layer;
    hosted.embedding = std::move(embedding);
  }
  // Inside now, the window shows with its layer.
  AskPeerWindow(peer, PeerRequest::kShow, SW_SHOWNA, 0);
  return previous;
}

LONG_PTR SetPeerWindowStyle(HWND peer, LONG_PTR style) {
  return AskPeerWindow(peer, PeerRequest::kStyle, static_cast<WPARAM>(static_cast<DWORD>(style)), 0).value_or(0);
}

BOOL PlacePeerWindow(HWND peer, HWND after, int x, int y, int cx, int cy, UINT flags) {
  RECT place = PlaceOf(peer);
  if (!(flags & SWP_NOMOVE)) OffsetRect(&place, x - place.left, y - place.top);
  if (!(flags & SWP_NOSIZE)) {
    place.right = place.left + std::max(0, cx);
    place.bottom = place.top + std::max(0, cy);
  }
  {
    HostedTable& table = Table();
    const std::lock_guard<std::mutex> lock(table.lock);
    table.peers[peer].place = place;
  }
  if (const HWND layer = LayerOf(peer)) {
    const UINT order = IsPeerWindow(after) ? SWP_NOZORDER : 0;
    SetWindowPos(layer, order ? nullptr : after, x, y, cx, cy, flags | order);
  }
  if (!(flags & SWP_NOSIZE) &&
      !AskPeerWindow(peer, PeerRequest::kSize, static_cast<WPARAM>(place.right - place.left),
                     static_cast<LPARAM>(place.bottom - place.top))) {
    return FALSE;
  }
  if (flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)) {
    const int command = (flags & SWP_SHOWWINDOW) ? SW_SHOWNA : SW_HIDE;
    if (!AskPeerWindow(peer, PeerRequest::kShow, static_cast<WPARAM>(command), 0)) return FALSE;
  }
  return TRUE;
}

BOOL ShowPeerWindow(HWND peer, int command) {
  if (const HWND layer = LayerOf(peer)) ShowWindow(layer, command);
  return AskPeerWindow(peer, PeerRequest::kShow, static_cast<WPARAM>(command), 0).value_or(0) != 0 ? TRUE : FALSE;
}

BOOL IsLivePeerWindow(HWND peer) {
  if (AskPeerWindow(peer, PeerRequest::kAlive, 0, 0).value_or(0) != 0) return TRUE;
  // A window that is gone (its process ended) leaves its layer and its place behind.
  ReleaseLayer(peer);
  HostedTable& table = Table();
  const std::lock_guard<std::mutex> lock(table.lock);
  table.peers.erase(peer);
  return FALSE;
}

bool IsPeerWindowCapturing(HWND hwnd) {
  return RunGuarded<bool>(false, [&] {
    return IsPeerWindow(hwnd) && AskPeerWindow(hwnd, PeerRequest::kCapture, 0, 0).value_or(0) != 0;
  });
}

}  // namespace kp::ui::ipc
