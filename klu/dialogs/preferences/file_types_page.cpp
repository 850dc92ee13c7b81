// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/preferences/file_types_page.h"

#include <algorithm>
#include <cwctype>

#include "kba/kim_formats.h"
#include "kba/registry.h"
#include "kba/vector_formats.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "platform/shell/change_notify.h"
#include "platform/ui/button.h"
#include "platform/ui/combobox.h"
#include "platform/ui/listbox.h"
#include "platform/ui/user.h"
#include "platform/win/module.h"
#include "platform/win/registry.h"
#include "platform/win/text.h"

namespace {

// Fills a list with the file extensions of the raster and vector import formats, ticks those now
// associated with the program, and on OK writes the changed ticks to the registry. OnInitDialog
// sets up m_registrar first, since FillTypes asks it about each extension through AddFormat.
// m_entries keeps the format and previous handler per extension, while the ticks live in the list;
// TypeRow joins the two by the start of the row's text. The saved check states and
// m_nStartViewerType are the baseline that UpdateModified, Commit and OnOK compare against.
constexpr UINT kViewerText = 31750;
constexpr UINT kEditorText = 31743;
constexpr UINT kDocumentText = 30598;
constexpr UINT kWriteFailedText = 31101;
constexpr char kProgId[] = "KLU130.Document";
constexpr DWORD kRasterSource = 1;
constexpr DWORD kVectorSource = 2;

}  // namespace

BOOL CSetupFileTypesPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  m_viewerType.SubclassDlgItem(kViewerType, this);
  m_viewerType.AddString(LoadText(kViewerText).c_str());
  m_viewerType.AddString(LoadText(kEditorText).c_str());
  const CKluCoordinator* coordinator = GetCoordinator();
  m_nStartViewerType = coordinator != nullptr ? coordinator->GetShellViewerType() : 0;
  m_viewerType.SetCurSel(m_nStartViewerType);
  // The list takes the placeholder's place.
  CWnd* placeholder = GetDlgItem(kTypes);
  // The rectangle has to be read before the placeholder is destroyed, and turned from screen to
  // client coordinates for Create. The new list then reuses the id kTypes.
  RECT rect{};
  placeholder->GetWindowRect(&rect);
  ScreenToClient(&rect);
  placeholder->DestroyWindow();
  m_types.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOINTEGRALHEIGHT, rect, this, kTypes);
  m_types.SetFont(GetFont(), FALSE);
  // Must come before FillTypes, which reads associations and owners through the registrar.
  m_registrar.Init(RunningProgramPath().c_str(), kProgId, kp::WideToUtf8(LoadText(kDocumentText)).c_str(), nullptr);
  FillTypes();
  // Taken once the rows have their first ticks; otherwise the ticks set while filling would count
  // as the user's changes.
  m_types.SaveCheckStates();
  return TRUE;
}

// Adds a row for the extension, or replaces the one it has. When two formats share an extension,
// the later call wins: the old row goes, the format and description are the new ones, and there is
// still one entry. An extension without a leading dot, or with nothing after it, is ignored. Once
// kMostTypes entries exist, new extensions are dropped but known ones are still updated.
void CSetupFileTypesPage::AddFormat(const wchar_t* extensionText, UINT format, const wchar_t* description, DWORD source) {
  const std::string extension = kp::WideToUtf8(extensionText);
  if (extension.size() < 2 || extension[0] != '.') return;
  auto entry = std::find_if(m_entries.begin(), m_entries.end(), [&](const TypeEntry& e) { return e.extension == extension; });
  if (entry == m_entries.end()) {
    if (m_entries.size() == kMostTypes) return;
    // The insertion may move the vector's storage, so entry is taken anew from what insert
    // returns.
    entry = m_entries.insert(m_entries.end(), TypeEntry{extension, StoredPreviousOwner(extension), format});
  } else if (const int row = TypeRow(extension.c_str()); row >= 0) {
    m_types.DeleteString(static_cast<UINT>(row));
  }
  entry->format = format;
  const std::wstring text = FileTypeRowStart(extension) + description;
  // The string parameter carries a pointer to an SFormatEntry, not characters.
  const int row = m_types.AddString(reinterpret_cast<LPCWSTR>(new SFormatEntry{text.c_str(), source}));
  m_types.SetCheck(row, m_registrar.IsAssociated(extension.c_str()) ? 1 : 0);
  // A handler of another program now is the one to give back.
  if (char* owner = m_registrar.GetUserExtensionOwner(extension.c_str())) {
    if (m_registrar.ProgId(extension.c_str()) != owner) entry->previous = owner;
    delete[] owner;
  }
}

