// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in for the dialogs library: it offers the interface record and remembers the
// message callback it is handed, so tests can see what the bitmap core passes on.
#include <cstdint>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct InterfaceRecord {
  uint32_t size;
  uint32_t request_fill;
  void* restore_jpeg_markers_dialog;
  void* set_callback;
  void* image_properties_dialog;
  void* remove_jpeg_markers_dialog;
};

void* g_callback = nullptr;
int g_set_callback_calls = 0;
int g_offer_image_properties = 1;

void SetCallback(void* callback) {
  g_callback = callback;
  ++g_set_callback_calls;
}

void Dialog() {}

}  // namespace

FAKE_EXPORT int KbaDlgsGetInterface(InterfaceRecord* record) {
  if (!record) return 0;
  if (record->request_fill) {
    record->restore_jpeg_markers_dialog = reinterpret_cast<void*>(Dialog);
    record->set_callback = reinterpret_cast<void*>(SetCallback);
    record->image_properties_dialog = g_offer_image_properties ? reinterpret_cast<void*>(Dialog) : nullptr;
    record->remove_jpeg_markers_dialog = reinterpret_cast<void*>(Dialog);
  }
  return 1;
}

// What the tests read and switch.
FAKE_EXPORT void* FakeDlgsCallback() { return g_callback; }
FAKE_EXPORT int FakeDlgsSetCallbackCalls() { return g_set_callback_calls; }
FAKE_EXPORT void FakeDlgsOfferImageProperties(int offer) { g_offer_image_properties = offer; }
