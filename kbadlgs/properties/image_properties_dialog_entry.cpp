// SPDX-License-Identifier: GPL-3.0-or-later
// The image properties dialog's entry point, inside the library's state.
#include "kbadlgs/image_properties.h"
#include "kbadlgs/library/library_object.h"
#include "kbadlgs/properties/image_properties_dialog.h"

namespace {

// Runs the dialog modally and reduces its outcome to a number for the caller: 0 for no usable
// items or an exception, 1 when an OK has written changes, 2 when it closed without writing any.
constexpr int kNothingShown = 0;
constexpr int kChangesWritten = 1;
constexpr int kNoChangesWritten = 2;

}  // namespace

int KbaDlgsImageProperties(HWND owner, tagKdaContext* context, IKdaItem** items, int count,
                           const wchar_t* audioEditor, const wchar_t* keywordFolder, const wchar_t* gpsLink,
                           int startPage, int readOnly) {
  if (count <= 0 || !items) return kNothingShown;
  try {
    // Constructed before the dialog and so destroyed after it: the dialog's constructor, message
    // loop and destructor all run inside the entry state.
    CKbaDlgsEntry entry;
    CImagePropertiesDlg dialog(owner ? CWnd::FromHandle(owner) : nullptr, context, items, count, audioEditor,
                               keywordFolder, gpsLink, startPage, readOnly);
    dialog.DoModal();
    return dialog.ChangesWritten() ? kChangesWritten : kNoChangesWritten;
  } catch (...) {
    return kNothingShown;
  }
}
