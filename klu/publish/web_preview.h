// SPDX-License-Identifier: GPL-3.0-or-later
// The page renderer of the gallery wizard's template tool: a generated gallery page shown in a
// web page that lies outside the visible part of its window, drawn five seconds after the last
// of its documents completed, and saved as a template's three pictures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "klu/publish/simple_browser.h"
#include "platform/ui/afx/afxwnd.h"

namespace kp::ui {
struct PagePicture;
}

class CWebPreview : public CWnd {
 public:
  static constexpr int kPageWidth = 960, kPageHeight = 1134;
  static constexpr UINT_PTR kCaptureTimer = 4931;
  static constexpr UINT kCaptureDelay = 5000;
  // A page not drawn yet is taken again this many times, this far apart.
  static constexpr int kRedrawTries = 40;
  static constexpr UINT kRedrawDelay = 500;

  CWebPreview() = default;
  ~CWebPreview() override;

  // Makes the window, a visible child of the parent in the rectangle (id 1), unless it exists.
  BOOL CreatePreview(CWnd* parent, const RECT& rect);
  // Loads the page (an absolute path or a file address) and clears the done flag; the pictures
  // go to the base path followed by ".full.jpg", "/preview.jpg" and "/icon.jpg". The page comes
  // from a page made for its folder, which shows the files of that folder only, as a plain page;
  // where no page can be made, the done flag is set at once.
  void Navigate(const wchar_t* url, const wchar_t* basePath);
  // 1 once the page was drawn: the pictures are written, unless the page could not be drawn or
  // still came out of one colour after the last try, which leaves every picture as it was.
  int IsDone() const { return m_done; }
  SimpleBrowser& Browser() { return m_browser; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  bool MakeBrowser(const std::wstring& folder);
  void Capture();

  SimpleBrowser m_browser{SimpleBrowser::SBF_NOBORDER | SimpleBrowser::SBF_NOSCROLL | SimpleBrowser::SBF_OFFSCREEN};
  std::wstring m_folder;    // the folder the page may show
  std::wstring m_basePath;  // where the pictures go
  int m_done = 0;
  int m_redraws = 0;  // tries after the first of this page
  std::vector<uint32_t> m_lastTake;  // the pixels of the take before, when it was drawn
};

// Saves the 960 x 1134 picture of a page as the base path followed by ".full.jpg" and as its
// reductions "/preview.jpg" (320 x 378) and "/icon.jpg" (42 x 50), JPEG quality 90. Nothing is
// written for a picture of another size or of one colour; false then, or when a save failed.
bool SavePagePictures(const kp::ui::PagePicture& picture, const std::wstring& basePath);
