// SPDX-License-Identifier: GPL-3.0-or-later
// The JPEG 2000 reader: the JP2 box walk and the code-stream marker walk answer format, size
// and profile questions; OpenJPEG decodes through callbacks over the stream, and the
// components become grey or colour images here (YCbCr to RGB included).
#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "kba/formats/codec_colour.h"
#include "kba/formats/codec_file_info.h"
#include "kba/formats/codec_palette.h"
#include "kba/formats/codec_stream.h"
#include "kba/formats/jpeg2000_codec.h"
#include "kba/formats/openjpeg_functions.h"
#include "kba/imageops/kim/true_color.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "kba/kim_fills.h"
#include "kba/kim_icm.h"
#include "kba/res/resource_ids.h"

namespace {

enum class Jp2Kind { kCodeStream, kJp2 };

constexpr uint8_t kJp2Signature[8] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20};
constexpr uint16_t kSoc = 0xFF4F;
constexpr uint16_t kSiz = 0xFF51;
constexpr uint16_t kSot = 0xFF90;
// Sides above this in a preview request decode fewer levels and layers.
constexpr int64_t kPreviewSide = 256;
// Components beyond this are not decoded.
constexpr uint32_t kLargestComponentCount = 256;

uint32_t BoxType(const char (&name)[5]) { return LoadBE32(reinterpret_cast<const uint8_t*>(name)); }

// What the header walks found.
struct Jp2Header {
  Jp2Kind kind = Jp2Kind::kCodeStream;
  int64_t width = 1;
  int64_t height = 1;
  int bitsPerPixel = 24;
  std::vector<uint8_t> profile;
};

// A box: where its contents start and end (-1: to the end of the stream), and its type.
struct Box {
  int64_t contents = 0;
  int64_t end = -1;
  uint32_t type = 0;
};

// Reads the box header at the stream's position; false when it cannot be read.
bool ReadBox(CodecStream& stream, Box& box) {
  uint8_t bytes[8];
  const int64_t start = stream.Tell();
  if (stream.ReadSome(bytes, 8) != 8) return false;
  const uint32_t length = LoadBE32(bytes);
  box.type = LoadBE32(bytes + 4);
  box.contents = start + 8;
  box.end = length >= 8 ? start + length : -1;
  if (length == 1) {
    uint8_t extended[8];
    if (stream.ReadSome(extended, 8) != 8) return false;
    box.contents += 8;  // the extended length is read and then taken as "to the end"
  }
  return true;
}

void ReadImageHeaderBox(CodecStream& stream, const Box& box, Jp2Header& header) {
  // Boxes shorter than their 14 bytes of contents are passed over.
  if (box.end >= 0 && box.end - box.contents < 14) return;
  uint8_t bytes[14];
  if (stream.ReadSome(bytes, 14) != 14) return;
  header.height = LoadBE32(bytes);
  header.width = LoadBE32(bytes + 4);
  header.bitsPerPixel = (bytes[10] % 128 + 1) * LoadBE16(bytes + 8);
}

void ReadColourBox(CodecStream& stream, const Box& box, int64_t stream_bytes, Jp2Header& header) {
  if (box.end >= 0 && box.end - box.contents < 3) return;
  uint8_t method[3];
  if (stream.ReadSome(method, 3) != 3 || method[0] != 2) return;
  uint8_t length_bytes[4];
  if (stream.ReadSome(length_bytes, 4) != 4) return;
  const int64_t length = LoadBE32(length_bytes);
  // A profile longer than the stream is none.
  if (length < 4 || (stream_bytes >= 0 && length > stream_bytes)) return;
  std::vector<uint8_t> profile(static_cast<size_t>(length));
  std::memcpy(profile.data(), length_bytes, 4);
  if (stream.ReadSome(profile.data() + 4, length - 4) == length - 4) header.profile = std::move(profile);
}

