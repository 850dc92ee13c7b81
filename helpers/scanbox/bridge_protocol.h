// SPDX-License-Identifier: GPL-3.0-or-later
// The messages between the main application and the scanner bridge program, and the folder
// the bridge's pages lie in. Both sides declare the messages before they talk, so they may
// cross between the two processes; pages never travel as pointers or descriptors: the bridge
// writes each into a new private file of the page folder and sends its name.
#pragma once

#include <optional>
#include <string>

#include "platform/ui/ipc.h"
#include "platform/win/sync.h"
#include "platform/win/types.h"

namespace scanbox {

// The bridge's one window is found by this class.
constexpr wchar_t kWindowClass[] = L"{A38F6BCB-87DA-4A21-8018-AB9AE0CEEE8E}";
// The program, in the folder of the program that starts it.
constexpr char kProgramName[] = "scanbox";

// To the bridge (sent unless said otherwise).
constexpr UINT kHello = 0x829A;             // wParam the main process's id, lParam the notify window
constexpr UINT kSourcesAvailable = 0x829C;  // answer -1 while the devices are being listed, else their count
constexpr UINT kSourceList = 0x829D;        // wParam a window that takes kSourceNames; answer 1 once it took them
constexpr UINT kAcquire = 0x829E;           // posted; wParam the source's index
constexpr UINT kClose = 0x82A0;
constexpr UINT kActivate = 0x82A1;          // wParam 0: one more page from the last source
constexpr UINT kReady = 0x82A2;             // answer 1 while no page is being scanned
// From the bridge.
constexpr UINT kImageFile = 0x69A;          // payload: the page file's name in the page folder (UTF-16LE)
constexpr UINT kBitmapFile = 0x69B;         // never sent by this bridge
constexpr UINT kSourceNames = 0x69C;        // payload: the source names, each ended by a byte 0xFF

// The source list holds at most this many bytes of names and their separators.
constexpr size_t kSourceListBytes = 2176;
// A page file's name is no longer than this, in UTF-16 units.
constexpr size_t kMaxPageName = 128;

inline void DeclareMessages() {
  for (const UINT message : {kHello, kSourcesAvailable, kSourceList, kAcquire, kClose, kActivate, kReady}) {
    kp::ui::ipc::DeclareMessage(message, 0);
  }
  kp::ui::ipc::DeclareMessage(kImageFile, static_cast<DWORD>(kMaxPageName * 2));
  kp::ui::ipc::DeclareMessage(kSourceNames, static_cast<DWORD>(kSourceListBytes));
}

// The folder of the bridge's page files, inside the user's private runtime folder; nothing when
// that folder is refused.
inline std::optional<std::string> PageFolder() {
  const auto runtime = kp::PrivateRuntimeFolder();
  if (!runtime) return std::nullopt;
  return *runtime + "/scan";
}

}  // namespace scanbox
