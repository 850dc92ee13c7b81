// SPDX-License-Identifier: GPL-3.0-or-later
// A paragraph text exported to the support library's transport format: its rich text (one
// paragraph per paragraph record with its style, runs of equally styled characters widened
// to UTF-16), then the text-frame record of its corners, a packed base line and the ids of the
// rich text and the transparency fill.
#include <cmath>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "kba/code_pages.h"
#include "kba/orv_transport.h"
#include "kba/style_transport.h"
#include "kba/text_data.h"
#include "platform/win/text.h"
#include "vexport/model/style_export.h"
#include "vexport/model/text_style.h"
#include "vexport/objects/curve_record.h"
#include "vexport/text/par_text.h"

namespace vexport {
namespace {

// Export works in two stages, because the frame record refers to the rich text by an id that
// exists only after the rich text has been sent. RichParagraphs copies the characters out under a
// shared lock, BuildRichText turns that copy into one allocated block, and SendRichText sends and
// frees it. A failure in this first stage ends the export before any frame record is built.
constexpr uint32_t kRecordTextFrame = 58;
constexpr int32_t kParagraphWithoutStyle = 9;
constexpr size_t kFrameHeader = 80;  // the transport header, the frame and the flags word
constexpr uint32_t kFrameFlags = 0x80000000u;
constexpr uint32_t kKindRichText = 6, kKindTransparency = 4;
constexpr uint32_t kLineStart = 1, kLineEnd = 100;

// The explicit type argument fixes the field's width, and memcpy allows any alignment. Nothing
// checks the bounds, so the record must already reach past the field.
template <typename T>
void Put(std::vector<uint8_t>& bytes, size_t at, T value) {
  std::memcpy(bytes.data() + at, &value, sizeof value);
}

// Without a style, charset 0 is used, and without a code page, 1252. Empty input skips the call,
// which rejects a length of zero, and a failed conversion gives an empty string.
std::u16string Widened(const std::string& bytes, const CTextStyle* style) {
  const UINT code_page = KvdGetACPFromCharset(style ? style->LogFont().lfCharSet : 0);
  std::wstring wide(bytes.size() * 2, L'\0');
  const int n = bytes.empty() ? 0
                              : MultiByteToWideChar(code_page ? code_page : 1252, 0, bytes.data(),
                                                    static_cast<int>(bytes.size()), wide.data(),
                                                    static_cast<int>(wide.size()));
  wide.resize(static_cast<size_t>(n > 0 ? n : 0));
  return kp::WideToUtf16(wide);
}

}  // namespace

// A paragraph end stays in the run it closes, and opens a new paragraph only if characters follow.
// For A, B and a return in style 3, then C in style 5, the result is one run of three bytes and
// one of C plus an added return.
std::vector<RichParagraph> CParText::RichParagraphs() const {
  std::vector<RichParagraph> paragraphs(1);
  const std::shared_lock lock(chars_.Lock());
  for (int32_t i = 0; i < chars_.Count(); ++i) {
    const TextChar& c = chars_.At(i);
    RichParagraph& paragraph = paragraphs.back();
    if (paragraph.runs.empty() || paragraph.runs.back().style != c.style) paragraph.runs.push_back({c.style, {}});
    paragraph.runs.back().bytes.push_back(static_cast<char>(c.character));
    if (c.character == kCarriageReturn && i + 1 < chars_.Count()) paragraphs.emplace_back();
  }
  // The rich text ends with a paragraph end.
  RichParagraph& last = paragraphs.back();
  if (chars_.Count() == 0 || chars_.At(chars_.Count() - 1).character != kCarriageReturn) {
    // Runs are missing here only for an empty text, which becomes a single paragraph end in style
    // 0.
    if (last.runs.empty()) last.runs.push_back({chars_.Count() ? chars_.At(chars_.Count() - 1).style : 0, {}});
    last.runs.back().bytes.push_back(static_cast<char>(kCarriageReturn));
  }
  for (size_t p = 0; p < paragraphs.size(); ++p) {
    // Paragraphs beyond the last record share its style: with two records, the third paragraph
    // uses record 1. At least one record is required.
    const size_t record = std::min(p, static_cast<size_t>(paragraph_count_ - 1));
    paragraphs[p].style = paragraphs_[record].paragraph_style;
  }
  return paragraphs;
}

// The block needs its totals up front, so all runs are widened before allocation. Characters are
// counted after widening, since a double-byte charset can turn two bytes into one character. The
// caller frees the block; null means allocation failed.
tagTEXTDATA_RT* CParText::BuildRichText(IUnknown* side, void* style_map) const {
  const std::vector<RichParagraph> paragraphs = RichParagraphs();
  std::vector<std::vector<std::u16string>> texts;
  uint32_t runs = 0, characters = 0;
  for (const RichParagraph& paragraph : paragraphs) {
    texts.emplace_back();
    for (const RichRun& run : paragraph.runs) {
      texts.back().push_back(Widened(run.bytes, StyleAt(static_cast<uint32_t>(run.style))));
      characters += static_cast<uint32_t>(texts.back().back().size());
      ++runs;
    }
  }
  tagTEXTDATA_RT* block = textDataAlloc(static_cast<uint32_t>(paragraphs.size()), runs, characters);
  if (block == nullptr) return nullptr;
  for (uint32_t p = 0; p < paragraphs.size(); ++p) {
    const RichParagraph& paragraph = paragraphs[p];
    textDataAlloc_AssignParagraph(block, p, static_cast<uint32_t>(paragraph.runs.size()));
    const CTextStyle* style = StyleAt(static_cast<uint32_t>(paragraph.style));
    block->table[p].style = static_cast<uint32_t>(style ? style->TransportAll(side, style_map) : kParagraphWithoutStyle);
    for (uint32_t r = 0; r < paragraph.runs.size(); ++r) {
      const std::u16string& text = texts[p][r];
      textDataAlloc_AssignStage(block, p, r, static_cast<uint32_t>(text.size()));
      tagTEXTRUN_RT& run = block->table[p].first_run[r];
      if (!text.empty()) std::memcpy(run.chars, text.data(), text.size() * sizeof(char16_t));
      const CTextStyle* font = StyleAt(static_cast<uint32_t>(paragraph.runs[r].style));
      run.style = static_cast<uint32_t>(font ? font->TransportTextFont(side, style_map, 1.0f) : -1);
    }
  }
  return block;
}

int32_t CParText::SendRichText(IUnknown* side, void* style_map) const {
  tagTEXTDATA_RT* block = BuildRichText(side, style_map);
  if (block == nullptr) return -1;
  int32_t id = -1;
  const HRESULT sent = styleTransportRichText(&id, side, style_map, 0, block);
  // Freed before the result is examined, so a failed send does not leak the block.
  textDataFree(block);
  return SUCCEEDED(sent) ? id : -1;
}

// Returns 1 if nothing could be exported and 0 once the record is handed over. The fill's id is
// written unchecked, unlike the rich text's.
int32_t CParText::Export(IOrvTransportCore* core, void* style_map, const POINT* origin) {
  if (!IsExportable(false)) return 1;
  const int32_t rich_text = SendRichText(core, style_map);
  if (rich_text == -1) return 1;
  const int32_t fill = FillToTransport(core, style_map, GetTransparencyStyle(), kFillRoleTransparency);
  const size_t packed = PackedPolylineSize(2);
  std::vector<uint8_t> record = NewShapeRecord(kRecordTextFrame, packed + kFrameHeader + 16, packed + kFrameHeader,
                                               Corners(), origin ? *origin : POINT{0, 0});
  // Two style references, their kinds 8 bytes after their ids.
  Put<uint32_t>(record, 12, 2);
  // This is the offset of the kinds: were packed 40, the ids would lie at 120 and 124, the kinds
  // at 128 and 132, and the record would end at 136.
  Put<uint64_t>(record, 24, packed + kFrameHeader + 8);
  Put<uint32_t>(record, 76, kFrameFlags);
  const POINT* p = Corners();
  const double edge = std::hypot(static_cast<double>(p[1].x - p[0].x), static_cast<double>(p[1].y - p[0].y));
  // Only the length of the first edge is kept, rounded to the nearest unit: an edge of 30 by 40
  // gives a line from 0 to 50, whatever its direction.
  const POINT line[2] = {{0, 0}, {static_cast<int32_t>(edge + 0.5), 0}};
  const uint32_t codes[2] = {kLineStart, kLineEnd};
  WritePackedPolyline(record.data() + kFrameHeader, line, codes, 2, false);
  Put<int32_t>(record, packed + kFrameHeader, rich_text);
  Put<int32_t>(record, packed + kFrameHeader + 4, fill);
  Put<uint32_t>(record, packed + kFrameHeader + 8, kKindRichText);
  Put<uint32_t>(record, packed + kFrameHeader + 12, kKindTransparency);
  SendRecordBytes(core, style_map, record);
  return 0;
}

}  // namespace vexport
