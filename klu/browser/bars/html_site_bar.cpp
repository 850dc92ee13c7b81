// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/bars/html_site_bar.h"

#include <vector>

#include "kba/album.h"
#include "klu/browser/browser_frame.h"
#include "klu/browser/operations/item_operations.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/shell/shell_helpers.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/ui/user.h"

namespace {

constexpr UINT kOutputFolderText = 30729;
constexpr UINT kRootText = 30732;
constexpr wchar_t kSection[] = L"HtmlSite";
constexpr int kTitleLimit = 1024;
constexpr int kDescriptionLimit = 4096;

std::wstring WithSlash(std::wstring path) {
  if (!path.empty() && path.back() != L'/') path += L'/';
  return path;
}

std::wstring WithoutSlash(std::wstring path) {
  if (path.size() > 1 && path.back() == L'/') path.pop_back();
  return path;
}

// The gallery's path: the single selected item when it is a folder, else the open folder.
std::wstring GalleryPath(CKluBrowser& browser) {
  const CBrowserFolder& folder = browser.Folder();
  const std::vector<KDAITEM> selected = folder.GetItemArray(KDA_LIST_SELECTION_ORDERED);
  if (selected.size() == 1) {
    const kp::ComPtr<IKdaItem> item = ItemOf(folder, selected.front());
    int32_t kind = 0;
    wchar_t path[MAX_PATH] = {};
    if (item && SUCCEEDED(item->GetKind(&kind)) && kind == KDA_KIND_FOLDER &&
        SUCCEEDED(item->GetFilePath(path, MAX_PATH))) {
      return path;
    }
  }
  return folder.GetFolderText();
}

std::wstring GalleryValue(const std::wstring& folder, const wchar_t* key, int limit) {
  std::vector<wchar_t> text(static_cast<size_t>(limit) + 1);
  KdaAlbumGetAttrW(folder.c_str(), kSection, key, L"", text.data(), limit + 1);
  return text.data();
}

}  // namespace

CKluBrowserHtmlSiteBar::CKluBrowserHtmlSiteBar() = default;

CKluBrowserHtmlSiteBar::~CKluBrowserHtmlSiteBar() {
  if (m_hFaceBrush) ::DeleteObject(m_hFaceBrush);
}

BOOL CKluBrowserHtmlSiteBar::CreateBar(CKluBrowser* browser) {
  m_pBrowser = browser;
  return CDialog::Create(kTemplate, browser);
}

int CKluBrowserHtmlSiteBar::GetBarHeight() const {
  if (GetSafeHwnd() == nullptr) return 0;
  RECT own{};
  ::GetWindowRect(m_hWnd, &own);
  return own.bottom - own.top;
}

BOOL CKluBrowserHtmlSiteBar::OnInitDialog() {
  CDialog::OnInitDialog();
  const HWND self = m_hWnd;
  for (int id : {kDividerId, kNameId, kTitleId, kDescriptionId}) {
    m_resize.AddDlgItem(self, id, RS_LEFT, RS_TOP, RS_RIGHT, RS_TOP);
  }
  m_resize.AddDlgItem(self, kNewGalleryId, RS_RIGHT, RS_TOP, RS_RIGHT, RS_TOP);
  ::SendDlgItemMessageW(self, kTitleId, EM_LIMITTEXT, kTitleLimit, 0);
  ::SendDlgItemMessageW(self, kDescriptionId, EM_LIMITTEXT, kDescriptionLimit, 0);
  Refresh(1);
  return FALSE;
}

