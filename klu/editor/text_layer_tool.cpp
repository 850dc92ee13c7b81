// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/editor/text_layer_tool.h"

#include <array>
#include <cmath>
#include <vector>

#include "kba/folder_items.h"
#include "kba/text_templates.h"
#include "klu/editor/editor_view.h"
#include "platform/ui/user.h"

namespace {

// Puts a text or symbol on an image as a floating layer and keeps that layer and a modeless
// settings window in step. A click on an image without a layer opens the window first, because the
// new layer takes its text and style from the window's controls. From then on the window's changes
// reach the document as edits, while changes of the frame or the undo history flow back from the
// document into the window. The flag ownStep_ marks edits made here, so that their change notices
// are not taken for an undo or redo. Ending the layer from the tool also cancels the window,
// whereas the window's own OK and Cancel use separate entry points that send nothing back.
constexpr unsigned kChangeText = 31603, kCommitText = 31602;
constexpr int kTextKinds = KluChange_ToolState | KluChange_TemporaryLayer;
// The most characters an expanded template may hold.
constexpr size_t kExpandedCapacity = 65536;
constexpr int kDragScale = 4;
// The same bit as MK_CONTROL in the mouse message flags.
constexpr unsigned kControlKey = 8;
// The hit codes of the handles: corners 1 to 4, then the edges 0-1, 1-2, 2-3 and 3-0.
constexpr int kEdgeTop = 6, kEdgeRight = 7, kEdgeBottom = 8, kEdgeLeft = 9;

// Moves the corners so that the rectangle takes the fitted size: the handle's own sides move,
// an edge handle's rectangle stays centred across on whole pixels.
void FitCorners(std::array<STIEDoublePoint, 5>& p, int hit, STIEDoubleSize fitted, STIEDoubleSize requested) {
  // A mirrored frame has its corner 0 on the right or at the bottom, so the signs turn a growth in
  // size into a growth away from the opposite side. With x from 10 to 109, a requested width of
  // 100 and a fitted one of 80, d is -20 and the right handle brings x 109 to 89. Mirrored, d is
  // +20 and corner 2 goes from 10 to 30, again 80 pixels wide.
  const double sx = p[2].x > p[0].x ? 1 : -1, sy = p[2].y > p[0].y ? 1 : -1;
  const double d = (fitted.cx - requested.cx) * sx, e = (fitted.cy - requested.cy) * sy;
  const auto leftBy = [&](double by) { p[0].x -= by, p[3].x -= by; };
  const auto rightBy = [&](double by) { p[1].x += by, p[2].x += by; };
  const auto topBy = [&](double by) { p[0].y -= by, p[1].y -= by; };
  const auto bottomBy = [&](double by) { p[2].y += by, p[3].y += by; };
  const auto centreAcross = [&] {
    // Half of the difference goes to each side, and the far side is then set from the near one so
    // that rounding cannot change the width. For x from 10 to 109 and a fitted width of 81, d is
    // -19: the left becomes floor(19.5) = 19 and the right 19 + 80 = 99.
    p[0].x = std::floor(p[0].x - d / 2), p[3].x = std::floor(p[3].x - d / 2);
    p[1].x = p[0].x + (fitted.cx - 1) * sx, p[2].x = p[3].x + (fitted.cx - 1) * sx;
  };
  const auto centreDown = [&] {
    p[0].y = std::floor(p[0].y - e / 2), p[1].y = std::floor(p[1].y - e / 2);
    p[3].y = p[0].y + (fitted.cy - 1) * sy, p[2].y = p[1].y + (fitted.cy - 1) * sy;
  };
  // The side or corner opposite the handle stays where it is; any other hit code leaves the points
  // unchanged.
  switch (hit) {
    case 1: leftBy(d), topBy(e); break;
    case 2: rightBy(d), topBy(e); break;
    case 3: rightBy(d), bottomBy(e); break;
    case 4: leftBy(d), bottomBy(e); break;
    case kEdgeTop: centreAcross(), topBy(e); break;
    case kEdgeRight: centreDown(), rightBy(d); break;
    case kEdgeBottom: centreAcross(), bottomBy(e); break;
    case kEdgeLeft: centreDown(), leftBy(d); break;
    default: break;
  }
}

}  // namespace