// Walks the boxes inside `jp2h` for the image header and the colour description box.
void ReadHeaderBox(CodecStream& stream, const Box& jp2h, int64_t stream_bytes, Jp2Header& header) {
  int64_t position = jp2h.contents;
  for (int guard = 0; guard < 4096; ++guard) {
    if (jp2h.end >= 0 && position >= jp2h.end) return;
    stream.SeekTo(position);
    Box box;
    if (!ReadBox(stream, box)) return;
    if (box.type == BoxType("ihdr")) ReadImageHeaderBox(stream, box, header);
    if (box.type == BoxType("colr") && header.profile.empty()) ReadColourBox(stream, box, stream_bytes, header);
    if (box.end < 0 || box.end <= position) return;
    position = box.end;
  }
}

void WalkBoxes(CodecStream& stream, int64_t start, int64_t stream_bytes, Jp2Header& header) {
  int64_t position = start;
  for (int guard = 0; guard < 4096; ++guard) {
    stream.SeekTo(position);
    Box box;
    if (!ReadBox(stream, box)) return;
    if (box.type == BoxType("jp2h")) {
      ReadHeaderBox(stream, box, stream_bytes, header);
      return;
    }
    if (box.type == BoxType("jp2c") || box.end < 0 || box.end <= position) return;
    position = box.end;
  }
}

void WalkMarkers(CodecStream& stream, int64_t start, Jp2Header& header) {
  stream.SeekTo(start + 2);
  for (int guard = 0; guard < 4096; ++guard) {
    uint8_t bytes[4];
    const int64_t position = stream.Tell();
    if (stream.ReadSome(bytes, 4) != 4) return;
    const uint16_t marker = LoadBE16(bytes);
    if ((marker >> 8) != 0xFF || marker == kSot) return;
    if (marker >= 0xFF30 && marker <= 0xFF3F) {
      stream.SeekTo(position + 2);
      continue;
    }
    const uint16_t length = LoadBE16(bytes + 2);
    if (marker == kSiz) {
      uint8_t siz[39];
      if (stream.ReadSome(siz, sizeof siz) != sizeof siz) return;
      header.width = LoadBE32(siz + 2);
      header.height = LoadBE32(siz + 6);
      const uint16_t components = LoadBE16(siz + 34);
      header.bitsPerPixel = components == 0 ? 0 : ((siz[36] & 0x7F) + 1) * components;
    }
    if (length == 0) return;
    stream.SeekTo(position + 2 + length);
  }
}

// ---- Decoding ---------------------------------------------------------------------------------

// OpenJPEG reads through these: offsets count from the start of the JPEG 2000 data.
struct StreamSource {
  CodecStream* stream;
  int64_t start;
};

OPJ_SIZE_T ReadSource(void* buffer, OPJ_SIZE_T count, void* user) {
  auto* source = static_cast<StreamSource*>(user);
  const int64_t got = source->stream->ReadSome(buffer, static_cast<int64_t>(count));
  return got > 0 ? static_cast<OPJ_SIZE_T>(got) : static_cast<OPJ_SIZE_T>(-1);
}
OPJ_OFF_T SkipSource(OPJ_OFF_T count, void* user) {
  auto* source = static_cast<StreamSource*>(user);
  const int64_t target = source->stream->Tell() + count;
  if (target < source->start || target > INT32_MAX) return -1;
  tagSTREAMCB& raw = source->stream->raw();
  return raw.seek(&raw, static_cast<int32_t>(target), 0) == 0 ? count : -1;
}
OPJ_BOOL SeekSource(OPJ_OFF_T position, void* user) {
  auto* source = static_cast<StreamSource*>(user);
  const int64_t target = source->start + position;
  if (position < 0 || target > INT32_MAX) return OPJ_FALSE;
  tagSTREAMCB& raw = source->stream->raw();
  return raw.seek(&raw, static_cast<int32_t>(target), 0) == 0 ? OPJ_TRUE : OPJ_FALSE;
}
void Quiet(const char*, void*) {}

