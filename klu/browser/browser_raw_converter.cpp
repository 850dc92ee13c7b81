// SPDX-License-Identifier: GPL-3.0-or-later
// The browser hands its photos to the RAW converter: the selected ones when several are
// selected, else every photo of the folder, with the focused one named; the main frame writes
// the hand-off and starts the converter.
#include <string>
#include <vector>

#include "kba/kim_formats.h"
#include "klu/browser/archive/browser_materialize.h"
#include "klu/browser/browser_frame.h"
#include "klu/browser/browser_module_host.h"
#include "klu/browser/plugins/item_paths.h"
#include "klu/browser/raw_converter_photos.h"
#include "klu/shell/once_only_warnings.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"

namespace {

constexpr UINT kOpenInRawConverterCommand = 10369;
constexpr UINT kNoPhotoText = 30079;
// The module kind the notice names: the RAW converter.
constexpr int kRawModuleKind = 4;

}  // namespace

bool QualifiesForRawConverter(const wchar_t* path, bool anyKnownFormat) {
  const UINT format = KIMGetFormatFileNDAW(path);
  return format != 0 && (IsDigitalCameraRaw(format) || anyKnownFormat);
}

BOOL CKluBrowser::OpenInRawConverter() {
  if (!m_folder.HasFolder()) return FALSE;
  const CKluCoordinator* options = GetCoordinator();
  const bool anyKnownFormat = options != nullptr && options->GetJpgInKdrk();
  const bool several = m_folder.HasSelection() && !m_folder.IsSingleSelection();
  const std::wstring focused = GetFocusedFilePath();
  // One photo selected: that one must be taken, then the whole folder goes.
  if (m_folder.IsSingleSelection() && !focused.empty() && !QualifiesForRawConverter(focused.c_str(), anyKnownFormat)) {
    ShowCantOpenInModuleWarning(this, focused.c_str(), kRawModuleKind);
    return FALSE;
  }
  ShownFolder shown{m_folder.GetPath(), m_folder.GetFolder()};
  if (!ArchivedItemsMaterializer(*this)(several, shown) || shown.folder == nullptr) return FALSE;
  std::vector<std::wstring> photos;
  std::wstring focus;
  ItemPathCriteria criteria;
  criteria.images = true;
  ForEachItemOf(shown.folder, several, [&](IKdaItem* item) {
    uint32_t flags = 0;
    int32_t kind = 0;
    if (!ItemQualifies(item, criteria, several, KDA_ITEM_ANSWERS_FLAGS, &flags, &kind)) return;
    wchar_t path[MAX_PATH] = {};
    if (item->GetFilePath(path, MAX_PATH) != S_OK || path[0] == L'\0') return;
    if (!QualifiesForRawConverter(path, anyKnownFormat)) return;
    photos.emplace_back(path);
    if (!focused.empty() && focused == path) focus = path;
  });
  if (photos.empty()) {
    AppMessageBox(m_hWnd, LoadText(kNoPhotoText).c_str(), MB_OK | MB_ICONINFORMATION, nullptr);
    return FALSE;
  }
  // A selection of several is handed over without a focus.
  IBrowserModuleHost* host = GetBrowserModuleHost();
  return host != nullptr && host->StartRawConverter(photos, several ? std::wstring() : focus);
}

BOOL CKluBrowser::OnRawConverterCommand(UINT id) {
  if (id != kOpenInRawConverterCommand) return FALSE;
  OpenInRawConverter();
  return TRUE;
}
