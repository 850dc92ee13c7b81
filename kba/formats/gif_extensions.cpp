// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/formats/gif_extensions.h"

#include <cctype>
#include <cstring>
#include <string>

#include "kba/formats/codec_stream.h"
#include "kba/formats/gif_blocks.h"
#include "kba/formats/gif_lzw.h"

namespace {

constexpr uint8_t kPlainTextLabel = 0x01;
constexpr uint8_t kGraphicControlLabel = 0xF9;
constexpr uint8_t kCommentLabel = 0xFE;
constexpr uint8_t kApplicationLabel = 0xFF;

constexpr uint8_t kTransparentFlag = 0x01;

// All further sub-blocks joined; the stream's end ends the text.
std::string JoinSubBlocks(GifSubBlockReader& blocks) {
  std::string text;
  const uint8_t* data = nullptr;
  int length = 0;
  while (blocks.NextSubBlock(data, length)) text.append(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
  return text;
}

// The text of one sub-block, up to a zero byte inside it.
std::string SubBlockText(const uint8_t* data, int length) {
  const char* text = reinterpret_cast<const char*>(data);
  return std::string(text, strnlen(text, static_cast<size_t>(length)));
}

std::string TextOf(const std::unique_ptr<char[]>& text) { return text ? std::string(text.get()) : std::string(); }

void AddText(std::unique_ptr<char[]>& target, const std::string& text, GifTextMode mode, const char* separator) {
  std::string joined = mode == GifTextMode::kJoin ? TextOf(target) : std::string();
  if (mode == GifTextMode::kJoin && target) joined += separator;
  joined += text;
  target = GifCopyText(joined.data(), joined.size());
}

void ReadGraphicControl(CodecStream& stream, CGifData& collector) {
  uint8_t bytes[6];
  stream.Read(bytes, sizeof bytes);
  collector.disposal = (bytes[1] >> 2) & 7;
  collector.frame_delay = LoadLE16(bytes + 2);
  collector.transparency = (bytes[1] & kTransparentFlag) ? GifTransparencyCode(bytes[4]) : kGifNoTransparency;
}

void ReadLooping(GifSubBlockReader& blocks, CGifData& collector) {
  const uint8_t* data = nullptr;
  int length = 0;
  while (blocks.NextSubBlock(data, length)) {
    if (length == 3) collector.loop_count = LoadLE16(data + 1);
  }
}

// The first sub-block of a suite block when it has exactly the record's size, else null.
const uint8_t* RecordBytes(GifSubBlockReader& blocks, size_t size) {
  const uint8_t* data = nullptr;
  int length = 0;
  if (!blocks.NextSubBlock(data, length) || static_cast<size_t>(length) != size) return nullptr;
  return data;
}

bool ReadText(GifSubBlockReader& blocks, CGifData& collector, bool older) {
  const uint8_t* record = RecordBytes(blocks, older ? kGifOlderTextRecordSize : kGifTextRecordSize);
  if (!record) return false;
  tagGifTextInfo info = older ? GifParseOlderTextRecord(record) : GifParseTextRecord(record);
  info.text = JoinSubBlocks(blocks);
  collector.SetTextInfo(info);
  return true;
}

bool ReadControl(GifSubBlockReader& blocks, CGifData& collector) {
  const uint8_t* record = RecordBytes(blocks, kGifControlRecordSize);
  if (!record) return false;
  tagGifControlInfo info = GifParseControlRecord(record);
  const uint8_t* data = nullptr;
  int length = 0;
  info.text1 = blocks.NextSubBlock(data, length) ? SubBlockText(data, length) : std::string();
  const std::string rest = JoinSubBlocks(blocks);
  info.text2 = std::string(rest.c_str());
  collector.SetControlInfo(info);
  return true;
}

bool ReadVector(GifSubBlockReader& blocks, CGifData& collector) {
  const uint8_t* record = RecordBytes(blocks, kGifVectorRecordSize);
  if (!record) return false;
  tagGifVectorInfo info = GifParseVectorRecord(record);
  const std::string drawing = JoinSubBlocks(blocks);
  // The drawing is made only when its data end with the block's terminator.
  if (blocks.terminated()) info.metafile.assign(drawing.begin(), drawing.end());
  collector.SetVectorInfo(info);
  return true;
}

// An array that fills exactly ceil(size / 255) sub-blocks holding `size` bytes in all.
bool ReadArray(GifSubBlockReader& blocks, uint64_t size, std::vector<uint8_t>& bytes) {
  const uint64_t count = (size + 254) / 255;
  for (uint64_t i = 0; i < count; ++i) {
    const uint8_t* data = nullptr;
    int length = 0;
    if (!blocks.NextSubBlock(data, length) || bytes.size() + static_cast<uint64_t>(length) > size) return false;
    bytes.insert(bytes.end(), data, data + length);
  }
  return bytes.size() == size;
}

bool ReadNpImage(GifSubBlockReader& blocks, CGifData& collector) {
  const uint8_t* record = RecordBytes(blocks, kGifNpImageRecordSize);
  if (!record) return false;
  tagGifNpImageInfo info = GifParseNpImageRecord(record);
  const std::pair<uint32_t, std::vector<uint8_t>*> arrays[] = {
      {info.sizeA, &info.dataA}, {info.sizeB, &info.dataB}, {info.sizeC, &info.dataC}, {info.sizeD, &info.dataD}};
  for (const auto& [size, bytes] : arrays) {
    if (size != 0 && !ReadArray(blocks, size, *bytes)) return false;
  }
  if (info.sizeD != 0 && info.countE != 0) {
    std::vector<uint8_t> values;
    if (!ReadArray(blocks, uint64_t{info.countE} * 4, values)) return false;
    for (size_t i = 0; i < values.size(); i += 4) info.dataE.push_back(LoadLE32(values.data() + i));
  }
  blocks.SkipToTerminator();
  collector.SetNpImageInfo(info);
  return true;
}

// Reads one of the suite's blocks; false when its record or arrays are malformed.
bool ReadSuiteBlock(const std::string& id, GifSubBlockReader& blocks, CGifData& collector,
                    const GifExtensionOptions& options) {
  if (id == kGifTitleId) {
    AddText(collector.frame_title, JoinSubBlocks(blocks), options.texts, "");
    return true;
  }
  if (id == kGifOlderTextId) return ReadText(blocks, collector, true);
  if (id == kGifTextId) return ReadText(blocks, collector, false);
  if (id == kGifControlId) return ReadControl(blocks, collector);
  if (id == kGifVectorId) return ReadVector(blocks, collector);
  if (id == kGifNpImageId) return ReadNpImage(blocks, collector);
  return true;
}

// The identifier as a string (cut at its first zero byte) in upper case.
std::string ReadIdentifier(CodecStream& stream) {
  uint8_t length = 0;
  stream.Read(&length, 1);
  char bytes[256] = {};
  stream.Read(bytes, length);
  if (length != kGifIdentifierSize) return std::string();
  std::string id(bytes, strnlen(bytes, kGifIdentifierSize));
  for (char& c : id) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return id;
}

void ReadApplication(CodecStream& stream, GifSubBlockReader& blocks, CGifData& collector,
                     const GifExtensionOptions& options) {
  const std::string id = ReadIdentifier(stream);
  if (id == kGifLoopingId) {
    ReadLooping(blocks, collector);
    return;
  }
  if (options.suiteBlocks && !ReadSuiteBlock(id, blocks, collector, options) && options.strict) {
    KimFail(kKbaReadError);
  }
  blocks.SkipToTerminator();
}

}  // namespace

GifPalette::GifPalette() : entries{} { entries[1] = KimPaletteEntry{255, 255, 255}; }

bool GifReadHeader(tagSTREAMCB& stream, GifHeader& header) {
  uint8_t bytes[13];
  if (!stream.read || stream.read(&stream, bytes, sizeof bytes) != sizeof bytes) return false;
  if (std::memcmp(bytes, "GIF", 3) != 0) return false;
  std::memcpy(header.version, bytes, sizeof header.version);
  header.screenWidth = LoadLE16(bytes + 6);
  header.screenHeight = LoadLE16(bytes + 8);
  header.packed = bytes[10];
  header.backgroundIndex = bytes[11];
  return true;
}

GifDescriptor GifReadDescriptor(tagSTREAMCB& raw) {
  CodecStream stream(raw);
  uint8_t bytes[9];
  stream.Read(bytes, sizeof bytes);
  return GifDescriptor{LoadLE16(bytes), LoadLE16(bytes + 2), LoadLE16(bytes + 4), LoadLE16(bytes + 6), bytes[8]};
}

void GifReadColourTable(tagSTREAMCB& raw, int bits, GifPalette& palette) {
  CodecStream stream(raw);
  const int entries = 1 << bits;
  uint8_t bytes[3 * 256];
  stream.Read(bytes, 3 * entries);
  for (int i = 0; i < 256; ++i) {
    const uint8_t* entry = bytes + 3 * (i < entries ? i : 0);
    palette.entries[i] = KimPaletteEntry{entry[0], entry[1], entry[2]};
  }
}

void GifSkipColourTable(tagSTREAMCB& raw, int bits) {
  CodecStream stream(raw);
  uint8_t bytes[3 * 256];
  stream.Read(bytes, 3 * (1 << bits));
}

bool GifSkipSubBlocks(tagSTREAMCB& stream) {
  GifSubBlockReader blocks(stream);
  return blocks.SkipToTerminator();
}

void GifReadExtension(tagSTREAMCB& raw, CGifData& collector, const GifExtensionOptions& options) {
  CodecStream stream(raw);
  uint8_t label = 0;
  stream.Read(&label, 1);
  GifSubBlockReader blocks(raw);
  switch (label) {
    case kGraphicControlLabel:
      ReadGraphicControl(stream, collector);
      return;
    case kCommentLabel:
      if (options.texts != GifTextMode::kSkip) {
        AddText(collector.frame_note, JoinSubBlocks(blocks), options.texts, "\r\n\r\n");
        return;
      }
      break;
    case kApplicationLabel:
      ReadApplication(stream, blocks, collector, options);
      return;
    case kPlainTextLabel:
    default:
      break;
  }
  blocks.SkipToTerminator();
}

void GifCopySuiteBlocks(const CGifData& source, CGifData& target) {
  if (source.text_info) target.SetTextInfo(*source.text_info);
  if (source.control_info) target.SetControlInfo(*source.control_info);
  if (source.vector_info) target.SetVectorInfo(*source.vector_info);
  if (source.np_image_info) target.SetNpImageInfo(*source.np_image_info);
}

void GifDropFrameTexts(CGifData& collector) {
  collector.frame_note.reset();
  collector.frame_title.reset();
  collector.text_info.reset();
  collector.control_info.reset();
  collector.vector_info.reset();
  collector.np_image_info.reset();
}

void GifPackRow(const uint8_t* pixels, int32_t width, int bits, uint8_t background, uint8_t* target) {
  if (bits == 1) {
    std::memset(target, 0, static_cast<size_t>((width + 7) / 8));
    for (int32_t x = 0; x < width; ++x) {
      if (pixels[x] & 1) target[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
  } else if (bits <= 4) {
    std::memset(target, background, static_cast<size_t>((width + 1) / 2));
    for (int32_t x = 0; x < width; ++x) {
      uint8_t& byte = target[x / 2];
      byte = (x & 1) ? static_cast<uint8_t>((byte & 0xF0) | (pixels[x] & 0x0F))
                     : static_cast<uint8_t>((byte & 0x0F) | (pixels[x] << 4));
    }
  } else {
    std::memcpy(target, pixels, static_cast<size_t>(width));
  }
}