CKluEditorTool_PasteLayerText_Base::CKluEditorTool_PasteLayerText_Base(int cursorKind, BOOL symbolMode)
    : CKluEditorTool_PasteLayerSelecting(kChangeText, kCommitText, cursorKind), symbolMode_(symbolMode) {}

// Windows still open are destroyed here, before the members that own their objects are released.
CKluEditorTool_PasteLayerText_Base::~CKluEditorTool_PasteLayerText_Base() {
  for (auto* window : {window_.get(), closed_.get()}) {
    if (window != nullptr && window->GetSafeHwnd() != nullptr) window->DestroyWindow();
  }
}

// ---- The settings window ----

bool CKluEditorTool_PasteLayerText_Base::OpenSettingsWindow() {
  // Frees the window closed last, so this must not run inside a handler of that window.
  closed_.reset();
  CWnd* owner = View();
  window_ = std::make_unique<CDlgEditorPasteLayerText>(owner, this, symbolMode_);
  if (!window_->CreateModeless()) {
    window_.reset();
    return false;
  }
  return true;
}

// The window cannot be deleted inside its own OK or Cancel: it waits until the next window or
// the tool's end.
void CKluEditorTool_PasteLayerText_Base::CloseSettingsWindow() {
  if (window_ == nullptr) return;
  if (window_->GetSafeHwnd() != nullptr) window_->DestroyWindow();
  // With window_ empty, the other methods treat the window as gone, and a new one may be opened.
  closed_ = std::move(window_);
  ShowStatus();
}

void CKluEditorTool_PasteLayerText_Base::SetPickColourMode(BOOL on) {
  if (View() != nullptr) View()->SetColorPicking(on != FALSE, false);
}

// The caller owns the returned reference and must release it, as ExpandTemplate does.
IKdaItem* CKluEditorTool_PasteLayerText_Base::ImageItem() {
  IKdaItem* item = nullptr;
  if (Document() == nullptr || FAILED(Document()->CreateMediaItem(nullptr, &item))) return nullptr;
  return item;
}

void CKluEditorTool_PasteLayerText_Base::ForwardPickedColour(COLORREF colour) {
  if (window_ != nullptr && window_->GetSafeHwnd() != nullptr) {
    ::SendMessageW(window_->GetSafeHwnd(), WM_KLU_PICKEDCOLOUR, colour, 0);
  }
}

void CKluEditorTool_PasteLayerText_Base::OnModuleShow() {
  CKluEditorTool_PasteLayerSelecting::OnModuleShow();
  if (window_ != nullptr && window_->GetSafeHwnd() != nullptr) window_->ShowWindow(SW_SHOW);
}

void CKluEditorTool_PasteLayerText_Base::OnModuleHide() {
  CKluEditorTool_PasteLayerSelecting::OnModuleHide();
  if (window_ != nullptr && window_->GetSafeHwnd() != nullptr) window_->ShowWindow(SW_HIDE);
}

// ---- The text ----

HRESULT CKluEditorTool_PasteLayerText_Base::ExpandTemplate(STIELayer_FloatingText_TextInfo* info) {
  // Cleared first, so that every failure below leaves an empty display text instead of an outdated
  // one.
  info->renderText.clear();
  if (Document() == nullptr) return E_UNEXPECTED;
  IKdaItem* item = ImageItem();
  if (item == nullptr) return E_FAIL;
  std::vector<wchar_t> expanded(kExpandedCapacity, L'\0');
  const wchar_t* source = info->text.c_str();
  wchar_t* output = expanded.data();
  const size_t capacity = expanded.size();
  const int done = Kda::ReplaceExifInStringsW(item, 1, &source, &output, &capacity, 0, nullptr, 0, 0, nullptr);
  item->Release();
  if (done == 0) return E_FAIL;
  info->renderText = expanded.data();
  return S_OK;
}

