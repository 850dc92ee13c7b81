// SPDX-License-Identifier: GPL-3.0-or-later
#include "kbadlgs/voice/audio_page.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cwctype>
#include <filesystem>
#include <memory>
#include <system_error>

#include "kba/change_journal.h"
#include "kba/kim_audio_notes.h"
#include "kba/kim_files.h"
#include "kba/kim_info.h"
#include "kbadlgs/res/voice_ids.h"
#include "kbadlgs/voice/voice_files.h"
#include "klu/utils/path_helpers.h"
#include "platform/ui/afx/afxfiledlg.h"
#include "platform/ui/user.h"
#include "platform/win/file_ops.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;

// A photo's voice note is kept in one of three places: nowhere, inside the JPEG file, or in a
// separate sound file beside the photo; saving moves it between them. LoadData finds the note and
// takes a snapshot of source, sound and name; the controls and the panel then change the current
// values, IsModified compares the two, and SaveData writes the difference and takes a new
// snapshot. The sound itself lives in panel_, which is stopped before a sound is replaced or
// saved. The photo may be loaded before or after the page's window is created, and ShowLoaded
// serves both orders.
constexpr uint32_t kSoundFileItem = 52;    // the name of the related sound file
constexpr uint32_t kSoundFileBytes = 512;  // the buffer it is read with
// A chosen name this long that is not the photo's is worth a question.
constexpr size_t kLongName = 13;

// Indexed by the source values, so the order has to stay none, inside, separate.
constexpr int kSourceRadios[] = {IDC_AUDIO_PAGE_NONE, IDC_AUDIO_PAGE_INSIDE, IDC_AUDIO_PAGE_SEPARATE};

// The result serves comparisons only and is not used to open or name a file.
std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
  return text;
}

std::wstring NameOf(const std::wstring& path) { return fs::path(path).filename().wstring(); }
std::wstring StemOf(const std::wstring& path) { return fs::path(path).stem().wstring(); }

// The related sound file the photo names, as a name only: a value naming a folder never
// leads the page out of the photo's folder.
std::wstring RelatedSoundName(IKdaItem* item) {
  // The item's size is given in bytes: with a four-byte wchar_t, 512 bytes make 128 characters.
  std::wstring value(kSoundFileBytes / sizeof(wchar_t), L'\0');
  InfoItemDetails details{};
  details.id = kSoundFileItem;
  details.size = kSoundFileBytes;
  if (item->GetDetailValue(value.data(), &details) != S_OK) return {};
  value.resize(std::wcslen(value.c_str()));
  const size_t slash = value.find_last_of(L"/\\");
  // "../notes/a.wav" becomes "a.wav"; a value that ends in a slash becomes empty, which LocateNote
  // takes as no name.
  return slash == std::wstring::npos ? value : value.substr(slash + 1);
}

// The note can be changed when the photo can: the voice-note value is one every photo's item
// table marks read-only, and bit 0 of a read value's flags only says it was found. A photo
// without its owner's write permission is read-only for every user, as for the other pages.
bool IsWritableFile(const std::wstring& path) {
  const std::string name = kp::WideToUtf8(path);
  struct stat info {};
  // For the superuser access can succeed even on a file of mode 0444, hence the separate look at
  // the owner's bit. A file that cannot be examined counts as read-only.
  return stat(name.c_str(), &info) == 0 && (info.st_mode & S_IWUSR) && access(name.c_str(), W_OK) == 0;
}

}  // namespace

CAudioPP::CAudioPP() : CPropertiesPP(IDD_AUDIO_PAGE, IDS_AUDIO_PAGE_TITLE) {}

BOOL CAudioPP::OnInitDialog() {
  CPropertiesPP::OnInitDialog();
  if (panel_.Create(IDD_AUDIO_PANEL, this)) {
    // The panel takes the place of a placeholder control. Its rectangle arrives in screen
    // coordinates and is mapped as two points into the page's own; only the top-left corner is
    // used, as the panel keeps its size.
    RECT place{};
    ::GetWindowRect(::GetDlgItem(m_hWnd, IDC_AUDIO_PAGE_PANEL), &place);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&place), 2);
    panel_.SetWindowPos(nullptr, place.left, place.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    panel_.m_editor = editor_;
    panel_.ShowWindow(SW_SHOW);
  }
  CheckRadioButton(IDC_AUDIO_PAGE_NONE, IDC_AUDIO_PAGE_SEPARATE, IDC_AUDIO_PAGE_NONE);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_AUDIO_PAGE_FILE_NAME), FALSE);
  // A photo loaded before the window existed is shown now. If none was loaded, this returns at
  // once and the neutral state set above stays.
  ShowLoaded();
  return TRUE;
}

