// SPDX-License-Identifier: GPL-3.0-or-later
// The 104-byte record at the head of a stored document: what the document is, which versions
// wrote and can read it, the protection and two short texts carried over from the document it
// was loaded from, and its page, object and layer counts with the first page's size.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vexport/model/stream.h"

namespace vexport {

struct DocumentHeader {
  uint32_t size;
  uint32_t magic;
  uint32_t version;
  uint32_t byte_order;
  uint32_t carried;
  // Bits 0-1 mark a protected document.
  uint32_t protection;
  // NUL-terminated, stored scrambled; 16 zero bytes store no text.
  char first_text[16];
  char second_text[16];
  uint32_t reader_version;
  uint32_t zero[2];
  uint32_t next_ole_storage;
  // Without the master page.
  uint32_t page_count;
  uint32_t object_count;
  uint32_t layer_count;
  uint32_t reserved;
  double width_mm;
  double height_mm;
};
static_assert(sizeof(DocumentHeader) == 104 && offsetof(DocumentHeader, reader_version) == 56 &&
              offsetof(DocumentHeader, width_mm) == 88);

constexpr uint32_t kDocumentMagic = 0x24522690;
constexpr uint32_t kDocumentVersion = 0x30000;
constexpr uint32_t kDocumentByteOrder = 0x12345678;

// What reading the header finds; the positive codes still allow the document to be read.
constexpr int32_t kDocHeaderFine = 0;
constexpr int32_t kDocHeaderNotADocument = static_cast<int32_t>(0xC0010000);
constexpr int32_t kDocHeaderNeedsNewerReader = static_cast<int32_t>(0xC0010003);
constexpr int32_t kDocHeaderNewerFormat = 0x10001;
constexpr int32_t kDocHeaderOlderFormat = 0x10002;
constexpr int32_t kDocHeaderProtected = 0x10004;

// Writes the record; a carried value of 0 is written as the format version, a null text as an
// absent one. Texts are cut to 15 characters. 0.
int32_t StreamWriteDocHeader(CStream* stream, uint32_t carried, uint32_t protection, const char* first_text,
                             const char* second_text, uint32_t next_ole_storage, uint32_t page_count,
                             uint32_t object_count, uint32_t layer_count, double width_mm, double height_mm);
// Reads as many bytes as the stored size says (at most the record) into `header`, or into a
// record of its own when it is null, and answers what the header says of the document. Only a
// caller's record gets its texts unscrambled (an absent text reads as an empty one).
int32_t StreamReadDocHeader(CStream* stream, DocumentHeader* header);

}  // namespace vexport
