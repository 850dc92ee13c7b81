// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/formats/raw_decoder.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "kba/formats/jpeg_codec.h"
#include "kba/formats/pnm_codec.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "kba/kim/load_context.h"
#include "kba/kim_fills.h"
#include "kba/kim_metadata.h"
#include "platform/win/library_functions.h"

// The module's functions, null when the module (or LibRaw under it) is not present.
#define KBA_RAW_FUNCTIONS(X)                                                                          \
  X(KbaRawCreate) X(KbaRawDestroy) X(KbaRawImageData) X(KbaRawOpen) X(KbaRawRecycle) X(KbaRawSensorPlaceOf) \
  X(KbaRawColour) X(KbaRawFujiRotated) X(KbaRawUnpack) X(KbaRawUnpackThumb) X(KbaRawSetProgress)     \
  X(KbaRawProcess) X(KbaRawMakePicture) X(KbaRawMakeThumbPicture) X(KbaRawFreePicture)
struct RawFunctions {
  KBA_RAW_FUNCTIONS(KP_FUNCTION_SLOT)
};

namespace {

// LibRaw may allocate at most this much for one file: enough for the largest sensors.
constexpr unsigned kLargestRawMegabytes = 1024;

KP_FUNCTION_TABLE(RawFunctions, RawModule, KBA_RAW_FUNCTIONS, L"" KBA_RAW_MODULE)

struct ProcessedImageFree {
  const RawFunctions* raw;
  void operator()(libraw_processed_image_t* image) const { raw->KbaRawFreePicture(image); }
};
using ProcessedImage = std::unique_ptr<libraw_processed_image_t, ProcessedImageFree>;

struct ProgressRelay {
  KimProgressCallback progress;
  void* user;
  bool cancelled = false;
};

int RelayProgress(void* data, enum LibRaw_progress stage, int done, int total) {
  auto* relay = static_cast<ProgressRelay*>(data);
  (void)stage;
  if (KimProgressStops(relay->progress, done, total, relay->user)) relay->cancelled = true;
  return relay->cancelled ? 1 : 0;
}

// The codec code of a LibRaw error.
int32_t CodeOfLibRawError(int error) {
  switch (error) {
    case LIBRAW_SUCCESS: return kKbaOk;
    case LIBRAW_UNSUFFICIENT_MEMORY:
    case LIBRAW_MEMPOOL_OVERFLOW: return kKbaOutOfMemory;
    case LIBRAW_CANCELLED_BY_CALLBACK: return kKbaCancelled;
    case LIBRAW_FILE_UNSUPPORTED: return kKbaWrongFormat;
    case LIBRAW_NO_THUMBNAIL:
    case LIBRAW_REQUEST_FOR_NONEXISTENT_IMAGE: return kKbaNoImageData;
    case LIBRAW_DATA_ERROR:
    case LIBRAW_IO_ERROR:
    case LIBRAW_TOO_BIG: return kKbaReadError;
    default: return kKbaUnsupported;
  }
}

void Check(int error) {
  if (error != LIBRAW_SUCCESS) KimFail(CodeOfLibRawError(error));
}

}  // namespace

HIMAGE RawDecodePicture(const void* bytes, size_t count, bool preview, bool sixteen_bit, int wanted_width,
                        int wanted_height) {
  const auto* first = static_cast<const uint8_t*>(bytes);
  const bool jpeg = count >= 2 && first[0] == 0xFF && first[1] == 0xD8;
  const bool pixmap = count >= 2 && first[0] == 'P' && (first[1] == '5' || first[1] == '6');
  tagSTREAMCB memory{};
  if ((!jpeg && !pixmap) || count > 0x7FFFFFFF ||
      !KimOpenMemoryStream(static_cast<BYTE*>(const_cast<void*>(bytes)), static_cast<uint32_t>(count), &memory, 0)) {
    return 0;
  }
  tagKimLoadContext context{};
  context.flags = KIMLOAD_PIXELS | (preview ? KIMLOAD_PREVIEW : 0) | (sixteen_bit ? KIMLOAD_16BIT : 0);
  context.width = wanted_width;
  context.height = wanted_height;
  const int32_t result = jpeg ? KimLoadJPEGFromStream(&memory, &context, nullptr, nullptr)
                              : KimLoadPNMFromStream(&memory, &context, nullptr, nullptr);
  KimCloseMemoryStream(&memory);
  const HIMAGE image = result >= 0 ? context.image : 0;
  if (!image) KIMDeleteImage(context.image);
  context.image = 0;
  KimFreeLoadContextData(&context);
  return image;
}

