// SPDX-License-Identifier: GPL-3.0-or-later
// The disc menu's templates: where the title and each slideshow's picture, label and highlight
// frame lie, for a 4:3 and a 16:9 frame, read from the template file beside the program
// (kmomenu.xml); the choice of a template for a project, which fixes its slideshow count, and
// the scaling of the template's rectangles to the video frame.
#pragma once

#include <array>
#include <string>

#include "kmo/engine/text_params.h"
#include "platform/win/types.h"

struct SKmoProject;

constexpr int kKmoMenuEntries = 16;
constexpr wchar_t kKmoMenuTemplateFile[] = L"kmomenu.xml";

// One aspect's layout; rectangles in pixels of the design canvas dwWidth x dwHeight, those of
// the highlight frames with inclusive right and bottom edges.
struct SKmoMenuLayout {
  int dwWidth = 0;
  int dwHeight = 0;
  RECT rcMenuTitle{};
  SKmoTextParams menuTitleParams;
  std::array<RECT, kKmoMenuEntries> rcMenuImage{};
  std::array<RECT, kKmoMenuEntries> rcMenuText{};
  std::array<SKmoTextParams, kKmoMenuEntries> menuTextParams;
  std::array<RECT, kKmoMenuEntries> rcMenuHighlight{};
};

struct SKmoMenuTemplate {
  std::wstring cName;
  int iActiveSlideshows = 0;  // 1..16
  SKmoMenuLayout rc0403;
  SKmoMenuLayout rc1609;
};

// Empties the project's templates and fills them, in file order, with the valid templates of
// the template file's text: a name, 1 to 16 slideshows, and for both aspects a canvas of
// positive size with a title rectangle and, for each slideshow, its three rectangles. Invalid
// templates are skipped; the built-in "Default" template stands alone when none is valid.
void LoadMenuTemplates(SKmoProject& project, const std::wstring& text);
void ClearMenuTemplates(SKmoProject& project);
// Makes the template current; an index outside the templates changes nothing. The slideshow
// count becomes the template's (the current slideshow stays below it), the menu title and the
// slideshows' labels take the layout's text settings, and the rectangles are scaled again.
void SelectMenuTemplate(SKmoProject& project, int index);
// Scales the current template's rectangles for the project's aspect to the frame reduced by
// the overscan: the title, images and labels to the frame's width, the highlight frames to the
// 720 pixels of the disc's subpicture.
void UpdateMenuRects(SKmoProject& project);
// The current template's layout for the project's aspect; null without templates.
const SKmoMenuLayout* CurrentMenuLayout(const SKmoProject& project);
// The built-in template.
SKmoMenuTemplate DefaultMenuTemplate();
