// SPDX-License-Identifier: GPL-3.0-or-later
// The JPEG stream reader: header, format and size reports, metadata, the choice of the decoding
// scale, and the pixels decoded straight into the result image.
#include <algorithm>
#include <cstring>
#include <vector>

#include "kba/formats/codec_colour.h"
#include "kba/formats/codec_palette.h"
#include "kba/formats/codec_stream.h"
#include "kba/formats/jpeg_codec.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "kba/kim_icm.h"
#include "kba/kim_settings.h"
#include "kba/metadata/info_items.h"

namespace {

// Decodes a JPEG stream into a bottom-up image, or fills in just the context fields that the
// caller's flags ask for. KimLoadJPEGFromStream hands the request to one StreamReader, whose Run
// reads the header, settles output space and scale, reports, reads the metadata and then either
// stops or goes on to the pixels. The steps share one decompressor and the caller's context, so
// their order matters. Grey and three-channel rows land directly in the image; four-channel rows
// wait in a buffer and are converted once the image carries its ICC profile. Failures leave the
// steps through KimFail.
constexpr DWORD kIccColourSpaceCmyk = 0x434D594B;  // 'CMYK'


// Memory the library may take for itself (progressive files keep every coefficient of the
// image): beyond it the library fails instead of reaching for more.
constexpr long kLibraryMemoryLimit = 1L << 30;

// Rows asked of the library per call when decoding straight into the image.
constexpr int kRowsPerCall = 8;
// Progress is reported each time the decoded rows reach a multiple of this.
constexpr JDIMENSION kProgressRows = 64;

// Screen size assumed for screen previews: the largest monitor size is not known to the
// support library.
constexpr int kScreenPreviewWidth = 1920;
constexpr int kScreenPreviewHeight = 1200;
constexpr int kVgaWidth = 640;
constexpr int kVgaHeight = 480;

// Asks for BGR because that is the byte order of a 24-bit image row, so the library can write into
// the image without a second pass. YCCK comes out as CMYK and shares its path.
J_COLOR_SPACE OutputSpace(J_COLOR_SPACE space) {
  switch (space) {
    case JCS_GRAYSCALE: return JCS_GRAYSCALE;
    case JCS_YCbCr:
    case JCS_RGB: return JCS_EXT_BGR;
    case JCS_CMYK:
    case JCS_YCCK: return JCS_CMYK;
    default: return space;  // not determined: the channels as stored
  }
}

// Reports the space the file stores, not the one it is decoded to: a YCbCr file is reported as
// such although its pixels arrive as BGR.
int32_t ColourKind(J_COLOR_SPACE space) {
  switch (space) {
    case JCS_GRAYSCALE: return KIM_COLOUR_GREY_BLACK_ZERO;
    case JCS_YCbCr: return KIM_COLOUR_YCBCR;
    case JCS_CMYK:
    case JCS_YCCK: return KIM_COLOUR_CMYK;
    case JCS_RGB: return KIM_COLOUR_RGB;
    default: return KIM_COLOUR_UNKNOWN;
  }
}

bool IsCmykFile(J_COLOR_SPACE space) { return space == JCS_CMYK || space == JCS_YCCK; }

// Output components of the chosen output colour space (known before the library computes them).
int OutputComponents(const jpeg_decompress_struct& info) {
  switch (info.out_color_space) {
    case JCS_GRAYSCALE: return 1;
    case JCS_EXT_BGR: return 3;
    case JCS_CMYK: return 4;
    default: return info.num_components;
  }
}

bool WantsPreview(uint32_t flags) {
  return (flags & KIMLOAD_PREVIEW) || ((flags & KIMLOAD_SCREEN_PREVIEW) && (flags & KIMLOAD_PIXELS));
}

// The wanted size of a preview request.
void WantedPreviewSize(const tagKimLoadContext& context, int& width, int& height) {
  // On entry the context's width and height carry the wanted size. ReportSize later writes the
  // image's size into the same fields, so this has to run before it; the reader keeps the result
  // for the thumbnail check.
  width = context.width;
  height = context.height;
  if ((context.flags & KIMLOAD_SCREEN_PREVIEW) && (context.flags & KIMLOAD_PIXELS)) {
    width = kScreenPreviewWidth;
    height = kScreenPreviewHeight;
    if (context.flags & KIMLOAD_VGA_PREVIEW) {
      width = kVgaWidth;
      height = kVgaHeight;
    }
  }
}

void SwapFirstAndThird(uint8_t* row, int64_t pixels) {
  for (int64_t x = 0; x < pixels; ++x, row += 3) std::swap(row[0], row[2]);
}

class StreamReader {
 public:
  StreamReader(tagSTREAMCB& stream, tagKimLoadContext& context, KimProgressCallback progress, void* user)
      : stream_(stream), context_(context), progress_(progress), user_(user) {}

