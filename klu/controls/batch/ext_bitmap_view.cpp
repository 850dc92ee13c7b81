// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/batch/ext_bitmap_view.h"

#include <algorithm>
#include <iterator>

#include "kba/file_previews.h"
#include "kba/folder_items.h"
#include "kba/kim_drawing.h"
#include "kba/kim_info.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/utils/app_media_context.h"
#include "klu/utils/image_drawing.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/afx/afxapp.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/keys.h"
#include "platform/ui/styles.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"
#include "platform/win/resource.h"

namespace {

constexpr int kPreviewWidth = 80;
constexpr int kPreviewHeight = 60;
constexpr int32_t kThumbnailLoad = 2;

template <typename Item>
Item* At(std::list<Item>& items, int index) {
  if (index < 0 || index >= static_cast<int>(items.size())) return nullptr;
  return &*std::next(items.begin(), index);
}

// Calls `visit` on items first to end - 1 of the list, walking it once.
template <typename Item, typename Visit>
void ForEachIn(std::list<Item>& items, int first, int end, Visit visit) {
  const int size = static_cast<int>(items.size());
  first = std::max(first, 0);
  end = std::min(end, size);
  if (first >= end) return;
  auto it = std::next(items.begin(), first);
  for (int i = first; i < end; ++i, ++it) visit(*it);
}

void FreePreview(HIMAGE& preview) {
  if (preview) KIMDeleteImage(preview);
  preview = 0;
}

void CancelRequest(KdaOperation*& request) {
  if (request) KdaNotifyCancelOperation(request);
  request = nullptr;
}

// Frees the item's preview (a media item's only when it owns it) and cancels its pending request.
void ReleasePreview(CExtBitmapView::FileItem& file) {
  FreePreview(file.preview);
  CancelRequest(file.pendingRequest);
}

void ReleasePreview(CExtBitmapView::MediaItem& media) {
  if (media.previewOwned) FreePreview(media.preview);
  media.preview = 0;
  media.previewOwned = FALSE;
  CancelRequest(media.pendingRequest);
}

void Outline(HDC dc, const RECT& item, int outside, COLORREF colour) {
  RECT r = item;
  InflateRect(&r, outside, outside);
  const HBRUSH brush = CreateSolidBrush(colour);
  FrameRect(dc, &r, brush);
  DeleteObject(brush);
}

}  // namespace

CExtBitmapView::CExtBitmapView() : CExtBitmapView(kBatchVariant) {}

CExtBitmapView::CExtBitmapView(const Variant& variant) : mediaContext(GetAppMediaContext()), variant(variant) {
  itemWidth = kPreviewWidth;
  itemHeight = kPreviewHeight;
  hSpacing = variant.spacing;
  vSpacing = variant.spacing;
  itemToolTips = variant.itemToolTips;
}

CExtBitmapView::~CExtBitmapView() {
  for (FileItem& item : files) ReleasePreview(item);
  for (MediaItem& item : mediaItems) {
    ReleasePreview(item);
    if (item.item) item.item->Release();
  }
  if (notify) KdaNotifyClose(notify);
}

void CExtBitmapView::SetFiles(const void* /*ignored*/, const wchar_t* const* paths, const wchar_t* const* texts,
                              int count) {
  for (int i = 0; i < count; ++i) {
    FileItem item;
    item.path = paths[i];
    item.text = texts ? texts[i] : L"";
    files.push_back(item);
  }
  itemCount = GetItemCount();
  current = 0;
  RecalcLayout();
}

HRESULT CExtBitmapView::SetItems(tagKdaContext* context, IKdaItem* const* items, int count) {
  if (count > 0 && !items) return E_POINTER;
  for (int i = 0; i < count; ++i) {
    if (!items[i]) return E_POINTER;
  }
  mediaContext = context;
  background = !variant.backgroundOnAppThread || (context && AfxGetApp() && AfxGetThread() == AfxGetApp());
  for (int i = 0; i < count; ++i) {
    MediaItem entry;
    entry.item = items[i];
    entry.item->AddRef();
    wchar_t name[260] = {};
    if (variant.displayNames) {
      entry.item->GetDisplayName(name, 260);
    } else {
      entry.item->GetFilePath(name, 260);
    }
    entry.path = name;
    mediaItems.push_back(entry);
  }
  itemCount = GetItemCount();
  current = variant.firstCurrent ? 0 : -1;
  RecalcLayout();
  return S_OK;
}

