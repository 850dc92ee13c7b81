// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/ipl/ipl_image.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "kba/imageops/ipl/ipl_memory.h"

namespace {

// Checks, creates, fills, frees and copies picture headers and their pixel memory, and works out
// which part of a picture a region and a mask leave to process. A header passes the field checks,
// gets its row step and data size and is created without pixels; the two allocators add them. A
// copy checks both headers, compares their layouts, takes the common region size and the two start
// addresses, and hands the pixels to an IPP primitive chosen by channel counts. Refusals in the
// allocators and in iplCopy go through Report, which records the status for the calling thread.
constexpr const char* kFile = "kim\\kimipp";

// The calling thread's last status and error mode.
thread_local int last_status = 0;
thread_local int error_mode = 0;

bool ValidDepth(int depth) {
  switch (depth) {
    case IPL_DEPTH_1U:
    case IPL_DEPTH_8U:
    case IPL_DEPTH_16U:
    case IPL_DEPTH_32F:
    case IPL_DEPTH_8S:
    case IPL_DEPTH_16S:
    case IPL_DEPTH_32S: return true;
    default: return false;
  }
}

// Signed depths carry a flag bit beside the bit count; masking it off leaves the plain count, so
// IPL_DEPTH_8S gives 8 just as IPL_DEPTH_8U does.
int BitsOf(int depth) { return depth & ~IPL_DEPTH_SIGN; }

// Bytes per channel in region addressing: depth 1 counts as one byte.
int BytesOf(int depth) { return depth == IPL_DEPTH_1U ? 1 : BitsOf(depth) / 8; }

// Rounds up to a multiple of the alignment, for row steps and addresses alike: 15 with alignment 4
// becomes (15 + 3) / 4 * 4 = 16, and 16 stays 16. It divides by the alignment, so the header
// fields must be checked before a header's alignment gets here.
int64_t Align(int64_t value, int alignment) { return (value + alignment - 1) / alignment * alignment; }

// widthStep of a header: packed bits for headers (one-bit rows bit-packed), whole bytes per
// one-bit sample for allocated images; `bits` overrides the depth's bits (32 for floats).
int64_t RowStep(const IplImage& image, int bits, bool byte_per_bit) {
  // In pixel order a row holds the samples of every channel; in plane order it holds one channel,
  // and DataSize multiplies by the planes instead. The 64-bit type also keeps the products below
  // from overflowing an int.
  const int64_t channels = image.dataOrder == 0 ? image.nChannels : 1;
  // A one-bit, one-channel row 100 pixels wide with alignment 4 takes 13 bytes, stepped to 16,
  // when packed, but 100 bytes when each sample gets its own byte.
  const int64_t row_bits = byte_per_bit && image.depth == IPL_DEPTH_1U ? image.width * channels * 8
                                                                        : image.width * channels * bits;
  return Align((row_bits + 7) / 8, image.alignment);
}

// 100 x 50 pixels of three 8-bit channels come to 300 * 50 = 15000 bytes in pixel order and 100 *
// 50 * 3 = 15000 in plane order, when alignment adds no padding.
int64_t DataSize(const IplImage& image, int64_t step) {
  return step * image.height * (image.dataOrder == 1 ? image.nChannels : 1);
}

// Writes the step and size into the header only when both fit an int, so a refused header keeps
// its old values. A step of 360000 bytes over 10000 rows is 3.6 billion bytes and is refused.
bool StoreSize(IplImage& image, int64_t step) {
  const int64_t size = DataSize(image, step);
  if (step > std::numeric_limits<int>::max() || size > std::numeric_limits<int>::max()) return false;
  image.widthStep = static_cast<int>(step);
  image.dataSize = static_cast<int>(size);
  return true;
}

// Hands back what the error handler answers, which is the status itself, so callers can report and
// return in one statement; Allocate turns it into false with the comma operator.
int Report(int status, const char* operation, const char* text) {
  return ownReportError(status, operation, text, kFile, __LINE__);
}

// Works in whole 32-bit words over the entire data block, row padding included. No bytes are left
// over, because the smallest permitted alignment is 4 and every row step is therefore a multiple
// of 4.
void FillPattern(IplImage& image, uint32_t pattern) {
  auto* words = reinterpret_cast<uint32_t*>(image.imageData);
  std::fill(words, words + image.dataSize / 4, pattern);
}

// The argument tests and memory of both allocators; false after a reported failure.
bool Allocate(IplImage* image, const char* operation, bool floating) {
  // The header must not own pixels or tiles yet: storing a new block over an existing imageData
  // would lose the old pointer.
  if (!image) return Report(-5, operation, "( image == 0 )"), false;
  if (image->imageData) return Report(-5, operation, "( image->imageData != 0 )"), false;
  if (image->tileInfo) return Report(-5, operation, "( image->tileInfo != 0 )"), false;
  if (!floating && image->depth == IPL_DEPTH_32F) return Report(-5, operation, "( image->depth == 32 )"), false;
  if (floating && image->depth != IPL_DEPTH_32F) return Report(-5, operation, "( image->depth != 32 )"), false;
  // These checks must come before the size computation, which divides by the alignment and needs a
  // positive width and height.
  const int status = ownCheckHeaderFields(image->nChannels, image->alphaChannel, image->depth, image->colorModel,
                                          image->channelSeq, image->dataOrder, image->origin, image->alignment,
                                          image->width, image->height, image->maskROI);
  if (status != 0) return Report(status, operation, "Incorrect data-ins"), false;
  // The sizes and pointers are built in a copy and stored back only once the memory is there, so a
  // failed call leaves the caller's header as it was. For one-bit pictures this replaces the
  // packed row step with the one-byte-per-sample step.
  IplImage sized = *image;
  if (!StoreSize(sized, RowStep(sized, floating ? 32 : BitsOf(sized.depth), true))) {
    return Report(-4, operation, "for allocate image data"), false;
  }
  // The extra alignment - 1 bytes leave room to move the start up to an aligned address: with
  // alignment 16, a block starting at an address ending in hexadecimal 5 moves up by 11 bytes, and
  // the worst case is 15.
  auto* block = static_cast<char*>(iplMalloc(sized.alignment + sized.dataSize - 1));
  if (!block) return Report(-4, operation, "for allocate image data"), false;
  // The block's own address has to be kept beside the aligned imageData, since iplDeallocate must
  // free the address that iplMalloc returned.
  sized.allocatedData = block;
  sized.imageData = reinterpret_cast<char*>(Align(reinterpret_cast<intptr_t>(block), sized.alignment));
  *image = sized;
  return true;
}

}  // namespace

