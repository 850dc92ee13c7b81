// SPDX-License-Identifier: GPL-3.0-or-later
// The libpng set-up that the PNG reader, writer and older forms share: read and write
// structures whose errors jump back to one recovery point and whose warnings are dropped
// unless a caller collects them,
// data exchanged with a tagSTREAMCB stream, and the one boundary function that turns a libpng
// error into a plain result, so that no C++ exception ever crosses libpng's frames.
#pragma once

#include <png.h>

#include <cstdint>
#include <functional>
#include <string>

#include "kba/formats/codec_contract.h"

struct tagSTREAMCB;

// The largest width and height libpng accepts.
constexpr png_uint_32 kPngLargestSide = 1000000;

// The largest block libpng gets from us. Its row buffers stay far below it at the largest
// width; a text or profile chunk that claims more is skipped instead of being allocated for.
constexpr png_alloc_size_t kPngLargestAllocation = png_alloc_size_t{64} << 20;

// The PNG signature.
constexpr uint8_t kPngSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};

// libpng's read or write structure and its info structure, destroyed together.
class PngStructs {
 public:
  enum class Kind { kRead, kWrite };

  // Creates the main structure with the shared error handling and size limits; png() is null
  // when that failed. The info structure is made by CreateInfo().
  explicit PngStructs(Kind kind);
  ~PngStructs();
  PngStructs(const PngStructs&) = delete;
  PngStructs& operator=(const PngStructs&) = delete;

  // False when the info structure cannot be created.
  bool CreateInfo();

  png_structp png() const { return png_; }
  png_infop info() const { return info_; }

 private:
  Kind kind_;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
};

// Runs step(context) with libpng's recovery point set and answers false when libpng reported an
// error, which cuts the step short. Frames between this call and the error are left without
// unwinding: a step must not own anything that needs destroying, nor let an exception out of
// a libpng callback.
bool PngRunGuarded(png_structp png, void (*step)(void* context), void* context);

// PngRunGuarded for a callable without arguments.
template <typename Step>
bool PngGuarded(png_structp png, Step& step) {
  return PngRunGuarded(png, [](void* callable) { (*static_cast<Step*>(callable))(); }, &step);
}

// The rows of an image read by libpng, every pass of an interlaced file into the same rows;
// plain data, used inside a guarded step. Row y from the top lies at top + y × step (a
// negative step for bottom-up images).
struct PngRowReading {
  png_structp png;
  BYTE* top;
  int64_t step;
  png_uint_32 height;
  int passes;
  KimProgressCallback progress;  // may be null
  void* user;
  bool cancelled;  // set when the progress callback asked to stop
  // Called with each row's index once its last pass is read; may be empty.
  std::function<void(png_uint_32 y)> row_read = {};
};

// Reads the rows of every pass. After a row whose index modulo the pass count equals the pass,
// the progress callback gets (pass × height + row, passes × height); a negative answer stops
// the reading with `cancelled` set.
void PngReadPasses(PngRowReading& reading);

// From now on libpng's warnings are appended to *into, separated by "; "; a null `into` drops
// them again. Errors still jump back to the recovery point.
void PngCollectWarnings(png_structp png, std::string* into);

// Data comes from the stream; a short read raises libpng's error "Read Error!".
void PngReadFromStream(png_structp png, tagSTREAMCB* stream);
// Data goes to the stream; a short write raises libpng's error "Write Error!". Flushing does
// nothing.
void PngWriteToStream(png_structp png, tagSTREAMCB* stream);
