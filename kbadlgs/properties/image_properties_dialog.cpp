// SPDX-License-Identifier: GPL-3.0-or-later
#include "kbadlgs/properties/image_properties_dialog.h"

#include <algorithm>
#include <cwchar>

#include "kba/kim_formats.h"
#include "kba/kim_info.h"
#include "kba/kim_settings.h"
#include "kba/registry.h"
#include "kbadlgs/library/library_helpers.h"
#include "kbadlgs/library/library_object.h"
#include "kbadlgs/properties/file_information.h"
#include "kbadlgs/properties/file_information_report.h"
#include "kbadlgs/properties/map_link.h"
#include "kbadlgs/res/file_information_ids.h"
#include "kbadlgs/res/image_properties_dialog_ids.h"
#include "klu/controls/dialogs/ext_dialog.h"
#include "klu/controls/theme/resource_zip.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/utils/image_drawing.h"
#include "klu/utils/wait_cursor.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/ui/cursor.h"
#include "platform/ui/monitor.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"

namespace {

// The cells of the button strip "overlay.png": the map button's and the jump buttons' in page
// order.
constexpr int kMapIcon = 8;
constexpr int kJumpIcons[CImagePropertiesDlg::kJumpButtons] = {1, 0, 6, 17, 2, 18};
// What the grey copy of the strip takes off every visible alpha value.
constexpr int kGreyAlphaOffset = -125;
constexpr int kMaxRememberedSize = 32768;
constexpr uint32_t kFileFormatItem = 95;
constexpr UINT kBigIconId = 5678;

// The dialog's big icon from the library's resource module, loaded once and shared by every
// dialog: a window keeps the icon it is given without owning it.
HICON BigIcon() {
  static const HICON icon = LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(kBigIconId));
  return icon;
}

RECT WindowRectOf(HWND window) {
  RECT r{};
  ::GetWindowRect(window, &r);
  return r;
}

RECT WorkAreaOf(HWND window) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  ::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info);
  return info.rcWork;
}

int AskUser(HWND owner, const wchar_t* text, UINT type) {
  return ::MessageBoxW(owner, text, CKBADlgsApp::Get().AppName().c_str(), type);
}

int AskUser(HWND owner, UINT textId, UINT type) {
  return AskUser(owner, CString(MAKEINTRESOURCEW(textId)).GetString(), type);
}

}  // namespace

CImagePropertiesDlg::CImagePropertiesDlg(CWnd* parent, tagKdaContext* context, IKdaItem** items, int itemCount,
                                         const wchar_t* audioEditor, const wchar_t* keywordFolder,
                                         const wchar_t* gpsLink, int startPage, int readOnly)
    : CDialog(IDD_IMAGE_PROPERTIES, parent),
      context(context),
      items(items),
      itemCount(itemCount),
      bMultiPhoto(itemCount >= 2),
      keywordFolder(keywordFolder ? keywordFolder : L""),
      gpsLink(gpsLink ? gpsLink : L""),
      audioEditor(audioEditor ? audioEditor : L""),
      stripWidth(itemCount >= 2 ? kStripWidth : 0),
      startPage(startPage),
      callerReadOnly(readOnly ? 1 : 0) {}

CImagePropertiesDlg::~CImagePropertiesDlg() {
  if (currentItem) currentItem->Release();
  KIMDeleteImage(overlayImage);
  KIMDeleteImage(greyOverlayImage);
}

// The custom information page only when the custom information file exists.
void CImagePropertiesDlg::FillPageTable() {
  AddPage(&textPage, 0);
  AddPage(&informationPage, 1);
  AddPage(&keywordPage, 2);
  AddPage(&originPage, 3);
  AddPage(&audioPage, 4);
  const wchar_t* customInfo = KimGetCustomInfoXMLPath();
  if (customInfo && WideFileExists(customInfo)) AddPage(&customInfoPage, 5);
}

void CImagePropertiesDlg::AddPage(CPropertiesPP* page, int jumpButton) {
  if (!page || pageCount >= kMaxPages) return;
  pages[pageCount++] = page;
  if (jumpButton >= 0 && jumpButton < kJumpButtons) jumpPages[jumpButton] = page;
}

