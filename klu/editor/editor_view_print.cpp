// SPDX-License-Identifier: GPL-3.0-or-later
// Printing the photo being edited: the photo print dialog chooses the printer, the place and
// the caption; the flattened image is prepared for the printer's colour handling and drawn in
// hundredths of a millimetre from the printable area's corner, with its caption. Every refusal
// ends with the images deleted; the document is never changed.
#include <algorithm>
#include <string>

#include "kba/kim_icm.h"
#include "klu/editor/editor_command_ids.h"
#include "klu/editor/editor_view.h"
#include "klu/editor/photo_page_print.h"
#include "klu/editor/print_colour_paths.h"
#include "klu/publish/print/application_printer.h"
#include "klu/publish/print/editor_print.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/wait_cursor.h"
#include "platform/gdi/dc.h"
#include "platform/print/print_job.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/user.h"
#include "platform/win/global_memory.h"

namespace {

constexpr UINT kNoPrinterText = 30926, kNoMemoryText = 30443, kPrinterConversionText = 30757;
constexpr UINT kAskDepthText = 30752, kAskSpaceText = 30753, kAskIcmModeText = 30446;
constexpr UINT kJobRefusedText = 30001;
constexpr UINT kStandardModeInsteadText = 37700;

// Deletes the held image when the scope ends.
class ImageHolder {
 public:
  explicit ImageHolder(HIMAGE image = 0) : image_(image) {}
  ~ImageHolder() { Reset(0); }
  ImageHolder(const ImageHolder&) = delete;
  ImageHolder& operator=(const ImageHolder&) = delete;
  HIMAGE Get() const { return image_; }
  HIMAGE* Out() {
    Reset(0);
    return &image_;
  }
  void Reset(HIMAGE image) {
    if (image_) KIMDeleteImage(image_);
    image_ = image;
  }

 private:
  HIMAGE image_;
};

void ShowError(HWND owner, UINT text) { AppMessageBoxId(owner, text, MB_OK | MB_ICONERROR, -1); }
bool AskYes(HWND owner, UINT text) { return AppMessageBoxId(owner, text, MB_YESNO | MB_ICONQUESTION, -1) == IDYES; }

// Whether any printer is installed: the listing of level 1 reports data.
bool PrintersInstalled() {
  DWORD needed = 0, returned = 0;
  EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 1, nullptr, 0, &needed, &returned);
  return needed > 0;
}

int StoredPrintMode() {
  const CKluCoordinator* coordinator = GetCoordinator();
  return coordinator ? coordinator->GetPrintMode() : kPrintModeStandard;
}

// The print mode this print runs in. The fixed-layout mode needs a print routine this system
// does not have: the user is told and the photo is printed in the standard mode, so that OK
// never ends without a print and without a word.
int PrintModeForJob(HWND owner) {
  const int mode = StoredPrintMode();
  if (mode != kPrintModeShellRoutine) return mode;
  AppMessageBoxId(owner, kStandardModeInsteadText, MB_OK | MB_ICONINFORMATION, -1);
  return kPrintModeStandard;
}

// The DEVMODE gets the copies and any orientation the dialog forces; the printer DC is made
// again from it.
HDC PrinterDCForJob(CEditorPrint& dialog) {
  if (DEVMODEW* devmode = dialog.GetDevMode()) {
    devmode->dmFields |= DM_COPIES;
    // The copies edit takes any number: the printer takes 1 to 9999.
    devmode->dmCopies = static_cast<SHORT>(std::clamp(dialog.GetSettings().copies, 1, 9999));
    if (dialog.GetForcedOrientation() != 0) {
      devmode->dmFields |= DM_ORIENTATION;
      devmode->dmOrientation = static_cast<SHORT>(dialog.GetForcedOrientation());
    }
  }
  return dialog.CreatePrinterDC();
}

// The image to print from the composite, asking the user where a conversion cannot be made;
// false when the print ends.
bool PrepareImage(HWND owner, HIMAGE composite, const PrintColourPlan& plan, HDC dc, ImageHolder& printed) {
  PrintImageResult result = PreparePrintImage(composite, plan, dc, false, printed.Out());
  if (result == PrintImageResult::kAskSpace || result == PrintImageResult::kAskDepth) {
    if (!AskYes(owner, result == PrintImageResult::kAskSpace ? kAskSpaceText : kAskDepthText)) return false;
    result = PreparePrintImage(composite, plan, dc, true, printed.Out());
  }
  if (result == PrintImageResult::kNoMemory) ShowError(owner, kNoMemoryText);
  if (result == PrintImageResult::kPrinterFailed) ShowError(owner, kPrinterConversionText);
  return result == PrintImageResult::kReady;
}

}  // namespace

void CKluEditorView::OnPrintCommand(UINT) {
  if (!PrintersInstalled()) {
    ShowError(m_hWnd, kNoPrinterText);
    return;
  }
  if (!document_ || !document_->IsOpen()) return;
  ImageHolder composite;
  const HRESULT copied = document_->CopyOutBackground(composite.Out());
  if (copied == E_OUTOFMEMORY) ShowError(m_hWnd, kNoMemoryText);
  if (FAILED(copied) || !composite.Get()) return;
  if (FAILED(document_->CopyExtendedDataTo(composite.Get()))) return;

  const std::wstring path = DocumentFilePath();
  CEditorPrint dialog(this, composite.Get(), !path.empty() && !document_->IsModified() ? path.c_str() : nullptr);
  dialog.m_pd.nMinPage = 1;
  dialog.m_pd.nMaxPage = 0xFFFF;
  dialog.m_pd.hInstance = AfxGetResourceHandle();
  dialog.m_pd.lpPrintTemplateName = MAKEINTRESOURCEW(CEditorPrint::kTemplateId);
  dialog.m_pd.Flags |= PD_ENABLEPRINTTEMPLATE;
  if (dialog.DoModal() != IDOK) return;

  const WaitCursor wait;
  const HDC dc = PrinterDCForJob(dialog);
  if (!dc) {
    ShowError(m_hWnd, kJobRefusedText);
    return;
  }
  std::wstring output;
  if (dialog.GetSettings().printToFile) {
    output = AskPrintOutputFile(m_hWnd);
    if (output.empty()) return;
  }
  const PrintColourPlan plan =
      PlanPrintColours(PrintModeForJob(m_hWnd), KimICMGetUseICM() != 0, KIMbpp(composite.Get()),
                       KimICMGetImageColorspace(composite.Get()));
  ImageHolder printed;
  if (!PrepareImage(m_hWnd, composite.Get(), plan, dc, printed)) return;
  if (!SetICMMode(dc, plan.icmMode) && !AskYes(m_hWnd, kAskIcmModeText)) return;
  const PhotoPageJob job{printed.Get(), dialog.GetImageRect(), dialog.GetPrintableRect(), dialog.GetCaptionRect(),
                         &dialog.GetSettings(), plan, DocumentTitle(), output};
  if (!PrintPhotoPage(dc, job)) ShowError(m_hWnd, kJobRefusedText);
}

void CKluEditorView::OnPrintSetupCommand(UINT) { RunPrintSetup(this); }

void CKluEditorView::UpdatePrintCommand(CCmdUI* ui) { ui->Enable(document_ && document_->IsOpen()); }
