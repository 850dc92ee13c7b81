// SPDX-License-Identifier: GPL-3.0-or-later
// The small dialog that is open while the scanner bridge scans into one PDF file: every page
// handed to it becomes a page of the file, filling the page at the image's resolution (300 dots
// per inch without one), and the count is shown. Every two seconds it looks at the bridge: while
// the bridge runs it enables the scan button when the bridge is ready; once the bridge has ended
// it closes itself, with OK when a page was added, else with Cancel. The file is finished when
// the dialog goes; the caller keeps or deletes it.
#pragma once

#include <cstdint>
#include <string>

#include "kba/kim.h"
#include "kba/pdf_writer.h"
#include "platform/ui/afx/afxdlg.h"

class CTwainHelper;

class CAcquireFromTWAINtoPDF : public CDialog {
 public:
  static constexpr UINT kTemplate = 3001;
  static constexpr int kCountId = 20006, kScanButtonId = 4;
  static constexpr UINT_PTR kTimerId = 666;
  static constexpr UINT kTimerPeriodMs = 2000;

  // Opens the PDF file with the smoothing flag, the compression and the document information.
  CAcquireFromTWAINtoPDF(CWnd* parent, CTwainHelper& bridge, const wchar_t* path, BOOL smooth,
                         const CompressionTypes& types, const wchar_t* title, const wchar_t* subject,
                         const wchar_t* keywords, const wchar_t* author);
  ~CAcquireFromTWAINtoPDF() override;
  CAcquireFromTWAINtoPDF(const CAcquireFromTWAINtoPDF&) = delete;
  CAcquireFromTWAINtoPDF& operator=(const CAcquireFromTWAINtoPDF&) = delete;

  BOOL OnInitDialog() override;
  // One page of the image, which stays the caller's.
  void AddPage(HIMAGE image);
  int64_t PageCount() const { return pages_; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void OnOK() override;
  void OnCancel() override;

 private:
  void OnTimer();
  void StopTimer();
  void ShowCount();

  CTwainHelper& bridge_;
  CExportPDF* writer_;
  std::wstring caption_;
  int64_t pages_ = 0;
  UINT_PTR timer_ = 0;
};

// The page of an image in points: its pixels at its resolution, rounded to the nearest point.
RECT ScannedPageRect(int width, int height, double xDpi, double yDpi);
