// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/viewer/preview_wnd.h"

#include "klu/controls/theme/theme_manager.h"
#include "klu/gps/show_gps_dialog.h"
#include "klu/shell/options/options_record.h"
#include "klu/utils/control_window.h"
#include "klu/utils/wait_cursor.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace {

// Options whose change leaves the cached decoding out of date.
constexpr uint32_t kReloadingOptions = OC_USE_ICM | OC_RAW | OC_ROTATION | OC_INFO_SOURCE | OC_LARGE_PREVIEW;
// Options that only change how the held image is drawn.
constexpr uint32_t kRepaintingOptions = OC_PROFILES | OC_BLOWOUTS;

// A missing item, a failed call and an item without an icon index of its own all end as -1. The
// other three values are fetched only because the call delivers them together.
int IconIndex(IKdaItem* item) {
  int32_t icon = -1, openIcon = 0, overlay = 0, overlayIndex = 0;
  if (!item || FAILED(item->GetIconInfo(&icon, &openIcon, &overlay, &overlayIndex))) return -1;
  return icon;
}

// The rectangle holds edges, which become a position and a size here. The child keeps its z-order
// and takes no activation.
void MoveChild(CWnd& child, const RECT& rect, UINT flags) {
  ::SetWindowPos(child.m_hWnd, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOACTIVATE | SWP_NOZORDER | flags);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Rendering base.

CKluPreviewRenderingBase::CKluPreviewRenderingBase() {
  mediaBar.owner = this;
  previewCustomize.owner = this;
  previewCtrl.SetCustomize(&previewCustomize);
}

// The window is closed while the control and the bar are still alive. The control is then
// detached, so that it asks nothing more of an owner being destroyed.
CKluPreviewRenderingBase::~CKluPreviewRenderingBase() {
  if (m_hWnd) DestroyWindow();
  previewCtrl.SetCustomize(nullptr);
}

BOOL CKluPreviewRenderingBase::Create(const wchar_t* className, DWORD style, const RECT& rect, CWnd* parent,
                                      UINT id) {
  // PreCreateWindow sees only the style filled in, and only the style is read back; changes an
  // override makes to other fields have no effect.
  CREATESTRUCTW cs{};
  cs.style = style;
  PreCreateWindow(cs);
  return CreateControlWindow(*this, className, CS_DBLCLKS, cs.style, rect, parent, id);
}

BOOL CKluPreviewRenderingBase::Attach(tagKdaContext* context, CKluCoordinator* coordinatorToUse) {
  mediaContext = context;
  coordinator = coordinatorToUse;
  return TRUE;
}

BOOL CKluPreviewRenderingBase::MediaBarApplies() { return mediaBar.CanShow(GetCurrentEntry()); }

void CKluPreviewRenderingBase::ShowGpsPosition() {
  const Entry* entry = GetCurrentEntry();
  if (!entry || !entry->item) return;
  // The item stays with the dialog should the entry change meanwhile.
  const kp::ComPtr<IKdaItem> item(entry->item.Get());
  CShowGPSDlg dialog(this);
  {
    // The inner block ends the wait cursor before the dialog starts to run.
    const WaitCursor wait;
    IKdaItem* items[] = {item.Get()};
    dialog.SetItems(mediaContext, items, 1);
  }
  dialog.DoModal();
}

void CKluPreviewRenderingBase::AdjustRect(RECT* rect) {
  if (MediaBarApplies()) rect->bottom -= kMediaBarHeight;
}

void CKluPreviewRenderingBase::PlaceChildren(const RECT& rect, BOOL redraw) {
  // The bar starts where the picture ends. With a client height of 400 and a bar that applies,
  // AdjustRect leaves 400 less the bar's height and the bar ends at 400. When it does not apply,
  // the bar lies just below the client area, out of sight.
  if (mediaBar.m_hWnd) {
    MoveChild(mediaBar, RECT{rect.left, rect.bottom, rect.right, rect.bottom + kMediaBarHeight}, 0);
  }
  if (previewCtrl.m_hWnd) MoveChild(previewCtrl, rect, redraw ? 0 : SWP_NOREDRAW);
}

void CKluPreviewRenderingBase::RecalcLayout(BOOL redraw) {
  RECT rect{};
  ::GetClientRect(m_hWnd, &rect);
  // The call is virtual, so a subclass with further bars can take off their bands before the
  // children are placed.
  AdjustRect(&rect);
  PlaceChildren(rect, redraw);
}

int CKluPreviewRenderingBase::ShowBars() {
  // A nonzero suppression value is returned before anything is shown. Otherwise the answer is 0,
  // whether or not the media bar applied.
  if (const int hidden = previewCtrl.GetBarsHidden()) return hidden;
  if (MediaBarApplies()) ::ShowWindow(mediaBar.m_hWnd, SW_SHOW);
  return 0;
}

void CKluPreviewRenderingBase::HideBars() {
  if (mediaBar.m_hWnd) ::ShowWindow(mediaBar.m_hWnd, SW_HIDE);
}

void CKluPreviewRenderingBase::OnImageReady(Entry* entry) {
  if (!entry) return;
  // The bars are shown only when the control reports success, but the layout is redone either way,
  // because the new entry decides whether the bar takes its band.
  if (previewCtrl.SetImage(&entry->record, IconIndex(entry->item.Get()), entry->replaced)) ShowBars();
  RecalcLayout(TRUE);
}

void CKluPreviewRenderingBase::OnClear(BOOL redraw) {
  previewCtrl.Clear(TRUE, redraw);
  // The control is cleared even without a window; hiding the bars and laying out need one.
  if (!m_hWnd) return;
  HideBars();
  RecalcLayout(redraw);
}

COLORREF CKluPreviewRenderingBase::GetBackgroundColor(int kind, BOOL themed) {
  if (kind == KDA_LOADED_VECTOR) return kDocumentBackground;
  if (kind == KDA_LOADED_VIDEO) return kVideoBackground;
  return theThemeManager.GetColorScheme(themed)->clrWindow;
}

BOOL CKluPreviewRenderingBase::PreCreateWindow(CREATESTRUCTW& cs) {
  // Clipping the children keeps this window's own painting off the control and the bar.
  cs.style = (cs.style & ~WS_BORDER) | WS_CHILD | WS_CLIPCHILDREN;
  return CWnd::PreCreateWindow(cs);
}

BOOL CKluPreviewRenderingBase::OnCreate() {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  if (!previewCtrl.Create(this, client, 0)) return FALSE;
  const RECT band{client.left, client.bottom - kMediaBarHeight, client.right, client.bottom};
  // Without WS_VISIBLE the bar starts hidden until ShowBars finds that it applies. A failure here
  // makes WM_CREATE answer -1, which ends the creation of the window.
  return mediaBar.Create(nullptr, nullptr, WS_CHILD | WS_CLIPCHILDREN, band, this, 0);
}

void CKluPreviewRenderingBase::OnDestroy() {
  // The control lets go of its image first, while both child windows still exist.
  OnClear(FALSE);
  if (mediaBar.m_hWnd) mediaBar.DestroyWindow();
  if (previewCtrl.m_hWnd) previewCtrl.DestroyWindow();
}

void CKluPreviewRenderingBase::OnOptionsChanged() {
  // Without a coordinator nothing counts as changed. The two groups are tested separately, so one
  // change can cause both a repaint and a reload.
  const uint32_t changed = coordinator ? coordinator->ChangeMask : 0;
  if (changed & kRepaintingOptions) ::InvalidateRect(m_hWnd, nullptr, TRUE);
  if (changed & kReloadingOptions) Reload();
}

void CKluPreviewRenderingBase::OnMiddleButton(UINT message, WPARAM wParam, LPARAM lParam) {
  if (middleButtonTarget) {
    // The coordinates are read as signed values, since a captured mouse may be left of or above
    // the window, and are converted to the target's client area.
    POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ::MapWindowPoints(m_hWnd, middleButtonTarget->m_hWnd, &point, 1);
    ::SendMessageW(middleButtonTarget->m_hWnd, message, wParam, MAKELPARAM(point.x, point.y));
    return;
  }
  const BOOL noTool = previewCtrl.GetActiveTool() == 0;
  if (message == WM_MBUTTONDOWN) {
    ::SetCapture(m_hWnd);
    if (noTool) previewCtrl.ToggleExposureWarning();
    middleButtonCaptured = 1;
  } else if (middleButtonCaptured) {
    ::ReleaseCapture();
    if (noTool) previewCtrl.ToggleExposureWarning();
    middleButtonCaptured = 0;
  }
}

LRESULT CKluPreviewRenderingBase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      // The base class may refuse the creation; the children are made only after it has agreed.
      if (result == -1) return result;
      return OnCreate() ? 0 : -1;
    }
    case WM_DESTROY:
      OnDestroy();
      break;
    case WM_SIZE: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      // The children are placed after the base class has handled the new size.
      RecalcLayout(TRUE);
      return result;
    }
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
      OnMiddleButton(message, wParam, lParam);
      break;
    case WM_KLU_OPTIONSCHANGED:
      OnOptionsChanged();
      return 0;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CKluPreviewRenderingBase::PreviewCustomize::IsLoading() {
  Entry* entry = owner ? owner->GetCurrentEntry() : nullptr;
  return entry && entry->pending;
}

