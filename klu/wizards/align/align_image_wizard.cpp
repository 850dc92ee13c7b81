// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/align/align_image_wizard.h"

#include <cmath>
#include <cwchar>

#include "kba/folder_api.h"
#include "kba/kim_codecs.h"
#include "kba/kim_image_ref.h"
#include "kba/kim_jpeg_exif.h"
#include "kba/kim_loading.h"
#include "kba/kim_prepare.h"
#include "kba/registry.h"
#include "klu/browser/task_wizard_launch.h"
#include "klu/controls/dialogs/dialog_init.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/dialogs/format_select/format_select_dialog.h"
#include "klu/shell/files/file_access.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/path_helpers.h"
#include "klu/utils/wait_cursor.h"
#include "klu/wizards/panorama_wizard/info_box.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/dialog.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

// Saves a set of photos moved onto their first one, through a wizard whose pages share one
// CWizardImageSet owned by the sheet. The image page fills that set with the ticked photos, the
// points page stores transforms, crop and the two switches in it, and the finish page gathers
// folder, suffix, format and overwrite mode into an AlignSaveRequest. SaveAlignedImages then reads
// every photo from its file again and applies what the set holds. The sheet must hand the set and
// itself to the pages before they are initialised, since the pages use both pointers unchecked.
constexpr int kAlignCommand = 10060;
constexpr UINT kCaptionText = 100;
constexpr int kHeaderIcon = 122;
constexpr wchar_t kSkipValue[] = L"bSkipImageSelectPage";
constexpr UINT kLoadingText = 30976, kSuffixText = 30036, kFolderTitle = 30578;
constexpr UINT kTiffFormat = 30, kJpegFormat = 90;
constexpr UINT kKeptFormats[] = {10, 20, 30, 40, 90, 100};

// Initialising this constant registers the wizard for its command while the program's static
// objects are set up, so no other code here has to call SetTaskWizardRunner.
const bool kRunnerInstalled = [] {
  SetTaskWizardRunner(kAlignCommand, [](const TaskWizardLaunch& launch) {
    return RunAlignImageWizard(launch.parent, launch.registryKey.c_str(), launch.flags, launch.context, launch.folder);
  });
  return true;
}();

// An extension that comes without a dot gets one, so "jpg" and ".jpg" both give ".jpg"; an empty
// one stays empty and the target then ends with the suffix.
std::wstring FormatExtension(UINT formatId) {
  wchar_t buffer[64] = {};
  GetExportFormatExtension(buffer, 64, formatId);
  std::wstring extension = buffer;
  if (!extension.empty() && extension[0] != L'.') extension.insert(extension.begin(), L'.');
  return extension;
}

// The image moved onto the reference by the record's transform scaled to it, its extended data
// carried over; the image itself when it needs no move, 0 when the move fails.
HIMAGE Moved(const CWizardImageSet& set, int index, HIMAGE image) {
  double dx = 0, dy = 0, angle = 0;
  set.GetScaledTransform(index, image, &dx, &dy, &angle);
  // Written as a negated "at least", so a value that is not a number also counts as no move. A
  // shift of 0.0004 with no turn returns the image untouched and spares it a resampling; a shift
  // of 0.5 warps it.
  if (!(std::fabs(dx) >= 0.001f || std::fabs(dy) >= 0.001f || std::fabs(angle) >= 0.00001f)) return image;
  HIMAGE moved = WarpToReference(image, dx, dy, angle);
  if (moved) KimTransferExtendedData(image, moved, 0, 0, 0, 0, 0);
  return moved;
}

// The order of the tests matters: a free name or overwrite mode needs no question, skip mode or a
// missing owner refuses without one, and what is left asks the user.
bool MayWrite(const std::wstring& target, int mode, HWND owner) {
  if (!FileExists(target.c_str()) || mode == kAlignOverwriteExisting) return true;
  if (mode == kAlignSkipExisting || !owner) return false;
  const std::wstring question = LoadTextFilled(kReplaceFileQuestion, {target});
  return AppMessageBox(owner, question.c_str(), MB_YESNO | MB_ICONWARNING, nullptr) == IDYES;
}

}  // namespace

