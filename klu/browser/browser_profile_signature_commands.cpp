// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's colour-profile and signature commands over the selected photos' files: assign
// a profile (embedded, no pixel changed), convert to a profile, sign with the chosen
// certificate and remove signatures, each file by file behind a progress window that can be
// cancelled, each failing file asked about with abort, retry or ignore.
#include <memory>
#include <string>
#include <vector>

#include "kba/kim_icm.h"
#include "kba/kim_signatures.h"
#include "klu/browser/browser_frame.h"
#include "klu/browser/plugins/file_loop_prompts.h"
#include "klu/browser/plugins/item_paths.h"
#include "klu/browser/plugins/per_file_loop.h"
#include "klu/editor/color_profile_dialogs.h"
#include "klu/shell/once_only_warnings.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/wait_cursor.h"

namespace {

// OnProfileSignatureCommand matches these ids, and the captions double as the titles of the
// message boxes and progress prompts for the same command.
constexpr UINT kAssignCommand = 10372, kConvertCommand = 10383, kSignCommand = 10097, kRemoveCommand = 10099;
constexpr UINT kAssignCaption = 30066, kConvertCaption = 30211, kWrongColourSpace = 30751;
constexpr UINT kSignCaption = 31705, kNoCertificate = 42806, kSignFailed = 30436;
constexpr UINT kRemoveQuestion = 30271, kRemoveCaption = 30272;
// Each value packs four ASCII characters with the first in the highest byte: 0x52 'R', 0x47 'G',
// 0x42 'B', 0x20 blank. The blank belongs to the value, so a comparison without it would fail.
constexpr DWORD kRgbSpace = 0x52474220, kGraySpace = 0x47524159;  // 'RGB ', 'GRAY'

// Owns the loaded profile for the length of OnProfileCommand. The array is freed on each return
// path, so the early returns there need no cleanup.
struct ProfileBytes {
  std::unique_ptr<BYTE[]> bytes;
  int size = 0;
};

// The signing loop's failure question names the file in its own text.
class SigningLoopPrompts : public CBrowserFileLoopPrompts {
 public:
  // The window is kept here as well as handed to the base, because the override below needs it as
  // the message's parent. It is borrowed, so it must outlive the loop.
  explicit SigningLoopPrompts(CWnd* owner) : CBrowserFileLoopPrompts(owner, kSignCaption, kSignCaption), owner_(owner) {}
  // Replaces the base's failure question. The button pressed goes back unchanged as the loop's
  // answer for that file.
  int AskAbortRetryIgnore(const std::wstring& path) override {
    const std::wstring text = LoadTextFilled(kSignFailed, {path});
    return AppMessageBox(owner_->GetSafeHwnd(), text.c_str(), MB_ABORTRETRYIGNORE | MB_ICONERROR, nullptr);
  }

 private:
  CWnd* owner_;
};

}  // namespace

// TRUE means the id was one of these four commands, not that anything was done: a cancelled dialog
// or a browser without a folder still gives TRUE.
BOOL CKluBrowser::OnProfileSignatureCommand(UINT id) {
  switch (id) {
    case kAssignCommand:
    case kConvertCommand: OnProfileCommand(id == kAssignCommand); return TRUE;
    case kSignCommand:
      if (m_folder.HasFolder()) OnSignPhotos();
      return TRUE;
    case kRemoveCommand:
      if (m_folder.HasFolder()) OnRemoveSignatures();
      return TRUE;
    default: return FALSE;
  }
}

// The result is a set of flag bits about what was collected, not a count. Callers that care about
// shortcuts test kCollectedShortcuts in it; the others drop it.
uint32_t CKluBrowser::CollectSelectedPhotos(std::vector<std::wstring>& photos) {
  ItemPathCriteria criteria;
  criteria.needSelection = criteria.images = criteria.targetPaths = true;
  return CollectItemPaths(photos, false, criteria);
}