  int32_t Run();

 private:
  // Runs library calls inside the error boundary; a library failure raises its code.
  template <typename Body>
  void Call(Body&& body) {
    // The code is raised after KimJpegGuarded has returned, so KimFail never runs inside the
    // guarded body.
    const int32_t code = KimJpegGuarded(decoder_.errors(), body);
    if (code != kKbaOk) KimFail(code);
  }

  void ReadHeader();
  void ChooseOutput();
  void ReportFormat();
  void ReportSize();
  void RefuseBombs(int64_t start);
  HIMAGE CreateImage();
  void Decode(HIMAGE image);
  void DecodeStraight(HIMAGE image, bool swap);
  void DecodeCmyk();
  void ReportRows(JDIMENSION before, JDIMENSION after);

  tagSTREAMCB& stream_;
  tagKimLoadContext& context_;
  KimProgressCallback progress_;
  void* user_;
  int wantedWidth_ = 0;  // of a preview
  int wantedHeight_ = 0;
  KimJpegDecompressor decoder_;
  std::vector<uint8_t> cmyk_;  // decoded CMYK rows, bottom row first
};

void StreamReader::ReadHeader() {
  if (const int32_t code = decoder_.Create(); code != kKbaOk) KimFail(code);
  jpeg_decompress_struct& info = decoder_.info();
  // The memory manager belongs to the created decompressor, so the limit can be set no earlier
  // than this, and it is in place before the header is read.
  info.mem->max_memory_to_use = kLibraryMemoryLimit;
  int header = JPEG_HEADER_OK;
  Call([&] {
    KimJpegStreamSource(&info, &stream_);
    // Has to precede jpeg_read_header: the library drops application segments whose saving was not
    // requested by the time it meets them.
    SaveJpegMarkers(info, context_.flags);
    header = jpeg_read_header(&info, TRUE);
  });
  // A stream of tables alone holds no image.
  if (header != JPEG_HEADER_OK) KimFail(kKbaNoImageData);
}

void StreamReader::ChooseOutput() {
  jpeg_decompress_struct& info = decoder_.info();
  info.out_color_space = OutputSpace(info.jpeg_color_space);
  info.dct_method = JDCT_ISLOW;
  info.do_fancy_upsampling = TRUE;
  if (WantsPreview(context_.flags)) {
    WantedPreviewSize(context_, wantedWidth_, wantedHeight_);
    info.scale_num = 1;
    info.scale_denom = JpegPreviewDenominator(info.image_width, info.image_height, wantedWidth_, wantedHeight_);
  }
  // Works out output_width and output_height from the scale without starting to decode, so that
  // CreateImage can size the image first.
  Call([&] { jpeg_calc_output_dimensions(&info); });
}

void StreamReader::ReportFormat() {
  const jpeg_decompress_struct& info = decoder_.info();
  context_.formatId = kKimFormatJPEG;
  context_.compression = KIM_COMPRESSION_JPEG;
  context_.colourKind = ColourKind(info.jpeg_color_space);
  context_.formatFlags = 0;
  context_.quality = 0;
  // Bit 0 stands for a first component sampled twice across, bit 1 for twice down. A first
  // component of 2x2 gives 3, 2x1 gives 1 and 1x1 gives 0.
  context_.subsampling = (info.comp_info[0].h_samp_factor == 2 ? 1 : 0) | (info.comp_info[0].v_samp_factor == 2 ? 2 : 0);
}

void StreamReader::ReportSize() {
  const jpeg_decompress_struct& info = decoder_.info();
  context_.width = static_cast<int32_t>(info.image_width);
  context_.height = static_cast<int32_t>(info.image_height);
  // A density of 1 by 1 states no more than square pixels, and the library also reports it when
  // the file gives none. Reporting 0 keeps ReadExif from writing it as a real resolution.
  const bool aspect_only = info.X_density == 1 && info.Y_density == 1;
  context_.xResolution = aspect_only ? 0 : info.X_density;
  context_.yResolution = aspect_only ? 0 : info.Y_density;
  context_.resolutionUnit = info.density_unit;
  context_.bitsPerPixel = IsCmykFile(info.jpeg_color_space) ? 32 : 8 * OutputComponents(info);
  // An iMCU is 8 pixels times the largest sampling factor. With factors of 2 it is 16x16:
  // 1600x1200 divides evenly and sets the bit, 1920x1080 does not, as 1080 / 16 is 67.5.
  const bool whole_mcus = info.image_width % (8u * static_cast<unsigned>(info.max_h_samp_factor)) == 0 &&
                          info.image_height % (8u * static_cast<unsigned>(info.max_v_samp_factor)) == 0;
  // This assigns the whole field, while ReadJpegMetadata adds its bits to it, so the size must be
  // reported first.
  context_.infoBits = whole_mcus ? 1 : 0;
}

void StreamReader::RefuseBombs(int64_t start) {
  const jpeg_decompress_struct& info = decoder_.info();
  CodecStream source(stream_);
  const int depth = info.num_components == 1 ? 8 : 24;
  // Weighs the full size in the header, not the reduced output size, against the bytes of the
  // stream from where the load began. It runs before the image is allocated.
  const int32_t verdict = KimCheckImageLimit(info.image_width, info.image_height, depth, source.BytesAfter(start));
  if (verdict != kKbaOk) KimFail(verdict);
}

HIMAGE StreamReader::CreateImage() {
  jpeg_decompress_struct& info = decoder_.info();
  const int components = OutputComponents(info);
  if (components != 1 && components != 3 && components != 4) KimFail(kKbaUnsupported);
  // CMYK gets a 24-bit image too, because its rows are converted to BGR after decoding.
  const int depth = components == 1 ? 8 : 24;
  const int plain = (context_.flags & KIMLOAD_PLAIN_MEMORY) ? 1 : 0;
  // When the image cannot be created, the scale is halved and creation tried again: 8000x6000 goes
  // to 4000x3000, 2000x1500 and 1000x750. A failure at a denominator of 8 ends the load.
  for (;;) {
    const HIMAGE image =
        KimCreateImageEx(static_cast<int>(info.output_width), static_cast<int>(info.output_height), depth, 0, plain);
    if (image) {
      if (depth == 8) KimSetGreyRamp(image, 256);
      return image;
    }
    if (info.scale_denom > 7) KimFail(kKbaOutOfMemory);
    // Leaves a mark in the caller's flags that the image is smaller than requested.
    context_.flags |= KIMLOAD_REDUCED;
    info.scale_denom *= 2;
    Call([&] { jpeg_calc_output_dimensions(&info); });
  }
}

void StreamReader::ReportRows(JDIMENSION before, JDIMENSION after) {
  // Compares whole steps of 64 rows: going from 56 to 64 changes the quotient from 0 to 1 and
  // reports, going from 64 to 72 does not.
  if (before / kProgressRows == after / kProgressRows) return;
  const int total = static_cast<int>(decoder_.info().output_height);
  if (KimProgressStops(progress_, static_cast<int>(after), total, user_)) KimFail(kKbaCancelled);
}

void StreamReader::DecodeStraight(HIMAGE image, bool swap) {
  jpeg_decompress_struct& info = decoder_.info();
  BYTE* bits = KIMGetBits(image);
  const int64_t stride = KIMGetScanBytes(image);
  const JDIMENSION height = info.output_height;
  JSAMPROW rows[kRowsPerCall];
  while (info.output_scanline < height) {
    const JDIMENSION first = info.output_scanline;
    // Calls end on every multiple of the progress step, so progress is reported exactly there.
    const JDIMENSION step_end = (first / kProgressRows + 1) * kProgressRows;
    // The library may return fewer rows than asked, so a call can start anywhere. At row 58 the
    // next step ends at 64, and 6 rows are asked for instead of 8.
    const JDIMENSION wanted = std::min<JDIMENSION>({kRowsPerCall, height - first, step_end - first});
    // The file runs from the top and the image from the bottom: with 100 rows, file row 0 goes to
    // memory row 99 and file row 7 to row 92.
    for (JDIMENSION i = 0; i < wanted; ++i) rows[i] = bits + (height - 1 - first - i) * stride;
    JDIMENSION got = 0;
    Call([&] { got = jpeg_read_scanlines(&info, rows, wanted); });
    // Without this check a call that delivers no row would repeat forever, as output_scanline
    // would not advance.
    if (got == 0) KimFail(kKbaFailed);
    if (swap) {
      // Covers just the rows delivered; the others hold no new samples yet and are asked for
      // again.
      for (JDIMENSION i = 0; i < got; ++i) SwapFirstAndThird(rows[i], info.output_width);
    }
    ReportRows(first, first + got);
  }
}

void StreamReader::DecodeCmyk() {
  jpeg_decompress_struct& info = decoder_.info();
  const size_t row_bytes = static_cast<size_t>(info.output_width) * 4;
  const JDIMENSION height = info.output_height;
  // Stays empty for other files, and Run tells by that whether a conversion is due. Rows are
  // packed at four bytes a pixel, without the padding of image rows.
  cmyk_.resize(row_bytes * height);
  while (info.output_scanline < height) {
    const JDIMENSION first = info.output_scanline;
    JSAMPROW row = cmyk_.data() + (height - 1 - first) * row_bytes;
    JDIMENSION got = 0;
    Call([&] { got = jpeg_read_scanlines(&info, &row, 1); });
    if (got == 0) KimFail(kKbaFailed);
    ReportRows(first, first + got);
  }
}

void StreamReader::Decode(HIMAGE image) {
  jpeg_decompress_struct& info = decoder_.info();
  // Reported before the start because for a multi-scan file jpeg_start_decompress reads all the
  // scans, which can take most of the time.
  if (KimProgressStops(progress_, 1, 100, user_)) KimFail(kKbaCancelled);
  Call([&] { jpeg_start_decompress(&info); });
  if (info.out_color_components == 4) {
    DecodeCmyk();
  } else {
    // Three channels of an undetermined space arrive in stored order and are swapped to match BGR;
    // known colour spaces already come as BGR.
    DecodeStraight(image, info.out_color_space == JCS_UNKNOWN && info.out_color_components == 3);
  }
  const int height = static_cast<int>(info.output_height);
  if (KimProgressStops(progress_, height, height, user_)) KimFail(kKbaCancelled);
}

int32_t StreamReader::Run() {
  CodecStream source(stream_);
  // Keep is called just where an image is handed over, thumbnail or decoded. A request for
  // information alone, or a failure, leaves without it.
  StreamPositionGuard position(source);
  ReadHeader();
  ChooseOutput();
  const uint32_t flags = context_.flags;
  if (flags & KIMLOAD_FORMAT_INFO) ReportFormat();
  if (flags & KIMLOAD_SIZE) ReportSize();
  if (flags & KIMLOAD_FRAME_COUNT) context_.frameCount = 1;
  // The segments point into the decompressor's memory, which jpeg_finish_decompress releases, so
  // everything that reads them comes before that call.
  const std::vector<JpegSegment> segments = JpegSavedSegments(decoder_.info());
  JpegMetadata metadata = ReadJpegMetadata(segments, context_);
  const bool thumbnail = WantsPreview(flags) && TakeJpegExifThumbnail(segments, decoder_.info(), wantedWidth_, wantedHeight_, context_);
  if (thumbnail || !(flags & KIMLOAD_PIXELS)) {
    FinishJpegMetadata(metadata, context_, 0);
    if (thumbnail) position.Keep();
    return kKbaOk;
  }
  RefuseBombs(position.start());
  KimImageRef image(CreateImage());
  Decode(image.Get());
  // Attaches the profile before the CMYK conversion, which reads it back from the image.
  FinishJpegMetadata(metadata, context_, image.Get());
  StoreJpegSpecialData(segments, metadata, image.Get());
  if (!cmyk_.empty()) JpegCmykToImage(cmyk_, image.Get());
  // Added after ReportFormat, which sets the flags to 0.
  if (decoder_.info().progressive_mode) context_.formatFlags |= KIM_FORMATFLAG_PROGRESSIVE_JPEG;
  Call([&] { jpeg_finish_decompress(&decoder_.info()); });
  context_.image = image.Detach();
  KimCodecConvertLoadedImage(context_);
  position.Keep();
  return kKbaOk;
}

}  // namespace

