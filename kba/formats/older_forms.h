// SPDX-License-Identifier: GPL-3.0-or-later
// What the older by-path forms of the codecs share: the owner of the file they open, the
// file's length, and the boundary that turns what a body raises into an older result code.
#pragma once

#include <cstdio>
#include <memory>
#include <new>

#include "kba/formats/codec_contract.h"
#include "kba/kim_streams.h"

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

// A stream over an older form's source: the C file, or with a null file the current OLE or
// callback stream (kba/kim/current_stream.h).
tagSTREAMCB KimOlderSourceStream(FILE* file);

// Runs `body` on the file at `path`, opened with `mode` (answering `open_failure` when it
// cannot be), or, without a path, on the current stream from its position, which is restored
// when the body fails.
template <typename Body>
WORD KimWithOlderSource(const char* path, const char* mode, WORD open_failure, Body&& body) {
  if (path) {
    KimOwnedFile file(KimFOpen(path, mode));
    if (!file) return open_failure;
    return KimRunOlderForm(KIM_OLD_WRONG_FORMAT, [&] { return body(file.get()); });
  }
  const int32_t start = KimCurStreamTell(nullptr);
  const WORD result = KimRunOlderForm(KIM_OLD_WRONG_FORMAT, [&] { return body(nullptr); });
  if (result != KIM_OLD_OK) KimCurStreamSeek(nullptr, start, SEEK_SET);
  return result;
}