// The profile is chosen, loaded and checked before the photos are collected, so an unsuitable
// profile ends the command before any photo is touched.
void CKluBrowser::OnProfileCommand(bool assign) {
  CDlgAssignICCM assignDialog(nullptr);
  CDlgConvertICC convertDialog(nullptr);
  // Both dialogs are constructed but only the one behind this reference is shown. The cast gives
  // the two arms their common base type.
  CColorProfileDlg& dialog = assign ? static_cast<CColorProfileDlg&>(assignDialog) : convertDialog;
  dialog.SetRegistryKey(assign ? "Dialogs\\AssignICC" : "Dialogs\\ConvertICC");
  if (dialog.DoModal() != IDOK) return;
  ProfileBytes profile;
  profile.bytes.reset(KimICMLoadProfile(dialog.GetProfilePath().c_str(), profile.size));
  // A profile that cannot be read ends the command silently.
  if (!profile.bytes || (assign && profile.size <= 0)) return;
  const UINT caption = assign ? kAssignCaption : kConvertCaption;
  const DWORD space = KimICMGetProfileDataColorSpace(profile.bytes.get());
  // Converting takes RGB profiles only, while assigning takes gray ones too. With a gray profile
  // the bracket is true when assigning, so the test fails and the command goes on; when converting
  // it is false and the profile is refused.
  if (space != kRgbSpace && !(assign && space == kGraySpace)) {
    AppMessageBoxId(m_hWnd, kWrongColourSpace, MB_OK | MB_ICONERROR, static_cast<int>(caption));
    return;
  }
  std::vector<std::wstring> photos;
  const uint32_t collected = CollectSelectedPhotos(photos);
  if (photos.empty()) return;
  const int keep = assign && assignDialog.GetKeepExisting() ? 1 : 0;
  // When assigning, this comes from the dialog that was not shown, and the loop below does not use
  // it.
  const int intent = convertDialog.GetIntent();
  CBrowserFileLoopPrompts prompts(this, caption, caption);
  const WaitCursor wait;
  RunPerFileLoop(photos, {.shortcuts = (collected & kCollectedShortcuts) != 0, .askOnFailure = true}, prompts,
                 [&](const std::wstring& photo) {
                   // A nonzero library result counts as success; zero makes the loop ask about the
                   // file. The lambda borrows the profile bytes, which live until this function
                   // returns.
                   return (assign ? KimICMAddProfileToImage(photo.c_str(), profile.bytes.get(), profile.size, keep)
                                  : KimICMConvertImageToProfile(photo.c_str(), profile.bytes.get(), profile.size,
                                                                intent)) != 0;
                 });
}

// The certificate is looked up last, so the user hears about a missing one only after confirming
// and with photos to sign.
void CKluBrowser::OnSignPhotos() {
  if (!ConfirmSignatureAdd(this)) return;
  std::vector<std::wstring> photos;
  CollectSelectedPhotos(photos);
  if (photos.empty()) return;
  BYTE certificateId[kKimCertificateIdSize] = {};
  int idLength = 0;
  char name[1024] = {};
  KimCertificate* certificate = nullptr;
  // Two steps: the first call fills in the id, its length and the name, and the second opens the
  // certificate they describe. Failure of either leaves the pointer null and ends in the same
  // message.
  if (KimDSGetCertificateInfo(certificateId, &idLength, name)) {
    certificate = KimDSGetCertificate(certificateId, static_cast<uint32_t>(idLength), name);
  }
  if (certificate == nullptr) {
    AppMessageBox(nullptr, LoadText(kNoCertificate).c_str(), MB_OK | MB_ICONERROR, nullptr);
    return;
  }
  SigningLoopPrompts prompts(this);
  const WaitCursor wait;
  RunPerFileLoop(photos, {.askOnFailure = true}, prompts, [certificate](const std::wstring& photo) {
    // A file that cannot be signed counts as done, so it raises no question, and the short circuit
    // keeps KimDSAddSignature away from it.
    return !KimDSCanBeSigned(photo.c_str()) || KimDSAddSignature(photo.c_str(), certificate) != 0;
  });
  // Freed only after the loop, since each file is signed with the same handle. The returns above
  // all happen before there is a certificate to free.
  KimDSFreeCertificate(certificate);
}

// The photos are collected before the question, so an empty selection ends without asking. Signing
// does it the other way round.
void CKluBrowser::OnRemoveSignatures() {
  std::vector<std::wstring> photos;
  CollectSelectedPhotos(photos);
  if (photos.empty()) return;
  if (AppMessageBoxId(m_hWnd, kRemoveQuestion, MB_YESNO | MB_ICONQUESTION, static_cast<int>(kRemoveCaption)) != IDYES) {
    return;
  }
  CBrowserFileLoopPrompts prompts(this, kRemoveCaption, kRemoveCaption);
  const WaitCursor wait;
  RunPerFileLoop(photos, {.askOnFailure = true}, prompts, [](const std::wstring& photo) {
    // Files that cannot carry a signature pass as done here too, without a removal attempt.
    return !KimDSCanBeSigned(photo.c_str()) || KimDSRemoveSignature(photo.c_str()) != 0;
  });
}