struct CodecDeleter {
  void operator()(opj_codec_t* codec) const { OpenJpeg()->opj_destroy_codec(codec); }
};
struct StreamDeleter {
  void operator()(opj_stream_t* stream) const { OpenJpeg()->opj_stream_destroy(stream); }
};
struct ImageDeleter {
  void operator()(opj_image_t* image) const { OpenJpeg()->opj_image_destroy(image); }
};
using OwnedImage = std::unique_ptr<opj_image_t, ImageDeleter>;

// Resolution levels to keep for a preview: 6, one fewer for each halving of the larger side
// until it is at most 256, at least 2.
int PreviewLevels(int64_t width, int64_t height) {
  int levels = 6;
  for (int64_t side = std::max(width, height); side > kPreviewSide; side /= 2) --levels;
  return std::max(levels, 2);
}

// The least number of resolution levels among the components of the main header.
int CodedLevels(opj_codec_t* codec) {
  opj_codestream_info_v2_t* info = OpenJpeg()->opj_get_cstr_info(codec);
  if (!info) return 0;
  int levels = INT32_MAX;
  for (OPJ_UINT32 c = 0; c < info->nbcomps && info->m_default_tile_info.tccp_info; ++c) {
    levels = std::min<int>(levels, static_cast<int>(info->m_default_tile_info.tccp_info[c].numresolutions));
  }
  OpenJpeg()->opj_destroy_cstr_info(&info);
  return levels == INT32_MAX ? 0 : levels;
}

int DecodedDepth(const opj_image_t& image, uint32_t flags) {
  const int precision = static_cast<int>(image.comps[0].prec);
  if (image.numcomps >= 3) return precision <= 8 ? 24 : 48;
  return precision > 8 && (flags & KIMLOAD_16BIT) ? 16 : 8;
}

// Refuses layouts the reader does not turn into images, and sizes beyond the readers' limit.
void CheckDecodable(const opj_image_t& image, uint32_t flags, int64_t source_bytes) {
  if (image.numcomps == 0 || image.numcomps > kLargestComponentCount) KimFail(kKbaUnsupported);
  const int precision = static_cast<int>(image.comps[0].prec);
  if (precision < 1 || precision > 16) KimFail(kKbaUnsupported);
  const int64_t width = image.x1 > image.x0 ? image.x1 - image.x0 : 0;
  const int64_t height = image.y1 > image.y0 ? image.y1 - image.y0 : 0;
  const int32_t verdict = KimCheckImageLimit(width, height, DecodedDepth(image, flags), source_bytes);
  if (verdict != kKbaOk) KimFail(verdict);
}

