// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/compare_images/compare_images_dialog.h"

#include <cmath>
#include <memory>

#include "kba/folder_items.h"
#include "klu/filters/image_preview.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/control_window.h"
#include "klu/utils/wait_cursor.h"
#include "platform/com/unknown.h"
#include "platform/ui/afx/afxdd.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace {

// The comparison dialog ties a thumbnail list to a preview with several panes: list notifications
// and button clicks arrive through WindowProc and OnCommand and are passed on to the preview as a
// file to show or to forget. Both controls are created over placeholders while the dialog
// initialises, and the preview is given its helpers before its window exists. Size changes are
// also reported to a delay object that switches fast drawing. The smaller options dialog edits
// copies of two preview settings, which are handed back only on OK.
constexpr COLORREF kTokenMask = RGB(192, 192, 192);
// The information-token editor's caller kind for the comparison's line, on one line.
constexpr int kInfoTokenKind = 5;

}  // namespace

CCompareImagesDlg::CCompareImagesDlg(CWnd* parent, const std::vector<std::wstring>& paths)
    : CExtDialog(kTemplate, parent),
      files(paths),
      preview([] { return std::make_unique<CImagePreview2>(); }) {
  // The key has to be known before OnInitDialog restores the window placement.
  strRegistryKey = L"Dialogs\\CompareImages";
  AddFilePaths(&list, files);
}

BOOL CCompareImagesDlg::OnInitDialog() {
  CExtDialog::OnInitDialog();
  list.CreateFromPlaceholder(this, kListId, TRUE);
  if (list.GetItemCount() > 0) list.SetCurSel(0, FALSE, FALSE);
  SizeThumbnailCells();
  RECT area{};
  TakePlaceholder(m_hWnd, kPreviewId, &area);
  // The list and the file commands are handed over before the preview is created, so
  // SetFileCommands has to be called before the dialog runs; a later call changes only the
  // dialog's own pointer.
  preview.SetFileList(&list);
  preview.SetFileCommands(fileCommands);
  preview.Create(this, area);
  // The rules are recorded while the controls still have their template layout, so they must come
  // before the placement is restored, which may change the size.
  RegisterResizeRules();
  RestoreWindowPlacement();
  UpdateWindow();
  preview.SetImages(files);
  resizeDelay.Start(m_hWnd);
  return TRUE;
}

// One column of 4:3 thumbnails fills the list beside its vertical scroll bar.
void CCompareImagesDlg::SizeThumbnailCells() {
  const RECT area = list.GetListRect();
  // The scroll bar's width is taken off whether or not the bar is showing. A list 180 wide with a
  // bar of 17 gives cells 163 wide and 122 high, as 122.25 is rounded.
  const int width = area.right - area.left - ::GetSystemMetrics(SM_CXVSCROLL);
  list.SetItemSize(width, static_cast<int>(std::lround(width * 3.0 / 4.0)));
}

void CCompareImagesDlg::RegisterResizeRules() {
  resizeStack.AddDlgItem(m_hWnd, kRemoveId, RS_LEFT, RS_BOTTOM, RS_LEFT, RS_BOTTOM);
  resizeStack.AddDlgItem(m_hWnd, kOptionsId, RS_LEFT, RS_BOTTOM, RS_LEFT, RS_BOTTOM);
  resizeStack.AddDlgItem(m_hWnd, IDOK, RS_RIGHT, RS_BOTTOM, RS_RIGHT, RS_BOTTOM);
  resizeStack.AddDlgItem(m_hWnd, IDCANCEL, RS_RIGHT, RS_BOTTOM, RS_RIGHT, RS_BOTTOM);
  // Both side edges are tied to the left, so the list grows only in height. That is why the
  // thumbnail cells can be sized once, when the dialog opens.
  resizeStack.AddWindow(&list, RS_LEFT, RS_TOP, RS_LEFT, RS_BOTTOM);
  resizeStack.AddWindow(&preview, RS_LEFT, RS_TOP, RS_RIGHT, RS_BOTTOM);
}

BOOL CCompareImagesDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case kRemoveId:
        OnRemove();
        return TRUE;
      case kOptionsId:
        OnOptions();
        return TRUE;
      default:
        break;
    }
  }
  return CExtDialog::OnCommand(wParam, lParam);
}

LRESULT CCompareImagesDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_EXTLIST_NOTIFY:
      if (HIWORD(wParam) == kExtListCurrentChanged) OnCurrentChanged();
      return 0;
    case WM_SIZE: {
      // The base class handles the new size first; the delay hears of it afterwards.
      const LRESULT result = CExtDialog::WindowProc(message, wParam, lParam);
      resizeDelay.OnSize();
      return result;
    }
    case WM_TIMER:
      // Timers that the delay does not claim go on to the base class.
      if (resizeDelay.OnTimer(wParam)) return 0;
      break;
    default:
      break;
  }
  return CExtDialog::WindowProc(message, wParam, lParam);
}

void CCompareImagesDlg::OnCurrentChanged() {
  const int current = list.GetCurSel();
  if (current < 0) return;
  const WaitCursor wait;
  preview.ShowInActivePane(list.GetItemText(current));
}

void CCompareImagesDlg::OnRemove() {
  const int current = list.GetCurSel();
  if (current < 0) return;
  // The path is copied before the deletion, because afterwards the index no longer stands for this
  // photo.
  const std::wstring path = list.GetItemText(current);
  list.DeleteSelectedItems(TRUE, FALSE);
  if (list.GetItemCount() > 0) {
    preview.ForgetFile(path.c_str());
  } else {
    // The message is posted, not sent, so the dialog closes only after this click has been dealt
    // with.
    PostMessage(WM_COMMAND, IDCANCEL, 0);
  }
}

void CCompareImagesDlg::OnOptions() {
  CCompareImagesOptionsDlg options(this);
  options.infoTemplate = preview.GetInfoTemplate();
  options.wheelMode = preview.GetWheelMode();
  if (options.DoModal() != IDOK) return;
  preview.SetInfoTemplate(options.infoTemplate);
  preview.SetWheelMode(options.wheelMode);
}

BOOL CCompareImagesOptionsDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  tokenButton.SubclassDlgItem(kTokenId, this);
  tokenButton.SetBitmaps(kTokenBitmap, kTokenMask, FALSE, FALSE);
  return TRUE;
}

void CCompareImagesOptionsDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, kTemplateId, infoTemplate);
  // The value is the position within the radio group that starts at kWheelId: 0 for the first
  // button, 1 for the next.
  DDX_Radio(pDX, kWheelId, wheelMode);
}

BOOL CCompareImagesOptionsDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case kDefaultId:
        OnDefault();
        return TRUE;
      case kTokenId:
        OnInsertToken();
        return TRUE;
      default:
        break;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

// Resets only the members and the controls. The preview keeps its settings until OK, so Cancel
// still undoes this.
void CCompareImagesOptionsDlg::OnDefault() {
  infoTemplate = kCompareDefaultInfoTemplate;
  wheelMode = 0;
  UpdateData(FALSE);
}

void CCompareImagesOptionsDlg::OnInsertToken() {
  CKluCoordinator* coordinator = GetCoordinator();
  // Stays null without a coordinator, and the token editor is then called without a sample item.
  kp::ComPtr<IKdaItem> sample;
  if (coordinator) coordinator->GetSampleMediaItem(sample.Put());
  InsertTextAtCaret(this, kInfoTokenKind, 1, kTemplateId, sample.Get(), nullptr);
}
