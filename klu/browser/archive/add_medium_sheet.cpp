// SPDX-License-Identifier: GPL-3.0-or-later
// The add-medium wizard's sheet, its folder records, and its first and last pages.
#include "klu/browser/archive/add_medium_sheet.h"

#include "kba/media_formats.h"
#include "kba/registry.h"
#include "klu/browser/archive/add_medium_progress.h"
#include "klu/controls/drive_combo/location_items.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/wait_cursor.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

constexpr char kPathKey[] = "Dialogs\\AddMedium\\Path";
constexpr char kNameKey[] = "Dialogs\\AddMedium\\Name";
using namespace add_medium_text;

}  // namespace

int AddMediumMessage(CWnd* page, UINT text, UINT type) { return AppMessageBoxId(page->GetSafeHwnd(), text, type, -1); }

// Fills the code into the message text as eight hex digits, so E_FAIL reads 0x80004005.
void TellAddMediumCode(CWnd* page, UINT format, HRESULT code) {
  wchar_t hex[16] = {};
  swprintf(hex, 16, L"0x%08X", static_cast<unsigned>(code));
  const std::wstring text = LoadTextFilled(format, {hex});
  AppMessageBox(page->GetSafeHwnd(), text.c_str(), MB_OK | MB_ICONERROR, nullptr);
}

// ---- Folder records ----

FolderRecord* MediumFolderRecords::Fill(FolderRecord& record, tagKdaArchiveFolderNode& node) {
  // The record borrows the node's string, so the medium must outlive the records built from it.
  record.name = node.name.c_str();
  record.included = node.included;
  // A folder that is left out never counts as checked, whatever its takeFiles says.
  record.checked = node.included && node.takeFiles;
  record.fileCount = node.fileCount;
  record.childCount = static_cast<int>(node.children.size());
  record.children = nullptr;
  if (record.childCount == 0) return &record;
  // Each folder with children gets one array for them. The vector owns the arrays through
  // pointers, so when it grows during the recursion the arrays stay where they are and the
  // children pointers already handed out remain valid.
  blocks_.push_back(std::make_unique<FolderRecord[]>(node.children.size()));
  record.children = blocks_.back().get();
  for (size_t i = 0; i < node.children.size(); ++i) Fill(record.children[i], node.children[i]);
  return &record;
}

// Replaces all records, so pointers from an earlier Data() are no longer valid. With no medium the
// root stays null, which makes WriteBack do nothing.
void MediumFolderRecords::Build(tagKdaArchiveMediumInfo* medium) {
  blocks_.clear();
  root_ = {};
  data_ = {};
  if (medium == nullptr) return;
  data_.root = Fill(root_, medium->root);
  data_.includedFolders = medium->folderTotal;
  data_.checkedFiles = medium->fileTotal;
}

namespace {

// Records and nodes are matched by position alone, so the medium's tree must still have the shape
// it had when the records were built.
void WriteRecord(const FolderRecord& record, tagKdaArchiveFolderNode& node) {
  node.included = record.included ? 1 : 0;
  node.takeFiles = record.checked ? 1 : 0;
  for (int i = 0; i < record.childCount && i < static_cast<int>(node.children.size()); ++i) {
    WriteRecord(record.children[i], node.children[static_cast<size_t>(i)]);
  }
}

}  // namespace

// The totals are taken from data_ as they stand and are not counted again here.
void MediumFolderRecords::WriteBack(tagKdaArchiveMediumInfo* medium) const {
  if (medium == nullptr || data_.root == nullptr) return;
  WriteRecord(*data_.root, medium->root);
  medium->folderTotal = data_.includedFolders;
  medium->fileTotal = data_.checkedFiles;
}

// ---- The sheet ----

CAddMediumSheet::CAddMediumSheet(UINT caption, IKdaArchive* archive, CWnd* parent, UINT firstPage)
    : CPropertySheet(caption, parent, firstPage), m_spArchive(archive) {
  // The order here is the order of the wizard, and later pages need the earlier ones: the path
  // page reads the medium, the filter page recounts it, the folders page shows the result and the
  // name page adds it.
  for (CPropertyPage* page : std::initializer_list<CPropertyPage*>{&m_pathPage, &m_filterPage, &m_foldersPage,
                                                                   &m_thumbnailPage, &m_previewPage, &m_namePage}) {
    AddPage(page);
  }
  SetWizardMode();
}