void CAudioPP::SetPaths(const wchar_t* /*keywordFolder*/, const wchar_t* audioEditor) {
  // A null editor keeps the one set before.
  if (!audioEditor) return;
  editor_ = audioEditor;
  panel_.m_editor = editor_;
}

int CAudioPP::IsBusy() { return panel_.Sound() && panel_.Sound()->IsBusy() ? 1 : 0; }

// Nothing is saved here, and afterwards the panel has no sound, so SaveData must have run before.
// The panel is closed first so that it is finished with the sound when that is taken away.
void CAudioPP::OnOK() {
  panel_.Close();
  panel_.SetSound(nullptr);
  CPropertiesPP::OnOK();
}

void CAudioPP::OnCancel() {
  panel_.Close();
  panel_.SetSound(nullptr);
  CPropertiesPP::OnCancel();
}

BOOL CAudioPP::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case IDC_AUDIO_PAGE_NONE: SourceChosen(kNone); return TRUE;
      case IDC_AUDIO_PAGE_INSIDE: SourceChosen(kInside); return TRUE;
      case IDC_AUDIO_PAGE_SEPARATE: SourceChosen(kSeparate); return TRUE;
      case IDC_AUDIO_PAGE_BROWSE: Import(); return TRUE;
      default: break;
    }
  }
  return CPropertiesPP::OnCommand(wParam, lParam);
}

// Choosing no note only stops and disables the panel. The sound stays in it, so choosing another
// source brings it back; the stored note is removed in SaveData, not here.
void CAudioPP::SourceChosen(int source) {
  source_ = source;
  const BOOL sound = panel_.Sound() ? TRUE : FALSE;
  if (source == kNone) {
    panel_.StopAndWait();
    panel_.EnableWindow(FALSE);
    panel_.EnableButtons(FALSE, FALSE, FALSE, FALSE);
  } else {
    panel_.EnableWindow(TRUE);
    // The second button works without a sound; the other three need one.
    panel_.EnableButtons(sound, TRUE, sound, sound);
  }
  UpdateFileNameField();
}

// The name is typed only for a separate note of a JPEG photo; other photos keep theirs.
void CAudioPP::UpdateFileNameField() {
  const bool typed = source_ == kSeparate && writable_ && IsJpegFileName(image_path_.c_str());
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_AUDIO_PAGE_FILE_NAME), typed ? TRUE : FALSE);
}

void CAudioPP::TakeValues() {
  // Without a window the loaded values stand, so IsModified and SaveData also work for a page that
  // was never opened.
  if (!m_hWnd) return;
  for (int source = kNone; source <= kSeparate; ++source)
    if (IsDlgButtonChecked(kSourceRadios[source]) == BST_CHECKED) source_ = source;
  CString name;
  GetDlgItemText(IDC_AUDIO_PAGE_FILE_NAME, name);
  file_name_ = static_cast<const wchar_t*>(name);
}

void CAudioPP::ShowValues() {
  if (!m_hWnd) return;
  CheckRadioButton(IDC_AUDIO_PAGE_NONE, IDC_AUDIO_PAGE_SEPARATE, kSourceRadios[source_]);
  SetDlgItemText(IDC_AUDIO_PAGE_FILE_NAME, file_name_.c_str());
  UpdateFileNameField();
}

int CAudioPP::Tell(UINT textId, UINT type) {
  CString text, caption;
  text.LoadStringW(AfxGetResourceHandle(), textId);
  caption.LoadStringW(AfxGetResourceHandle(), IDS_AUDIO_PAGE_CAPTION);
  return ::MessageBoxW(m_hWnd, text, caption, type);
}

std::wstring CAudioPP::Folder() const { return fs::path(image_path_).parent_path().wstring(); }

int CAudioPP::ClearData() {
  // The panel has to be idle before its sound is taken away.
  panel_.StopAndWait();
  panel_.SetSound(nullptr);
  source_ = source_at_load_ = kNone;
  had_sound_ = loaded_ = false;
  image_path_.clear();
  file_name_.clear();
  file_name_at_load_.clear();
  note_name_.clear();
  return 1;
}

void CAudioPP::EnableAll(BOOL enable) {
  // The name field is left out because UpdateFileNameField decides it by source, write permission
  // and file type.
  for (int id : kSourceRadios) ::EnableWindow(::GetDlgItem(m_hWnd, id), enable);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_AUDIO_PAGE_BROWSE), enable);
}

