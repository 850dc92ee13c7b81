// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/first_run/first_run_wizard.h"

#include <algorithm>
#include <cstring>
#include <cwctype>

#include "kba/kim_formats.h"
#include "kba/registry.h"
#include "kba/vector_formats.h"
#include "klu/shell/options/registry_values.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/system_info.h"
#include "klu/utils/text_helpers.h"
#include "klu/wizards/first_run/html_template.h"
#include "klu/wizards/first_run/older_versions.h"
#include "platform/shell/special_folders.h"
#include "platform/ui/button.h"
#include "platform/ui/listbox.h"
#include "platform/ui/user.h"
#include "platform/win/module.h"
#include "platform/win/text.h"

namespace {

constexpr UINT kCaption = 100;
constexpr UINT kHeaderTitle = 100, kHeaderSubtitle = 31481;
constexpr UINT kOlderVersionText = 30564;
constexpr UINT kBrowseTitle = 30578;
constexpr UINT kDocumentText = 30598;
constexpr UINT kBrowseBitmap = 4019;
constexpr COLORREF kTransparent = RGB(192, 192, 192);
// Bits of a mask, so pages can combine them: the thank-you page passes kBack | kFinish, which is
// 5.
constexpr DWORD kBack = 1, kNext = 2, kFinish = 4;
constexpr DWORD kRasterKind = 1, kVectorKind = 2;
constexpr char kProgId[] = "KLU130.Document";
constexpr int kViewerChoices = 2;

// The cast is unchecked, so the page's parent window must be a CFirstRunWizard; call it only once
// the page window exists, not from a page's constructor.
CFirstRunWizard& SheetOf(CWnd* page) { return *static_cast<CFirstRunWizard*>(page->GetParent()); }

// The pages call this from OnSetActive, because the sheet's header and buttons are shared and
// would otherwise keep the state of the page shown before.
void ShowButtons(CWnd* page, DWORD buttons) {
  CFirstRunWizard& wizard = SheetOf(page);
  wizard.SetHeaderTextIds(kHeaderTitle, kHeaderSubtitle);
  wizard.SetWizardButtonsEx(buttons, buttons);
}

}  // namespace

// ---- Welcome and thank-you pages ----

CFirstRunHtmlPage::CFirstRunHtmlPage(UINT templateId, const wchar_t* fileName, DWORD buttons)
    : CExtPropertyPage(templateId),
      browser_(SimpleBrowser::SBF_NOBORDER | SimpleBrowser::SBF_NOSCROLL),
      fileName_(fileName),
      buttons_(buttons) {}

std::wstring CFirstRunHtmlPage::PagePath() const { return GetResourcesFolder(FALSE, FALSE, TRUE) + fileName_; }

BOOL CFirstRunHtmlPage::OnInitDialog() {
  CExtPropertyPage::OnInitDialog();
  browser_.CreateInPlaceOf(this, kPlaceholderId);
  if (browser_.GetSafeHwnd() == nullptr) return TRUE;
  const std::wstring path = PagePath();
  // Markup passed as text has no location of its own, so the base folder is set first;
  // "/res/en/firstrun_welcome.htm" gives "/res/en".
  browser_.SetHtmlBaseFolder(path.substr(0, path.rfind(L'/')));
  browser_.WriteHtml(LoadHtmlTemplate(path.c_str()).c_str());
  return TRUE;
}

BOOL CFirstRunHtmlPage::OnSetActive() {
  const BOOL active = CExtPropertyPage::OnSetActive();
  ShowButtons(this, buttons_);
  return active;
}

CWelcomePage::CWelcomePage() : CFirstRunHtmlPage(kTemplate, L"firstrun_welcome.htm", kNext) {}

CThankYouPage::CThankYouPage() : CFirstRunHtmlPage(kTemplate, L"firstrun_thanks.htm", kBack | kFinish) {}

// ---- Import page ----

