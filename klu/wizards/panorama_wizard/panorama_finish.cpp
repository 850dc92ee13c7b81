// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/panorama_wizard/panorama_finish.h"

#include <climits>
#include <cwchar>
#include <vector>

#include "kba/kim.h"
#include "kba/kim_formats.h"
#include "kba/kim_image_ref.h"
#include "kba/kim_jpeg_exif.h"
#include "kba/registry.h"
#include "kbadlgs/open_save_dialogs.h"
#include "klu/dialogs/format_select/format_select_dialog.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/wait_cursor.h"
#include "klu/wizards/ext_wizard/ext_wizard.h"
#include "platform/ui/dialog.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/user.h"

namespace {

// Saves a finished picture to a file or gives it to the editor. SaveWizardResult asks for a path,
// then a format, stores the choice and lets SavePanoramaAs convert and write a copy. The settings
// travel as PanoramaSaveSettings between the registry, the format dialog and the tagKbaFormatInfo
// that the bitmap core takes. CPanoramaFinish calls these functions from its two buttons and
// closes the sheet on success; its sheet and project pointers must be set before the page is
// shown.
constexpr UINT kSaveButton = 21608, kOpenButton = 21607;
constexpr UINT kSaveOptions = 0x408;
constexpr wchar_t kSaveDialogKey[] = L"OpenSaveDlgs\\EditorSave";
constexpr int kTiffFormat = 30, kJpegFormat = 90;
constexpr size_t kPathLength = 260;

struct SettingName {
  const wchar_t* name;
  int PanoramaSaveSettings::*field;
};
// Loading and storing both walk this table, so a new setting needs one row here to be kept in both
// directions.
constexpr SettingName kSettingNames[] = {
    {L"Format", &PanoramaSaveSettings::format},
    {L"CompressionType", &PanoramaSaveSettings::compressionType},
    {L"CompressionQuality", &PanoramaSaveSettings::compressionQuality},
    {L"ColorConfig", &PanoramaSaveSettings::colorConfig},
    {L"Flags", &PanoramaSaveSettings::flags},
    {L"SpecFlags", &PanoramaSaveSettings::specFlags},
    {L"BitDepth", &PanoramaSaveSettings::bitDepth},
    {L"Palette", &PanoramaSaveSettings::palette},
    {L"Dithering", &PanoramaSaveSettings::dithering},
};

// colorConfig travels as mode and specFlags as chroma_subsampling; ChooseSaveFormat copies them
// back the same way, so both must change together. Depth, palette and dithering are left out
// because they act in the conversion before the write.
tagKbaFormatInfo FormatInfoOf(const PanoramaSaveSettings& settings) {
  tagKbaFormatInfo info{};
  info.format_id = static_cast<UINT>(settings.format);
  info.compression = static_cast<UINT>(settings.compressionType);
  info.quality = settings.compressionQuality;
  info.mode = static_cast<UINT>(settings.colorConfig);
  info.flags = static_cast<UINT>(settings.flags);
  info.chroma_subsampling = static_cast<UINT>(settings.specFlags);
  return info;
}

// The standard extension of the bitmap core's export format of that id, or empty.
std::wstring ExportExtension(int formatId) {
  const int count = KIMCountExportFormats();
  for (int i = 0; i < count; ++i) {
    KimFormatEnumRecord format{};
    // An index that fails to enumerate is passed over, and the first format with the id wins.
    if (KIMEnumerateExportFormatsW(i, &format) && static_cast<int>(format.format_id) == formatId) return format.extension;
  }
  return {};
}

}  // namespace

std::wstring SuggestedPanoramaName(const CPanoramaData& project) {
  if (project.imageCount == 0 || project.images[0].path[0] == 0) return {};
  std::wstring path = project.images[0].path;
  const size_t slash = path.find_last_of(L"\\/");
  const size_t dot = path.find_last_of(L'.');
  // A dot before the last slash belongs to a folder: "D:\trip.2\photo" keeps its full name, while
  // "D:\trip.2\photo.jpg" loses ".jpg".
  if (dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash)) path.erase(dot);
  // JPEG holds 8 bits per channel, so a deeper result is proposed as TIFF.
  const bool tiff = project.outputBpp > 24 || project.sourceFormat == kTiffFormat;
  return path + L"_panorama" + (tiff ? L".tif" : L".jpg");
}