CExtBitmapView::FileItem* CExtBitmapView::GetFileItem(int index, FileItem* out) {
  FileItem* item = At(files, index);
  if (item && out) *out = *item;
  return item;
}

CExtBitmapView::MediaItem* CExtBitmapView::GetMediaItem(int index, MediaItem* out) {
  MediaItem* item = At(mediaItems, index);
  if (item && out) *out = *item;
  return item;
}

void CExtBitmapView::Announce(int index) {
  if (FileItem* file = At(files, index)) {
    if (CWnd* parent = GetParent())
      parent->SendMessage(kBitmapViewMessage, kBitmapViewFileCurrent, reinterpret_cast<LPARAM>(file));
  } else if (MediaItem* media = At(mediaItems, index)) {
    if (owner) owner->SendMessage(kBitmapViewMessage, kBitmapViewMediaCurrent, reinterpret_cast<LPARAM>(media));
  }
}

BOOL CExtBitmapView::OwnerRefuses() {
  return askBeforeChange && owner && owner->SendMessage(kBitmapViewMessage, kBitmapViewMayChange, 0) != variant.consent;
}

BOOL CExtBitmapView::SelectItem(int index, BOOL silent) {
  if (index < 0 || index >= GetItemCount()) return FALSE;
  if (index == current) return TRUE;
  if (!silent) Announce(index);
  current = index;
  RepaintNow();
  if (index == 0 && !mediaItems.empty()) PrepareItems(0, 1);
  return TRUE;
}

void CExtBitmapView::RemoveCurrentItem(BOOL silent) {
  if (current < 0 || OwnerRefuses()) return;
  if (FileItem* file = At(files, current)) {
    ReleasePreview(*file);
    files.erase(std::next(files.begin(), current));
  } else if (MediaItem* media = At(mediaItems, current)) {
    ReleasePreview(*media);
    if (media->item) media->item->Release();
    mediaItems.erase(std::next(mediaItems.begin(), current));
  }
  itemCount = GetItemCount();
  current = itemCount > 0 ? std::min(current, itemCount - 1) : -1;
  if (itemCount > 0 && !silent) Announce(current);
  RebuildToolTips();
  RecalcLayout();
  RepaintNow();
}

RECT CExtBitmapView::FitPreview(const RECT& box, int width, int height) {
  const int bw = box.right - box.left, bh = box.bottom - box.top;
  const double pw = width, ph = height;
  int w = bw, h = bh;
  if (pw / ph > static_cast<double>(bw) / bh) {
    h = static_cast<int>(bw / (pw / ph) + 0.5);
  } else {
    w = static_cast<int>(bh / (ph / pw) + 0.5);
  }
  const int mx = static_cast<int>((bw - w) * 0.5f + 0.5f);
  const int my = static_cast<int>((bh - h) * 0.5f + 0.5f);
  return RECT{box.left + mx, box.top + my, box.right - mx, box.bottom - my};
}

void CExtBitmapView::RequestPreview(int index) {
  if (!mediaContext) return;
  if (!notify) notify = KdaNotifyCreateFromCallback(mediaContext, &CExtBitmapView::OnPreviewEvent, this);
  if (!notify) return;
  if (FileItem* file = At(files, index)) {
    if (file->preview || file->pendingRequest || !file->previewExpected) return;
    file->pendingRequest = KdaGetFilePreviewAsyncW(mediaContext, file->path.GetString(), notify);
    if (!file->pendingRequest) file->previewExpected = FALSE;
  } else if (MediaItem* media = At(mediaItems, index)) {
    if (media->preview || media->pendingRequest || !media->previewExpected) return;
    tagKdaContext* context = GetAppMediaContext();
    KdaOperation* operation = nullptr;
    if (media->item->RequestImage(context ? context : mediaContext, kThumbnailLoad, notify, &operation) != S_OK ||
        !operation)
      media->previewExpected = FALSE;
    media->pendingRequest = operation;
  }
}

