// SPDX-License-Identifier: GPL-3.0-or-later
// The DICOM reader: the 128-byte preamble and "DICM", then the data elements in the form of
// the transfer syntax, walked until the first image is read. Sequences and items of undefined
// length are entered, so that their elements read as if they stood at the top level. Native
// and run-length pixel data are decoded here; baseline JPEG goes to the JPEG reader on this
// stream, JPEG 2000, JPEG-LS and extended or lossless JPEG to their decoders over the joined
// fragments. Samples are never windowed, rescaled or inverted; only the first frame is read.
#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "kba/formats/codec_file_info.h"
#include "kba/formats/codec_stream.h"
#include "kba/formats/dicom_codec.h"
#include "kba/formats/dicom_image.h"
#include "kba/formats/jpeg2000_codec.h"
#include "kba/formats/jpeg12_decoder.h"
#include "kba/formats/jpeg_codec.h"
#include "kba/formats/jpegls_decoder.h"
#include "kba/kim/image_object.h"
#include "kba/kim/load_context.h"
#include "kba/kim_metadata.h"
#include "kba/res/resource_ids.h"

namespace {

constexpr int kPreamble = 128;
constexpr int64_t kSmallestNativeData = 65;
constexpr int64_t kLargestPassedItem = 64;
constexpr uint32_t kUndefinedLength = 0xFFFFFFFF;
constexpr int64_t kJoinedFragment = 65536;
constexpr size_t kLongestUid = 63;

constexpr uint32_t Tag(uint16_t group, uint16_t element) { return uint32_t{group} << 16 | element; }

constexpr uint32_t kTransferSyntax = Tag(0x0002, 0x0010);
constexpr uint32_t kSamples = Tag(0x0028, 0x0002);
constexpr uint32_t kRows = Tag(0x0028, 0x0010);
constexpr uint32_t kColumns = Tag(0x0028, 0x0011);
constexpr uint32_t kBitsAllocated = Tag(0x0028, 0x0100);
constexpr uint32_t kBitsStored = Tag(0x0028, 0x0101);
constexpr uint32_t kPadding = Tag(0x0028, 0x0120);
constexpr uint32_t kPixelData = Tag(0x7FE0, 0x0010);
constexpr uint32_t kItem = Tag(0xFFFE, 0xE000);

bool IsVr(const uint8_t* vr, const char* list) {
  for (; *list; list += 2) {
    if (vr[0] == list[0] && vr[1] == list[1]) return true;
  }
  return false;
}

// Value representations with two reserved bytes and a 4-byte length; besides OB, OW and SQ
// these are the later ones of the standard.
bool HasLongLength(const uint8_t* vr) { return IsVr(vr, "OBOWSQODOFOLOVSVUCUNURUTUV"); }
bool HasShortLength(const uint8_t* vr) { return IsVr(vr, "AEASATCSDADSDTFLFDISLOLTPNSHSLSSSTTMUIULUS"); }

struct Element {
  uint16_t group = 0;
  uint16_t element = 0;
  int64_t length = 0;  // even; 0 for an undefined length
  bool undefined = false;
  uint32_t tag() const { return Tag(group, element); }
};

class DicomWalk {
 public:
  DicomWalk(CodecStream& stream, tagKimLoadContext& context, KimProgressCallback progress, void* user)
      : stream_(stream), context_(context), progress_(progress), user_(user) {
    const int64_t held = stream.BytesAfter(0);
    end_ = held < 0 ? -1 : held;
  }

  // Walks until the image is done: its result.
  int32_t Run() {
    for (;;) {
      const std::optional<Element> element = Next();
      if (!element) continue;
      if (const std::optional<int32_t> done = Handle(*element)) return *done;
    }
  }

  const DicomImage& image() const { return image_; }

 private:
  bool BigEndian(uint16_t group) const { return syntax_ == DicomSyntax::kExplicitBig && group != 0x0002; }

  // The next element header, or nothing for a (FFFF,FFFF) tag.
  std::optional<Element> Next() {
    uint8_t head[6];
    stream_.Read(head, sizeof head);
    Element element;
    element.group = LoadLE16(head);
    element.element = LoadLE16(head + 2);
    const bool big = BigEndian(element.group);
    if (big) {
      element.group = LoadBE16(head);
      element.element = LoadBE16(head + 2);
    }
    if (element.group == 0xFFFF && element.element == 0xFFFF) {
      stream_.Skip(-2);
      return std::nullopt;
    }
    const bool implicit = syntax_ == DicomSyntax::kImplicitLittle && element.group != 0x0002;
    uint32_t length = 0;
    uint8_t bytes[4];
    if (!implicit && HasLongLength(head + 4)) {
      stream_.Skip(2);
      stream_.Read(bytes, 4);
      length = big ? LoadBE32(bytes) : LoadLE32(bytes);
    } else if (!implicit && HasShortLength(head + 4)) {
      stream_.Read(bytes, 2);
      length = big ? LoadBE16(bytes) : LoadLE16(bytes);
    } else {
      stream_.Skip(-2);
      stream_.Read(bytes, 4);
      length = big ? LoadBE32(bytes) : LoadLE32(bytes);
    }
    element.undefined = length == kUndefinedLength;
    element.length = element.undefined ? 0 : (int64_t{length} + 1) / 2 * 2;
    return element;
  }

