// SPDX-License-Identifier: GPL-3.0-or-later
// The balloon an edit control shows on EM_SHOWBALLOONTIP: a tracking balloon tip of the
// edit, made on first use, whose stem points at the given screen point.
#pragma once

#include <string>

#include "platform/win/types.h"

namespace kp::ui {

class EditBalloon {
 public:
  EditBalloon() = default;
  EditBalloon(const EditBalloon&) = delete;
  EditBalloon& operator=(const EditBalloon&) = delete;
  ~EditBalloon() { Destroy(); }

  // Shows `text` under `title` (either may be empty) with the stem at `point`; false when the
  // tip window cannot be made.
  bool Show(HWND edit, const std::wstring& title, const std::wstring& text, POINT point);
  void Hide();
  bool shown() const { return shown_; }
  // Destroys the tip window (the edit is going).
  void Destroy();

 private:
  HWND tip_ = nullptr;
  HWND edit_ = nullptr;
  bool shown_ = false;
};

}  // namespace kp::ui
