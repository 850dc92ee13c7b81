// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/web_preview.h"

#include <algorithm>
#include <filesystem>

#include "kba/image_scaling.h"
#include "kba/kim.h"
#include "kba/kim_image_ref.h"
#include "kba/kim_saving.h"
#include "platform/ui/user.h"
#include "platform/ui/web_page.h"
#include "platform/win/text.h"

namespace {

constexpr UINT kWindowId = 1;
constexpr WORD kJpegFormatId = 90, kJpegQuality = 90;
constexpr int kSupersampling = 3;
constexpr struct {
  int width;
  int height;
  const wchar_t* suffix;
} kReductions[] = {{320, 378, L"/preview.jpg"}, {42, 50, L"/icon.jpg"}};

bool OfOneColour(const kp::ui::PagePicture& picture) {
  return std::all_of(picture.pixels.begin(), picture.pixels.end(),
                     [&](uint32_t pixel) { return ((pixel ^ picture.pixels.front()) & 0xFFFFFF) == 0; });
}

// The picture in a 24-bit image, whose rows run from the bottom.
HIMAGE ImageOf(const kp::ui::PagePicture& picture) {
  const HIMAGE image = KIMCreateImageFast(picture.width, picture.height, 24, 0, nullptr);
  if (!image) return 0;
  BYTE* const bits = KIMGetBits(image);
  const int stride = KIMGetScanBytes(image);
  for (int y = 0; y < picture.height; ++y) {
    BYTE* row = bits + static_cast<size_t>(picture.height - 1 - y) * static_cast<size_t>(stride);
    const uint32_t* source = &picture.pixels[static_cast<size_t>(y) * static_cast<size_t>(picture.width)];
    for (int x = 0; x < picture.width; ++x, row += 3) {
      row[0] = static_cast<BYTE>(source[x]);
      row[1] = static_cast<BYTE>(source[x] >> 8);
      row[2] = static_cast<BYTE>(source[x] >> 16);
    }
  }
  return image;
}

// The folder a page's address or path lies in.
std::wstring FolderOf(const wchar_t* url) {
  std::wstring path = url;
  if (path.rfind(L"file://", 0) == 0) path = path.substr(7);
  return kp::Utf8ToWide(std::filesystem::path(kp::WideToUtf8(path)).parent_path().string());
}

}  // namespace

bool SavePagePictures(const kp::ui::PagePicture& picture, const std::wstring& basePath) {
  if (picture.width != CWebPreview::kPageWidth || picture.height != CWebPreview::kPageHeight ||
      picture.pixels.size() != static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) ||
      OfOneColour(picture)) {
    return false;
  }
  const KimImageRef full(ImageOf(picture));
  if (!full) return false;
  bool saved = KIMSaveImageW(full.Get(), (basePath + L".full.jpg").c_str(), kJpegFormatId, 0, kJpegQuality, nullptr) != 0;
  for (const auto& reduction : kReductions) {
    const KimImageRef small(KIMCreateImageFast(reduction.width, reduction.height, 24, 0, nullptr));
    saved = small && IPLResize(full.Get(), small.Get(), reduction.width, reduction.height, kSupersampling, 1) &&
            KIMSaveImageW(small.Get(), (basePath + reduction.suffix).c_str(), kJpegFormatId, 0, kJpegQuality, nullptr) &&
            saved;
  }
  return saved;
}

CWebPreview::~CWebPreview() {
  if (GetSafeHwnd()) DestroyWindow();
}

BOOL CWebPreview::CreatePreview(CWnd* parent, const RECT& rect) {
  if (GetSafeHwnd()) return TRUE;
  return CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rect.left, rect.top,
                  rect.right - rect.left, rect.bottom - rect.top, parent ? parent->GetSafeHwnd() : nullptr,
                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kWindowId)));
}

// The page is made for the folder of the files it shows, and lies above and left of the
// window's visible part, at the size of the pictures.
bool CWebPreview::MakeBrowser(const std::wstring& folder) {
  if (m_browser.GetSafeHwnd() && folder == m_folder) return true;
  if (m_browser.GetSafeHwnd()) m_browser.DestroyWindow();
  m_folder = folder;
  m_browser.SetLocalFolder(folder);
  if (!m_browser.Create(WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, RECT{}, this, kWindowId)) return false;
  ::SetWindowPos(m_browser.GetSafeHwnd(), nullptr, -kPageWidth, -kPageHeight, kPageWidth, kPageHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  return true;
}

// Without a page (the desktop shows none) there is nothing to wait for: done at once.
void CWebPreview::Navigate(const wchar_t* url, const wchar_t* basePath) {
  if (!GetSafeHwnd() || !url || !basePath) return;
  if (!MakeBrowser(FolderOf(url))) {
    m_done = 1;
    return;
  }
  ::KillTimer(m_hWnd, kCaptureTimer);
  m_basePath = basePath;
  m_done = 0;
  m_redraws = 0;
  m_lastTake.clear();
  m_browser.Navigate(url);
}

// A page still being drawn (a loaded machine may take its time) is taken again a little later,
// a bounded number of times: one of one colour has not been drawn yet, and one that differs from
// the take before it was still drawing its pictures and texts.
void CWebPreview::Capture() {
  kp::ui::PagePicture picture;
  kp::ui::WebPage* const page = m_browser.GetDocument();
  const bool drawn = page && page->Grab(&picture) && !picture.pixels.empty() && !OfOneColour(picture);
  const bool settled = drawn && picture.pixels == m_lastTake;
  if (!settled && page && m_redraws < kRedrawTries) {
    ++m_redraws;
    m_lastTake = drawn ? std::move(picture.pixels) : std::vector<uint32_t>();
    ::SetTimer(m_hWnd, kCaptureTimer, kRedrawDelay, nullptr);
    return;
  }
  if (drawn) SavePagePictures(picture, m_basePath);
  m_lastTake.clear();
  m_done = 1;
}

LRESULT CWebPreview::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY) {
    const auto* const header = reinterpret_cast<const NMHDR*>(lParam);
    if (header && header->idFrom == kWindowId && header->code == SimpleBrowser::DocumentComplete && !m_basePath.empty()) {
      ::SetTimer(m_hWnd, kCaptureTimer, kCaptureDelay, nullptr);
    }
    return 0;
  }
  if (message == WM_TIMER) {
    if (wParam != kCaptureTimer) return 0;
    ::KillTimer(m_hWnd, kCaptureTimer);
    Capture();
    return 0;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
