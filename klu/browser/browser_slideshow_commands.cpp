// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's slide show commands over the chosen photos (every photo of the folder when
// none is chosen): a video slide show handed to the slideshow program, which is not waited
// for, and a PDF slide show arranged in its dialog, set up in the PDF settings and written to
// the file chosen, with progress and Cancel.
#include <string>
#include <vector>

#include "kba/change_journal.h"
#include "kba/registry.h"
#include "klu/acquire/pdf_config_dialog.h"
#include "klu/acquire/pdf_slideshow_dialog.h"
#include "klu/acquire/pdf_slideshow_writer.h"
#include "klu/acquire/slideshow_hand_over.h"
#include "klu/browser/browser_frame.h"
#include "klu/browser/plugins/item_paths.h"
#include "klu/dialogs/progress/browse_progress.h"
#include "klu/shell/files/file_access.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/wait_cursor.h"
#include "platform/shell/shell_execute.h"
#include "platform/ui/afx/afxfiledlg.h"

namespace {

constexpr UINT kVideoSlideshowCommand = 10028, kPdfSlideshowCommand = 10070;
constexpr UINT kPdfFilesFilter = 30593, kDefaultPdfName = 31448;
constexpr wchar_t kPdfConfigKey[] = L"Dialogs\\PDFConfig";
constexpr wchar_t kLastPathName[] = L"LastPDFExportPath";

std::wstring LastPdfPath() {
  wchar_t* text = KbaLoadRegStringW(CPDFSlideshowDlg::kSettingsKey, kLastPathName, LoadText(kDefaultPdfName).c_str(), 0);
  std::wstring path = text ? text : L"";
  KbaFreeLoadedStringW(text);
  return path;
}

// The save dialog over the last path; empty when cancelled.
std::wstring ChoosePdfPath(CWnd* owner) {
  const std::wstring last = LastPdfPath();
  const std::wstring filter = LoadText(kPdfFilesFilter) + L"|";
  CFileDialog dialog(FALSE, L".pdf", last.c_str(), OFN_OVERWRITEPROMPT | OFN_ENABLESIZING, filter.c_str(), owner);
  const size_t slash = last.find_last_of(L'/');
  const std::wstring folder = slash == std::wstring::npos ? std::wstring() : last.substr(0, slash + 1);
  dialog.m_ofn.lpstrInitialDir = folder.c_str();
  if (dialog.DoModal() != IDOK) return {};
  return dialog.GetPathName().GetString();
}

}  // namespace

BOOL CKluBrowser::OnSlideshowCommand(UINT id) {
  if (id != kVideoSlideshowCommand && id != kPdfSlideshowCommand) return FALSE;
  ItemPathCriteria criteria;
  criteria.images = true;
  criteria.targetPaths = true;
  std::vector<std::wstring> photos;
  CollectItemPaths(photos, true, criteria);
  // The slideshow program starts with an empty list too, to build a show from nothing.
  if (id == kVideoSlideshowCommand) {
    const WaitCursor wait;
    if (const UINT failure = StartVideoSlideshow(photos)) AppMessageBoxId(m_hWnd, failure, MB_OK | MB_ICONWARNING, -1);
    return TRUE;
  }
  if (!photos.empty()) RunPdfSlideshow(photos);
  return TRUE;
}

void CKluBrowser::RunPdfSlideshow(const std::vector<std::wstring>& photos) {
  CPDFSlideshowDlg slides(this, photos);
  CPDFConfigDlg settings(nullptr, kPdfConfigKey, TRUE);
  if (slides.DoModal() != IDOK || settings.DoModal() != IDOK) return;
  const std::wstring target = ChoosePdfPath(this);
  if (target.empty() || !CheckCanWriteFile(target.c_str(), m_hWnd, TRUE)) return;
  KbaSaveRegStringW(CPDFSlideshowDlg::kSettingsKey, kLastPathName, target.c_str(), 0);
  PdfSlideshow show{slides.Pages(), slides.EffectTime(), slides.Music() ? slides.MusicPath() : std::wstring()};
  CBrowseProgress progress;
  progress.Create(this, L"");
  progress.SetRange(static_cast<int>(show.pages.size()));
  const BOOL written = WritePdfSlideshow(target, show, settings, [&progress] {
    progress.Step();
    return !progress.IsCancelled();
  });
  progress.DestroyWindow();
  if (!written) return;
  KluJournalNotifyChangeOrAddFileOrFolder(target.c_str(), 0, nullptr);
  if (settings.Settings().viewResult) ShellExecuteW(m_hWnd, L"open", target.c_str(), nullptr, nullptr, SW_SHOW);
}
