// SPDX-License-Identifier: GPL-3.0-or-later
// The image properties commands of the browser: the dialogs library's properties pages for the
// selected photos and documents, else for all of them, each command at its own page.
#include <vector>

#include "kba/folder_items.h"
#include "kbadlgs/image_properties.h"
#include "klu/browser/browser_frame.h"
#include "klu/shell/files/file_access.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/app_media_context.h"
#include "klu/utils/wait_cursor.h"
#include "platform/com/unknown.h"
#include "platform/ui/dialog.h"

namespace {

// The message when nothing chosen is a photo or a document.
constexpr UINT kNoImageText = 30082;
// The image types the pages show: raster images and vector or other documents.
constexpr int32_t kRasterImage = 1, kDocumentImage = 2;

struct PropertiesCommand {
  UINT command;
  int startPage;  // -1: the page the pages remember
};
constexpr PropertiesCommand kPropertiesCommands[] = {
    {10024, -1}, {10027, 0}, {10041, 1}, {10025, 2}, {10026, 3}, {10096, 4},
};

bool IsShownImage(IKdaItem* item) {
  int32_t kind = 0, imageType = 0;
  if (FAILED(item->GetKind(&kind)) || kind != KDA_KIND_FILE) return false;
  if (FAILED(item->GetImageInfo(&imageType, nullptr, nullptr, nullptr, nullptr))) return false;
  return imageType == kRasterImage || imageType == kDocumentImage;
}

// The file items of the list whose pages can be shown, in the list's order.
std::vector<kp::ComPtr<IKdaItem>> ShownImagesOf(IKdaFolder* folder, int32_t list) {
  std::vector<kp::ComPtr<IKdaItem>> items;
  kp::ComPtr<IKdaFolderEnum> walk;
  if (FAILED(folder->EnumItems(list, TRUE, walk.Put())) || !walk) return items;
  KDAITEM node = nullptr;
  while (walk->Next(&node) == S_OK && node) {
    kp::ComPtr<IKdaItem> item;
    if (SUCCEEDED(folder->GetItem(node, item.Put(), 0)) && item && IsShownImage(item.Get())) items.push_back(item);
  }
  return items;
}

}  // namespace

BOOL CKluBrowser::OnPropertiesCommand(UINT id) {
  for (const PropertiesCommand& entry : kPropertiesCommands) {
    if (entry.command != id) continue;
    ShowImageProperties(entry.startPage);
    return TRUE;
  }
  return FALSE;
}

void CKluBrowser::ShowImageProperties(int startPage) {
  IKdaFolder* const folder = m_folder.GetFolder();
  if (!folder) return;
  int32_t selected = 0, shown = 0;
  folder->GetItemCount(&selected, KDA_LIST_SELECTION_ORDERED);
  if (selected == 0 && (FAILED(folder->GetItemCount(&shown, KDA_LIST_ITEMS)) || shown == 0)) return;
  std::vector<kp::ComPtr<IKdaItem>> items = ShownImagesOf(folder, selected > 0 ? KDA_LIST_SELECTION_ORDERED : KDA_LIST_ITEMS);
  if (items.empty()) {
    AppMessageBoxId(m_hWnd, kNoImageText, MB_OK | MB_ICONINFORMATION, -1);
    return;
  }
  {
    const WaitCursor wait;
    PrepareItemsForUpdate(m_hWnd, items);
  }
  if (items.empty()) return;
  std::vector<IKdaItem*> plain;
  plain.reserve(items.size());
  for (const kp::ComPtr<IKdaItem>& item : items) plain.push_back(item.Get());
  CKluCoordinator* const coordinator = GetCoordinator();
  const wchar_t* audioEditor = coordinator ? coordinator->GetAudioEditorPath() : L"";
  const wchar_t* keywords = coordinator ? coordinator->GetKeywordsDataFolder(true) : L"";
  const wchar_t* gpsLink = coordinator ? coordinator->strGPSLink.c_str() : L"";
  KbaDlgsImageProperties(m_hWnd, GetAppMediaContext(), plain.data(), static_cast<int>(plain.size()), audioEditor,
                         keywords, gpsLink, startPage, FALSE);
}
