// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/viewer/viewer_frame.h"

#include <utility>

#include "klu/viewer/slide_show_progress.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace {

// The module's name in the language module.
constexpr UINT kViewerName = 31750;
constexpr wchar_t kFullScreenClass[] = L"KLU_WND_RECORDING";

}  // namespace

CKluViewer::CKluViewer() : CRecordingWindow(kViewerName) { CSlideShowProgress::RegisterWindowClass(); }

CKluViewer::~CKluViewer() = default;

BOOL CKluViewer::CreateFullScreen(std::function<void()> closed) {
  const RECT screen{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  if (!CreateEx(WS_EX_TOPMOST, kFullScreenClass, Heading().c_str(), WS_POPUP | WS_VISIBLE, screen.left, screen.top,
                screen.right, screen.bottom, nullptr, nullptr)) {
    return FALSE;
  }
  // Only a viewer whose window was made deletes itself.
  m_bFullScreen = TRUE;
  m_closed = std::move(closed);
  return TRUE;
}

BOOL CKluViewer::StartFullScreen(CKluBrowser* /*browser*/, BOOL /*first*/, BOOL /*second*/,
                                 std::function<void()> closed) {
  return CreateFullScreen(std::move(closed));
}

BOOL CKluViewer::StartFullScreenOnFile(const wchar_t* path, BOOL slideShow, std::function<void()> closed) {
  if (!CreateFullScreen(std::move(closed))) return FALSE;
  m_bSlideShow = slideShow;
  StartOnPath(path, FALSE);
  return TRUE;
}

void CKluViewer::CloseFullScreen() {
  if (GetSafeHwnd() != nullptr) DestroyWindow();
}

void CKluViewer::PostNcDestroy() {
  CRecordingWindow::PostNcDestroy();
  if (!m_bFullScreen) return;
  if (m_closed) std::exchange(m_closed, nullptr)();
  delete this;
}