tagKbaFormatInfo ProposedAlignFormat(const CWizardImageSet& set) {
  tagKbaFormatInfo format{};
  // Tested before the source format, so a set with a 48-bit photo gets id 30 even when its save
  // format is in the kept list.
  if (set.HighestDepth() >= 25) {
    format.format_id = kTiffFormat;
    return format;
  }
  // The whole stored format is returned rather than its id alone, which is how its settings
  // survive; the other two answers carry nothing but an id.
  for (UINT kept : kKeptFormats)
    if (set.SaveFormat().format_id == kept) return set.SaveFormat();
  format.format_id = kJpegFormat;
  return format;
}

// Folder "/out", source "/pics/img.01.png", suffix "_align" and extension ".jpg" give
// "/out/img.01_align.jpg". The directory is cut off before the dot is looked for, so a dot in a
// directory name cannot shorten the result.
std::wstring AlignedTargetPath(const std::wstring& folder, const wchar_t* source, const std::wstring& suffix,
                               const std::wstring& extension) {
  std::wstring name = source;
  const size_t slash = name.find_last_of(L'/');
  if (slash != std::wstring::npos) name.erase(0, slash + 1);
  const size_t dot = name.find_last_of(L'.');
  if (dot != std::wstring::npos) name.erase(dot);
  std::wstring target = folder;
  // An empty folder gets no slash, which keeps the target a relative name instead of moving it to
  // the root.
  if (!target.empty() && target.back() != L'/') target += L'/';
  return target + name + suffix + extension;
}

int SaveAlignedImages(const CWizardImageSet& set, const AlignSaveRequest& request, HWND owner, CExtWizard* progress) {
  const WaitCursor wait;
  if (progress) progress->SetProgressRange(0, set.GetCount(), 1);
  if (!DirectoryExists(request.folder.c_str(), FALSE) && !CreateFolderPathEx(request.folder.c_str(), FALSE, FALSE))
    return 0;
  const std::wstring extension = FormatExtension(request.format.format_id);
  int written = 0;
  for (int i = 0; i < set.GetCount(); ++i) {
    // Stepped ahead of the skips below, so the bar reaches its end even when photos are left out.
    if (progress) progress->StepProgress();
    if (set.Path(i)[0] == 0) continue;
    // The file is read anew instead of taking an image from the set, and the flag keeps 16-bit
    // channels for the saved result.
    KimImageRef image(KIMLoadImageW(nullptr, set.Path(i), nullptr, 0, static_cast<int>(KIMLOAD_16BIT)));
    if (!image) continue;
    const std::wstring target = AlignedTargetPath(request.folder, set.Path(i), request.suffix, extension);
    // Asked after loading, so a photo that cannot be read never raises the question about
    // replacing its target.
    if (!MayWrite(target, request.existingMode, owner)) continue;
    if (set.alignmentEnabled) {
      const HIMAGE moved = Moved(set, i, image.Get());
      // Moved may answer the very handle the reference holds, which then stays as it is. A failed
      // move answers 0 and empties the reference, so the photo is left out rather than saved
      // unaligned.
      if (moved != image.Get()) image.Reset(moved);
    }
    // Cropping follows the move because the common area is described in the frame of the reference
    // photo.
    if (image && set.cropEnabled) {
      RECT rect;
      set.GetCropRect(&rect, image.Get());
      image.Reset(CropToArea(image.Get(), rect));
    }
    if (image && KimSaveImageWithExifW(owner, target.c_str(), image.Get(), &request.format)) ++written;
  }
  if (progress) progress->SetProgressPos(0);
  return written;
}

