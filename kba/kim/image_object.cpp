// SPDX-License-Identifier: GPL-3.0-or-later
// Life of image objects: creation of the bare object, the validity test and lock, release by
// reference count, and the count of live images with its report at shutdown.
#include "kba/kim/image_object.h"

#include <cstdlib>
#include <mutex>
#include <new>
#include <unordered_set>

#include "kba/formats/gif_data.h"
#include "kba/imageops/transparency.h"
#include "kba/kim/aligned_memory.h"
#include "kba/kim/maker_notes.h"
#include "kba/metadata/image_records.h"
#include "kba/metadata/info_container.h"
#include "kba/metadata/special_data.h"
#include "platform/gdi/objects.h"
#include "platform/win/debug_output.h"
#include "platform/win/format.h"

namespace {

// The image objects between creation and release. A handle is looked up here before its
// object is read, so a stale handle never reaches freed memory.
class LiveObjects {
 public:
  bool Add(const tagKimImage* object) {
    std::lock_guard guard(mutex_);
    try {
      objects_.insert(object);
      return true;
    } catch (const std::bad_alloc&) {
      return false;
    }
  }

  void Remove(const tagKimImage* object) {
    std::lock_guard guard(mutex_);
    objects_.erase(object);
  }

  // True for a live object whose self field holds its address; `lock` receives its lock,
  // read while the object cannot be freed.
  bool Check(const tagKimImage* object, CRITICAL_SECTION** lock) {
    std::lock_guard guard(mutex_);
    if (!objects_.contains(object) || object->self != object) return false;
    if (lock) *lock = object->lock;
    return true;
  }

 private:
  std::mutex mutex_;
  std::unordered_set<const tagKimImage*> objects_;
};

LiveObjects& Live() {
  static LiveObjects live;
  return live;
}

LONG g_live_image_count = 0;

tagKimImage* ObjectOf(HIMAGE image) { return reinterpret_cast<tagKimImage*>(image); }

// Gives back one reference of each linked image while the parent stays alive; a link whose
// image was freed by that is cleared.
void ReleaseLinksOnce(tagKimImage& object) {
  for (HIMAGE* link : {&object.next_frame, &object.color_key_mask, &object.transparency_image, &object.rotated_image}) {
    if (*link && KimReleaseImage(*link, false) == 0) *link = 0;
  }
}

void FreePixels(tagKimImage& object, bool keep_dib_section) {
  if (object.pixels_not_owned) return;
  if (object.bitmap) {
    if (!keep_dib_section) DeleteObject(object.bitmap);
    return;
  }
  KimAlignedFree(object.aligned_base ? object.aligned_base : object.bits);
}

void FreePages(tagKimImage& object) {
  if (!object.pages) return;
  for (int32_t i = 0; i < object.page_count; ++i) {
    if (object.pages[i]) KIMDeleteImage(object.pages[i]);
  }
  delete[] object.pages;
}

// Frees the object and everything it owns except its linked images; the caller holds its lock.
void FreeObject(tagKimImage* object, bool keep_dib_section) {
  Live().Remove(object);
  object->self = nullptr;
  FreePixels(*object, keep_dib_section);
  std::free(object->header);
  if (object->gif_data && object->gif_data->background) {
    KimReleaseImage(object->gif_data->background, false);
    object->gif_data->background = 0;
  }
  delete[] object->color_keys;
  delete object->exif_data;
  delete object->gif_data;
  FreePages(*object);
  KimFreeSpecialDataSection(&object->special_data, 1);
  InfoDataAccessContainerFree(object->metadata_container);
  delete[] object->icc_profile;
  delete object->iptc_data;
  delete object->maker_notes;
  delete object->cache_data_source;
  delete object->xmp_data;
  if (object->lock) {
    LeaveCriticalSection(object->lock);
    DeleteCriticalSection(object->lock);
    std::free(object->lock);
  }
  std::free(object);
  InterlockedDecrement(&g_live_image_count);
}

}  // namespace

bool KimIsLiveImage(HIMAGE image) { return image && Live().Check(ObjectOf(image), nullptr); }

tagKimImage* KimLockImage(HIMAGE image, int /*mode: one lock serves reading and writing*/) {
  CRITICAL_SECTION* lock = nullptr;
  if (!image || !Live().Check(ObjectOf(image), &lock)) return nullptr;
  if (lock) EnterCriticalSection(lock);
  return ObjectOf(image);
}

void KimUnlockImage(tagKimImage** holder) {
  if (!holder || !*holder) return;
  if ((*holder)->lock) LeaveCriticalSection((*holder)->lock);
  *holder = nullptr;
}

void KimLeaveSection(CRITICAL_SECTION** holder) {
  if (holder && *holder) LeaveCriticalSection(*holder);
}

tagKimImage* KimNewImageObject() {
  auto* object = static_cast<tagKimImage*>(std::calloc(1, sizeof(tagKimImage)));
  if (!object) return nullptr;
  object->color_keys = new (std::nothrow) tagKimTransparentKey[kKimMaxColorKeys]();
  object->reference_count = 1;
  object->format.quality = 80.0;
  object->format.mode = 4;
  object->self = object;
  if (!object->color_keys || !Live().Add(object)) {
    delete[] object->color_keys;
    std::free(object);
    return nullptr;
  }
  InterlockedIncrement(&g_live_image_count);
  return object;
}

int KimReleaseImage(HIMAGE image, bool keep_dib_section) {
  tagKimImage* object = KimLockImage(image, kKimLockWrite);
  if (!object) {
    OutputDebugStringA("KIM32: PERMISSION!!! ->>> IODelete\n");
    return 0;
  }
  // Each reference holds one of every linked image. They are given back, and the lock is read,
  // while this reference still keeps the object alive: once the count drops, another thread's
  // release may free it at once.
  ReleaseLinksOnce(*object);
  CRITICAL_SECTION* const lock = object->lock;
  const LONG count = InterlockedDecrement(&object->reference_count);
  if (count > 0) {
    if (lock) LeaveCriticalSection(lock);
    return count;
  }
  FreeObject(object, keep_dib_section);
  return 0;
}

LONG KimLiveImageCount() { return __atomic_load_n(&g_live_image_count, __ATOMIC_SEQ_CST); }

void KimReportLeakedImages() {
  const LONG count = KimLiveImageCount();
  if (count == 0) return;
  char text[256];
  wsprintfA(text, "KIM32: Leaked images (%i) !\n", count);
  OutputDebugStringA(text);
}

int KIMDeleteImage(HIMAGE image) {
  if (!image) return 0;
  KimReleaseImage(image, false);
  return 1;
}

int KIMDeleteImageSafe(HIMAGE* image) {
  if (!image) return 0;
  const int result = KIMDeleteImage(*image);
  if (result) *image = 0;
  return result;
}

HBITMAP KIMDeleteImageDetach(HIMAGE image) {
  const HBITMAP bitmap = KIMGetBitmap(image);
  // While other references remain, the section still belongs to the image.
  if (KimReleaseImage(image, true) > 0) return nullptr;
  return bitmap;
}

int KimGetImageReferenceCount(HIMAGE image) {
  KimImageLock object(image, kKimLockRead);
  return object ? object->reference_count : 0;
}

void KimDelete(void* block) { ::operator delete(block); }

void KimDNGSDKFreeWhiteBalanceSettings(void* block) { KimDelete(block); }

void KimReplaceGifData(tagKimImage& object, std::unique_ptr<CGifData> data) {
  if (object.gif_data && object.gif_data->background) KIMDeleteImage(object.gif_data->background);
  delete object.gif_data;
  object.gif_data = data.release();
}
