// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/formats/gif_blocks.h"

#include <cstring>

#include "kba/formats/codec_stream.h"
#include "platform/win/text.h"

namespace {

constexpr size_t kFaceNameBytes = 32;

// Walks a record's fields in file order over `bytes`, reading them into the record.
class FieldReader {
 public:
  explicit FieldReader(const uint8_t* bytes) : bytes_(bytes) {}

  void U16(uint32_t& value) { value = LoadLE16(Take(2)); }
  void I16(int16_t& value) { value = static_cast<int16_t>(LoadLE16(Take(2))); }
  void U32(uint32_t& value) { value = LoadLE32(Take(4)); }
  void I32(LONG& value) { value = static_cast<LONG>(LoadLE32(Take(4))); }
  void U64(uint64_t& value) {
    const uint8_t* bytes = Take(8);
    value = LoadLE32(bytes) | static_cast<uint64_t>(LoadLE32(bytes + 4)) << 32;
  }
  void Bytes(uint8_t* values, size_t count) { std::memcpy(values, Take(count), count); }
  void Skip(size_t count) { Take(count); }
  // The face name is narrow text in the file and wide text in memory.
  void FaceName(wchar_t (&face)[LF_FACESIZE]) {
    const char* narrow = reinterpret_cast<const char*>(Take(kFaceNameBytes));
    std::memset(face, 0, sizeof face);
    const int length = static_cast<int>(strnlen(narrow, kFaceNameBytes));
    if (length > 0) MultiByteToWideChar(CP_ACP, 0, narrow, length, face, LF_FACESIZE - 1);
  }

 private:
  const uint8_t* Take(size_t count) {
    const uint8_t* at = bytes_ + offset_;
    offset_ += count;
    return at;
  }

  const uint8_t* bytes_;
  size_t offset_ = 0;
};

// Walks a record's fields in file order, appending them to a byte array.
class FieldWriter {
 public:
  void U16(uint32_t& value) { Put(value, 2); }
  void I16(int16_t& value) { Put(static_cast<uint16_t>(value), 2); }
  void U32(uint32_t& value) { Put(value, 4); }
  void I32(LONG& value) { Put(static_cast<uint32_t>(value), 4); }
  void U64(uint64_t& value) { Put(value, 8); }
  void Bytes(uint8_t* values, size_t count) {
    for (size_t i = 0; i < count; ++i) bytes_.push_back(values[i]);
  }
  void Skip(size_t count) { bytes_.insert(bytes_.end(), count, 0); }
  void FaceName(wchar_t (&face)[LF_FACESIZE]) {
    char narrow[kFaceNameBytes * 4] = {};
    const int length = static_cast<int>(wcsnlen(face, LF_FACESIZE));
    if (length > 0) WideCharToMultiByte(CP_ACP, 0, face, length, narrow, sizeof narrow - 1, nullptr, nullptr);
    narrow[kFaceNameBytes - 1] = '\0';
    bytes_.insert(bytes_.end(), narrow, narrow + kFaceNameBytes);
  }

  std::vector<uint8_t> Take() { return std::move(bytes_); }

 private:
  void Put(uint64_t value, int count) {
    for (int i = 0; i < count; ++i) bytes_.push_back(static_cast<uint8_t>(value >> (8 * i)));
  }