  // The element's effect; a result ends the walk.
  std::optional<int32_t> Handle(const Element& element) {
    const uint32_t tag = element.tag();
    switch (tag) {
      case kTransferSyntax: ReadSyntax(element.length); return std::nullopt;
      case kSamples: image_.samples = ReadInteger(element); return std::nullopt;
      case kRows: image_.rows = ReadInteger(element); return std::nullopt;
      case kColumns: image_.columns = ReadInteger(element); return std::nullopt;
      case kBitsAllocated: image_.bitsAllocated = ReadInteger(element); return std::nullopt;
      case kBitsStored: image_.bitsStored = ReadInteger(element); return std::nullopt;
      case kPadding:
        image_.padding = ReadInteger(element);
        image_.hasPadding = true;
        return std::nullopt;
      case kPixelData: return PixelData(element);
      case kItem:
        if (pixelsEntered_ && element.length > kLargestPassedItem) return Fragment(element);
        break;
      default: break;
    }
    if (element.group == 0x0028 && element.element >= 0x1101 && element.element <= 0x1103) {
      ReadDescriptor(element.length);
      return std::nullopt;
    }
    if (element.group == 0x0028 && element.element >= 0x1201 && element.element <= 0x1203) {
      ReadPaletteData(element.element - 0x1201, element.length);
      return std::nullopt;
    }
    if (element.element == 0 && element.length == 4 && !KeepsGroupLength(element.group)) {
      stream_.Skip(ReadInteger(element));
      return std::nullopt;
    }
    stream_.Skip(element.length);
    return std::nullopt;
  }

  static bool KeepsGroupLength(uint16_t group) {
    return group == 0x0002 || group == 0x0028 || group == 0x7FE0 || group == 0xFFFE;
  }

  std::vector<uint8_t> ReadBytes(int64_t count) {
    if (end_ >= 0 && count > end_ - stream_.Tell()) KimFail(kKbaReadError);
    std::vector<uint8_t> bytes(static_cast<size_t>(count));
    stream_.Read(bytes.data(), count);
    return bytes;
  }

  void ReadSyntax(int64_t length) {
    const int64_t kept = std::min<int64_t>(length, kLongestUid);
    const std::vector<uint8_t> uid = ReadBytes(kept);
    stream_.Skip(length - kept);
    syntax_ = DicomSyntaxOf(reinterpret_cast<const char*>(uid.data()), uid.size());
  }

  // The first min(length, 4) bytes as an unsigned integer in the syntax's byte order.
  uint32_t ReadInteger(const Element& element) {
    const int64_t kept = std::min<int64_t>(element.length, 4);
    uint8_t bytes[4] = {};
    stream_.Read(bytes, kept);
    stream_.Skip(element.length - kept);
    if (!BigEndian(element.group)) return LoadLE32(bytes);
    return kept == 2 ? LoadBE16(bytes) : kept == 4 ? LoadBE32(bytes) : bytes[0];
  }

  // The first descriptor's four bytes stand; a later one that differs switches the palette off.
  void ReadDescriptor(int64_t length) {
    std::array<uint8_t, 4> bytes{};
    const int64_t kept = std::min<int64_t>(length, 4);
    stream_.Read(bytes.data(), kept);
    stream_.Skip(length - kept);
    if (!image_.descriptorSeen) {
      image_.descriptor = bytes;
      image_.descriptorSeen = true;
    } else if (bytes != image_.descriptor) {
      image_.paletteOff = true;
    }
  }

  // 256 entries of 8 bits, or of 16 bits whose high byte is taken.
  void ReadPaletteData(int channel, int64_t length) {
    if (length != 256 && length != 512) {
      stream_.Skip(length);
      return;
    }
    const std::vector<uint8_t> bytes = ReadBytes(length);
    const int step = length == 512 ? 2 : 1;
    for (int i = 0; i < 256; ++i) image_.palette[channel][i] = bytes[static_cast<size_t>(i * step + step - 1)];
    image_.paletteRead[channel] = true;
  }

