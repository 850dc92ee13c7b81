// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/formats/png_libpng.h"

#include <csetjmp>
#include <cstdlib>
#include <limits>
#include <new>
#include <string>

#include "kba/kim_streams.h"

namespace {

// libpng's error handler: the message is not shown; control goes back to the recovery point.
[[noreturn]] void JumpToRecoveryPoint(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// Needed even though it does nothing: with a null warning handler libpng prints warnings to
// stderr.
void IgnoreWarning(png_structp, png_const_charp) {}

// Runs inside libpng's frames, so no exception may leave it: a reason that cannot be stored
// is lost.
void CollectWarning(png_structp png, png_const_charp message) noexcept {
  // Not null here, since PngCollectWarnings installs this handler only together with a string.
  auto* into = static_cast<std::string*>(png_get_error_ptr(png));
  try {
    if (!into->empty()) into->append("; ");
    into->append(message ? message : "");
  } catch (const std::bad_alloc&) {
  }
}

// Stream callbacks count in int32_t; a longer length would change its value in the cast.
bool FitsCount(size_t length) { return length <= static_cast<size_t>(std::numeric_limits<int32_t>::max()); }

void ReadThroughStream(png_structp png, png_bytep data, size_t length) {
  auto* stream = static_cast<tagSTREAMCB*>(png_get_io_ptr(png));
  if (!FitsCount(length) || !stream->read ||
      stream->read(stream, data, static_cast<int32_t>(length)) != static_cast<int32_t>(length)) {
    png_error(png, "Read Error!");
  }
}

void WriteThroughStream(png_structp png, png_bytep data, size_t length) {
  auto* stream = static_cast<tagSTREAMCB*>(png_get_io_ptr(png));
  if (!FitsCount(length) || !stream->write ||
      stream->write(stream, data, static_cast<int32_t>(length)) != static_cast<int32_t>(length)) {
    png_error(png, "Write Error!");
  }
}

// With a null flush function libpng falls back to its own, which takes the io pointer for a FILE,
// not a tagSTREAMCB.
void FlushNothing(png_structp) {}

// libpng's memory; a block above the cap is refused (libpng skips a chunk it cannot hold).
png_voidp Allocate(png_structp, png_alloc_size_t size) {
  return size <= kPngLargestAllocation ? std::malloc(size) : nullptr;
}

void Free(png_structp, png_voidp block) { std::free(block); }

}  // namespace

PngStructs::PngStructs(Kind kind) : kind_(kind) {
  // The version text must be the one of the headers we were built with: libpng refuses a
  // structure for any other minor version.
  png_ = kind == Kind::kRead ? png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, &JumpToRecoveryPoint,
                                                        &IgnoreWarning, nullptr, &Allocate, &Free)
                             : png_create_write_struct_2(PNG_LIBPNG_VER_STRING, nullptr, &JumpToRecoveryPoint,
                                                         &IgnoreWarning, nullptr, &Allocate, &Free);
  if (png_) png_set_user_limits(png_, kPngLargestSide, kPngLargestSide);
}

PngStructs::~PngStructs() {
  if (!png_) return;
  png_infopp info = info_ ? &info_ : nullptr;
  if (kind_ == Kind::kRead) png_destroy_read_struct(&png_, info, nullptr);
  else png_destroy_write_struct(&png_, info);
}

// A repeated call keeps the existing info structure and answers true.
bool PngStructs::CreateInfo() {
  if (png_ && !info_) info_ = png_create_info_struct(png_);
  return info_ != nullptr;
}

bool PngRunGuarded(png_structp png, void (*step)(void* context), void* context) {
  // setjmp answers 0 at first and 1 after JumpToRecoveryPoint. It must stay in this function,
  // whose frame is still alive while step runs.
  if (setjmp(png_jmpbuf(png))) return false;
  step(context);
  return true;
}

void PngCollectWarnings(png_structp png, std::string* into) {
  // png_set_error_fn replaces both handlers at once, so the error handler has to be given again.
  png_set_error_fn(png, into, &JumpToRecoveryPoint, into ? &CollectWarning : &IgnoreWarning);
}

void PngReadFromStream(png_structp png, tagSTREAMCB* stream) { png_set_read_fn(png, stream, &ReadThroughStream); }

void PngWriteToStream(png_structp png, tagSTREAMCB* stream) {
  png_set_write_fn(png, stream, &WriteThroughStream, &FlushNothing);
}

void PngReadPasses(PngRowReading& reading) {
  // Computed in 64 bits, as are the steps done; at most 7 passes of 1000000 rows make 7000000,
  // which fits the int passed on.
  const int64_t total = reading.passes * static_cast<int64_t>(reading.height);
  for (int pass = 0; pass < reading.passes; ++pass) {
    for (png_uint_32 y = 0; y < reading.height; ++y) {
      // Widened before multiplying, so a negative step walks upwards from the top row.
      png_bytep row = reading.top + static_cast<int64_t>(y) * reading.step;
      png_read_rows(reading.png, &row, nullptr, 1);
      if (pass == reading.passes - 1 && reading.row_read) reading.row_read(y);
      // Spreads the progress calls over the passes: with 7 passes of 16 rows, pass 2 reports after
      // rows 2 and 9, as 34 and 41 of 112. A single pass reports after every row.
      if (static_cast<int>(y % static_cast<png_uint_32>(reading.passes)) != pass) continue;
      const int64_t done = pass * static_cast<int64_t>(reading.height) + y;
      if (KimProgressStops(reading.progress, static_cast<int>(done), static_cast<int>(total), reading.user)) {
        reading.cancelled = true;
        return;
      }
    }
  }
}
