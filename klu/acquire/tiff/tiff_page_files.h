// SPDX-License-Identifier: GPL-3.0-or-later
// The work behind the multipage TIFF dialogs, without windows: the compressions offered for a
// joined TIFF file, the joining of image files page by page, the names of split pages, and
// writing an image so that a failed write never harms the file it was to replace.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kba/kim.h"
#include "kba/kim_formats.h"
#include "kba/kim_image_ref.h"

// The compression combo's entries, in order: the text shown and the TIFF writer's code.
struct TiffCompressionChoice {
  UINT text;
  UINT code;
};
inline constexpr TiffCompressionChoice kTiffCompressionChoices[] = {
    {30781, 1}, {30782, 2}, {30780, 4}, {30783, 6}, {30779, 16}};
inline constexpr int kTiffJpegChoice = 4;

// The save settings of a joined file: TIFF with the compression of the combo's entry (an index
// out of range gives none) and the quality, in RGB.
tagKbaFormatInfo TiffAssemblySettings(int compressionIndex, int quality);

// The pages of the files joined into one document in the order of the files.
struct JoinedPages {
  std::unique_ptr<KimImageRef> document = std::make_unique<KimImageRef>();
  int pages = 0;
  std::vector<std::wstring> unreadable;  // the files that gave no image, in order
  bool cancelled = false;
};
// Loads every file with all its pages and appends them behind the pages collected so far.
// `nextFile` is asked before each file with its path; false stops the join (cancelled).
JoinedPages JoinImagePages(const std::vector<std::wstring>& files,
                           const std::function<bool(const std::wstring&)>& nextFile);

// Writes the image (all pages) into a temporary file beside the target and puts it in the
// target's place only once it is complete: false when the write failed, and then the target
// is as it was and no temporary file is left.
bool SaveImageReplacing(const std::wstring& target, HIMAGE image, const tagKbaFormatInfo& settings);

// The folder (with its closing slash, empty without one) and the name without its extension of
// a path.
void SplitFolderAndName(const std::wstring& path, std::wstring& folder, std::wstring& name);

// A split page's name: the prefix and the number with at least `digits` digits, leading zeros
// filling the width; each part at most 260 characters.
std::wstring SplitPageName(const std::wstring& prefix, int number, int digits);