// FreeMedium needs the archive pointer, which still exists here because members are destroyed only
// after this body.
CAddMediumSheet::~CAddMediumSheet() {
  KdaFormatDeleteExtFilter(m_hExtFilter);
  FreeMedium();
}

void CAddMediumSheet::FreeMedium() {
  if (m_pMedium != nullptr && m_spArchive) m_spArchive->FreeMediumInfo(m_pMedium);
  m_pMedium = nullptr;
  m_folders.Build(nullptr);
}

// Lets go of the medium read before, then reads the one in the drive. On failure m_pMedium is
// null, so the folder records end up empty and nothing is freed later that was never made.
HRESULT CAddMediumSheet::MountMedium(const wchar_t* drive) {
  FreeMedium();
  if (!m_spArchive) return E_UNEXPECTED;
  const HRESULT result = m_spArchive->CreateMediumInfo(drive, m_bIndexFolders, &m_pMedium);
  if (FAILED(result)) m_pMedium = nullptr;
  m_folders.Build(m_pMedium);
  return result;
}

namespace {

void IncludeEveryFolder(tagKdaArchiveFolderNode& node) {
  node.included = 1;
  node.takeFiles = 1;
  for (tagKdaArchiveFolderNode& child : node.children) IncludeEveryFolder(child);
}

}  // namespace

// Keeps a duplicate of the filter, or none for every file, and recounts the medium with it. The
// old filter is deleted first, so the caller must not pass the sheet's own. Folder choices made
// earlier are dropped, since every folder is included again and the records are rebuilt.
HRESULT CAddMediumSheet::SetExtFilter(const KdaExtFilter* filter) {
  KdaFormatDeleteExtFilter(m_hExtFilter);
  m_hExtFilter = filter != nullptr ? KdaFormatDuplicateExtFilter(filter) : nullptr;
  if (m_pMedium == nullptr) return E_UNEXPECTED;
  // Folders left out earlier have to be back in before the recount; otherwise going back and
  // choosing a wider filter could start from the narrower selection.
  IncludeEveryFolder(m_pMedium->root);
  const HRESULT result = m_spArchive->RecountMediumInfo(m_pMedium, m_bIndexFolders, m_hExtFilter);
  m_folders.Build(m_pMedium);
  return result;
}

void CAddMediumSheet::SetThumbnails(BOOL generate, const tagKdaArchivePreviewSpec& settings) {
  m_bThumbnails = generate;
  m_thumbnail = settings;
}

void CAddMediumSheet::SetPreviews(BOOL generate, const tagKdaArchivePreviewSpec& settings) {
  m_bPreviews = generate;
  m_preview = settings;
}

// Writes the folder choices into the medium and hands it to the archive with everything the pages
// have collected. The request points at the caller's name, at the sheet's members and at the local
// progress dialog, so all of these must last until the archive's call returns.
HRESULT CAddMediumSheet::AddMedium(const wchar_t* name, BOOL eject) {
  if (m_pMedium == nullptr) return KDA_E_ARCHIVE_NO_MEDIUM;
  m_folders.WriteBack(m_pMedium);
  CAddMediumProgressDialog progress(this);
  tagKdaArchiveAddMedium request;
  request.displayName = name;
  request.recount = 0;
  request.prune = m_bIndexFolders;
  request.info = m_pMedium;
  request.filter = m_hExtFilter;
  // A null pointer tells the archive that no thumbnails are wanted; the large previews work the
  // same way.
  request.thumbnail = m_bThumbnails ? &m_thumbnail : nullptr;
  request.largePreview = m_bPreviews ? &m_preview : nullptr;
  request.createTimeFromMetadata = 1;
  request.modifyTimeFromMetadata = 1;
  request.progress = CAddMediumProgressDialog::Callback;
  // Callback casts this value back to a CAddMediumProgressDialog pointer, so it must be the
  // address of exactly that type.
  request.user = reinterpret_cast<uint64_t>(&progress);
  request.eject = eject;
  request.previewsAsFiles = KbaLoadRegBOOL(kKey, "ExternalPreviews", TRUE, 0);
  const HRESULT result = m_spArchive->AddMedium(&request);
  // The progress window is closed before returning, so it is gone when the name page shows its
  // message.
  progress.End();
  return result;
}

