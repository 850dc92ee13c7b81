// SPDX-License-Identifier: GPL-3.0-or-later
// The module that holds LibRaw (libkbaraw.so beside the support library). LibRaw's interface is
// C++ classes, which cannot be reached through GetProcAddress, so these C functions wrap the
// calls the RAW readers make; the support library loads the module on the first RAW file and
// links nothing of LibRaw itself. Its data (the sizes, colour data, parameters and sensor
// data of the open file) are LibRaw's C structures, read and set in place through
// KbaRawImageData.
#pragma once

#include <libraw/libraw_types.h>

#include <cstdint>

#define KBA_RAW_MODULE "libkbaraw.so"

struct tagSTREAMCB;
// One LibRaw object and the stream view it reads from.
struct KbaRawFile;

// Where the sensor data of the opened file lie, as LibRaw found them.
struct KbaRawSensorPlace {
  int64_t offset;      // from the start of the data
  int64_t size;        // 0 when not known
  int32_t tileWidth;   // 0 for data that are not tiled
};

extern "C" {
// A LibRaw object over the `size` bytes of `stream` from `start`, with the data-error callback
// off; null when it cannot be made. The stream must outlive it.
KbaRawFile* KbaRawCreate(tagSTREAMCB* stream, int64_t start, int64_t size);
// Recycles and frees the object; null is ignored.
void KbaRawDestroy(KbaRawFile* file);
// LibRaw's data of the object, which stay at this place for its life.
libraw_data_t* KbaRawImageData(KbaRawFile* file);
// Reads the header from the start of the data; a LibRaw error code.
int KbaRawOpen(KbaRawFile* file);
// Forgets the opened file, so that it can be opened again.
void KbaRawRecycle(KbaRawFile* file);
void KbaRawSensorPlaceOf(KbaRawFile* file, KbaRawSensorPlace* place);
// LibRaw's colour index of a pixel of the visible frame.
int KbaRawColour(KbaRawFile* file, int row, int column);
// Nonzero for a Fujifilm sensor whose picture LibRaw turns by 45 degrees.
int KbaRawFujiRotated(KbaRawFile* file);
int KbaRawUnpack(KbaRawFile* file);
int KbaRawUnpackThumb(KbaRawFile* file);
// The progress handler for the next steps; null removes it.
void KbaRawSetProgress(KbaRawFile* file, progress_callback handler, void* data);
int KbaRawProcess(KbaRawFile* file);
// The developed picture or the unpacked preview in memory, freed with KbaRawFreePicture; null
// with a LibRaw error code in `error`.
libraw_processed_image_t* KbaRawMakePicture(KbaRawFile* file, int* error);
libraw_processed_image_t* KbaRawMakeThumbPicture(KbaRawFile* file, int* error);
void KbaRawFreePicture(libraw_processed_image_t* picture);
}
