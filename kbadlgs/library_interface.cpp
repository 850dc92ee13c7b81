// SPDX-License-Identifier: GPL-3.0-or-later
// The interface record that the support library asks the module for: the entry points of
// several areas, so it belongs to the module itself.
#include "kbadlgs/image_properties.h"
#include "kbadlgs/jpeg_markers.h"
#include "kbadlgs/library.h"

int KbaDlgsGetInterface(tagKbaDlgsInterface* table) {
  if (!table) return 0;
  if (table->request_fill >= 1) {
    table->restore_jpeg_markers_dialog = reinterpret_cast<void*>(&KbaDlgsJpegMarkerRestoreDialog);
    table->set_callback = reinterpret_cast<void*>(&KbaDlgsSetCallBack);
    table->image_properties_dialog = reinterpret_cast<void*>(&KbaDlgsImageProperties);
    table->remove_jpeg_markers_dialog = reinterpret_cast<void*>(&KbaDlgsJpegMarkerRemoveDialog);
  }
  return 1;
}
