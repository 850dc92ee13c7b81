// SPDX-License-Identifier: GPL-3.0-or-later
// The photo frames of a publication: photos placed into frames as picture objects, their titles
// and descriptions, and the questions the placement pages ask about frames.
#include <cmath>
#include <cstring>
#include <vector>

#include "kba/orv_object.h"
#include "kba/orv_selection.h"
#include "kba/orv_transport.h"
#include "kba/style_transport.h"
#include "kba/styles.h"
#include "klu/publish/publisher/document_objects.h"
#include "klu/publish/publisher/page_format.h"
#include "klu/publish/publisher/publish_document.h"
#include "klu/publish/publisher/publish_object_writers.h"
#include "klu/utils/app_media_context.h"

namespace {

constexpr uint32_t kRecordPicture = 55;
constexpr size_t kPictureRecordSize = 88;
// Offsets of the two trailing four-byte fields; the second ends at byte 88, which is the whole
// record.
constexpr size_t kPictureStyleIdAt = 80, kPictureStyleKindAt = 84;
constexpr size_t kTextLength = 4096;
constexpr uint32_t kFitBit = 0x1, kTrimBit = 0x2;

// Which stored corner becomes the picture's corner 0 to 3, by orientation code.
constexpr int kCornerOrder[6][4] = {{0, 1, 2, 3}, {3, 0, 1, 2}, {2, 3, 0, 1}, {1, 2, 3, 0}, {1, 0, 3, 2}, {3, 2, 1, 0}};

// Corners are stored flat as x, y pairs, so corner i starts at element 2 * i.
POINT Corner(const PublishFrame& frame, int i) { return {frame.corners[2 * i], frame.corners[2 * i + 1]}; }

int32_t Length(const POINT& a, const POINT& b) {
  // The differences are taken in double, so far-apart coordinates cannot overflow an integer
  // subtraction.
  return static_cast<int32_t>(std::lround(std::hypot(double(b.x) - a.x, double(b.y) - a.y)));
}

// A fit mode other than 1 or 2 sets neither bit.
uint32_t FitBits(int fitMode) {
  if (fitMode == 1) return kFitBit;
  if (fitMode == 2) return kTrimBit;
  return 0;
}

// The value is copied bytewise, so the offset needs no alignment. The caller must keep at + sizeof
// value within the buffer; spelling out T at the call fixes how many bytes are written.
template <typename T>
void Put(std::vector<uint8_t>& bytes, size_t at, T value) {
  std::memcpy(bytes.data() + at, &value, sizeof value);
}

// The picture object over the frame, its corners turned by the orientation code.
std::vector<uint8_t> PictureRecord(const PublishFrame& frame, int orientation, int fitMode, int32_t bitmapStyle) {
  // An orientation code outside 0 to 5 is treated as 0, which keeps the frame's own corner order.
  const int* order = kCornerOrder[(orientation >= 0 && orientation < 6) ? orientation : 0];
  POINT p[4];
  for (int i = 0; i < 4; ++i) p[i] = Corner(frame, order[i]);
  std::vector<uint8_t> bytes(kPictureRecordSize, 0);
  auto* header = reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(bytes.data());
  header->size = kPictureRecordSize;
  header->type = kRecordPicture;
  header->flag = 1;
  header->count = 1;
  // These two header fields hold byte offsets into this record, where the single style's id and
  // kind are stored at the end.
  header->ids = kPictureStyleIdAt;
  header->slots = kPictureStyleKindAt;
  header->id = kNoStyle;
  // Both lengths come from the reordered corners, so a quarter turn swaps them. With a frame side
  // 0-1 of 100 and side 0-3 of 150, orientation 1 starts at corner 3 and writes 150, then 100.
  Put<int32_t>(bytes, 36, Length(p[0], p[1]));
  Put<int32_t>(bytes, 40, Length(p[0], p[3]));
  for (int i = 0; i < 4; ++i) {
    // The four corners fill bytes 44 to 75, directly before the fit bits at 76.
    Put<int32_t>(bytes, 44 + 8 * i, p[i].x);
    Put<int32_t>(bytes, 48 + 8 * i, p[i].y);
  }
  Put<uint32_t>(bytes, 76, FitBits(fitMode));
  Put<int32_t>(bytes, kPictureStyleIdAt, bitmapStyle);
  Put<uint32_t>(bytes, kPictureStyleKindAt, kStyleKindBitmap);
  return bytes;
}

// The first selected object of the document.
bool FirstSelected(IOrvDocument* document, tagOBJECTDATA& object) {
  COrvSmartPtr<IOrvSelection> selection;
  if (FAILED(document->GetSelection(&selection)) || !selection) return false;
  SelectionPosition first = selection->GetFirst();
  return first && SUCCEEDED(selection->GetObjectData(first, &object));
}

}  // namespace

