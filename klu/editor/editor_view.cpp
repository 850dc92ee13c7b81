// SPDX-License-Identifier: GPL-3.0-or-later
// The view's life: what it builds when it is made, the settings it reads and writes, its
// window's creation and destruction, painting, keys, timers and the engine's notifications.
#include "klu/editor/editor_view.h"

#include "kba/kim_loading.h"
#include "kba/registry.h"
#include "klu/controls/ext_color_button.h"
#include "klu/controls/themed/theme_scrollbar_install.h"
#include "klu/editor/editor_command_ids.h"
#include "klu/editor/tool_option_bars.h"
#include "klu/filters/filter_dialog.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/control_window.h"
#include "klu/utils/language_cursor.h"
#include "klu/utils/wintab_context.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/region.h"
#include "platform/ui/dialog.h"
#include "platform/ui/cursor.h"
#include "platform/ui/keys.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace {

constexpr char kRebarKey[] = "Rebars\\EditorRebar";
constexpr wchar_t kEditorPreferences[] = L"Preferences\\Editor";
constexpr wchar_t kPreferences[] = L"Preferences";
constexpr UINT kPickCursor = 20247;
constexpr int kLayerOpacityControl = 10220;
constexpr int kLayerBlendModeControl = 10210;

// Without a coordinator the answer is true, so the outline animates by default.
bool AnimateSelectionOption() {
  const CKluCoordinator* options = GetCoordinator();
  return options == nullptr || options->GetEditorAnimateSelection();
}

}  // namespace

// The selection's animated outline over the image.
class CKluEditorView::IroSelection : public IroBase {
 public:
  explicit IroSelection(CKluEditorView* view) : IroBase(&view->renderer_, kIroAnimated | kIroTilesOnly), view_(view) {}

  // S_FALSE means nothing was drawn: no open document, an empty selection, or a current tool that
  // does not use the selection. Both ordinary paints and the animation timer can lead here.
  HRESULT Draw(IrDrawContext* context, const RECT*, int) override {
    CKluImageDocument& document = *view_->document_;
    if (!document.IsOpen() || !IsSelectionNonEmpty(document.Engine())) return S_FALSE;
    if (view_->tool_ == nullptr || !view_->tool_->UsesSelection()) return S_FALSE;
    // animationTick_ is true only while OnTimer runs the renderer's tick, so an ordinary repaint
    // draws the outline with animate false and does not count as an animation step.
    const bool animate = view_->animationSuspend_ == 0 && AnimateSelectionOption() && (Flags() & kIroAnimated) &&
                         view_->animationTick_;
    return view_->DrawOutline(context, animate);
  }

 private:
  CKluEditorView* view_;
};

// The focus points of the camera over the image shown.
class CKluEditorView::IroFocusPoint : public IroBase {
 public:
  explicit IroFocusPoint(CKluEditorView* view) : IroBase(&view->renderer_, 0), view_(view) {}
  HRESULT Draw(IrDrawContext* context, const RECT*, int) override {
    const RECT client = view_->ClientRect();
    // With no document open the image rectangle is all zeros, and DrawFocusPoints is still called
    // with it.
    const RECT image = view_->document_->IsOpen() ? view_->GetImageRectInclusive(view_->DocumentSize(), &client) : RECT{};
    view_->DrawFocusPoints(context, image);
    return S_OK;
  }

 private:
  CKluEditorView* view_;
};

// The overlay is attached to the renderer while the command is on.
void CKluEditorView::OnFocusPointsCommand(UINT) {
  // The same overlay object is attached and detached on every toggle; the constructor makes it and
  // the destructor releases it.
  focusPointsShown_ = !focusPointsShown_;
  if (focusPointsShown_) renderer_.AddOverlay(focusOverlay_, false);
  else renderer_.RemoveOverlay(focusOverlay_, false);
}

// No window exists yet, so this sets up just what can live without one. BuildTools must come
// before LoadSettings, which sets a mode on one of the tools, and the settings must be in place
// before OnCreate reads histogramVisible_.
CKluEditorView::CKluEditorView(CKluEditorReBar* optionBar, CWnd* toolBarHost, CWnd* statusBar, CWnd* progress)
    : optionBar_(optionBar), toolBarHost_(toolBarHost), statusBar_(statusBar), progress_(progress) {
  document_ = std::make_unique<CKluImageDocument>(this);
  outlineMask_.Init();
  selectionOverlay_ = new IroSelection(this);
  renderer_.AddOverlay(selectionOverlay_, true);
  focusOverlay_ = new IroFocusPoint(this);
  startTool_ = KbaLoadRegInt(kRebarKey, "EditorTool", 1, 0, 0, 0);
  BuildTools();
  LoadSettings();
}

