// SPDX-License-Identifier: GPL-3.0-or-later
// The stream form of a paragraph text after the four-point object's: its character records,
// the caret, selection and style fields, and its paragraph records.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <new>

#include "vexport/model/obj_base.h"
#include "vexport/model/object_stream.h"
#include "vexport/model/stream.h"
#include "vexport/text/par_text.h"

namespace vexport {
namespace {

constexpr int32_t kCharRecordLength = static_cast<int32_t>(sizeof(TextChar));
// The cancel status of a load; with a failure it stops the character records.
constexpr int32_t kStatusCancelled = 0x10009;
constexpr uint32_t kFieldWords = 9;

const bool kRegistered = RegisterObjectClass(kTypeParText, []() -> CObjBase* { return new (std::nothrow) CParText(); });

bool Stops(int32_t status) {
  return (static_cast<uint32_t>(status) & 0xC0000000u) != 0 || status == kStatusCancelled;
}

bool ReadExactly(CStream* stream, void* into, uint32_t count) {
  return stream->BytesLeft() >= count && (count == 0 || stream->Read(into, count) != 0);
}

}  // namespace

int32_t CParText::Save(CStream* stream, SaveContext* context) {
  const int32_t status = CKWObject4P::Save(stream, context);
  if (status != 0) return status;
  const std::shared_lock lock(chars_.Lock());
  stream->WriteInt(chars_.Count());
  for (int32_t i = 0; i < chars_.Count(); ++i) {
    stream->WriteInt(kCharRecordLength);
    stream->Write(&chars_.At(i), sizeof(TextChar));
  }
  const int32_t fields[kFieldWords] = {chars_.Count(), caret, anchor, selection_start, selection_end,
                                       last_highlight, current_style, paragraph_count_, current_paragraph_};
  for (const int32_t value : fields) stream->WriteInt(value);
  stream->Write(paragraphs_.data(), static_cast<uint32_t>(paragraph_count_ * sizeof(TextPara)));
  return stream->WriteFailed() ? kErrLoadFailed : 0;
}

int32_t CParText::Load(CStream* stream, LoadContext* context) {
  const int32_t status = CKWObject4P::Load(stream, context);
  int32_t count = 0;
  stream->ReadInt(count);
  {
    const std::unique_lock lock(chars_.Lock());
    chars_.Clear();
    // Each record takes its length word and 32 bytes: a count beyond the bytes left is damage.
    for (int32_t i = 0; i < count && !Stops(status); ++i) {
      int32_t length = 0;
      stream->ReadInt(length);
      TextChar record;
      if (length != kCharRecordLength || !ReadExactly(stream, &record, sizeof record)) return kErrLoadFailed;
      chars_.Insert(chars_.Count(), record);
    }
  }
  int32_t fields[kFieldWords] = {};
  if (!ReadExactly(stream, fields, sizeof fields)) return kErrLoadFailed;
  current_style = fields[6];
  paragraph_count_ = fields[7] < 0 ? 1 : fields[7];
  current_paragraph_ = fields[8];
  caret = anchor = selection_start = selection_end = last_highlight = 0;
  // The paragraph records: as many as the count says, which the bytes left must hold.
  const uint64_t bytes = static_cast<uint64_t>(paragraph_count_) * sizeof(TextPara);
  if (bytes > stream->BytesLeft()) return kErrLoadFailed;
  if (paragraphs_.size() < static_cast<size_t>(paragraph_count_)) paragraphs_.resize(static_cast<size_t>(paragraph_count_));
  if (!ReadExactly(stream, paragraphs_.data(), static_cast<uint32_t>(bytes))) return kErrLoadFailed;
  if (paragraph_count_ == 0) paragraph_count_ = 1;
  current_paragraph_ = std::clamp(current_paragraph_, 0, paragraph_count_ - 1);
  paragraph_refs_ = 1;
  needs_relayout = 1;
  remeasure = 1;
  current_line = 0;
  layout_valid = 0;
  frame_valid = 0;
  return status;
}

}  // namespace vexport
