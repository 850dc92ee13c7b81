// SPDX-License-Identifier: GPL-3.0-or-later
// The view's status panes and caption: the image's size, depth and page, the pixel under the
// pointer, the document's name and title, the rating it carries, and what the document allows (a reload at full
// resolution, the hand-over to the RAW converter) with the tool check after a change.
#include <cmath>

#include "kba/kim_formats.h"
#include "kba/kim_info.h"
#include "kba/kim_pages.h"
#include "kba/kim_settings.h"
#include "klu/editor/editor_view.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/path_helpers.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/afx/afxstatus.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/ui/statusbar.h"
#include "platform/ui/user.h"

namespace {

constexpr UINT kPageWord = 30392;
constexpr UINT kOutsideImage = 30398;
constexpr UINT kUntitled = 30417;
constexpr UINT kApplicationTitle = 31743;
// The information line's template and its expansion each fit 512 characters with the terminator.
constexpr size_t kInfoTextLength = 511;
constexpr uint32_t kRatingItem = 91;

CString LanguageText(UINT id) {
  CString text;
  text.LoadStringW(AfxGetResourceHandle(), id);
  return text;
}

// Whether the picture's metadata holds a value of the item.
bool HasInfoItem(HIMAGE image, uint32_t id) {
  // Only the call's answer counts here: the id goes in with the record, and whatever value comes
  // back is dropped.
  InfoItemDetails details{};
  details.id = id;
  return image != 0 && KimInfoGetDataValue(image, nullptr, &details) != 0;
}

}  // namespace

void CKluEditorView::SetStatusText(int pane, const wchar_t* text) {
  // Callers may set text before the status bar or its window exists; the text is then dropped, not
  // kept for later.
  if (statusBar_ == nullptr || statusBar_->GetSafeHwnd() == nullptr) return;
  if (auto* bar = dynamic_cast<CStatusBar*>(statusBar_)) {
    // Callers count panes from 0, which is index 1 on the bar: pane 2, the pixel under the
    // pointer, goes to index 3. The message for other kinds of bar uses the same shift, so both
    // must change together.
    bar->SetPaneText(pane + 1, text != nullptr ? text : L"");
    return;
  }
  ::SendMessageW(statusBar_->GetSafeHwnd(), SB_SETTEXTW, static_cast<WPARAM>(pane + 1),
                 reinterpret_cast<LPARAM>(text != nullptr ? text : L""));
}

void CKluEditorView::ShowImageInfo() {
  if (document_->IsOpen()) ShowImageInfo(DocumentSize(), nullptr);
}

void CKluEditorView::ShowImageInfo(SIZE size, const POINT* position) {
  if (!document_->IsOpen()) {
    SetStatusText(1, L"");
    return;
  }
  TIEImageBufferType type{};
  int hasAlpha = 0;
  document_->GetType(type, hasAlpha);
  // The depth is that of a whole pixel: three channels of one byte give 1 * 3 * 8 = 24, four
  // channels of two bytes give 64.
  const int bits = TIEBytesPerChannel(type) * TIEChannels(type) * 8;
  const int pages = KimGetPageCount(document_->SourceImage());
  CString text;
  if (pages > 1) {
    text.Format(L"%i x %i x %i (", size.cx, size.cy, bits);
    CString page;
    page.Format(L": %i/%i)", document_->PageNumber(), pages);
    text += LanguageText(kPageWord) + page;
  } else {
    text.Format(L"%i x %i x %i", size.cx, size.cy, bits);
  }
  SetStatusText(1, text);
  // Without a position only the size pane is renewed; the pixel pane keeps its text.
  if (position == nullptr) return;
  const RECT image = GetImageRectInclusive(size, nullptr);
  // The rectangle's edges are inclusive, hence the + 1. An image 400 wide shown from 10 to 209
  // covers 200 client pixels, so x = 15 gives 5 * 400 / 200 = 10. The floor matters left of the
  // image: a result of -0.5 must become -1, where a plain cast would give 0 and count as inside.
  const int x = static_cast<int>(std::floor(static_cast<float>(position->x - image.left) * static_cast<float>(size.cx) /
                                            static_cast<float>(image.right - image.left + 1)));
  const int y = static_cast<int>(std::floor(static_cast<float>(position->y - image.top) * static_cast<float>(size.cy) /
                                            static_cast<float>(image.bottom - image.top + 1)));
  if (x < 0 || y < 0 || x > size.cx - 1 || y > size.cy - 1) {
    SetStatusText(2, LanguageText(kOutsideImage));
    return;
  }
  // The copy is one pixel taken at (x, y) of the document. Its bytes arrive as blue, green, red
  // and then alpha, so the texts below read indexes 2, 1, 0 and 3. If the copy fails, the pane
  // keeps its last text.
  BYTE pixel[4] = {0, 0, 0, 0};
  STIEImageDataBufferEx buffer;
  buffer.nWidth = 1;
  buffer.nHeight = 1;
  buffer.eType = static_cast<TIEImageBufferType>(hasAlpha ? 0x804 : 0x803);
  buffer.nStride = hasAlpha ? 4 : 3;
  buffer.pData = pixel;
  buffer.rcROI = RECT{0, 0, 0, 0};
  buffer.ptPosition = POINT{x, y};
  if (FAILED(document_->CopyBlendedTo(&buffer, 1))) return;
  CString info;
  if (hasAlpha) {
    info.Format(L"X:%i Y:%i   RGBA: %i, %i, %i, %i", x, y, pixel[2], pixel[1], pixel[0], pixel[3]);
  } else {
    info.Format(L"X:%i Y:%i   RGB: %i, %i, %i", x, y, pixel[2], pixel[1], pixel[0]);
  }
  SetStatusText(2, info);
}

