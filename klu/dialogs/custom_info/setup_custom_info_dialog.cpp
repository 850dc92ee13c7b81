// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/custom_info/setup_custom_info_dialog.h"

#include <kba/kim_info.h>
#include <kba/registry.h>

#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/path_helpers.h"
#include "platform/shell/special_folders.h"
#include "platform/ui/afx/afxcombo.h"
#include "platform/ui/combobox.h"
#include "platform/ui/afx/afxdd.h"
#include "platform/ui/afx/afxfiledlg.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/list_view.h"
#include "platform/win/files.h"

namespace {

// Edits the list of custom fields kept in an XML file. The list control is the only store of the
// rows: loading fills it, Add, Replace, Delete and dragging change it, and OK reads it back to
// check and write it. Selecting a row copies it into the editor boxes, and EditorRow turns the
// boxes back into a row. The members bound to the boxes are current only after UpdateData, so
// handlers read the boxes before judging them and call ShowValues after setting members. Two
// flags, initialised and exchanging, keep the dialog's own filling of boxes from being taken for
// typing.
constexpr wchar_t kKey[] = L"Dialogs\\SetupCustomInfo";
constexpr UINT kBrowseBitmap = 4019;
constexpr COLORREF kBitmapMask = RGB(192, 192, 192);
constexpr UINT kFilterText = 30595;
constexpr UINT kSaveAmongUserDataText = 31390;
constexpr UINT kBadNamespaceText = 31391;
constexpr UINT kReplaceRowsText = 31395;
constexpr UINT kBadNameText = 31399;
constexpr UINT kDuplicateText = 31400;
constexpr UINT kNotWrittenText = 30506;  // %1: the file
constexpr UINT kLoadedAtNextStartText = 30881;
// The type combo's entries in code order.
constexpr UINT kTypeTexts[kFieldTypeCount] = {31401, 31402, 31403, 31404, 31410, 31406, 31407, 31408};

struct Column {
  UINT title;  // 0: none
  int width;
};
// The order of the columns is shared with Rows and ShowRow, which address them by number. The last
// one holds the mandatory value and has no title.
constexpr Column kColumnsShown[CSetupCustomInfoDlg::kColumns] = {{31393, 120}, {31394, 60}, {31392, 80}, {31397, 80},
                                                                 {31398, 80},  {31396, 80}, {0, 80}};

std::wstring Text(UINT id) {
  CString text;
  text.LoadStringW(AfxGetResourceHandle(), id);
  return text.GetString();
}

// The text with its "%s" or "%1" replaced by the value.
std::wstring Filled(UINT id, const std::wstring& value) {
  std::wstring text = Text(id);
  for (const wchar_t* place : {L"%s", L"%1"}) {
    // Only the first place found is filled, and the inserted value is not searched again, so a
    // "%1" inside a path stays as it is.
    if (const size_t at = text.find(place); at != std::wstring::npos) return text.replace(at, 2, value);
  }
  return text;
}

// Trim changes the string it is called on, so it works on a copy.
std::wstring Trimmed(const CString& text) { return std::wstring(CString(text).Trim().GetString()); }

}  // namespace

CSetupCustomInfoDlg::CSetupCustomInfoDlg(CWnd* parent) : CExtDialog(kTemplate, parent) {
  strRegistryKey = kKey;
  m_strPrefix = kKimUserDataPrefix;
  m_strNamespace = kKimUserDataNamespace;
}

std::vector<KimCustomInfoRow> CSetupCustomInfoDlg::Rows() const {
  std::vector<KimCustomInfoRow> rows;
  for (int i = 0; i < list.GetItemCount(); ++i) {
    const auto text = [&](int column) { return std::wstring(list.GetItemText(i, column).GetString()); };
    // The braces follow the field order of KimCustomInfoRow. Column 1 holds the type name as the
    // file has it, not the combo box's text.
    rows.push_back({text(0), text(1), text(2), text(3), text(4), text(5), text(6)});
  }
  return rows;
}

