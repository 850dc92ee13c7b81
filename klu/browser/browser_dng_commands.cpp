// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's conversion of the camera RAW files among the selected items (without a
// selection, among all items of the folder) into DNG files beside them, behind a progress
// window with Cancel; the files that could not be converted are listed afterwards.
#include <string>
#include <vector>

#include "klu/browser/browser_frame.h"
#include "klu/browser/dng/dng_conversion.h"
#include "klu/browser/plugins/item_paths.h"
#include "klu/dialogs/progress/browse_progress.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/path_helpers.h"

namespace {

constexpr UINT kConvertToDngCommand = 10021;
constexpr UINT kProgressStatus = 30084, kProgressCaption = 30086, kFailedFiles = 44400;

std::wstring Lines(const std::vector<std::wstring>& paths) {
  std::wstring lines;
  for (const std::wstring& path : paths) lines += (lines.empty() ? L"" : L"\n") + path;
  return lines;
}

}  // namespace

BOOL CKluBrowser::OnDngCommand(UINT id) {
  if (id != kConvertToDngCommand) return FALSE;
  if (!m_folder.HasFolder()) return TRUE;
  const CKluCoordinator* options = GetCoordinator();
  const bool anyKnownFormat = options != nullptr && options->GetJpgInKdrk();
  ItemPathCriteria criteria;
  criteria.images = true;
  std::vector<std::wstring> photos, sources;
  CollectItemPaths(photos, true, criteria);
  for (const std::wstring& photo : photos) {
    if (IsDngConversionCandidate(photo, anyKnownFormat)) sources.push_back(photo);
  }
  if (sources.empty()) return TRUE;

  CBrowseProgress progress;
  progress.SetTextId(kProgressCaption);
  progress.SetRange(static_cast<int>(sources.size()));
  if (progress.CreateWithTitle(this, kProgressStatus)) ShowWindowNormal(&progress);
  std::wstring converter = options != nullptr ? options->GetDngConverterPath() : L"";
  if (!converter.empty() && !FileExists(converter.c_str())) converter.clear();
  DngConverterRun run;
  run.demosaic = options == nullptr || options->GetUseDNGDemosaic();
  run.keepWaiting = [&progress] {
    progress.Answer();
    return !progress.IsCancelled();
  };
  const std::vector<std::wstring> failed = ConvertFilesToDng(sources, converter, run, [&progress] {
    progress.Step();
    return !progress.IsCancelled();
  });
  if (progress.m_hWnd) progress.DestroyWindow();
  if (!failed.empty()) {
    AppMessageBox(m_hWnd, LoadTextFilled(kFailedFiles, {Lines(failed)}).c_str(), MB_OK | MB_ICONWARNING, nullptr);
  }
  return TRUE;
}