OwnedImage Decode(CodecStream& stream, int64_t start, const Jp2Header& header, uint32_t flags, int64_t source_bytes) {
  // Without OpenJPEG the reader still answers format and size questions.
  const OpenJpegFunctions* const opj = OpenJpeg();
  if (!opj) KimFail(kKbaUnsupported);
  std::unique_ptr<opj_codec_t, CodecDeleter> codec(
      opj->opj_create_decompress(header.kind == Jp2Kind::kJp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K));
  if (!codec) KimFail(kKbaOutOfMemory);
  opj->opj_set_error_handler(codec.get(), &Quiet, nullptr);
  opj->opj_set_warning_handler(codec.get(), &Quiet, nullptr);
  opj->opj_set_info_handler(codec.get(), &Quiet, nullptr);
  opj_dparameters_t parameters;
  opj->opj_set_default_decoder_parameters(&parameters);
  const bool reduced = (flags & KIMLOAD_PREVIEW) && (header.width > kPreviewSide || header.height > kPreviewSide);
  if (reduced) parameters.cp_layer = header.bitsPerPixel <= 8 ? 2 : 5;
  if (!opj->opj_setup_decoder(codec.get(), &parameters)) KimFail(kKbaFailed);
  opj->opj_codec_set_threads(codec.get(), static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 16u)));

  StreamSource source{&stream, start};
  std::unique_ptr<opj_stream_t, StreamDeleter> input(opj->opj_stream_create(1 << 16, OPJ_TRUE));
  if (!input) KimFail(kKbaOutOfMemory);
  opj->opj_stream_set_user_data(input.get(), &source, nullptr);
  opj->opj_stream_set_user_data_length(input.get(), static_cast<OPJ_UINT64>(std::max<int64_t>(source_bytes, 0)));
  opj->opj_stream_set_read_function(input.get(), &ReadSource);
  opj->opj_stream_set_skip_function(input.get(), &SkipSource);
  opj->opj_stream_set_seek_function(input.get(), &SeekSource);
  stream.SeekTo(start);

  opj_image_t* raw_image = nullptr;
  if (!opj->opj_read_header(input.get(), codec.get(), &raw_image)) KimFail(kKbaFailed);
  OwnedImage image(raw_image);
  CheckDecodable(*image, flags, source_bytes);
  if (reduced && header.bitsPerPixel > 8) {
    const int levels = CodedLevels(codec.get());
    const int keep = PreviewLevels(header.width, header.height);
    if (levels > keep) opj->opj_set_decoded_resolution_factor(codec.get(), static_cast<OPJ_UINT32>(levels - keep));
  }
  if (!opj->opj_decode(codec.get(), input.get(), image.get()) || !opj->opj_end_decompress(codec.get(), input.get())) {
    KimFail(kKbaFailed);
  }
  return image;
}

// ---- Components into images -----------------------------------------------------------------

// One component as unsigned samples scaled to the image's grid: its rows and columns are
// repeated where it is subsampled.
class ComponentReader {
 public:
  ComponentReader(const opj_image_comp_t& component, const opj_image_comp_t& first)
      : component_(component),
        offset_(component.sgnd ? 1 << (component.prec - 1) : 0),
        top_(static_cast<int32_t>((1u << component.prec) - 1)),
        xStep_(std::max<OPJ_UINT32>(component.dx / std::max<OPJ_UINT32>(first.dx, 1), 1)),
        yStep_(std::max<OPJ_UINT32>(component.dy / std::max<OPJ_UINT32>(first.dy, 1), 1)) {}

  int32_t At(int64_t x, int64_t y) const {
    const int64_t cx = std::min<int64_t>(x / xStep_, static_cast<int64_t>(component_.w) - 1);
    const int64_t cy = std::min<int64_t>(y / yStep_, static_cast<int64_t>(component_.h) - 1);
    const int32_t value = component_.data[cy * component_.w + cx] + offset_;
    return std::clamp(value, 0, top_);
  }
  int precision() const { return static_cast<int>(component_.prec); }

 private:
  const opj_image_comp_t& component_;
  int32_t offset_;
  int32_t top_;
  OPJ_UINT32 xStep_;
  OPJ_UINT32 yStep_;
};

// A sample of `bits` bits widened to 16 by repeating its top bits below.
uint16_t Widen16(int32_t value, int bits) {
  uint32_t wide = static_cast<uint32_t>(value) << (16 - bits);
  for (int filled = bits; filled < 16; filled += bits) wide |= wide >> bits;
  return static_cast<uint16_t>(wide);
}
// A sample of `bits` bits narrowed (or, below 8 bits, kept) for an 8-bit image.
uint8_t Narrow8(int32_t value, int bits) { return static_cast<uint8_t>(bits > 8 ? value >> (bits - 8) : value); }