BOOL CKluPreviewRenderingBase::PreviewCustomize::HasProvisionalImage() {
  Entry* entry = owner ? owner->GetCurrentEntry() : nullptr;
  // Both hold when a request runs for an entry that already has an image, as when the full
  // resolution is being fetched for a smaller picture.
  return entry && entry->pending && entry->image;
}

// The media bar learns the position as the media layer's playing reaches the control.
void CKluPreviewRenderingBase::PreviewCustomize::OnPositionChanged() {
  if (!owner) return;
  float position = 0, duration = 0;
  // The bar is updated only when both values are known; the owner's own hook runs in either case.
  if (owner->previewCtrl.GetDuration(&duration) && owner->previewCtrl.GetPosition(&position)) {
    owner->mediaBar.SetPosition(position, duration);
  }
  owner->OnPositionChanged();
}

void CKluPreviewRenderingBase::PreviewCustomize::OnPlayStateChanged() {
  if (owner) owner->mediaBar.SetPlayState(owner->previewCtrl.GetPlayState());
}

// ---------------------------------------------------------------------------------------------
// Preview base.

CKluPreviewBase::CKluPreviewBase() { cacheCustomize.owner = this; }

// This asks the subclass for its cache through a pure virtual function, so it can't run from the
// constructor; Attach does it once the object is complete.
BOOL CKluPreviewBase::Register() {
  CKluPreviewImageCache* cache = GetImageCache();
  cacheRegistration = cache ? cache->AddCustomize(&cacheCustomize) : nullptr;
  return cacheRegistration != nullptr;
}

