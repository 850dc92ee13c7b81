// SPDX-License-Identifier: GPL-3.0-or-later
// What the stand-in open dialog was last called with (FakeOpenDialogLastCall).
#pragma once

#include <cstdint>

struct FakeOpenDialogCall {
  uint32_t flags;
  const wchar_t* key;
  void* owner;
  const wchar_t* filter;
  wchar_t* buffer;
  int length;
  int calls;
};
