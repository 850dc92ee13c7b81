// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/descriptions/description_dialogs.h"

#include <cwchar>
#include <map>

#include "kba/kim_info_files.h"
#include "kba/registry.h"
#include "klu/shell/files/folder_item_collector.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/wait_cursor.h"
#include "klu/wizards/description_list.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

constexpr UINT kNothingFoundText = 30081, kNotWrittenText = 30506, kImportedText = 30074;
// Offered when the history is empty; the first name is the one preselected.
constexpr const wchar_t* kDefaultNames[] = {L"descript.ion", L"files.bbs", L"0index", L"0index.txt", L"00_index.txt",
                                            L"INDEX"};

// The folder of a path up to and including its last separator, and the name after it.
std::wstring FolderOf(const std::wstring& path) { return path.substr(0, path.find_last_of(L'/') + 1); }
// For a path without a slash, npos + 1 wraps to 0: the name is the whole path, and FolderOf gives
// an empty string.
std::wstring NameOf(const std::wstring& path) { return path.substr(path.find_last_of(L'/') + 1); }

// The photo's title (kind 0) or description (kind 1); empty when its texts cannot be read.
std::wstring PhotoText(const std::wstring& path, int kind) {
  // Zeroed at the start because the release at the end runs whether or not the photo could be
  // read.
  KimImageTextDescriptionW texts{};
  std::wstring text;
  if (KimDetectImageExtensionsW(path.c_str(), nullptr, nullptr, nullptr, &texts, nullptr, nullptr, nullptr, nullptr,
                                nullptr, 0)) {
    const wchar_t* chosen = kind == 1 ? texts.description : texts.title;
    // Copied before the strings are released. The test is needed because a photo may lack the
    // chosen text, and a std::wstring must not be assigned from null.
    if (chosen) text = chosen;
  }
  KimFreeImageTextDescriptionStringsW(&texts);
  return text;
}

}  // namespace

CDescriptionsDlg::CDescriptionsDlg(UINT templateId, IUnknown* browserFolder, CWnd* parent, const wchar_t* key,
                                   const wchar_t* history, int nameControl, int fromControl, int asControl)
    : CDialog(templateId, parent),
      from(KbaLoadRegIntW(key, L"From", 0, 0, 2, 0)),
      textKind(0),
      registryKey(key),
      folder(browserFolder),
      historyName(history),
      nameId(nameControl),
      fromId(fromControl),
      asId(asControl) {}

BOOL CDescriptionsDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  nameCombo.SubclassDlgItem(nameId, this);
  // The default names are put in only when the history brings nothing and the box is still empty.
  // They are saved at once, so the next dialog finds them as history.
  if (nameCombo.LoadHistory(historyName) == 0 && nameCombo.GetCount() == 0) {
    for (const wchar_t* name : kDefaultNames) nameCombo.AddString(name);
    nameCombo.SetCurSel(0);
    nameCombo.SaveHistory();
  }
  nameCombo.SubclassEdit();
  // Serves just to learn whether anything is selected; the photos themselves are collected again
  // on OK.
  CCollectedItems* selected = CollectFolderItems(kCollectSelection, folder, 0, -1, 1, TRUE, FALSE, nullptr, nullptr);
  if (!selected) {
    ::EnableWindow(::GetDlgItem(m_hWnd, fromId), FALSE);
    // The first choice is the selection, now disabled, so a remembered 0 moves to 1. UpdateData
    // then carries the change to the buttons, which the base class had already set.
    if (from == 0) from = 1;
    UpdateData(FALSE);
  }
  FreeCollectedItems(selected);
  return TRUE;
}

// DDX_Radio stores the zero-based position in the group that starts at the given button, so the
// order of the buttons defines the values of from and textKind.
void CDescriptionsDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Radio(pDX, fromId, from);
  DDX_Radio(pDX, asId, textKind);
}

