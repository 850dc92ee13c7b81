// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes, as a file, to the reader of the filter host's result files. An image
// given must have an exchange depth, sides within the limit, and must have come from a file of
// exactly the header and its rows.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "kba/runtime.h"
#include "klu/editor/filter_exchange.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = (KbaInit(), true);
  (void)started;
  const int file = memfd_create("exchange", MFD_CLOEXEC);
  if (file < 0) return 0;
  if (size > 0 && write(file, data, size) != static_cast<ssize_t>(size)) {
    close(file);
    return 0;
  }
  const HIMAGE image = filter_exchange::ReadImage(file);
  close(file);
  if (!image) return 0;
  const uint64_t width = static_cast<uint64_t>(KIMWidth(image)), height = static_cast<uint64_t>(KIMHeight(image));
  const uint64_t bits = static_cast<uint64_t>(KIMbpp(image));
  if (width < 1 || height < 1 || width > filter_exchange::kMaxSide || height > filter_exchange::kMaxSide ||
      (bits != 8 && bits != 24 && bits != 48) ||
      filter_exchange::kHeaderBytes + filter_exchange::Stride(width, bits) * height != size) {
    std::abort();
  }
  KIMDeleteImage(image);
  return 0;
}
