// SPDX-License-Identifier: GPL-3.0-or-later
// The live filter dialog beside the editor's image: it gets the page image and the selection,
// the view keeps an edit open while it runs and shows each of its results in the document (as
// the filter-result layer when the result keeps the image's size and type, in place of the
// image otherwise), and its end commits that edit as one undo step or puts the document back.
#include <utility>

#include "kba/kim_transparency.h"
#include "klu/editor/editor_filter_dialogs.h"
#include "klu/editor/editor_tools.h"
#include "klu/editor/editor_view.h"
#include "klu/editor/tool_option_bars.h"
#include "klu/filters/filter_dialog.h"
#include "klu/utils/wait_cursor.h"
#include "platform/ui/afx/afxmsg.h"
#include "platform/ui/user.h"

namespace {

constexpr UINT kInputFailed = 30443;
// Image, filter-result layer and extended data; with the selection when the image's size changes.
constexpr int kLiveEditKinds = 14, kResizingEditKinds = 15;
constexpr int kLayerOpacityControl = 10220, kLayerBlendModeControl = 10210;

}  // namespace

// CloseLiveFilter moves liveFilter_ away before it destroys the window, so this is already false
// for calls that arrive during the teardown.
bool CKluEditorView::IsFilterDialogOpen() const { return liveFilter_ != nullptr && liveFilter_->dialog != nullptr; }

CFilterDialog2* CKluEditorView::LiveFilterDialog() const {
  return IsFilterDialogOpen() ? liveFilter_->dialog.get() : nullptr;
}

// Can be null while the dialog is open, since the dialog also runs when BeginEdit has failed.
CKluImageDocument::EditTransaction* CKluEditorView::LiveFilterEdit() const {
  return IsFilterDialogOpen() && document_->IsOpen() ? liveFilter_->edit : nullptr;
}

// Everything is built in a local object and moved to liveFilter_ only once the dialog has its
// images. If the input can't be made, the view's state stays as it was.
void CKluEditorView::RunFilterModeless(int pageId) {
  auto live = std::make_unique<SKluLiveFilter>();
  if (FAILED(MakeFilterInput(live->input, live->mask, true))) {
    ShowMessage(kInputFailed);
    return;
  }
  WaitCursor wait;
  ResetLayerOptions();
  // Size and type are taken before any result is shown. UpdateFilterPreview measures each result
  // against these values and not against the document, which by then may hold a replaced image.
  document_->GetSize(live->size);
  document_->GetType(live->type, live->hasAlpha);
  live->preview = kFilterPreviewNone;
  // A failed edit does not stop the dialog: the pointer stays null and UpdateFilterPreview tries
  // to begin one with the next result.
  if (FAILED(document_->BeginEdit(&live->edit, kLiveEditKinds))) live->edit = nullptr;
  live->pageId = pageId;
  live->dialog = std::make_unique<CFilterDialog2>(this, pageId, nullptr, -1, TRUE, filterRestart_ ? TRUE : FALSE);
  filterRestart_ = false;
  const HIMAGE images[] = {live->input.Get()}, masks[] = {live->mask.Get()};
  const wchar_t* names[] = {filePath_.c_str()};
  live->dialog->AddImages(images, masks, names, 1, 0, CFilterDialog2::kKeepPaletteOut);
  liveFilter_ = std::move(live);
  if (!IsToolAvailable(toolId_)) {
    // Stored before SelectTool changes toolId_, so that CloseLiveFilter can bring the tool back.
    liveFilter_->returnTool = toolId_;
    SelectTool(kToolPan, kSelectNormal);
  }
  if (!liveFilter_->dialog->Create(this)) {
    // Closing as a cancel aborts the open edit, returns the tool and posts no request for the
    // other form.
    CloseLiveFilter(CFilterDialog2::kEndCancel);
    return;
  }
  if (liveFilter_->edit != nullptr) document_->TemporaryLayer_InitAsFilterResult(liveFilter_->edit);
}

