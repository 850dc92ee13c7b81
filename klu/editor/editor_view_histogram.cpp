// SPDX-License-Identifier: GPL-3.0-or-later
// The floating histogram over the view: shown and hidden by its command or by the window's own
// menu, recomputed from the document after each change unless a tool holds refreshes back for
// the length of a stroke, and kept at its place as the view changes size.
#include "klu/editor/editor_command_ids.h"
#include "klu/editor/editor_view.h"
#include "platform/ui/afx/afxmsg.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace {

constexpr wchar_t kHistogramKey[] = L"Histogram\\Editor";

}  // namespace

void CKluEditorView::ShowHistogram(bool show) {
  histogramVisible_ = show;
  if (m_hWnd == nullptr) return;
  if (show && histogram_.GetSafeHwnd() == nullptr) {
    histogram_.SetRegistryKey(kHistogramKey);
    if (!histogram_.Create(this)) return;
    histogram_.RestorePosition();
    ::RedrawWindow(histogram_.GetSafeHwnd(), nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
    histogram_.ShowWindow(SW_SHOWNA);
    RequestHistogramRefresh(1);
  } else if (!show && histogram_.GetSafeHwnd() != nullptr) {
    histogram_.SetDocument(nullptr);
    histogram_.DestroyWindow();
  }
}

void CKluEditorView::RequestHistogramRefresh(int bits) {
  histogramPending_ |= bits;
  if (histogramHold_.load() != 0 || histogramPending_ == 0 || !histogramVisible_) return;
  if (histogram_.GetSafeHwnd() == nullptr) return;
  histogram_.SetDocument(document_->IsOpen() ? document_->Engine() : nullptr);
  histogramPending_ = 0;
}

void CKluEditorView::BeginHistogramSuspension() { histogramHold_.fetch_add(1); }

void CKluEditorView::EndHistogramSuspension() {
  if (histogramHold_.fetch_sub(1) == 1) RequestHistogramRefresh(0);
}

void CKluEditorView::PlaceHistogram() {
  if (!histogramVisible_ || histogram_.GetSafeHwnd() == nullptr) return;
  histogram_.RestorePosition();
  ::RedrawWindow(histogram_.GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
}

void CKluEditorView::OnHistogramCommand(UINT) {
  if (!document_->IsOpen()) return;
  ShowHistogram(!histogramVisible_);
  TellLiveFilterDisplays();
}

void CKluEditorView::UpdateHistogramCommand(CCmdUI* ui) {
  ui->Enable(document_->IsOpen());
  ui->SetCheck(histogramVisible_ ? 1 : 0);
}