void CKluBrowserHtmlSiteBar::ResolveContext() {
  m_context = {};
  if (m_pBrowser == nullptr) return;
  Context context;
  context.current = WithSlash(GalleryPath(*m_pBrowser));
  std::wstring root = WithoutSlash(context.current);
  if (context.current.size() <= 1 || root.size() >= MAX_PATH) return;
  root.resize(MAX_PATH);
  if (!KdaAlbumIsolateRootW(root.data())) return;
  root = WithSlash(root.c_str());
  context.root = root.size() >= context.current.size();
  const std::wstring relative = context.root ? std::wstring() : context.current.substr(root.size());
  if (context.root) {
    context.parent = context.current;
    context.display = LoadText(kRootText);
  } else {
    const std::wstring inner = WithoutSlash(context.current);
    context.parent = inner.substr(0, inner.find_last_of(L'/') + 1);
    context.display = WithoutSlash(relative);
  }
  // The generated pages lie in folders whose names begin with "_!_".
  context.editable = relative.compare(0, 3, L"_!_") != 0;
  if (!context.editable) context.display = LoadText(kOutputFolderText);
  context.valid = true;
  m_context = context;
}

void CKluBrowserHtmlSiteBar::Refresh(int code) {
  if (code != 1 || GetSafeHwnd() == nullptr) return;
  m_bUpdating = true;
  ResolveContext();
  const std::wstring gallery = WithoutSlash(m_context.current);
  const bool editable = m_context.valid && m_context.editable;
  ::SetDlgItemTextW(m_hWnd, kTitleId, editable ? GalleryValue(gallery, L"Title", kTitleLimit).c_str() : L"");
  ::SetDlgItemTextW(m_hWnd, kDescriptionId,
                    editable ? GalleryValue(gallery, L"Description", kDescriptionLimit).c_str() : L"");
  ::SetDlgItemTextW(m_hWnd, kNameId, m_context.valid ? m_context.display.c_str() : L"");
  for (int id : {kTitleId, kDescriptionId}) ::EnableWindow(::GetDlgItem(m_hWnd, id), editable);
  m_bUpdating = false;
}

void CKluBrowserHtmlSiteBar::StoreText(int id, const wchar_t* key, int limit) {
  if (m_bUpdating || !m_context.valid || !m_context.editable) return;
  std::vector<wchar_t> text(static_cast<size_t>(limit) + 1);
  ::GetDlgItemTextW(m_hWnd, id, text.data(), limit + 1);
  const std::wstring gallery = WithoutSlash(m_context.current);
  KdaAlbumSetAttrW(gallery.c_str(), kSection, key, text.data());
  for (const std::wstring& folder : {gallery, WithoutSlash(m_context.parent)}) {
    KdaAlbumSetAttrW(folder.c_str(), L"HtmlSite_GeneratedFiles", L"ConfigVer", L"0");
  }
}

LRESULT CKluBrowserHtmlSiteBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (HIWORD(wParam) == EN_CHANGE && LOWORD(wParam) == kTitleId) {
        StoreText(kTitleId, L"Title", kTitleLimit);
        return 0;
      }
      if (HIWORD(wParam) == EN_CHANGE && LOWORD(wParam) == kDescriptionId) {
        StoreText(kDescriptionId, L"Description", kDescriptionLimit);
        return 0;
      }
      if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == kNewGalleryId) {
        if (m_pBrowser != nullptr) m_pBrowser->CreateNewFolder(FALSE, kNewPlainFolder);
        return 0;
      }
      break;
    case WM_SIZE: {
      const LRESULT result = CDialog::WindowProc(message, wParam, lParam);
      m_resize.Resize(this);
      Invalidate(TRUE);
      return result;
    }
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
      if (!m_hFaceBrush) m_hFaceBrush = ::CreateSolidBrush(theThemeManager.GetSysColor(COLOR_BTNFACE, -1));
      ::SetTextColor(reinterpret_cast<HDC>(wParam), theThemeManager.GetSysColor(COLOR_BTNTEXT, -1));
      ::SetBkColor(reinterpret_cast<HDC>(wParam), theThemeManager.GetSysColor(COLOR_BTNFACE, -1));
      return reinterpret_cast<LRESULT>(m_hFaceBrush);
    case WM_KLU_SCHEMECHANGED:
      if (m_hFaceBrush) ::DeleteObject(m_hFaceBrush);
      m_hFaceBrush = nullptr;
      Invalidate(TRUE);
      return 1;
    default:
      break;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}
