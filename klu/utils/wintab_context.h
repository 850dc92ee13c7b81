// SPDX-License-Identifier: GPL-3.0-or-later
// The tablet bridge of the editor's view. No tablet interface exists for this system: the
// library is never loaded, Open answers 0 and the editor keeps its pressure factor at 1.0.
// The callbacks are kept, and the message and focus handlers do nothing.
#pragma once

#include "platform/win/types.h"

class CWintabContext {
 public:
  // What the packet callback receives: raw pressure and the cursor in screen coordinates.
  struct Packet {
    int pressure;
    int x;
    int y;
  };
  using PacketCallback = void (*)(void* user, const Packet& packet);
  using ProximityCallback = void (*)(void* user);

  static constexpr UINT kPacketMessage = 0x7FF0;
  static constexpr UINT kProximityMessage = 0x7FF5;

  // Clears the members; the tablet library is absent, so nothing is loaded.
  void LoadWintab() { *this = CWintabContext(); }
  BOOL IsLoaded() const { return FALSE; }
  // 0: no library, so no context.
  BOOL Open(HWND) { return 0; }
  void SetPacketCallback(PacketCallback callback, void* user) {
    m_packet = callback;
    m_user = user;
  }
  void SetProximityEnterCallback(ProximityCallback callback, void* user) {
    m_enter = callback;
    m_user = user;
  }
  void SetProximityLeaveCallback(ProximityCallback callback, void* user) {
    m_leave = callback;
    m_user = user;
  }
  void OnPacket(WPARAM, LPARAM) {}
  void OnProximity(WPARAM, LPARAM) {}
  void OnSetFocus() {}
  void OnKillFocus() {}
  void FlushQueue() {}
  void Close() {}

  int LastProximity() const { return m_lastProximity; }

 private:
  PacketCallback m_packet = nullptr;
  ProximityCallback m_enter = nullptr;
  ProximityCallback m_leave = nullptr;
  void* m_user = nullptr;
  int m_lastProximity = -1;
};
