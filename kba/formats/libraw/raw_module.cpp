// SPDX-License-Identifier: GPL-3.0-or-later
// LibRaw behind the C functions of raw_module.h: each call goes to the file's LibRaw object,
// and no exception leaves the module.
#include "kba/formats/raw_module.h"

#include <libraw/libraw.h>

#include <cstdio>
#include <memory>
#include <new>

#include "kba/formats/libraw/raw_datastream.h"

#define KBA_RAW_EXPORT extern "C" __attribute__((visibility("default")))

struct KbaRawFile {
  KbaRawFile(tagSTREAMCB& stream, int64_t start, int64_t size)
      : raw(LIBRAW_OPIONS_NO_DATAERR_CALLBACK), data(stream, start, size) {}
  ~KbaRawFile() { raw.recycle(); }

  LibRaw raw;
  RawStreamData data;
};

namespace {

// A LibRaw call's code, or the code of the exception it raised.
template <typename Call>
int Guarded(Call call) {
  try {
    return call();
  } catch (const std::bad_alloc&) {
    return LIBRAW_UNSUFFICIENT_MEMORY;
  } catch (...) {
    return LIBRAW_UNSPECIFIED_ERROR;
  }
}

libraw_processed_image_t* GuardedPicture(int* error, libraw_processed_image_t* (LibRaw::*make)(int*), LibRaw& raw) {
  libraw_processed_image_t* picture = nullptr;
  *error = Guarded([&] {
    int made = LIBRAW_SUCCESS;
    picture = (raw.*make)(&made);
    return made;
  });
  return picture;
}

}  // namespace

KBA_RAW_EXPORT KbaRawFile* KbaRawCreate(tagSTREAMCB* stream, int64_t start, int64_t size) {
  try {
    return new KbaRawFile(*stream, start, size);
  } catch (...) {
    return nullptr;
  }
}

KBA_RAW_EXPORT void KbaRawDestroy(KbaRawFile* file) { delete file; }

KBA_RAW_EXPORT libraw_data_t* KbaRawImageData(KbaRawFile* file) { return &file->raw.imgdata; }

KBA_RAW_EXPORT int KbaRawOpen(KbaRawFile* file) {
  return Guarded([&] {
    // LibRaw reads the header from where the data stand.
    file->data.seek(0, SEEK_SET);
    return file->raw.open_datastream(&file->data);
  });
}

KBA_RAW_EXPORT void KbaRawRecycle(KbaRawFile* file) {
  Guarded([&] {
    file->raw.recycle();
    return LIBRAW_SUCCESS;
  });
}

KBA_RAW_EXPORT void KbaRawSensorPlaceOf(KbaRawFile* file, KbaRawSensorPlace* place) {
  const unpacker_data_t& unpacker = file->raw.get_internal_data_pointer()->unpacker_data;
  place->offset = unpacker.data_offset;
  place->size = unpacker.data_size;
  place->tileWidth = unpacker.tile_width;
}

KBA_RAW_EXPORT int KbaRawColour(KbaRawFile* file, int row, int column) { return file->raw.COLOR(row, column); }

KBA_RAW_EXPORT int KbaRawFujiRotated(KbaRawFile* file) { return file->raw.is_fuji_rotated(); }

KBA_RAW_EXPORT int KbaRawUnpack(KbaRawFile* file) {
  return Guarded([&] { return file->raw.unpack(); });
}

KBA_RAW_EXPORT int KbaRawUnpackThumb(KbaRawFile* file) {
  return Guarded([&] { return file->raw.unpack_thumb(); });
}

KBA_RAW_EXPORT void KbaRawSetProgress(KbaRawFile* file, progress_callback handler, void* data) {
  file->raw.set_progress_handler(handler, data);
}

KBA_RAW_EXPORT int KbaRawProcess(KbaRawFile* file) {
  return Guarded([&] { return file->raw.dcraw_process(); });
}

KBA_RAW_EXPORT libraw_processed_image_t* KbaRawMakePicture(KbaRawFile* file, int* error) {
  return GuardedPicture(error, &LibRaw::dcraw_make_mem_image, file->raw);
}

KBA_RAW_EXPORT libraw_processed_image_t* KbaRawMakeThumbPicture(KbaRawFile* file, int* error) {
  return GuardedPicture(error, &LibRaw::dcraw_make_mem_thumb, file->raw);
}

KBA_RAW_EXPORT void KbaRawFreePicture(libraw_processed_image_t* picture) { LibRaw::dcraw_clear_mem(picture); }