// Keeps the leading records that already match, so their images need not be given up. With A, B, C
// in the set and A, C wanted, the first difference is at 1: B and C are removed and C is added
// again. The comparison relies on PathEquals answering false past the set's end.
bool SyncImageSet(CWizardImageSet* set, const std::vector<std::wstring>& paths) {
  const int count = static_cast<int>(paths.size());
  int same = 0;
  while (same < count && set->PathEquals(same, paths[same].c_str())) ++same;
  if (same < count) {
    set->RemoveFrom(same);
    for (int i = same; i < count; ++i) set->AddImage(paths[i].c_str(), 0);
    return true;
  }
  // Reached when all wanted paths match, so the set can differ by surplus records at its end and
  // nothing else: A, B wanted from A, B, C removes from 2 on.
  if (set->GetCount() > count) {
    set->RemoveFrom(count);
    set->ResetHighestDepth();
    return true;
  }
  return false;
}

// ---- Image page ----

CAlignImageSelect::CAlignImageSelect() {
  m_strHistoryName = L"AlignImageSourceFolder";
  SetHeaderTextIds(30030, 30031);
  SetHelpTopic(kAlignCommand);
}

LRESULT CAlignImageSelect::OnWizardNext() {
  std::vector<std::wstring> paths;
  for (int row = 0; row < GetImageCount(); ++row)
    if (IsImageChecked(row)) paths.push_back(GetImagePath(row));
  // A maximum of 0 means no upper limit; with a maximum of 4, two to four photos pass.
  const bool countFits = paths.size() >= 2 && (m_maxCount == 0 || paths.size() <= m_maxCount);
  // With a loader installed the shared set is not touched. The loader runs only for a fitting
  // count, and its false keeps the page just as a bad count does.
  if (m_loadPhotos) {
    const WaitCursor wait;
    if (!countFits) AppMessageBoxId(m_hWnd, m_countText, MB_ICONINFORMATION, -1);
    return countFits && m_loadPhotos(paths) ? CExtImageSelectPage::OnWizardNext() : -1;
  }
  // The set follows the ticks even when the count is then refused. A list that fits has another
  // length, so the next accepted try still counts as changed and gets loaded.
  const bool changed = SyncImageSet(m_pImageSet, paths);
  if (!countFits) {
    AppMessageBoxId(m_hWnd, m_countText, MB_ICONINFORMATION, -1);
    return -1;
  }
  if (changed) {
    const WaitCursor wait;
    // Cleared before loading because the loop tests the size flag after each photo; a flag left
    // from an earlier choice would reject the new one.
    m_pImageSet->flags &= ~(kImageSetSizeDiffers | kImageSetReloaded);
    const HWND list = ::GetDlgItem(m_hWnd, kListId);
    ::ShowWindow(list, SW_HIDE);
    CDlgInfoBox info;
    info.Create(this, list, LoadText(kLoadingText).c_str());
    m_pSheet->SetProgressRange(0, m_pImageSet->GetCount(), 1);
    for (int i = 0; i < m_pImageSet->GetCount(); ++i) {
      m_pImageSet->LoadImage(i, 0);
      m_pSheet->StepProgress();
      if (m_pImageSet->flags & kImageSetSizeDiffers) {
        AppMessageBoxId(m_hWnd, kAlignSizesDifferText, MB_ICONERROR, -1);
        // Emptying the set makes the next click find a difference and load again, instead of
        // passing with photos of mixed sizes.
        m_pImageSet->RemoveFrom(0);
        m_pSheet->SetProgressPos(0);
        info.DestroyWindow();
        ::ShowWindow(list, SW_SHOW);
        return -1;
      }
    }
    m_pSheet->SetProgressPos(0);
    info.DestroyWindow();
    ::ShowWindow(list, SW_SHOW);
  }
  return CExtImageSelectPage::OnWizardNext();
}

// ---- Finish page ----

CAlignImageFinish::CAlignImageFinish() : CExtPropertyPage(kTemplate) { SetHeaderTextIds(30027, 30029); }