// Reads the controls, stores the settings and returns the photos grouped by folder. The settings
// are kept even when no photo is found; the empty result then makes OnOK return with the dialog
// still open.
std::vector<std::wstring> CDescriptionsDlg::TakeSettingsAndPhotos(const wchar_t* asValue) {
  UpdateData(TRUE);
  nameCombo.SaveHistory();
  KbaSaveRegIntW(registryKey, L"From", from, 0);
  KbaSaveRegIntW(registryKey, asValue, textKind, 0);
  std::vector<std::wstring> paths;
  // The position of the chosen button is passed directly as the kind of collection, so the two
  // numberings must stay in step.
  CCollectedItems* photos = CollectFolderItems(from, folder, 0, -1, -1, TRUE, FALSE, nullptr, nullptr);
  if (!photos) {
    AppMessageBoxId(m_hWnd, kNothingFoundText, MB_OK | MB_ICONEXCLAMATION, -1);
    return paths;
  }
  // Grouped by folder in the order the folders first appear, each folder's photos in order:
  // a folder whose photos are apart would otherwise have its file written twice, the second
  // time without the first part.
  std::map<std::wstring, size_t> groupOf;
  std::vector<std::vector<std::wstring>> groups;
  for (int i = 0; i < photos->GetSize(); ++i) {
    const std::wstring& path = *(*photos)[i].path;
    // The value offered is the index a new group would get; for a known folder emplace keeps the
    // old index. Paths a/1, b/1, a/2 give groups 0, 1, 0 and come out as a/1, a/2, b/1.
    const auto [at, added] = groupOf.emplace(FolderOf(path), groups.size());
    if (added) groups.emplace_back();
    groups[at->second].push_back(path);
  }
  // path refers into the collected items, so they may be freed only after the loop has copied the
  // strings.
  FreeCollectedItems(photos);
  for (const auto& group : groups) paths.insert(paths.end(), group.begin(), group.end());
  return paths;
}

std::wstring CDescriptionsDlg::DescriptionFileName() {
  // Cuts the typed name to the longest text a DescriptionList works with.
  return std::wstring(ComboGetCurrentText(nameCombo).Left(static_cast<int>(DescriptionList::kMaxText)).GetString());
}

void CDescriptionsDlg::ReportUnwritten(const std::vector<std::wstring>& paths) {
  if (paths.empty()) return;
  std::wstring list;
  for (const std::wstring& path : paths) list += (list.empty() ? L"" : L"\n") + path;
  std::wstring text = LoadText(kNotWrittenText);
  // Replaces the first "%1" with the paths, one per line; a text without the mark is shown
  // unchanged.
  if (const size_t at = text.find(L"%1"); at != std::wstring::npos) text.replace(at, 2, list);
  AppMessageBox(m_hWnd, text.c_str(), MB_OK | MB_ICONWARNING, nullptr);
}

CExportDescriptionsDlg::CExportDescriptionsDlg(IUnknown* browserFolder, CWnd* parent)
    : CDescriptionsDlg(kTemplate, browserFolder, parent, kRegistryKey, L"ExportDescriptions", kNameId, kFromId, kAsId),
      hidden(KbaLoadRegIntW(kRegistryKey, L"GenerateHiddenFile", 0, 0, 1, 0)),
      merge(KbaLoadRegIntW(kRegistryKey, L"ImportOriginalFile", 0, 0, 1, 0)) {
  // Set here rather than in the base class, because export and import remember this choice under
  // different value names.
  textKind = KbaLoadRegIntW(kRegistryKey, L"ExportAsType", 0, 0, 1, 0);
}

void CExportDescriptionsDlg::DoDataExchange(CDataExchange* pDX) {
  CDescriptionsDlg::DoDataExchange(pDX);
  DDX_Check(pDX, kHiddenId, hidden);
  DDX_Check(pDX, kMergeId, merge);
}

