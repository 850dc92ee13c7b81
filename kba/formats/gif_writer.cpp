// SPDX-License-Identifier: GPL-3.0-or-later
// The GIF writer by path: one image, with the header for the first image of a file and the
// trailer for the last, the looping, comment, graphic control and suite blocks of its
// CGifData, and the pixels in LZW sub-blocks.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/change_journal.h"
#include "kba/formats/codec_stream.h"
#include "kba/formats/gif_blocks.h"
#include "kba/formats/gif_codec.h"
#include "kba/formats/gif_extensions.h"
#include "kba/formats/gif_lzw.h"
#include "kba/formats/older_forms.h"

namespace {

constexpr uint32_t kInterlacedOption = 0x80;

// Table bits for the palette: entries after the last one that differs from entry 0 are left
// out.
int TableBits(const tagKimFileRecord& record) {
  const auto same = [&](int i) {
    return std::memcmp(&record.palette[i], &record.palette[0], sizeof(KimPaletteEntry)) == 0;
  };
  int last = (1 << record.bitsPerPixel) - 1;
  while (last > 0 && same(last)) --last;
  int bits = 1;
  while (bits < 8 && last > (1 << bits) - 1) ++bits;
  return bits;
}

class GifWriter {
 public:
  GifWriter(tagKimFileRecord& record, tagSTREAMCB& stream, KimRowCallback per_row)
      : record_(record), data_(*record.gifData), stream_(stream), per_row_(per_row), table_bits_(TableBits(record)) {}

  WORD Run() {
    if (record_.imageIndex == 0) WriteStart();
    WriteComment(data_.frame_note.get());
    WriteSuiteBlocks();
    WriteGraphicControl();
    WriteDescriptor();
    const WORD status = WritePixels();
    if (status != KIM_OLD_OK) return status;
    WriteComment(data_.comment.get());
    WriteTitle();
    if (record_.variantBits == 0) Byte(kGifTrailer);
    return KIM_OLD_OK;
  }

 private:
  void Byte(uint8_t value) { stream_.Write(&value, 1); }
  void U16(uint32_t value) {
    uint8_t bytes[2];
    StoreLE16(bytes, static_cast<uint16_t>(value));
    stream_.Write(bytes, 2);
  }

  // Bytes in sub-blocks of at most 255 bytes, without terminator.
  void SubBlocks(const uint8_t* bytes, size_t count) {
    for (size_t done = 0; done < count;) {
      const size_t length = std::min<size_t>(255, count - done);
      Byte(static_cast<uint8_t>(length));
      stream_.Write(bytes + done, static_cast<int64_t>(length));
      done += length;
    }
  }
  void TextBlocks(const std::string& text) { SubBlocks(reinterpret_cast<const uint8_t*>(text.data()), text.size()); }

  void ColourTable() {
    uint8_t bytes[3 * 256];
    for (int i = 0; i < 1 << table_bits_; ++i) {
      const KimPaletteEntry& entry = record_.palette[i];
      bytes[3 * i] = entry.red;
      bytes[3 * i + 1] = entry.green;
      bytes[3 * i + 2] = entry.blue;
    }
    stream_.Write(bytes, 3 * (1 << table_bits_));
  }

  void ApplicationStart(const char* id) {
    Byte(kGifExtensionIntroducer);
    Byte(0xFF);
    Byte(kGifIdentifierSize);
    char bytes[kGifIdentifierSize] = {};
    std::memcpy(bytes, id, std::strlen(id));
    stream_.Write(bytes, kGifIdentifierSize);
  }

  void WriteStart() {
    stream_.Write("GIF89a", 6);
    U16(data_.screen_width);
    U16(data_.screen_height);
    Byte(static_cast<uint8_t>(0x80 | ((record_.bitsPerPixel - 1) & 7) << 4 | (table_bits_ - 1)));
    Byte(static_cast<uint8_t>(record_.backgroundIndex));
    Byte(0);
    ColourTable();
    if (data_.loop_count == -1) return;
    ApplicationStart(kGifLoopingId);
    const uint8_t looping[] = {3, 1, static_cast<uint8_t>(data_.loop_count), static_cast<uint8_t>(data_.loop_count >> 8), 0};
    stream_.Write(looping, sizeof looping);
  }