void CExtBitmapView::LoadPreview(int index) {
  MediaItem* media = At(mediaItems, index);
  if (!media || media->preview || media->pendingRequest || !media->previewExpected) return;
  KdaLoadedImage loaded{};
  const bool made = media->item->LoadImage(mediaContext, kThumbnailLoad, &loaded) == S_OK &&
                    loaded.kind == KDA_LOADED_IMAGE && loaded.object;
  media->preview = made ? MediaPreview(reinterpret_cast<HIMAGE>(loaded.object)) : 0;
  media->previewOwned = made;
  media->previewExpected = made;
  if (index == current && owner)
    owner->PostMessage(kBitmapViewMessage, kBitmapViewPreviewArrived, reinterpret_cast<LPARAM>(media));
}

HIMAGE CExtBitmapView::MediaPreview(HIMAGE image) const {
  if (!variant.composeTransparent) return image;
  const HIMAGE copy = CreateTransparentDisplayCopy(image, 0xFFFFFF);
  if (!copy) return image;
  KIMDeleteImage(image);
  return copy;
}

void CExtBitmapView::PrepareItems(int first, int end) {
  for (int i = first; i < end; ++i) {
    if (At(files, i) && !loadPreviews) continue;
    if (At(mediaItems, i) && !background) {
      LoadPreview(i);
    } else {
      RequestPreview(i);
    }
  }
  if (!background && files.empty()) return;
  dispatching = TRUE;
  KdaCheckForPreviewEvents(0);
  dispatching = FALSE;
}