// YCbCr samples into red, green and blue, as the reference decoder does.
void YccToRgb(int32_t y, int32_t cb, int32_t cr, int bits, int32_t rgb[3]) {
  const int32_t middle = 1 << (bits - 1);
  const int32_t top = (1 << bits) - 1;
  cb -= middle;
  cr -= middle;
  rgb[0] = std::clamp(y + static_cast<int32_t>(1.402f * static_cast<float>(cr)), 0, top);
  rgb[1] = std::clamp(y - static_cast<int32_t>(0.344f * static_cast<float>(cb) + 0.714f * static_cast<float>(cr)), 0, top);
  rgb[2] = std::clamp(y + static_cast<int32_t>(1.772f * static_cast<float>(cb)), 0, top);
}

HIMAGE NewImage(int64_t width, int64_t height, int depth) {
  const HIMAGE image = KIMCreateImageFast(static_cast<int>(width), static_cast<int>(height), static_cast<WORD>(depth), 0,
                                          nullptr);
  if (!image) KimFail(kKbaOutOfMemory);
  return image;
}

BYTE* ImageRow(HIMAGE image, int64_t y_from_top) {
  return KIMGetBits(image) + (KIMHeight(image) - 1 - y_from_top) * static_cast<int64_t>(KIMGetScanBytes(image));
}

HIMAGE GreyImage(const opj_image_t& decoded, int depth) {
  const ComponentReader grey(decoded.comps[0], decoded.comps[0]);
  const int64_t width = decoded.comps[0].w;
  const int64_t height = decoded.comps[0].h;
  KimImageRef image(NewImage(width, height, depth));
  const int bits = grey.precision();
  for (int64_t y = 0; y < height; ++y) {
    BYTE* row = ImageRow(image.Get(), y);
    for (int64_t x = 0; x < width; ++x) {
      if (depth == 16) {
        StoreLE16(row + 2 * x, Widen16(grey.At(x, y), bits));
      } else {
        row[x] = Narrow8(grey.At(x, y), bits);
      }
    }
  }
  if (depth == 8) KimSetGreyRamp(image.Get(), 1 << std::min(bits, 8));
  return image.Detach();
}

HIMAGE ColourImage(const opj_image_t& decoded, bool ycc, int depth) {
  const ComponentReader channels[3] = {{decoded.comps[0], decoded.comps[0]},
                                       {decoded.comps[1], decoded.comps[0]},
                                       {decoded.comps[2], decoded.comps[0]}};
  const int64_t width = decoded.comps[0].w;
  const int64_t height = decoded.comps[0].h;
  const int bits = channels[0].precision();
  KimImageRef image(NewImage(width, height, depth));
  for (int64_t y = 0; y < height; ++y) {
    BYTE* row = ImageRow(image.Get(), y);
    for (int64_t x = 0; x < width; ++x) {
      int32_t rgb[3] = {channels[0].At(x, y), channels[1].At(x, y), channels[2].At(x, y)};
      if (ycc) YccToRgb(rgb[0], rgb[1], rgb[2], bits, rgb);
      for (int c = 0; c < 3; ++c) {
        if (depth == 48) {
          StoreLE16(row + 6 * x + 2 * (2 - c), Widen16(rgb[c], bits));
        } else {
          row[3 * x + 2 - c] = Narrow8(rgb[c], bits) << (bits < 8 ? 8 - bits : 0);
        }
      }
    }
  }
  return image.Detach();
}

// Colour images whose colour space the reader does not know come out as their first three
// components with inverted colours (CMYK files thus show roughly as they should).
bool Unrecognised(const opj_image_t& image, Jp2Kind kind) {
  return kind == Jp2Kind::kJp2 && (image.color_space == OPJ_CLRSPC_CMYK || image.color_space == OPJ_CLRSPC_UNKNOWN);
}

bool IsYcc(const opj_image_t& image) {
  if (image.color_space == OPJ_CLRSPC_SYCC) return true;
  // Colour files that do not say so but subsample their second and third components are YCbCr.
  return image.color_space != OPJ_CLRSPC_SRGB && image.numcomps >= 3 && image.comps[0].dx == 1 &&
         image.comps[0].dy == 1 && (image.comps[1].dx != 1 || image.comps[1].dy != 1);
}