BOOL CSetupCustomInfoDlg::OnInitDialog() {
  CExtDialog::OnInitDialog();
  browse.SubclassDlgItem(kBrowseId, this);
  browse.SetBitmaps(kBrowseBitmap, kBitmapMask, FALSE, FALSE);
  const HWND types = ::GetDlgItem(m_hWnd, kTypeId);
  // The entries have to be there before ShowValues, which selects one of them by index.
  for (const UINT id : kTypeTexts)
    ::SendMessageW(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Text(id).c_str()));
  // The next steps depend on this one: anchoring uses the list's window, and the stored widths
  // need columns to apply to.
  SetUpList();
  AnchorControls();
  RestoreWindowPlacement();
  LoadColumnWidths();
  const CKluCoordinator* coordinator = GetCoordinator();
  const wchar_t* stored = coordinator ? coordinator->GetCustomInfo() : L"";
  const wchar_t* fallback = KimGetCustomInfoXMLPath();
  // The path from the settings comes first, then the library's own; if both are missing the box
  // starts empty.
  m_strPath = stored && *stored ? stored : (fallback ? fallback : L"");
  ShowValues();
  LoadCustomFields();
  // Set after the first load, so the change messages from filling the boxes do not load the file a
  // second time.
  initialised = true;
  UpdateEditorControls();
  return TRUE;
}

void CSetupCustomInfoDlg::ShowValues() {
  // Setting the boxes' text makes them send change messages. Without the flag OnCommand would take
  // them for typing, and the one from the path box would load the file again.
  exchanging = true;
  UpdateData(FALSE);
  exchanging = false;
}

void CSetupCustomInfoDlg::SetUpList() {
  list.SubclassDlgItem(kListId, this);
  // Lets a click on any column select the row, not only one on the label.
  list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  for (int column = 0; column < kColumns; ++column) {
    const Column& shown = kColumnsShown[column];
    list.InsertColumn(column, shown.title ? Text(shown.title).c_str() : L"", LVCFMT_LEFT, shown.width);
  }
}

void CSetupCustomInfoDlg::AnchorControls() {
  resizeStack.AddWindow(&list, RS_LEFT, RS_TOP, RS_RIGHT, RS_BOTTOM);
  resizeStack.AddDlgItem(m_hWnd, kPathId, RS_LEFT, RS_TOP, RS_RIGHT, RS_TOP);
  resizeStack.AddDlgItem(m_hWnd, kBrowseId, RS_RIGHT, RS_TOP, RS_RIGHT, RS_TOP);
  for (const int id : {kAddId, kReplaceId, kDeleteId, IDOK, IDCANCEL})
    resizeStack.AddDlgItem(m_hWnd, id, RS_RIGHT, RS_BOTTOM, RS_RIGHT, RS_BOTTOM);
  // The editor's boxes and their labels (the statics below the list) follow the bottom edge.
  RECT listRect{};
  ::GetWindowRect(list.m_hWnd, &listRect);
  // Both rectangles are in screen coordinates, so they compare directly. The labels share the id
  // 0xFFFF and can be told apart only by their position.
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    const int id = ::GetDlgCtrlID(child);
    RECT place{};
    ::GetWindowRect(child, &place);
    const bool editorBox = id == kLabelId || id == kTypeId || id == kChoicesId || id == kPropertyId ||
                           id == kPrefixId || id == kNamespaceId || id == kDefineXmpId;
    if (editorBox || (id == 0xFFFF && place.top > listRect.bottom))
      resizeStack.AddWindow(child, RS_LEFT, RS_BOTTOM, RS_LEFT, RS_BOTTOM);
  }
}

void CSetupCustomInfoDlg::LoadColumnWidths() {
  for (int column = 0; column < kColumns; ++column) {
    wchar_t name[8];
    swprintf(name, 8, L"Col%d", column);
    const int width = KbaLoadRegIntW(kKey, name, 0, INT_MIN, INT_MAX, 0);
    // A missing value reads as 0 and fails this test, so the column keeps its width from
    // kColumnsShown; so does one that was saved at 0.
    if (width >= 1 && width <= 999) list.SetColumnWidth(column, width);
  }
}

void CSetupCustomInfoDlg::SaveColumnWidths() {
  for (int column = 0; column < kColumns; ++column) {
    wchar_t name[8];
    swprintf(name, 8, L"Col%d", column);
    KbaSaveRegIntW(kKey, name, list.GetColumnWidth(column), 0);
  }
}