  void StoreSize(int64_t width, int64_t height, int64_t bits_per_pixel) {
    if (!(context_.flags & KIMLOAD_SIZE)) return;
    context_.width = static_cast<int32_t>(std::min<int64_t>(width, INT32_MAX));
    context_.height = static_cast<int32_t>(std::min<int64_t>(height, INT32_MAX));
    context_.bitsPerPixel = static_cast<int32_t>(std::min<int64_t>(bits_per_pixel, INT32_MAX));
  }

  void RequireSize() {
    if (!image_.sized()) KimFail(kKbaNoImageData);
    StoreSize(image_.columns, image_.rows, image_.depth());
  }

  std::optional<int32_t> PixelData(const Element& element) {
    if (element.undefined) {
      pixelsEntered_ = true;
      return std::nullopt;
    }
    if (element.length < kSmallestNativeData) {
      stream_.Skip(element.length);
      return std::nullopt;
    }
    RequireSize();
    if (!(context_.flags & KIMLOAD_PIXELS)) return kKbaOk;
    context_.image = DecodeDicomNative(stream_, image_, element.length, syntax_ == DicomSyntax::kExplicitBig,
                                       context_.flags);
    return kKbaOk;
  }

  std::optional<int32_t> Fragment(const Element& element) {
    switch (syntax_) {
      case DicomSyntax::kJpegBaseline: return BaselineJpeg(element);
      case DicomSyntax::kJpeg2000: return Jpeg2000(element);
      case DicomSyntax::kRunLength: {
        RequireSize();
        if (!(context_.flags & KIMLOAD_PIXELS)) return kKbaOk;
        context_.image = DecodeDicomRunLength(ReadBytes(element.length), image_, context_.flags);
        return kKbaOk;
      }
      case DicomSyntax::kJpegLs: return JpegLs(element);
      case DicomSyntax::kJpegExtended: return ExtendedJpeg(element);
      default: stream_.Skip(element.length); return std::nullopt;
    }
  }

  // The flags of a reader that decodes a fragment for us.
  uint32_t FragmentFlags(uint32_t extra) const {
    return (context_.flags & KIMLOAD_PIXELS) ? KIMLOAD_PIXELS | KIMLOAD_SIZE | extra : KIMLOAD_SIZE;
  }

  // Takes the other reader's size and image; a size below 1 is no image.
  int32_t TakeOver(tagKimLoadContext& other, int32_t result) {
    const HIMAGE image = other.image;
    other.image = 0;
    KimFreeLoadContextData(&other);
    context_.image = image;
    if (result < 0) return result;
    if (other.width < 1 || other.height < 1) return kKbaNoImageData;
    StoreSize(other.width, other.height, other.bitsPerPixel);
    return result;
  }

  std::optional<int32_t> BaselineJpeg(const Element& element) {
    const int64_t start = stream_.Tell();
    uint8_t marker[4];
    stream_.Read(marker, sizeof marker);
    stream_.SeekTo(start);
    if (marker[0] != 0xFF || marker[1] != 0xD8 || marker[2] != 0xFF) {
      stream_.Skip(element.length);
      return std::nullopt;
    }
    tagKimLoadContext jpeg{};
    jpeg.flags = FragmentFlags(0);
    const int32_t result = KimLoadJPEGFromStream(&stream_.raw(), &jpeg, progress_, user_);
    return TakeOver(jpeg, result);
  }

  // A fragment of exactly 64 KiB is joined with the items after it, up to and with the first
  // of another length.
  std::vector<uint8_t> JoinFragments(const Element& first) {
    std::vector<uint8_t> bytes = ReadBytes(first.length);
    for (int64_t last = first.length; last == kJoinedFragment;) {
      const std::optional<Element> next = Next();
      if (!next || next->tag() != kItem) break;
      const std::vector<uint8_t> more = ReadBytes(next->length);
      bytes.insert(bytes.end(), more.begin(), more.end());
      last = next->length;
    }
    return bytes;
  }

  std::optional<int32_t> Jpeg2000(const Element& element) {
    std::vector<uint8_t> bytes = JoinFragments(element);
    tagSTREAMCB memory{};
    if (!KimOpenMemoryStream(bytes.data(), static_cast<uint32_t>(bytes.size()), &memory, 0)) KimFail(kKbaOutOfMemory);
    tagKimLoadContext j2k{};
    j2k.flags = FragmentFlags(KIMLOAD_16BIT);
    const int32_t result = KimLoadJPEG2000FromStream(&memory, &j2k, progress_, user_);
    KimCloseMemoryStream(&memory);
    return TakeOver(j2k, result < 0 ? kKbaNoImageData : result);
  }