  std::vector<uint8_t> bytes_;
};

template <typename Io>
void FontFields(Io& io, LOGFONTW& font) {
  io.I32(font.lfHeight);
  io.I32(font.lfWidth);
  io.I32(font.lfEscapement);
  io.I32(font.lfOrientation);
  io.I32(font.lfWeight);
  uint8_t* flags[] = {&font.lfItalic,      &font.lfUnderline,     &font.lfStrikeOut, &font.lfCharSet,
                      &font.lfOutPrecision, &font.lfClipPrecision, &font.lfQuality,   &font.lfPitchAndFamily};
  for (uint8_t* flag : flags) io.Bytes(flag, 1);
  io.FaceName(font.lfFaceName);
}

template <typename Io>
void TextFields(Io& io, tagGifTextInfo& info) {
  for (uint32_t& value : info.values) io.U32(value);
  io.Bytes(info.bytes, sizeof info.bytes);
  FontFields(io, info.font);
  for (uint64_t& value : info.wideValues) io.U64(value);
  io.U32(info.value);
  io.Bytes(info.pair, sizeof info.pair);
  io.I16(info.shortValue);
  for (uint32_t& value : info.tail) io.U32(value);
  io.Skip(4);
}

template <typename Io>
void ControlFields(Io& io, tagGifControlInfo& info) {
  io.U32(info.value);
  io.Bytes(info.bytes, sizeof info.bytes);
  io.I16(info.shortValue);
  for (uint32_t& value : info.values) io.U32(value);
  io.Skip(sizeof info.reserved + 8);
}

template <typename Io>
void VectorFields(Io& io, tagGifVectorInfo& info) {
  io.Bytes(info.head, sizeof info.head);
  io.U32(info.value);
  io.Skip(4);
  for (uint32_t& value : info.values) io.U32(value);
  for (uint64_t& value : info.wideValues) io.U64(value);
  io.U32(info.value2);
  io.Bytes(info.bytes, sizeof info.bytes);
  io.Skip(1);
  for (uint32_t& value : info.tail) io.U32(value);
}

template <typename Io>
void NpImageFields(Io& io, tagGifNpImageInfo& info) {
  uint32_t* sizes[] = {&info.sizeA, &info.sizeB};
  for (uint32_t* size : sizes) {
    io.U32(*size);
    io.Skip(4);
  }
  for (uint32_t& value : info.values) io.U32(value);
  uint32_t* more_sizes[] = {&info.sizeC, &info.sizeD, &info.countE};
  for (uint32_t* size : more_sizes) {
    io.U32(*size);
    io.Skip(4);
  }
  for (uint32_t& value : info.tail) io.U32(value);
}

template <typename Record, typename Fields>
Record Parse(const uint8_t* bytes, Fields fields) {
  Record record;
  FieldReader reader(bytes);
  fields(reader, record);
  return record;
}

template <typename Record, typename Fields>
std::vector<uint8_t> Serialise(Record record, Fields fields) {
  FieldWriter writer;
  fields(writer, record);
  return writer.Take();
}

}  // namespace

tagGifTextInfo GifParseTextRecord(const uint8_t* bytes) {
  return Parse<tagGifTextInfo>(bytes, [](auto& io, auto& info) { TextFields(io, info); });
}

tagGifTextInfo GifParseOlderTextRecord(const uint8_t* bytes) {
  return Parse<tagGifTextInfo>(bytes, [](FieldReader& io, tagGifTextInfo& info) {
    io.U16(info.values[0]);
    io.U16(info.values[1]);
    io.U32(info.values[2]);
    io.Bytes(info.pair, 1);
    io.U32(info.values[3]);
    io.U16(info.values[4]);
    io.U16(info.values[5]);
    io.Bytes(info.bytes, sizeof info.bytes);
    FontFields(io, info.font);
  });
}

tagGifControlInfo GifParseControlRecord(const uint8_t* bytes) {
  return Parse<tagGifControlInfo>(bytes, [](auto& io, auto& info) { ControlFields(io, info); });
}

tagGifVectorInfo GifParseVectorRecord(const uint8_t* bytes) {
  return Parse<tagGifVectorInfo>(bytes, [](auto& io, auto& info) { VectorFields(io, info); });
}

tagGifNpImageInfo GifParseNpImageRecord(const uint8_t* bytes) {
  return Parse<tagGifNpImageInfo>(bytes, [](auto& io, auto& info) { NpImageFields(io, info); });
}

std::vector<uint8_t> GifTextRecordBytes(const tagGifTextInfo& info) {
  tagGifTextInfo fields = info;
  fields.text.clear();
  return Serialise(std::move(fields), [](auto& io, auto& record) { TextFields(io, record); });
}

std::vector<uint8_t> GifControlRecordBytes(const tagGifControlInfo& info) {
  return Serialise(info, [](auto& io, auto& record) { ControlFields(io, record); });
}

std::vector<uint8_t> GifVectorRecordBytes(const tagGifVectorInfo& info) {
  tagGifVectorInfo fields = info;
  fields.metafile.clear();
  return Serialise(std::move(fields), [](auto& io, auto& record) { VectorFields(io, record); });
}

std::vector<uint8_t> GifNpImageRecordBytes(const tagGifNpImageInfo& info) {
  tagGifNpImageInfo fields;
  fields.sizeA = info.sizeA;
  fields.sizeB = info.sizeB;
  fields.sizeC = info.sizeC;
  fields.sizeD = info.sizeD;
  fields.countE = info.countE;
  std::memcpy(fields.values, info.values, sizeof fields.values);
  std::memcpy(fields.tail, info.tail, sizeof fields.tail);
  return Serialise(std::move(fields), [](auto& io, auto& record) { NpImageFields(io, record); });
}