// Shows the newest result in one of two ways. With an 800 x 600 document, an 800 x 600 result of
// the same type becomes the layer. If a 400 x 300 result follows, the layer's edit is aborted, a
// new one begins with the resizing kinds, the selection is dropped and the image is replaced.
// Another 400 x 300 result then reuses that edit.
void CKluEditorView::UpdateFilterPreview() {
  if (modalFilterDialogs_ || !IsFilterDialogOpen() || !document_->IsOpen()) return;
  SKluLiveFilter& live = *liveFilter_;
  KimImageRef result(live.dialog->GetCurrentResult());
  if (!result) return;
  document_->BeginUpdate();
  STIEImageDataBufferEx buffer;
  const bool described = document_->MakeBufferDescriptor(result.Get(), buffer);
  // Both sides of the transparency test are reduced to yes or no, since hasAlpha is an int that
  // need not equal the value KIMIsImageTransparent returns.
  const bool fits = described && buffer.nWidth == live.size.cx && buffer.nHeight == live.size.cy &&
                    buffer.eType == live.type && (KIMIsImageTransparent(result.Get()) != 0) == (live.hasAlpha != 0);
  // A shown result of the other kind, or the opening's empty edit, makes way for a new edit.
  const bool restart = live.preview == kFilterPreviewNone || (live.preview == kFilterPreviewLayer && !fits) ||
                       (live.preview == kFilterPreviewReplaced && fits);
  // The two ways of showing need different edit kinds, so an edit can't be carried from one to the
  // other.
  if (live.edit != nullptr && restart) {
    document_->AbortEdit(&live.edit);
    live.preview = kFilterPreviewNoEdit;
  }
  if (live.edit == nullptr) {
    if (FAILED(document_->BeginEdit(&live.edit, fits ? kLiveEditKinds : kResizingEditKinds))) live.edit = nullptr;
    live.preview = kFilterPreviewNone;
  }
  if (live.edit != nullptr) {
    if (fits) {
      // The field holds percent: 50 gives 0.5. Without an option bar the layer is fully opaque.
      const float opacity = optionBar_ != nullptr
                                ? optionBar_->GetValue(kLayerOpacityControl, CKluEditorReBar::kLayerBar) / 100.0f
                                : 1.0f;
      const int blend = optionBar_ != nullptr ? optionBar_->GetValue(kLayerBlendModeControl, CKluEditorReBar::kLayerBar)
                                              : 0;
      document_->ShowImageAsFilterResult(live.edit, result.Get(), opacity, static_cast<ETIEImageBlendMode>(blend));
      live.preview = kFilterPreviewLayer;
    } else {
      // Runs once per edit: the state is None only right after BeginEdit and becomes Replaced
      // below.
      if (live.preview == kFilterPreviewNone) document_->SelectNone(live.edit);
      document_->ReplaceImage(live.edit, result.Get(), false);
      live.preview = kFilterPreviewReplaced;
    }
    document_->CopyExtendedDataFrom(live.edit, result.Get());
  }
  document_->EndUpdate();
}

// Turning the preview off keeps the dialog running. A layer only goes to opacity 0 and keeps its
// edit and state. A replaced image can't be hidden that way, so its edit is aborted, which puts
// the document back, and an empty one is begun for the next result.
void CKluEditorView::SetFilterPreview(BOOL on) {
  if (!IsFilterDialogOpen()) return;
  if (on) {
    UpdateFilterPreview();
    return;
  }
  SKluLiveFilter& live = *liveFilter_;
  if (live.preview == kFilterPreviewLayer && live.edit != nullptr) {
    document_->TemporaryLayer_SetOpacity(live.edit, 0.0f);
  } else if (live.preview == kFilterPreviewReplaced && live.edit != nullptr) {
    document_->AbortEdit(&live.edit);
    live.preview = kFilterPreviewNoEdit;
  }
  if (live.preview == kFilterPreviewNoEdit || live.edit == nullptr) {
    if (FAILED(document_->BeginEdit(&live.edit, kLiveEditKinds))) live.edit = nullptr;
    live.preview = kFilterPreviewNone;
  }
}

