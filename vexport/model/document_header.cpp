// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/model/document_header.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace vexport {
namespace {

// Stores a document's header as one block of raw memory and reads it back, which is why byte order
// and field layout must match the stored form. The writer fills a zeroed record, scrambles its
// texts and writes it whole. The reader loads what was stored over a zeroed record, and Judge
// turns the result into a code.
static_assert(std::endian::native == std::endian::little, "the record is stored as it lies in memory");

// Every byte of a stored text is combined with this one.
constexpr char kScramble = static_cast<char>(0x9C);

// XOR with a fixed byte undoes itself, so the same call stores and loads: 0x41 becomes 0xDD, and
// 0xDD becomes 0x41 again.
void Scramble(char (&field)[16]) {
  for (char& byte : field) byte = static_cast<char>(byte ^ kScramble);
}

// A scrambled field always holds the scrambled NUL, so 16 zero bytes can only be an absent text.
bool IsAbsent(const char (&field)[16]) {
  return std::all_of(field, field + 16, [](char byte) { return byte == 0; });
}

void StoreText(char (&field)[16], const char* text) {
  std::memset(field, 0, sizeof field);
  if (text == nullptr) return;
  // Copying at most 15 characters keeps the last byte NUL, so it is scrambled to 0x9C and the
  // stored field can't be mistaken for an absent text.
  std::strncpy(field, text, sizeof field - 1);
  Scramble(field);
}

void LoadText(char (&field)[16]) {
  if (!IsAbsent(field)) Scramble(field);
  // Ends the text inside the field even if the stored bytes held no terminator.
  field[15] = '\0';
}

// The first match wins: the magic comes first because no other field means anything without it,
// and protection is reported only when the version equals kDocumentVersion.
int32_t Judge(const DocumentHeader& header) {
  if (header.magic != kDocumentMagic) return kDocHeaderNotADocument;
  if (header.reader_version > kDocumentVersion) return kDocHeaderNeedsNewerReader;
  if (header.version < kDocumentVersion) return kDocHeaderOlderFormat;
  if (header.version > kDocumentVersion) return kDocHeaderNewerFormat;
  if (header.protection != 0) return kDocHeaderProtected;
  return kDocHeaderFine;
}

}  // namespace

int32_t StreamWriteDocHeader(CStream* stream, uint32_t carried, uint32_t protection, const char* first_text,
                             const char* second_text, uint32_t next_ole_storage, uint32_t page_count,
                             uint32_t object_count, uint32_t layer_count, double width_mm, double height_mm) {
  DocumentHeader header{};
  header.size = sizeof header;
  header.magic = kDocumentMagic;
  header.version = kDocumentVersion;
  header.byte_order = kDocumentByteOrder;
  header.carried = carried != 0 ? carried : kDocumentVersion;
  header.protection = protection;
  StoreText(header.first_text, first_text);
  StoreText(header.second_text, second_text);
  header.reader_version = kDocumentVersion;
  header.next_ole_storage = next_ole_storage;
  header.page_count = page_count;
  header.object_count = object_count;
  header.layer_count = layer_count;
  header.width_mm = width_mm;
  header.height_mm = height_mm;
  stream->Write(&header, sizeof header);
  return 0;
}

int32_t StreamReadDocHeader(CStream* stream, DocumentHeader* header) {
  DocumentHeader own{};
  DocumentHeader& target = header != nullptr ? *header : own;
  target = DocumentHeader{};
  // The size is the record's own first field, so it is only peeked and then read again as part of
  // the record. As an unsigned value, a negative size turns into a huge one and is capped at 104
  // bytes.
  const uint32_t stored = static_cast<uint32_t>(stream->PeekInt());
  // A record cut short reads as zeros past the bytes there are.
  stream->Read(&target, std::min(stored, static_cast<uint32_t>(sizeof target)));
  if (header != nullptr) {
    LoadText(target.first_text);
    LoadText(target.second_text);
  }
  return Judge(target);
}

}  // namespace vexport
