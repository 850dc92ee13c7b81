// SPDX-License-Identifier: GPL-3.0-or-later
// Memory copy and fill of the hot paths. They are the C library's own, called inline: its
// copy and fill already choose the widest instructions the processor has.
#pragma once

#include <cstddef>
#include <cstring>

// Copies length bytes (the blocks must not overlap); dst.
inline void* FastMemCpy(void* dst, const void* src, size_t length) { return std::memcpy(dst, src, length); }
// Fills length bytes with the low byte of value; dst.
inline void* FastMemSet(void* dst, int value, size_t length) { return std::memset(dst, value, length); }
