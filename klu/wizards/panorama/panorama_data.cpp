// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/panorama/panorama_data.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "kba/kim_depth.h"
#include "kba/kim_fills.h"
#include "kba/kim_formats.h"
#include "kba/kim_info.h"
#include "kba/kim_loading.h"
#include "klu/wizards/panorama/rounding.h"
#include "platform/win/mul_div.h"

namespace {

using panorama_rounding::RoundHalfAway;

// Metadata items read from the photos.
constexpr uint32_t kItemFocalLength = 19;
constexpr uint32_t kItemFocalLength35 = 20;
constexpr uint32_t kItemCameraMaker = 35;
constexpr uint32_t kItemCameraModel = 36;

// Succeeds when the item exists and is stored as a float; otherwise *value is left as it was.
bool ReadFloatItem(HIMAGE image, uint32_t id, float* value) {
  BYTE buffer[16] = {};  // a value comes back only when a buffer is given
  InfoItemDetails details{};
  details.id = id;
  details.size = sizeof(buffer);
  if (!KimInfoGetDataValue(image, buffer, &details) || details.type != kInfoTypeFloat) return false;
  *value = details.value.real;
  return true;
}

// A text item of up to 512 bytes into a 256-character field.
bool ReadTextItem(HIMAGE image, uint32_t id, wchar_t (&text)[256]) {
  wchar_t buffer[256] = {};
  InfoItemDetails details{};
  details.id = id;
  details.size = sizeof(buffer);
  if (!KimInfoGetDataValue(image, buffer, &details) || details.type != kInfoTypeText) return false;
  // An item that fills the whole buffer may lack its terminator, and wcscpy below needs one; at
  // most 255 characters are copied.
  buffer[255] = 0;
  std::wcscpy(text, buffer);
  return true;
}

void ReadCameraFacts(HIMAGE image, sCameraInfo* camera) {
  float focal = 0;
  if (ReadFloatItem(image, kItemFocalLength, &focal)) {
    // The comparison has to come before focalLength is overwritten. Facts gather over several
    // photos in one record: 35 followed by 50 sets the differing flag, which stays until
    // ResetCameraInfo.
    if ((camera->flags & kCameraFocalRead) && camera->focalLength != focal) camera->flags |= kCameraFocalsDiffer;
    camera->flags |= kCameraFocalRead;
    camera->focalLength = focal;
  }
  if (ReadFloatItem(image, kItemFocalLength35, &focal)) {
    camera->flags |= kCameraFocal35Read;
    camera->focalLength35 = focal;
  }
  // Maker and model are read until a photo supplies a model; a maker alone leaves the next photo
  // to be asked again.
  if (camera->makerModelRead) return;
  if (ReadTextItem(image, kItemCameraMaker, camera->maker)) camera->flags |= kCameraMakerRead;
  if (ReadTextItem(image, kItemCameraModel, camera->model)) {
    camera->flags |= kCameraModelRead;
    camera->makerModelRead = 1;
  }
}

// The load flags go in as the loader's extra flags, on top of its usual steps (mask 0).
HIMAGE LoadWithFlags(const wchar_t* path, uint32_t flags) {
  return KIMLoadImageW(nullptr, path, nullptr, 0, static_cast<int>(flags));
}

// The photo at 24 bits; the loaded image is freed.
HIMAGE To24Bits(HIMAGE loaded) {
  // The caller gives up its handle: a 24-bit photo comes back as the same image, while any other
  // depth is freed, even when the conversion fails and 0 is answered.
  const int depth = KIMbpp(loaded);
  if (depth == 24) return loaded;
  HIMAGE converted = 0;
  if (depth < 24) {
    converted = KIMColorConvert(loaded, 24, KIM_DITHER_NONE, KIM_PALETTE_FIXED, 0, nullptr, nullptr);
  } else {
    converted = KIMCreateImage(KIMWidth(loaded), KIMHeight(loaded), 24);
    if (converted && !KimConvertColors(loaded, converted, 0, 24, 0, nullptr, nullptr, 0)) {
      KIMDeleteImage(converted);
      converted = 0;
    }
  }
  KIMDeleteImage(loaded);
  return converted;
}

}  // namespace