BOOL CImagePropertiesDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  ModifyStyle(0, WS_CLIPCHILDREN);
  ::SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(BigIcon()));
  selector.SubclassDlgItem(IDC_IP_PAGE_SELECTOR, this);
  previewButton.SubclassDlgItem(IDC_IP_PREVIEW, this);
  previewButton.bHideWhenEmpty = TRUE;
  mapButton.SubclassDlgItem(IDC_FI_MAP, this);
  for (int i = 0; i < kJumpButtons; ++i) jumpButtons[i].SubclassDlgItem(IDC_IP_JUMP_FIRST + i, this);
  LoadButtonImages();
  mapButton.EnableWindow(FALSE);
  if (bMultiPhoto) {
    SetDlgItemTextW(m_hWnd, IDOK, CString(MAKEINTRESOURCEW(IDS_IP_NEXT_PHOTO)).GetString());
    WidenForStrip();
  }
  initialWindow = WindowRectOf(m_hWnd);
  CreateStrip();
  FillPageTable();
  for (int i = 0; i < kJumpButtons; ++i) jumpButtons[i].EnableWindow(jumpPages[i] != nullptr);
  CreateSheet();
  AnchorControls();
  for (unsigned i = 0; i < pageCount; ++i) sheet.SetActivePage(static_cast<int>(i));
  strip.GetView().SelectItem(0, FALSE);
  RestoreSize();
  FillSelector();
  keywordPage.LoadTreeState(registryKey.c_str());
  return FALSE;
}

void CImagePropertiesDlg::LoadButtonImages() {
  CResourceZip archive;
  if (archive.Open(L"icons.ksi")) overlayImage = archive.LoadImage(L"overlay.png", 0);
  if (!overlayImage) return;
  greyOverlayImage = CreateGrayedImage(overlayImage, kGreyAlphaOffset);
  mapButton.SetStripIcon(kMapIcon, overlayImage, greyOverlayImage, TRUE, FALSE);
  for (int i = 0; i < kJumpButtons; ++i)
    jumpButtons[i].SetStripIcon(kJumpIcons[i], overlayImage, greyOverlayImage, TRUE, FALSE);
}

void CImagePropertiesDlg::WidenForStrip() {
  const RECT window = WindowRectOf(m_hWnd);
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, window.right - window.left + stripWidth, window.bottom - window.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
    MoveChildBy(m_hWnd, child, stripWidth, 0);
}

void CImagePropertiesDlg::CreateStrip() {
  RECT client{};
  GetClientRect(&client);
  strip.Create(this, RECT{0, 0, kStripWidth, client.bottom}, bMultiPhoto);
  strip.GetView().SetOwnerWnd(this);
  strip.GetView().SetAskBeforeChange(TRUE);
  strip.GetView().SetItems(context, items, itemCount);
}

void CImagePropertiesDlg::CreateSheet() {
  for (unsigned i = 0; i < pageCount; ++i) sheet.AddPage(pages[i]);
  sheet.EnableStackedTabs(FALSE);
  CreatePropertySheetEx(&sheet, this, WS_CHILD | WS_VISIBLE | WS_TABSTOP, WS_EX_CONTROLPARENT);
  const HWND place = ::GetDlgItem(m_hWnd, IDC_IP_SHEET_PLACE);
  RECT r = WindowRectOf(place);
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
  ::ShowWindow(place, SW_HIDE);
  ::SetWindowPos(sheet.m_hWnd, place, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOACTIVATE);
}

void CImagePropertiesDlg::AnchorControls() {
  resizeStack.AddWindow(&mapButton, RS_RIGHT, RS_TOP, RS_RIGHT, RS_TOP);
  for (CKBitmapButton& button : jumpButtons) resizeStack.AddWindow(&button, RS_RIGHT, RS_TOP, RS_RIGHT, RS_TOP);
  resizeStack.AddWindow(&sheet, RS_LEFT, RS_TOP, RS_RIGHT, RS_BOTTOM);
  resizeStack.AddDlgItem(m_hWnd, IDOK, RS_RIGHT, RS_BOTTOM, RS_RIGHT, RS_BOTTOM);
  resizeStack.AddDlgItem(m_hWnd, IDCANCEL, RS_RIGHT, RS_BOTTOM, RS_RIGHT, RS_BOTTOM);
  resizeStack.AddDlgItem(m_hWnd, IDC_IP_COPY_INFORMATION, RS_LEFT, RS_BOTTOM, RS_LEFT, RS_BOTTOM);
  resizeStack.AddWindow(&strip, RS_LEFT, RS_TOP, RS_LEFT, RS_BOTTOM);
  // The file-information block's values stretch with the window; their labels stay.
  for (const FileInformationField& field : kFileInformationFields)
    resizeStack.AddDlgItem(m_hWnd, field.valueId, RS_LEFT, RS_TOP, RS_RIGHT, RS_TOP);
}

