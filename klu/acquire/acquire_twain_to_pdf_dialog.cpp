// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/acquire/acquire_twain_to_pdf_dialog.h"

#include "kba/kim_prepare.h"
#include "klu/utils/twain_helper.h"
#include "platform/ui/dialog.h"
#include "platform/ui/user.h"
#include "platform/win/format.h"

namespace {

// Collects scanned images as pages of one PDF file while a timer watches the bridge and closes the
// dialog once it has stopped. The constructor opens the writer and the destructor releases it, so
// AddPage can be called for as long as the object lives, with or without a window.
constexpr double kDefaultDpi = 300.0;
constexpr int kCaptionLength = 1024;

// Adding 0.5 before the cut rounds to the nearest point: 2480 pixels at 300 dpi are 595.2, giving
// 595; 3508 are 841.92, giving 842.
LONG Points(int pixels, double dpi) { return static_cast<LONG>(pixels * 72.0 / dpi + 0.5); }

}  // namespace

RECT ScannedPageRect(int width, int height, double xDpi, double yDpi) {
  // One missing resolution replaces both, so a known value is not mixed with the default and the
  // page keeps the image's proportions.
  if (xDpi <= 0 || yDpi <= 0) xDpi = yDpi = kDefaultDpi;
  return RECT{0, 0, Points(width, xDpi), Points(height, yDpi)};
}

CAcquireFromTWAINtoPDF::CAcquireFromTWAINtoPDF(CWnd* parent, CTwainHelper& bridge, const wchar_t* path, BOOL smooth,
                                               const CompressionTypes& types, const wchar_t* title,
                                               const wchar_t* subject, const wchar_t* keywords, const wchar_t* author)
    : CDialog(kTemplate, parent),
      bridge_(bridge),
      writer_(CExportPDFExporter(path, 0, 0, nullptr, smooth, &types, title, subject, keywords, author, nullptr)) {}

CAcquireFromTWAINtoPDF::~CAcquireFromTWAINtoPDF() { CExportPDFDeleter(writer_); }

BOOL CAcquireFromTWAINtoPDF::OnInitDialog() {
  CDialog::OnInitDialog();
  wchar_t caption[kCaptionLength] = {};
  ::GetDlgItemTextW(m_hWnd, kCountId, caption, kCaptionLength);
  // The template's text is kept as the lead of each count, since ShowCount overwrites the control.
  caption_ = caption;
  ShowCount();
  timer_ = ::SetTimer(m_hWnd, kTimerId, kTimerPeriodMs, nullptr);
  return TRUE;
}

void CAcquireFromTWAINtoPDF::ShowCount() {
  ::SetDlgItemTextW(m_hWnd, kCountId, kp::FormatW(L"%s %I64d", caption_.c_str(), pages_).c_str());
}

void CAcquireFromTWAINtoPDF::AddPage(HIMAGE image) {
  ++pages_;
  // A page may come while there is no window; OnInitDialog then shows the count reached so far.
  if (m_hWnd) ShowCount();
  double xDpi = 0, yDpi = 0;
  KimGetImageResolution(image, xDpi, yDpi);
  const RECT page = ScannedPageRect(KIMWidth(image), KIMHeight(image), xDpi, yDpi);
  // The same rectangle serves as page and as image place, so the image covers the page without a
  // margin.
  CExportPDFBeginPage(writer_, page, page);
  CExportPDFPlaceImage(writer_, image, page, -1);
  CExportPDFEndPage(writer_);
}

void CAcquireFromTWAINtoPDF::StopTimer() {
  // timer_ is zero once stopped, so the closing paths can each call this.
  if (timer_) ::KillTimer(m_hWnd, kTimerId);
  timer_ = 0;
}

void CAcquireFromTWAINtoPDF::OnTimer() {
  if (bridge_.IsRunning()) {
    const HWND button = ::GetDlgItem(m_hWnd, kScanButtonId);
    // The button is only ever enabled here; a later moment in which the bridge is not ready leaves
    // it enabled.
    if (button && !::IsWindowEnabled(button)) ::EnableWindow(button, bridge_.IsReady() != 0);
    return;
  }
  // Stopped before the dialog ends, so no later tick ends it again.
  StopTimer();
  EndDialog(pages_ > 0 ? IDOK : IDCANCEL);
}

BOOL CAcquireFromTWAINtoPDF::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == kScanButtonId && HIWORD(wParam) == BN_CLICKED) {
    if (bridge_.IsRunning()) bridge_.Activate(FALSE);
    // The click is used up even when the bridge has ended; the next tick then closes the dialog.
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

LRESULT CAcquireFromTWAINtoPDF::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == kTimerId) {
    OnTimer();
    return 0;
  }
  if (message == WM_ACTIVATE && bridge_.IsRunning()) bridge_.Activate(TRUE);
  return CDialog::WindowProc(message, wParam, lParam);
}

void CAcquireFromTWAINtoPDF::OnOK() {
  StopTimer();
  CDialog::OnOK();
}

void CAcquireFromTWAINtoPDF::OnCancel() {
  StopTimer();
  CDialog::OnCancel();
}