// Handles are zeroed without being freed, so the record must not own images at this point.
void InitPanoramaImage(sPanoramaImage* image) {
  wchar_t kept[260];  // the caller's path stays
  std::wmemcpy(kept, image->path, 260);
  std::memset(static_cast<void*>(image), 0, sizeof(*image));
  std::wmemcpy(image->path, kept, 260);
}

void ResetCameraInfo(sCameraInfo* camera) {
  camera->flags = 0;
  camera->makerModelRead = 0;
  camera->focalLength = 0;
  camera->focalLength35 = 0;
  camera->cropFactor = 0;
  camera->firstWidth = 0;
}

CPanoramaData::CPanoramaData() = default;

CPanoramaData::~CPanoramaData() { Clear(); }

bool CPanoramaData::Reserve(int wanted) {
  if (wanted <= capacity) return true;
  // Growth in steps saves copying on each added photo: without growBy, 100 images give a step of
  // 12 and fewer than 40 give 4.
  const int step = growBy ? growBy : std::clamp(imageCount / 8, 4, 1024);
  const int newCapacity = std::max(wanted, capacity + step);
  // aligned_alloc expects a size that is a multiple of the alignment, so 1000 bytes become 1024.
  const size_t bytes = (sizeof(sPanoramaImage) * newCapacity + 63) / 64 * 64;
  auto* grown = static_cast<sPanoramaImage*>(std::aligned_alloc(64, bytes));
  if (!grown) return false;
  // The records move as raw bytes and their image handles with them, so the old block is freed
  // without deleting images. References into the old array are invalid afterwards.
  if (imageCount) std::memcpy(static_cast<void*>(grown), images, sizeof(sPanoramaImage) * imageCount);
  std::free(images);
  images = grown;
  capacity = newCapacity;
  return true;
}

// Stores just the path; pixels arrive with LoadImageAt. When memory runs out the list stays
// unchanged and the caller isn't told.
void CPanoramaData::AddImage(const wchar_t* path) {
  if (!Reserve(imageCount + 1)) return;
  sPanoramaImage& image = images[imageCount++];
  std::memset(static_cast<void*>(&image), 0, sizeof(image));
  // wcsncpy writes no terminator when the path fills all 259 characters, so the last place is set
  // by hand.
  std::wcsncpy(image.path, path, 259);
  image.path[259] = 0;
  InitPanoramaImage(&image);
}

int CPanoramaData::IsImageAt(int index, const wchar_t* path) const {
  return index >= 0 && index < imageCount && std::wcscmp(images[index].path, path) == 0 ? 1 : 0;
}

int CPanoramaData::LoadImageAt(int index, sCameraInfo* info) {
  if (index < 0 || index >= imageCount) return 0;
  sPanoramaImage& record = images[index];
  HIMAGE loaded = LoadWithFlags(record.path, info ? 0x300193 : 0x200000);
  if (loaded && info) ReadCameraFacts(loaded, info);
  if (!loaded) return 0;
  // The depth has to be taken here, as To24Bits may free the loaded image.
  maxSourceBpp = std::max(maxSourceBpp, KIMbpp(loaded));
  const HIMAGE photo = To24Bits(loaded);
  if (!photo) return 0;
  tagKimFileInfo fileInfo{};
  if (KIMGetInfoFileW(record.path, &fileInfo)) sourceFormat = static_cast<int>(fileInfo.format_id);
  // The old images go once the new photo is ready, so a failed load or conversion leaves the
  // record's earlier ones in place.
  KIMDeleteImageSafe(&record.hPreview);
  KIMDeleteImageSafe(&record.hWork);
  const int w = KIMWidth(photo), h = KIMHeight(photo);
  if (index == 0) {
    // The first photo sets the scale for the whole list, so index 0 has to be loaded before the
    // others. A photo of 3000 by 2000 gets 400 / 3000 and a preview of about 400 by 266; one
    // within 500 by 500 keeps its size.
    previewScale = w > 500 || h > 500 ? 400.0f / std::max(w, h) : 1.0f;
    camera.firstWidth = w, camera.firstHeight = h;
  } else if (camera.firstWidth < MulDiv(w, 7, 10) || camera.firstWidth > MulDiv(w, 15, 10) ||
             camera.firstHeight < MulDiv(h, 7, 10) || camera.firstHeight > MulDiv(h, 15, 10)) {
    // Sizes may differ by a ratio, not by a fixed amount. After a first photo of 3000 by 2000, one
    // of 2000 by 3000 sets the flag, because 2000 is less than 70 percent of its height.
    camera.flags |= kCameraSizesDiffer;
  }
  // The full-size case needs a copy of its own, because the photo itself becomes hWork or is
  // deleted below, and both handles are freed separately.
  record.hPreview = previewScale < 0.9f ? KIMNewSizeImageEx(photo, static_cast<int>(w * previewScale),
                                                            static_cast<int>(h * previewScale), 3, nullptr)
                                        : KIMCreateImageFrom(photo, 0);
  record.previewWidth = KIMWidth(record.hPreview), record.previewHeight = KIMHeight(record.hPreview);
  if (index == 0) {
    const int m = 2 * record.previewWidth;
    // The work image is twice the preview's width when the photo is at least that large both ways:
    // 800 / 3000 for the example above. Ratios from 0.8 up count as 1, so a photo 900 wide (800 /
    // 900) is kept whole.
    workScale = w >= m && h >= 2 * record.previewHeight ? static_cast<float>(m) / w : 1.0f;
    if (workScale >= 0.8f) workScale = 1.0f;
  }
  if (workScale < 1) {
    record.hWork =
        KIMNewSizeImageEx(photo, static_cast<int>(w * workScale), static_cast<int>(h * workScale), 3, nullptr);
    KIMDeleteImage(photo);
  } else {
    // The record takes over the photo here; in the other branch it was deleted after resizing.
    record.hWork = photo;
  }
  record.workWidth = KIMWidth(record.hWork), record.workHeight = KIMHeight(record.hWork);
  return 1;
}