// ---- Status and errors ----

void iplSetErrMode(int mode) { error_mode = mode; }
int iplGetErrMode() { return error_mode; }
void iplSetErrStatus(int status) { last_status = status; }
int ownGetErrStatus() { return last_status; }

// Returns string literals, which the caller must not free or change. Codes from -110 down are the
// header codes moved by 100 for a mask, so -10 for the picture matches -110 for its mask.
const char* ownStatusText(int status) {
  switch (status) {
    case 0: return "No Error";
    case -1: return "Backtrace";
    case -3: return "Internal error (bad state)";
    case -4: return "Insufficient memory";
    case -5: return "Bad argument";
    case -6: return "Unsupported function";
    case -7: return "Iteration convergence failed";
    case -8: return "Autotrace call";
    case -9: return "Null pointer to an image header";
    case -10: return "Incorrect image size";
    case -11: return "Incorrect offset of ROI of the image";
    case -12: return "Image must be tiled or must have nonzero data pointer";
    case -13: return "Incorrect widthStep of the image";
    case -14: return "Incorrect Color model or channel sequence of the image";
    case -15: return "Incorrect number of channels in the image";
    case -16: return "Number of channels for 1U depth image must be one";
    case -17: return "Incorrect depth value in the image header";
    case -18: return "Incorrect alpha channel number in the image header";
    case -19: return "Incorrect data order value in the image header";
    case -20: return "Incorrect data origin value in the image header";
    case -21: return "Incorrect data alignment value in the image header";
    case -22: return "Null pointer to callback function";
    case -23: return "Incorrect size of the tile";
    case -24: return "Incorrect COI of the image";
    case -25: return "Incorrect size of ROI in the image header";
    case -26: return "Mask image is taled";
    case -27: return "Null pointer";
    case -28: return "Incorrect vector length";
    case -29: return "Incorrect filter structure content";
    case -30: return "Incorrect transform kernel content";
    case -31: return "Incorrect filter ofset value";
    case -50: return "Not implemented";
    case -110: return "Mask. Incorrect image size";
    case -111: return "Mask. Incorrect offset of ROI of the image";
    case -112: return "Mask. Image must be tiled or must have nonzero data pointer";
    case -113: return "Mask. Incorrect widthStep of the image";
    case -114: return "Mask. Incorrect Color model or channel sequence of the image";
    case -115: return "Mask. Incorrect number of channels in the image";
    case -117: return "Mask. Incorrect depth value in the image header";
    case -118: return "Mask. Incorrect alpha channel number in the image header";
    case -119: return "Mask. Incorrect data order value in the image header";
    case -120: return "Mask. Incorrect data origin value in the image header";
    case -121: return "Mask. Incorrect data alignment value in the image header";
    case -124: return "Mask. Incorrect COI of the image";
    case -125: return "Mask. Incorrect size of ROI in the image header";
    default: return "Unknown error or status code";
  }
}

