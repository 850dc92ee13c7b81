// SPDX-License-Identifier: GPL-3.0-or-later
// What the older by-path forms of the codecs share: the owner of the file they open, the
// file's length, and the boundary that turns what a body raises into an older result code.
#pragma once

#include <cstdio>
#include <memory>
#include <new>

#include "kba/formats/codec_contract.h"

struct KimFileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};
using KimOwnedFile = std::unique_ptr<FILE, KimFileCloser>;

// Bytes in the file, at most INT32_MAX; 0 when the length cannot be told. The position moves to
// the end.
int32_t KimOlderFileLength(FILE* file);

// The older code for a result code of the stream readers and writers.
WORD KimOlderCode(int32_t code);

// Runs an older form's body: a raised codec code becomes its older code, a failed allocation
// KIM_OLD_NO_MEMORY and any other exception `failure`.
template <typename Body>
WORD KimRunOlderForm(WORD failure, Body&& body) noexcept {
  try {
    return body();
  } catch (const KimCodecFailure& raised) {
    return KimOlderCode(raised.code);
  } catch (const std::bad_alloc&) {
    return KIM_OLD_NO_MEMORY;
  } catch (...) {
    return failure;
  }
}
