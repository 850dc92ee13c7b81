// SPDX-License-Identifier: GPL-3.0-or-later
// The record through which the dialogs library hands its dialog entry points to the support
// library, which loads the dialogs library by name and asks for it.
#pragma once

#include <cstdint>

struct tagKbaDlgsInterface {
  uint32_t size;          // written by the caller (40 on this platform); the library does not read it
  uint32_t request_fill;  // 1 or more asks the library to fill in the four entry points
  void* restore_jpeg_markers_dialog;
  void* set_callback;  // takes the host's message callback
  void* image_properties_dialog;
  void* remove_jpeg_markers_dialog;
};
static_assert(sizeof(tagKbaDlgsInterface) == 40);