void CImagePropertiesDlg::RestoreSize() {
  const int cx = KbaLoadRegIntW(registryKey.c_str(), L"cx", 0, 0, kMaxRememberedSize, 0);
  const int cy = KbaLoadRegIntW(registryKey.c_str(), L"cy", 0, 0, kMaxRememberedSize, 0);
  const int page = KbaLoadRegIntW(registryKey.c_str(), L"Page", 0, 0, std::max(PageCount() - 1, 0), 0);
  if (!cx || !cy) return;
  const RECT work = WorkAreaOf(m_hWnd);
  const int width = std::min(cx + stripWidth, static_cast<int>(work.right - work.left));
  const int height = std::min(cy, static_cast<int>(work.bottom - work.top));
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  bRememberSize = width == cx + stripWidth && height == cy;
  if (startPage == -1) startPage = page;
}

void CImagePropertiesDlg::FillSelector() {
  CTabCtrl* tabs = sheet.GetTabControl();
  for (int i = 0; i < PageCount(); ++i) {
    wchar_t caption[128] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = caption;
    item.cchTextMax = 128;
    if (tabs) tabs->GetItem(i, &item);
    selector.AddString(caption);
  }
  ShowPage(startPage > 0 && startPage < PageCount() ? startPage : 0);
}

void CImagePropertiesDlg::ShowPage(int index) {
  selector.SetCurSel(index);
  if (index >= 0 && index < PageCount()) sheet.SetActivePage(index);
  selector.SetFocus();
}

void CImagePropertiesDlg::PageShown(CPropertiesPP* page) {
  for (int i = 0; i < PageCount(); ++i) {
    if (pages[i] == page && selector.m_hWnd) selector.SetCurSel(i);
  }
}

void CImagePropertiesDlg::JumpToPage(int button) {
  CPropertiesPP* const page = jumpPages[button];
  for (int i = 0; page && i < PageCount(); ++i) {
    if (pages[i] == page) ShowPage(i);
  }
}