// Derives the proposals from the set, so m_pImageSet must be connected before this dialog is
// created.
BOOL CAlignImageFinish::OnInitDialog() {
  CExtPropertyPage::OnInitDialog();
  m_format = ProposedAlignFormat(*m_pImageSet);
  const std::wstring suffix = LoadText(kSuffixText);
  // An empty text resource leaves the suffix the member was initialised with.
  if (!suffix.empty()) m_suffix = suffix;
  for (UINT id : {20089u, kSuffixId, kSameFolderId, kOtherFolderId, kFolderId, kBrowseId, 20075u, kExistingId, 20080u,
                  kFormatNameId, kFormatId})
    m_resizeStack.AddDlgItem(m_hWnd, static_cast<int>(id), RS_LEFT, RS_TOP, RS_LEFT, RS_TOP);
  m_folder.clear();
  if (m_pImageSet->GetCount() > 0) {
    std::wstring reference = m_pImageSet->Path(0);
    const size_t slash = reference.find_last_of(L'/');
    if (slash != std::wstring::npos) m_folder = reference.substr(0, slash);
  }
  // Fills the combo box from the template's initial data, so it has to run before an entry is
  // selected below.
  ExecuteDlgInit(this, MAKEINTRESOURCEW(kTemplate), AfxGetResourceHandle());
  ::SendDlgItemMessageW(m_hWnd, kExistingId, CB_SETCURSEL, static_cast<WPARAM>(m_existingMode), 0);
  ::SetDlgItemTextW(m_hWnd, kSuffixId, m_suffix.c_str());
  ::SetDlgItemTextW(m_hWnd, kFolderId, m_folder.c_str());
  ::CheckRadioButton(m_hWnd, kSameFolderId, kOtherFolderId, m_destinationMode ? kOtherFolderId : kSameFolderId);
  ShowFormatName();
  // Reads the radio buttons back, so it must come after they have been set.
  EnableFolder();
  return TRUE;
}

BOOL CAlignImageFinish::OnSetActive() {
  m_pSheet->SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
  return CExtPropertyPage::OnSetActive();
}

void CAlignImageFinish::ShowFormatName() {
  std::wstring name;
  GetExportFormatName(name, m_format.format_id);
  ::SetDlgItemTextW(m_hWnd, kFormatNameId, name.c_str());
}

void CAlignImageFinish::EnableFolder() {
  m_destinationMode = ::IsDlgButtonChecked(m_hWnd, kOtherFolderId) == BST_CHECKED ? 1 : 0;
  ::EnableWindow(::GetDlgItem(m_hWnd, kFolderId), m_destinationMode);
  ::EnableWindow(::GetDlgItem(m_hWnd, kBrowseId), m_destinationMode);
}

// Copies the controls into the members on finishing. The buffer holds 260 characters with the
// terminator, so longer text is cut at 259.
void CAlignImageFinish::ReadData() {
  wchar_t text[260] = {};
  ::GetDlgItemTextW(m_hWnd, kSuffixId, text, 260);
  m_suffix = text;
  ::GetDlgItemTextW(m_hWnd, kFolderId, text, 260);
  m_folder = text;
  const LRESULT mode = ::SendDlgItemMessageW(m_hWnd, kExistingId, CB_GETCURSEL, 0, 0);
  // The combo's entries must stand in the order of the three existing-file constants. No selection
  // gives a negative index and falls back to asking.
  m_existingMode = mode >= 0 && mode <= 2 ? static_cast<int>(mode) : kAlignAskExisting;
  EnableFolder();
}

void CAlignImageFinish::ChooseFormat() {
  CFormatSelectDlg dialog(this);
  dialog.formatId = static_cast<int>(m_format.format_id);
  dialog.formatInfo = m_format;
  // Cancelling leaves the current format and its displayed name alone.
  if (dialog.DoModal() != IDOK) return;
  m_format = dialog.formatInfo;
  // The dialog keeps the id apart from the settings, so the chosen id is written over the one
  // inside them.
  m_format.format_id = static_cast<UINT>(dialog.formatId);
  ShowFormatName();
}