// On OK the preview is brought up to date first, so that the commit takes the dialog's current
// result even if the preview was turned off. The edit must be finished before CloseLiveFilter,
// which aborts whatever edit it still finds and destroys the dialog that supplies the title.
void CKluEditorView::OnFilterDialogClosed(int how) {
  if (!IsFilterDialogOpen()) return;
  document_->BeginUpdate();
  if (how == CFilterDialog2::kEndOk) UpdateFilterPreview();
  SKluLiveFilter& live = *liveFilter_;
  if (live.edit != nullptr) {
    // Nothing shown yet: there is nothing to keep.
    HRESULT status = how == CFilterDialog2::kEndOk && live.preview != kFilterPreviewNone ? S_OK : E_ABORT;
    // A layer must first be merged into the image. A replaced image is already in place and needs
    // only the commit.
    if (SUCCEEDED(status) && live.preview == kFilterPreviewLayer) status = document_->CommitTemporaryLayer(live.edit);
    if (SUCCEEDED(status)) status = document_->CommitEdit(&live.edit, live.dialog->GetTitle().GetString());
    if (FAILED(status) && live.edit != nullptr) document_->AbortEdit(&live.edit);
  }
  document_->EndUpdate();
  CloseLiveFilter(how);
}

void CKluEditorView::CloseLiveFilter(int how) {
  // Taking the state out of the view first makes IsFilterDialogOpen false, so calls made while the
  // window is destroyed return early.
  std::unique_ptr<SKluLiveFilter> live = std::move(liveFilter_);
  if (live->edit != nullptr) document_->AbortEdit(&live->edit);
  if (live->dialog->m_hWnd != nullptr) live->dialog->DestroyWindow();
  // The dialog must go before the input and mask it was given. Left to the struct's destructor,
  // members go in reverse order and the images would be freed first.
  live->dialog.reset();
  // The old tool returns only if Pan is still selected; a tool chosen in the meantime stays.
  if (live->returnTool != 0 && toolId_ == kToolPan && IsToolAvailable(live->returnTool)) {
    SelectTool(live->returnTool, kSelectNormal);
  }
  filterRestart_ = how == CFilterDialog2::kEndSwitch;
  if (how != CFilterDialog2::kEndSwitch) return;
  // A switch turns the next run modal and posts the same page, mirroring what RunFilterModal does
  // the other way.
  modalFilterDialogs_ = true;
  ::PostMessageW(m_hWnd, WM_KLU_RUNFILTER, static_cast<WPARAM>(live->pageId), 0);
}

void CKluEditorView::RefreshFilterDialogMask() {
  if (!IsFilterDialogOpen()) return;
  // With no selection, or when the copy fails, the dialog is given 0 in place of its earlier mask.
  HIMAGE mask = 0;
  if (HasSelection() && FAILED(document_->CopyOutSelectionMask(&mask))) mask = 0;
  liveFilter_->dialog->ChangeSelectionMask(mask, 1);
}

void CKluEditorView::OnFilterLayerCommand(UINT id) {
  if (liveFilter_->edit == nullptr) return;
  const HWND dialog = liveFilter_->dialog->m_hWnd;
  // Posted and not sent, so this command handler returns before the dialog acts on the button and
  // possibly closes.
  if (id == IDM_EDITOR_LAYER_APPLY) ::PostMessageW(dialog, WM_COMMAND, CFilterDialog2::kApplyId, 0);
  if (id == IDM_EDITOR_LAYER_CANCEL) ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
}

void CKluEditorView::ShowLiveFilter(bool shown) {
  // SW_SHOWNA shows the dialog without activating it, so the active window does not change.
  if (IsFilterDialogOpen()) ::ShowWindow(liveFilter_->dialog->m_hWnd, shown ? SW_SHOWNA : SW_HIDE);
}

void CKluEditorView::SendPickToLiveFilter(COLORREF colour, int x, int y) {
  if (!IsFilterDialogOpen()) return;
  const HWND dialog = liveFilter_->dialog->m_hWnd;
  ::SendMessageW(dialog, CFilterDialog2::kPickedColourMessage, static_cast<WPARAM>(colour), 0);
  ::SendMessageW(dialog, CFilterDialog2::kPickedPointMessage, static_cast<WPARAM>(x), static_cast<LPARAM>(y));
}

void CKluEditorView::TellLiveFilterDisplays() {
  if (!IsFilterDialogOpen()) return;
  liveFilter_->dialog->SetHistogram(histogramVisible_ ? TRUE : FALSE);
  liveFilter_->dialog->SetBlowout(blowoutDisplay_ ? TRUE : FALSE);
}
