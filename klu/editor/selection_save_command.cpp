// SPDX-License-Identifier: GPL-3.0-or-later
// The selection saved as a grey picture: the mask of the document's size (white where all is
// selected, all white without a selection) written in the format of the chosen name's
// extension, under the name proposed from the document's with "_selection" added.
#include <filesystem>

#include "kba/kim_formats.h"
#include "kba/kim_image_ref.h"
#include "kba/kim_jpeg_exif.h"
#include "kba/registry.h"
#include "kbadlgs/open_save_dialogs.h"
#include "klu/editor/editor_command_ids.h"
#include "klu/editor/editor_view.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/cursor.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

constexpr UINT kFilterText = 30594, kUntitled = 30417, kCopyFailed = 30443, kWriteFailed = 30330;
constexpr UINT kReplaceQuestion = 30827;
constexpr UINT kFlagsWithPath = 0x400, kFlagsWithoutPath = 0x480, kPreferRemembered = 0x100;

// "_selection" added to the file name part, the folder and the extension kept.
std::wstring ProposedName(const std::wstring& path) {
  const std::filesystem::path p(kp::WideToUtf8(path));
  return kp::Utf8ToWide((p.parent_path() / (p.stem().string() + "_selection" + p.extension().string())).string());
}

// The path with the extension under which its format is saved; the path itself when the
// format has none.
std::wstring WithFormatExtension(const std::wstring& path) {
  wchar_t extension[256] = {};
  if (!GetFormatExtension(KIMGetFormatFileNDAW(path.c_str()), extension) || extension[0] == L'\0') return path;
  std::filesystem::path p(kp::WideToUtf8(path));
  p.replace_extension(kp::WideToUtf8(extension));
  return kp::Utf8ToWide(p.string());
}

}  // namespace

bool CKluEditorView::AskSelectionSavePath(UINT flags, std::wstring& path) {
  if (selectionSaveAnswer_) return selectionSaveAnswer_(path);
  wchar_t buffer[MAX_PATH] = {};
  path.copy(buffer, MAX_PATH - 1);
  const std::wstring filter = LoadText(kFilterText);
  if (OsdDoSaveDialogW(flags, L"OpenSaveDlgs\\EditorSelectionSave", m_hWnd, filter.c_str(), buffer, MAX_PATH) !=
      IDOK) {
    return false;
  }
  path = buffer;
  return true;
}

bool CKluEditorView::AskReplace(const std::wstring& path) {
  if (replaceAnswer_) return replaceAnswer_(path);
  const std::wstring question = LoadTextFilled(kReplaceQuestion, {path});
  return AppMessageBox(m_hWnd, question.c_str(), MB_YESNO | MB_ICONQUESTION, nullptr) == IDYES;
}

bool CKluEditorView::SaveSelection() {
  if (!document_->IsOpen() || !HasSelection()) return false;
  UINT flags = filePath_.empty() ? kFlagsWithoutPath : kFlagsWithPath;
  if (KbaLoadRegBOOLW(L"Preferences\\Editor", L"EditorSaveAsPreferRegPath", 0, 0) != 0) flags |= kPreferRemembered;
  std::wstring path = ProposedName(filePath_.empty() ? LoadText(kUntitled) : filePath_);
  if (!AskSelectionSavePath(flags, path)) return false;
  // The name written takes its format's own extension; the dialog asked about the name chosen,
  // so a different name that already exists is asked about again before anything is written.
  const std::wstring written = WithFormatExtension(path);
  std::error_code error;
  if (written != path && std::filesystem::exists(kp::WideToUtf8(written), error) && !AskReplace(written)) return false;
  HoldFileCheck(true);
  const bool saved = WriteSelectionFile(written.c_str());
  HoldFileCheck(false);
  return saved;
}

bool CKluEditorView::WriteSelectionFile(const wchar_t* path) {
  if (!document_->IsOpen() || path == nullptr) return false;
  const HCURSOR previous = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
  HIMAGE copy = 0;
  const HRESULT status = document_->CopyOutSelectionMask(&copy);
  KimImageRef mask(copy);
  if (FAILED(status) || !mask) {
    ::SetCursor(previous);
    ShowMessage(kCopyFailed);
    return false;
  }
  KimInitAlphaPalette(mask.Get());
  if (!HasSelection()) KIMFillImageByRGBColor(mask.Get(), RGB(255, 255, 255));
  tagKbaFormatInfo format{};
  format.format_id = KIMGetFormatFileNDAW(path);
  const bool saved = KimSaveImageWithExifW(m_hWnd, path, mask.Get(), &format) != 0;
  ::SetCursor(previous);
  if (!saved) {
    ShowMessage(kWriteFailed);
    return false;
  }
  UpdateCapabilities();
  return true;
}

void CKluEditorView::OnSelectionSaveCommand(UINT) { SaveSelection(); }

void CKluEditorView::UpdateSelectionSaveCommand(CCmdUI* ui) { ui->Enable(document_->IsOpen() && HasSelection()); }
