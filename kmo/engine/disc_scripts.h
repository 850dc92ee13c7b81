// SPDX-License-Identifier: GPL-3.0-or-later
// The scripts the outside DVD tools read: the authoring script (a title menu with one button
// per slideshow, one title per slideshow with its chapters) and the subpicture scripts of the
// titles (their subtitles) and of the menu (its button highlights), with paths relative to the
// work folder and every value escaped for XML. Lines end with a line feed.
#pragma once

#include <string>

#include "kmo/engine/project_record.h"

// The project's build paths and each slideshow's, in the order the finish page fills them.
enum KmoProjectPath : int { KP_WORK_FOLDER, KP_DVD_FOLDER, KP_AUTHORING_XML, KP_MENU_IMAGE, KP_MENU_HIGHLIGHT, KP_LOG };
enum KmoSlideshowPath : int {
  KS_AUDIO,
  KS_VIDEO,
  KS_SUBTITLES_XML,
  KS_SUBTITLE_IMAGES,
  KS_MULTIPLEXED,
  KS_SUBTITLED,
};

// The picture file of a subtitle: the pattern's last "%0Nd" (N one digit) replaced by the
// number written with N digits, so that any other "%" of the path stays as it is.
std::wstring SubtitlePicturePath(const std::wstring& pattern, int number);
// "0" and, for each of the first 100 pictures, the time its text starts once the running time
// is above 0 (",%.2f").
std::wstring MakeChapterList(const SKmoSlideshow& slideshow);
// The slideshow's highlight rectangle moved by the overscan margins and grown by 2 pixels.
RECT GetMenuButtonRect(const SKmoProject& project, const SKmoSlideshow& slideshow);

std::wstring BuildAuthoringScript(const SKmoProject& project);
std::wstring BuildTitleSubpictureScript(const SKmoProject& project, int slideshow);
std::wstring BuildMenuSubpictureScript(const SKmoProject& project);

// The comparison disc's label of a slideshow: its number from 1, "I/L" or "PROG", its
// antiflicker level and, for the menu, the seconds it took to encode.
void SetComparisonLabel(SKmoSlideshow& slideshow, int index, bool withEncodeTime);
// The labels of slideshows 1 to 8, with their encoding times, as the menu shows them.
void SetMenuComparisonLabels(SKmoProject& project);
