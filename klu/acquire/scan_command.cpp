// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/acquire/scan_command.h"

#include <memory>

#include "kba/change_journal.h"
#include "kba/registry.h"
#include "klu/acquire/acquire_twain_to_pdf_dialog.h"
#include "klu/acquire/scanner_dialogs.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/path_helpers.h"
#include "klu/utils/twain_helper.h"
#include "platform/shell/shell_execute.h"
#include "platform/win/file_ops.h"
#include "platform/win/format.h"

namespace {

// Runs one scan from the browser, from starting the bridge to handing over the destination.
// RunScanCommand shows the dialog, turns its choices into the shared ScanDestination and asks the
// bridge for a page. For files it returns at once and the pages are saved later through that
// destination; for a PDF it stays in CollectPdf until the collecting dialog ends. The destination
// must therefore outlive the command, and it has to be set before pages arrive.
constexpr UINT kHelperCannotStart = 31363, kNoScannerSources = 31362;
constexpr int kFilesTarget = 1, kPdfTarget = 2;
constexpr int kPdfTries = 1001;

std::wstring WithSeparator(std::wstring folder) {
  if (folder.empty() || folder.back() != L'/') folder += L'/';
  return folder;
}

// A folder of that name counts as existing too, since only the attributes are asked for.
bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void Tell(HWND owner, UINT text) { AppMessageBoxId(owner, text, MB_OK | MB_ICONWARNING, -1); }

// The PDF acquisition dialog over the path, run until the user ends it or the bridge ends; the
// file is kept only when it got pages, and then told to the journal and opened when asked.
void CollectPdf(CWnd* browser, const std::wstring& path, const CScanDialog& dialog, CTwainHelper& bridge,
                ScanDestination& destination) {
  const CPDFConfigDlg& settings = dialog.PdfSettings();
  CompressionTypes types{};
  settings.ToCompressionTypes(types);
  auto collector = std::make_unique<CAcquireFromTWAINtoPDF>(
      browser, bridge, path.c_str(), settings.Settings().smoothBitmaps, types, settings.Title().c_str(),
      settings.Subject().c_str(), settings.Keywords().c_str(), settings.Author().c_str());
  // Pages that arrive while the modal loop runs are routed through this pointer, so it is set
  // before DoModal.
  destination.pdfDialog = collector.get();
  const INT_PTR result = collector->DoModal();
  if (bridge.IsRunning()) bridge.Close();
  // Worked out while the collector still exists, because the page count goes with it.
  const bool kept = result == IDOK && collector->PageCount() > 0;
  // Cleared before the collector is destroyed, so that no later page is delivered to a dialog that
  // is gone.
  destination.pdfDialog = nullptr;
  collector.reset();  // the writer finishes the file
  if (!kept) {
    ::DeleteFileW(path.c_str());
    return;
  }
  // The journal and the viewer are told only about a file that is really there once the writer has
  // finished.
  if (!Exists(path)) return;
  KluJournalNotifyChangeOrAddFileOrFolder(path.c_str(), 0, nullptr);
  if (settings.Settings().viewResult) ShellExecuteW(browser->GetSafeHwnd(), L"open", path.c_str(), nullptr, nullptr, SW_SHOW);
}

}  // namespace

std::wstring FindFreeScanPdfPath(const std::wstring& folder, const std::wstring& nameTemplate, int start, int step,
                                 int digits) {
  const bool counted = nameTemplate.find(L"{C}") != std::wstring::npos;
  int counter = start;
  for (int attempt = 0; attempt < kPdfTries; ++attempt) {
    wchar_t name[MAX_PATH] = {};
    ExpandNameTemplate(nameTemplate.c_str(), counter, digits, name);
    // Moves on before the check, so the value stored on success is already the next one: from 5
    // with step 1, if 5 is taken and 6 is free, 7 is stored. A template without a counter stores
    // the start value unchanged.
    if (counted) counter += step;
    const std::wstring path = folder + name;
    if (Exists(path)) continue;
    KbaSaveRegIntW(CScanDialog::kSettingsKey, L"PDFCounterStart", counter, 0);
    return path;
  }
  return {};
}

BOOL MayCloseWhileScanning(HWND owner, CTwainHelper& bridge) {
  // An idle bridge needs no question; while it runs, any answer but Yes keeps the window open.
  if (!bridge.IsRunning()) return TRUE;
  return AppMessageBoxId(owner, kCloseWhileScanningText, MB_YESNO | MB_ICONQUESTION, -1) == IDYES;
}

ScanToFileTarget MakeScanFileTarget(const CScanDialog& dialog) {
  ScanToFileTarget target;
  // File names are later appended directly to this folder, so the separator has to be in place.
  target.folder = WithSeparator(dialog.Folder());
  CreateFolderPathEx(target.folder.c_str(), FALSE, FALSE);
  target.nameTemplate = dialog.Template();
  const PageOutputFormat& format = dialog.Format();
  target.extension = format.Extension();
  target.format = format.info;
  target.bitDepth = format.bitDepth;
  target.palette = format.palette;
  target.dither = format.dithering;
  target.metadataMode = dialog.ExtendedInfo();
  target.counter = dialog.ImageCounter().start;
  target.step = dialog.ImageCounter().step;
  target.digits = dialog.ImageCounter().digits;
  return target;
}

void RunScanCommand(CWnd* browser, const wchar_t* folder, HWND frame, CTwainHelper& bridge,
                    ScanDestination& destination) {
  const HWND owner = browser ? browser->GetSafeHwnd() : nullptr;
  // Every exit before the page is requested closes the bridge, even after a failed start.
  if (!bridge.Start(frame)) {
    Tell(owner, kHelperCannotStart);
    bridge.Close();
    return;
  }
  // The count comes from the running bridge, so this has to follow the start.
  if (bridge.QuerySourcesAvailable() <= 0) {
    Tell(owner, kNoScannerSources);
    bridge.Close();
    return;
  }
  CScanDialog dialog(bridge, folder, browser);
  if (dialog.DoModal() != IDOK) {
    bridge.Close();
    return;
  }
  // Drops what an earlier scan left behind. If the dialog's target is neither files nor PDF, both
  // stay unset and the page goes to the editor.
  destination.files.reset();
  destination.pdfDialog = nullptr;
  std::wstring pdfPath;
  if (dialog.Target() == kFilesTarget) {
    // The target holds its own copy of the dialog's values, because pages may arrive after the
    // local dialog is gone.
    destination.files = std::make_unique<ScanToFileTarget>(MakeScanFileTarget(dialog));
  } else if (dialog.Target() == kPdfTarget) {
    const std::wstring pdfFolder = WithSeparator(dialog.PdfFolder());
    CreateFolderPathEx(pdfFolder.c_str(), FALSE, FALSE);
    const CScanDialog::Counter& counter = dialog.PdfCounter();
    pdfPath = FindFreeScanPdfPath(pdfFolder, dialog.PdfTemplate(), counter.start, counter.step, counter.digits);
  }
  bridge.Acquire(dialog.SourceIndex(), FALSE, dialog.NativeMode());
  // The bridge may have ended while handling the request; the message names the source and nothing
  // is collected.
  if (!bridge.IsRunning()) {
    const std::wstring text = kp::FormatW(LoadText(kScannerEndedText).c_str(), dialog.SourceName().c_str());
    AppMessageBox(owner, text.c_str(), MB_OK | MB_ICONWARNING, nullptr);
    return;
  }
  if (dialog.Target() == kPdfTarget) CollectPdf(browser, pdfPath, dialog, bridge, destination);
}
