// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/lists/image_list_ctrl.h"

#include <cwctype>
#include <new>

#include "kba/file_previews.h"
#include "kba/folder_items.h"
#include "kba/kim_drawing.h"
#include "kba/kim_levels.h"
#include "kba/kim_loading.h"
#include "kba/kim_stretch.h"
#include "kba/media_events.h"
#include "klu/utils/path_helpers.h"
#include "platform/com/unknown.h"
#include "klu/utils/text_helpers.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/region.h"
#include "platform/gdi/text.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/dialog.h"
#include "platform/ui/frame_control.h"
#include "platform/ui/keys.h"
#include "platform/ui/user.h"
#include "platform/win/resource.h"

namespace {

// Shows pictures as thumbnails in a list view, with optional check boxes, and fetches missing
// images while painting. The item data of a row points to a record that the control frees.
// DrawItem turns to GetItemImage, which calls LoadImage for a web address or starts a preview
// request through m_notify; OnMediaEvent later stores the preview and posts a redraw. GetItemImage
// fetches nothing until StartRefresh has set m_loading, and StopLoading clears it.
// SetThumbnailSize must run with a context before files are added if their previews are to load in
// the background. EnumFolderImageFiles reports a folder's images to a callback such as
// AddFolderItem, which fills the list.
constexpr int kLoadingText = 31121;
constexpr int kNoPreviewText = 31127;
constexpr int kNoImageIndex = 1;  // an image the image list does not hold: the list view draws no icon
// The item object of a folder item as the browser makes it, and the image types a walk may take.
constexpr uint32_t kFolderItemObject = 5;
constexpr int32_t kImageTypeOne = 1, kImageTypeTwo = 2;

bool IsWebAddress(const wchar_t* path) {
  static constexpr wchar_t kScheme[] = L"http://";
  for (int i = 0; i < 7; ++i) {
    if (std::towlower(path[i]) != kScheme[i]) return false;
  }
  return true;
}

bool InClient(HWND window, const RECT& bounds) {
  RECT client{};
  ::GetClientRect(window, &client);
  // The right and bottom of a RECT lie just outside it, hence the - 1: an item from 0 to 100 is
  // tested at 0 and 99.
  for (const POINT corner : {POINT{bounds.left, bounds.top}, POINT{bounds.right - 1, bounds.top},
                             POINT{bounds.left, bounds.bottom - 1}, POINT{bounds.right - 1, bounds.bottom - 1}}) {
    if (::PtInRect(&client, corner)) return true;
  }
  return false;
}

}  // namespace

CImageListCtrl::~CImageListCtrl() {
  // If the window went earlier, WM_DESTROY has already freed the records and there are no rows
  // left to walk.
  if (::IsWindow(m_hWnd)) FreeRecords();
  if (m_notify) KdaNotifyClose(m_notify);
  if (m_imageList) ImageList_Destroy(m_imageList);
}

void CImageListCtrl::SetThumbnailSize(int width, int height, int topMargin, int layoutMode, BOOL checkBoxes,
                                      tagKdaContext* context) {
  if (m_imageList) ImageList_Destroy(m_imageList);
  m_thumbWidth = width;
  m_thumbHeight = height;
  m_topMargin = topMargin;
  m_layoutMode = layoutMode;
  m_checkBoxes = checkBoxes;
  m_context = context;
  // The notifier is made for the first non-null context and kept by later calls. It holds `this`,
  // so the object must stay at its address until the destructor closes the notifier.
  if (context && !m_notify) m_notify = KdaNotifyCreateFromCallback(context, &CImageListCtrl::OnMediaEvent, this);
  // No picture is put into this image list; its size makes the list view reserve the icon area. A
  // 100 by 80 thumbnail with a top margin of 10 reserves 100 by 90, and GetThumbnailRect takes the
  // margin off again.
  m_imageList = ImageList_Create(width, height + topMargin, ILC_COLOR, 1, 0);
  SetImageList(m_imageList, LVSIL_NORMAL);
  SetHeaderWindow(m_hWnd);
}

int CImageListCtrl::AddImage(const wchar_t* caption, HIMAGE image, const wchar_t* path, BOOL imageNotOwned,
                             BOOL checked, void* object, BOOL loadWanted) {
  auto* record = new (std::nothrow) SImageListItem{};
  if (!record) return -1;
  SafeWcsNCpy(record->caption, caption ? caption : L"", 260);
  SafeWcsNCpy(record->path, path ? path : L"", 260);
  record->image = image;
  record->imageNotOwned = imageNotOwned;
  record->checked = checked;
  record->object = object;
  record->loadWanted = loadWanted;
  return InsertRecord(record);
}

