// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/metadata/memory_stream.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "kba/kba_error.h"
#include "kba/kim_streams.h"
#include "kba/runtime/last_error.h"

namespace {

// The state behind a memory stream. The caller's block is used in place until a growable
// stream writes past its end; from then on the stream works on its own copy.
struct MemoryStreamState {
  BYTE* block = nullptr;
  uint32_t block_size = 0;
  std::vector<BYTE> own;
  bool grown = false;
  bool growable = false;
  uint64_t position = 0;
  uint64_t size = 0;  // bytes held: the block size, or more after growing

  BYTE* bytes() { return grown ? own.data() : block; }
};

MemoryStreamState* StateOf(const tagSTREAMCB* stream) {
  if (!stream || (stream->kind & kKimStreamKindMask) != kKimStreamMemory) return nullptr;
  return static_cast<MemoryStreamState*>(stream->handle);
}

int32_t ReadMemory(tagSTREAMCB* stream, void* buffer, int32_t count) {
  MemoryStreamState* state = StateOf(stream);
  if (!state || count <= 0 || state->position >= state->size) return 0;
  const uint64_t moved = std::min<uint64_t>(static_cast<uint64_t>(count), state->size - state->position);
  std::memcpy(buffer, state->bytes() + state->position, moved);
  state->position += moved;
  return static_cast<int32_t>(moved);
}

// Moves the bytes into the stream's own copy, large enough for `end` bytes.
bool Grow(MemoryStreamState& state, uint64_t end) {
  try {
    if (!state.grown) {
      state.own.assign(state.block, state.block + state.size);
      state.grown = true;
    }
    if (state.own.size() < end) state.own.resize(std::max<uint64_t>(end, state.own.size() * 2));
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

int32_t WriteMemory(tagSTREAMCB* stream, const void* buffer, int32_t count) {
  MemoryStreamState* state = StateOf(stream);
  if (!state || count <= 0) return 0;
  uint64_t end = state->position + static_cast<uint64_t>(count);
  const uint64_t room = state->grown ? state->own.size() : state->block_size;
  if (end > room && !(state->growable && end <= UINT32_MAX && Grow(*state, end))) end = std::min(end, room);
  if (end <= state->position) return 0;
  const uint64_t moved = end - state->position;
  std::memcpy(state->bytes() + state->position, buffer, moved);
  state->position = end;
  state->size = std::max(state->size, end);
  return static_cast<int32_t>(moved);
}

int32_t SeekMemory(tagSTREAMCB* stream, int32_t offset, int32_t origin) {
  MemoryStreamState* state = StateOf(stream);
  if (!state || origin < 0 || origin > 2) return -1;
  const int64_t base = origin == 0 ? 0 : origin == 1 ? static_cast<int64_t>(state->position)
                                                     : static_cast<int64_t>(state->size);
  const int64_t target = base + offset;
  if (target < 0 || target > UINT32_MAX) return -1;
  if (!state->growable && static_cast<uint64_t>(target) > state->size) return -1;
  if (static_cast<uint64_t>(target) > state->size) {
    // A growable stream seeking past its end holds zero bytes up to the new position.
    if (!Grow(*state, static_cast<uint64_t>(target))) return -1;
    std::fill(state->own.begin() + static_cast<ptrdiff_t>(state->size),
              state->own.begin() + target, BYTE{0});
    state->size = static_cast<uint64_t>(target);
  }
  state->position = static_cast<uint64_t>(target);
  return 0;
}

uint32_t TellMemory(tagSTREAMCB* stream) {
  const MemoryStreamState* state = StateOf(stream);
  return state ? static_cast<uint32_t>(state->position) : 0;
}

int32_t WriteNothing(tagSTREAMCB*, const void*, int32_t) { return 0; }

}  // namespace

int KimOpenMemoryStream(BYTE* bytes, uint32_t count, tagSTREAMCB* stream, int growable) {
  if (!stream || (!bytes && count > 0)) {
    KbaSetLastError(kKbaBadArgument);
    return 0;
  }
  auto* state = new (std::nothrow) MemoryStreamState;
  if (!state) {
    KbaSetLastError(kKbaOutOfMemory);
    return 0;
  }
  state->block = bytes;
  state->block_size = count;
  state->size = count;
  state->growable = growable != 0;
  *stream = tagSTREAMCB{&ReadMemory, &WriteMemory, &SeekMemory, &TellMemory, state, nullptr, kKimStreamMemory};
  return 1;
}

void KimCloseMemoryStream(tagSTREAMCB* stream) {
  MemoryStreamState* state = StateOf(stream);
  if (!state) return;
  delete state;
  *stream = tagSTREAMCB{};
}

int KimMemoryStreamData(const tagSTREAMCB* stream, const BYTE** bytes, uint32_t* count) {
  MemoryStreamState* state = StateOf(stream);
  if (!state || !bytes || !count) return 0;
  *bytes = state->bytes();
  *count = static_cast<uint32_t>(state->size);
  return 1;
}

std::vector<BYTE> KimMemoryStreamBytes(const tagSTREAMCB* stream) {
  const BYTE* bytes = nullptr;
  uint32_t count = 0;
  if (!KimMemoryStreamData(stream, &bytes, &count) || count == 0) return {};
  return std::vector<BYTE>(bytes, bytes + count);
}

MemoryStreamScope::MemoryStreamScope(const BYTE* bytes, uint32_t count)
    : open_(KimOpenMemoryStream(const_cast<BYTE*>(bytes), count, &stream_, 0) != 0) {
  if (!open_) return;
  stream_.write = &WriteNothing;
}

MemoryStreamScope::MemoryStreamScope() : open_(KimOpenMemoryStream(nullptr, 0, &stream_, 1) != 0) {}

MemoryStreamScope::~MemoryStreamScope() {
  if (open_) KimCloseMemoryStream(&stream_);
}