void CAudioPP::LoadData(IKdaItem* item) {
  ClearData();
  if (!item) return;
  // Set before the path is known: an item without a file still counts as loaded, and ShowLoaded
  // then disables the controls.
  loaded_ = true;
  wchar_t path[260] = {};
  BOOL is_file = FALSE;
  if (item->GetTargetPath(path, 260, &is_file) == S_OK && path[0] && is_file) {
    image_path_ = path;
    writable_ = IsWritableFile(image_path_);
    LocateNote(item);
    // The snapshot follows LocateNote, which sets the source, the sound and the name. Taken
    // earlier, it would make a freshly loaded note look like a change.
    source_at_load_ = source_;
    had_sound_ = panel_.Sound() != nullptr;
    panel_.SetReadOnly(!writable_);
    file_name_at_load_ = file_name_;
  }
  ShowLoaded();
}

// The controls for the photo loaded; a page whose window comes later shows it then.
void CAudioPP::ShowLoaded() {
  if (!m_hWnd || !loaded_) return;
  if (image_path_.empty()) {
    EnableAll(FALSE);
    panel_.EnableButtons(FALSE, FALSE, FALSE, FALSE);
    panel_.EnableWindow(FALSE);
    ShowValues();
    return;
  }
  EnableAll(writable_ ? TRUE : FALSE);
  // Only a JPEG file keeps a note inside.
  if (!IsJpegFileName(image_path_.c_str())) ::EnableWindow(::GetDlgItem(m_hWnd, IDC_AUDIO_PAGE_INSIDE), FALSE);
  panel_.EnableWindow(TRUE);
  const BOOL sound = had_sound_ ? TRUE : FALSE;
  if (!writable_) {
    // For a read-only photo only the first button can be on, and only if there is a sound.
    panel_.EnableButtons(sound, FALSE, FALSE, FALSE);
  } else {
    // The last two buttons stay off after loading until a source is chosen or a sound is imported.
    panel_.EnableButtons(sound, sound || source_ != kNone, FALSE, FALSE);
  }
  panel_.RedrawWaveform();
  ShowValues();
}

// The note inside a JPEG photo, else the separate note beside it: the one the photo names
// when that file exists, or the one named like the photo.
void CAudioPP::LocateNote(IKdaItem* item) {
  if (IsJpegFileName(image_path_.c_str())) LoadEmbeddedNote();
  std::unique_ptr<wchar_t[]> usual(GetVoiceNoteFileName(image_path_.c_str()));
  note_name_ = usual ? NameOf(usual.get()) : std::wstring();
  const std::wstring related = RelatedSoundName(item);
  // A related name whose file is gone is ignored, and the usual name stays.
  if (!related.empty() && FileExistsNonEmptyPath((fs::path(Folder()) / related).wstring().c_str())) note_name_ = related;
  // Set even when the note is inside the photo, so the field already has a name if the user
  // switches to a separate file.
  file_name_ = note_name_;
  // An embedded note wins, and a separate file beside the photo is then not read.
  if (source_ != kNone) return;
  const std::wstring note = (fs::path(Folder()) / note_name_).wstring();
  if (!FileExistsNonEmptyPath(note.c_str())) return;
  if (std::unique_ptr<CWaveFileText> sound = ReadSoundFile(note.c_str())) {
    panel_.SetSound(sound.release());
    // The source changes only once the sound has been read. An unreadable file leaves it at none,
    // after a message.
    source_ = kSeparate;
  } else {
    Tell(IDS_AUDIO_PAGE_UNREADABLE, MB_OK | MB_ICONERROR);
  }
}

void CAudioPP::LoadEmbeddedNote() {
  const std::wstring temporary = CreatePrivateSoundFile(L".wav");
  if (temporary.empty()) return;
  // The note is extracted to a temporary file and read from there. A failed extraction passes
  // without a message, and LocateNote goes on to look for a separate file; the temporary file is
  // deleted either way.
  if (KbaJpegExtractAudioW(image_path_.c_str(), temporary.c_str())) {
    if (std::unique_ptr<CWaveFileText> sound = ReadSoundFile(temporary.c_str())) {
      panel_.SetSound(sound.release());
      source_ = kInside;
    } else {
      Tell(IDS_AUDIO_PAGE_UNREADABLE, MB_OK | MB_ICONERROR);
    }
  }
  DeleteFileW(temporary.c_str());
}

