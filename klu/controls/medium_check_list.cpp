// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/controls/medium_check_list.h"

#include "platform/com/malloc.h"

void FillMediumCheckList(CExtCheckListBox& list, IKdaArchive* archive) {
  int32_t count = 0;
  if (archive == nullptr || FAILED(archive->GetMediumCount(&count)) || count <= 0) return;
  // Ids start as -1, so places the archive leaves unfilled are skipped below.
  std::vector<int32_t> ids(static_cast<size_t>(count), -1);
  archive->GetMediumIds(ids.data(), count);
  for (const int32_t id : ids) {
    wchar_t* name = nullptr;
    if (id == -1 || FAILED(archive->GetMediumName(id, &name))) continue;
    const int entry = list.AddString(name ? name : L"");
    CoTaskMemFree(name);
    // Going through uint32_t avoids sign extension: -2 is stored as 0xFFFFFFFE, and
    // CheckedMediumIds casts it back to -2. The index comes from AddString, because skipped media
    // make it differ from the position in ids.
    list.SetItemData(entry, static_cast<DWORD_PTR>(static_cast<uint32_t>(id)));
    list.SetCheck(entry, 1);
  }
}

std::vector<int32_t> CheckedMediumIds(CExtCheckListBox& list) {
  std::vector<int32_t> checked;
  for (int entry = 0; entry < list.GetCount(); ++entry) {
    if (list.GetCheck(entry)) checked.push_back(static_cast<int32_t>(list.GetItemData(entry)));
  }
  return checked;
}

void CheckEveryEntry(CExtCheckListBox& list, int check) {
  for (int entry = 0; entry < list.GetCount(); ++entry) list.SetCheck(entry, check);
}
