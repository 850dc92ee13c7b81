// SPDX-License-Identifier: GPL-3.0-or-later
// The open photo's develop history and the settings clipboard: one settings file through which
// settings go from one photo to others. It outlives the program, as an ordinary settings file
// "kelvo_raw_clipboard.kdv" in the converter's settings folder. The history's steps come later;
// what stands here is what spreading settings over photos needs: the clipboard and the byte
// image of an empty history that clears a photo's stored one.
#pragma once

#include <string>
#include <vector>

#include "kdrk/settings/param_lib.h"
#include "platform/win/types.h"

namespace kdrk {

class CDevelopHistory {
 public:
  CDevelopHistory();

  // The clipboard file becomes `folder` (ending with "/") + "kelvo_raw_clipboard.kdv".
  void SetClipboardFolder(const std::wstring& folder);
  const std::wstring& ClipboardPath() const { return clipboard_path_; }
  // Writes the record's groups of `mask` to the clipboard file.
  BOOL CopyToClipboard(const CParamLib& params, UINT mask) const;
  // Reads the clipboard file into the record: only the groups the file records are replaced.
  BOOL PasteFromClipboard(CParamLib& params) const;
  // No clipboard file exists.
  BOOL IsClipboardEmpty() const;

  // The byte image of a history without steps: a version word of 1.
  static std::vector<BYTE> MakeEmptyBlob();

 private:
  std::wstring clipboard_path_;
};

}  // namespace kdrk