// Displays nothing and gives the status back, which is how a reported code becomes the return
// value of the failing function.
int ownDefaultErrorHandler(int status, const char*, const char*, const char*, int) { return status; }

int ownReportError(int status, const char* operation, const char* text, const char* file, int line) {
  // -1 (backtrace) and -8 (autotrace) are trace notices, so they must not overwrite the error that
  // came before them. A status of 0 does get stored and thereby clears the last one.
  if (status != -1 && status != -8) last_status = status;
  if (status == 0) return 0;
  return ownDefaultErrorHandler(status, operation, text, file, line);
}

// ---- Checks ----

int ownCheckHeaderFields(int nChannels, int alphaChannel, int depth, const char* colorModel, const char* channelSeq,
                         int dataOrder, int origin, int alignment, int width, int height, const IplImage* maskROI) {
  // The tests run in a fixed order and the first failure decides the code: a picture with zero
  // width and a bad depth answers -10, not -17.
  if (width <= 0 || height <= 0) return -10;
  if (nChannels <= 0) return -15;
  if (nChannels != 1 && depth == IPL_DEPTH_1U) return -16;
  if (!colorModel || !channelSeq) return -14;
  if (!ValidDepth(depth)) return -17;
  // Alpha is either absent (0) or the last channel, counted from 1: a four-channel picture accepts
  // 0 or 4.
  if (alphaChannel != 0 && alphaChannel != nChannels) return -18;
  if (dataOrder != 0 && dataOrder != 1) return -19;
  if (origin != 0 && origin != 1) return -20;
  if (alignment != 4 && alignment != 8 && alignment != 16 && alignment != 32) return -21;
  if (!maskROI) return 0;
  // A mask must be one-bit and untiled; these tests come first because the full header check would
  // accept other depths and tiles.
  if (maskROI->depth != IPL_DEPTH_1U) return -117;
  if (maskROI->tileInfo) return -26;
  const int status = ownCheckImageHeader(maskROI);
  // Moves the mask's code into the mask range, so that a mask with a bad row step (-13) is told
  // apart from a picture with one (-113).
  return status == 0 ? 0 : status - 100;
}

// Checks a header that is about to be used, pixels included, unlike ownCheckHeaderFields, which
// also serves headers that have none yet. A failure is stored as the thread's last status; success
// returns 0 and leaves the stored status alone.
int ownCheckImageHeader(const IplImage* image) {
  const auto fail = [](int status) { return last_status = status; };
  if (!image) return fail(-9);
  // Exactly one of the two must be set: pixels in memory or a tile description. Both or neither is
  // refused, so a freshly created, untiled header fails here until it has pixels.
  if ((image->imageData != nullptr) == (image->tileInfo != nullptr)) return fail(-12);
  // Only pictures in memory need a data size and row step; tiled ones get their own tests below.
  if (!image->tileInfo) {
    if (image->dataSize <= 0) return fail(-10);
    if (image->widthStep <= 0) return fail(-13);
  }
  const int fields = ownCheckHeaderFields(image->nChannels, image->alphaChannel, image->depth, image->colorModel,
                                          image->channelSeq, image->dataOrder, image->origin, image->alignment,
                                          image->width, image->height, image->maskROI);
  if (fields != 0) return fail(fields);
  if (image->tileInfo) {
    const IplTileDesc& tile = *image->tileInfo;
    if (!tile.callBack) return fail(-22);
    // Both tile sides must be positive multiples of 8: 64 x 32 passes, 64 x 20 does not.
    if (tile.tileWidth <= 0 || tile.tileHeight <= 0 || tile.tileWidth % 8 || tile.tileHeight % 8) return fail(-23);
  }
  if (const IplROI* roi = image->roi) {
    // The channel of interest counts from 1, and 0 means all channels, so nChannels itself is
    // still a valid value.
    if (roi->coi < 0 || roi->coi > image->nChannels) return fail(-24);
    if (roi->width <= 0 || roi->height <= 0) return fail(-25);
    // A region may reach past the right or lower edge without being refused here; ownRoiSize cuts
    // it to the picture later.
    if (roi->xOffset < 0 || roi->yOffset < 0) return fail(-11);
  }
  return 0;
}