int CAudioPP::IsModified() {
  // The controls are read first, so this call also updates source_ and file_name_.
  TakeValues();
  if (image_path_.empty()) return 0;
  const bool has_sound = panel_.Sound() != nullptr;
  // Any one difference is enough: another place, a sound gained or lost, or an edited sound. The
  // name counts only for a separate note, since an embedded one has no file name to change.
  return source_ != source_at_load_ || has_sound != had_sound_ || (has_sound && panel_.Sound()->IsModified()) ||
         (source_ == kSeparate && file_name_ != file_name_at_load_);
}

void CAudioPP::Import() {
  TakeValues();
  CString filter;
  filter.LoadStringW(AfxGetResourceHandle(), IDS_AUDIO_PAGE_FILE_TYPE);
  const std::wstring filters = std::wstring(static_cast<const wchar_t*>(filter)) + L"|*.wav||";
  const std::wstring proposed = (fs::path(Folder()) / file_name_).wstring();
  // OFN_CREATEPROMPT lets the user name a file that does not exist yet, which is why its existence
  // is tested again below.
  CFileDialog dialog(TRUE, L"wav", proposed.c_str(), OFN_HIDEREADONLY | OFN_CREATEPROMPT, filters.c_str(), this);
  if (dialog.DoModal() != IDOK) return;
  panel_.StopAndWait();
  const std::wstring chosen = static_cast<const wchar_t*>(dialog.GetPathName());
  const bool jpeg = IsJpegFileName(image_path_.c_str());
  const bool same_name = Lower(StemOf(chosen)) == Lower(StemOf(image_path_));
  bool name_taken = false;
  // For /p/a.jpg, choosing /q/a.wav asks about the other folder, while /p/b.wav goes on to the
  // name test below. For a photo that is not a JPEG, /p/b.wav asks about the other name, because
  // such a photo cannot take a name of its own choosing.
  if (fs::path(chosen).parent_path() != fs::path(image_path_).parent_path() || (!jpeg && !same_name)) {
    // The sound is taken; it will be saved beside the photo under the name shown.
    const UINT question = fs::path(chosen).parent_path() != fs::path(image_path_).parent_path()
                              ? IDS_AUDIO_PAGE_OTHER_FOLDER
                              : IDS_AUDIO_PAGE_OTHER_NAME;
    if (Tell(question, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  } else {
    // The extension counts: "interview.wav" has 13 characters and is asked about, "meeting1.wav"
    // has 12 and is taken at once. After a yes the name field keeps its old name.
    if (!same_name && NameOf(chosen).size() >= kLongName) {
      if (Tell(IDS_AUDIO_PAGE_LONG_NAME, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    } else {
      file_name_ = NameOf(chosen);
      name_taken = true;
    }
    source_ = kSeparate;
    panel_.EnableWindow(TRUE);
    const BOOL sound = panel_.Sound() ? TRUE : FALSE;
    panel_.EnableButtons(sound, TRUE, sound, sound);
  }
  std::error_code error;
  if (fs::exists(chosen, error)) {
    // Only a file whose name was taken needs this question, since the other ways here already had
    // a yes. No keeps the new name but leaves the panel's sound as it is.
    const int answer = name_taken ? Tell(IDS_AUDIO_PAGE_LOAD_CHOSEN, MB_YESNOCANCEL | MB_ICONQUESTION) : IDYES;
    if (answer == IDCANCEL) return;
    if (answer == IDYES) {
      if (std::unique_ptr<CWaveFileText> sound = ReadSoundFile(chosen.c_str())) {
        // If source and name stay the same and a sound was there before, this mark alone makes
        // IsModified report the import and SaveData write it.
        sound->SetModified(true);
        panel_.SetSound(sound.release());
        panel_.EnableButtons(TRUE, TRUE, TRUE, TRUE);
      } else {
        Tell(IDS_AUDIO_PAGE_UNREADABLE, MB_OK | MB_ICONERROR);
      }
    }
    panel_.RedrawWaveform();
  }
  ShowValues();
}

bool CAudioPP::SaveInside() {
  // The reverse of LoadEmbeddedNote: the sound is written to a temporary file and embedded from
  // there. The panel must hold a sound, which SaveData checks before calling.
  const std::wstring temporary = CreatePrivateSoundFile(L".wav");
  if (temporary.empty() || !WriteSoundFile(*panel_.Sound(), temporary.c_str())) {
    if (!temporary.empty()) DeleteFileW(temporary.c_str());
    Tell(IDS_AUDIO_PAGE_WRITE_FAILED, MB_OK | MB_ICONERROR);
    return false;
  }
  const BOOL embedded = KbaJpegIntegrateAudioW(image_path_.c_str(), temporary.c_str());
  // The temporary file goes whether or not the embedding worked.
  DeleteFileW(temporary.c_str());
  if (!embedded) Tell(IDS_AUDIO_PAGE_EMBED_FAILED, MB_OK | MB_ICONERROR);
  return embedded;
}

int CAudioPP::SaveSeparate(IKdaItem* item, const std::wstring& target) {
  if (!WriteSoundFile(*panel_.Sound(), target.c_str())) {
    Tell(IDS_AUDIO_PAGE_WRITE_FAILED, MB_OK | MB_ICONERROR);
    return 0;
  }
  KluJournalNotifyChangeOrAddFileOrFolder(target.c_str(), 0, nullptr);
  // A note named like the photo needs no name in the photo. Only the very name is found
  // without one: file names tell letter case apart.
  std::unique_ptr<wchar_t[]> usual(GetVoiceNoteFileName(image_path_.c_str()));
  const bool usual_name = usual && NameOf(usual.get()) == file_name_;
  const int result = SaveTextField(this, item, kSoundFileItem, usual_name ? nullptr : file_name_.c_str());
  // The embedded copy is removed only after the separate file has been written, so a failed write
  // leaves the old note in the photo.
  if (source_at_load_ == kInside) KbaJpegRemoveAudioW(image_path_.c_str());
  return result;
}

int CAudioPP::SaveData(IKdaItem* item) {
  // Playing or recording has to end before the sound is compared and written.
  panel_.StopAndWait();
  TakeValues();
  if (!IsModified()) return 1;
  // Built from the name found at loading, not from the field, which may have been edited since.
  const std::wstring old_note = (fs::path(Folder()) / note_name_).wstring();
  CWaveFileText* sound = panel_.Sound();
  int result = 1;
  // With no source chosen or no sound in the panel, the branches further down remove the note that
  // was loaded.
  if (source_ != kNone && sound) {
    // The name is a name in the photo's folder, never a path.
    if (source_ == kSeparate && (file_name_.empty() || file_name_.find_first_of(L"/\\") != std::wstring::npos ||
                                 file_name_ == L"." || file_name_ == L"..")) {
      Tell(IDS_AUDIO_PAGE_WRITE_FAILED, MB_OK | MB_ICONERROR);
      return 0;
    }
    if (source_ == kInside) {
      // A note that was already inside and has not been edited is not embedded again.
      if (source_at_load_ != kInside || sound->IsModified()) {
        if (!SaveInside()) return 0;
        // The separate file is deleted only once the photo holds the note, so a failure before
        // this point keeps it.
        if (source_at_load_ == kSeparate) DeleteSeparateNote(old_note);
      }
    } else {
      result = SaveSeparate(item, (fs::path(Folder()) / file_name_).wstring());
      // Leaving before the new snapshot is taken keeps the page modified, so saving can be tried
      // again.
      if (!result) return 0;
    }
    sound->SetModified(false);
  } else if (source_at_load_ == kInside) {
    result = KbaJpegRemoveAudioW(image_path_.c_str()) ? 1 : 0;
  } else if (source_at_load_ == kSeparate) {
    DeleteSeparateNote(old_note);
  }
  // What is saved is what the page now started from.
  source_at_load_ = source_;
  had_sound_ = sound != nullptr && source_ != kNone;
  file_name_at_load_ = file_name_;
  // A later save that drops or embeds the note then deletes the file just written, not the earlier
  // one.
  if (source_ == kSeparate) note_name_ = file_name_;
  return result;
}

// Another photo of the folder whose note this is shares it: the user decides.
void CAudioPP::DeleteSeparateNote(const std::wstring& note) {
  if (!FileExistsNonEmptyPath(note.c_str())) return;
  const fs::path folder = fs::path(note).parent_path();
  bool shared = false;
  std::error_code error;
  // Each other file in the folder is asked for the note that belongs to it, and the first match
  // ends the search. Subfolders are not entered.
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    if (!entry.is_regular_file(error)) continue;
    const std::wstring file = entry.path().wstring();
    if (file == note || file == image_path_) continue;
    wchar_t named[260] = {};
    // Letter case is ignored here, so a name that differs only in case leads to the question
    // rather than to a silent deletion.
    if (KimGetAssociatedAudioNameW(file.c_str(), named, 260) && named[0] && Lower(named) == Lower(note)) {
      shared = true;
      break;
    }
  }
  // A note that no other file claims is deleted without asking. An answer other than yes keeps the
  // file, and the save goes on.
  if (shared && Tell(IDS_AUDIO_PAGE_SHARED, MB_YESNO | MB_ICONERROR) != IDYES) return;
  KDeleteFileW(note.c_str(), 1);
}