int CImageListCtrl::AddFile(const wchar_t* caption, const wchar_t* path, BOOL checked, void* object, BOOL loadWanted) {
  // With a notifier the picture is left to the first paint. Without one it is loaded here and now,
  // because GetItemImage could not fetch a local file later.
  const HIMAGE image = m_notify ? 0 : KimLoadImageFromFileW(path, 0, 0, 8, nullptr, nullptr, nullptr);
  return AddImage(caption, image, path, FALSE, checked, object, loadWanted);
}

int CImageListCtrl::InsertRecord(SImageListItem* record) {
  if (!record) return -1;
  // With neither picture nor path there is nothing to load, and clearing the flag makes DrawItem
  // show the no-preview text instead of the loading text.
  if (!record->image && record->path[0] == 0) record->loadWanted = FALSE;
  record->pendingRequest = nullptr;
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
  item.iItem = GetItemCount();
  // The list view gets the caption as item text just in layout mode 1; the record keeps it in any
  // mode.
  item.pszText = m_layoutMode == 1 ? record->caption : const_cast<wchar_t*>(L"");
  item.iImage = kNoImageIndex;
  item.lParam = reinterpret_cast<LPARAM>(record);
  const int index = InsertItem(&item);
  if (index < 0) delete record;
  return index;
}

SImageListItem* CImageListCtrl::GetItemRecord(int index) const {
  // Index -1 gives null, so the result of a hit test or a selection search can be passed in
  // directly.
  if (index < 0 || index >= GetItemCount()) return nullptr;
  return reinterpret_cast<SImageListItem*>(GetItemData(index));
}

void* CImageListCtrl::GetItemObject(int index) const {
  const SImageListItem* record = GetItemRecord(index);
  return record ? record->object : nullptr;
}

int CImageListCtrl::GetSelectedIndex() const { return GetNextItem(-1, LVNI_SELECTED); }

int CImageListCtrl::GetCheckedCount() const {
  int count = 0;
  for (int i = 0; i < GetItemCount(); ++i) {
    if (const SImageListItem* record = GetItemRecord(i); record && record->checked) ++count;
  }
  return count;
}

void CImageListCtrl::SetItemChecked(int index, BOOL checked) {
  if (SImageListItem* record = GetItemRecord(index)) record->checked = checked;
}

void CImageListCtrl::StartRefresh() {
  // The flag must be set before the repaint, since GetItemImage fetches nothing without it. The
  // invalidation asks for no erase, because an erase posts another refresh while m_refreshOwed is
  // set.
  m_loading = TRUE;
  if (::IsWindow(m_hWnd)) {
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    ::SetTimer(m_hWnd, kRefreshTimer, kRefreshMilliseconds, nullptr);
  }
}

void CImageListCtrl::RequestRedraw(BOOL now) {
  if (now) {
    StartRefresh();
  } else {
    // The refresh waits for the next WM_ERASEBKGND, which posts kRefreshMessage when it sees this
    // flag.
    m_refreshOwed = TRUE;
  }
}

void CImageListCtrl::StopLoading() {
  // Cleared first, so that a paint from here on starts no new request.
  m_loading = FALSE;
  if (::IsWindow(m_hWnd)) ::KillTimer(m_hWnd, kRefreshTimer);
  if (m_context && m_notify) {
    for (int i = 0; i < GetItemCount(); ++i) {
      SImageListItem* record = GetItemRecord(i);
      if (!record || !record->pendingRequest) continue;
      KdaNotifyCancelOperation(record->pendingRequest);
      // With the link cleared, an event that still arrives for this operation matches no row, and
      // OnMediaEvent deletes its image. It also lets the row be requested again after the next
      // StartRefresh.
      record->pendingRequest = nullptr;
    }
  }
  StopDownloads();
}

void CImageListCtrl::OnDownloadsFinished() {
  for (const SWebCacheItem& result : TakeFinished()) {
    for (int i = 0; i < GetItemCount(); ++i) {
      const SImageListItem* record = GetItemRecord(i);
      // The result itself is not stored here: the redraw makes DrawItem ask LoadImage again, as
      // long as the record has no image.
      if (record && SameAddress(record->path, result.address.c_str())) {
        ::PostMessageW(m_hWnd, LVM_REDRAWITEMS, static_cast<WPARAM>(i), i);
        break;
      }
    }
  }
}

