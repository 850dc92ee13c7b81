// SPDX-License-Identifier: GPL-3.0-or-later
// Loading a selection from a picture file: the picture, made 8-bit grey, fitted to the document
// as the user chose and placed on it, is combined with the selection as one undo step; and the
// image-properties dialog over the document, whose changes are one undo step.
#include <cstdlib>
#include <string>

#include "kba/image_scaling.h"
#include "kba/ipl_arithmetic.h"
#include "kba/kim.h"
#include "kba/kim_batch_steps.h"
#include "kba/kim_depth.h"
#include "kba/kim_image_ref.h"
#include "kba/kim_loading.h"
#include "kbadlgs/image_properties.h"
#include "kbadlgs/open_save_dialogs.h"
#include "klu/editor/editor_command_ids.h"
#include "klu/editor/editor_view.h"
#include "klu/editor/new_image_dialogs.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/app_media_context.h"

namespace {

constexpr unsigned kLoadSelectionStep = 31615, kNotLoaded = 31686, kPropertiesStep = 31575;
constexpr UINT kSelectionFileFlags = OSD_RASTER_FORMATS | OSD_KEEP_BUFFER;
constexpr UINT kSelectionLoadFlags = 0x200000;
constexpr int kStretch = 1, kShrinkWhenLarger = 2;
constexpr int kBicubic = 3;
constexpr int kGreyDepth = 35;

SIZE SizeOf(HIMAGE image) {
  const BITMAPINFOHEADER* header = KIMGetBitmapInfoHeader(image);
  return header ? SIZE{header->biWidth, std::abs(header->biHeight)} : SIZE{0, 0};
}

// The size the picture takes on the document under the size mode.
SIZE FittedSize(SIZE picture, SIZE document, int adjust) {
  if (adjust == kStretch) return document;
  if (adjust != kShrinkWhenLarger || (picture.cx <= document.cx && picture.cy <= document.cy)) return picture;
  if (document.cx < document.cy) return {document.cx, static_cast<LONG>(int64_t{picture.cy} * document.cx / picture.cx)};
  return {static_cast<LONG>(int64_t{picture.cx} * document.cy / picture.cy), document.cy};
}

// The picture as 8-bit grey; the picture itself when it is that already or cannot be converted.
// Made grey before any resampling, so that a palette picture is resampled by its greys and
// not by its colour indices.
void MakeGrey(KimImageRef& picture) {
  if (KimIsGrey8(picture.Get())) return;
  const SIZE size = SizeOf(picture.Get());
  KimImageRef grey(KIMCreateGrayScaleImage(size.cx, size.cy));
  if (grey && KimConvertColors(picture.Get(), grey.Get(), 0, kGreyDepth, 0, nullptr, nullptr, 0)) {
    picture.Reset(grey.Detach());
  }
}

// Resampled to the size; left as it is when that fails.
void Resize(KimImageRef& picture, SIZE size) {
  const SIZE from = SizeOf(picture.Get());
  if (from.cx == size.cx && from.cy == size.cy) return;
  KimImageRef resized(KIMCreateGrayScaleImage(size.cx, size.cy));
  if (resized && IPLResize(picture.Get(), resized.Get(), size.cx, size.cy, kBicubic, 1)) picture.Reset(resized.Detach());
}

// The mask's offset for a placement on the three-by-three grid, read row by row.
POINT PlacementOffset(int placement, SIZE document, SIZE mask) {
  const auto along = [](int third, LONG room) { return third == 0 ? 0 : third == 1 ? room / 2 : room; };
  return {along(placement % 3, document.cx - mask.cx), along(placement / 3, document.cy - mask.cy)};
}

}  // namespace

bool CKluEditorView::AskSelectionFile(std::wstring& path) {
  if (selectionFileAnswer_) return selectionFileAnswer_(path);
  wchar_t buffer[MAX_PATH] = L".png";
  if (OsdDoOpenDialogW(kSelectionFileFlags, L"OpenSaveDlgs\\EditorSelectionLoad", m_hWnd, nullptr, buffer, MAX_PATH) !=
      IDOK) {
    return false;
  }
  path = buffer;
  return true;
}

bool CKluEditorView::AskSelectionLoad(SelectionLoadChoice& choice) {
  if (selectionLoadAnswer_) return selectionLoadAnswer_(choice);
  CDlgSelectionLoad dialog(this);
  if (dialog.DoModal() != IDOK) return false;
  dialog.GetValues(&choice.mode, &choice.invert, &choice.adjust, &choice.placement);
  return true;
}

void CKluEditorView::OnSelectionLoadCommand(UINT) {
  if (!document_->IsOpen()) return;
  std::wstring path;
  if (!AskSelectionFile(path)) return;
  KimImageRef picture(KdaLoadImageW(path.c_str(), m_hWnd, 0, 0, kSelectionLoadFlags, nullptr, nullptr));
  if (!picture) {
    AppMessageBoxId(m_hWnd, kNotLoaded, MB_OK | MB_ICONERROR, -1);
    return;
  }
  SelectionLoadChoice choice;
  if (!AskSelectionLoad(choice)) return;
  SIZE document{};
  if (FAILED(document_->GetSize(document))) return;
  MakeGrey(picture);
  Resize(picture, FittedSize(SizeOf(picture.Get()), document, choice.adjust));
  if (choice.invert) IPLNot(picture.Get(), picture.Get());
  CKluImageDocument::EditTransaction* edit = nullptr;
  if (FAILED(document_->BeginEdit(&edit, KluChange_Selection))) return;
  const POINT at = PlacementOffset(choice.placement, document, SizeOf(picture.Get()));
  if (FAILED(document_->CombineSelectionWithMask(edit, choice.mode, picture.Get(), at)) ||
      FAILED(document_->CommitEdit(&edit, kLoadSelectionStep))) {
    if (edit != nullptr) document_->AbortEdit(&edit);
  }
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

int CKluEditorView::AskImageProperties(IKdaItem* item) {
  if (propertiesAnswer_) return propertiesAnswer_(item);
  CKluCoordinator* coordinator = GetCoordinator();
  IKdaItem* items[] = {item};
  constexpr int kRememberedPage = -1;
  return KbaDlgsImageProperties(m_hWnd, GetAppMediaContext(), items, 1,
                                coordinator ? coordinator->GetAudioEditorPath() : L"",
                                coordinator ? coordinator->GetKeywordsDataFolder(true) : L"",
                                coordinator ? coordinator->strGPSLink.c_str() : L"", kRememberedPage, FALSE);
}

void CKluEditorView::OnImagePropertiesCommand(UINT) {
  constexpr int kChanged = 1;
  WriteMetadata(kPropertiesStep,
                [this](IKdaItem* item) { return AskImageProperties(item) == kChanged ? S_OK : E_ABORT; });
}
