// SPDX-License-Identifier: GPL-3.0-or-later
// Block operations on an open file: setting its size, copying a run of bytes from one file to
// another and filling a run with one byte value, all at the files' current positions. Each
// takes the address of a variable holding the file handle; INVALID_HANDLE_VALUE there means
// no file. Copies and fills move data in pieces of 65,536 bytes.
#pragma once

#include <cstdint>

#include "kba/export.h"
#include "kba/kim.h"
#include "platform/win/types.h"

// Sets the end of the file at the size and moves the position back where it was (it may now
// lie beyond the end). 0 on success, -1 for no file or a failure.
extern "C" KBA_API int KdaFileSetSize(HANDLE* file, int64_t size);
// Copies the count from the source's position to the target's position; both advance. 1 on
// success (also for a count of 0), 0 for no file, a short read or a short write.
extern "C" KBA_API int KdaFileCopyData(HANDLE* target, HANDLE* source, int64_t count);
// Writes the byte value count times at the position. 1 on success, 0 for no file or a short
// write.
extern "C" KBA_API int KdaFileFill(HANDLE* file, BYTE value, int64_t count);
// Deletes the image the variable holds (when it holds one) and sets the variable to 0.
extern "C" KBA_API void KdaFreeImageHolder(HIMAGE* image);