HIMAGE CImageListCtrl::GetItemImage(SImageListItem& record) {
  if (!m_loading || !record.loadWanted) return record.image;
  if (IsWebAddress(record.path)) {
    // While LoadImage leaves this at 0, the row shows the loading text and asks again at its next
    // paint.
    HIMAGE image = 0;
    LoadImage(record.path, &image);
    return image;
  }
  // pendingRequest keeps repeated paints from starting a second request for the same row. The
  // image is read again after the event check, so a preview that has arrived by then is returned
  // at once.
  if (m_context && m_notify && !record.pendingRequest && !record.image) {
    record.pendingRequest = KdaGetFilePreviewAsyncW(m_context, record.path, m_notify);
    KdaCheckForEvents(1);
  }
  return record.image;
}

HRESULT CImageListCtrl::OnMediaEvent(void* user, tagKdaContext*, int32_t code, KdaOperation* operation, void* data) {
  if (code != KDA_EVENT_THUMBNAIL) return S_OK;
  auto* list = static_cast<CImageListCtrl*>(user);
  for (int i = 0; i < list->GetItemCount(); ++i) {
    SImageListItem* record = list->GetItemRecord(i);
    // The row is found by its operation and not by an index, which may have shifted since the
    // request was made.
    if (!record || record->pendingRequest != operation) continue;
    record->pendingRequest = nullptr;
    if (record->image && !record->imageNotOwned) KIMDeleteImage(record->image);
    record->image = KdaOpaquePreview(reinterpret_cast<HIMAGE>(data));
    record->imageNotOwned = FALSE;
    // A preview that yields no image ends the attempts for this row and switches its text to the
    // no-preview one.
    record->loadWanted = record->image != 0;
    ::PostMessageW(list->m_hWnd, LVM_REDRAWITEMS, static_cast<WPARAM>(i), i);
    return S_OK;
  }
  // No row waits for this operation any more, so the image has no owner and is deleted here.
  if (data) KIMDeleteImage(reinterpret_cast<HIMAGE>(data));
  return S_OK;
}

RECT CImageListCtrl::GetThumbnailRect(int index) const {
  RECT rect{};
  if (m_layoutMode == 0) {
    GetItemRect(index, &rect, LVIR_BOUNDS);
    const DWORD spacing = static_cast<DWORD>(::SendMessageW(m_hWnd, LVM_GETITEMSPACING, FALSE, 0));
    // The cell runs from the item's left edge over the full icon spacing: left 10 and spacing 120
    // give right 130. A spacing of 0 keeps the item's own bound.
    if (LOWORD(spacing)) rect.right = rect.left + LOWORD(spacing);
    if (HIWORD(spacing)) rect.bottom = rect.top + HIWORD(spacing);
    return rect;
  }
  RECT icon{};
  GetItemRect(index, &icon, LVIR_ICON);
  icon.top += m_topMargin;
  // The thumbnail is centred on the icon area below the margin: an icon from 0 to 120 and a width
  // of 100 give 60 - 50 = 10 to 110. The edge is then added outside it on each side.
  rect.left = (icon.left + icon.right) / 2 - m_thumbWidth / 2;
  rect.top = (icon.top + icon.bottom) / 2 - m_thumbHeight / 2;
  rect.right = rect.left + m_thumbWidth;
  rect.bottom = rect.top + m_thumbHeight;
  ::InflateRect(&rect, ::GetSystemMetrics(SM_CXEDGE), ::GetSystemMetrics(SM_CYEDGE));
  return rect;
}

RECT CImageListCtrl::GetImageRect(const RECT& thumbnail, int imageWidth, int imageHeight) const {
  RECT rect = thumbnail;
  // This mode first takes off the edge that GetThumbnailRect added. Without an image size the
  // whole inner box is returned, and DrawItem places its text there.
  if (m_layoutMode == 1) {
    ::InflateRect(&rect, -::GetSystemMetrics(SM_CXEDGE), -::GetSystemMetrics(SM_CYEDGE));
    if (imageWidth > 0 && imageHeight > 0) KimCalcStretchRect(&rect, imageWidth, imageHeight, 1);
    return rect;
  }
  // The side margin serves as the top margin too: an image 100 wide in a cell of 120 starts 10
  // from the left and 10 from the top.
  const int shift = (thumbnail.right - thumbnail.left - imageWidth) / 2;
  return RECT{thumbnail.left + shift, thumbnail.top + shift, thumbnail.left + shift + imageWidth,
              thumbnail.top + shift + imageHeight};
}

