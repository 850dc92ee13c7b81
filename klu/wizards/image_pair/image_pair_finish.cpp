// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/image_pair/image_pair_finish.h"

#include <algorithm>
#include <climits>

#include "kba/kim_fills.h"
#include "kba/kim_format_ids.h"
#include "kba/kim_image_ref.h"
#include "kba/kim_jpeg_exif.h"
#include "kba/kim_sharpen.h"
#include "kba/registry.h"
#include "klu/dialogs/format_select/format_select_dialog.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/wait_cursor.h"
#include "platform/ui/button.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/user.h"

namespace {

// Runs the wizard page that writes two result images to a chosen folder and format, each at full
// size and again fitted into 640 x 480. OnInitDialog loads the stored format and derives both file
// names from the source paths; ChooseFormat changes the format and the names' extensions together.
// Save calls SavePair once per size, and SavePair calls SaveOne for each image. The members
// formatInfo, bitDepth, palette and dithering carry the choices between these steps. The data and
// sheet pointers are used unchecked, so both must be set before the page is shown.
constexpr UINT kBrowseBitmap = 4019;
constexpr COLORREF kBrowseMask = RGB(192, 192, 192);
constexpr UINT kBrowseTitleText = 31364;
constexpr UINT kNameSuffixText = 30862, kReducedSuffixText = 30863;
constexpr wchar_t kFolderHistory[] = L"ResizeMultiPath";
constexpr int kPathLength = 260;
constexpr int kFitWidth = 640, kFitHeight = 480;
constexpr WORD kResampleMode = 3;
constexpr UINT kCentredIds[] = {CRQDFinish::kBrowseId, CRQDFinish::kFormatNameId, CRQDFinish::kFolderComboId,
                                CRQDFinish::kFirstNameId, CRQDFinish::kSecondNameId, CRQDFinish::kDividerId,
                                CRQDFinish::kFormatId, CRQDFinish::kSaveId,
                                20136, 21513, 21516, 21518, 21520};

// Where the extension of the path starts (its last dot after the last slash), or npos.
size_t ExtensionStart(const std::wstring& path) {
  // A dot before the last slash belongs to a folder: "/a.b/name" has no extension, while
  // "/a.b/name.tif" gives the position of ".tif".
  const size_t slash = path.find_last_of(L'/');
  const size_t dot = path.find_last_of(L'.');
  if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return std::wstring::npos;
  return dot;
}

std::wstring FolderOf(const std::wstring& path) {
  const size_t slash = path.find_last_of(L'/');
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// Ends the wizard as its Finish button does (a sheet ends by its buttons, not by EndDialog).
void EndWizard(CExtWizard* sheet) { ::SendMessageW(sheet->m_hWnd, WM_COMMAND, MAKEWPARAM(ID_WIZFINISH, BN_CLICKED), 0); }

}  // namespace

// Gives a bare file name, since SavePair supplies the folder. Only the last extension goes:
// "/p/a.b.tif" with "_x" and ".jpg" becomes "a.b_x.jpg".
std::wstring PairOutputName(const std::wstring& path, const std::wstring& suffix, const std::wstring& extension) {
  const size_t slash = path.find_last_of(L'/');
  std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
  const size_t dot = ExtensionStart(name);
  if (dot != std::wstring::npos) name.erase(dot);
  return name + suffix + extension;
}

// A name without an extension simply gets the new one appended.
std::wstring ReplaceExtension(const std::wstring& name, const std::wstring& extension) {
  const size_t dot = ExtensionStart(name);
  return (dot == std::wstring::npos ? name : name.substr(0, dot)) + extension;
}

// Used for the reduced copy: "/out/a.jpg" with "_s" becomes "/out/a_s.jpg".
std::wstring InsertBeforeExtension(const std::wstring& path, const std::wstring& text) {
  const size_t dot = ExtensionStart(path);
  if (dot == std::wstring::npos) return path;
  return path.substr(0, dot) + text + path.substr(dot);
}

// An empty text stays empty, so the file name is then used alone and not placed in the root folder
// "/".
std::wstring PairOutputFolder(const std::wstring& text) {
  if (text.empty() || text.back() == L'/') return text;
  return text + L'/';
}

// Returns false and leaves the outputs untouched when the image already fits, which includes
// exactly 640 x 480.
bool ReducedPairSize(int width, int height, int* reducedWidth, int* reducedHeight) {
  if (width <= kFitWidth && height <= kFitHeight) return false;
  // The smaller ratio keeps both sides in the box and the proportions intact. For 3000 x 4000 the
  // ratios are 0.213 and 0.12, so the result is 360 x 480. Without the casts the integer division
  // would give 0.
  const double s = std::min(static_cast<double>(kFitWidth) / width, static_cast<double>(kFitHeight) / height);
  *reducedWidth = std::min(kFitWidth, static_cast<int>(s * width + 0.5));
  *reducedHeight = std::min(kFitHeight, static_cast<int>(s * height + 0.5));
  return true;
}

BOOL CRQDFinish::OnInitDialog() {
  CExtPropertyPage::OnInitDialog();
  browseButton.SubclassDlgItem(kBrowseId, this);
  browseButton.SetBitmaps(kBrowseBitmap, kBrowseMask, FALSE, FALSE);
  folderCombo.SubclassDlgItem(kFolderComboId, this);
  // The pictures folder is offered only when no history was stored; the folder of the first source
  // image is added afterwards in either case.
  if (folderCombo.LoadHistory(kFolderHistory) == 0) {
    CKluCoordinator* coordinator = GetCoordinator();
    const wchar_t* pictures = coordinator != nullptr ? coordinator->GetMyPicturesFolder(false) : nullptr;
    if (pictures != nullptr && pictures[0] != 0) folderCombo.AddToHistory(pictures, FALSE);
  }
  const std::wstring folder = FolderOf(data->first.path);
  if (!folder.empty()) folderCombo.AddToHistory(folder.c_str(), FALSE);
  // Must come before the name and extension are asked for, as both depend on formatInfo.format_id.
  LoadSettings();
  GetExportFormatName(formatName, formatInfo.format_id);
  ::SetDlgItemTextW(m_hWnd, kFormatNameId, formatName.c_str());
  const std::wstring suffix = LoadText(kNameSuffixText), extension = FormatExtension();
  firstName = PairOutputName(data->first.path, suffix, extension);
  secondName = PairOutputName(data->second.path, suffix, extension);
  ShowNames();
  for (UINT id : kCentredIds) m_resizeStack.AddDlgItem(m_hWnd, id, RS_CENTER, RS_CENTER, RS_CENTER, RS_CENTER);
  return TRUE;
}

BOOL CRQDFinish::OnSetActive() {
  // Only Back is offered. The wizard ends through this page's own save button, which triggers the
  // sheet's Finish command after a complete save.
  sheet->SetWizardButtons(PSWIZB_BACK);
  return CExtPropertyPage::OnSetActive();
}

// Reads the values that StoreSettings writes, so names and key must stay the same in both. The
// full int range is allowed, so a stored number comes back unclamped; missing ones give JPEG at 24
// bits.
void CRQDFinish::LoadSettings() {
  const wchar_t* key = registryKey.GetString();
  const auto read = [key](const wchar_t* name, int fallback) {
    return KbaLoadRegIntW(key, name, fallback, INT_MIN, INT_MAX, 0);
  };
  formatInfo.format_id = static_cast<UINT>(read(L"Format", static_cast<int>(kKimFormatJPEG)));
  formatInfo.compression = static_cast<UINT>(read(L"CompressionType", 0));
  formatInfo.quality = read(L"CompressionQuality", 0);
  formatInfo.mode = static_cast<UINT>(read(L"ColorConfig", 0));
  formatInfo.flags = static_cast<UINT>(read(L"Flags", 0));
  // This field is not stored, so loading sets it to 0.
  formatInfo.chroma_subsampling = 0;
  bitDepth = read(L"BitDepth", 24);
  palette = read(L"Palette", 0);
  dithering = read(L"Dithering", 0);
}

void CRQDFinish::StoreSettings() const {
  const wchar_t* key = registryKey.GetString();
  KbaSaveRegIntW(key, L"Format", static_cast<int>(formatInfo.format_id), 0);
  KbaSaveRegIntW(key, L"CompressionType", static_cast<int>(formatInfo.compression), 0);
  KbaSaveRegIntW(key, L"CompressionQuality", static_cast<int>(formatInfo.quality), 0);
  KbaSaveRegIntW(key, L"ColorConfig", static_cast<int>(formatInfo.mode), 0);
  KbaSaveRegIntW(key, L"Flags", static_cast<int>(formatInfo.flags), 0);
  KbaSaveRegIntW(key, L"BitDepth", bitDepth, 0);
  KbaSaveRegIntW(key, L"Palette", palette, 0);
  KbaSaveRegIntW(key, L"Dithering", dithering, 0);
}

// The text must bring its own dot, because callers cut the name before its dot and append this
// directly.
std::wstring CRQDFinish::FormatExtension() const {
  wchar_t extension[kPathLength] = {};
  GetExportFormatExtension(extension, kPathLength, formatInfo.format_id);
  return extension;
}

void CRQDFinish::ShowNames() {
  ::SetDlgItemTextW(m_hWnd, kFirstNameId, firstName.c_str());
  ::SetDlgItemTextW(m_hWnd, kSecondNameId, secondName.c_str());
}

void CRQDFinish::ChooseFolder() {
  wchar_t path[kPathLength] = {};
  ::GetWindowTextW(folderCombo.m_hWnd, path, kPathLength);
  // The same buffer carries the current text in and the choice out; a cancelled or empty choice
  // leaves the history as it was.
  if (BrowseForFolder(m_hWnd, kBrowseTitleText, path) && path[0] != 0) folderCombo.AddToHistory(path, FALSE);
}

void CRQDFinish::ChooseFormat() {
  // The dialog works on copies, so Cancel leaves the page's settings and names unchanged.
  CFormatSelectDlg dialog(this);
  dialog.formatId = static_cast<int>(formatInfo.format_id);
  dialog.formatInfo = formatInfo;
  dialog.colorMode = bitDepth;
  dialog.dithering = dithering;
  dialog.palette = palette;
  if (dialog.DoModal() != IDOK) return;
  formatInfo = dialog.formatInfo;
  // The dialog holds the format id separately, so it is set after the whole record is copied; the
  // other way round, the record's own id would overwrite it.
  formatInfo.format_id = static_cast<UINT>(dialog.formatId);
  bitDepth = dialog.colorMode, dithering = dialog.dithering, palette = dialog.palette;
  GetExportFormatName(formatName, formatInfo.format_id);
  ::SetDlgItemTextW(m_hWnd, kFormatNameId, formatName.c_str());
  const std::wstring extension = FormatExtension();
  // Only the extension is exchanged, which keeps the suffix: "a_x.jpg" becomes "a_x.tif".
  firstName = ReplaceExtension(firstName, extension);
  secondName = ReplaceExtension(secondName, extension);
  ShowNames();
}

// Writes one image and returns whether that worked. A missing image counts as a failed save and
// shows the message; a failed reduction instead sets ended, without a message, and makes SavePair
// stop. The image passed in still belongs to the caller.
bool CRQDFinish::SaveOne(const std::wstring& folder, const std::wstring& name, HIMAGE image, bool reduced,
                         bool* ended) {
  std::wstring path = folder + name;
  // Declared outside the block because image is pointed at this copy below and must stay valid
  // until the save is done.
  KimImageRef smaller;
  int width = 0, height = 0;
  // An image that already fits skips this block, so it is saved unreduced and without the extra
  // suffix.
  if (image && reduced && ReducedPairSize(KIMWidth(image), KIMHeight(image), &width, &height)) {
    smaller.Reset(KIMNewSizeImageEx(image, width, height, kResampleMode, nullptr));
    if (!smaller) {
      *ended = true;
      return false;
    }
    KimAIPSharpen(smaller.Get(), 1.0, 1, 0.0, nullptr, nullptr);
    path = InsertBeforeExtension(path, LoadText(kReducedSuffixText));
    image = smaller.Get();
  }
  bool saved = false;
  if (image) {
    // Only a 24-bit image is converted, and only when another depth was chosen. In the remaining
    // cases converted is empty and the image itself is saved.
    KimImageRef converted(KIMbpp(image) == 24 && bitDepth != 24 ? ConvertImageToBpp(image, bitDepth, dithering, palette)
                                                                 : 0);
    saved = KimSaveImageWithExifW(m_hWnd, path.c_str(), converted ? converted.Get() : image, &formatInfo) != 0;
  }
  if (!saved) AppMessageBoxId(m_hWnd, kPairSaveFailedText, MB_ICONSTOP, -1);
  return saved;
}

bool CRQDFinish::SavePair(bool reduced) {
  const WaitCursor wait;
  wchar_t text[kPathLength] = {};
  ::GetWindowTextW(folderCombo.m_hWnd, text, kPathLength);
  const std::wstring folder = PairOutputFolder(text);
  bool ended = false;
  // Both results are kept in variables rather than joined in one condition, so a failed first file
  // does not keep the second from being written.
  const bool first = SaveOne(folder, firstName, data->resultFirst, reduced, &ended);
  if (ended) return false;
  const bool second = SaveOne(folder, secondName, data->resultSecond, reduced, &ended);
  if (ended) return false;
  // The format is remembered once both images were tried, even if a write failed, but not after a
  // failed reduction.
  StoreSettings();
  return first && second;
}

void CRQDFinish::Save() {
  // The reduced pass runs whatever the full pass returned, so one click attempts both sizes.
  const bool full = SavePair(false);
  const bool reduced = SavePair(true);
  // The wizard ends only when all four files were written, so that a failed one can be saved
  // again in another folder or format.
  if (full && reduced) EndWizard(sheet);
}

BOOL CRQDFinish::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Other notifications, such as those of the folder list, go to the base class; without this test
  // they would be taken for clicks if their control id matched.
  if (HIWORD(wParam) != BN_CLICKED) return CExtPropertyPage::OnCommand(wParam, lParam);
  switch (LOWORD(wParam)) {
    case kBrowseId: ChooseFolder(); return TRUE;
    case kFormatId: ChooseFormat(); return TRUE;
    case kSaveId: Save(); return TRUE;
    default: return CExtPropertyPage::OnCommand(wParam, lParam);
  }
}
