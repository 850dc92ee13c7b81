// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in for the dialogs library's open dialog: it keeps what it was called with and
// answers OK with the path it was given in the buffer, or cancel without one. Built without
// FAKE_OPEN_DIALOG it lacks the dialog.
#include <cstdint>
#include <cwchar>

#include "fake_open_dialog.h"

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))


namespace {
FakeOpenDialogCall g_call{};
// The path the dialog answers; cancelled when empty.
wchar_t g_answer[4096] = L"/photos/chosen.jpg";
}  // namespace

FAKE_EXPORT const FakeOpenDialogCall* FakeOpenDialogLastCall() { return &g_call; }
// Sets the path the dialog answers with OK; null or empty makes it answer cancel.
FAKE_EXPORT void FakeOpenDialogAnswer(const wchar_t* path) {
  std::wcsncpy(g_answer, path ? path : L"", 4095);
  g_answer[4095] = L'\0';
}

#ifdef FAKE_OPEN_DIALOG
FAKE_EXPORT int OsdDoOpenDialogW(uint32_t flags, const wchar_t* key, void* owner, const wchar_t* filter,
                                 wchar_t* buffer, int length) {
  g_call = {flags, key, owner, filter, buffer, length, g_call.calls + 1};
  if (!g_answer[0]) return 2;
  std::wcscpy(buffer, g_answer);
  return 1;
}
#endif
