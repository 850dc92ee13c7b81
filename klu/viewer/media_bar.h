// SPDX-License-Identifier: GPL-3.0-or-later
// The play, stop and position bar that the preview windows show under an animation, a sound or
// a video. So far it keeps what its owner tells it; its buttons and drawing follow.
#pragma once

#include "platform/ui/afx/afxwnd.h"

class CKluMediaBar : public CWnd {
 public:
  static constexpr const wchar_t* kClassName = L"KLU_WND_MEDIABAR";
  static constexpr int kHeight = 28;

  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  void SetOwnerWindowField(CWnd* owner) { ownerWindow = owner; }
  // Both in milliseconds.
  void SetPosition(int64_t newPosition, int64_t newDuration) {
    position = newPosition;
    duration = newDuration;
  }
  // 0 stopped, 1 paused, 2 playing.
  void SetPlayState(int state) { playState = state; }

  CWnd* ownerWindow = nullptr;
  int64_t position = -1;
  int64_t duration = -1;
  int playState = 0;
};