// ---- Headers, memory and release ----

IplImage* ownCreateImageHeader(int nChannels, int alphaChannel, int depth, const char* colorModel,
                               const char* channelSeq, int dataOrder, int origin, int alignment, int width, int height,
                               IplROI* roi, IplImage* maskROI, void* userData, IplTileDesc* tileInfo) {
  // Runs before the names are read and the row step is computed, since both need its guarantees:
  // non-null names and a nonzero alignment.
  const int status = ownCheckHeaderFields(nChannels, alphaChannel, depth, colorModel, channelSeq, dataOrder, origin,
                                          alignment, width, height, maskROI);
  if (status != 0) {
    Report(status, "ownCreateImageHeader", "Incorrect data-ins");
    return nullptr;
  }
  IplImage header{};
  header.headerSize = sizeof(IplImage);
  header.nChannels = nChannels;
  header.alphaChannel = alphaChannel;
  header.depth = depth;
  // Copies at most four characters into the zeroed header. A shorter name stays padded with zeros,
  // while a four-character name has no terminator, so readers must compare by length.
  std::memcpy(header.colorModel, colorModel, strnlen(colorModel, 4));
  std::memcpy(header.channelSeq, channelSeq, strnlen(channelSeq, 4));
  header.dataOrder = dataOrder;
  header.origin = origin;
  header.alignment = alignment;
  header.width = width;
  header.height = height;
  // The region, mask, user data and tile pointers are stored as given, not copied, so the objects
  // must outlive their use through the header.
  header.roi = roi;
  header.maskROI = maskROI;
  header.userData = userData;
  header.tileInfo = tileInfo;
  // Gives one-bit pictures the packed step, unlike the allocators, which compute the step again
  // with one byte per sample.
  if (!StoreSize(header, RowStep(header, BitsOf(depth), false))) return nullptr;
  auto* record = static_cast<IplImage*>(iplMalloc(sizeof(IplImage)));
  if (record) *record = header;
  return record;
}

// Serves every depth but 32-bit float, which iplAllocateImageFP takes. With fill at 0 the new
// memory is left as iplMalloc returned it.
void iplAllocateImage(IplImage* image, int fill, int value) {
  if (!Allocate(image, "iplAllocateImage", false) || !fill) return;
  const auto v = static_cast<uint32_t>(value);
  // The value is cut to the sample's width and repeated across a 32-bit word: 0x12A on an 8-bit
  // picture keeps 0x2A and writes 0x2A2A2A2A, and 0x1234 on a 16-bit one writes 0x12341234. Signed
  // samples work too, as -1 becomes all ones.
  switch (BitsOf(image->depth)) {
    case 1: FillPattern(*image, (v & 1) ? 0xFFFFFFFFu : 0u); break;
    case 8: FillPattern(*image, (v & 0xFF) * 0x01010101u); break;
    case 16: FillPattern(*image, (v & 0xFFFF) * 0x00010001u); break;
    default: FillPattern(*image, v); break;
  }
}

void iplAllocateImageFP(IplImage* image, int fill, float value) {
  if (!Allocate(image, "iplAllocateImageFP", true) || !fill) return;
  uint32_t pattern = 0;
  // Takes over the bits of the float without converting the number, so 1.0f fills with 0x3F800000.
  std::memcpy(&pattern, &value, sizeof(pattern));
  FillPattern(*image, pattern);
}

// Frees the parts named by the flags and sets each freed pointer in the header to null, so a
// second call for the same part does not free it again. The header itself has to go last because
// the earlier steps still read and write it.
void iplDeallocate(IplImage* image, int flags) {
  if (!image) return;
  if (flags & IPL_IMAGE_ROI) {
    ownDeleteRoi(image->roi);
    image->roi = nullptr;
  }
  if (flags & IPL_IMAGE_MASK) {
    // The mask goes with its header, pixels, region and tile description; the mask flag is not
    // passed on, so a mask of the mask is not released.
    iplDeallocate(image->maskROI, IPL_IMAGE_HEADER | IPL_IMAGE_DATA | IPL_IMAGE_ROI | IPL_IMAGE_TILE);
    image->maskROI = nullptr;
  }
  if (flags & IPL_IMAGE_TILE) {
    iplFree(image->tileInfo);
    image->tileInfo = nullptr;
  }
  // Only memory from the allocators has allocatedData set. Pixels the caller attached through
  // imageData alone are neither freed nor detached.
  if ((flags & IPL_IMAGE_DATA) && image->allocatedData) {
    iplFree(image->allocatedData);
    image->allocatedData = nullptr;
    image->imageData = nullptr;
  }
  if (flags & IPL_IMAGE_HEADER) iplFree(image);
}