RECT CImageListCtrl::GetCheckBoxRect(const RECT& thumbnail) const {
  // DrawItem and OnCheckClick both take the box from here, so the painted box and the area that
  // reacts to clicks stay the same.
  const int left = thumbnail.left + ::GetSystemMetrics(SM_CXEDGE);
  const int top = thumbnail.top + ::GetSystemMetrics(SM_CYEDGE);
  return RECT{left, top, left + ::GetSystemMetrics(SM_CXMENUCHECK), top + ::GetSystemMetrics(SM_CYMENUCHECK)};
}

BOOL CImageListCtrl::DrawItem(CDC* cdc, int index, UINT state, LPARAM) {
  const HDC dc = cdc->GetSafeHdc();
  RECT bounds{};
  GetItemRect(index, &bounds, LVIR_BOUNDS);
  SImageListItem* record = GetItemRecord(index);
  // Rows out of view return before any image is asked for, so a picture is fetched when its row is
  // first painted in view.
  if (!record || !InClient(m_hWnd, bounds)) return TRUE;
  if (!record->image && record->loadWanted) record->image = GetItemImage(*record);
  RECT thumbnail = GetThumbnailRect(index);
  const HIMAGE image = record->image;
  RECT picture = GetImageRect(thumbnail, image ? KIMWidth(image) : 0, image ? KIMHeight(image) : 0);
  if (m_checkBoxes) {
    // The box is painted first and then cut out of the clip region, as the picture is further
    // down. Later steps thus paint around both, and the last fill covers just what is left,
    // without flicker.
    RECT box = GetCheckBoxRect(thumbnail);
    ::DrawFrameControl(dc, &box, DFC_BUTTON, DFCS_BUTTONCHECK | (record->checked ? DFCS_CHECKED : 0));
    ::ExcludeClipRect(dc, box.left, box.top, box.right, box.bottom);
  }
  const bool selected = (state & CDIS_SELECTED) != 0;
  if (image) {
    HIMAGE shown = image;
    if (selected) {
      // The colours are changed on a copy, because the record's own image is needed unaltered once
      // the row is no longer selected.
      shown = KIMCreateImageFrom(image, 0);
      if (shown) KimAIPBalanceImage(shown, 0.75, 0.75, 0.9, 2.0, 0, 1, 1, 0.0, 0, nullptr, nullptr);
    }
    if (shown) KIMStretchBlt(dc, &picture, shown, &picture, 2, SRCCOPY, 0);
    if (shown && shown != image) KIMDeleteImage(shown);
  } else {
    ::FillRect(dc, &picture, ::GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    ::SetTextColor(dc, ::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    ::SetBkMode(dc, TRANSPARENT);
    wchar_t text[256] = {};
    ::LoadStringW(AfxGetResourceHandle(), record->loadWanted ? kLoadingText : kNoPreviewText, text, 256);
    RECT measured = picture;
    ::DrawTextW(dc, text, -1, &measured, DT_WORDBREAK | DT_CENTER | DT_CALCRECT);
    // DT_VCENTER works for single lines only, so the wrapped text is measured and moved down by
    // half the free height: 40 in a picture of 100 gives 30.
    const int drop = ((picture.bottom - picture.top) - (measured.bottom - measured.top)) / 2;
    RECT placed{picture.left, picture.top + drop, picture.right, picture.bottom};
    ::DrawTextW(dc, text, -1, &placed, DT_WORDBREAK | DT_CENTER);
  }
  ::ExcludeClipRect(dc, picture.left, picture.top, picture.right, picture.bottom);
  ::DrawEdge(dc, &thumbnail, EDGE_ETCHED, BF_RECT | BF_ADJUST);
  ::FillRect(dc, &thumbnail, ::GetSysColorBrush(COLOR_WINDOW));
  ::SelectClipRgn(dc, nullptr);
  // EraseBackground leaves out the label area, so a row without a caption has to blank it here.
  if (record->caption[0] == 0) {
    RECT label{};
    GetItemRect(index, &label, LVIR_LABEL);
    ::FillRect(dc, &label, ::GetSysColorBrush(COLOR_WINDOW));
  }
  return FALSE;
}

void CImageListCtrl::EraseBackground(HDC dc) {
  // Thumbnails and labels are cut out of the erase, as DrawItem repaints them; filling them first
  // would make them flash.
  for (int i = 0; i < GetItemCount(); ++i) {
    const RECT thumbnail = GetThumbnailRect(i);
    RECT label{};
    GetItemRect(i, &label, LVIR_LABEL);
    ::ExcludeClipRect(dc, thumbnail.left, thumbnail.top, thumbnail.right, thumbnail.bottom);
    ::ExcludeClipRect(dc, label.left, label.top, label.right, label.bottom);
  }
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_WINDOW));
  ::SelectClipRgn(dc, nullptr);
}