BOOL CImportSettingsPage::OnInitDialog() {
  CExtPropertyPage::OnInitDialog();
  const int newest = wizard_.NewestOlderVersion();
  SetDlgItemText(kLabelId, (LoadText(kOlderVersionText) + L" " + (newest ? VersionName(newest) : L"")).c_str());
  for (size_t i = 0; i < kBoxIds.size(); ++i) {
    CheckDlgButton(kBoxIds[i], choices_[i] ? BST_CHECKED : BST_UNCHECKED);
    // Greying a box leaves its tick, so without an older version Next still stores 1 for the
    // ticked ones.
    if (newest == 0) GetDlgItem(kBoxIds[i])->EnableWindow(FALSE);
  }
  return TRUE;
}

BOOL CImportSettingsPage::OnSetActive() {
  const BOOL active = CExtPropertyPage::OnSetActive();
  ShowButtons(this, kBack | kNext);
  return active;
}

LRESULT CImportSettingsPage::OnWizardNext() {
  // Paired with kBoxIds by index: box 21224 sets importSettings and box 21222, the seventh,
  // importInfoCache. A change to one order needs the same change in the other. The members stay 0
  // until Next leaves this page.
  int32_t* members[] = {&wizard_.importSettings,  &wizard_.importKeywords,  &wizard_.importArchive,
                        &wizard_.importDataFileA, &wizard_.importDataFileB, &wizard_.importDataFileC,
                        &wizard_.importInfoCache};
  for (size_t i = 0; i < kBoxIds.size(); ++i) {
    choices_[i] = IsDlgButtonChecked(kBoxIds[i]) == BST_CHECKED ? 1 : 0;
    *members[i] = choices_[i];
  }
  return CExtPropertyPage::OnWizardNext();
}

// ---- Configuration page ----

BOOL CAppConfigPage::OnInitDialog() {
  CExtPropertyPage::OnInitDialog();
  // The wizard's folder is the fallback; one stored by the newest older version wins. The choice
  // reaches the wizard only in OnWizardNext.
  std::wstring folder = wizard_.picturesFolder;
  if (const int newest = wizard_.NewestOlderVersion()) {
    const std::wstring older = ReadSoftwareRegString(VersionTree(newest) + L"\\Preferences\\Folders", L"MyPicturesFolder");
    if (!older.empty()) folder = older;
  }
  SetDlgItemText(kFolderId, folder.c_str());
  browse_.SubclassDlgItem(kBrowseId, this);
  browse_.SetBitmaps(kBrowseBitmap, kTransparent, TRUE, FALSE);
  CheckRadioButton(kFirstViewerId, kFirstViewerId + kViewerChoices - 1, kFirstViewerId);
  return TRUE;
}

BOOL CAppConfigPage::OnSetActive() {
  const BOOL active = CExtPropertyPage::OnSetActive();
  ShowButtons(this, kBack | kNext);
  return active;
}

BOOL CAppConfigPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) != kBrowseId || HIWORD(wParam) != BN_CLICKED) return CExtPropertyPage::OnCommand(wParam, lParam);
  wchar_t folder[MAX_PATH] = {};
  GetDlgItemTextW(m_hWnd, kFolderId, folder, MAX_PATH);
  if (BrowseForFolder(m_hWnd, kBrowseTitle, folder)) SetDlgItemText(kFolderId, folder);
  return TRUE;
}

LRESULT CAppConfigPage::OnWizardNext() {
  GetDlgItemTextW(m_hWnd, kFolderId, wizard_.picturesFolder, MAX_PATH);
  // The stored type is the offset from the first radio id: 21210 gives 1. Zero also stands when
  // neither button is ticked.
  wizard_.browseViewerType = 0;
  for (int choice = 0; choice < kViewerChoices; ++choice) {
    if (IsDlgButtonChecked(kFirstViewerId + choice) == BST_CHECKED) wizard_.browseViewerType = choice;
  }
  return CExtPropertyPage::OnWizardNext();
}

// ---- File-type page ----

