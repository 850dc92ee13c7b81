// SPDX-License-Identifier: GPL-3.0-or-later
// The camera's focus points drawn over the photo while the command is on: the points that were
// in focus in one style, the others in another, from the autofocus records of the photo.
#include <cstdint>
#include <vector>

#include "kba/kim_formats.h"
#include "kba/kim_info.h"
#include "klu/editor/editor_command_ids.h"
#include "klu/editor/editor_view.h"
#include "klu/editor/focus_points.h"

namespace {

// Collects the photo's autofocus records and orientations from the image that carries the
// document's metadata, has them laid out as rectangles within the given area, and draws each one.
// The small readers turn an absent item or one of another type into an empty result, so drawing
// needs no checks for each record. The menu command relies on a capability bit instead of reading
// the metadata itself.
constexpr uint32_t kNewerRecord = 106, kOlderRecord = 97, kFixedRecord = 98, kExifOrientation = 96,
                   kCameraOrientation = 103, kGpsPosition = 82;
constexpr int kOtherPointStyle = 5, kInFocusStyle = 6;
// The camera RAW formats whose records describe the sensor's full picture.
constexpr UINT kRawFormats[] = {150, 190};

// Two calls are needed: the first, without a buffer, reports type and size, and the second fills
// the bytes. The size is taken again from the second call, so the result holds just what was
// delivered.
std::vector<BYTE> ReadBlock(HIMAGE image, uint32_t id) {
  InfoItemDetails details{};
  details.id = id;
  if (image == 0 || !KimInfoGetDataValue(image, nullptr, &details) || details.type != kInfoTypeBlock) return {};
  std::vector<BYTE> bytes(details.size);
  if (bytes.empty() || !KimInfoGetDataValue(image, bytes.data(), &details)) return {};
  bytes.resize(details.size);
  return bytes;
}

// An integer comes back inside the details themselves, so one call without a buffer is enough. An
// empty optional keeps "no such item" apart from a stored 0.
std::optional<int> ReadInteger(HIMAGE image, uint32_t id) {
  InfoItemDetails details{};
  details.id = id;
  details.size = sizeof(int32_t);
  if (image == 0 || !KimInfoGetDataValue(image, nullptr, &details) || details.type != kInfoTypeInteger)
    return std::nullopt;
  return details.value.integer;
}

bool HasItem(HIMAGE image, uint32_t id) {
  InfoItemDetails details{};
  details.id = id;
  return image != 0 && KimInfoGetDataValue(image, nullptr, &details) != 0;
}

}  // namespace

// The image rectangle is where the picture lies in the drawing context; the document's own size
// goes into the records so that the layout can relate the two.
void CKluEditorView::DrawFocusPoints(IrDrawContext* context, const RECT& image) {
  if (context == nullptr || !document_->IsOpen()) return;
  const HIMAGE data = document_->ExtendedDataImage();
  if (data == 0) return;
  SFocusPointRecords records;
  const SIZE size = DocumentSize();
  records.width = size.cx;
  records.height = size.cy;
  // A document without a file gets format 0, which matches neither RAW format.
  const UINT format = filePath_.empty() ? 0 : KIMGetFormatFileNDAW(filePath_.c_str());
  for (const UINT raw : kRawFormats) records.raw = records.raw || format == raw;
  records.exifOrientation = ReadInteger(data, kExifOrientation);
  records.cameraOrientation = ReadInteger(data, kCameraOrientation);
  records.newer = ReadBlock(data, kNewerRecord);
  records.older = ReadBlock(data, kOlderRecord);
  records.fixed45 = ReadBlock(data, kFixedRecord);
  for (const SFocusPointRect& point : LayoutFocusPoints(records, image)) {
    // Styles are set for each point, as points in focus and others may come in any order.
    context->SetStyle(point.inFocus ? kInFocusStyle : kOtherPointStyle);
    context->DrawRectangle(point.rect.left, point.rect.top, point.rect.right, point.rect.bottom);
  }
}

// With no document open the image is 0, and HasItem answers false for that.
bool CKluEditorView::HasFocusPointData() {
  const HIMAGE data = document_->IsOpen() ? document_->ExtendedDataImage() : 0;
  return HasItem(data, kOlderRecord) || HasItem(data, kFixedRecord) || HasItem(data, kNewerRecord);
}

bool CKluEditorView::HasGpsData() {
  return HasItem(document_->IsOpen() ? document_->ExtendedDataImage() : 0, kGpsPosition);
}

void CKluEditorView::UpdateFocusPointsCommand(CCmdUI* ui) {
  ui->Enable(document_->IsOpen() && (capabilities_ & kHasFocusPoints) != 0);
  ui->SetCheck(focusPointsShown_ ? 1 : 0);
}