// ---- Regions ----

IplROI* ownCreateRoi(int coi, int xOffset, int yOffset, int width, int height) {
  auto* roi = static_cast<IplROI*>(iplMalloc(sizeof(IplROI)));
  // If the allocation failed, ownSetRoi ignores the null pointer and the caller receives null.
  ownSetRoi(roi, coi, xOffset, yOffset, width, height);
  return roi;
}

void ownDeleteRoi(IplROI* roi) { iplFree(roi); }

void ownSetRoi(IplROI* roi, int coi, int xOffset, int yOffset, int width, int height) {
  if (roi) *roi = IplROI{coi, xOffset, yOffset, width, height};
}

// Gives the size of the region cut to the picture, or the whole picture without a region. 0 means
// the region has no positive size and leaves the output unwritten; a region wholly outside answers
// 1 with a width or height of 0, so callers must test the size as well.
int ownRoiSize(const IplImage* image, IppiSize* size) {
  const IplROI* roi = image->roi;
  if (!roi) {
    *size = IppiSize{image->width, image->height};
    return 1;
  }
  if (roi->width <= 0 || roi->height <= 0) return 0;
  // An offset beyond the far edge is held at the edge so that the remaining size becomes 0, not
  // negative. The 64-bit type lets offsets and sizes be added without overflow.
  int64_t x = std::min(roi->xOffset, image->width), y = std::min(roi->yOffset, image->height);
  int64_t width = roi->width, height = roi->height;
  // A region starting left of or above the picture loses the part outside: in a picture 100 wide,
  // offset -10 with width 30 becomes offset 0 with width 20, while offset 90 with width 30 is cut
  // to 10 below.
  if (x < 0) width += x, x = 0;
  if (y < 0) height += y, y = 0;
  width = std::min<int64_t>(width, image->width - x);
  height = std::min<int64_t>(height, image->height - y);
  *size = IppiSize{static_cast<int>(std::max<int64_t>(width, 0)), static_cast<int>(std::max<int64_t>(height, 0))};
  return 1;
}

// Finds the address of the region's first sample, the distance between planes and the number of
// channels to process. Offsets past the far edge are not cut here, so callers in this code first
// make sure the common size is not empty.
void ownRoiData(const IplImage* image, char** data, int* planeStep, int* channels) {
  const int bytes = BytesOf(image->depth);
  const IplROI* roi = image->roi;
  const int64_t x = roi ? std::max(roi->xOffset, 0) : 0;
  const int64_t y = roi ? std::max(roi->yOffset, 0) : 0;
  const int coi = roi ? roi->coi : 0;
  const int64_t plane = static_cast<int64_t>(image->height) * image->widthStep;
  char* address = image->imageData + y * image->widthStep;
  if (image->dataOrder == 0) {
    // A named channel shifts the start inside the pixel: with a step of 304 and three 8-bit
    // channels, region offset (2, 1) and channel 3 give 304 + 2 * 3 + 2 = 312.
    address += x * image->nChannels * bytes + (coi > 1 ? (coi - 1) * bytes : 0);
  } else {
    // In plane order a named channel skips whole planes: with a step of 112, a height of 50 and
    // 8-bit samples, offset (2, 1) and channel 3 give 112 + 2 + 2 * 5600 = 11314.
    address += x * bytes + (coi > 1 ? (coi - 1) * plane : 0);
  }
  *data = address;
  *planeStep = static_cast<int>(plane);
  *channels = coi > 0 ? 1 : image->nChannels;
}

// A mask limits the region by size only; where the mask's own region lies plays no part. A region
// without a positive size counts as 0 x 0 here.
void ownRoiSizeMasked(const IplImage* image, IppiSize* size) {
  if (!ownRoiSize(image, size)) *size = IppiSize{0, 0};
  if (!image->maskROI) return;
  IppiSize mask{};
  if (!ownRoiSize(image->maskROI, &mask)) mask = IppiSize{0, 0};
  size->width = std::min(size->width, mask.width);
  size->height = std::min(size->height, mask.height);
}