void CImageListCtrl::SpreadCheck(int index, BOOL checked) {
  const HWND parent = ::GetParent(m_hWnd);
  if (GetItemState(index, LVIS_SELECTED) & LVIS_SELECTED) {
    for (int i = GetNextItem(-1, LVNI_SELECTED); i >= 0; i = GetNextItem(i, LVNI_SELECTED)) {
      SetItemChecked(i, checked);
      // The item that was acted on is left for the end: the parent hears of the others with lParam
      // 0 and of this one last, with 1.
      if (i == index) continue;
      ::SendMessageW(parent, kCheckChangedMessage, static_cast<WPARAM>(i), 0);
      ::SendMessageW(m_hWnd, LVM_REDRAWITEMS, static_cast<WPARAM>(i), i);
    }
  } else {
    // An unselected item becomes the sole selection. Its check state is not stored in this branch,
    // so the caller must have set it already, as OnCheckClick does.
    for (int i = GetNextItem(-1, LVNI_SELECTED); i >= 0; i = GetNextItem(i, LVNI_SELECTED)) {
      SetItemState(i, 0, LVIS_SELECTED);
    }
    SetItemState(index, LVIS_SELECTED, LVIS_SELECTED);
  }
  ::SendMessageW(m_hWnd, LVM_REDRAWITEMS, static_cast<WPARAM>(index), index);
  ::SendMessageW(parent, kCheckChangedMessage, static_cast<WPARAM>(index), 1);
}

bool CImageListCtrl::OnCheckClick(POINT point) {
  if (!m_checkBoxes) return false;
  LVHITTESTINFO hit{};
  hit.pt = point;
  const int index = static_cast<int>(::SendMessageW(m_hWnd, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  SImageListItem* record = GetItemRecord(index);
  if (!record) return false;
  const RECT box = GetCheckBoxRect(GetThumbnailRect(index));
  if (!::PtInRect(&box, point)) return false;
  record->checked = !record->checked;
  SetItemState(index, LVIS_FOCUSED, LVIS_FOCUSED);
  SpreadCheck(index, record->checked);
  // Reporting the click as handled keeps it from the list view, whose own handling could reduce a
  // multiple selection to the clicked item.
  return true;
}

void CImageListCtrl::OnSpace() {
  const int first = GetSelectedIndex();
  SImageListItem* record = GetItemRecord(first);
  if (!record) return;
  // The first selected item decides for the whole selection: if it is checked and the second is
  // not, both end up unchecked.
  SpreadCheck(first, !record->checked);
}

void CImageListCtrl::ShowHeaderTexts() {
  for (const std::wstring& text : TakeHeaderTexts()) ::MessageBoxW(m_hWnd, text.c_str(), L"HTTP", MB_OK);
}

void CImageListCtrl::FreeRecord(SImageListItem* record) {
  if (!record) return;
  if (record->image && !record->imageNotOwned) KIMDeleteImage(record->image);
  delete record;
}

void CImageListCtrl::FreeRecords() {
  for (int i = 0; i < GetItemCount(); ++i) {
    FreeRecord(GetItemRecord(i));
    // The row outlives its record here, so the pointer is zeroed; a later LVN_DELETEITEM for the
    // row then passes null to FreeRecord, which ignores it.
    SetItemData(i, 0);
  }
}

BOOL CImageListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* notify = reinterpret_cast<const NMHDR*>(lParam);
  if (message == WM_NOTIFY && notify && notify->code == LVN_DELETEITEM && notify->hwndFrom == m_hWnd) {
    FreeRecord(reinterpret_cast<SImageListItem*>(reinterpret_cast<const NMLISTVIEW*>(lParam)->lParam));
    if (pResult) *pResult = 0;
    return TRUE;
  }
  return CListCtrlWithCustomDraw::OnChildNotify(message, wParam, lParam, pResult);
}

BOOL CImageListCtrl::PreTranslateMessage(MSG* message) {
  if (message->hwnd == m_hWnd && message->message == WM_KEYDOWN) {
    const bool selectAll = message->wParam == 'A' && (::GetKeyState(VK_CONTROL) & 0x8000);
    if (selectAll || message->wParam == VK_ESCAPE) {
      // Ctrl+A selects every row and Escape deselects them. Returning TRUE stops the key from
      // being dispatched, so Escape does not also act on a surrounding dialog.
      for (int i = 0; i < GetItemCount(); ++i) SetItemState(i, selectAll ? LVIS_SELECTED : 0, LVIS_SELECTED);
      return TRUE;
    }
  }
  return CListCtrlWithCustomDraw::PreTranslateMessage(message);
}

LRESULT CImageListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      EraseBackground(reinterpret_cast<HDC>(wParam));
      if (m_refreshOwed) ::PostMessageW(m_hWnd, kRefreshMessage, 0, 0);
      return TRUE;
    case WM_DESTROY:
      // The rows still exist during WM_DESTROY, so this is the last message at which their records
      // can be reached through the window.
      FreeRecords();
      break;
    case kRefreshMessage:
      StartRefresh();
      return 0;
    case WM_TIMER:
      // Timers with another id belong to the base class and are passed on.
      if (wParam != kRefreshTimer) break;
      StartWorker();
      OnDownloadsFinished();
      return 0;
    case kShowHeadersMessage:
      ShowHeaderTexts();
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // The casts to short keep the sign, since mouse coordinates can be negative: 0xFFFF means
      // -1, not 65535.
      if (OnCheckClick(POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))})) return 0;
      break;
    case WM_KEYDOWN:
      if (wParam == VK_SPACE) OnSpace();
      break;
    default: break;
  }
  return CListCtrlWithCustomDraw::WindowProc(message, wParam, lParam);
}

