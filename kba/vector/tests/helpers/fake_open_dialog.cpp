// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in for the dialogs library's open dialog: it keeps what it was called with and
// answers OK with a path in the buffer. Built without FAKE_OPEN_DIALOG it lacks the dialog.
#include <cstdint>
#include <cwchar>

#include "fake_open_dialog.h"

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))


namespace {
FakeOpenDialogCall g_call{};
}  // namespace

FAKE_EXPORT const FakeOpenDialogCall* FakeOpenDialogLastCall() { return &g_call; }

#ifdef FAKE_OPEN_DIALOG
FAKE_EXPORT int OsdDoOpenDialogW(uint32_t flags, const wchar_t* key, void* owner, const wchar_t* filter,
                                 wchar_t* buffer, int length) {
  g_call = {flags, key, owner, filter, buffer, length, g_call.calls + 1};
  std::wcscpy(buffer, L"/photos/chosen.jpg");
  return 1;
}
#endif