BOOL CFileAssocXPPage::OnInitDialog() {
  CExtPropertyPage::OnInitDialog();
  shield_.SubclassDlgItem(kShieldId, this);
  CheckDlgButton(kExtensionId, IsUserInAdministratorsGroup(nullptr) ? BST_CHECKED : BST_UNCHECKED);
  // AddFormat asks the registrar for current owners and writes into the entry array, so both must
  // exist before the first format is added. Creating them anew also drops what an earlier
  // initialisation left.
  wizard_.fileTypeRegistrar = std::make_unique<CFileTypeRegistrar>();
  wizard_.fileTypeRegistrar->Init(RunningProgramPath().c_str(), kProgId, kp::WideToUtf8(LoadText(kDocumentText)).c_str(),
                                  nullptr);
  wizard_.fileTypes = std::make_unique<FileTypeEntry[]>(CFirstRunWizard::kMostFileTypes);
  wizard_.fileTypeCount = 0;
  // The list takes the placeholder's place.
  CWnd* placeholder = GetDlgItem(kListId);
  // The rectangle must be read before the placeholder goes, and GetWindowRect reports screen
  // coordinates while Create expects the parent's client coordinates.
  RECT rect{};
  placeholder->GetWindowRect(&rect);
  ScreenToClient(&rect);
  placeholder->DestroyWindow();
  list_.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOINTEGRALHEIGHT,
               rect, this, kListId);
  list_.SetFont(GetFont(), FALSE);
  KimFormatEnumRecord record{};
  // The count check keeps a free slot for AddFormat, which writes at the end of the used entries
  // without a capacity check of its own.
  for (int i = 0; i < KIMCountImportFormats() && wizard_.fileTypeCount < CFirstRunWizard::kMostFileTypes; ++i) {
    if (KIMEnumerateImportFormatsW(i, &record)) AddFormat(record.extension, record.format_id, record.name, kRasterKind);
  }
  // Vector formats come second, so for an extension that both lists contain the vector format
  // replaces the raster one.
  for (int i = 0; i < KVLCountImportFormats() && wizard_.fileTypeCount < CFirstRunWizard::kMostFileTypes; ++i) {
    if (KVLEnumerateImportFormatsW(i, &record) && !KVLIsPreviewOnlyFormat(record.format_id)) {
      AddFormat(record.extension, record.format_id, record.name, kVectorKind);
    }
  }
  list_.SaveCheckStates();
  return TRUE;
}

void CFileAssocXPPage::AddFormat(const wchar_t* extensionText, int formatId, const wchar_t* description, DWORD kind) {
  const std::string extension = kp::WideToUtf8(extensionText);
  // The text must fit extension[16] with its terminator, so 2 to 15 bytes including the dot pass:
  // ".jpg" has 4, a lone "." is dropped.
  if (extension.size() < 2 || extension.size() >= sizeof(FileTypeEntry::extension) || extension[0] != '.') return;
  FileTypeEntry* const first = wizard_.fileTypes.get();
  FileTypeEntry* const end = first + wizard_.fileTypeCount;
  // When nothing matches, entry is the first unused slot and the writes below fill it; it counts
  // only after the increment at the end.
  FileTypeEntry* entry = std::find_if(first, end, [&](const FileTypeEntry& e) { return extension == e.extension; });
  const bool added = entry == end;
  if (!added) {
    // One row per extension: the earlier format's row goes before the new one is added, while its
    // array slot is reused.
    if (const int item = ItemOf(extension.c_str()); item >= 0) list_.DeleteString(static_cast<UINT>(item));
  }
  const std::wstring text = FileTypeRowStart(extension) + description;
  const int item = list_.AddString(reinterpret_cast<LPCWSTR>(new SFormatEntry{text.c_str(), kind}));
  list_.SetCheck(item, 1);
  SafeStrNCpy(entry->extension, extension.c_str(), sizeof entry->extension);
  std::string previous = StoredPreviousOwner(extension);
  // A handler of another program now is the one to give back.
  if (char* owner = wizard_.fileTypeRegistrar->GetUserExtensionOwner(extension.c_str())) {
    // Either id means the suite already holds the extension. The stored owner then stays, so the
    // suite is not recorded as its own predecessor; an owner such as "Other.Image" would replace
    // it.
    if (std::strcmp(owner, kProgId) != 0 && wizard_.fileTypeRegistrar->ProgId(extension.c_str()) != owner) {
      previous = owner;
    }
    delete[] owner;
  }
  SafeStrNCpy(entry->previousProgId, previous.c_str(), sizeof entry->previousProgId);
  entry->formatId = formatId;
  if (added) ++wizard_.fileTypeCount;
}