// The window must go first, while this object is still a full CKluEditorView: WM_DESTROY then
// still reaches this class's WindowProc and so OnDestroy. That also lets CloseDocumentSteps copy
// the current tool into startTool_ before SaveSettings writes it.
CKluEditorView::~CKluEditorView() {
  if (m_hWnd != nullptr) DestroyWindow();
  ReleaseOverlay(selectionOverlay_);
  ReleaseOverlay(focusOverlay_);
  SaveSettings();
  document_->Close();
  CloseDocumentSteps();
  outlineMask_.Free();
}

void CKluEditorView::BuildTools() {
  // The position in this table is the tool id, so the order must match the kTool values: entry 3
  // is cropTool_ for kToolCrop and entry 20 is magneticTool_ for kToolMagneticLasso. Entry 0
  // stands for kToolNone and is null. The size is kToolCount + 1, and toolsById_ needs room for
  // all 28 entries.
  CKluEditorTool* byId[28] = {nullptr,          &zoomTool_,          &panTool_,         &cropTool_,
                              &rotateTool_,     &colinearityTool_,   &rerTool_,         &cloneTool_,
                              &smoothTool_,     &perspectiveTool_,   &lassoTool_,       &wandTool_,
                              &rectTool_,       &polygonalTool_,     &solidBrushTool_,  &fillTool_,
                              &pasteImageTool_, &pasteTextTool_,     &gradualFilterTool_, &effectBrushTool_,
                              &magneticTool_,   &meshTool_,          &selectionBrushTool_, &ellipseTool_,
                              &drosteTool_,     &eraserTool_,        &healingTool_,     &pasteSymbolTool_};
  std::copy(std::begin(byId), std::end(byId), toolsById_.begin());
  // Starts at 1 because entry 0 is null and would be dereferenced.
  for (int id = 1; id <= kToolCount; ++id) toolsById_[id]->AttachToView(this);
  magneticTool_.SetLassoMode(2);
  toolList_.reserve(64);
  // The same 27 tools in another order: here perspectiveTool_ (id 9) stands before rerTool_ (id
  // 6). A position in this list is therefore not a tool id; look tools up by id in toolsById_.
  toolList_ = {&zoomTool_,      &panTool_,         &cropTool_,          &rotateTool_,     &colinearityTool_,
               &perspectiveTool_, &rerTool_,       &cloneTool_,         &healingTool_,    &smoothTool_,
               &lassoTool_,     &wandTool_,        &rectTool_,          &ellipseTool_,    &polygonalTool_,
               &magneticTool_,  &solidBrushTool_,  &eraserTool_,        &fillTool_,       &pasteImageTool_,
               &pasteTextTool_, &pasteSymbolTool_, &gradualFilterTool_, &effectBrushTool_, &selectionBrushTool_,
               &meshTool_,      &drosteTool_};
}

// The start tool is not read here but in the constructor, although SaveSettings writes it together
// with these values. The key and value names must stay the same in both methods, or a setting is
// lost between sessions.
void CKluEditorView::LoadSettings() {
  modalFilterDialogs_ = KbaLoadRegBOOLW(kPreferences, L"EditorModalFilterDlg11", 0, 0) != 0;
  histogramVisible_ = KbaLoadRegBOOLW(kEditorPreferences, L"HistogramVisible", 0, 0) != 0;
  rerTool_.SetMode(KbaLoadRegIntW(kEditorPreferences, L"RERMode", 1, 0, 0, 0));
  pickCursor_ = LoadLanguageCursor(kPickCursor, IDC_CROSS);
}

void CKluEditorView::SaveSettings() {
  KbaSaveRegInt(kRebarKey, "EditorTool", startTool_, 0);
  KbaSaveRegIntW(kEditorPreferences, L"RERMode", rerTool_.Mode(), 0);
  KbaSaveRegBOOLW(kPreferences, L"EditorModalFilterDlg11", modalFilterDialogs_, 0);
  KbaSaveRegBOOLW(kEditorPreferences, L"HistogramVisible", histogramVisible_, 0);
}

