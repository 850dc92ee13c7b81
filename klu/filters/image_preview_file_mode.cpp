// SPDX-License-Identifier: GPL-3.0-or-later
// The image pane in file mode, as the image comparison shows its photos: the information bar
// names the file and fills the information template with its values, a rating control on the
// bar shows and writes the photo's rating, and a frame marks the chosen pane (red) or the one
// held up to compare (blue).
#include <filesystem>

#include "kba/folder_items.h"
#include "klu/filters/image_preview.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/app_media_context.h"
#include "platform/com/unknown.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/user.h"

namespace {

constexpr uint32_t kRatingItem = 91;
constexpr size_t kInfoTextLength = 260;
constexpr UINT kRatingControlId = 1;
constexpr COLORREF kSelectedFrame = RGB(0xFF, 0, 0), kHotFrame = RGB(0, 0, 0xFF);

// The media item of the file; null when there is none.
kp::ComPtr<IKdaItem> ItemOfFile(const std::wstring& path) {
  kp::ComPtr<IKdaItem> item;
  if (path.empty()) return item;
  kp::ComPtr<IKluPath> location;
  if (FAILED(KluCreateShellPathFromPath(path.c_str(), location.Put())) || !location) return item;
  if (FAILED(location->CreateItem(GetAppMediaContext(), item.Put(), 0, nullptr))) item = {};
  return item;
}

int RatingOf(IKdaItem* item) {
  int32_t rating = 0;
  return item != nullptr && SUCCEEDED(item->GetRating(&rating, FALSE)) ? rating : 0;
}

}  // namespace

void CImagePreview2::SetInfoTemplate(const CString& text) {
  infoTemplate_ = text.GetString();
  ReadFileInformation();
  Repaint();
}

void CImagePreview2::SetActive(BOOL active) {
  selected_ = active;
  RepaintErased();
}

void CImagePreview2::SetHighlight(BOOL highlight) {
  hot_ = highlight;
  RepaintErased();
}

void CImagePreview2::RepaintErased() {
  if (m_hWnd != nullptr) ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

RECT CImagePreview2::RatingRect() const {
  RECT c{};
  if (m_hWnd != nullptr) ::GetClientRect(m_hWnd, &c);
  const SIZE size = CExtRatingCtrl::GetIdealSize();
  const int top = c.bottom - (2 * lineHeight_ + 8) + 3;
  return RECT{c.right - 3 - size.cx, top, c.right - 3, top + size.cy};
}

BOOL CImagePreview2::CreateRatingControl() {
  rating_.SetBkColor(GetSysColor(COLOR_INFOBK));
  return rating_.Create(this, RatingRect(), 0, kRatingControlId, FALSE, FALSE);
}

void CImagePreview2::PlaceRatingControl() {
  if (!fileMode_ || rating_.m_hWnd == nullptr) return;
  const RECT r = RatingRect();
  ::MoveWindow(rating_.m_hWnd, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

void CImagePreview2::ShowRatingControl() {
  if (fileMode_ && rating_.m_hWnd != nullptr) ::ShowWindow(rating_.m_hWnd, infoBar_ && image_ != 0 ? SW_SHOWNA : SW_HIDE);
}

void CImagePreview2::ReadFileInformation() {
  if (!fileMode_) return;
  const kp::ComPtr<IKdaItem> item = ItemOfFile(path_);
  if (rating_.m_hWnd != nullptr) rating_.SetRating(RatingOf(item.Get()));
  infoText_ = item ? ExpandItemTemplate(item.Get(), infoTemplate_.c_str(), kInfoTextLength, nullptr) : L"";
}

// The new rating written into the file and read back through a fresh item: 0 when it holds.
LRESULT CImagePreview2::OnRatingPicked(int rating) {
  const kp::ComPtr<IKdaItem> item = ItemOfFile(path_);
  if (!item) return 1;
  InfoItemDetails value{};
  value.id = kRatingItem;
  value.size = sizeof(int32_t);
  value.type = kInfoTypeInteger;
  value.value.integer = rating;
  if (FAILED(item->SetDetailValue(nullptr, &value)) || FAILED(item->CommitChanges())) return 1;
  return RatingOf(ItemOfFile(path_).Get()) == rating ? 0 : 1;
}

std::wstring CImagePreview2::FileModeLine(int line) const {
  if (line == 0) return std::filesystem::path(path_).filename().wstring();
  return infoText_;
}

// Two nested one-pixel rectangles at the client's edge.
void CImagePreview2::PaintFrame(HDC dc) const {
  if (!selected_ && !hot_) return;
  RECT c{};
  ::GetClientRect(m_hWnd, &c);
  const HBRUSH brush = CreateSolidBrush(selected_ ? kSelectedFrame : kHotFrame);
  for (int inset = 0; inset < 2; ++inset) {
    FrameRect(dc, &c, brush);
    InflateRect(&c, -1, -1);
  }
  DeleteObject(brush);
}