  void WriteComment(const char* text) {
    if (!text || !*text) return;
    Byte(kGifExtensionIntroducer);
    Byte(0xFE);
    TextBlocks(text);
    Byte(0);
  }

  void Record(const std::vector<uint8_t>& bytes) { SubBlocks(bytes.data(), bytes.size()); }

  // A control text; an empty one is one sub-block of one zero byte.
  void ControlText(const std::string& text) {
    if (text.empty()) {
      const uint8_t empty[] = {1, 0};
      stream_.Write(empty, sizeof empty);
      return;
    }
    TextBlocks(text);
  }

  // An array of the NP image block; a stated size whose bytes are missing fails the write.
  void NpArray(uint64_t size, const uint8_t* bytes, uint64_t held) {
    if (size == 0) return;
    if (held != size) KimFail(kKbaWriteError);
    SubBlocks(bytes, size);
  }

  void WriteNpImage(const tagGifNpImageInfo& info) {
    ApplicationStart(kGifNpImageId);
    Record(GifNpImageRecordBytes(info));
    NpArray(info.sizeA, info.dataA.data(), info.dataA.size());
    NpArray(info.sizeB, info.dataB.data(), info.dataB.size());
    NpArray(info.sizeC, info.dataC.data(), info.dataC.size());
    NpArray(info.sizeD, info.dataD.data(), info.dataD.size());
    if (info.sizeD != 0) {
      std::vector<uint8_t> values(info.dataE.size() * 4);
      for (size_t i = 0; i < info.dataE.size(); ++i) StoreLE32(values.data() + 4 * i, info.dataE[i]);
      NpArray(uint64_t{info.countE} * 4, values.data(), values.size());
    }
    Byte(0);
  }

  void WriteSuiteBlocks() {
    if (data_.text_info && !data_.text_info->text.empty()) {
      ApplicationStart(kGifTextId);
      Record(GifTextRecordBytes(*data_.text_info));
      TextBlocks(data_.text_info->text);
      Byte(0);
    }
    const tagGifControlInfo* control = data_.control_info.get();
    if (control && control->text1 && control->text2) {
      ApplicationStart(kGifControlId);
      Record(GifControlRecordBytes(*control));
      ControlText(*control->text1);
      ControlText(*control->text2);
      Byte(0);
    }
    if (data_.vector_info && !data_.vector_info->metafile.empty()) {
      ApplicationStart(kGifVectorId);
      Record(GifVectorRecordBytes(*data_.vector_info));
      SubBlocks(data_.vector_info->metafile.data(), data_.vector_info->metafile.size());
      Byte(0);
    }
    const tagGifNpImageInfo* np = data_.np_image_info.get();
    if (np && ((np->sizeA != 0 && !np->dataA.empty()) || (np->sizeD != 0 && !np->dataD.empty()))) WriteNpImage(*np);
  }

  void WriteGraphicControl() {
    const bool transparent = GifHasTransparentIndex(data_.transparency);
    if (!transparent && record_.gifBlocks != 1) return;
    Byte(kGifExtensionIntroducer);
    Byte(0xF9);
    Byte(4);
    Byte(static_cast<uint8_t>((transparent ? 1 : 0) | (data_.disposal & 7) << 2));
    U16(data_.frame_delay);
    Byte(GifTransparentIndex(data_.transparency));
    Byte(0);
  }

  void WriteDescriptor() {
    Byte(kGifImageIntroducer);
    U16(static_cast<uint32_t>(data_.frame_left));
    U16(static_cast<uint32_t>(data_.frame_top));
    U16(static_cast<uint32_t>(record_.width));
    U16(static_cast<uint32_t>(record_.height));
    uint8_t packed = static_cast<uint8_t>(table_bits_ - 1);
    if (record_.localPalette) packed |= kGifLocalTableFlag;
    if (record_.saveOption & kInterlacedOption) packed |= kGifInterlacedFlag;
    Byte(packed);
    if (record_.localPalette) ColourTable();
  }

