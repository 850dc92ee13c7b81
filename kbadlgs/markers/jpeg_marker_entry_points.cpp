// SPDX-License-Identifier: GPL-3.0-or-later
// The JPEG marker dialogs as the support library calls them, each on its own stack and inside
// the library's state.
#include "kbadlgs/jpeg_markers.h"
#include "kbadlgs/library/library_object.h"
#include "kbadlgs/markers/jpeg_marker_dialogs.h"

namespace {

constexpr int kConfirmed = 1;
constexpr int kCancelled = 3;
constexpr int kNotShown = 0;

int ResultOf(INT_PTR answer) {
  if (answer == IDOK) return kConfirmed;
  return answer == -1 ? kNotShown : kCancelled;
}

}  // namespace

int KbaDlgsJpegMarkerRemoveDialog(const char* fileName, tagJpegMarkerEntry* entries, int count) {
  CKbaDlgsEntry entry;
  CDlgJMRemove dialog(fileName, entries, count);
  return ResultOf(dialog.DoModal());
}

int KbaDlgsJpegMarkerRestoreDialog(const char* fileName, tagJpegMarkerEntry* entries, int count, int* option) {
  CKbaDlgsEntry entry;
  CDlgJMRestore dialog(fileName, entries, count, option ? *option : 0);
  const int result = ResultOf(dialog.DoModal());
  if (result == kConfirmed && option) *option = dialog.m_option;
  return result;
}