void CExportDescriptionsDlg::OnOK() {
  const WaitCursor wait;
  // Has to come before the two saves below: its UpdateData is what brings the check boxes into
  // hidden and merge.
  const std::vector<std::wstring> photos = TakeSettingsAndPhotos(L"ExportAsType");
  KbaSaveRegIntW(kRegistryKey, L"GenerateHiddenFile", hidden, 0);
  KbaSaveRegIntW(kRegistryKey, L"ImportOriginalFile", merge, 0);
  if (photos.empty()) return;
  const std::string fileName = kp::WideToUtf8(DescriptionFileName());
  DescriptionList list;
  std::string listPath;
  std::vector<std::wstring> unwritten;
  // Does nothing while listPath is empty, as at the first folder. A failed save is noted and the
  // export goes on with the next folder.
  const auto save = [&] {
    if (!listPath.empty() && !list.Save(listPath, hidden != 0)) unwritten.push_back(kp::Utf8ToWide(listPath));
  };
  for (const std::wstring& photo : photos) {
    const std::string folderPath = kp::WideToUtf8(FolderOf(photo));
    // A change of path means that the previous folder is complete. This relies on the grouping
    // done by TakeSettingsAndPhotos; a folder that came up twice would be written twice.
    if (folderPath + fileName != listPath) {
      save();
      listPath = folderPath + fileName;
      list.Clear();
      if (merge) list.Load(listPath);
    }
    const std::wstring text = PhotoText(photo, textKind);
    // A photo without text is skipped, so when merging, an entry already loaded for it stays in
    // the list.
    if (!text.empty()) list.Set(kp::WideToUtf8(NameOf(photo)), kp::WideToUtf8(text));
  }
  // The loop saves a folder when the next one begins, so the last folder still has to be written
  // here.
  save();
  ReportUnwritten(unwritten);
  EndDialog(IDOK);
}

CImportDescriptionsDlg::CImportDescriptionsDlg(IUnknown* browserFolder, CWnd* parent)
    : CDescriptionsDlg(kTemplate, browserFolder, parent, kRegistryKey, L"ImportDescriptions", kNameId, kFromId, kAsId) {
  textKind = KbaLoadRegIntW(kRegistryKey, L"ImportAsType", 0, 0, 1, 0);
}

void CImportDescriptionsDlg::OnOK() {
  const WaitCursor wait;
  const std::vector<std::wstring> photos = TakeSettingsAndPhotos(L"ImportAsType");
  if (photos.empty()) return;
  const std::string fileName = kp::WideToUtf8(DescriptionFileName());
  DescriptionList list;
  std::wstring listFolder;
  int written = 0, filesRead = 0;
  std::vector<std::wstring> unwritten;
  // listFolder starts empty, and so would the folder of a path without a slash. The flag makes
  // sure that the first photo still loads its list.
  bool folderStarted = false;
  for (const std::wstring& photo : photos) {
    if (!folderStarted || FolderOf(photo) != listFolder) {
      folderStarted = true;
      listFolder = FolderOf(photo);
      // Drops the entries of the previous folder, which could otherwise be given to photos of the
      // same name here.
      list.Clear();
      if (list.Load(kp::WideToUtf8(listFolder) + fileName)) ++filesRead;
    }
    const std::wstring name = NameOf(photo);
    // Runs through all entries without stopping at a match. Names compare without case, so "a.jpg"
    // and "A.JPG" in one list both match a photo a.jpg, and the later entry is applied last.
    for (const DescriptionList::Entry& entry : list.Entries()) {
      if (!kp::EqualsNoCase(kp::Utf8ToWide(entry.first), name)) continue;
      const std::wstring text = kp::Utf8ToWide(entry.second);
      // The call below gets the text in one place and null in the other, with a flag to match: 1
      // passes it as the description, 0 as the title.
      const bool asDescription = textKind == 1;
      // A photo that refuses the text is reported, not counted as given it.
      if (KimSetImageTextDataW(photo.c_str(), asDescription ? nullptr : text.c_str(), nullptr,
                               asDescription ? text.c_str() : nullptr, nullptr, nullptr, nullptr, 0,
                               asDescription ? kKimTextDescription : kKimTextTitle)) {
        // Counts texts set, not photos: two matching entries for one photo add 2.
        ++written;
      } else if (unwritten.empty() || unwritten.back() != photo) {
        unwritten.push_back(photo);
      }
    }
  }
  ReportUnwritten(unwritten);
  const std::wstring format = LoadText(kImportedText);
  wchar_t message[512] = {};
  // The text from the resources is the format string and must take two integers in this order:
  // texts written, then lists read.
  std::swprintf(message, 512, format.c_str(), written, filesRead);
  AppMessageBox(m_hWnd, message, MB_OK | MB_ICONINFORMATION, nullptr);
  EndDialog(IDOK);
}
