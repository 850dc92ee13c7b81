// SPDX-License-Identifier: GPL-3.0-or-later
// The editor view's plug-in filter command: the page image goes through the filter host and its
// result comes back as one undo step; and the popup menus the view prepares before they open.
#include <algorithm>
#include <cstring>
#include <string>

#include "kba/image_scaling.h"
#include "kba/kim_image_ref.h"
#include "kba/kim_transparency.h"
#include "klu/editor/editor_view.h"
#include "klu/editor/filter_host.h"
#include "klu/editor/image_document.h"
#include "klu/dialogs/command_table/menu_commands.h"
#include "klu/editor/plugin_cache.h"
#include "klu/shell/menus/run_time_submenus.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/progress.h"
#include "platform/ui/cursor.h"
#include "platform/ui/dialog.h"
#include "platform/ui/user.h"
#include "platform/win/text.h"

namespace {

constexpr UINT kFilterNotListed = 30444;
constexpr UINT kHostFailed = 30445;
constexpr UINT kConvertQuestion = 30378;
constexpr UINT kCannotFilter = 30379;
constexpr UINT kConversionFailed = 30443;
constexpr int kFilterEditKinds = 15;
constexpr size_t kMaxTitle = 256;

// Results of RunPlugInFilterById.
constexpr int kPlugInDone = 0;
constexpr int kPlugInNotListed = 1;
constexpr int kPlugInFailed = 2;
constexpr int kPlugInCancelled = -1;

// The smallest rectangle holding every nonzero pixel of the 8-bit mask; empty when none is.
RECT MaskBounds(HIMAGE mask) {
  const int width = KIMWidth(mask), height = KIMHeight(mask);
  // The edges start inside out, left and top at the far side and right and bottom at 0, so the
  // first nonzero pixel sets all four. Right and bottom are exclusive: pixels (3,2) and (5,2)
  // alone in a 10 by 10 mask give left 3, top 2, right 6, bottom 3.
  RECT bounds{width, height, 0, 0};
  const uint8_t* bits = KIMGetBits(mask);
  const size_t scan = static_cast<size_t>(KIMGetScanBytes(mask));
  for (int y = 0; y < height; ++y) {
    // Rows are stored bottom first.
    const uint8_t* row = bits + static_cast<size_t>(height - 1 - y) * scan;
    for (int x = 0; x < width; ++x) {
      if (!row[x]) continue;
      bounds.left = std::min<LONG>(bounds.left, x);
      bounds.right = std::max<LONG>(bounds.right, x + 1);
      bounds.top = std::min<LONG>(bounds.top, y);
      bounds.bottom = std::max<LONG>(bounds.bottom, y + 1);
    }
  }
  // Without a nonzero pixel left is still the width and right still 0, so the inverted rectangle
  // is replaced by an all-zero one.
  return bounds.left < bounds.right ? bounds : RECT{};
}

// An 8-bit mask selecting every pixel, or 0 when the image cannot be created. The caller owns it.
HIMAGE WholeMask(int width, int height) {
  const HIMAGE mask = KIMCreateImage(width, height, 8);
  if (mask) std::memset(KIMGetBits(mask), 255, static_cast<size_t>(KIMGetScanBytes(mask)) * height);
  return mask;
}

void ShowProgress(void* user, int done, int total) {
  const HWND progress = static_cast<HWND>(user);
  // The 64-bit factor keeps the product from overflowing: 30,000,000 of 60,000,000 passes through
  // 3,000,000,000, beyond a 32-bit int, before it becomes 50. A total of 0 would divide by zero.
  if (progress && total > 0) SendMessageW(progress, PBM_SETPOS, static_cast<WPARAM>(100LL * done / total), 0);
}

// The filter of the command run on the image under the mask (none: all of it).
int RunPlugInFilterById(HIMAGE image, HIMAGE mask, UINT id, HWND progress, HWND mainWindow, HIMAGE* result) {
  *result = 0;
  const HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  PlugInFilterPlace place;
  if (!FindPlugInFilter(id, &place)) {
    SetCursor(previous);
    return kPlugInNotListed;
  }
  // Owns only the mask made here. It has to outlive the host call, because mask then merely
  // borrows its handle; a mask passed in stays the caller's.
  KimImageRef whole;
  RECT rect{0, 0, KIMWidth(image), KIMHeight(image)};
  if (mask) {
    rect = MaskBounds(mask);
  } else {
    whole.Reset(WholeMask(KIMWidth(image), KIMHeight(image)));
    mask = whole.Get();
  }
  // This answer stands when the full mask could not be created and the host is never started.
  int answer = kPlugInFailed;
  if (mask) {
    const int hosted = RunFilterHost(kp::WideToUtf8(place.path).c_str(), image, rect, mask, mainWindow, ShowProgress,
                                     progress, result);
    answer = hosted == kFilterHostDone ? kPlugInDone : hosted == kFilterHostCancelled ? kPlugInCancelled : kPlugInFailed;
  }
  SetCursor(previous);
  return answer;
}

}  // namespace