// Each format's row asks the registry some eight questions: they are answered in one read of
// each hive rather than one each.
void CSetupFileTypesPage::FillTypes() {
  const kp::RegistryBatch user(HKEY_CURRENT_USER, kp::RegistryBatch::Kind::kRead);
  const kp::RegistryBatch machine(HKEY_LOCAL_MACHINE, kp::RegistryBatch::Kind::kRead);
  KimFormatEnumRecord record{};
  for (int i = 0; i < KIMCountImportFormats() && m_entries.size() <= kMostTypes; ++i) {
    if (KIMEnumerateImportFormatsW(i, &record)) AddFormat(record.extension, record.format_id, record.name, kRasterSource);
  }
  // Vector formats come second, so they take over the row of an extension that a raster format has
  // already listed.
  for (int i = 0; i < KVLCountImportFormats(); ++i) {
    if (KVLEnumerateImportFormatsW(i, &record) && !KVLIsPreviewOnlyFormat(record.format_id)) {
      AddFormat(record.extension, record.format_id, record.name, kVectorSource);
    }
  }
}

// Rows are searched by text because DeleteString in AddFormat shifts the rows below, which would
// make remembered indices stale. The prefix has to come from FileTypeRowStart, as the row's text
// does.
int CSetupFileTypesPage::TypeRow(const char* extension) const {
  const std::wstring start = FileTypeRowStart(extension);
  return m_types.FindItemByPrefix(-1, start.c_str());
}

void CSetupFileTypesPage::CheckAll(int check) {
  for (int row = 0; row < m_types.GetCount(); ++row) m_types.SetCheck(row, check);
  m_types.Invalidate();
  UpdateModified();
}

void CSetupFileTypesPage::UpdateModified() {
  SetModified(m_types.ChecksChanged() || m_viewerType.GetCurSel() != m_nStartViewerType);
}

BOOL CSetupFileTypesPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  // Has to precede the BN_CLICKED test: CBN_SELCHANGE is a different code and would go to the base
  // class.
  if (id == kFormatsListClickId || (id == kViewerType && code == CBN_SELCHANGE)) {
    UpdateModified();
    return TRUE;
  }
  if (code != BN_CLICKED) return CPropertyPage::OnCommand(wParam, lParam);
  switch (id) {
    case kSelectAll: CheckAll(1); break;
    case kClearAll: CheckAll(0); break;
    case kPreferencesDefaultsCommand:
      // Set before CheckAll, whose closing UpdateModified then sees both the viewer type and the
      // ticks.
      m_viewerType.SetCurSel(0);
      CheckAll(0);
      break;
    default: return CPropertyPage::OnCommand(wParam, lParam);
  }
  return TRUE;
}

// Ticked extensions are taken over (the handler they had is stored to give back later),
// unticked ones go back to the handler they had before.
void CSetupFileTypesPage::Commit() {
  BOOL written = m_registrar.RegisterBaseProgIdAndApplication(CFileTypeRegistrar::LookupIconIndex(nullptr), FALSE);
  if (!m_types.ChecksChanged()) {
    // With no tick changed, the extensions already associated just get their open command
    // refreshed, and the result does not count towards the error message.
    for (const TypeEntry& entry : m_entries) {
      if (m_registrar.IsAssociated(entry.extension.c_str())) m_registrar.UpdateOpenCommand(entry.extension.c_str(), FALSE);
    }
  } else {
    for (const TypeEntry& entry : m_entries) {
      const int row = TypeRow(entry.extension.c_str());
      if (row < 0) continue;
      if (m_types.GetCheck(row)) {
        // The &= still makes the call after an earlier failure, so one extension that can't be
        // written does not stop the rest, and one message at the end covers them all.
        written &= m_registrar.TakeOverExtension(entry.extension.c_str(), entry.format, entry.previous.c_str());
      } else if (m_registrar.IsAssociated(entry.extension.c_str())) {
        written &= m_registrar.UnassociateExtension(entry.extension.c_str(),
                                                    entry.previous.empty() ? nullptr : entry.previous.c_str(), FALSE);
      }
    }
    // Sent once after the loop, so the shell is told when the associations are all in place.
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
    m_types.SaveCheckStates();
  }
  if (!written) AppMessageBoxId(m_hWnd, kWriteFailedText, MB_OK | MB_ICONERROR, -1);
}

void CSetupFileTypesPage::OnOK() {
  Commit();
  const int viewerType = m_viewerType.GetCurSel();
  CKluCoordinator* coordinator = GetCoordinator();
  if (coordinator != nullptr && viewerType != m_nStartViewerType) coordinator->SetShellViewerType(viewerType);
  // The stored choice becomes the new baseline for later comparisons.
  m_nStartViewerType = viewerType;
  SetModified(FALSE);
  CPropertyPage::OnOK();
}
