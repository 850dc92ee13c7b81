// SPDX-License-Identifier: GPL-3.0-or-later
// Test support for the edit, list box and tip tests: controls made on a recording parent
// with the queue settled, and what list boxes and tips ask of their owner beyond
// WM_COMMAND (owner-draw measuring, comparing and deleting, keyboard hand-offs, WM_NOTIFY).
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/ui/controls/tests/button_test_parent.h"
#include "platform/ui/host_null.h"
#include "platform/ui/user.h"

namespace kp::ui::testing {

// A visible child control of `parent`, with the messages of its creation handled and the
// parent's records cleared, so that a test sees only what it causes.
inline HWND MakeSettledControl(RecordingParent& parent, const wchar_t* class_name, const wchar_t* text, DWORD style,
                               RECT rect, int id) {
  HWND control = parent.Add(class_name, text, style, rect, id);
  null_host::PumpMessages();
  parent.records.clear();
  return control;
}

// The owner window's procedure is replaced for the life of the object; each message is
// recorded and may be answered.
struct OwnerRecord {
  UINT message = 0;
  WPARAM wParam = 0;
  UINT code = 0;          // WM_NOTIFY: NMHDR::code
  UINT item_id = 0;       // WM_MEASUREITEM / WM_DELETEITEM: the item
  ULONG_PTR item_data = 0;
};

class OwnerMessages {
 public:
  explicit OwnerMessages(HWND owner) : owner_(owner) {
    Current() = this;
    previous_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(owner, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&OwnerMessages::Procedure)));
  }
  ~OwnerMessages() {
    if (IsWindow(owner_)) SetWindowLongPtrW(owner_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
    Current() = nullptr;
  }
  OwnerMessages(const OwnerMessages&) = delete;
  OwnerMessages& operator=(const OwnerMessages&) = delete;

  std::vector<OwnerRecord> Of(UINT message) const {
    std::vector<OwnerRecord> found;
    for (const OwnerRecord& record : records) {
      if (record.message == message) found.push_back(record);
    }
    return found;
  }
  std::vector<UINT> NotifyCodes() const {
    std::vector<UINT> codes;
    for (const OwnerRecord& record : Of(WM_NOTIFY)) codes.push_back(record.code);
    return codes;
  }

  std::vector<OwnerRecord> records;
  // Answers a recorded message instead of the owner's own procedure when it returns a value.
  std::function<std::optional<LRESULT>(UINT, WPARAM, LPARAM)> answer;

 private:
  static OwnerMessages*& Current() {
    static OwnerMessages* current = nullptr;
    return current;
  }

  static bool Recorded(UINT message) {
    return message == WM_NOTIFY || message == WM_MEASUREITEM || message == WM_DELETEITEM ||
           message == WM_COMPAREITEM || message == WM_VKEYTOITEM || message == WM_CHARTOITEM;
  }

  static LRESULT Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    OwnerMessages* self = Current();
    if (self && Recorded(message)) {
      OwnerRecord record{message, wParam, 0, 0, 0};
      if (message == WM_NOTIFY) record.code = reinterpret_cast<const NMHDR*>(lParam)->code;
      if (message == WM_MEASUREITEM) {
        const auto* measure = reinterpret_cast<const MEASUREITEMSTRUCT*>(lParam);
        record.item_id = measure->itemID;
        record.item_data = measure->itemData;
      }
      if (message == WM_DELETEITEM) {
        const auto* deleted = reinterpret_cast<const DELETEITEMSTRUCT*>(lParam);
        record.item_id = deleted->itemID;
        record.item_data = deleted->itemData;
      }
      self->records.push_back(record);
      if (self->answer) {
        if (const std::optional<LRESULT> result = self->answer(message, wParam, lParam)) return *result;
      }
    }
    return CallWindowProcW(self ? self->previous_ : DefWindowProcW, hwnd, message, wParam, lParam);
  }

  HWND owner_;
  WNDPROC previous_ = nullptr;
};

}  // namespace kp::ui::testing