PanoramaSaveSettings LoadPanoramaSaveSettings(const wchar_t* key, int bitDepth) {
  PanoramaSaveSettings settings;
  for (const SettingName& s : kSettingNames) settings.*s.field = KbaLoadRegIntW(key, s.name, 0, INT_MIN, INT_MAX, 0);
  // The depth just read is replaced by the caller's; SaveWizardResult fetches the stored one
  // itself when that is wanted.
  settings.bitDepth = bitDepth;
  return settings;
}

void StorePanoramaSaveSettings(const wchar_t* key, const PanoramaSaveSettings& settings) {
  for (const SettingName& s : kSettingNames) KbaSaveRegIntW(key, s.name, settings.*s.field, 0);
}

bool ChooseSaveFormat(CWnd* parent, PanoramaSaveSettings* settings) {
  CFormatSelectDlg dialog(parent);
  dialog.formatId = settings->format;
  dialog.formatInfo = FormatInfoOf(*settings);
  dialog.colorMode = settings->bitDepth;
  dialog.palette = settings->palette;
  dialog.dithering = settings->dithering;
  // A cancelled dialog returns before any setting is touched.
  if (dialog.DoModal() != IDOK) return false;
  settings->format = dialog.formatId;
  settings->compressionType = static_cast<int>(dialog.formatInfo.compression);
  settings->compressionQuality = static_cast<int>(dialog.formatInfo.quality);
  settings->colorConfig = static_cast<int>(dialog.formatInfo.mode);
  settings->flags = static_cast<int>(dialog.formatInfo.flags);
  settings->specFlags = static_cast<int>(dialog.formatInfo.chroma_subsampling);
  settings->bitDepth = dialog.colorMode;
  settings->palette = dialog.palette;
  settings->dithering = dialog.dithering;
  return true;
}

int SavePanoramaAs(HIMAGE panorama, const wchar_t* path, const PanoramaSaveSettings& settings, std::wstring* written) {
  // The conversion makes a separate image, so the panorama keeps its depth and can be saved again
  // with other settings.
  KimImageRef copy(ConvertImageToBpp(panorama, settings.bitDepth, settings.dithering, settings.palette));
  if (!copy) return 0;
  // The path fills at most 259 characters; the 16 extra leave room for a longer extension, and the
  // zero fill ends the string.
  std::vector<wchar_t> target(kPathLength + 16, 0);
  std::wcsncpy(target.data(), path, kPathLength - 1);
  const std::wstring extension = ExportExtension(settings.format);
  if (!extension.empty()) ReplaceFileExtension(target.data(), target.size(), extension.c_str());
  const tagKbaFormatInfo info = FormatInfoOf(settings);
  // Set before the write, so the caller can name the file when writing fails.
  if (written != nullptr) *written = target.data();
  return KimSaveImageWithExifW(nullptr, target.data(), copy.Get(), &info) != 0 ? 1 : 0;
}