// Frames are numbered from 0 across the whole publication, pages from 1. With two pages of four
// frames, frame 5 leaves 1 after the first page and yields page 2, index 1. The outputs may be
// null and are written only when the frame exists.
const PublishFrame* CPublishDocument::FindFrame(int frame, int* page, int* indexInPage) const {
  if (frame < 0) return nullptr;
  int n = 1;
  for (const PublishPageSlots& slots : pages_) {
    if (frame < slots.info->count) {
      if (page) *page = n;
      if (indexInPage) *indexInPage = frame;
      return &slots.info->frames[frame];
    }
    frame -= slots.info->count;
    ++n;
  }
  return nullptr;
}

// Returns the live page's own entry, so callers change the stored state through it; null when the
// frame number is out of range.
PublishPlacedImage* CPublishDocument::PlacedEntry(int frame) {
  int page = 0, index = 0;
  if (!FindFrame(frame, &page, &index)) return nullptr;
  return &LivePage(page)->images[index];
}

int CPublishDocument::GetLastFrameIndex(int& last) const {
  int count = 0;
  for (const PublishPageSlots& slots : pages_) count += slots.info->count;
  // Without any frames this gives -1, still reported as success.
  last = count - 1;
  return 1;
}

int CPublishDocument::IsFrameLandscape(int frame, int& landscape) const {
  const PublishFrame* found = FindFrame(frame, nullptr, nullptr);
  if (!found) return 0;
  // Squared distance from corner 0 to corner i; comparing squares orders the sides as their
  // lengths would, without a root.
  const auto squared = [&](int i) {
    const double dx = double(found->corners[2 * i]) - found->corners[0];
    const double dy = double(found->corners[2 * i + 1]) - found->corners[1];
    return dx * dx + dy * dy;
  };
  // Equal sides count as landscape.
  landscape = squared(1) >= squared(3) ? 1 : 0;
  return 1;
}

int CPublishDocument::GetPlacedImage(int frame, int* fitMode, int* orientation, int64_t* value) const {
  int page = 0, index = 0;
  if (!FindFrame(frame, &page, &index)) return 0;
  const PublishPlacedImage& entry = LivePage(page)->images[index];
  // An object without a holder marks an empty frame. It returns 0 and leaves the outputs
  // untouched.
  if (!entry.object.holder) return 0;
  if (fitMode) *fitMode = entry.fitMode;
  if (orientation) *orientation = entry.orientation;
  if (value) *value = entry.value;
  return 1;
}

int CPublishDocument::GetOutputPageCount() const { return output_ ? output_->GetPageCount() : -1; }

int CPublishDocument::DeletePicture(tagOBJECTDATA object) {
  COrvSmartPtr<IOrvSelection> selection;
  // The whole selection is dropped first, not just this picture. Its outcome does not affect the
  // result, which depends on the deletion alone.
  if (output_ && SUCCEEDED(output_->GetSelection(&selection)) && selection) selection->DeselectAll();
  return output_ && SUCCEEDED(output_->DeleteObjects(&object, 1)) ? 1 : 0;
}

