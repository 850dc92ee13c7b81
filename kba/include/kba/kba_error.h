// SPDX-License-Identifier: GPL-3.0-or-later
// The support library's error codes: the per-thread last error, which the library's own
// operations set and read (it is not exported), and the integer exceptions that stream and
// metadata code throws and its exported entry points catch.
#pragma once

#include <cstdint>

enum KbaError : int32_t {
  kKbaOk = 0,
  kKbaFailed = -1,              // an image could not be made, a bad marker
  kKbaOutOfMemory = -2,
  kKbaBadArgument = -3,         // also an unsupported request
  kKbaCodecFailure = -4,        // unexpected failure inside a format reader or writer
  kKbaUnsupported = -5,         // unsupported variant of a format, or a needed library missing
  kKbaCancelled = -6,           // by the progress callback
  kKbaCannotOpen = -100,        // the file cannot be opened
  kKbaReadError = -101,         // read error or premature end
  kKbaWriteError = -102,
  kKbaWrongFormat = -103,       // not a file of the expected format
  kKbaNoImageData = -104,       // empty file or zero size
};
