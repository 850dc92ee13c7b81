// SPDX-License-Identifier: GPL-3.0-or-later
#include "helpers/scanbox/sane_session.h"

#include <sane/saneopts.h>

#include <cstring>

namespace scanbox {
namespace {

// No page is larger than this many bytes, whatever the device says or sends.
constexpr uint64_t kMaxPageBytes = uint64_t{1} << 31;
constexpr size_t kReadChunk = 64 * 1024;

// The device's resolution in dots per inch; 0 when it has no such option.
double Resolution(SANE_Handle handle) {
  // SANE reserves option 0 for the option count, so the search starts at 1. A null descriptor
  // marks the end of the list, which is what ends the loop when no option has the name.
  for (SANE_Int option = 1;; ++option) {
    const SANE_Option_Descriptor* descriptor = sane_get_option_descriptor(handle, option);
    if (!descriptor) return 0;
    if (!descriptor->name || std::strcmp(descriptor->name, SANE_NAME_SCAN_RESOLUTION) != 0) continue;
    // The value is read into one SANE_Word, so an option of another size would overrun it or fill
    // it only partly.
    if (descriptor->size != sizeof(SANE_Word) ||
        (descriptor->type != SANE_TYPE_INT && descriptor->type != SANE_TYPE_FIXED)) {
      return 0;
    }
    SANE_Word value = 0;
    if (sane_control_option(handle, option, SANE_ACTION_GET_VALUE, &value, nullptr) != SANE_STATUS_GOOD) return 0;
    // SANE_Fixed carries 16 fraction bits: a raw 19660800 divided by 65536 is 300 dpi.
    return descriptor->type == SANE_TYPE_FIXED ? SANE_UNFIX(value) : value;
  }
}

// Reads the frame to its end into the page; false with `error` when the device fails or sends
// more than the frame holds.
bool ReadFrame(SANE_Handle handle, uint64_t limit, ScannedPage& page, std::string& error) {
  std::vector<uint8_t> chunk(kReadChunk);
  for (;;) {
    SANE_Int length = 0;
    const SANE_Status status = sane_read(handle, chunk.data(), static_cast<SANE_Int>(chunk.size()), &length);
    // End of file is the one good way out. A short read just goes round again, since `length` may
    // be less than the chunk.
    if (status == SANE_STATUS_EOF) return true;
    if (status != SANE_STATUS_GOOD) {
      error = sane_strstatus(status);
      return false;
    }
    // Checked before the append, so the page never grows past `limit`.
    if (page.pixels.size() + static_cast<uint64_t>(length) > limit) {
      error = "the device sent more than its page holds";
      return false;
    }
    page.pixels.insert(page.pixels.end(), chunk.begin(), chunk.begin() + length);
  }
}

// The frame of a started scan as a page.
std::optional<ScannedPage> ReadPage(SANE_Handle handle, std::string& error) {
  SANE_Parameters parameters{};
  // SANE's parameters are exact only once the scan has started, so this runs after sane_start.
  const SANE_Status status = sane_get_parameters(handle, &parameters);
  if (status != SANE_STATUS_GOOD) {
    error = sane_strstatus(status);
    return std::nullopt;
  }
  // The row count below divides by the row size, which this check guarantees to be positive.
  if (!AcceptsFrame(parameters, error)) return std::nullopt;
  ScannedPage page;
  page.width = parameters.pixels_per_line;
  page.depth = parameters.depth;
  page.channels = parameters.format == SANE_FRAME_RGB ? 3 : 1;
  page.bytesPerLine = parameters.bytes_per_line;
  // With 3508 lines of 2480 bytes the limit is 8699840 bytes. A count of zero or less means the
  // length is unknown, and only the general cap applies.
  const uint64_t limit = parameters.lines > 0 ? uint64_t(parameters.lines) * page.bytesPerLine : kMaxPageBytes;
  if (!ReadFrame(handle, limit, page, error)) return std::nullopt;
  // A device that does not know its length beforehand (a hand scanner) gives the rows it sent.
  page.height = static_cast<int>(page.pixels.size() / static_cast<size_t>(page.bytesPerLine));
  // A partial row does not count: one byte short of 3508 rows gives 3507 and fails. An unknown
  // length needs at least one whole row.
  if (page.height == 0 || (parameters.lines > 0 && page.height != parameters.lines)) {
    error = "the page ended early";
    return std::nullopt;
  }
  // Drops a trailing partial row: 5000 bytes in rows of 2480 make 2 rows, so 4960 bytes stay.
  page.pixels.resize(static_cast<size_t>(page.height) * page.bytesPerLine);
  page.dpi = Resolution(handle);
  return page;
}

}  // namespace

bool AcceptsFrame(const SANE_Parameters& parameters, std::string& error) {
  if (parameters.format != SANE_FRAME_GRAY && parameters.format != SANE_FRAME_RGB) {
    error = "three-pass scanning is not supported";
    return false;
  }
  if (!parameters.last_frame) {
    error = "a page of several frames is not supported";
    return false;
  }
  const int depth = parameters.depth;
  if ((depth != 1 && depth != 8 && depth != 16) || (depth == 1 && parameters.format != SANE_FRAME_GRAY)) {
    error = "the sample depth is not supported";
    return false;
  }
  const uint64_t channels = parameters.format == SANE_FRAME_RGB ? 3 : 1;
  // Bits are rounded up to whole bytes: 10 grey pixels of 1 bit need 2 bytes, 10 RGB pixels of 16
  // bits need 60. A negative width counts as 0 here, because the unsigned conversion would make it
  // huge. Longer rows are accepted as padded.
  const uint64_t rowBytes = (uint64_t(parameters.pixels_per_line > 0 ? parameters.pixels_per_line : 0) * channels *
                                 uint64_t(depth) + 7) / 8;
  if (parameters.pixels_per_line <= 0 || parameters.bytes_per_line <= 0 ||
      uint64_t(parameters.bytes_per_line) < rowBytes) {
    error = "the device gave no sound row size";
    return false;
  }
  if (parameters.lines > 0 && uint64_t(parameters.lines) * uint64_t(parameters.bytes_per_line) > kMaxPageBytes) {
    error = "the page is too large";
    return false;
  }
  return true;
}

SaneSession::SaneSession() {
  SANE_Int version = 0;
  started_ = sane_init(&version, nullptr) == SANE_STATUS_GOOD;
}

SaneSession::~SaneSession() {
  if (started_) sane_exit();
}

std::vector<ScannerDevice> SaneSession::Devices() {
  std::vector<ScannerDevice> devices;
  const SANE_Device** list = nullptr;
  if (!started_ || sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list) return devices;
  for (; *list; ++list) {
    const SANE_Device& device = **list;
    // The name is what opens a device, so an entry without one is of no use.
    if (!device.name) continue;
    std::string label = std::string(device.vendor ? device.vendor : "") + " " + (device.model ? device.model : "");
    label += std::string(" (") + device.name + ")";
    devices.push_back({device.name, label});
  }
  return devices;
}

std::optional<ScannedPage> SaneSession::Scan(const std::string& device, std::string& error) {
  SANE_Handle handle = nullptr;
  SANE_Status status = sane_open(device.c_str(), &handle);
  if (status != SANE_STATUS_GOOD) {
    error = sane_strstatus(status);
    return std::nullopt;
  }
  status = sane_start(handle);
  std::optional<ScannedPage> page;
  if (status == SANE_STATUS_GOOD) {
    page = ReadPage(handle, error);
  } else {
    error = sane_strstatus(status);
  }
  // SANE wants a cancel to finish a scan even after its last byte, and before the close.
  sane_cancel(handle);
  sane_close(handle);
  return page;
}

}  // namespace scanbox