// The smaller width and the smaller height win independently: 40 x 30 with 25 x 60 gives 25 x 30.
// Offsets are not compared, since each picture's region starts at its own corner.
void ownCommonRoi2(const IplImage* a, const IplImage* b, IppiSize* size) {
  IppiSize other{};
  ownRoiSizeMasked(a, size);
  ownRoiSizeMasked(b, &other);
  size->width = std::min(size->width, other.width);
  size->height = std::min(size->height, other.height);
}

void ownCommonRoi3(const IplImage* a, const IplImage* b, const IplImage* c, IppiSize* size) {
  IppiSize other{};
  ownCommonRoi2(a, b, size);
  ownRoiSizeMasked(c, &other);
  size->width = std::min(size->width, other.width);
  size->height = std::min(size->height, other.height);
}

// The value is first held to what the depth can store, so 300 becomes 255 on an unsigned 8-bit
// picture and 127 on a signed one; 32-bit depths take it unchanged.
void ownSetBorderMode(IplImage* image, int mode, int sides, int value) {
  switch (image->depth) {
    case IPL_DEPTH_1U: value = std::clamp(value, 0, 1); break;
    case IPL_DEPTH_8U: value = std::clamp(value, 0, 255); break;
    case IPL_DEPTH_16U: value = std::clamp(value, 0, 65535); break;
    case IPL_DEPTH_8S: value = std::clamp(value, -128, 127); break;
    case IPL_DEPTH_16S: value = std::clamp(value, -32768, 32767); break;
    default: break;
  }
  for (int i = 0; i < 4; ++i) {
    // Bit i of sides selects entry i: sides 5 sets entries 0 and 2 and leaves 1 and 3 as they
    // were.
    if (sides & (1 << i)) {
      image->borderModes[i] = mode;
      image->borderValues[i] = value;
    }
  }
}

// ---- Copy ----

