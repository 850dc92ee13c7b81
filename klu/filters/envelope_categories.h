// SPDX-License-Identifier: GPL-3.0-or-later
// The frame categories of the envelopes folder, read once for the envelope page and the envelope
// element alike so that a stored category and frame index name the same picture in both: a
// category is a subfolder whose "envelopes.ini" names it ([general] category=...), and its
// frames are the files whose names begin with "preview_", each standing for the picture of the
// same name without that part.
#pragma once

#include <string>
#include <vector>

// Stored category indexes below this are categories, 100 to 103 the four drawn kinds, so no
// more categories than this are listed.
constexpr int kMaxEnvelopeCategories = 100;
// The longest category name kept, terminator included.
constexpr int kEnvelopeCategoryNameSize = 260;

struct EnvelopeCategory {
  std::wstring folder;  // the subfolder's own name
  std::wstring name;    // the category's name from its envelopes.ini
};

// The category name an envelopes.ini (UTF-8, UTF-16 or the Windows code page) gives, cut to the
// name size; empty for a missing file or one without a name.
std::wstring ReadEnvelopeCategoryName(const std::wstring& iniPath);
// The named subfolders of the envelopes folder in ordinal order of their folder names, at most
// `most` of them; unnamed subfolders are left out. Empty for a missing folder.
std::vector<EnvelopeCategory> ListEnvelopeCategories(const std::wstring& envelopesFolder,
                                                     size_t most = kMaxEnvelopeCategories);
// The full paths of a category folder's preview files in ordinal (case-sensitive) order.
std::vector<std::wstring> ListEnvelopePreviews(const std::wstring& categoryFolder);
// The frame picture a preview stands for: the same path with "preview_" taken out of the name.
std::wstring EnvelopeFrameOfPreview(const std::wstring& previewPath);
