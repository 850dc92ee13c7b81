// SPDX-License-Identifier: GPL-3.0-or-later
// The image object behind an HIMAGE, its lock and its validity test, for the bitmap core and
// the subsystems that attach records to images.
#pragma once

#include <cstdint>
#include <memory>

#include "kba/kim.h"
#include "kba/kim_image_ref.h"
#include "platform/win/sync.h"
#include "platform/win/types.h"

class CExifData;
class CGifData;
class CCacheImageDataSource;
class PhotoInfo;
struct InfoDataAccessContainer;
struct KimXMPData;
struct KimSpecialDataSection;
struct tagKimTransparentKey;
class KimMakerNoteList;

// Number of colour-key records that every image object carries room for.
constexpr int kKimMaxColorKeys = 10;

// The stored save settings of an image (their meanings belong to the format table).
struct KimFormatSettings {
  uint32_t compression;
  double quality;           // 80.0 in a new image
  uint32_t mode;            // 4 in a new image
  uint32_t format_id;       // 0 = unknown
  uint32_t flags;
  uint32_t chroma_subsampling;
};

struct tagKimImage {
  tagKimImage* self;        // the object's own address while it is live
  HBITMAP bitmap;           // DIB section holding the pixels, or null
  int32_t header_size;      // bytes of the header block
  BITMAPINFOHEADER* header; // header, colour table or masks, embedded profile (malloc, owned)
  BYTE* bits;               // pixel rows, bottom-up, padded to 4 bytes
  void* aligned_base;       // when set, the allocation that release frees instead of bits
  int32_t pixels_not_owned; // 1 for a caller's buffer
  int32_t checksum;         // cached checksum of pixels and palette, 0 = not computed
  HIMAGE next_frame;        // linked (one reference)
  HIMAGE first_frame;       // not counted
  tagKimTransparentKey* color_keys;  // kKimMaxColorKeys records, new[] with the object
  int32_t color_key_count;
  HIMAGE color_key_mask;     // linked
  HIMAGE transparency_image; // linked
  int32_t rotation_angle;    // 0 to 359 degrees
  HIMAGE rotated_image;      // linked
  int32_t reference_count;
  CExifData* exif_data;
  CGifData* gif_data;
  KimFormatSettings format;
  uint32_t resolution_unit;  // 0 to 3
  double x_resolution;       // 0 = none
  double y_resolution;
  HIMAGE* pages;             // pages 2 to n (new[]), each holding one reference, or null
  int32_t page_count;        // entries in `pages`
  KimSpecialDataSection* special_data;
  InfoDataAccessContainer* metadata_container;
  PhotoInfo* iptc_data;
  KimXMPData* xmp_data;
  KimMakerNoteList* maker_notes;
  CCacheImageDataSource* cache_data_source;
  int32_t color_space;
  BYTE* icc_profile;         // new[]
  int32_t icc_profile_size;
  void* user_data;           // the caller's, never interpreted
  CRITICAL_SECTION* lock;    // optional; no creator installs one
};

// Modes of KimLockImage; the lock is the same for both.
constexpr int kKimLockRead = 1;
constexpr int kKimLockWrite = 2;

// The object of a live handle with its lock entered, or null for 0 and for any handle that is
// not a live image (checked against the set of live objects before the object is read).
tagKimImage* KimLockImage(HIMAGE image, int mode);
// Leaves the lock of *holder's object when it has one and sets *holder to null; a null
// holder or object is allowed.
void KimUnlockImage(tagKimImage** holder);
// Leaves the critical section that *holder points to, when set.
void KimLeaveSection(CRITICAL_SECTION** holder);

// Holds an image locked for its own lifetime; Get() is null when the handle was not valid.
class KimImageLock {
 public:
  KimImageLock(HIMAGE image, int mode) : object_(KimLockImage(image, mode)) {}
  ~KimImageLock() { KimUnlockImage(&object_); }
  KimImageLock(const KimImageLock&) = delete;
  KimImageLock& operator=(const KimImageLock&) = delete;

  tagKimImage* Get() const { return object_; }
  tagKimImage* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }
  // Leaves the lock before the end of the scope.
  void Release() { KimUnlockImage(&object_); }

 private:
  tagKimImage* object_;
};

// Holds a source image locked for reading and then a different target locked for writing, as
// operations between two images do; both are null unless both handles are valid and differ.
class KimTransferLock {
 public:
  KimTransferLock(HIMAGE source, HIMAGE target)
      : source_(source != target ? source : 0, kKimLockRead), target_(source_ ? target : 0, kKimLockWrite) {}

  tagKimImage* source() const { return target_ ? source_.Get() : nullptr; }
  tagKimImage* target() const { return target_.Get(); }
  explicit operator bool() const { return static_cast<bool>(target_); }

 private:
  KimImageLock source_;
  KimImageLock target_;
};

// True while `image` is the handle of a live image object.
bool KimIsLiveImage(HIMAGE image);

// A new zeroed object with one reference, room for the colour keys and the default format
// settings; null when memory fails.
tagKimImage* KimNewImageObject();
// Gives back one reference, freeing the object at 0 (keeping a DIB section alive when
// `keep_dib_section` is set); answers the new count, 0 also for an invalid handle.
int KimReleaseImage(HIMAGE image, bool keep_dib_section);

// Replaces the object's frame data by `data` (null for none), giving back the reference that
// the old record holds on its saved background; the caller holds the object's write lock.
void KimReplaceGifData(tagKimImage& object, std::unique_ptr<CGifData> data);

// Number of image objects made and not yet freed.
LONG KimLiveImageCount();
// Writes the count of images still live to the debugger output when it is not 0; run once at
// the bitmap core's shutdown.
void KimReportLeakedImages();

// Colour-table entries that the header block has room for after its header.
inline int KimColorTableRoom(const tagKimImage& object) {
  return object.header ? (object.header_size - static_cast<int>(object.header->biSize)) / 4 : 0;
}

inline HIMAGE KimHandleOf(const tagKimImage* object) { return reinterpret_cast<HIMAGE>(object); }
