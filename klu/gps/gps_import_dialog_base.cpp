// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/gps/gps_import_dialog_base.h"

#include <memory>

#include "klu/filters/image_preview.h"
#include "klu/utils/control_window.h"
#include "klu/utils/wait_cursor.h"

namespace {

// The dialog's own preview keeps its switches apart from the other previews'.
constexpr wchar_t kPreviewKey[] = L"Dialogs\\Preview\\GPS";

}  // namespace

CImportGPSDlgBase::CImportGPSDlgBase(UINT templateId, CWnd* parent)
    : CGPSExtDialog(templateId, parent), m_preview(std::make_unique<CImagePreview2>()) {}

CImportGPSDlgBase::~CImportGPSDlgBase() = default;

void CImportGPSDlgBase::SetItems(tagKdaContext* context, const wchar_t* const* paths, int count) {
  m_context = context;
  m_paths.assign(paths, paths + (count > 0 ? count : 0));
  m_bSeveral = count > 1;
}

BOOL CImportGPSDlgBase::OnInitDialog() {
  CGPSExtDialog::OnInitDialog();
  wchar_t caption[256] = {};
  ::GetWindowTextW(m_hWnd, caption, 256);
  m_strTitle = caption;
  PlaceStrip();
  RECT place{};
  if (TakePlaceholder(m_hWnd, kPreviewId, &place)) {
    m_preview.SetRegistryKey(kPreviewKey);
    m_preview.Create(this, place);
  }
  m_presetCombo.SubclassDlgItem(kPresetComboId, this);
  m_deleteButton.Attach(::GetDlgItem(m_hWnd, kDeletePresetId));
  SetResizeRules();
  RestoreWindowPlacement();
  CPresetManager::Attach(this, &m_presetCombo, &m_deleteButton, strRegistryKey.GetString(), FALSE);
  return TRUE;
}

// With several photos the strip takes the dialog's left side and every control moves right by
// its width; with one photo the strip stays hidden, and so does the apply-to-all button, whose
// room the summary text takes.
void CImportGPSDlgBase::PlaceStrip() {
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  if (m_bSeveral) {
    std::vector<HWND> children;
    for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
      children.push_back(child);
    }
    RECT window{};
    ::GetWindowRect(m_hWnd, &window);
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, window.right - window.left + kStripWidth + nExtraWidth,
                   window.bottom - window.top + nExtraHeight, SWP_NOMOVE | SWP_NOZORDER);
    for (const HWND child : children) MoveChildBy(m_hWnd, child, kStripWidth, 0);
  } else if (const HWND all = ::GetDlgItem(m_hWnd, kApplyToAllId)) {
    RECT button{};
    ::GetWindowRect(all, &button);
    ::ShowWindow(all, SW_HIDE);
    SizeDlgItemBy(m_hWnd, kSummaryId, button.right - button.left + 10, 0);
  }
  m_strip.Create(this, RECT{0, 0, kStripWidth, client.bottom}, m_bSeveral);
  std::vector<const wchar_t*> paths;
  for (const std::wstring& path : m_paths) paths.push_back(path.c_str());
  m_strip.GetView().SetFiles(nullptr, paths.data(), nullptr, static_cast<int>(paths.size()));
}

// The strip and the preview grow with the dialog; the controls beside the preview keep to the
// right, those below it (the buttons) to the bottom right, and the summary line stretches there.
void CImportGPSDlgBase::SetResizeRules() {
  if (m_bSeveral) resizeStack.AddWindow(&m_strip, RS_LEFT, RS_TOP, RS_LEFT, RS_BOTTOM);
  RECT preview{};
  if (m_preview.m_hWnd) {
    resizeStack.AddWindow(&m_preview, RS_LEFT, RS_TOP, RS_RIGHT, RS_BOTTOM);
    ::GetWindowRect(m_preview.m_hWnd, &preview);
  }
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (child == m_strip.m_hWnd || child == m_preview.m_hWnd) continue;
    RECT place{};
    ::GetWindowRect(child, &place);
    if (::GetDlgCtrlID(child) == kSummaryId) {
      resizeStack.AddWindow(child, RS_LEFT, RS_BOTTOM, RS_RIGHT, RS_BOTTOM);
    } else if (place.top >= preview.bottom) {
      resizeStack.AddWindow(child, RS_RIGHT, RS_BOTTOM, RS_RIGHT, RS_BOTTOM);
    } else {
      resizeStack.AddWindow(child, RS_RIGHT, RS_TOP, RS_RIGHT, RS_TOP);
    }
  }
}

int CImportGPSDlgBase::PhotoCount() { return m_strip.m_hWnd ? m_strip.GetView().GetItemCount() : 0; }

int CImportGPSDlgBase::CurrentPhotoIndex() { return m_strip.m_hWnd ? m_strip.GetView().GetCurSel() : -1; }

std::wstring CImportGPSDlgBase::PhotoPath(int index) {
  CExtBitmapView::FileItem* file = m_strip.m_hWnd ? m_strip.GetView().GetFileItem(index) : nullptr;
  return file ? std::wstring(file->path.GetString()) : std::wstring();
}

void CImportGPSDlgBase::RemoveCurrentPhoto() {
  if (m_strip.m_hWnd) m_strip.GetView().RemoveCurrentItem(TRUE);
}

void CImportGPSDlgBase::SelectPhoto(int index) {
  if (!m_strip.m_hWnd || index < 0 || index >= PhotoCount()) return;
  m_strip.GetView().SelectItem(index, TRUE);
  SetCurrentPhoto(PhotoPath(index));
}

void CImportGPSDlgBase::ShowPreviewImage(HIMAGE image) {
  if (m_preview.m_hWnd) m_preview.SetImage(image, TRUE, FALSE);
}

void CImportGPSDlgBase::OnStripCurrent(LPARAM fileItem) {
  const auto* file = reinterpret_cast<const CExtBitmapView::FileItem*>(fileItem);
  const WaitCursor wait;
  SetCurrentPhoto(file ? std::wstring(file->path.GetString()) : std::wstring());
}

// The preset entries' key names are freed while the combo box still holds its entries: its
// list goes before the dialog is told it is destroyed.
void CImportGPSDlgBase::Close(int result) {
  FreeItemData();
  EndDialog(result);
}

void CImportGPSDlgBase::OnCancel() { Close(IDCANCEL); }

void CImportGPSDlgBase::OnPresetApplied() { SettingsShown(); }

LRESULT CImportGPSDlgBase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kBitmapViewMessage && wParam == kBitmapViewFileCurrent) {
    OnStripCurrent(lParam);
    return 0;
  }
  if (message == WM_DESTROY) m_deleteButton.Detach();
  return CGPSExtDialog::WindowProc(message, wParam, lParam);
}

BOOL CImportGPSDlgBase::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (id == kPresetComboId && code == CBN_SELCHANGE) {
    UpdateData(TRUE);
    ApplySelected();
    return TRUE;
  }
  if (code != BN_CLICKED) return CGPSExtDialog::OnCommand(wParam, lParam);
  switch (id) {
    case kSavePresetId:
      UpdateData(TRUE);
      SaveAs();
      return TRUE;
    case kDeletePresetId:
      DeleteSelected();
      return TRUE;
    case kDefaultsId:
      SelectDefault();
      return TRUE;
    default:
      return CGPSExtDialog::OnCommand(wParam, lParam);
  }
}