int CKluEditorView::FormatInfoText(CString& out) {
  const CKluCoordinator* options = GetCoordinator();
  // A 0 leaves `out` untouched, and UpdateTitle then shows the plain name. A document without a
  // file never gets the template line.
  if (!document_->IsOpen() || filePath_.empty() || options == nullptr) return 0;
  kp::ComPtr<IKdaItem> item;
  if (FAILED(document_->CreateMediaItem(nullptr, item.Put()))) return 0;
  out = ExpandItemTemplate(item.Get(), options->GetBrowseStatusBarString(), kInfoTextLength, nullptr).c_str();
  return 1;
}

int CKluEditorView::GetRating() {
  // A 0 stands for several cases: no document, no media item, no stored value, or a value that is
  // not an integer. Callers cannot tell them apart.
  if (!document_->IsOpen()) return 0;
  kp::ComPtr<IKdaItem> item;
  if (FAILED(document_->CreateMediaItem(nullptr, item.Put()))) return 0;
  InfoItemDetails details{};
  details.id = kRatingItem;
  // The size announces the room for the value, one 32-bit integer; the type is checked before the
  // integer is read.
  details.size = sizeof(int32_t);
  if (FAILED(item->GetDetailValue(nullptr, &details))) return 0;
  return details.type == kInfoTypeInteger ? details.value.integer : 0;
}

void CKluEditorView::UpdateTitle() {
  // An open document without a path gets the untitled text and a closed one an empty name. A path
  // overrides both: "/photos/a.jpg" gives "a.jpg", and a path without a slash is used whole.
  std::wstring name = document_->IsOpen() ? std::wstring(LanguageText(kUntitled).GetString()) : std::wstring();
  if (!filePath_.empty()) {
    const size_t slash = filePath_.find_last_of(L'/');
    name = slash == std::wstring::npos ? filePath_ : filePath_.substr(slash + 1);
  }
  CString info;
  SetStatusText(0, FormatInfoText(info) ? info.GetString() : name.c_str());
  documentTitle_ = name;
  if (!name.empty()) documentTitle_ += L" - ";
  documentTitle_ += LanguageText(kApplicationTitle).GetString();
  // Paints the bar at once instead of waiting for the next paint message.
  if (statusBar_ != nullptr && statusBar_->GetSafeHwnd() != nullptr) ::UpdateWindow(statusBar_->GetSafeHwnd());
}

bool CKluEditorView::IsSourceRawInTiff() const {
  return document_->IsOpen() && IsDigitalCameraRaw(document_->FormatInfo().format_id) != 0;
}

bool CKluEditorView::IsRawFormat(UINT format) const {
  constexpr UINT kTiff = 30;
  // A TIFF counts as RAW only while the option is on and the open document itself came from RAW
  // data, so the answer for a TIFF depends on the document as well as on the format.
  return IsDigitalCameraRaw(format) || (format == kTiff && KimRawGetRecognizeInTiff() && IsSourceRawInTiff());
}

bool CKluEditorView::IsShownFromRawPreview(UINT format) {
  tagKimFileInfo info{};
  // The tests are ordered so that the file is read last, after the format and the option have
  // passed. What is loaded counts as the preview unless it has both the file's full size and a
  // high depth.
  return IsRawFormat(format) && KimRawGetUseLargeThumb() && KIMGetInfoFileW(filePath_.c_str(), &info) &&
         !IsFullSizeHighDepth(info.width, info.height);
}

bool CKluEditorView::IsFullSizeHighDepth(int width, int height) {
  if (!document_->IsOpen()) return false;
  const SIZE size = DocumentSize();
  TIEImageBufferType type{};
  int hasAlpha = 0;
  if (FAILED(document_->GetType(type, hasAlpha))) return false;
  // Three channels of 16 bits reach the limit exactly, 2 * 3 * 8 = 48. A picture of the full size
  // with three 8-bit channels has 24 and so still counts as a preview.
  return size.cx == width && size.cy == height && TIEBytesPerChannel(type) * TIEChannels(type) * 8 >= 48;
}

// The RAW bits need the document's file: a RAW file, or a TIFF whose picture came from RAW
// data. Full resolution is open while the embedded preview is what was loaded; the RAW
// converter takes the file as long as nothing changed in the editor.
void CKluEditorView::UpdateCapabilities() {
  constexpr UINT kDng = 180;
  constexpr uint32_t kGpsPosition = 82, kFocusPoints[] = {97, 98, 106};
  // The bits are built anew on each call, so a bit whose condition no longer holds disappears
  // without being cleared by name.
  capabilities_ = 0;
  // The metadata bits need no file: a handed-over picture keeps its camera's records.
  const HIMAGE data = document_->IsOpen() ? document_->ExtendedDataImage() : 0;
  for (const uint32_t item : kFocusPoints) {
    if (HasInfoItem(data, item)) capabilities_ |= kHasFocusPoints;
  }
  if (HasInfoItem(data, kGpsPosition)) capabilities_ |= kHasGpsPosition;
  const UINT format = filePath_.empty() ? 0 : KIMGetFormatFileNDAW(filePath_.c_str());
  if (IsRawFormat(format) && FileExists(filePath_.c_str())) {
    if (IsShownFromRawPreview(format)) capabilities_ |= kCanReloadFullResolution;
    if ((format == kDng || IsSourceRawInTiff()) && !document_->IsModified()) capabilities_ |= kCanHandToRawConverter;
  }
  // A tool that the document does not allow gives way to the zoom tool; a tool id of 0 is left
  // alone.
  if (toolId_ != 0 && !ToolAllowedForDocument(toolId_)) SelectTool(kToolZoom, kSelectNormal);
}