void CSetupCustomInfoDlg::DoDataExchange(CDataExchange* pDX) {
  CExtDialog::DoDataExchange(pDX);
  DDX_Text(pDX, kPathId, m_strPath);
  DDX_Text(pDX, kLabelId, m_strLabel);
  // Carries the index, which is also the type code; a negative one means that no entry is chosen.
  // The mandatory value has no box and is not exchanged here.
  DDX_CBIndex(pDX, kTypeId, m_nType);
  DDX_Text(pDX, kChoicesId, m_strChoices);
  DDX_Text(pDX, kPropertyId, m_strProperty);
  DDX_Text(pDX, kPrefixId, m_strPrefix);
  DDX_Text(pDX, kNamespaceId, m_strNamespace);
  DDX_Check(pDX, kDefineXmpId, m_bDefineXmp);
}

void CSetupCustomInfoDlg::LoadCustomFields() {
  std::vector<KimCustomInfoRow> rows;
  // A path that cannot be read leaves the rows alone. This matters because the function runs at
  // each change of the path box, mostly on unfinished paths.
  if (!KimReadCustomInfoFile(Trimmed(m_strPath).c_str(), rows)) return;
  if (list.GetItemCount() > 0) {
    // Answering no keeps the rows but not the old path: m_strPath already names the new file, and
    // OK would write the rows there.
    if (AppMessageBoxId(m_hWnd, kReplaceRowsText, MB_YESNO | MB_ICONQUESTION, -1) != IDYES) return;
    list.DeleteAllItems();
  }
  for (const KimCustomInfoRow& row : rows) ShowRow(list.GetItemCount(), row);
}

void CSetupCustomInfoDlg::ShowRow(int index, const KimCustomInfoRow& row) {
  const std::wstring* texts[kColumns] = {&row.label,  &row.type,          &row.choices,  &row.property,
                                         &row.prefix, &row.namespace_uri, &row.mandatory};
  // An index at or past the end adds a row and any other overwrites the row in place, so Add and
  // Replace can share this function.
  if (index >= list.GetItemCount()) index = list.InsertItem(index, texts[0]->c_str());
  list.SetItemText(index, 0, texts[0]->c_str());
  for (int column = 1; column < kColumns; ++column) list.SetItemText(index, column, texts[column]->c_str());
}

int CSetupCustomInfoDlg::SelectedRow() const { return list.GetNextItem(-1, LVNI_SELECTED); }