RawKind RawKindOfSignature(const uint8_t* bytes, size_t count, bool dng) {
  if (dng) return RawKind::kDng;
  if (count >= 14 && std::memcmp(bytes + 6, "HEAPCCDR", 8) == 0) return RawKind::kCrw;
  if (count >= 8 && std::memcmp(bytes, "FUJIFILM", 8) == 0) return RawKind::kRaf;
  return RawKind::kCamera;
}

int RawOrientationOfFlip(int flip) {
  // LibRaw's flip codes 0 to 7 by the orientation they come from.
  constexpr int kOrientations[8] = {1, 2, 4, 3, 5, 8, 6, 7};
  return flip >= 0 && flip < 8 ? kOrientations[flip] : 1;
}

HIMAGE RawPictureToImage(const libraw_processed_image_t& picture, bool plain_memory) {
  const int width = picture.width;
  const int height = picture.height;
  const bool wide = picture.bits == 16;
  const HIMAGE image = KimCreateImageEx(width, height, wide ? 48 : 24, 0, plain_memory ? 1 : 0);
  if (!image) return 0;
  const int stride = KIMGetScanBytes(image);
  const int channels = picture.colors;
  for (int y = 0; y < height; ++y) {
    BYTE* row = KIMGetBits(image) + static_cast<int64_t>(height - 1 - y) * stride;
    const size_t offset = static_cast<size_t>(y) * width * channels * (wide ? 2 : 1);
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < 3; ++c) {
        const int source = x * channels + (channels == 1 ? 0 : 2 - c);
        if (wide) {
          uint16_t sample;
          std::memcpy(&sample, picture.data + offset + 2 * static_cast<size_t>(source), 2);
          StoreLE16(row + 6 * x + 2 * c, sample);
        } else {
          row[3 * x + c] = picture.data[offset + static_cast<size_t>(source)];
        }
      }
    }
  }
  return image;
}

void RawDecoder::Open() {
  data_->params.max_raw_memory_mb = kLargestRawMegabytes;
  data_->params.user_flip = -1;
  unpacked_ = false;
  if (raw_->KbaRawOpen(file_.get()) != LIBRAW_SUCCESS) KimFail(kKbaWrongFormat);
  flip_ = data_->sizes.flip;
  // The bitmap core turns the picture upright from its EXIF orientation: LibRaw's processing
  // leaves it as the sensor saw it (and sets its flip to 0).
  data_->params.user_flip = 0;
}

RawDecoder::RawDecoder(CodecStream& stream, int64_t start) {
  file_bytes_ = stream.BytesAfter(start);
  if (file_bytes_ < 16) KimFail(kKbaWrongFormat);
  uint8_t head[16];
  stream.SeekTo(start);
  stream.Read(head, sizeof head);
  raw_ = RawModule();
  if (!raw_) KimFail(kKbaWrongFormat);
  file_ = {raw_->KbaRawCreate(&stream.raw(), start, file_bytes_), {raw_}};
  if (!file_) KimFail(kKbaOutOfMemory);
  data_ = raw_->KbaRawImageData(file_.get());
  Open();
  const libraw_iparams_t& id = data_->idata;
  if (id.make[0] == '\0' || data_->sizes.raw_width == 0 || data_->sizes.raw_height == 0) {
    KimFail(kKbaWrongFormat);
  }
  kind_ = RawKindOfSignature(head, sizeof head, id.dng_version != 0);
}

RawDecoder::~RawDecoder() = default;

void RawDecoder::FileClose::operator()(KbaRawFile* file) const { raw->KbaRawDestroy(file); }

int RawDecoder::Colour(int row, int column) const { return raw_->KbaRawColour(file_.get(), row, column); }

bool RawDecoder::FujiRotated() const { return raw_->KbaRawFujiRotated(file_.get()) != 0; }

int RawDecoder::OutputWidth() {
  const libraw_image_sizes_t& s = data_->sizes;
  if (s.pixel_aspect > 1.001) return static_cast<int>(s.width * s.pixel_aspect + 0.5);
  return s.width;
}

