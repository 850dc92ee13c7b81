// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's scan: the scanner bridge is started for the main frame, the scan dialog chooses
// the source and where the pages go, and the bridge is asked for a page. Pages for files are
// saved by the frame as they arrive; pages for a PDF document are collected by the PDF
// acquisition dialog, which the command runs until the user ends it or the bridge ends.
#pragma once

#include <string>

#include "klu/acquire/scan_delivery.h"
#include "platform/ui/afx/afxwnd.h"

class CTwainHelper;
class CScanDialog;

constexpr UINT kScannerEndedText = 31361;  // %s: the source's name
constexpr UINT kCloseWhileScanningText = 31676;

// Whether the main window may close: while the bridge runs the user is asked (Yes/No).
BOOL MayCloseWhileScanning(HWND owner, CTwainHelper& bridge);

// The first free PDF path of the dialog's PDF folder and template: up to 1001 tries, the
// counter moving on by its step after a try of a template with a counter; the counter after
// the free name is stored as "PDFCounterStart". Empty when every try names a file.
std::wstring FindFreeScanPdfPath(const std::wstring& folder, const std::wstring& nameTemplate, int start, int step,
                                 int digits);

// The files target of the dialog's values; its folder is made when missing.
ScanToFileTarget MakeScanFileTarget(const CScanDialog& dialog);

// Runs the command for the browser over its folder (empty for none); `frame` receives the pages.
void RunScanCommand(CWnd* browser, const wchar_t* folder, HWND frame, CTwainHelper& bridge,
                    ScanDestination& destination);