BOOL CKluEditorView::CreateView(CWnd* parent, const RECT& rect, UINT id) {
  // CS_DBLCLKS is what makes Windows send the double-click messages WindowProc handles; without it
  // a second click arrives as a plain press. WS_CLIPCHILDREN keeps the view's painting off its
  // child windows.
  if (!CreateControlWindow(*this, L"KluEditorView", CS_DBLCLKS,
                           WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL | WS_CLIPCHILDREN, rect, parent, id)) {
    return FALSE;
  }
  // WM_CREATE is handled inside the creation call above, so OnCreate has already finished when the
  // renderer gets its surface.
  AttachRendererSurface();
  return TRUE;
}

// The surface keeps device contexts of the window, which the window layer makes anew when the
// window is placed or sized: the surface is made again for the window as it now stands.
void CKluEditorView::AttachRendererSurface() {
  // Detach comes first so that the renderer lets go of the device contexts of the earlier surface
  // before it takes new ones.
  renderer_.Detach();
  renderer_.Attach(m_hWnd);
  // While the scroll bars are updated the other bar may not have its place yet: the update's
  // caller places the picture once both stand.
  if (document_->IsOpen() && !updatingBars_) UpdateGeometry();
}

// Brings up everything that needs a window handle; OnDestroy takes it down again. A new timer,
// registration or helper window added here needs its counterpart there.
LRESULT CKluEditorView::OnCreate(WPARAM wParam, LPARAM lParam) {
  const LRESULT result = CWnd::WindowProc(WM_CREATE, wParam, lParam);
  // Passing -1 on makes Windows abandon the window's creation, so nothing below may have been set
  // up by then.
  if (result == -1) return -1;
  InstallThemeScrollBars(m_hWnd, 5);
  notices_.Create(this);
  if (optionBar_ != nullptr && optionBar_->GetSafeHwnd() != nullptr) {
    // The echo object lives just for this block, so it covers both SetValue calls and is gone
    // before ApplyOptionSetting runs.
    OptionEcho echo(*this);
    optionBar_->SetValue(kLayerOpacityControl, 100, CKluEditorReBar::kLayerBar);
    optionBar_->SetValue(kLayerBlendModeControl, 0, CKluEditorReBar::kLayerBar);
  }
  ApplyOptionSetting(-1);
  tablet_ = std::make_unique<CWintabContext>();
  tablet_->LoadWintab();
  // Without a loaded Wintab library the pointer goes back to null, which is why the message
  // handlers and OnDestroy test tablet_ before using it.
  if (!tablet_->IsLoaded()) tablet_.reset();
  // Takes back one suspension, and the timer starts if that brings the count to 0. The
  // SuspendOutlineAnimation call in OnDestroy is the matching half.
  ResumeOutlineAnimation();
  ::SetTimer(m_hWnd, kFileCheckTimer, 1000, nullptr);
  UpdateTitle();
  Register(m_hWnd, nullptr);
  // The setting was loaded in the constructor, when there was no window to show the histogram
  // over.
  if (histogramVisible_) ShowHistogram(true);
  return 0;
}

// Presets another editor window stored are listed here too.
void CKluEditorView::OnOptionsChanged() {
  const CKluCoordinator* options = GetCoordinator();
  if (options != nullptr && (options->ChangeMask & OC_CROP) != 0) cropTool_.InitPresets();
}

// Runs while the window handle is still valid, which the KillTimer calls need. An open filter
// dialog is ended as cancelled first, while the document is still open.
void CKluEditorView::OnDestroy() {
  if (IsFilterDialogOpen()) OnFilterDialogClosed(CFilterDialog2::kEndCancel);
  CloseGlobeWindow();
  COverlayNotifyWnd::SafeDestroyWindow(&notices_);
  // Must come before Close, because the view state is saved only while the document is open.
  CloseDocumentSteps();
  document_->Close();
  ShutdownTools();
  ::KillTimer(m_hWnd, kFileCheckTimer);
  SuspendOutlineAnimation();
  StopToolTimer();
  Revoke();
  if (tablet_) tablet_->Close();
  tablet_.reset();
  renderer_.Detach();
}