BOOL CImagePropertiesDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  if (id == IDC_IP_PAGE_SELECTOR && HIWORD(wParam) == CBN_SELCHANGE) {
    ShowPage(selector.GetCurSel());
    return TRUE;
  }
  if (id >= IDC_IP_JUMP_FIRST && id <= IDC_IP_JUMP_LAST && HIWORD(wParam) == BN_CLICKED) {
    JumpToPage(static_cast<int>(id - IDC_IP_JUMP_FIRST));
    return TRUE;
  }
  if (id == IDC_FI_MAP && HIWORD(wParam) == BN_CLICKED) {
    OpenMapLink(currentItem, gpsLink.c_str());
    return TRUE;
  }
  if (id == IDC_IP_COPY_INFORMATION && HIWORD(wParam) == BN_CLICKED) {
    CopyInformationReport(m_hWnd, currentItem);
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

LRESULT CImagePropertiesDlg::OnStripMessage(WPARAM code, LPARAM record) {
  const auto* entry = reinterpret_cast<const CExtBitmapView::MediaItem*>(record);
  switch (code) {
    case kBitmapViewMayChange: {
      WaitCursor wait;
      if (!MayLeavePhoto()) return 0;
      bSkipNextModifiedCheck = TRUE;
      return 1;
    }
    case kBitmapViewMediaCurrent: {
      WaitCursor wait;
      if (!entry || !MayLeavePhoto()) return 0;
      LoadPhoto(*entry);
      return 1;
    }
    case kBitmapViewPreviewArrived:
      if (entry) previewButton.SetImage(entry->preview);
      return 0;
    default: return 0;
  }
}

// The busy test, then the modified test with the save question: Cancel refuses, Yes saves
// (and refuses when that fails), No goes on without saving.
BOOL CImagePropertiesDlg::MayLeavePhoto() {
  if (RefusesWhileBusy()) return FALSE;
  if (!IsModified()) return TRUE;
  switch (AskUser(m_hWnd, IDS_IP_SAVE_QUESTION, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES: return ApplyChanges();
    case IDNO: return TRUE;
    default: return FALSE;
  }
}

void CImagePropertiesDlg::LoadPhoto(const CExtBitmapView::MediaItem& record) {
  if (record.item) record.item->AddRef();
  if (currentItem) currentItem->Release();
  currentItem = record.item;
  previewButton.SetImage(record.preview);
  bReadOnly = ComputeReadOnly(currentItem);
  FillFileInformation(m_hWnd, currentItem);
  UpdateMapButton(m_hWnd, currentItem, gpsLink.c_str());
  for (unsigned i = 0; i < pageCount; ++i) {
    pages[i]->bReadOnly = bReadOnly || callerReadOnly;
    pages[i]->SetPaths(keywordFolder.c_str(), audioEditor.c_str());
    pages[i]->LoadData(currentItem);
  }
}

// Read-only: an item whose metadata cannot be written (a format without writable metadata, or
// a file without write permission), or a camera RAW photo while the values do not go to XMP
// side files.
BOOL CImagePropertiesDlg::ComputeReadOnly(IKdaItem* item) const {
  if (!item) return TRUE;
  uint32_t flags = 0;
  if (FAILED(item->TestFlags(KDA_ITEM_METADATA_WRITABLE | KDA_ITEM_READ_ONLY_FILE, &flags)) ||
      !(flags & KDA_ITEM_METADATA_WRITABLE) || (flags & KDA_ITEM_READ_ONLY_FILE))
    return TRUE;
  InfoItemDetails details{};
  details.id = kFileFormatItem;
  details.size = sizeof details.value;
  const bool raw = item->GetDetailValue(nullptr, &details) == S_OK &&
                   IsDigitalCameraRaw(static_cast<UINT>(details.value.integer));
  return raw && !KimGetReadFromAdobeXMP();
}

BOOL CImagePropertiesDlg::ApplyChanges() {
  WaitCursor wait;
  bool saved = currentItem != nullptr;
  for (unsigned i = 0; saved && i < pageCount; ++i) saved = pages[i]->SaveData(currentItem) != 0;
  if (saved) saved = SUCCEEDED(currentItem->CommitChanges());
  if (saved) return TRUE;
  wchar_t name[260] = {};
  if (currentItem) currentItem->GetDisplayName(name, 260);
  const CString format(MAKEINTRESOURCEW(IDS_IP_SAVE_FAILED));
  wchar_t text[1024] = {};
  std::swprintf(text, 1024, format.GetString(), name);
  AskUser(m_hWnd, text, MB_OK | MB_ICONERROR);
  return FALSE;
}

BOOL CImagePropertiesDlg::IsModified() {
  if (bSkipNextModifiedCheck) {
    bSkipNextModifiedCheck = FALSE;
    return FALSE;
  }
  for (unsigned i = 0; i < pageCount; ++i) {
    if (pages[i]->IsModified()) return TRUE;
  }
  return FALSE;
}

BOOL CImagePropertiesDlg::RefusesWhileBusy() {
  for (unsigned i = 0; i < pageCount; ++i) {
    if (!pages[i]->IsBusy()) continue;
    AskUser(m_hWnd, IDS_IP_BUSY, MB_OK | MB_ICONWARNING);
    return TRUE;
  }
  return FALSE;
}

void CImagePropertiesDlg::OnOK() {
  if (RefusesWhileBusy()) return;
  if (IsModified()) {
    if (!ApplyChanges()) return;
    changesWritten = 1;
  }
  keywordPage.SaveTreeState(registryKey.c_str());
  CExtBitmapView& view = strip.GetView();
  if (bMultiPhoto) {
    bSkipNextModifiedCheck = TRUE;
    view.RemoveCurrentItem(FALSE);
  }
  if (!bMultiPhoto || view.GetItemCount() == 0) Close(IDOK);
}

void CImagePropertiesDlg::OnCancel() {
  if (RefusesWhileBusy()) return;
  Close(IDCANCEL);
}

// Each page with a window hears the end as its sheet would tell it; the size (unless clamped
// and not changed since) and the page are remembered.
void CImagePropertiesDlg::Close(int result) {
  for (unsigned i = 0; i < pageCount; ++i) {
    if (!pages[i]->m_hWnd) continue;
    if (result == IDOK) {
      pages[i]->OnOK();
    } else {
      pages[i]->OnCancel();
    }
  }
  if (bRememberSize) {
    const RECT window = WindowRectOf(m_hWnd);
    KbaSaveRegIntW(registryKey.c_str(), L"cx", window.right - window.left - stripWidth, 0);
    KbaSaveRegIntW(registryKey.c_str(), L"cy", window.bottom - window.top, 0);
  }
  KbaSaveRegIntW(registryKey.c_str(), L"Page", selector.GetCurSel(), 0);
  EndDialog(result);
}

void CImagePropertiesDlg::OnPaint() {
  PAINTSTRUCT ps{};
  const HDC dc = ::BeginPaint(m_hWnd, &ps);
  if (dc) {
    RECT client{};
    GetClientRect(&client);
    gripRect = theThemeManager.DrawSizeGrip(POINT{client.right - 1, client.bottom - 1}, dc, FALSE);
  }
  ::EndPaint(m_hWnd, &ps);
}

void CImagePropertiesDlg::OnSize(int cx, int cy) {
  if (!sheet.m_hWnd || cx == 0 || cy == 0) return;
  ::InvalidateRect(m_hWnd, &gripRect, TRUE);
  const int w = gripRect.right - gripRect.left, h = gripRect.bottom - gripRect.top;
  const RECT corner{cx - w, cy - h, cx, cy};
  ::InvalidateRect(m_hWnd, &corner, TRUE);
  resizeStack.Resize(this);
  if (!bGripDrag) ::InvalidateRect(m_hWnd, nullptr, TRUE);
  bRememberSize = TRUE;
}

BOOL CImagePropertiesDlg::OnSetCursor() {
  POINT point{};
  ::GetCursorPos(&point);
  ::ScreenToClient(m_hWnd, &point);
  const bool overGrip = bGripDrag || PtInRect(&gripRect, point);
  ::SetCursor(::LoadCursorW(nullptr, overGrip ? IDC_SIZENWSE : IDC_ARROW));
  return TRUE;
}

void CImagePropertiesDlg::OnLButtonDown(POINT point) {
  if (!PtInRect(&gripRect, point)) return;
  bGripDrag = TRUE;
  ::SetCursor(::LoadCursorW(nullptr, IDC_SIZENWSE));
  ::SetCapture(m_hWnd);
  const RECT window = WindowRectOf(m_hWnd);
  ::ClientToScreen(m_hWnd, &point);
  gripOffsetX = window.right - point.x;
  gripOffsetY = window.bottom - point.y;
}

void CImagePropertiesDlg::OnMouseMove(POINT point) {
  if (!bGripDrag) return;
  ::ClientToScreen(m_hWnd, &point);
  const RECT window = WindowRectOf(m_hWnd);
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, point.x + gripOffsetX - window.left, point.y + gripOffsetY - window.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

LRESULT CImagePropertiesDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case kBitmapViewMessage: return OnStripMessage(wParam, lParam);
    case WM_PAINT:
      OnPaint();
      return 0;
    case WM_SIZE: {
      const LRESULT result = CDialog::WindowProc(message, wParam, lParam);
      OnSize(LOWORD(lParam), HIWORD(lParam));
      return result;
    }
    case WM_GETMINMAXINFO: {
      const LRESULT result = CDialog::WindowProc(message, wParam, lParam);
      if (!IsRectEmpty(&initialWindow)) {
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        info->ptMinTrackSize =
            POINT{initialWindow.right - initialWindow.left, initialWindow.bottom - initialWindow.top};
      }
      return result;
    }
    case WM_SETCURSOR:
      if (reinterpret_cast<HWND>(wParam) == m_hWnd && LOWORD(lParam) == HTCLIENT) return OnSetCursor();
      break;
    case WM_LBUTTONDOWN: OnLButtonDown(point); break;
    case WM_MOUSEMOVE: OnMouseMove(point); break;
    case WM_LBUTTONUP:
      if (bGripDrag) {
        bGripDrag = FALSE;
        ::ReleaseCapture();
      }
      break;
    case WM_CLOSE:
      OnCancel();
      return 0;
    default: break;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}