// Writes into an edit that the caller has opened and must commit or abort. The text is read from
// the controls and its template expanded each time, so the layer receives both the typed and the
// display text.
HRESULT CKluEditorTool_PasteLayerText_Base::ApplyDialogText(CKluImageDocument::EditTransaction* edit) {
  if (window_ == nullptr || !HasOwnLayer() || Document() == nullptr) return E_UNEXPECTED;
  STIELayer_FloatingText_TextInfo info;
  window_->GetTextInfo(&info);
  if (const HRESULT status = ExpandTemplate(&info); FAILED(status)) return status;
  return Document()->TemporaryLayer_FloatingText_UpdateTextInfo(edit, info);
}

// An empty display text keeps the layer but shows no frame.
void CKluEditorTool_PasteLayerText_Base::RefreshText(bool show) {
  bool hideFrame = false;
  if (show && HasOwnLayer() && Document() != nullptr) {
    STIELayer_FloatingText_TextInfo info;
    hideFrame = FAILED(Document()->GetFloatingText(info)) || info.renderText.empty();
  }
  RefreshFromDocument(show, hideFrame);
}

// ---- The layer ----

HRESULT CKluEditorTool_PasteLayerText_Base::FillNewLayer(CKluImageDocument::EditTransaction* edit, const POINT* at) {
  CKluImageDocument* document = Document();
  HRESULT status = symbolMode_ ? document->TemporaryLayer_InitAsFloatingSymbol(edit)
                               : document->TemporaryLayer_InitAsFloatingText(edit);
  if (SUCCEEDED(status)) {
    // The option is a percentage and the layer takes a fraction: 100 becomes 1.0.
    status = document->TemporaryLayer_SetOpacity(edit, static_cast<float>(GetLayerOpacityOption()) / 100.0f);
  }
  if (SUCCEEDED(status)) {
    status = document->TemporaryLayer_SetImageBlendMode(edit, static_cast<ETIEImageBlendMode>(GetLayerBlendModeOption()));
  }
  if (SUCCEEDED(status)) status = document->TemporaryLayer_FloatingImage_SetAlphaBlur(edit, EdgeSoftness());
  // A text that cannot be applied still leaves the layer, which the window then fills.
  if (SUCCEEDED(status)) ApplyDialogText(edit);
  if (SUCCEEDED(status)) status = document->TemporaryLayer_FloatingImage_ResetWarpInfo(edit);
  SIZE size{};
  // Measured after the text has been applied, since the frame set below is built from this size.
  if (SUCCEEDED(status)) status = document->GetTemporaryLayerSize(size);
  if (FAILED(status)) return status;
  status = document->TemporaryLayer_FloatingImage_UpdateWarpInfo(edit, UprightWarp(LayerOrigin(size, at), size));
  if (SUCCEEDED(status)) RefreshText(true);
  return status;
}

HRESULT CKluEditorTool_PasteLayerText_Base::CreateTextLayer(const POINT* at) {
  CKluImageDocument* document = Document();
  // One window and one temporary layer at a time: a second call is refused before anything is
  // changed.
  if (document == nullptr || window_ != nullptr || document->TemporaryLayerExists() == S_OK) return E_UNEXPECTED;
  if (!OpenSettingsWindow()) return E_OUTOFMEMORY;
  CKluImageDocument::EditTransaction* edit = nullptr;
  ownStep_ = true;
  HRESULT status = document->BeginEdit(&edit, kTextKinds);
  if (SUCCEEDED(status)) {
    // Set before FillNewLayer, which reads the opacity and blend mode options.
    SetLayerOpacityOption(100);
    SetLayerBlendModeOption(0);
    ResetTransformMode();
    document->BeginUpdate();
    status = FillNewLayer(edit, at);
    document->EndUpdate();
    if (SUCCEEDED(status)) status = document->CommitEdit(&edit, kChangeText);
    // An edit still held here was not committed, either because filling failed or because the
    // commit did, and is rolled back.
    if (edit != nullptr) document->AbortEdit(&edit);
  }
  ownStep_ = false;
  RepaintView();
  if (FAILED(status)) {
    window_->DestroyWindow();
    window_.reset();
    return status;
  }
  // A new layer has no earlier text step, so its first settings change must not carry the counter
  // left by a previous layer.
  lastTextStep_ = -1;
  window_->ShowWindow(SW_SHOWNOACTIVATE);
  ShowStatus();
  return S_OK;
}