BOOL CAlignImageFinish::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) != BN_CLICKED) return CExtPropertyPage::OnCommand(wParam, lParam);
  switch (LOWORD(wParam)) {
    case kSameFolderId:
    case kOtherFolderId: EnableFolder(); return TRUE;
    case kBrowseId: {
      wchar_t folder[260] = {};
      ::GetDlgItemTextW(m_hWnd, kFolderId, folder, 260);
      if (BrowseForFolder(m_hWnd, kFolderTitle, folder)) ::SetDlgItemTextW(m_hWnd, kFolderId, folder);
      return TRUE;
    }
    case kFormatId: ChooseFormat(); return TRUE;
    default: return CExtPropertyPage::OnCommand(wParam, lParam);
  }
}

BOOL CAlignImageFinish::OnWizardFinish() {
  ReadData();
  // Filled by position, so the order must match the fields of AlignSaveRequest; ReadData has to
  // run first to bring the members up to date.
  AlignSaveRequest request{m_folder, m_suffix, m_existingMode, m_format};
  SaveAlignedImages(*m_pImageSet, request, m_hWnd, m_pSheet);
  return CExtPropertyPage::OnWizardFinish();
}

// ---- Sheet ----

CAlignFamilySheet::CAlignFamilySheet(CWnd* parent, const wchar_t* key, UINT options, tagKdaContext* context,
                                     IKdaFolder* folder)
    : CExtWizard(kCaptionText, parent, 0, key, options) {
  m_pContext = context;
  m_pSourceFolder = folder;
  // The folder stays the caller's, and the destructor closes it only if this flag is set later.
  m_bFolderOwned = FALSE;
  m_registryKey = key;
  m_selectPage.SetRegistryKey(key);
  // The order of adding is the order of the pages; a derived sheet appends its own after these
  // two.
  AddPage(&m_selectPage);
  AddPage(&m_pointsPage);
}

CAlignFamilySheet::~CAlignFamilySheet() {
  if (m_bFolderOwned && m_pSourceFolder != nullptr) KdaFolderClose(m_pSourceFolder);
  m_imageSet.Clear();
}

void CAlignFamilySheet::InitFamily(int command) {
  m_imageSet.cropOnLeave = false;
  // Connecting the pages and reading the skip setting come before the base initialisation, which
  // may already bring up a page that uses them.
  m_selectPage.m_pImageSet = m_pointsPage.m_pImageSet = &m_imageSet;
  m_selectPage.m_pSheet = m_pointsPage.m_pSheet = this;
  m_bSkipImagePage = KbaLoadRegBOOLW(m_registryKey.GetString(), kSkipValue, 0, 0);
  CExtWizard::OnInitDialog();
  SetHeaderState(kHeaderIcon);
  const wchar_t* title = CCommandTable::GetName(command);
  // A command without a name keeps the caption given to the constructor.
  if (title != nullptr && title[0] != 0) SetWindowText(title);
}

CAlignImageSheet::CAlignImageSheet(CWnd* parent, const wchar_t* key, UINT options, tagKdaContext* context,
                                   IKdaFolder* folder)
    : CAlignFamilySheet(parent, key, options, context, folder) {
  AddPage(&m_finishPage);
}

BOOL CAlignImageSheet::OnInitDialog() {
  // The finish page belongs to this sheet alone, so InitFamily does not connect it; that has to
  // happen before the base initialisation inside InitFamily.
  m_finishPage.m_pImageSet = &m_imageSet;
  m_finishPage.m_pSheet = this;
  InitFamily(kAlignCommand);
  return TRUE;
}

INT_PTR RunAlignImageWizard(HWND parent, const wchar_t* key, UINT options, tagKdaContext* context, IKdaFolder* folder) {
  return RunAlignFamilySheet<CAlignImageSheet>(parent, key, options, context, folder);
}