unsigned JpegPreviewDenominator(JDIMENSION width, JDIMENSION height, int wanted_width, int wanted_height) {
  // Takes the smaller ratio so that neither side falls below the wanted size through scaling:
  // 4000x3000 for 800x600 gives 5, hence a denominator of 4 and 1000x750. A ratio of exactly 2
  // keeps full size. The lower bound of 1 prevents division by zero.
  const float ratio = std::min(static_cast<float>(width) / static_cast<float>(std::max(wanted_width, 1)),
                               static_cast<float>(height) / static_cast<float>(std::max(wanted_height, 1)));
  if (ratio > 8) return 8;
  if (ratio > 4) return 4;
  if (ratio > 2) return 2;
  return 1;
}

void JpegCmykToBgr(const uint8_t* cmyk, uint8_t* bgr, int64_t pixels, int step) {
  for (int64_t x = 0; x < pixels; ++x, cmyk += 4, bgr += step) {
    // Samples are inverted, 255 meaning no ink, so black is at most 0 and a sum never exceeds 255.
    // Cyan 200 with black 205 gives red 200 - 50 = 150; a stored black of 0 turns the pixel black.
    // With a step of 4 the fourth output byte is not written.
    const int black = cmyk[3] - 255;
    bgr[0] = static_cast<uint8_t>(std::max(0, cmyk[2] + black));
    bgr[1] = static_cast<uint8_t>(std::max(0, cmyk[1] + black));
    bgr[2] = static_cast<uint8_t>(std::max(0, cmyk[0] + black));
  }
}