int CPublishDocument::LinkPicture(IOrvDocument* output, const PublishFrame& frame, int page,
                                  const PictureSource& source, int fitMode, int orientation) {
  COrvSmartPtr<IOrvTransportCore> core;
  void* channel = nullptr;
  if (FAILED(output->QueryInterface(IID_IOrvTransportCore, reinterpret_cast<void**>(&core))) || !core ||
      FAILED(core->OpenMappedDocumentChannel(&channel)))
    return 0;
  // Stays -1 until a style has been written, so a call that succeeds without giving an id still
  // counts as a failure.
  int32_t style = -1;
  // Order on the channel matters: first the page and layer the picture goes to, then the bitmap
  // style, then the picture record, which needs the style's id. A failed step skips the later
  // ones.
  bool written = WriteActivePosition(core.get(), channel, page, kLayerPhotoPlaceholders);
  if (written) {
    const HRESULT made =
        source.preview ? styleTransportBitmap(&style, core.get(), channel, kWriteModePlain,
                                              reinterpret_cast<void*>(source.preview))
                       : styleTransportBitmapRef(&style, core.get(), channel, kWriteModePlain, source.path.c_str());
    written = SUCCEEDED(made) && style != -1;
  }
  if (written) {
    std::vector<uint8_t> record = PictureRecord(frame, orientation, fitMode, style);
    written = SUCCEEDED(
        core->SendRecord(reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(record.data()), kWriteModeCreate, channel));
  }
  // Reached after failures as well, since nothing returns early once the channel is open.
  core->CloseChannel(channel, 0);
  return written ? 1 : 0;
}

void CPublishDocument::WritePhotoTexts(int frame, const wchar_t* path) {
  // Both texts are expanded in one call and come back in the same order, title first. The photo
  // number shown counts from 1, hence frame + 1.
  const std::vector<std::wstring> texts = memo_.Expand(stamp_, GetAppMediaContext(), path,
                                                      {title_.c_str(), description_.c_str()}, kTextLength, frame + 1,
                                                      -1, -1, -1);
  SetImageTexts(frame, texts[0].c_str(), texts[1].c_str());
}

int CPublishDocument::PlaceImage(int frame, const wchar_t* path, int fitMode, int orientation, int64_t value) {
  if (!output_ || !template_ || !path) return 0;
  int page = 0, index = 0;
  const PublishFrame* found = FindFrame(frame, &page, &index);
  if (!found) return 0;
  // Looked up before the old picture is deleted, so a photo without a usable source cannot empty a
  // filled frame.
  const PictureSource* source = memo_.PictureOf(GetAppMediaContext(), path);
  if (!source) return 1;  // nothing to show: the frame stays as it was
  PublishPlacedImage& entry = LivePage(page)->images[index];
  const PausedViews paused(output_.get());
  if (entry.object.holder) {
    DeletePicture(entry.object);
    // Reset before linking, so that if a later step fails the entry does not keep referring to the
    // deleted object.
    entry = PublishPlacedImage{};
  }
  if (!LinkPicture(output_.get(), *found, page, *source, fitMode, orientation)) return 0;
  // LinkPicture hands back no object, so the new picture is read from the output's selection. This
  // relies on the created picture being the first selected object.
  tagOBJECTDATA picture{};
  if (!FirstSelected(output_.get(), picture)) return 0;
  entry = PublishPlacedImage{picture, fitMode, orientation, value};
  if (found->hasTitle || found->hasDescription) WritePhotoTexts(frame, path);
  return 1;
}

int CPublishDocument::RemoveImage(int frame) {
  PublishPlacedImage* entry = PlacedEntry(frame);
  // An empty frame is reported as 0, the same as a missing one.
  if (!entry || !entry->object.holder || !output_) return 0;
  const PausedViews paused(output_.get());
  SetImageTexts(frame, nullptr, nullptr);
  const int deleted = DeletePicture(entry->object);
  *entry = PublishPlacedImage{};
  // The entry has been emptied whatever the deletion returned; only the result tells whether the
  // object went.
  return deleted;
}
