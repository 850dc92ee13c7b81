// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's sound commands: playing the voice note of the one selected photo in a small
// player inside the browser (a sound already playing stops first), and stopping that sound.
#include <string>

#include "kba/folder_api.h"
#include "klu/browser/browser_frame.h"
#include "klu/controls/sound_player/sound_player.h"
#include "platform/ui/user.h"

namespace {

constexpr UINT kPlayVoiceNoteCommand = 10071;
constexpr UINT kStopSoundCommand = 10107;
// A file-system item whose voice note exists (asking for the note may load its information).
constexpr uint32_t kVoiceNoteFlags = KDA_ITEM_ANSWERS_FLAGS | KDA_ITEM_AUDIO_NOTE;
constexpr int32_t kRasterImage = 1;

bool HasVoiceNote(IKdaItem* item) {
  uint32_t flags = 0;
  int32_t imageType = 0;
  if (FAILED(item->TestFlags(kVoiceNoteFlags, &flags)) || (flags & KDA_ITEM_ANSWERS_FLAGS) == 0) return false;
  if (FAILED(item->GetImageInfo(&imageType, nullptr, nullptr, nullptr, nullptr)) || imageType != kRasterImage) {
    return false;
  }
  return (flags & KDA_ITEM_AUDIO_NOTE) != 0;
}

}  // namespace

bool CKluBrowser::FindVoiceNotePhoto(std::wstring* path) {
  if (!m_folder.HasFolder() || !m_folder.IsSingleSelection()) return false;
  IKdaFolder* folder = m_folder.GetFolder();
  kp::ComPtr<IKdaFolderEnum> walk;
  if (FAILED(folder->EnumItems(KDA_LIST_SELECTION, TRUE, walk.Put())) || !walk) return false;
  for (KDAITEM node = nullptr; walk->Next(&node) == S_OK;) {
    kp::ComPtr<IKdaItem> item;
    if (FAILED(folder->GetItem(node, item.Put(), 0)) || !item || !HasVoiceNote(item.Get())) continue;
    wchar_t file[MAX_PATH] = {};
    if (FAILED(item->GetFilePath(file, MAX_PATH)) || file[0] == L'\0') return false;
    if (path != nullptr) *path = file;
    return true;
  }
  return false;
}

void CKluBrowser::PlaySelectedVoiceNote() {
  std::wstring photo;
  if (!FindVoiceNotePhoto(&photo)) return;
  const HWND focus = ::GetFocus();
  ReleaseMediaPlayer(&m_pMediaPlayer);
  // A photo whose sound cannot be played leaves the holder empty; nothing is told.
  PlayVoiceNote(this, photo.c_str(), &m_pMediaPlayer);
  if (focus != nullptr && ::IsWindow(focus)) ::SetFocus(focus);
}

BOOL CKluBrowser::OnVoiceCommand(UINT id) {
  if (id == kPlayVoiceNoteCommand) {
    PlaySelectedVoiceNote();
    return TRUE;
  }
  if (id == kStopSoundCommand) {
    ReleaseMediaPlayer(&m_pMediaPlayer);
    return TRUE;
  }
  return FALSE;
}