void CKluEditorTool_PasteLayerText_Base::OnLButtonDown(unsigned flags, const POINT* point, float pressure,
                                                      int doubleClick) {
  CKluEditorTool_PasteLayerSelecting::OnLButtonDown(flags, point, pressure, doubleClick);
  // The base class sees the click first; a layer is made only if the press is still pending and no
  // frame exists.
  if (!IsLeftPressed() || HasGeometry() || Mapping() == nullptr) return;
  POINT at{};
  Mapping()->ClientToImage(*point, 0, 1, &at);
  // The click is used up, so moving the mouse afterwards does not drag the new layer.
  ClearLeftPressed();
  CreateTextLayer(&at);
}

// The font size follows a scaled frame: while dragging without drawing, at the release drawn.
void CKluEditorTool_PasteLayerText_Base::OnGeometryChanged() {
  if (IsStepOpen() && DragKind() == kDragScale && Document() != nullptr) {
    Document()->TemporaryLayer_FloatingText_UpdateTextInfoFromCurrentSize(Step(), 0);
  }
  RefreshText(true);
  // Hands the layer's record back to the window, so that its controls show the font size fitted to
  // the frame.
  STIELayer_FloatingText_TextInfo info;
  if (window_ != nullptr && Document() != nullptr && SUCCEEDED(Document()->GetFloatingText(info))) {
    window_->SetTextInfo(info);
  }
}

// An upright frame scaled without Ctrl takes the size that the text at the fitted font size
// needs; a turned or freely scaled one stretches the text like a picture.
void CKluEditorTool_PasteLayerText_Base::DragScale(SKluFloatingDrag& drag) {
  const STIELayer_FloatingImage_WarpInfo& warp = Geometry().warp;
  if (drag.Control() || warp.rectangular == 0 || warp.fitInside == 0 || Document() == nullptr) {
    return CKluEditorTool_PasteLayerSelecting::DragScale(drag);
  }
  // Works on a copy with the Ctrl bit set: the base class then scales freely, while the real drag
  // keeps its own keys.
  SKluFloatingDrag free = drag;
  free.keys |= kControlKey;
  CKluEditorTool_PasteLayerSelecting::DragScale(free);
  drag.points = free.points;
  drag.keep = true;
  auto& p = drag.points;
  // Corners lie on the first and last pixel, hence the added one: x from 10 to 109 is 100 wide.
  const STIEDoubleSize requested(std::fabs(p[2].x - p[0].x) + 1, std::fabs(p[2].y - p[0].y) + 1);
  const bool corner = drag.hit >= 1 && drag.hit <= 4;
  // A corner fits both dimensions, an edge handle just the one it moves: the right edge gives
  // fitWidth 1 and fitHeight 0.
  const int fitWidth = corner || drag.hit == kEdgeRight || drag.hit == kEdgeLeft ? 1 : 0;
  const int fitHeight = corner || drag.hit == kEdgeTop || drag.hit == kEdgeBottom ? 1 : 0;
  STIEDoubleSize fitted = requested;
  int fontHeight = 0;
  const HRESULT fit = Document()->CheckFloatingTextTool(requested, fitted, fontHeight, fitWidth, fitHeight);
  // S_FALSE returns the drag to the base class with its original keys. On a failure code the
  // freely scaled points stay as they are.
  if (fit == S_FALSE) {
    CKluEditorTool_PasteLayerSelecting::DragScale(drag);
    drag.keep = false;
    return;
  }
  if (fit == S_OK) FitCorners(p, drag.hit, fitted, requested);
}

void CKluEditorTool_PasteLayerText_Base::OnLButtonUp(unsigned flags, const POINT* point, float pressure) {
  if (IsStepOpen() && Document() != nullptr) {
    // Done before the base class handles the release, because the update needs the step that the
    // drag opened.
    Document()->TemporaryLayer_FloatingText_UpdateTextInfoFromCurrentSize(Step(), 1);
  }
  CKluEditorTool_PasteLayerSelecting::OnLButtonUp(flags, point, pressure);
}

