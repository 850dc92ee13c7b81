// SPDX-License-Identifier: GPL-3.0-or-later
// The stream records of a table's columns, rows and cells (little-endian 32-bit values), and
// the inline font of the older stream generation. A stored text length is trusted only as far
// as the bytes that are left in the stream.
#include <cstring>
#include <string>
#include <vector>

#include "vexport/model/object_stream.h"
#include "vexport/model/stream.h"
#include "vexport/table/table_parts.h"

namespace vexport {
namespace {

// Writes and reads the parts as plain sequences of values with no field names, so each Load has to
// take the values in exactly the order its Save wrote them. Optional pieces are preceded by a
// flag, and a row puts one before each cell. Errors are negative and stop the record at once,
// while writes are mostly checked once at the end through Finished. Loading a row fills cells that
// already exist and makes none.
constexpr int32_t kFillMarker = 458;
constexpr int32_t kAlignmentMarker = 453;

int32_t ReadValue(CStream* stream) {
  // Starting at 0 means that a read which stores nothing counts as a cleared flag or a zero
  // length.
  int32_t value = 0;
  stream->ReadInt(value);
  return value;
}

// A stored length n, then n bytes and a NUL, as a C string; false when n is negative or the
// bytes are not all in the stream.
bool ReadCountedText(CStream* stream, std::string* text) {
  const int32_t length = ReadValue(stream);
  // The sum is made in 64 bits because adding 1 to the largest 32-bit length would overflow. A
  // length of 3 needs 4 bytes left, one of them for the NUL. The check comes before the buffer is
  // allocated, so a huge length costs no memory.
  if (length < 0 || static_cast<uint64_t>(length) + 1 > stream->BytesLeft()) return false;
  std::vector<char> bytes(static_cast<size_t>(length) + 1);
  if (stream->Read(bytes.data(), static_cast<uint32_t>(bytes.size())) == 0) return false;
  // Ends the text even if the stored last byte is not a NUL; an earlier NUL shortens it.
  bytes.back() = '\0';
  *text = bytes.data();
  return true;
}

void WriteCountedText(CStream* stream, const std::string& text) {
  stream->WriteInt(static_cast<int32_t>(text.size()));
  stream->Write(text.c_str(), static_cast<uint32_t>(text.size()) + 1);
}

// A colour as its object block into a new colour.
int32_t LoadNewColor(CStream* stream, CObjBase* parent, std::unique_ptr<CColor>* color) {
  // The colour is loaded into a separate object, so after an error the caller's colour is
  // unchanged.
  auto loaded = std::make_unique<CColor>();
  if (const int32_t error = LoadColorBlock(stream, *loaded, parent); error < 0) return error;
  *color = std::move(loaded);
  return 0;
}

// 0 or a choice flag (1 then the flag of `one`, else `zero`) as an alignment value.
int32_t ReadAlignment(CStream* stream, int32_t one, int32_t zero) {
  // For the vertical alignment, called with 6 and 8, a stored 0 gives 0, the pair 1, 1 gives 6 and
  // the pair 1, 0 gives 8. The second value exists only after a nonzero first one.
  if (ReadValue(stream) == 0) return 0;
  return ReadValue(stream) != 0 ? one : zero;
}

void WriteAlignment(CStream* stream, int32_t value, int32_t one) {
  stream->WriteInt(value != 0 ? 1 : 0);
  if (value != 0) stream->WriteInt(value == one ? 1 : 0);
}

int32_t Finished(CStream* stream) { return stream->WriteFailed() ? kErrLoadFailed : 0; }

}  // namespace

int32_t TableLine::Save(CStream* stream) const {
  stream->WriteInt(color != nullptr ? 1 : 0);
  // The colour decides whether a line is stored; without one, style and width are not written.
  if (color == nullptr) return Finished(stream);
  stream->WriteInt(style).WriteInt(width);
  return SaveColorBlock(stream, *color, 0);
}

int32_t TableLine::Load(CStream* stream, CObjBase* parent) {
  if (ReadValue(stream) != 1) return 0;
  style = ReadValue(stream);
  width = ReadValue(stream);
  return LoadNewColor(stream, parent, &color);
}

int32_t CFontTab::Load(CStream* stream, CObjBase* parent) {
  font = LOGFONTA{};
  font.lfEscapement = 1;
  font.lfOutPrecision = 3;
  font.lfClipPrecision = 2;
  font.lfQuality = 1;
  size = ReadValue(stream);
  font.lfWeight = ReadValue(stream) != 0 ? 800 : 200;
  font.lfItalic = static_cast<BYTE>(ReadValue(stream));
  font.lfUnderline = static_cast<BYTE>(ReadValue(stream));
  font.lfStrikeOut = static_cast<BYTE>(ReadValue(stream));
  font.lfCharSet = static_cast<BYTE>(ReadValue(stream));
  font.lfPitchAndFamily = static_cast<BYTE>(ReadValue(stream));
  if (ReadValue(stream) == 1) {
    if (const int32_t error = LoadNewColor(stream, parent, &color); error < 0) return error;
  } else {
    color = std::make_unique<CColor>(RGB(0, 0, 0));
  }
  std::string face;
  if (!ReadCountedText(stream, &face)) return kErrLoadFailed;
  // At most 31 characters are copied, and the zeroed font from the start of the method supplies
  // the closing NUL.
  std::strncpy(font.lfFaceName, face.c_str(), sizeof font.lfFaceName - 1);
  return 0;
}

int32_t CColumn::Save(CStream* stream) const {
  stream->WriteInt(width);
  return top_line.Save(stream);
}

int32_t CColumn::Load(CStream* stream, CObjBase* parent) {
  width = ReadValue(stream);
  return top_line.Load(stream, parent);
}

int32_t CRow::Save(CStream* stream) const {
  stream->WriteInt(height);
  if (const int32_t error = left_line.Save(stream); error < 0) return error;
  // Tells Load that cell flags follow; on a 0 there, Load ends the row without reading cells.
  stream->WriteInt(1);
  for (const CCell* cell = FirstCell(); cell != nullptr; cell = cell->Right()) {
    const bool content = cell->HasContent();
    stream->WriteInt(content ? 1 : 0);
    if (!content) continue;
    if (const int32_t error = cell->Save(stream); error < 0) return error;
  }
  return Finished(stream);
}

int32_t CRow::Load(CStream* stream, CObjBase* parent, uint32_t generation) {
  height = ReadValue(stream);
  if (const int32_t error = left_line.Load(stream, parent); error < 0) return error;
  if (ReadValue(stream) == 0) return 0;
  // The number of cells is not stored, so the row must have been placed with the same columns as
  // when it was saved. For three cells with only the middle one filled, the stream holds 0, then 1
  // and a record, then 0.
  for (CCell* cell = FirstCell(); cell != nullptr; cell = cell->Right()) {
    if (ReadValue(stream) == 0) continue;
    if (const int32_t error = cell->Load(stream, parent, generation); error < 0) return error;
  }
  return 0;
}

int32_t CCell::Save(CStream* stream) const {
  if (const int32_t error = bottom.Save(stream); error < 0) return error;
  if (const int32_t error = right.Save(stream); error < 0) return error;
  stream->WriteInt(kFillMarker).WriteInt(fill != nullptr ? 1 : 0);
  if (fill != nullptr) {
    if (const int32_t error = SaveColorBlock(stream, *fill, 0); error < 0) return error;
  }
  stream->WriteInt(kAlignmentMarker);
  WriteAlignment(stream, vertical, 6);
  WriteAlignment(stream, horizontal, 6);
  stream->WriteInt(text.has_value() ? 1 : 0);
  if (text.has_value()) WriteCountedText(stream, *text);
  stream->WriteInt(text_style != 0 ? 1 : 0);
  if (text_style != 0) stream->WriteInt(text_style);
  return Finished(stream);
}

int32_t CCell::Load(CStream* stream, CObjBase* parent, uint32_t generation) {
  if (const int32_t error = bottom.Load(stream, parent); error < 0) return error;
  if (const int32_t error = right.Load(stream, parent); error < 0) return error;
  // The marker is read only to move past it; its value is not compared.
  ReadValue(stream);
  if (ReadValue(stream) == 1) {
    if (const int32_t error = LoadNewColor(stream, parent, &fill); error < 0) return error;
  }
  ReadValue(stream);
  vertical = ReadAlignment(stream, 6, 8);
  horizontal = ReadAlignment(stream, 6, 2);
  if (ReadValue(stream) == 1) {
    std::string stored;
    if (!ReadCountedText(stream, &stored)) return kErrLoadFailed;
    text = std::move(stored);
  }
  text_style = 0;
  if (ReadValue(stream) == 0) return 0;
  // A nonzero generation stores a style index. Generation 0 has a whole font at this point, which
  // goes to old_font while text_style stays 0.
  if (generation != 0) {
    text_style = ReadValue(stream);
    return 0;
  }
  old_font = std::make_unique<CFontTab>();
  return old_font->Load(stream, parent);
}

}  // namespace vexport