int RawDecoder::OutputHeight() {
  const libraw_image_sizes_t& s = data_->sizes;
  if (s.pixel_aspect < 0.999) return static_cast<int>(s.height / s.pixel_aspect + 0.5);
  return s.height;
}

HIMAGE RawDecoder::LoadEmbeddedPreview(bool preview, int wanted_width, int wanted_height) {
  const libraw_thumbnail_t& thumb = data_->thumbnail;
  if (thumb.tlength == 0 || static_cast<int64_t>(thumb.tlength) > file_bytes_) return 0;
  if (raw_->KbaRawUnpackThumb(file_.get()) != LIBRAW_SUCCESS) return 0;
  int error = 0;
  ProcessedImage picture(raw_->KbaRawMakeThumbPicture(file_.get(), &error), {raw_});
  if (!picture) return 0;
  if (picture->type == LIBRAW_IMAGE_JPEG) {
    return RawDecodePicture(picture->data, picture->data_size, preview, false, wanted_width, wanted_height);
  }
  if (picture->colors != 3 && picture->colors != 1) return 0;
  if (picture->bits != 8 && picture->bits != 16) return 0;
  return RawPictureToImage(*picture, false);
}

void RawDecoder::CheckUnpackSize() {
  const libraw_image_sizes_t& s = data_->sizes;
  // The unpacked sensor data and the developed picture must fit the readers' size limit for a
  // file of this size.
  const int32_t verdict = KimCheckImageLimit(std::max<int>(s.width, s.raw_width),
                                             std::max<int>(s.height, s.raw_height), 48, file_bytes_);
  if (verdict != kKbaOk) KimFail(verdict);
  // LibRaw reads zeros past the end of a file: the sensor data must be there, at least one bit
  // a pixel (no camera compresses further), or the file is cut short.
  KbaRawSensorPlace place{};
  raw_->KbaRawSensorPlaceOf(file_.get(), &place);
  // Tiled data start at their first tile, which the offset table (where LibRaw's offset
  // points) may follow.
  const bool tiled = place.tileWidth > 0 && place.tileWidth < s.raw_width;
  const int64_t after_data = tiled ? file_bytes_ : file_bytes_ - place.offset;
  const int64_t pixels = static_cast<int64_t>(s.raw_width) * s.raw_height;
  if (place.offset <= 0 || after_data * 8 < pixels) KimFail(kKbaNoImageData);
  if (place.size > 0 && place.size > after_data) KimFail(kKbaNoImageData);
}

void RawDecoder::EnsureUnpacked() {
  if (unpacked_) return;
  CheckUnpackSize();
  Check(raw_->KbaRawUnpack(file_.get()));
  unpacked_ = true;
}

RawMatrix RawDecoder::XyzToCamera(int* illuminant) const {
  constexpr int kD65 = 21;
  const libraw_colordata_t& colour = data_->color;
  RawMatrix m{};
  const bool tabled = colour.cam_xyz[0][0] != 0 || colour.cam_xyz[1][1] != 0;
  const libraw_dng_color_t& dng = colour.dng_color[colour.dng_color[1].illuminant == kD65 ? 1 : 0];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) m[i][j] = tabled ? colour.cam_xyz[i][j] : dng.colormatrix[i][j];
  }
  // LibRaw's tables are those of daylight.
  if (illuminant) *illuminant = tabled ? kD65 : dng.illuminant;
  return m;
}

double RawDecoder::BlackAt(int row, int column, int c) const {
  const libraw_colordata_t& colour = data_->color;
  double black = colour.black + colour.cblack[c];
  // A DNG's black-level pattern repeats over the frame.
  const unsigned rows = colour.cblack[4];
  const unsigned columns = colour.cblack[5];
  if (rows > 0 && columns > 0 && rows * columns <= 4096 - 6) {
    black += colour.cblack[6 + (static_cast<unsigned>(row) % rows) * columns + static_cast<unsigned>(column) % columns];
  }
  return black;
}