namespace {

// Channels to process: 1 for a named channel, else nChannels, four with alpha counting as three.
int CopyChannels(const IplImage& image) {
  // Counting this way lets iplCopy pair a four-channel picture with alpha with a three-channel
  // one, or a named channel with a one-channel picture.
  if (image.roi && image.roi->coi != 0) return 1;
  return image.nChannels == 4 && image.alphaChannel ? 3 : image.nChannels;
}

// The shared signature of the IPP copy functions: source and its step, target and its step, then
// the size in pixels, with steps in bytes.
template <typename T>
using CopyPrimitive = IppStatus (*)(const T*, int, T*, int, IppiSize);

template <typename T>
struct CopyTable {
  // The tables below are filled by position and all members have the same type, so a changed order
  // here would compile and silently call the wrong primitive.
  CopyPrimitive<T> c1c3, c1c4, c3c1, c3c, c4c1, c4c, ac4c3, c3, c4, c3ac4, ac4, c1;
};

const CopyTable<Ipp8u> kCopy8u = {ippiCopy_8u_C1C3R, ippiCopy_8u_C1C4R, ippiCopy_8u_C3C1R, ippiCopy_8u_C3CR,
                                  ippiCopy_8u_C4C1R, ippiCopy_8u_C4CR,  ippiCopy_8u_AC4C3R, ippiCopy_8u_C3R,
                                  ippiCopy_8u_C4R,   ippiCopy_8u_C3AC4R, ippiCopy_8u_AC4R, ippiCopy_8u_C1R};
// Also serves unsigned 16-bit pictures: a copy moves the bits unchanged, so the sign does not
// matter. The 32-bit float table serves 32-bit integers in the same way.
const CopyTable<Ipp16s> kCopy16s = {ippiCopy_16s_C1C3R, ippiCopy_16s_C1C4R, ippiCopy_16s_C3C1R, ippiCopy_16s_C3CR,
                                    ippiCopy_16s_C4C1R, ippiCopy_16s_C4CR,  ippiCopy_16s_AC4C3R, ippiCopy_16s_C3R,
                                    ippiCopy_16s_C4R,   ippiCopy_16s_C3AC4R, ippiCopy_16s_AC4R, ippiCopy_16s_C1R};
const CopyTable<Ipp32f> kCopy32f = {ippiCopy_32f_C1C3R, ippiCopy_32f_C1C4R, ippiCopy_32f_C3C1R, ippiCopy_32f_C3CR,
                                    ippiCopy_32f_C4C1R, ippiCopy_32f_C4CR,  ippiCopy_32f_AC4C3R, ippiCopy_32f_C3R,
                                    ippiCopy_32f_C4R,   ippiCopy_32f_C3AC4R, ippiCopy_32f_AC4R, ippiCopy_32f_C1R};

// One channel through a work plane: out of the source's layout, then into the destination's.
template <typename T>
int CopyThroughPlane(CopyPrimitive<T> out, CopyPrimitive<T> in, const T* source, int source_step, T* target,
                     int target_step, IppiSize size, const IplImage& destination) {
  // One channel's share of the destination row, rounded up to 32 bytes: a four-channel 8-bit row
  // of 40 bytes gives 10, so the plane uses 32. The region is never wider than the destination, so
  // a row fits.
  const int64_t step = Align(static_cast<int64_t>(destination.widthStep) / destination.nChannels, 32);
  if (step > std::numeric_limits<int>::max() || step * size.height > std::numeric_limits<int>::max()) return -4;
  const IplBlock plane(static_cast<Ipp8u*>(iplMalloc(static_cast<int>(step * size.height))));
  if (!plane) return -4;
  auto* work = reinterpret_cast<T*>(plane.get());
  out(source, source_step, work, static_cast<int>(step), size);
  in(work, static_cast<int>(step), target, target_step, size);
  return 0;
}

// The copy by the channel counts: n of the destination, the source's channels and layout.
template <typename T>
int CopyPixels(const CopyTable<T>& t, const IplImage& source, IplImage& destination) {
  IppiSize size{};
  ownCommonRoi2(&source, &destination, &size);
  // An empty common region is a finished copy, not an error. This must come before ownRoiData,
  // whose address can lie outside the pixels when the region does.
  if (size.width <= 0 || size.height <= 0) return 0;
  char* from = nullptr;
  char* to = nullptr;
  int plane = 0, channels = 0;
  ownRoiData(&source, &from, &plane, &channels);
  ownRoiData(&destination, &to, &plane, &channels);
  const auto* s = reinterpret_cast<const T*>(from);
  auto* d = reinterpret_cast<T*>(to);
  const int ss = source.widthStep, ds = destination.widthStep;
  // Counts what the destination takes: 1 for a named channel or a one-channel picture, otherwise
  // all its channels. For a named channel, ownRoiData has already moved the address to that
  // sample, so the primitives need no channel number.
  const int n = destination.roi && destination.roi->coi != 0 ? 1 : destination.nChannels;
  const int sc = source.nChannels, dc = destination.nChannels;
  if (n == 1) {
    // iplCopy sends pairs of one-channel pictures to the plane copy or refuses them, so its calls
    // reach this line with a destination of several channels.
    if (sc == 1) return (dc == 3 ? t.c1c3 : t.c1c4)(s, ss, d, ds, size), 0;
    if (sc == 3) {
      if (dc == 1) return t.c3c1(s, ss, d, ds, size), 0;
      if (dc == 3) return t.c3c(s, ss, d, ds, size), 0;
      // The table has no primitive from one channel of three to one channel of four, or the
      // reverse, so these two cases take two steps through a work plane.
      return CopyThroughPlane(t.c3c1, t.c1c4, s, ss, d, ds, size, destination);
    }
    if (sc == 4) {
      if (dc == 1) return t.c4c1(s, ss, d, ds, size), 0;
      if (dc == 3) return CopyThroughPlane(t.c4c1, t.c1c3, s, ss, d, ds, size, destination);
      return t.c4c(s, ss, d, ds, size), 0;
    }
    return 0;
  }
  // From four channels, the first three are copied and the alpha is dropped.
  if (n == 3) return (sc == 4 ? t.ac4c3 : t.c3)(s, ss, d, ds, size), 0;
  if (n == 4) {
    if (!destination.alphaChannel) return t.c4(s, ss, d, ds, size), 0;
    // Both primitives write the three colour channels and leave the destination's alpha as it was.
    return (sc == 3 ? t.c3ac4 : t.ac4)(s, ss, d, ds, size), 0;
  }
  return 0;
}

}  // namespace

int ownCopy8u(const IplImage* source, IplImage* destination) { return CopyPixels(kCopy8u, *source, *destination); }
int ownCopy16s(const IplImage* source, IplImage* destination) { return CopyPixels(kCopy16s, *source, *destination); }
int ownCopy32f(const IplImage* source, IplImage* destination) { return CopyPixels(kCopy32f, *source, *destination); }