  std::optional<int32_t> JpegLs(const Element& element) {
    std::vector<uint8_t> bytes = JoinFragments(element);
    tagSTREAMCB memory{};
    if (!KimOpenMemoryStream(bytes.data(), static_cast<uint32_t>(bytes.size()), &memory, 0)) KimFail(kKbaOutOfMemory);
    tagKimLoadContext jls{};
    jls.flags = FragmentFlags(KIMLOAD_16BIT) | (context_.flags & KIMLOAD_PLAIN_MEMORY);
    const int32_t result = KimLoadJpegLsFromStream(&memory, &jls);
    KimCloseMemoryStream(&memory);
    return TakeOver(jls, result < 0 ? kKbaNoImageData : result);
  }

  // Extended and lossless JPEG: the size from the elements, the pixels from the 12-bit decoder,
  // which must give the elements' depth.
  std::optional<int32_t> ExtendedJpeg(const Element& element) {
    std::vector<uint8_t> bytes = JoinFragments(element);
    RequireSize();
    if (!(context_.flags & KIMLOAD_PIXELS)) return kKbaOk;
    KimImageRef image(KimDecodeJpeg12(bytes.data(), bytes.size(), (context_.flags & KIMLOAD_PLAIN_MEMORY) != 0));
    if (!image || KIMWidth(image.Get()) != context_.width || KIMHeight(image.Get()) != context_.height ||
        KIMbpp(image.Get()) != context_.bitsPerPixel) {
      return kKbaFailed;
    }
    context_.image = image.Detach();
    return kKbaOk;
  }

  CodecStream& stream_;
  tagKimLoadContext& context_;
  KimProgressCallback progress_;
  void* user_;
  int64_t end_ = -1;
  DicomImage image_;
  DicomSyntax syntax_ = DicomSyntax::kExplicitLittle;
  bool pixelsEntered_ = false;
};

int32_t ReadDicom(CodecStream& stream, tagKimLoadContext& context, KimProgressCallback progress, void* user) {
  uint8_t head[kPreamble + 4];
  stream.Read(head, sizeof head);
  if (std::memcmp(head + kPreamble, "DICM", 4) != 0) return kKbaWrongFormat;
  const uint32_t flags = context.flags;
  context = tagKimLoadContext{};
  context.flags = flags;
  context.formatId = kKimFormatDICOM;
  if (flags == KIMLOAD_FORMAT_INFO) return kKbaOk;
  DicomWalk walk(stream, context, progress, user);
  const int32_t result = walk.Run();
  if (result == kKbaOk && context.image) {
    const HIMAGE image = context.image;
    context.image = 0;
    context.image = FinishDicomImage(image, walk.image(), flags);
  }
  if (result < 0) {
    KIMDeleteImage(context.image);
    context.image = 0;
  }
  return result;
}

}  // namespace

DicomSyntax DicomSyntaxOf(const char* uid, size_t length) {
  const std::string text(uid, strnlen(uid, length));
  if (text == "1.2.840.10008.1.2") return DicomSyntax::kImplicitLittle;
  if (text == "1.2.840.10008.1.2.1" || text == "1.2.840.10008.1.2.1.99") return DicomSyntax::kExplicitLittle;
  if (text == "1.2.840.10008.1.2.2") return DicomSyntax::kExplicitBig;
  if (text == "1.2.840.10008.1.2.4.50") return DicomSyntax::kJpegBaseline;
  if (text == "1.2.840.10008.1.2.4.51" || text == "1.2.840.10008.1.2.4.57" || text == "1.2.840.10008.1.2.4.70") {
    return DicomSyntax::kJpegExtended;
  }
  if (text == "1.2.840.10008.1.2.4.90" || text == "1.2.840.10008.1.2.4.91") return DicomSyntax::kJpeg2000;
  if (text == "1.2.840.10008.1.2.5") return DicomSyntax::kRunLength;
  if (text == "1.2.840.10008.1.2.4.80" || text == "1.2.840.10008.1.2.4.81") return DicomSyntax::kJpegLs;
  return DicomSyntax::kOther;
}

int32_t KimLoadDICOMFromStream(tagSTREAMCB* stream, tagKimLoadContext* context, KimProgressCallback progress,
                               void* user) {
  return KimReadImageStream(stream, context, [&](CodecStream& source, int64_t) {
    return ReadDicom(source, *context, progress, user);
  });
}

WORD KimGetInfoDICOM(tagKimFileRecord* record, const wchar_t* path, DWORD offset) {
  return KimStreamReaderFileInfo(record, path, offset, &KimLoadDICOMFromStream, IDS_CODEC_STANDARD);
}