void JpegCmykToImage(std::vector<uint8_t>& cmyk, HIMAGE image) {
  int size = 0;
  const BYTE* profile = KimICMGetImageICCProfile(image, size);
  // A profile for another colour space cannot describe these samples, so the conversion goes on
  // without one.
  if (profile && KimICMGetProfileDataColorSpace(profile) != kIccColourSpaceCmyk) profile = nullptr;
  // The colour layer takes ink amounts (0 is no ink); the file stores them inverted.
  for (uint8_t& sample : cmyk) sample = static_cast<uint8_t>(255 - sample);
  if (KimCMYK2RGB(cmyk.data(), 1, image, profile, size)) return;
  // The colour layer declined, so the samples return to their stored, inverted form, which
  // JpegCmykToBgr expects.
  for (uint8_t& sample : cmyk) sample = static_cast<uint8_t>(255 - sample);
  const int width = KIMWidth(image);
  BYTE* bits = KIMGetBits(image);
  for (int y = 0; y < KIMHeight(image); ++y) {
    JpegCmykToBgr(cmyk.data() + static_cast<size_t>(y) * width * 4, bits + static_cast<int64_t>(y) * KIMGetScanBytes(image),
                  width, 3);
  }
}

int32_t KimLoadJPEGFromStream(tagSTREAMCB* stream, tagKimLoadContext* context, KimProgressCallback progress,
                              void* user) {
  return KimRunStreamCodec([&]() -> int32_t {
    if (!stream || !context || context->flags == 0 || !stream->read) return kKbaBadArgument;
    StreamReader reader(*stream, *context, progress, user);
    const int32_t code = reader.Run();
    // Also runs when just the size was asked for, so that the reported size can follow the
    // orientation. A request for the format alone has neither size nor pixels to turn.
    if (context->flags != KIMLOAD_FORMAT_INFO) KimAutoRotateByExif(context);
    return code;
  });
}
