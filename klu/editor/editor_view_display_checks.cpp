// SPDX-License-Identifier: GPL-3.0-or-later
// The editor view's display checks: soft proofing, the blow-out display and the advanced
// histogram.
#include "kba/kim_icm.h"
#include "kba/kim_image_ref.h"
#include "kba/registry.h"
#include "kba/tie_document.h"
#include "klu/editor/editor_command_ids.h"
#include "klu/editor/editor_view.h"
#include "klu/editor/histogram_dialog.h"
#include "klu/editor/image_document.h"
#include "platform/ui/cursor.h"

namespace {

// Two checks that exclude each other and a histogram over a flattened copy of the picture. Turning
// the soft proof on switches the blow-out display off, and turning the blow-out display on ends
// the proof. Each flag is held in the view, and every switch sends a fresh configuration to the
// document's engine.
constexpr wchar_t kBlowoutsKey[] = L"Preferences\\Blowouts";

// The registry option is read only when colour management is not already in use.
bool DisplayColorManaged() {
  return KimICMGetUseICM() != 0 || KbaLoadRegBOOLW(L"Preferences\\ICM", L"ICM", 0, 0) != 0;
}

// The composite of the document's layers as a 24-bit image; 0 when it cannot be made.
HIMAGE CompositeImage(CKluImageDocument& document) {
  // The reference owns the new image until the end, so each early return frees it; on success the
  // caller takes it over and must release it.
  SIZE size{};
  if (FAILED(document.GetSize(size))) return 0;
  KimImageRef composite(KIMCreateImage(size.cx, size.cy, 24));
  STIEImageDataBufferEx buffer;
  if (!composite || !document.MakeBufferDescriptor(composite.Get(), buffer)) return 0;
  if (FAILED(document.CopyBlendedTo(&buffer, 1))) return 0;
  return composite.Detach();
}

}  // namespace

void CKluEditorView::SetBlowoutDisplay(bool on) {
  if (on == blowoutDisplay_) return;
  blowoutDisplay_ = on;
  if (CTIEDocument* engine = document_->Engine()) {
    engine->Zoomed_SetBlowoutDetection(STIEBlowoutDetectionConfig{
        on ? 1 : 0, KbaLoadRegBOOLW(kBlowoutsKey, L"Decolorize", 1, 0), KbaLoadRegBOOLW(kBlowoutsKey, L"ShowUnderExposure", 1, 0),
        KbaLoadRegBOOLW(kBlowoutsKey, L"ShowInChannels", 1, 0)});
  }
}

void CKluEditorView::ApplyDisplayColorManagement() {
  CTIEDocument* engine = document_->Engine();
  if (!engine) return;
  const bool managed = DisplayColorManaged();
  // A null source makes the configuration below send management as off, while the proof flag goes
  // out as it stands.
  const HIMAGE source = managed && document_->IsOpen() ? document_->SourceImage() : 0;
  engine->Zoomed_SetColorManagement(STIEColorManagementConfig{source ? 1 : 0, source, m_hWnd, colorProof_ ? 1 : 0});
}

void CKluEditorView::OnDisplayCheckCommand(UINT id) {
  if (id == IDM_EDITOR_COLORPROOF) {
    // The proof can be switched on only while KimICMGetUseICM is nonzero; the registry option
    // alone is not enough. Otherwise the command changes nothing and the blow-out display stays.
    const bool proof = !colorProof_ && KimICMGetUseICM() != 0;
    if (proof == colorProof_) return;
    colorProof_ = proof;
    ApplyDisplayColorManagement();
    if (proof) SetBlowoutDisplay(false);
    return;
  }
  SetBlowoutDisplay(!blowoutDisplay_);
  // Only switching the blow-outs on ends a proof, and the engine has to be told, since it still
  // holds the old configuration.
  if (blowoutDisplay_ && colorProof_) {
    colorProof_ = false;
    ApplyDisplayColorManagement();
  }
  TellLiveFilterDisplays();
}

void CKluEditorView::UpdateDisplayCheckCommand(CCmdUI* ui) {
  ui->Enable(document_->IsOpen());
  ui->SetCheck((ui->m_nID == IDM_EDITOR_COLORPROOF ? colorProof_ : blowoutDisplay_) ? 1 : 0);
}

void CKluEditorView::OnAdvancedHistogram(UINT) {
  if (!document_->IsOpen()) return;
  const HCURSOR previous = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
  const KimImageRef composite(CompositeImage(*document_));
  KimImageRef mask;
  // The selection counts only while its outline is not hidden. Without one, or when the copy
  // fails, the dialog gets a null mask.
  if (composite && HasSelection() && OutlineHideCount() == 0) {
    HIMAGE selection = 0;
    if (SUCCEEDED(document_->CopyOutSelectionMask(&selection))) mask.Reset(selection);
  }
  ::SetCursor(previous);
  if (!composite) return;
  CHistogramDlg dialog(this, composite.Get(), mask.Get());
  dialog.DoModal();
}