void EnumFolderImageFiles(IUnknown* folderObject, FolderImageCallback callback, void* user, BOOL includeType1,
                          BOOL includeType2) {
  if (!folderObject || !callback) return;
  kp::ComPtr<IKdaFolder> folder;
  if (FAILED(folderObject->QueryInterface(IID_IKdaFolder, folder.PutVoid())) || !folder) return;
  kp::ComPtr<IKdaFolderEnum> items;
  if (FAILED(folder->EnumItems(KDA_LIST_ITEMS, TRUE, items.Put())) || !items) return;
  items->Reset();
  // Asked once for the whole walk and handed over with each file, so the callback can tell "this
  // file is not selected" from "nothing is selected".
  const BOOL folderHasSelection = folder->CheckSelection(FALSE) == S_OK;
  KDAITEM node = nullptr;
  while (items->Next(&node) == S_OK && node) {
    kp::ComPtr<IKdaItem> item;
    // An item that fails here or at a later test is skipped and the walk goes on; it ends when
    // Next gives no further node.
    if (FAILED(folder->GetItem(node, item.Put(), kFolderItemObject)) || !item) continue;
    uint32_t flags = 0;
    if (FAILED(item->TestFlags(KDA_ITEM_ANSWERS_FLAGS, &flags)) || !(flags & KDA_ITEM_ANSWERS_FLAGS)) continue;
    int32_t imageType = 0;
    if (FAILED(item->GetImageInfo(&imageType, nullptr, nullptr, nullptr, nullptr))) continue;
    if (!(imageType == kImageTypeOne && includeType1) && !(imageType == kImageTypeTwo && includeType2)) continue;
    wchar_t path[260] = {};
    if (FAILED(item->GetFilePath(path, 260)) || path[0] == 0) continue;
    callback(user, path, folder->IsItemSelected(node) == S_OK, folderHasSelection);
  }
}

void AddFolderItem(void* list, const wchar_t* path, BOOL selected, BOOL folderHasSelection) {
  const wchar_t* slash = FindLastSlash(path);
  const wchar_t* caption = slash ? slash + 1 : path;
  // With no selection in the folder, every file arrives checked; with one, just the selected files
  // do.
  static_cast<CImageListCtrl*>(list)->AddFile(caption, path, folderHasSelection ? selected : TRUE, nullptr, TRUE);
}