// After an undo or redo the window follows the layer: made again for a text layer that came
// back, closed when none is left.
void CKluEditorTool_PasteLayerText_Base::FollowRestoredState() {
  RefreshText(true);
  if (HasOwnLayer()) {
    if (window_ == nullptr) {
      if (!OpenSettingsWindow()) return;
      window_->ShowWindow(SW_SHOWNOACTIVATE);
    }
    STIELayer_FloatingText_TextInfo info;
    if (Document() != nullptr && SUCCEEDED(Document()->GetFloatingText(info))) window_->SetTextInfo(info);
  } else if (window_ != nullptr && window_->GetSafeHwnd() != nullptr) {
    ::SendMessageW(window_->GetSafeHwnd(), WM_COMMAND, IDCANCEL, 0);
  }
}

void CKluEditorTool_PasteLayerText_Base::OnDocumentChanged(int isCurrent, unsigned changeFlags, int sizeChanged) {
  CKluEditorTool_PasteLayerSelecting::OnDocumentChanged(isCurrent, changeFlags, sizeChanged);
  if (!isCurrent) return;
  // Changes made by this tool need just a new frame; any other change may have removed or restored
  // the layer, so the window must follow too.
  if (ownStep_ || IsStepOpen()) RefreshText(true);
  else FollowRestoredState();
}

// ---- Settings, commit and discard ----

void CKluEditorTool_PasteLayerText_Base::ApplySettings(BOOL, BOOL) {
  CKluImageDocument* document = Document();
  if (!HasOwnLayer() || document == nullptr) return;
  CKluImageDocument::EditTransaction* edit = nullptr;
  if (FAILED(document->BeginEdit(&edit, kTextKinds))) {
    RepaintView();
    return;
  }
  ownStep_ = true;
  document->BeginUpdate();
  ApplyDialogText(edit);
  RefreshText(true);
  document->EndUpdate();
  // Carries the change counter read after the previous text step: -1 for the first change of a new
  // layer, then 12, say, if that step left the counter at 12.
  document->SetMergeValue(edit, lastTextStep_);
  if (SUCCEEDED(document->CommitEdit(&edit, kChangeText))) lastTextStep_ = document->History().ChangeCounter();
  if (edit != nullptr) document->AbortEdit(&edit);
  ownStep_ = false;
  ShowStatus();
  RepaintView();
}

void CKluEditorTool_PasteLayerText_Base::CommitFromDialog() {
  // Must precede setting ownStep_: sending the last changes can run ApplySettings, which clears
  // the flag when it ends.
  if (window_ != nullptr) window_->CommitSettings();
  ownStep_ = true;
  // Calls the base class directly, since this class's own Commit would send a Cancel to the window
  // that is still handling its OK.
  CKluEditorTool_PasteLayerSelecting::Commit();
  ownStep_ = false;
}

void CKluEditorTool_PasteLayerText_Base::DiscardFromDialog() {
  if (window_ != nullptr) window_->EndColorPick();
  ownStep_ = true;
  CKluEditorTool_PasteLayerSelecting::Discard();
  ownStep_ = false;
}

int CKluEditorTool_PasteLayerText_Base::Commit() {
  if (window_ != nullptr) window_->CommitSettings();
  ownStep_ = true;
  const int result = CKluEditorTool_PasteLayerSelecting::Commit();
  ownStep_ = false;
  // The Cancel comes after the layer is committed, because the window's Cancel discards a layer.
  // The window may already be gone when the call returns, so window_ must be tested again before
  // further use.
  if (window_ != nullptr && window_->GetSafeHwnd() != nullptr) {
    ::SendMessageW(window_->GetSafeHwnd(), WM_COMMAND, IDCANCEL, 0);
  }
  return result;
}

void CKluEditorTool_PasteLayerText_Base::Discard() {
  // Ends colour picking first, so that the view is not left in that mode once the window has gone.
  if (window_ != nullptr) window_->EndColorPick();
  ownStep_ = true;
  CKluEditorTool_PasteLayerSelecting::Discard();
  ownStep_ = false;
  if (window_ != nullptr && window_->GetSafeHwnd() != nullptr) {
    ::SendMessageW(window_->GetSafeHwnd(), WM_COMMAND, IDCANCEL, 0);
  }
}
