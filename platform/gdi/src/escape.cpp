// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gdi/escape.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/gdi/src/device_context.h"

namespace {

// Keeps the text that callers send through Escape's PASSTHROUGH, for each DC that has a
// PassThroughRecorder. The recorder's constructor adds the DC's entry to a shared map, PassThrough
// appends to it, Text copies it out and the destructor erases it. The entry's presence alone marks
// a DC as recording, and the one mutex guards each access.
struct Recorders {
  std::mutex lock;
  std::map<HDC, std::string> text;
};
Recorders& TheRecorders() {
  static Recorders recorders;
  return recorders;
}

bool Recording(HDC dc) {
  Recorders& r = TheRecorders();
  std::lock_guard<std::mutex> hold(r.lock);
  return r.text.count(dc) != 0;
}

int PassThrough(HDC dc, int in_size, const char* in) {
  if (!Recording(dc)) return 0;
  uint16_t count = 0;
  if (!in || in_size < static_cast<int>(sizeof count)) return SP_ERROR;
  std::memcpy(&count, in, sizeof count);
  // The data is a 16-bit length and then that many bytes, so a length beyond the input is refused
  // before anything is read. An in_size of 5 allows a length of at most 3.
  if (count > in_size - static_cast<int>(sizeof count)) return SP_ERROR;
  Recorders& r = TheRecorders();
  std::lock_guard<std::mutex> hold(r.lock);
  // Looked up again because Recording has released the lock, and the entry may have gone since.
  const auto found = r.text.find(dc);
  if (found == r.text.end()) return 0;
  found->second.append(in + sizeof count, count);
  return count;
}

}  // namespace

extern "C" KPLATFORM_API int Escape(HDC dc, int escape, int in_size, const char* in, void*) {
  return kp::gdi::WithDC(dc, 0, [&](kp::gdi::DeviceContext&) -> int {
    switch (escape) {
      case QUERYESCSUPPORT: {
        int asked = 0;
        if (!in || in_size < static_cast<int>(sizeof asked)) return 0;
        std::memcpy(&asked, in, sizeof asked);
        if (asked == QUERYESCSUPPORT) return 1;
        return asked == PASSTHROUGH && Recording(dc) ? 1 : 0;
      }
      case PASSTHROUGH: return PassThrough(dc, in_size, in);
      default: return 0;
    }
  });
}

namespace kp::gdi {

PassThroughRecorder::PassThroughRecorder(HDC dc) : dc_(dc) {
  Recorders& r = TheRecorders();
  std::lock_guard<std::mutex> hold(r.lock);
  // The subscript creates an empty entry, which is enough for Recording to return true.
  r.text[dc_];
}

PassThroughRecorder::~PassThroughRecorder() {
  Recorders& r = TheRecorders();
  std::lock_guard<std::mutex> hold(r.lock);
  r.text.erase(dc_);
}

std::string PassThroughRecorder::Text() const {
  Recorders& r = TheRecorders();
  std::lock_guard<std::mutex> hold(r.lock);
  const auto found = r.text.find(dc_);
  return found == r.text.end() ? std::string() : found->second;
}

}  // namespace kp::gdi