// Can run more than once, since both OnDestroy and the destructor call it. A second pass finds
// toolId_ at 0 and leaves startTool_ alone: with tool 3 current, the first call stores 3 and
// clears toolId_, and the next one keeps the 3.
void CKluEditorView::CloseDocumentSteps() {
  if (zoomLock_ && document_->IsOpen()) SaveViewState();
  if (toolId_ != 0) startTool_ = toolId_;
  if (tool_ != nullptr) {
    tool_->Deactivate();
    tool_ = nullptr;
    toolId_ = 0;
  }
  // Forgets the tool a temporary switch would have gone back to, as there is no current tool any
  // more.
  remembered_ = nullptr;
  rememberedId_ = 0;
  temporaryPan_ = 0;
  ResetTools();
}

// A closed document gives a size of 0 by 0, which callers have to allow for.
SIZE CKluEditorView::DocumentSize() const {
  SIZE size{};
  if (document_->IsOpen()) document_->GetSize(size);
  return size;
}

void CKluEditorView::OnPaint() {
  HRGN region = ::CreateRectRgn(0, 0, 0, 0);
  // The update region must be fetched before BeginPaint, which validates the window and leaves the
  // region empty. The comparison covers both an error (0) and an empty region (1); the renderer
  // then gets a null region.
  if (::GetUpdateRgn(m_hWnd, region, FALSE) <= NULLREGION) {
    ::DeleteObject(region);
    region = nullptr;
  }
  PAINTSTRUCT paint{};
  const HDC dc = ::BeginPaint(m_hWnd, &paint);
  if (!document_->IsOpen()) {
    const CKluCoordinator* options = GetCoordinator();
    const HBRUSH brush = ::CreateSolidBrush(options != nullptr ? options->GetEditorBkColor() : RGB(128, 128, 128));
    const RECT client = ClientRect();
    ::FillRect(dc, &client, brush);
    ::DeleteObject(brush);
  } else {
    RECT clip{};
    // A failed call leaves the rectangle zeroed, so it ends in the same fallback as an empty clip:
    // the whole client area is painted. GDI's right and bottom are exclusive while the renderer
    // takes inclusive ones, so a clip from 0 to 100 covers pixels 0 to 99.
    if (::GetClipBox(dc, &clip) == NULLREGION || clip.right <= clip.left || clip.bottom <= clip.top) clip = ClientRect();
    renderer_.Paint(InclusiveRect(clip), region);
  }
  ::EndPaint(m_hWnd, &paint);
  if (region != nullptr) ::DeleteObject(region);
  // The surface presents its whole frame, the histogram's place included: the histogram
  // floating over the image is drawn again on top.
  if (histogramVisible_ && histogram_.GetSafeHwnd() != nullptr) {
    ::RedrawWindow(histogram_.GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  }
}

void CKluEditorView::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  // The high bit of GetKeyState marks a key that is down, which makes the returned short negative.
  const bool ctrl = ::GetKeyState(VK_CONTROL) < 0;
  // Space borrows the pan tool, and Ctrl+Space the zoom tool. The test on remembered_ keeps the
  // key's auto-repeat from switching again while a tool is already waiting to be returned to.
  if (key == VK_SPACE && remembered_ == nullptr) {
    const int id = ctrl ? kToolZoom : kToolPan;
    // Set only when this key press really changed the tool, so that releasing Space does not undo
    // a choice made in another way. With the pan tool already current, Space switches nothing and
    // its release returns nothing.
    if (id != toolId_ && SelectTool(id, kSelectTemporary)) spaceSwitch_ = true;
  }
  // The current tool sees the key first, and a nonzero answer keeps the arrows from scrolling and
  // Delete from clearing pixels.
  if (tool_ != nullptr && tool_->OnKeyDown(key, repeat, flags)) return;
  switch (key) {
    case VK_LEFT:
      PostScroll(WM_HSCROLL, ctrl ? SB_PAGELEFT : SB_LINELEFT);
      break;
    case VK_RIGHT:
      PostScroll(WM_HSCROLL, ctrl ? SB_PAGERIGHT : SB_LINERIGHT);
      break;
    case VK_UP:
      PostScroll(WM_VSCROLL, ctrl ? SB_PAGEUP : SB_LINEUP);
      break;
    case VK_DOWN:
      PostScroll(WM_VSCROLL, ctrl ? SB_PAGEDOWN : SB_LINEDOWN);
      break;
    case VK_DELETE:
      ClearSelectedPixels();
      break;
    default:
      break;
  }
}