void CSetupCustomInfoDlg::SelectRow(int index) {
  list.EnsureVisible(index, FALSE);
  // The change of selection comes back through OnNotify and refills the editor from the row, so a
  // property name derived by EditorRow shows up in its box.
  list.SetItemState(index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

bool CSetupCustomInfoDlg::IsDefinitionComplete() const {
  if (m_strLabel.IsEmpty() || m_strPrefix.IsEmpty() || m_strNamespace.IsEmpty() || m_nType < 0) return false;
  // The property may be empty while the XMP box is unchecked, because EditorRow then makes it from
  // the label.
  return !(m_bDefineXmp && m_strProperty.IsEmpty());
}

// Reads the boxes into the members first, so values set only in members are lost here unless
// ShowValues has put them into the boxes.
void CSetupCustomInfoDlg::UpdateEditorControls() {
  UpdateData(TRUE);
  const bool selected = SelectedRow() >= 0;
  const bool complete = IsDefinitionComplete();
  ::EnableWindow(::GetDlgItem(m_hWnd, kDeleteId), selected);
  ::EnableWindow(::GetDlgItem(m_hWnd, kReplaceId), selected && complete);
  ::EnableWindow(::GetDlgItem(m_hWnd, kAddId), list.GetItemCount() < kMaxFields && complete);
  ::EnableWindow(::GetDlgItem(m_hWnd, kChoicesId), m_nType == kFieldTextChoices);
  for (const int id : {kPropertyId, kPrefixId, kNamespaceId}) ::EnableWindow(::GetDlgItem(m_hWnd, id), m_bDefineXmp);
}

void CSetupCustomInfoDlg::OnSelectionChanged() {
  const int selected = SelectedRow();
  const std::vector<KimCustomInfoRow> rows = Rows();
  if (selected >= 0) {
    const KimCustomInfoRow& row = rows[static_cast<size_t>(selected)];
    m_strLabel = row.label.c_str();
    m_strChoices = EditTextFromChoices(row.choices).c_str();
    m_strProperty = row.property.c_str();
    m_strPrefix = row.prefix.c_str();
    m_strNamespace = row.namespace_uri.c_str();
    // Kept aside because no box shows it; EditorRow puts it back, so replacing a row does not lose
    // the value.
    m_strMandatory = row.mandatory;
    m_nType = CodeOfRow(row);
  } else {
    // With nothing selected the editor returns to the defaults that the constructor set for prefix
    // and namespace.
    m_strLabel = m_strChoices = m_strProperty = L"";
    m_strPrefix = kKimUserDataPrefix;
    m_strNamespace = kKimUserDataNamespace;
    m_strMandatory.clear();
    m_nType = kFieldText;
  }
  // Has to come before UpdateEditorControls, which would otherwise read the old box contents over
  // the values just set.
  ShowValues();
  UpdateEditorControls();
}

// Builds a row from the boxes, or tells the user why it cannot and returns nothing. The argument
// is the row being replaced, or nothing for an added one.
std::optional<KimCustomInfoRow> CSetupCustomInfoDlg::EditorRow(std::optional<size_t> replaced) {
  UpdateData(TRUE);
  const std::vector<KimCustomInfoRow> rows = Rows();
  KimCustomInfoRow row{m_strLabel.GetString(),
                       TypeNameFromCode(static_cast<CustomFieldType>(m_nType)),
                       ChoicesFromEditText(m_strChoices.GetString()),
                       m_strProperty.GetString(),
                       m_strPrefix.GetString(),
                       m_strNamespace.GetString(),
                       m_strMandatory};
  // After a row is selected, its property stays in the box. With "City" selected, a new label
  // "Street" and the XMP box unchecked, Add would meet the duplicate "City" and so derives
  // "Street" instead. Replace keeps the existing name unless it is empty.
  const bool derive = row.property.empty() ||
                      (!replaced && !m_bDefineXmp && FindDuplicateField(rows, row.property, row.namespace_uri, replaced));
  if (derive) {
    row.property = PropertyNameFromLabel(row.label);
    if (row.property.empty()) {
      Tell(kBadNameText, row.property, MB_ICONERROR);
      return std::nullopt;
    }
  }
  // Tested again because the derived name may be taken as well. A replaced row is left out, so it
  // can keep its own name.
  if (FindDuplicateField(rows, row.property, row.namespace_uri, replaced)) {
    Tell(kDuplicateText, L"", MB_ICONERROR);
    return std::nullopt;
  }
  return row;
}

void CSetupCustomInfoDlg::OnAdd() {
  const std::optional<KimCustomInfoRow> row = EditorRow(std::nullopt);
  if (!row) return;
  // The row count is one past the last row, which makes ShowRow append.
  const int index = list.GetItemCount();
  ShowRow(index, *row);
  SelectRow(index);
  UpdateEditorControls();
}

void CSetupCustomInfoDlg::OnReplace() {
  const int selected = SelectedRow();
  if (selected < 0) return;
  const std::optional<KimCustomInfoRow> row = EditorRow(static_cast<size_t>(selected));
  if (!row) return;
  ShowRow(selected, *row);
  // The same row stays selected, so no selection change follows and the buttons are brought up to
  // date here.
  UpdateEditorControls();
}

void CSetupCustomInfoDlg::OnDelete() {
  const int selected = SelectedRow();
  if (selected < 0) return;
  list.DeleteItem(selected);
  // Called directly, so the editor is refreshed without waiting for a notification from the list.
  OnSelectionChanged();
}

void CSetupCustomInfoDlg::OnBrowse() {
  // The file dialog then opens with what is typed in the path box now.
  UpdateData(TRUE);
  const std::wstring filter = Text(kFilterText);
  CFileDialog dialog(TRUE, L"xml", m_strPath.GetString(), OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, filter.c_str(), this);
  if (dialog.DoModal() != IDOK) return;
  m_strPath = dialog.GetPathName();
  // The path box changes under the exchanging flag, so the file is loaded once, by the call below,
  // and not also by OnCommand.
  ShowValues();
  LoadCustomFields();
  UpdateEditorControls();
}

BOOL CSetupCustomInfoDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  // Clicks are handled before the flags are tested. OK and Cancel are not among the cases and go
  // on to the base class.
  if (code == BN_CLICKED) {
    switch (id) {
      case kAddId: OnAdd(); return TRUE;
      case kReplaceId: OnReplace(); return TRUE;
      case kDeleteId: OnDelete(); return TRUE;
      case kBrowseId: OnBrowse(); return TRUE;
      case kDefineXmpId: UpdateEditorControls(); return TRUE;
      default: break;
    }
  }
  // The boxes' own notifications while the dialog fills them are no change of the user's.
  if (!initialised || exchanging) return CExtDialog::OnCommand(wParam, lParam);
  if (code == EN_CHANGE && id == kPathId) {
    UpdateData(TRUE);
    LoadCustomFields();
    UpdateEditorControls();
    return TRUE;
  }
  // The choices box is left out because its text has no say in which buttons are enabled.
  const bool editorChange = (code == EN_CHANGE && (id == kLabelId || id == kPropertyId || id == kPrefixId ||
                                                   id == kNamespaceId)) ||
                            (code == CBN_SELCHANGE && id == kTypeId);
  if (editorChange) {
    UpdateEditorControls();
    return TRUE;
  }
  return CExtDialog::OnCommand(wParam, lParam);
}

BOOL CSetupCustomInfoDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->idFrom == static_cast<UINT_PTR>(kListId) && header->code == LVN_ITEMCHANGED) {
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(lParam);
    // The exclusive or keeps only changes of the selected bit, in either direction; a mere change
    // of focus does not refill the editor.
    if ((change->uChanged & LVIF_STATE) && ((change->uNewState ^ change->uOldState) & LVIS_SELECTED))
      OnSelectionChanged();
  }
  return CExtDialog::OnNotify(wParam, lParam, pResult);
}

