// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/publisher/auto_placement.h"

#include <cwchar>

#include "kba/kim_formats.h"
#include "kba/orv_document.h"
#include "klu/publish/progress/publish_progress.h"
#include "klu/publish/publisher/publish_document.h"
#include "klu/publish/publisher/publish_template.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/ini_registry.h"
#include "platform/ui/progress.h"
#include "platform/ui/user.h"

namespace {

// Places a list of photos into a publication's frames, photo e into frame e. PlacePhotos drives
// the loop: it shows the count, adds a page if the frame is missing, works out the turn, places
// the photo and then lets messages through to learn of a cancel. The remaining functions translate
// the fitting between the page's radio index, the template's text and the model's fit mode.
constexpr DWORD kDefTrimLength = 4096;
// "Placing photo %d of %d"
constexpr UINT kPlacingText = 60560;

// Lets the progress window repaint and take its Cancel between two photos.
bool Cancelled(const CPublishProgress& progress) {
  // The Cancel click reaches the window's flag only once its message is handled, so the pump must
  // come before the read.
  PumpMessages(nullptr, 0, 0);
  return progress.IsCancelled() != FALSE;
}

void ShowProgress(CPublishProgress& progress, int done, int count) {
  if (progress.Bar()) ::SendMessageW(progress.Bar(), PBM_SETPOS, static_cast<WPARAM>(done), 0);
  progress.SetProgressText(done, count, kPlacingText);
}

// The publication's frames reach the index, with a page made from the last template page
// added when they do not.
void EnsureFrame(CPublishDocument& model, int frame) {
  // With four frames on the first page the last index is 3, so frame 4 adds a page. One page is
  // added per call, which fits a caller that asks for the frames in rising order.
  int last = -1;
  if (model.GetLastFrameIndex(last) && frame <= last) return;
  model.AppendPage(model.GetOutputPageCount());
}

// Page 1 is prepared for the preview that shows it next.
void PrepareFirstPage(CPublishDocument& model) {
  COrvSmartPtr<IOrvPages> pages;
  IOrvDocument* output = model.GetOutputDocument();
  if (output && SUCCEEDED(output->GetPages(&pages)) && pages) pages->ActivatePage(1);
}

}  // namespace

// Trim 0 gives 2, fit 1 stays 1 and stretch 2 gives 0.
int FitModeOfFitting(int fitting) { return 2 - fitting; }

int FittingOfDefTrim(const std::wstring& value) {
  if (wcscasecmp(value.c_str(), L"Trim") == 0) return kFittingTrim;
  if (wcscasecmp(value.c_str(), L"Fit") == 0) return kFittingFit;
  if (wcscasecmp(value.c_str(), L"Stretch") == 0) return kFittingStretch;
  return -1;
}

int TemplateDefaultFitting(const CPublishTemplate& chosen) {
  std::wstring value(kDefTrimLength, L'\0');
  IniGetString(L"General", L"DefTrim", L"", value.data(), kDefTrimLength, chosen.GetCachePath().c_str(),
               chosen.GetDetailsCodePage());
  // Cuts the buffer at its first null; the padding behind it would otherwise remain part of the
  // string.
  value.resize(wcslen(value.c_str()));
  return FittingOfDefTrim(value);
}

int PlacementOrientation(const CPublishDocument& model, int frame, const wchar_t* path, int method) {
  if (method != kPlaceTurnedToFrames) return 0;
  int frameLandscape = 0;
  tagKimFileInfo info{};
  if (!model.IsFrameLandscape(frame, frameLandscape) || !KIMGetInfoFileW(path, &info)) return 0;
  // A square photo counts as landscape, so 1000 by 1000 is turned in a portrait frame and left
  // alone in a landscape one.
  const bool photoLandscape = info.width >= info.height;
  return photoLandscape != (frameLandscape != 0) ? 1 : 0;
}

BOOL PlacePhotos(CPublishDocument& model, const std::vector<std::wstring>& paths, int method, int fitMode,
                 CPublishProgress& progress) {
  const int count = static_cast<int>(paths.size());
  if (progress.Bar()) ::SendMessageW(progress.Bar(), PBM_SETRANGE, 0, MAKELPARAM(0, count));
  // An empty list skips the loop and still succeeds, with the headers filled and page 1 prepared.
  for (int e = 0; e < count; ++e) {
    ShowProgress(progress, e + 1, count);
    EnsureFrame(model, e);
    const wchar_t* path = paths[e].c_str();
    if (!model.PlaceImage(e, path, fitMode, PlacementOrientation(model, e, path, method), e)) return FALSE;
    // Read after the last photo too, so a cancel at that point still makes the run fail although
    // every photo is in.
    if (Cancelled(progress)) return FALSE;
  }
  progress.SetProgressText(count, count, kPlacingText);
  model.FillHeadersAndFooters();
  PrepareFirstPage(model);
  return TRUE;
}
