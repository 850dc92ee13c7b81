// SPDX-License-Identifier: GPL-3.0-or-later
// Scopes the class library's sources share: a value replaced for the length of a call, a hook
// of the calling thread, and the attachment of an object to the window being created.
#pragma once

#include <utility>

#include "platform/ui/hooks.h"
#include "platform/win/types.h"

class CWnd;

namespace kp::afx {

// Gives `slot` a value for the object's lifetime, then restores the one before, so that
// scopes nest.
template <typename T>
class ScopedValue {
 public:
  ScopedValue(T& slot, T value) : slot_(slot), saved_(std::exchange(slot, std::move(value))) {}
  ~ScopedValue() { slot_ = std::move(saved_); }
  ScopedValue(const ScopedValue&) = delete;
  ScopedValue& operator=(const ScopedValue&) = delete;

 private:
  T& slot_;
  T saved_;
};

// A hook of the calling thread for the object's lifetime; none for a null procedure.
class ThreadHook {
 public:
  ThreadHook(int kind, HOOKPROC procedure);
  ~ThreadHook();
  ThreadHook(const ThreadHook&) = delete;
  ThreadHook& operator=(const ThreadHook&) = delete;

 private:
  HHOOK hook_;
};

// The object a creation scope attaches, and the creation parameter that names its window.
struct PendingAttachment {
  CWnd* wnd = nullptr;
  const void* create_param = nullptr;
  // The window the object was attached to, once it is.
  HWND attached = nullptr;
};

// While it lives, attaches `wnd` to the first window the calling thread creates with
// `create_param` as its creation parameter, before the window's first message: the window
// of one CreateWindowExW call, or the dialog the dialog manager makes before its controls.
// A window refused after the attachment (by another creation hook) leaves the object
// detached again.
class CreationAttachment {
 public:
  CreationAttachment(CWnd* wnd, const void* create_param);
  ~CreationAttachment();
  CreationAttachment(const CreationAttachment&) = delete;
  CreationAttachment& operator=(const CreationAttachment&) = delete;

 private:
  ScopedValue<PendingAttachment> pending_;
  ThreadHook hook_;
};

}  // namespace kp::afx