BOOL CKluPreviewBase::Attach(tagKdaContext* context, CKluCoordinator* coordinatorToUse) {
  CKluPreviewRenderingBase::Attach(context, coordinatorToUse);
  return Register();
}

CKluPreviewImageCache::Entry* CKluPreviewBase::GetCurrentEntry() {
  CKluPreviewImageCache* cache = GetImageCache();
  return cache ? cache->GetCurrent() : nullptr;
}

void CKluPreviewBase::Reload() {
  CKluPreviewImageCache* cache = GetImageCache();
  if (!cache) return;
  Entry* entry = cache->GetCurrent();
  // The path is held here because clearing the entries may release theirs. Deselecting comes
  // first, so that the entry just shown is not spared as the current one and the request decodes
  // the file anew. Without a current entry the cache is only emptied.
  kp::ComPtr<IKluPath> path = entry ? entry->path : kp::ComPtr<IKluPath>();
  cache->Deselect(0, 0);
  cache->FreeAllButCurrent();
  if (path) cache->Request(path.Get(), 0);
}

void CKluPreviewBase::OnDestroy() {
  // Unregistering first keeps the cache from calling a window that is being taken down. A subclass
  // must close its window in its own destructor: from the rendering base's destructor this
  // override is no longer reached and the registration would remain.
  if (cacheRegistration) {
    GetImageCache()->RemoveCustomize(cacheRegistration);
    cacheRegistration = nullptr;
  }
  CKluPreviewRenderingBase::OnDestroy();
}

// These forwarders use the cache without a test, so GetImageCache must give one before they are
// called; Reload and GetCurrentEntry accept null.
void CKluPreviewBase::RequestFile(const wchar_t* path) { GetImageCache()->RequestFile(path); }
void CKluPreviewBase::RequestPath(IKluPath* path, int flags) { GetImageCache()->Request(path, flags); }
void CKluPreviewBase::PrefetchPath(IKluPath* path, int flags) { GetImageCache()->Prefetch(path, flags); }
void CKluPreviewBase::WaitForCurrent() { GetImageCache()->WaitForCurrent(); }
void CKluPreviewBase::Deselect() { GetImageCache()->Deselect(0, 0); }
void CKluPreviewBase::FreeOthers() { GetImageCache()->FreeAllButCurrent(); }
void CKluPreviewBase::SetRequestKind(int kind) { GetImageCache()->SetRequestKind(kind); }
void CKluPreviewBase::SetResizeQuality(int quality) { GetImageCache()->SetResizeQuality(quality); }

// ---------------------------------------------------------------------------------------------
// Independent preview.

BOOL CKluIndependentPreview::Init(tagKdaContext* context, CKluCoordinator* coordinatorToUse, BOOL listen) {
  // The cache is made before Attach registers the window with it. If it cannot be made, nothing is
  // attached.
  if (!imageCache.Init(context, coordinatorToUse, kCacheEntries, listen)) return FALSE;
  return Attach(context, coordinatorToUse);
}