// Copies one plane after another as bytes; iplCopy also uses it for pairs of one-channel pictures,
// where the data order makes no difference.
int ownCopyPlanes8u(const IplImage* source, IplImage* destination) {
  IppiSize size{};
  ownCommonRoi2(source, destination, &size);
  if (size.width <= 0 || size.height <= 0) return 0;
  char* from = nullptr;
  char* to = nullptr;
  int source_plane = 0, destination_plane = 0, channels = 0;
  ownRoiData(source, &from, &source_plane, &channels);
  ownRoiData(destination, &to, &destination_plane, &channels);
  const bool named = destination->roi && destination->roi->coi != 0;
  // For a four-plane destination with alpha this is 3, so the alpha plane keeps its content.
  const int planes = named ? 1 : CopyChannels(*destination);
  // One byte per pixel, cut to what is left of either row: a header over packed one-bit rows
  // has fewer bytes than pixels in a row.
  const auto left_in_row = [](const IplImage& image, const char* at) {
    // Whole rows and planes drop out of the remainder, leaving the byte offset within the row.
    // With a step of 16 and a start 2 bytes into a row, 14 bytes are left.
    return image.widthStep - static_cast<int>((at - image.imageData) % image.widthStep);
  };
  // A packed one-bit row 100 pixels wide may have a step of only 16 bytes; copying 100 would run
  // on into the following rows and past the end of the last one.
  const IppiSize bytes{std::min({size.width, left_in_row(*source, from), left_in_row(*destination, to)}), size.height};
  for (int p = 0; p < planes; ++p) {
    ippiCopy_8u_C1R(reinterpret_cast<const Ipp8u*>(from), source->widthStep, reinterpret_cast<Ipp8u*>(to),
                    destination->widthStep, bytes);
    // Each side advances by its own plane size, because the two pictures may differ in height or
    // row step.
    from += source_plane;
    to += destination_plane;
  }
  return 0;
}

// Copies the common region between pictures of the same depth and origin, and returns 0 or the
// reported negative status. Nothing is written before all the tests have passed.
int iplCopy(const IplImage* source, IplImage* destination) {
  constexpr const char* kName = "iplCopy";
  // The source is checked first, and the destination only if that passes, so last_status holds the
  // code of the first bad header. The test also guards the reads below against null.
  if (ownCheckImageHeader(source) != 0 || ownCheckImageHeader(destination) != 0) {
    return Report(last_status, kName, "Incorrect Image");
  }
  if (source->depth != destination->depth) return Report(-5, kName, "srcImage->depth != dstImage->depth");
  if (source->origin != destination->origin) return Report(-5, kName, "srcImage->origin != dstImage->origin");
  const bool single = source->nChannels == 1 && destination->nChannels == 1;
  // Pixel order and plane order cannot be mixed, except where one channel makes them the same:
  // one-bit pictures must have a single channel, and so do both sides when single is set.
  if (source->depth != IPL_DEPTH_1U && !single && source->dataOrder != destination->dataOrder) {
    return Report(-5, kName, "srcImage->dataOrder != dstImage->dataOrder");
  }
  if (CopyChannels(*source) != CopyChannels(*destination)) return Report(-15, kName, "");
  // Copying a picture onto itself is done at once, even for tiled or masked pictures that the
  // tests below would refuse.
  if (source == destination) return 0;
  if (source->tileInfo || destination->tileInfo) return Report(-50, kName, "");
  const bool planes = destination->dataOrder == 1 || single;
  const bool masked = source->maskROI || destination->maskROI;
  switch (source->depth) {
    case IPL_DEPTH_1U:
    case IPL_DEPTH_8U:
    case IPL_DEPTH_8S:
      // Masks are refused at every depth, so in copies started here only the regions limit the
      // common size.
      if (masked) return Report(-50, kName, "");
      return planes ? ownCopyPlanes8u(source, destination) : ownCopy8u(source, destination);
    case IPL_DEPTH_16U:
    case IPL_DEPTH_16S:
      // Plane order is supported for samples of up to 8 bits only. As planes is also true for two
      // one-channel pictures, such pairs are refused at 16 and 32 bits.
      if (masked || planes) return Report(-50, kName, "");
      return ownCopy16s(source, destination);
    case IPL_DEPTH_32F:
    case IPL_DEPTH_32S:
      if (masked || planes) return Report(-50, kName, "");
      return ownCopy32f(source, destination);
    default: return Report(-50, kName, "");
  }
}
