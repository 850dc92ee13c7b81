// SPDX-License-Identifier: GPL-3.0-or-later
// The editor view's colour profile commands: assigning a profile to the picture (its pixels
// stay, their meaning changes) and converting the pixels into another profile, each chosen in
// its dialog and kept as one undo step.
#include <memory>

#include "kba/kim_icm.h"
#include "kba/kim_image_ref.h"
#include "klu/editor/color_profile_dialogs.h"
#include "klu/editor/editor_command_ids.h"
#include "klu/editor/editor_view.h"
#include "klu/editor/whole_image_edit.h"
#include "klu/shell/shell_helpers.h"

namespace {

using Edit = CKluImageDocument::EditTransaction;

constexpr DWORD kRgbSpace = 0x52474220;  // 'RGB '
constexpr unsigned kNotRgb = 30751;
constexpr unsigned kAssignTitle = 31566;
constexpr unsigned kConvertTitle = 31572;
constexpr char kAssignKey[] = "Dialogs\\AssignICC";
constexpr char kConvertKey[] = "Dialogs\\ConvertICC";

struct SProfileBytes {
  std::unique_ptr<BYTE[]> bytes;
  int size = 0;
};

// The profile file's bytes when it describes RGB colours; otherwise the refusal is shown under
// the command's title and nothing is answered.
SProfileBytes LoadRgbProfile(HWND owner, const std::wstring& path, unsigned title) {
  SProfileBytes profile;
  profile.bytes.reset(KimICMLoadProfile(path.c_str(), profile.size));
  if (profile.bytes && KimICMGetProfileDataColorSpace(profile.bytes.get()) == kRgbSpace) return profile;
  AppMessageBoxId(owner, kNotRgb, MB_OK | MB_ICONERROR, static_cast<int>(title));
  return {};
}

// The document's extended data with the profile embedded, made its extended data in the edit.
HRESULT EmbedProfile(CKluImageDocument& document, Edit* edit, HIMAGE data, const SProfileBytes& profile) {
  if (!KimICMSetImageICCProfile(data, KIM_ICM_EMBEDDED, profile.bytes.get(), profile.size, 1)) return E_FAIL;
  HIMAGE handed = KIMCreateImageFrom(data, 1);
  if (!handed) return E_OUTOFMEMORY;
  return document.SetExtendedDataFromImage(edit, &handed);
}

// The page's pixels converted from the extended data's embedded profile (none: sRGB) into the
// profile, as the new background.
HRESULT ConvertPixels(CKluImageDocument& document, Edit* edit, HIMAGE data, const SProfileBytes& profile, int intent) {
  int sourceSize = 0;
  const BYTE* source = nullptr;
  if (KimICMGetImageColorspace(data) == KIM_ICM_EMBEDDED) {
    source = KimICMGetImageICCProfile(data, sourceSize);
    if (source && sourceSize == 0) sourceSize = static_cast<int>(KimICMGetProfileSize(source));
  }
  HIMAGE copy = 0;
  HRESULT status = document.CopyOutBackground(&copy);
  const KimImageRef page(copy);
  if (FAILED(status)) return status;
  if (!KimICMColorProfileImage(page.Get(), page.Get(), source, sourceSize, profile.bytes.get(), profile.size, 1,
                               intent)) {
    return E_FAIL;
  }
  return document.ReplaceBackgroundFromImage(edit, page.Get());
}

}  // namespace

void CKluEditorView::OnProfileCommand(UINT id) {
  CKluImageDocument& document = *document_;
  if (!document.IsOpen()) return;
  const bool convert = id == IDM_GLOBAL_CONVERTICC;
  const unsigned title = convert ? kConvertTitle : kAssignTitle;
  std::wstring path;
  int intent = 0;
  if (convert) {
    CDlgConvertICC dialog(this);
    dialog.SetRegistryKey(kConvertKey);
    if (dialog.DoModal() != IDOK) return;
    path = dialog.GetProfilePath();
    intent = dialog.GetIntent();
  } else {
    CDlgAssignICC dialog(this);
    dialog.SetRegistryKey(kAssignKey);
    if (dialog.DoModal() != IDOK) return;
    path = dialog.GetProfilePath();
  }
  const SProfileBytes profile = LoadRgbProfile(m_hWnd, path, title);
  if (!profile.bytes) return;
  Edit* edit = nullptr;
  const int kinds = convert ? KluChange_Image | KluChange_ExtendedData : KluChange_ExtendedData;
  if (FAILED(document.BeginEdit(&edit, kinds))) return;
  HIMAGE editable = 0;
  HRESULT status = document.GetEditableExtendedData(&editable);
  const KimImageRef data(editable);
  if (SUCCEEDED(status) && convert) status = ConvertPixels(document, edit, data.Get(), profile, intent);
  if (SUCCEEDED(status)) status = EmbedProfile(document, edit, data.Get(), profile);
  EndWholeImageEdit(document, &edit, status, title);
  Invalidate(FALSE);
}

void CKluEditorView::UpdateProfileCommand(CCmdUI* ui) {
  TIEImageBufferType type{};
  int hasAlpha = 0;
  ui->Enable(KimICMGetUseICM() && document_->IsOpen() && SUCCEEDED(document_->GetType(type, hasAlpha)) &&
             (type == TIEImageBufferType_BGR8 || type == TIEImageBufferType_BGR16));
}