int CFileAssocXPPage::ItemOf(const char* extension) const {
  // The tab that ends the row start keeps a short extension from matching a longer one: " JPE\t"
  // does not fit a row that begins " JPEG\t".
  return list_.FindItemByPrefix(-1, FileTypeRowStart(extension).c_str());
}

void CFileAssocXPPage::TickAll(int tick) {
  for (int item = 0; item < list_.GetCount(); ++item) list_.SetCheck(item, tick);
  list_.Invalidate();
}

BOOL CFileAssocXPPage::OnSetActive() {
  const BOOL active = CExtPropertyPage::OnSetActive();
  ShowButtons(this, kBack | kNext);
  return active;
}

BOOL CFileAssocXPPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED && (LOWORD(wParam) == kTickAllId || LOWORD(wParam) == kClearAllId)) {
    TickAll(LOWORD(wParam) == kTickAllId ? 1 : 0);
    return TRUE;
  }
  return CExtPropertyPage::OnCommand(wParam, lParam);
}

LRESULT CFileAssocXPPage::OnWizardNext() {
  // Rows are looked up by extension, not by index, because a replaced format keeps its array slot
  // while its row is deleted and added again. An entry without a row counts as not ticked.
  for (int i = 0; i < wizard_.fileTypeCount; ++i) {
    FileTypeEntry& entry = wizard_.fileTypes[i];
    const int item = ItemOf(entry.extension);
    entry.takeOver = item >= 0 && list_.GetCheck(item) ? 1 : 0;
  }
  wizard_.registerExplorerExtension = IsDlgButtonChecked(kExtensionId) == BST_CHECKED ? 1 : 0;
  return CExtPropertyPage::OnWizardNext();
}

// ---- The wizard ----

CFirstRunWizard::CFirstRunWizard(CWnd* parent, UINT startPage, const wchar_t* key)
    : CExtWizard(kCaption, parent, startPage, key, kExtWizardHeader) {
  AddPage(&welcomePage);
  // Once the take-over is marked as done the page is left out; its OnWizardNext then never runs
  // and the import members stay 0.
  if (KbaLoadRegIntW(L"Preferences", L"PreventImportFromPreviousVersions", 0, 0, 1, 0) != 1) AddPage(&importPage);
  AddPage(&configPage);
  AddPage(&fileTypesPage);
  AddPage(&thanksPage);
  std::wstring folder;
  // An empty stored folder counts as missing. The system's pictures folder is next, and if that
  // fails too the folder starts empty.
  if (!ReadRegPath(L"Preferences\\Folders", L"MyPicturesFolder", folder) || folder.empty()) {
    wchar_t pictures[MAX_PATH] = {};
    if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_MYPICTURES, nullptr, 0, pictures))) folder = pictures;
  }
  SafeWcsNCpy(picturesFolder, folder.c_str(), MAX_PATH);
}

CFirstRunWizard::~CFirstRunWizard() = default;

BOOL CFirstRunWizard::OnInitDialog() {
  // Comes before the base call so that the flags are set when the pages' OnInitDialog asks for the
  // newest version.
  olderVersionPresent = DetectOlderVersions();
  return CExtWizard::OnInitDialog();
}

// The leading :: is needed: inside the class the member's name hides the free function.
int CFirstRunWizard::NewestOlderVersion() const { return ::NewestOlderVersion(olderVersionPresent); }