void CPanoramaData::RemoveImagesFrom(int index) {
  // An index below 0 removes everything, one past the end nothing. The array itself is freed when
  // the list empties; otherwise its capacity stays for later additions.
  index = std::clamp(index, 0, imageCount);
  for (int i = index; i < imageCount; ++i) {
    KIMDeleteImageSafe(&images[i].hPreview);
    KIMDeleteImageSafe(&images[i].hWork);
    KIMDeleteImageSafe(&images[i].hProjected);
  }
  if (index == 0) {
    std::free(images);
    images = nullptr;
    imageCount = capacity = 0;
  } else {
    imageCount = index;
  }
  listChanged = 1;
}

void CPanoramaData::FreeProjectedImages() {
  for (int i = 0; i < imageCount; ++i) KIMDeleteImageSafe(&images[i].hProjected);
}

void CPanoramaData::FreeResults() {
  KIMDeleteImageSafe(&hResult);
  KIMDeleteImageSafe(&hResultWork);
  KIMDeleteImageSafe(&hResultView);
  resultDirty = viewDirty = 1;
}

void CPanoramaData::FreeResultView() {
  KIMDeleteImageSafe(&hResultView);
  viewDirty = 1;
}

// Takes ownership of the panorama. The earlier result is freed first, so the handle already held
// must not be passed in again.
void CPanoramaData::SetResult(HIMAGE panorama) {
  FreeResults();
  hResult = panorama;
  resultWidth = KIMWidth(panorama), resultHeight = KIMHeight(panorama);
}

void CPanoramaData::Clear() {
  RemoveImagesFrom(0);
  FreeResults();
}

void CPanoramaData::SetLayout(int newLayout) {
  layout = newLayout;
  UpdateImagesPerRow();
}

// This is a snapshot of the count: with four photos layout 1 gives 1 and another layout gives 4.
// It has to be taken again after the list changes.
void CPanoramaData::UpdateImagesPerRow() { imagesPerRow = layout == 1 ? 1 : imageCount; }

// Names compare by character code, so "img10" comes before "img2". Whole records are swapped,
// which keeps images and paths together, and equal paths keep their order.
void CPanoramaData::SortImagesByName(int order) {
  if (order != 1 && order != 2) return;
  for (int pass = 0; pass + 1 < imageCount; ++pass) {
    for (int i = 0; i + 1 < imageCount - pass; ++i) {
      const int c = std::wcscmp(images[i].path, images[i + 1].path);
      if (order == 1 ? c > 0 : c < 0) std::swap(images[i], images[i + 1]);
    }
  }
}