HIMAGE MakeImage(const opj_image_t& decoded, Jp2Kind kind, uint32_t flags) {
  if (decoded.color_space == OPJ_CLRSPC_EYCC) KimFail(kKbaUnsupported);
  for (OPJ_UINT32 c = 0; c < std::min<OPJ_UINT32>(decoded.numcomps, 3); ++c) {
    const opj_image_comp_t& component = decoded.comps[c];
    if (!component.data || component.w == 0 || component.h == 0 || component.prec != decoded.comps[0].prec) {
      KimFail(kKbaUnsupported);
    }
  }
  const int depth = DecodedDepth(decoded, flags);
  KimImageRef image(decoded.numcomps >= 3 ? ColourImage(decoded, IsYcc(decoded), depth) : GreyImage(decoded, depth));
  if (decoded.numcomps >= 3 && Unrecognised(decoded, kind)) KIMInvert(image.Get());
  if (depth == 48 && !(flags & KIMLOAD_16BIT)) {
    if (const HIMAGE true_colour = KimMakeTrueColor(image.Get(), -1)) return true_colour;
  }
  return image.Detach();
}

Jp2Header ReadKind(CodecStream& stream) {
  uint8_t first[8];
  stream.Read(first, 8);
  Jp2Header header;
  if (LoadBE16(first) == kSoc) {
    header.kind = Jp2Kind::kCodeStream;
  } else if (std::memcmp(first, kJp2Signature, 8) == 0) {
    header.kind = Jp2Kind::kJp2;
  } else {
    KimFail(kKbaWrongFormat);
  }
  return header;
}

}  // namespace

int32_t KimLoadJPEG2000FromStream(tagSTREAMCB* stream, tagKimLoadContext* context, KimProgressCallback, void*) {
  return KimReadImageStream(stream, context, [&](CodecStream& source, int64_t start) -> int32_t {
    Jp2Header header = ReadKind(source);
    context->formatId = kKimFormatJP2;
    const uint32_t flags = context->flags;
    if (flags == KIMLOAD_FORMAT_INFO) return kKbaOk;
    const int64_t source_bytes = source.BytesAfter(start);
    if (header.kind == Jp2Kind::kJp2) {
      WalkBoxes(source, start, source_bytes, header);
    } else {
      WalkMarkers(source, start, header);
    }
    context->width = static_cast<int32_t>(std::min<int64_t>(header.width, INT32_MAX));
    context->height = static_cast<int32_t>(std::min<int64_t>(header.height, INT32_MAX));
    context->bitsPerPixel = header.bitsPerPixel;
    if (KimHasAllFlags(flags, KIMLOAD_METADATA)) {
      context->iccState = header.profile.empty() ? 0 : 3;
      KimCodecNameProfile(*context, header.profile);
    }
    if (!(flags & KIMLOAD_PIXELS)) return kKbaOk;
    const OwnedImage decoded = Decode(source, start, header, flags, source_bytes);
    KimImageRef image(MakeImage(*decoded, header.kind, flags));
    context->width = KIMWidth(image.Get());
    context->height = KIMHeight(image.Get());
    context->bitsPerPixel = static_cast<int32_t>(decoded->comps[0].prec * decoded->numcomps);
    if (KimICMGetUseICM()) KimCodecAttachProfile(image.Get(), header.profile);
    context->image = image.Detach();
    // The stream goes back to where the data started, also after a load.
    source.SeekTo(start);
    return kKbaOk;
  });
}

WORD KimGetJPEG2000FileInfo(tagKimFileRecord* record, const wchar_t* path, DWORD offset) {
  return KimStreamReaderFileInfo(record, path, offset, &KimLoadJPEG2000FromStream, IDS_CODEC_JPEG2000);
}