  // Spreads a source row of packed pixels to one byte per pixel.
  void Spread(const std::vector<uint8_t>& row, uint8_t* pixels, uint8_t mask) const {
    const int bits = record_.bitsPerPixel;
    const int source_bits = record_.sourceBitsPerPixel;
    for (int32_t x = 0; x < record_.width; ++x) {
      uint8_t value = row[static_cast<size_t>(x)];
      if (bits == 1 && source_bits == 1) {
        value = (row[static_cast<size_t>(x / 8)] >> (7 - x % 8)) & 1;
      } else if (bits >= 2 && bits <= 4 && source_bits >= 2 && source_bits <= 4) {
        value = (x & 1) ? row[static_cast<size_t>(x / 2)] & 0x0F : row[static_cast<size_t>(x / 2)] >> 4;
      }
      pixels[x] = value & mask;
    }
  }

  WORD WritePixels() {
    const int code_size = std::max<int>(record_.bitsPerPixel, 2);
    const uint8_t mask = static_cast<uint8_t>((1 << code_size) - 1);
    const int depth = std::max<int>(record_.bitsPerPixel, record_.sourceBitsPerPixel);
    std::vector<uint8_t> row(static_cast<size_t>(
        std::max<int64_t>(KimFileRecordRowLength(record_.width, depth), record_.width) + 4));
    const WORD status = GifEncodeLZW(stream_, code_size, record_.width, record_.height,
                                     (record_.saveOption & kInterlacedOption) != 0,
                                     [&](uint8_t* pixels, int32_t row_from_top) {
      if (per_row_) per_row_();
      if (record_.rowSource(&record_, row.data(), row_from_top) != KIM_OLD_OK) return false;
      Spread(row, pixels, mask);
      return true;
    });
    return status == kGifLzwStopped ? KIM_OLD_CANCELLED : KIM_OLD_OK;
  }

  void WriteTitle() {
    const char* title = data_.frame_title.get();
    if (!title || std::strspn(title, "|") == std::strlen(title)) return;
    ApplicationStart(kGifTitleId);
    TextBlocks(title);
    Byte(0);
  }

  tagKimFileRecord& record_;
  const CGifData& data_;
  CodecStream stream_;
  KimRowCallback per_row_;
  int table_bits_;
};

WORD WriteFile(tagKimFileRecord& record, FILE* file, KimRowCallback per_row) {
  try {
    GifFileStream stream(file);
    GifWriter writer(record, stream.get(), per_row);
    return writer.Run();
  } catch (const std::bad_alloc&) {
    return KIM_OLD_NO_MEMORY;
  } catch (...) {
    return KIM_OLD_WRITE_ERROR;
  }
}

bool FileExists(const char* path) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::u8path(path), error);
}

bool Writable(const tagKimFileRecord* record) {
  return record && record->gifData && record->rowSource && record->width >= 0 && record->height >= 0 &&
         record->bitsPerPixel >= 1 && record->bitsPerPixel <= 8;
}

// The format stores sides in 16 bits: a larger image is refused, never wrapped.
bool FitsTheFormat(const tagKimFileRecord& record) {
  constexpr uint32_t kLargestSide = 65535;
  return static_cast<uint32_t>(record.width) <= kLargestSide && static_cast<uint32_t>(record.height) <= kLargestSide &&
         record.gifData->screen_width <= kLargestSide && record.gifData->screen_height <= kLargestSide;
}

}  // namespace

WORD KimSaveGIFToFile(tagKimFileRecord* record, const char* path, KimRowCallback per_row) {
  if (!Writable(record)) return KIM_OLD_NO_MEMORY;
  if (!FitsTheFormat(*record)) return KIM_OLD_WRITE_ERROR;
  if (!path) return KIM_OLD_CANNOT_CREATE;
  const bool existed = FileExists(path);
  // The first image starts a new file; later images are appended.
  KimOwnedFile file(KimFOpen(path, record->imageIndex == 0 ? "wb" : "ab"));
  if (!file || fseek(file.get(), 0, SEEK_END) != 0) return KIM_OLD_CANNOT_CREATE;
  WORD result = WriteFile(*record, file.get(), per_row);
  if (fclose(file.release()) != 0 && result == KIM_OLD_OK) result = KIM_OLD_WRITE_ERROR;
  if (result == KIM_OLD_OK) {
    KluJournalNotifyChangeOrAddFileOrFolderA(path);
    return result;
  }
  std::remove(path);
  if (existed && !FileExists(path)) KluJournalNotifyRemoveFileOrFolderA(path);
  return result;
}