void CKluEditorView::RunPlugInFilter(UINT id) {
  const HWND progress = progress_ ? progress_->GetSafeHwnd() : nullptr;
  if (progress) {
    SendMessageW(progress, PBM_SETPOS, 0, 0);
    ::ShowWindow(progress, SW_SHOWNA);
  }
  // Being a local object, it hides the bar on every return below, early refusals included.
  struct HideAtEnd {
    HWND progress;
    ~HideAtEnd() {
      if (progress) ::ShowWindow(progress, SW_HIDE);
    }
  } hide{progress};
  if (!document_->IsOpen()) return;
  HIMAGE background = 0;
  if (FAILED(document_->CopyOutBackground(&background)) || !background) return;
  KimImageRef input(background);
  KimImageRef transparency;
  // Taken before a conversion can replace the input, and put back on the filtered result further
  // down.
  if (const HIMAGE alpha = KIMGetImageTransparentImageEx(input.Get())) transparency.Reset(KimCreateImageFrom(alpha));

  const int bits = KIMbpp(input.Get());
  // A 48-bit image may lead to the conversion question, so an unlisted filter is reported first.
  // At other depths the run itself reports it.
  if (bits == 48 && !FindPlugInFilter(id, nullptr)) {
    ShowMessage(kFilterNotListed);
    return;
  }
  // 24-bit images pass as they are, 48-bit ones only if the filter supports them. An 8-bit image,
  // for instance, always brings the question.
  if (bits != 24 && !(bits == 48 && PlugInSupportsRGB48(id))) {
    if (AppMessageBoxId(m_hWnd, kConvertQuestion, MB_YESNO, -1) != IDYES) {
      ShowMessage(kCannotFilter);
      return;
    }
    input.Reset(KimMakeTrueColor(input.Get(), -1));
    if (!input) {
      ShowMessage(kConversionFailed);
      return;
    }
  }
  // Stays empty without a selection, which makes RunPlugInFilterById cover the whole image.
  KimImageRef mask;
  if (HasSelection()) {
    HIMAGE selection = 0;
    if (SUCCEEDED(document_->CopyOutSelectionMask(&selection))) mask.Reset(selection);
  }

  // Remembered before the host runs, so that a result is not applied to a different engine
  // document afterwards.
  const unsigned engine = document_->EngineSerial();
  HIMAGE filtered = 0;
  const int answer = RunPlugInFilterById(input.Get(), mask.Get(), id, progress, GetAncestor(m_hWnd, GA_ROOT), &filtered);
  // Takes ownership before any return, whatever the answer. A cancelled run shows no message.
  KimImageRef result(filtered);
  if (answer == kPlugInNotListed) ShowMessage(kFilterNotListed);
  if (answer == kPlugInFailed) ShowMessage(kHostFailed);
  // While the host ran the thread dispatched its messages: the document may have gone.
  if (answer != kPlugInDone || !result || !document_->IsOpen() || document_->EngineSerial() != engine) return;

  // Detach hands the transparency over, so this function no longer deletes it.
  if (transparency) KIMSetImageTransparentEx(result.Get(), transparency.Detach());
  PlugInFilterPlace place;
  FindPlugInFilter(id, &place);
  // Cut after the conversion, so the limit counts wide characters, not UTF-8 bytes.
  const std::wstring title = kp::Utf8ToWide(place.name).substr(0, kMaxTitle);
  CKluImageDocument::EditTransaction* edit = nullptr;
  // Once begun, the edit must end in exactly one commit or abort.
  if (FAILED(document_->BeginEdit(&edit, kFilterEditKinds))) return;
  if (SUCCEEDED(document_->ApplyImage(edit, result.Get(), false))) {
    document_->CommitEdit(&edit, title.c_str());
  } else {
    document_->AbortEdit(&edit);
  }
}

void CKluEditorView::OnInitMenuPopup(HMENU menu, BOOL systemMenu) {
  if (systemMenu || menu == nullptr) return;
  FillFilterPresetMenu(menu);
  PreparePlugInMenu(menu);
  // Runs last, on the menu as the two calls above have left it.
  UpdateMenuCommands(menu, m_hWnd);
}