void CSetupCustomInfoDlg::Tell(UINT textId, const std::wstring& value, UINT icon) {
  AppMessageBox(m_hWnd, Filled(textId, value).c_str(), MB_OK | icon, nullptr);
}

// Returns false only when the user cancels, which tells OnOK to stop and leave the dialog open.
bool CSetupCustomInfoDlg::ChooseSavePath() {
  // IsInFolder compares plain beginnings, so the folder needs the separator at its end.
  const std::wstring program = ProgramFolderPath() + L"/";
  if (!IsInFolder(Trimmed(m_strPath), program)) return true;
  const std::wstring userPath = UserDataCustomInfoPath(kp::shell::DataHomeFolder());
  // With no place among the user's data there is nothing to offer, and the chosen path is kept.
  if (userPath.empty()) return true;
  switch (AppMessageBoxId(m_hWnd, kSaveAmongUserDataText, MB_YESNOCANCEL | MB_ICONQUESTION, -1)) {
    case IDCANCEL: return false;
    case IDYES:
      m_strPath = userPath.c_str();
      // Shows the new path, so that it is in the box if the write fails and the dialog stays open.
      ShowValues();
      return true;
    default: return true;
  }
}

void CSetupCustomInfoDlg::OnOK() {
  UpdateData(TRUE);
  const std::vector<KimCustomInfoRow> rows = Rows();
  // The rows are checked before any question is asked, and only the first fault is reported; the
  // dialog stays open to correct it.
  if (const std::optional<CustomFieldFault> fault = FindRowFault(rows)) {
    if (fault->kind == CustomFieldFault::kNamespace) {
      Tell(kBadNamespaceText, L"", MB_ICONERROR);
    } else {
      Tell(kBadNameText, fault->value, MB_ICONERROR);
    }
    return;
  }
  if (!ChooseSavePath()) return;
  // Read after ChooseSavePath, which may have changed the path.
  const std::wstring path = Trimmed(m_strPath);
  if (!KimWriteCustomInfoFile(path.c_str(), rows)) {
    Tell(kNotWrittenText, path, MB_ICONERROR);
    return;
  }
  // Reached only after the file has been written, so a failed write leaves the stored path as it
  // was.
  if (CKluCoordinator* coordinator = GetCoordinator()) coordinator->SetCustomInfo(path.c_str());
  KimSetCustomInfoXMLPath(path.c_str(), FALSE);
  AppMessageBoxId(m_hWnd, kLoadedAtNextStartText, MB_OK | MB_ICONINFORMATION, -1);
  SaveColumnWidths();
  EndDialog(IDOK);
}

void CSetupCustomInfoDlg::OnCancel() {
  // Column widths are kept on cancel too, since they belong to the view and not to the fields
  // being edited.
  SaveColumnWidths();
  CExtDialog::OnCancel();
}