void CExtBitmapView::DrawCaption(HDC dc, const RECT& box, BOOL expected) {
  wchar_t text[256] = {};
  ::LoadStringW(AfxGetResourceHandle(), expected ? variant.loadingText : variant.noPreviewText, text, 256);
  const HGDIOBJ font = SelectObject(dc, theThemeManager.GetDialogFont());
  const int mode = SetBkMode(dc, TRANSPARENT);
  const COLORREF colour = SetTextColor(dc, GetSysColor(expected ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
  RECT clip{box.left + 1, box.top, box.right - 1, box.bottom};
  DrawTextW(dc, text, -1, &clip, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
  SetTextColor(dc, colour);
  SetBkMode(dc, mode);
  SelectObject(dc, font);
}

void CExtBitmapView::DrawItem(HDC dc, int index, BOOL selected, BOOL removeMark) {
  if (dispatching) return;
  const RECT box = GetItemRect(index);
  if (selected) {
    Outline(dc, box, 2, GetSysColor(COLOR_HIGHLIGHT));
    Outline(dc, box, 3, GetSysColor(COLOR_HIGHLIGHT));
    if (::GetFocus() == m_hWnd) {
      RECT focus = box;
      InflateRect(&focus, 4, 4);
      DrawFocusRect(dc, &focus);
    }
  } else if (removeMark) {
    for (int outside = 2; outside <= 4; ++outside) Outline(dc, box, outside, GetSysColor(COLOR_WINDOW));
    return;
  }
  ::FillRect(dc, &box, GetSysColorBrush(COLOR_WINDOW));
  RequestPreview(index);
  HIMAGE preview = 0;
  BOOL expected = TRUE;
  if (FileItem* file = At(files, index)) {
    preview = file->preview;
    expected = file->previewExpected;
  } else if (MediaItem* media = At(mediaItems, index)) {
    preview = media->preview;
    expected = media->previewExpected;
  }
  if (preview && KIMWidth(preview) > 0 && KIMHeight(preview) > 0) {
    RECT drawn = FitPreview(box, KIMWidth(preview), KIMHeight(preview));
    KIMBitBlt(dc, &drawn, preview, nullptr, KIM_DRAW_WHOLE, SRCCOPY, 1);
    return;
  }
  DrawCaption(dc, box, expected);
}

void CExtBitmapView::ReleaseItems(int first, int end) {
  ForEachIn(files, first, end, [](FileItem& file) { ReleasePreview(file); });
  ForEachIn(mediaItems, std::max(first, static_cast<int>(files.size())), end,
            [](MediaItem& media) { ReleasePreview(media); });
}

CString CExtBitmapView::GetItemText(int index) {
  std::wstring path;
  if (FileItem* file = At(files, index)) path = file->path.GetString();
  if (MediaItem* media = At(mediaItems, index)) path = media->path;
  const size_t slash = path.find_last_of(L"\\/");
  return CString(slash == std::wstring::npos ? path.c_str() : path.c_str() + slash + 1);
}

HRESULT CExtBitmapView::OnPreviewEvent(void* user, tagKdaContext* /*context*/, int32_t code, KdaOperation* operation,
                                       void* data) {
  if (code != KDA_EVENT_THUMBNAIL) return S_OK;
  static_cast<CExtBitmapView*>(user)->StorePreview(operation, reinterpret_cast<HIMAGE>(data));
  return S_OK;
}

void CExtBitmapView::StorePreview(KdaOperation* operation, HIMAGE image) {
  int index = 0;
  for (FileItem& file : files) {
    if (file.pendingRequest == operation) {
      FreePreview(file.preview);
      file.preview = image;
      file.previewExpected = image ? TRUE : FALSE;
      file.pendingRequest = nullptr;
      RedrawItem(index, FALSE, FALSE);
      return;
    }
    ++index;
  }
  for (MediaItem& media : mediaItems) {
    if (media.pendingRequest == operation) {
      if (media.previewOwned) FreePreview(media.preview);
      media.preview = image ? MediaPreview(image) : 0;
      media.previewOwned = TRUE;
      media.pendingRequest = nullptr;
      media.previewExpected = image ? TRUE : FALSE;
      RedrawItem(index, FALSE, FALSE);
      if (index == current && owner)
        owner->PostMessage(kBitmapViewMessage, kBitmapViewPreviewArrived, reinterpret_cast<LPARAM>(&media));
      return;
    }
    ++index;
  }
  if (image) KIMDeleteImage(image);
}

void CExtBitmapView::OnKeyDown(UINT key, MSG* msg, BOOL* consumed) {
  const int last = GetItemCount() - 1;
  int target = current;
  switch (key) {
    case VK_PRIOR: target = std::max(current - page, 0); break;
    case VK_NEXT: target = std::min(current + page, last); break;
    case VK_HOME: target = 0; break;
    case VK_END: target = last; break;
    case VK_LEFT:
    case VK_UP: target = current > 0 ? current - 1 : current; break;
    case VK_RIGHT:
    case VK_DOWN: target = current < last ? current + 1 : current; break;
    default: break;
  }
  *consumed = key != VK_ESCAPE && key != VK_RETURN;
  if (target == current) return;
  if (OwnerRefuses()) {
    *consumed = CExtListView::PreTranslateMessage(msg);
    return;
  }
  const int old = current;
  current = target;
  const int lastUsable = std::min(firstVisible + (page + 1) * columns, itemCount) - 1;
  if (target < firstVisible || target >= lastUsable) {
    OnVScroll(SB_THUMBTRACK, target / columns);
    OnVScroll(SB_ENDSCROLL, 0);
    RepaintNow();
  } else {
    RedrawItem(old, FALSE, TRUE);
    RedrawItem(target, TRUE, FALSE);
  }
  Announce(target);
  SetFocus();
}

BOOL CExtBitmapView::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && msg->hwnd == m_hWnd && GetItemCount() > 1) {
    BOOL consumed = FALSE;
    OnKeyDown(static_cast<UINT>(msg->wParam), msg, &consumed);
    if (consumed) return TRUE;
  }
  return CExtListView::PreTranslateMessage(msg);
}

void CExtBitmapView::OnLButtonDown(WPARAM wParam, LPARAM lParam) {
  SetFocus();
  const int hit = HitTest(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
  if (hit < 0 || hit == current) {
    CExtListView::WindowProc(WM_LBUTTONDOWN, wParam, lParam);
    return;
  }
  if (OwnerRefuses()) return;
  CExtListView::WindowProc(WM_LBUTTONDOWN, wParam, lParam);
  if (askBeforeChange && variant.deferredClick) deferred = hit;
  Announce(hit);
}

LRESULT CExtBitmapView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN:
      OnLButtonDown(wParam, lParam);
      return 0;
    case WM_MOUSEWHEEL:
      OnVScroll(static_cast<short>(HIWORD(wParam)) <= 0 ? SB_LINEDOWN : SB_LINEUP, 0);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      const LRESULT result = CExtListView::WindowProc(message, wParam, lParam);
      RedrawItem(current, FALSE, TRUE);
      RedrawItem(current, TRUE, FALSE);
      return result;
    }
    case kBitmapViewMessage:
      if (wParam == kBitmapViewApplyDeferred) {
        const int index = deferred;
        deferred = -1;
        SelectItem(index, FALSE);
        return 0;
      }
      break;
    default:
      break;
  }
  return CExtListView::WindowProc(message, wParam, lParam);
}