void CAddMediumSheet::PostWizardButtons(DWORD buttons) {
  // The message is posted, not sent, so it is handled only after the page's activation has
  // finished. Pages call this from OnSetActive.
  if (GetSafeHwnd() != nullptr) PostMessage(PSM_SETWIZBUTTONS, 0, static_cast<LPARAM>(buttons));
}

// ---- Path page ----

BOOL CAddMediumPathPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // The drive list takes the place of its placeholder, in the dialog's font.
  CRect place;
  if (CWnd* placeholder = GetDlgItem(kDrivesId)) {
    placeholder->GetWindowRect(&place);
    ScreenToClient(&place);
    placeholder->DestroyWindow();
  }
  if (m_drives.Create(this, place, kDrivesId, 0)) {
    m_drives.SetFont(GetFont());
    int disc = -1;
    const int first = m_drives.AddMyComputer(&disc);
    // AddMyComputer may report a disc entry through its argument. If that is still -1, the
    // selection falls back to the entry it returned.
    m_drives.SetCurSel(disc >= 0 ? disc : first);
  }
  CheckDlgButton(kFoldersId, KbaLoadRegBOOL(kPathKey, "Folders", TRUE, 0) ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

BOOL CAddMediumPathPage::OnSetActive() {
  m_sheet.PostWizardButtons(PSWIZB_NEXT);
  return CPropertyPage::OnSetActive();
}

// Only a selection exactly one level deep counts as a drive. Anything else gives an empty string,
// which OnKillActive answers with a message.
std::wstring CAddMediumPathPage::ChosenDrive() const {
  if (m_drives.GetSafeHwnd() == nullptr || m_drives.GetSelectedPathDepth() != 1) return {};
  kp::ComPtr<IKluPath> location;
  m_drives.GetSelectedPathPart(0, location.Put());
  kp::ComPtr<IKdaItem> item;
  item.Attach(MakeLocationItem(location.Get()));
  return ItemFilePath(item.Get());
}

// Reads the chosen medium as the user leaves the page; FALSE keeps the page open. Each leaving
// reads the medium anew, also after the user has come back from a later page.
BOOL CAddMediumPathPage::OnKillActive() {
  // This has to be set before MountMedium, which passes it on to the archive.
  m_sheet.m_bIndexFolders = IsDlgButtonChecked(kFoldersId) == BST_CHECKED;
  KbaSaveRegBOOL(kPathKey, "Folders", m_sheet.m_bIndexFolders, 0);
  const std::wstring drive = ChosenDrive();
  if (drive.empty()) {
    AddMediumMessage(this, kNoDrive, MB_OK | MB_ICONWARNING);
    m_drives.SetFocus();
    return FALSE;
  }
  HRESULT result = S_OK;
  {
    // The inner block ends the wait cursor before a message box can appear.
    WaitCursor wait;
    result = m_sheet.MountMedium(drive.c_str());
  }
  if (result == KDA_E_ARCHIVE_NO_MEDIUM) {
    AddMediumMessage(this, kNoMedium, MB_OK | MB_ICONWARNING);
    return FALSE;
  }
  if (FAILED(result)) {
    TellAddMediumCode(this, kReadFailedFormat, result);
    return FALSE;
  }
  // The medium is not null here because mounting has succeeded. If the user declines, it stays
  // with the sheet until the next mounting or the sheet's end frees it.
  if (m_sheet.Medium()->alreadyArchived &&
      AddMediumMessage(this, kAlreadyArchived, MB_YESNO | MB_ICONQUESTION) != IDYES) {
    return FALSE;
  }
  return CPropertyPage::OnKillActive();
}

// ---- Name page ----

BOOL CAddMediumNamePage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  CheckDlgButton(kEjectId, KbaLoadRegBOOL(kNameKey, "Eject", TRUE, 0) ? BST_CHECKED : BST_UNCHECKED);
  ShowMedium();
  return TRUE;
}

