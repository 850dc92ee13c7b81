// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/model/text_style.h"

#include <cstring>

#include "vexport/model/object_stream.h"
#include "vexport/model/stream.h"

namespace vexport {
namespace {

constexpr char kDefaultFace[] = "Arial";

void CopyFace(LOGFONTA& font, const char* face) {
  std::strncpy(font.lfFaceName, face, LF_FACESIZE - 1);
  font.lfFaceName[LF_FACESIZE - 1] = '\0';
}

bool SameText(const CKString& a, const CKString& b) {
  return std::strcmp(static_cast<const char*>(a), static_cast<const char*>(b)) == 0;
}

bool IsUnnamed(const CKString& name) { return std::strcmp(static_cast<const char*>(name), " ") == 0; }

CStream& ReadFloat(CStream& stream, float& value) {
  int32_t bits = 0;
  stream.ReadInt(bits);
  std::memcpy(&value, &bits, sizeof value);
  return stream;
}

}  // namespace

CTextStyle::CTextStyle() : name_(" "), face_name_(kDefaultFace) {
  log_font_.lfHeight = 15;
  log_font_.lfWeight = 200;
  log_font_.lfOutPrecision = 3;
  log_font_.lfClipPrecision = 2;
  log_font_.lfQuality = 1;
  log_font_.lfPitchAndFamily = 0x12;
  CopyFace(log_font_, kDefaultFace);
}

void CTextStyle::SetFaceName(const CKString& face) {
  face_name_ = face;
  CopyFace(log_font_, face);
}

int32_t CTextStyle::Save(CStream* stream, SaveContext* context) {
  stream->WriteString(name_);
  stream->WriteString(face_name_);
  stream->WriteInt(log_font_.lfHeight).WriteInt(log_font_.lfWidth).WriteInt(log_font_.lfEscapement);
  stream->WriteInt(log_font_.lfOrientation).WriteInt(log_font_.lfWeight);
  for (BYTE byte : {log_font_.lfItalic, log_font_.lfUnderline, log_font_.lfStrikeOut, log_font_.lfCharSet,
                    log_font_.lfOutPrecision, log_font_.lfClipPrecision, log_font_.lfQuality,
                    log_font_.lfPitchAndFamily}) {
    stream->WriteByte(byte);
  }
  stream->WriteString(CKString(log_font_.lfFaceName));
  if (const int32_t error = SaveColorBlock(stream, color_, context->value); error < 0) return error;
  stream->WriteInt(option_).WriteInt(static_cast<int32_t>(flags_));
  for (int32_t value : spacing_) stream->WriteInt(value);
  stream->WriteFloat(line_spacing_).WriteFloat(size_);
  stream->WriteInt(static_cast<int32_t>(values_.size()));
  for (int32_t value : values_) stream->WriteInt(value);
  return 0;
}

int32_t CTextStyle::Load(CStream* stream, LoadContext* context) {
  CObjBase::Load(stream, context);
  if (stream->ReadString(name_) != 0 || stream->ReadString(face_name_) != 0) return kErrLoadFailed;
  stream->ReadInt(log_font_.lfHeight).ReadInt(log_font_.lfWidth).ReadInt(log_font_.lfEscapement);
  stream->ReadInt(log_font_.lfOrientation).ReadInt(log_font_.lfWeight);
  for (BYTE* byte : {&log_font_.lfItalic, &log_font_.lfUnderline, &log_font_.lfStrikeOut, &log_font_.lfCharSet,
                     &log_font_.lfOutPrecision, &log_font_.lfClipPrecision, &log_font_.lfQuality,
                     &log_font_.lfPitchAndFamily}) {
    stream->ReadByte(*byte);
  }
  CKString face;
  if (stream->ReadString(face) != 0) return kErrLoadFailed;
  CopyFace(log_font_, face);
  // A colour that does not load leaves the rest of the block unreadable.
  if (const int32_t error = LoadColorBlock(stream, color_, Parent()); error < 0) return error;
  int32_t flags = 0, count = 0;
  stream->ReadInt(option_).ReadInt(flags);
  flags_ = static_cast<uint32_t>(flags);
  for (int32_t& value : spacing_) stream->ReadInt(value);
  ReadFloat(ReadFloat(*stream, line_spacing_), size_).ReadInt(count);
  values_.clear();
  // The count comes from the file: more values than bytes left is a damaged block.
  if (count < 0 || static_cast<uint64_t>(count) * 4 > stream->BytesLeft()) return kErrLoadFailed;
  values_.resize(static_cast<size_t>(count));
  for (int32_t& value : values_) stream->ReadInt(value);
  CopyFace(log_font_, face_name_);
  return 0;
}

int32_t CTextStyle::IsEqual(const CTextStyle& a, const CTextStyle& b) {
  if (!IsUnnamed(a.name_) && !IsUnnamed(b.name_) && !SameText(a.name_, b.name_)) return 0;
  if (!SameText(a.face_name_, b.face_name_)) return 0;
  if (a.color_.GetRGB(1) != b.color_.GetRGB(1)) return 0;
  if (a.flags_ != b.flags_) return 0;
  const LOGFONTA& x = a.log_font_;
  const LOGFONTA& y = b.log_font_;
  if (x.lfWeight != y.lfWeight || x.lfItalic != y.lfItalic || x.lfUnderline != y.lfUnderline ||
      x.lfStrikeOut != y.lfStrikeOut || x.lfCharSet != y.lfCharSet) {
    return 0;
  }
  if (std::strncmp(x.lfFaceName, y.lfFaceName, LF_FACESIZE) != 0) return 0;
  for (int i = 0; i < 5; ++i) {
    if (a.spacing_[i] != b.spacing_[i]) return 0;
  }
  return a.line_spacing_ == b.line_spacing_ && a.size_ == b.size_ ? 1 : 0;
}

}  // namespace vexport