ResultSave SaveWizardResult(CWnd* page, HIMAGE result, const std::wstring& proposed, UINT dialogFlags,
                            const wchar_t* key, int bitDepth, std::wstring* written) {
  std::vector<wchar_t> path(kPathLength, 0);
  std::wcsncpy(path.data(), proposed.c_str(), kPathLength - 1);
  if (OsdDoSaveDialogW(dialogFlags, kSaveDialogKey, page->m_hWnd, nullptr, path.data(), kPathLength) != IDOK)
    return ResultSave::kCancelled;
  // kStoredBitDepth is 0, which is no real depth, so it can stand for the stored value.
  if (bitDepth == kStoredBitDepth) bitDepth = KbaLoadRegIntW(key, L"BitDepth", 24, INT_MIN, INT_MAX, 0);
  PanoramaSaveSettings settings = LoadPanoramaSaveSettings(key, bitDepth);
  // The format of the chosen name replaces the stored one, so the format dialog opens on what the
  // user just picked.
  settings.format = static_cast<int>(KIMGetFormatFileNDAW(path.data()));
  if (!ChooseSaveFormat(page, &settings)) return ResultSave::kCancelled;
  const WaitCursor wait;
  // Reached after both dialogs were confirmed, and ahead of the write, so the choice is kept even
  // when the file cannot be written.
  StorePanoramaSaveSettings(key, settings);
  return SavePanoramaAs(result, path.data(), settings, written) ? ResultSave::kSaved : ResultSave::kFailed;
}

bool OpenWizardResultInEditor(HIMAGE result, const std::wstring& name) {
  CKluCoordinator* coordinator = GetCoordinator();
  if (result == 0 || coordinator == nullptr) return false;
  if (!name.empty()) {
    tagKbaFormatInfo info{};
    // The length test keeps the subtraction from wrapping on short names. The comparison is exact
    // and fits the lower-case ending that SuggestedPanoramaName adds.
    info.format_id = name.size() > 4 && name.compare(name.size() - 4, 4, L".tif") == 0 ? kTiffFormat : kJpegFormat;
    KbaSetFormatInfo(result, info);
  }
  return coordinator->OpenImageInEditor(result, name.empty() ? nullptr : name.c_str(), TRUE) != FALSE;
}

CPanoramaFinish::CPanoramaFinish() : CExtPropertyPage(kTemplate) { SetHeaderTextIds(30959, 30960); }

BOOL CPanoramaFinish::OnInitDialog() {
  CExtPropertyPage::OnInitDialog();
  for (UINT id : {21609u, kOpenButton, 21404u, 21610u, kSaveButton}) {
    // Centring all four edges moves the controls with the page's middle and keeps their size.
    m_resizeStack.AddDlgItem(m_hWnd, id, RS_CENTER, RS_CENTER, RS_CENTER, RS_CENTER);
  }
  return TRUE;
}

BOOL CPanoramaFinish::OnSetActive() {
  // No Next or Finish here: the page's own buttons end the wizard.
  sheet->SetWizardButtons(PSWIZB_BACK);
  sheet->ShowProgress(FALSE);
  return CExtPropertyPage::OnSetActive();
}

void CPanoramaFinish::Save() {
  if (project->hResultView == 0) return;
  std::wstring written;
  const ResultSave saved = SaveWizardResult(this, project->hResultView, SuggestedPanoramaName(*project), kSaveOptions,
                                            registryKey.GetString(), project->outputBpp, &written);
  // A cancel leaves the page open without a message; a failed write reports the path and leaves it
  // open as well, so the user can try again.
  if (saved == ResultSave::kCancelled) return;
  if (saved == ResultSave::kSaved) {
    ::EndDialog(sheet->m_hWnd, 0);
    return;
  }
  std::wstring text = LoadText(kPanoramaSaveFailedText);
  const size_t field = text.find(L"%s");
  // The path is put in as plain text, so percent signs in a file name are not read as format
  // codes.
  if (field != std::wstring::npos) text.replace(field, 2, written);
  AppMessageBox(m_hWnd, text.c_str(), MB_ICONERROR, nullptr);
}

void CPanoramaFinish::OpenInEditor() {
  if (!OpenWizardResultInEditor(project->hResultView, SuggestedPanoramaName(*project))) return;
  // The editor owns the image from here on; keeping the handle would leave the project a second
  // owner.
  project->hResultView = 0;
  ::EndDialog(sheet->m_hWnd, 0);
}

BOOL CPanoramaFinish::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == kSaveButton) {
    Save();
    return TRUE;
  }
  if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == kOpenButton) {
    OpenInEditor();
    return TRUE;
  }
  return CExtPropertyPage::OnCommand(wParam, lParam);
}