BOOL CAddMediumNamePage::OnSetActive() {
  m_sheet.PostWizardButtons(PSWIZB_BACK | PSWIZB_FINISH);
  const BOOL shown = CPropertyPage::OnSetActive();
  // The medium may have changed since the page was last shown, so the fields are filled again at
  // each activation. A name typed before going back is replaced by this.
  ShowMedium();
  return shown;
}

void CAddMediumNamePage::ShowMedium() {
  const tagKdaArchiveMediumInfo* medium = m_sheet.Medium();
  std::wstring name, serial;
  if (medium != nullptr) {
    // The medium's own label comes first, and the suggested name is used only when the label is
    // empty.
    name = !medium->volumeLabel.empty() ? medium->volumeLabel : medium->suggestedName;
    // The serial number is shown in two halves of four digits, so 0x1A2B3C4D becomes 1A2B-3C4D.
    wchar_t text[16] = {};
    swprintf(text, 16, L"%.4X-%.4X", static_cast<unsigned>(medium->volumeSerialNumber >> 16),
             static_cast<unsigned>(medium->volumeSerialNumber & 0xFFFF));
    serial = text;
  }
  SetDlgItemText(kNameId, name.c_str());
  SetDlgItemText(kSerialId, serial.c_str());
  SelectName();
}

void CAddMediumNamePage::SelectName() {
  if (CWnd* edit = GetDlgItem(kNameId)) {
    edit->SendMessage(EM_SETSEL, 0, -1);
    edit->SetFocus();
  }
}

// Adds the medium under the typed name. Returning FALSE keeps the wizard open with the name
// selected for another try; success and cancelling both close it.
BOOL CAddMediumNamePage::OnWizardFinish() {
  const BOOL eject = IsDlgButtonChecked(kEjectId) == BST_CHECKED;
  KbaSaveRegBOOL(kNameKey, "Eject", eject, 0);
  CString name;
  GetDlgItemText(kNameId, name);
  if (name.IsEmpty()) {
    AddMediumMessage(this, kNoName, MB_OK | MB_ICONWARNING);
    SelectName();
    return FALSE;
  }
  // Only an OK to the missing or other medium message goes round again; every other outcome
  // returns. The name was read before the loop, so a retry uses the same one.
  for (;;) {
    HRESULT result = S_OK;
    {
      WaitCursor wait;
      result = m_sheet.AddMedium(name, eject);
    }
    // A medium that is gone or changed is asked for again; the user may also give up and stay.
    if (result == KDA_E_ARCHIVE_NO_MEDIUM || result == KDA_E_ARCHIVE_OTHER_MEDIUM) {
      const UINT text = result == KDA_E_ARCHIVE_NO_MEDIUM ? kNoMedium : kOtherMedium;
      if (AddMediumMessage(this, text, MB_OKCANCEL | MB_ICONWARNING) == IDOK) continue;
    } else if (result == KDA_E_ARCHIVE_READ_ONLY) {
      AddMediumMessage(this, kArchiveClosed, MB_OK | MB_ICONERROR);
    } else if (result == KDA_E_ARCHIVE_NAME_TAKEN) {
      AddMediumMessage(this, kNameUnusable, MB_OK | MB_ICONWARNING);
    } else if (result == KDA_S_ARCHIVE_CANCELLED) {
      AddMediumMessage(this, kCancelled, MB_OK | MB_ICONINFORMATION);
      return CPropertyPage::OnWizardFinish();
    } else if (FAILED(result)) {
      TellAddMediumCode(this, kAddFailedFormat, result);
    } else {
      AddMediumMessage(this, kAdded, MB_OK | MB_ICONINFORMATION);
      return CPropertyPage::OnWizardFinish();
    }
    SelectName();
    return FALSE;
  }
}