std::optional<std::array<double, 3>> RawDecoder::AverageAround(int x, int y, int side) {
  EnsureUnpacked();
  const libraw_image_sizes_t& s = data_->sizes;
  const uint16_t* sensor = data_->rawdata.raw_image;
  if (!sensor || data_->idata.filters == 0 || x < 0 || y < 0 || x >= s.width || y >= s.height) {
    return std::nullopt;
  }
  double sums[4] = {0, 0, 0, 0};
  int counts[4] = {0, 0, 0, 0};
  for (int row = std::max(0, y - side / 2); row <= std::min<int>(s.height - 1, y + side / 2); ++row) {
    for (int column = std::max(0, x - side / 2); column <= std::min<int>(s.width - 1, x + side / 2); ++column) {
      const int c = Colour(row, column);
      if (c < 0 || c > 3) continue;
      const size_t at = static_cast<size_t>(row + s.top_margin) * (s.raw_pitch / 2) + column + s.left_margin;
      sums[c] += std::max(0.0, static_cast<double>(sensor[at]) - BlackAt(row, column, c));
      ++counts[c];
    }
  }
  // The second green of a mosaic counts as green.
  sums[1] += sums[3];
  counts[1] += counts[3];
  if (counts[0] == 0 || counts[1] == 0 || counts[2] == 0) return std::nullopt;
  return std::array<double, 3>{sums[0] / counts[0], sums[1] / counts[1], sums[2] / counts[2]};
}

HIMAGE RawDecoder::Develop(const RawDevelopSettings& settings, bool plain_memory, KimProgressCallback progress,
                           void* user) {
  try {
    return DevelopOnce(settings, plain_memory, progress, user);
  } catch (...) {
    // LibRaw cannot go on after a cancelled or failed step: the file is opened afresh for the
    // next development.
    raw_->KbaRawRecycle(file_.get());
    Open();
    throw;
  }
}

HIMAGE RawDecoder::DevelopOnce(const RawDevelopSettings& settings, bool plain_memory, KimProgressCallback progress,
                               void* user) {
  ProgressRelay relay{progress, user};
  // The relay lives for this call only.
  struct HandlerScope {
    const RawFunctions* raw;
    KbaRawFile* file;
    ~HandlerScope() { raw->KbaRawSetProgress(file, nullptr, nullptr); }
  } scope{raw_, file_.get()};
  raw_->KbaRawSetProgress(file_.get(), &RelayProgress, &relay);
  libraw_output_params_t& p = data_->params;
  p.half_size = settings.scale >= 2 ? 1 : 0;
  p.output_bps = settings.sixteenBit ? 16 : 8;
  p.output_color = settings.linearProPhoto ? 4 : 1;
  if (settings.linearProPhoto) {
    p.gamm[0] = 1.0;
    p.gamm[1] = 1.0;
    p.no_auto_bright = 1;
  }
  const bool user_multipliers = settings.multipliers[0] > 0 && settings.multipliers[1] > 0 && settings.multipliers[2] > 0;
  p.use_camera_wb = settings.cameraWhiteBalance && !user_multipliers ? 1 : 0;
  for (int i = 0; i < 4; ++i) p.user_mul[i] = user_multipliers ? settings.multipliers[i] : 0;
  // LibRaw's crop box is left, top, width, height; its default takes everything.
  if (settings.cropBox[2] > 0 && settings.cropBox[3] > 0) {
    for (int i = 0; i < 4; ++i) p.cropbox[i] = settings.cropBox[i];
  }
  EnsureUnpacked();
  if (relay.cancelled) KimFail(kKbaCancelled);
  p.use_auto_wb = settings.autoWhiteBalance ? 1 : 0;
  p.user_qual = settings.quality >= 0 && settings.quality <= 4 ? settings.quality : 3;
  p.med_passes = settings.medianPasses;
  const int processed = raw_->KbaRawProcess(file_.get());
  if (relay.cancelled) KimFail(kKbaCancelled);
  Check(processed);
  int error = 0;
  ProcessedImage picture(raw_->KbaRawMakePicture(file_.get(), &error), {raw_});
  if (!picture) KimFail(error == LIBRAW_UNSUFFICIENT_MEMORY ? kKbaOutOfMemory : kKbaCodecFailure);
  HIMAGE image = RawPictureToImage(*picture, plain_memory);
  if (!image) KimFail(kKbaOutOfMemory);
  if (settings.scale == 4) {
    const HIMAGE halved = KIMNewSizeImage(image, std::max(1, KIMWidth(image) / 2), std::max(1, KIMHeight(image) / 2), nullptr);
    if (halved) {
      KIMDeleteImage(image);
      image = halved;
    }
  }
  return image;
}