// Imitates a click on the scroll bar: the step, then the end-of-scroll notice, both arriving at
// OnScroll. They are posted, so the scrolling happens after the key handler has returned.
void CKluEditorView::PostScroll(UINT message, int code) {
  ::PostMessageW(m_hWnd, message, MAKEWPARAM(code, 0), 0);
  ::PostMessageW(m_hWnd, message, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
}

void CKluEditorView::OnKeyUp(UINT key, UINT repeat, UINT flags) {
  // The flag is cleared before the switch back, and tool_ is read after it, so the key-up goes to
  // the tool that is current by then.
  if (key == VK_SPACE && spaceSwitch_) {
    spaceSwitch_ = false;
    SelectTool(0, kSelectReturn);
  }
  if (tool_ != nullptr) tool_->OnKeyUp(key, repeat, flags);
}

// ---- Timers and the engine ----

void CKluEditorView::SuspendOutlineAnimation() {
  // Suspensions nest: going from 0 to 1 stops the timer, going from 1 to 2 only counts. Each call
  // needs one ResumeOutlineAnimation.
  if (animationSuspend_++ == 0 && m_hWnd != nullptr) ::KillTimer(m_hWnd, kOutlineTimer);
}

void CKluEditorView::ResumeOutlineAnimation() {
  // From 2 to 1 nothing starts; from 1 to 0 the 100 ms timer does. A surplus call at 0 is ignored,
  // so the count never goes negative.
  if (animationSuspend_ > 0 && --animationSuspend_ == 0 && m_hWnd != nullptr) {
    ::SetTimer(m_hWnd, kOutlineTimer, 100, nullptr);
  }
}

void CKluEditorView::StartToolTimer() {
  // Setting a running timer again restarts its interval, so without this test calls coming faster
  // than every 75 ms would keep putting off the tick.
  if (toolTimer_ || m_hWnd == nullptr) return;
  toolTimer_ = true;
  ::SetTimer(m_hWnd, kToolTimer, 75, nullptr);
}

void CKluEditorView::StopToolTimer() {
  if (m_hWnd != nullptr) ::KillTimer(m_hWnd, kToolTimer);
  toolTimer_ = false;
}

// Hides nest like the animation's suspensions: only the outermost one removes the overlay and
// takes a single suspension, which the last ShowSelectionOutline gives back. The argument is not
// used.
void CKluEditorView::HideSelectionOutline(int) {
  if (outlineHide_++ != 0) return;
  SuspendOutlineAnimation();
  renderer_.RemoveOverlay(selectionOverlay_, false);
}

void CKluEditorView::ShowSelectionOutline(int) {
  if (outlineHide_ == 0 || --outlineHide_ != 0) return;
  renderer_.AddOverlay(selectionOverlay_, false);
  ResumeOutlineAnimation();
}

// When the outline is already hidden the count goes from 1 to 2 and back to 1, so it stays hidden;
// the mask is invalidated all the same.
void CKluEditorView::RebuildSelectionOutline() {
  HideSelectionOutline(0);
  outlineMask_.Invalidate();
  ShowSelectionOutline(0);
}

void CKluEditorView::OnTimer(UINT_PTR id) {
  if (id == kToolTimer) {
    AutoScrollTick();
    return;
  }
  if (id == kFileCheckTimer) {
    CheckFileChanged();
    return;
  }
  // The count is tested even though suspending kills the timer, because a WM_TIMER already in the
  // queue can still arrive afterwards. These early returns leave the timer running, so the
  // animation picks up by itself once there is a selection and a tool that uses it.
  if (id != kOutlineTimer || animationSuspend_ != 0 || !AnimateSelectionOption()) return;
  if (!document_->IsOpen() || !IsSelectionNonEmpty(document_->Engine())) return;
  if (tool_ == nullptr || !tool_->UsesSelection()) return;
  ::KillTimer(m_hWnd, kOutlineTimer);
  // The timer is stopped while the frame is drawn and set again afterwards, so the next tick comes
  // 100 ms after the drawing ends and slow frames do not pile up.
  animationTick_ = true;
  renderer_.AnimationTick();
  animationTick_ = false;
  ::SetTimer(m_hWnd, kOutlineTimer, 100, nullptr);
}

// The type behind data depends on the reason, so each case makes its own cast. A null data pointer
// makes every case but Closed do nothing.
void CKluEditorView::OnEngineCallback(ETIECallbackReason reason, void* data) {
  switch (reason) {
    case TIECallback_SizeChanged: {
      if (data == nullptr) return;
      auto* record = static_cast<STIESizeChange*>(data);
      // The zoom is applied to the new document size first, since the image rectangle read below
      // depends on it.
      SetZoom(DocumentSize(), zoom_, nullptr);
      const SIZE size = DocumentSize();
      const RECT image = GetImageRectInclusive(size, nullptr);
      // Asks for a zoomed image no larger than the document. A width of 4000 shown across 0 to 999
      // gives 1000, while a width of 500 shown across 0 to 999 gives 500. The + 1 is there because
      // the rectangle is inclusive.
      record->zoom.cx = std::min<LONG>(image.right - image.left + 1, size.cx);
      record->zoom.cy = std::min<LONG>(image.bottom - image.top + 1, size.cy);
      return;
    }
    case TIECallback_Closed:
      renderer_.ReleaseDocument();
      return;
    case TIECallback_ZoomedCreated: {
      if (data == nullptr) return;
      const SIZE size = DocumentSize();
      renderer_.OnZoomedImageReady(static_cast<STIESizeChange*>(data)->size, document_->Engine(),
                                   GetImageRectInclusive(size, nullptr), InclusiveRect(ClientRect()));
      return;
    }
    case TIECallback_LayersUpdating:
      if (data != nullptr) renderer_.QueryChangedArea(static_cast<STIELayersUpdating*>(data));
      return;
    case TIECallback_ZoomedTileDone:
      // On the engine's workers: only the counter.
      if (data != nullptr) renderer_.CountPendingUpdate();
      return;
    case TIECallback_LayersUpdated:
      if (data != nullptr) renderer_.FlushPendingUpdates();
      return;
    case TIECallback_BlendDone:
      if (data != nullptr) RequestHistogramRefresh(1);
      return;
    case TIECallback_SelectionUpdated:
      if (data != nullptr) RebuildSelectionOutline();
      return;
    default:
      return;
  }
}

// ---- What the document asks ----

SKluDocumentOptions CKluEditorView::DocumentOptions() { return SKluDocumentOptions{}; }

void CKluEditorView::ShowMessage(unsigned textId) { AppMessageBoxId(m_hWnd, textId, MB_OK | MB_ICONERROR, -1); }

// With the button up the pressure is a full 1.0. With it down, -1.0 tells the tool that no pen
// pressure has arrived, which keeps a mouse press apart from a light touch of the pen.
float CKluEditorView::PenPressure(bool leftDown) const {
  if (!leftDown) return 1.0f;
  return pressureArrived_ ? pressure_ : -1.0f;
}

void CKluEditorView::OnActivateNotice(WPARAM wParam) {
  if (wParam == 0) {
    // Outstanding button releases go out before OnSuspend, so the tool can finish a press before
    // it is told to pause.
    DeliverPendingReleases();
    if (tool_ != nullptr) tool_->OnSuspend();
    return;
  }
  if (tool_ != nullptr) tool_->OnResume();
}

// The editor's tab came to the front or went behind another: the outside-change check runs
// only while the tab is shown, and the current tool is told.
void CKluEditorView::OnModuleShown(bool shown) {
  // The tool hears OnResume and then OnModuleShow, and on hiding the reverse order, so the module
  // notices fall inside its resumed time. Showing the tab while the file timer already runs does
  // not add a second one, because the timer id is the same.
  ShowLiveFilter(shown);
  if (shown) {
    ::SetTimer(m_hWnd, kFileCheckTimer, 1000, nullptr);
    if (tool_ != nullptr) {
      tool_->OnResume();
      tool_->OnModuleShow();
    }
    return;
  }
  ::KillTimer(m_hWnd, kFileCheckTimer);
  if (tool_ != nullptr) {
    tool_->OnModuleHide();
    tool_->OnSuspend();
  }
}

// A case that breaks goes on to the base class at the end, and one that returns keeps the message
// to itself. WM_SIZE and the middle-button presses call the base class first and then do their own
// work.
LRESULT CKluEditorView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The signed macros matter during a captured drag, when the pointer can be left of or above the
  // window and its coordinates negative. The point is used only for button and move messages; for
  // others lParam holds something else.
  const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  const UINT flags = static_cast<UINT>(wParam);
  switch (message) {
    case WM_CREATE:
      return OnCreate(wParam, lParam);
    case WM_DESTROY:
      OnDestroy();
      break;
    case WM_ERASEBKGND:
      // Claims the erase as done, which avoids flicker; OnPaint therefore has to cover the
      // background itself.
      return TRUE;
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_SIZE: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      OnSize();
      return result;
    }
    case WM_TIMER:
      OnTimer(wParam);
      break;
    case WM_KEYDOWN:
      OnKeyDown(flags, LOWORD(lParam), HIWORD(lParam));
      break;
    case WM_KEYUP:
      OnKeyUp(flags, LOWORD(lParam), HIWORD(lParam));
      break;
    case WM_SETCURSOR:
      if (OnSetCursor(LOWORD(lParam))) return TRUE;
      break;
    case WM_MOUSEMOVE:
      OnMouseMove(flags, point);
      break;
    case WM_MOUSELEAVE:
      OnMouseLeave();
      return 0;
    case WM_INITMENUPOPUP:
      OnInitMenuPopup(reinterpret_cast<HMENU>(wParam), HIWORD(lParam));
      return 0;
    case WM_MOUSEWHEEL:
      OnMouseWheel(GET_WHEEL_DELTA_WPARAM(wParam), GET_KEYSTATE_WPARAM(wParam));
      return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
      OnScroll(message == WM_HSCROLL ? SB_HORZ : SB_VERT, LOWORD(wParam));
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // A double click arrives in place of the second press, so the button is marked as up first
      // and OnLButtonDown starts from a clean state. The right and middle buttons do the same.
      if (message == WM_LBUTTONDBLCLK) leftDown_ = false;
      OnLButtonDown(flags, point, message == WM_LBUTTONDBLCLK);
      break;
    case WM_LBUTTONUP:
      OnLButtonUp(flags, point);
      break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
      if (message == WM_RBUTTONDBLCLK) rightDown_ = false;
      OnRButtonDown(flags, point, message == WM_RBUTTONDBLCLK);
      break;
    case WM_RBUTTONUP:
      OnRButtonUp(flags, point);
      break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      if (message == WM_MBUTTONDBLCLK) middleDown_ = false;
      OnMButtonDown(flags, point, message == WM_MBUTTONDBLCLK);
      return result;
    }
    case WM_MBUTTONUP:
      OnMButtonUp(flags, point);
      break;
    case WM_SETFOCUS:
      if (tablet_) tablet_->OnSetFocus();
      break;
    case WM_KILLFOCUS:
      if (tablet_) tablet_->OnKillFocus();
      break;
    case CWintabContext::kPacketMessage:
      if (tablet_) tablet_->OnPacket(wParam, lParam);
      return 0;
    case CWintabContext::kProximityMessage:
      if (tablet_) tablet_->OnProximity(wParam, lParam);
      return 0;
    case WM_KLU_EDITOR_ACTIVATE:
      OnActivateNotice(wParam);
      return 0;
    case kModuleShown:
    case kModuleHidden:
      OnModuleShown(message == kModuleShown);
      return 0;
    case WM_KLU_COLORCHOSEN:
    case WM_KLU_PICKSTARTED:
    case WM_KLU_PICKENDED:
      OnOptionColourMessage(message, static_cast<UINT>(wParam));
      return 0;
    case WM_HISTOGRAM_HIDE:
      if (document_->IsOpen() && histogramVisible_) ShowHistogram(false);
      TellLiveFilterDisplays();
      return 0;
    case WM_KLU_COLORSETTINGSCHANGED:
      ApplyDisplayColorManagement();
      ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
      return 0;
    case WM_KLU_OPTIONSCHANGED:
      OnOptionsChanged();
      return 0;
    case CFilterDialog2::kClosedMessage:
      OnFilterDialogClosed(static_cast<int>(wParam));
      return 0;
    case CGEImportGPSDlg::kClosedMessage:
      OnGlobeWindowClosed(wParam);
      return 0;
    case WM_KLU_RUNFILTER:
      RunFilter(static_cast<int>(wParam));
      return 0;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