// The focal length in preview pixels, scaled by the first preview's diagonal. For 400 by 300, also
// assumed for an empty list, the diagonal is 500, and a focal35 of 28 gives 500 / 43.27 * 28,
// rounded to 324.
int CPanoramaData::GetFocalPixels() const {
  const int w = imageCount ? images[0].previewWidth : 400, h = imageCount ? images[0].previewHeight : 300;
  return RoundHalfAway(std::sqrt(static_cast<double>(w) * w + static_cast<double>(h) * h) / std::sqrt(1872.0) *
                       focal35);
}

void CPanoramaData::UpdateViewScale() {
  float scale = 10000;
  for (int i = 0; i < imageCount; ++i) {
    // The smallest ratio wins, so each preview fits its cell. Photos not yet loaded have size 0
    // and are passed over, which also avoids dividing by zero.
    if (images[i].previewWidth) scale = std::min(scale, static_cast<float>(cellWidth) / images[i].previewWidth);
    if (images[i].previewHeight) scale = std::min(scale, static_cast<float>(cellHeight) / images[i].previewHeight);
  }
  viewScale = scale;
}

void CPanoramaData::ZoomIn() {
  if (cellWidth > 5000) return;
  // The cell changes first, since UpdateViewScale derives the scale from it: 200 grows to 250, and
  // ZoomOut brings it back to 200.
  cellWidth = MulDiv(cellWidth, 125, 100), cellHeight = MulDiv(cellHeight, 125, 100);
  UpdateViewScale();
  fitMode = 0;
}

void CPanoramaData::ZoomOut() {
  if (cellWidth > 5000) return;
  cellWidth = MulDiv(cellWidth, 100, 125), cellHeight = MulDiv(cellHeight, 100, 125);
  UpdateViewScale();
  fitMode = 0;
}

void CPanoramaData::ZoomToActualSize() {
  int previewW = 0, previewH = 0, workW = 0, workH = 0;
  for (int i = 0; i < imageCount; ++i) {
    previewW = std::max(previewW, images[i].previewWidth), previewH = std::max(previewH, images[i].previewHeight);
    workW = std::max(workW, images[i].workWidth), workH = std::max(workH, images[i].workHeight);
  }
  if (previewW < workW && previewH < workH) {
    cellWidth = cellHeight = std::max(workW, workH);
    // viewScale is relative to the preview, so showing work images pixel for pixel takes their
    // ratio: 800 against 400 gives 2.
    viewScale = static_cast<float>(workW) / previewW;
  } else {
    cellWidth = cellHeight = std::max(previewW, previewH);
    viewScale = 1;
  }
  fitMode = 0;
}

void CPanoramaData::ZoomToWindow(int mode, int width, int height, int gap, int margin) {
  if (mode == 2 && resultWidth > 0 && resultHeight > 0) {
    int previewW = 0, previewH = 0;
    for (int i = 0; i < imageCount; ++i)
      previewW = std::max(previewW, images[i].previewWidth), previewH = std::max(previewH, images[i].previewHeight);
    // The smaller ratio makes the whole panorama fit the window; the cell then follows from the
    // largest preview at that scale.
    viewScale = std::min(static_cast<float>(height) / resultHeight, static_cast<float>(width) / resultWidth);
    cellWidth = cellHeight = static_cast<int>(std::max(previewH * viewScale, previewW * viewScale));
  } else if (mode != 2 && imageCount > 0) {
    // The gaps come off before the width is shared: 1000 wide with four photos and a gap of 10
    // gives 970 / 4 = 242, unless the height less the margin is smaller.
    cellWidth = cellHeight = std::min((width - gap * (imageCount - 1)) / imageCount, height - margin);
    UpdateViewScale();
  }
  fitMode = 1;
}

void CPanoramaData::GetCellImageRect(int x, int y, int w, int h, RECT* out) const {
  // Rounding could exceed the cell by a pixel, hence the cap. What is left over is split to centre
  // the image: a 400 by 266 preview at scale 0.5 in a cell of 200 is 200 by 133 and sits 33 below
  // y.
  const int sw = std::min(RoundHalfAway(w * viewScale), cellWidth);
  const int sh = std::min(RoundHalfAway(h * viewScale), cellHeight);
  out->left = sw < cellWidth ? x + (cellWidth - sw) / 2 : x;
  out->top = sh < cellHeight ? y + (cellHeight - sh) / 2 : y;
  out->right = out->left + sw;
  out->bottom = out->top + sh;
}
