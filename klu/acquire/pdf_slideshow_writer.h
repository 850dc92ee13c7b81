// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a PDF slide show: one page per photo, the photo fitted into a box of 425 by 425
// points, each page with its display time and transition, the sound track playing from the
// first page, with the document information and compression of the PDF settings dialog.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "klu/acquire/pdf_config_dialog.h"
#include "klu/acquire/pdf_slideshow_dialog.h"
#include "platform/win/types.h"

// The page of a photo of that size: the longer side 425, the other in proportion, rounded.
SIZE SlidePageSize(int width, int height);

// What the show is made of: the pages in order, the transition time in seconds and the sound
// track (empty for none).
struct PdfSlideshow {
  std::vector<CPDFSlideshowDlg::Page> pages;
  int effectTime = 1;
  std::wstring music;
};

// Writes the show into `target`; `step` is called before each page and answers false to
// cancel, which leaves no file. A photo that cannot be loaded gives no page. TRUE when the
// file was written.
BOOL WritePdfSlideshow(const std::wstring& target, const PdfSlideshow& show, const CPDFConfigDlg& settings,
                       const std::function<bool()>& step);
