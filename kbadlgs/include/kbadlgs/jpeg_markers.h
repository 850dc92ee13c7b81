// SPDX-License-Identifier: GPL-3.0-or-later
// The dialogs in which the user chooses JPEG metadata segments: those to remove from photos,
// and those to restore from a photo's backup. Both show the caller's records as a list with
// check boxes and write the choices into their checked fields. 1 when the user confirmed,
// 3 when they cancelled (nothing written), 0 when the dialog could not be shown. The file
// name (UTF-8; null keeps the dialog's own title) adds the photo's name to the title.
#pragma once

#include "kba/kim_jpeg_markers.h"
#include "kbadlgs/export.h"

extern "C" {

KBADLGS_API int KbaDlgsJpegMarkerRemoveDialog(const char* fileName, tagJpegMarkerEntry* entries, int count);
// The option flag starts from *option (0 for a null pointer) and is written back on confirmation.
KBADLGS_API int KbaDlgsJpegMarkerRestoreDialog(const char* fileName, tagJpegMarkerEntry* entries, int count,
                                               int* option);

}  // extern "C"
