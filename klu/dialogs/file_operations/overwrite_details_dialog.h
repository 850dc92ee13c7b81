// SPDX-License-Identifier: GPL-3.0-or-later
// The details of the question on a taken name when both files are pictures: a resizable window
// with the incoming picture beside the one it would replace, each one's size in pixels and
// bytes and its time, and a verdict: the files are the same, or how alike the pictures are and
// which file is newer. Overwrite or Skip answers the question; Cancel goes back to it.
#pragma once

#include <sys/stat.h>

#include <string>

#include "kba/kim.h"
#include "klu/controls/dialogs/ext_dialog.h"
#include "klu/controls/pictures/bitmap_static.h"
#include "klu/filters/double_preview.h"

class CFileOperationOverwriteDetails : public CExtDialog {
 public:
  static constexpr UINT kTemplate = 3095;
  static constexpr int kSourceTextId = 20804, kTargetTextId = 20805, kSourcePropertiesId = 20806,
                       kTargetPropertiesId = 20807, kOverwriteId = 20808, kPreviewId = 20809, kVerdictTextId = 20810,
                       kVerdictPictureId = 20811, kSkipId = 20812;
  static constexpr UINT kLoadMessage = WM_APP + 0x6C;
  static constexpr UINT kSameText = 30500, kDifferentText = 30520, kSimilarityText = 30523, kNewerText = 30515,
                        kOlderText = 30516;
  static constexpr UINT kAlikePicture = 4026, kUnlikePicture = 4027, kSamePicture = 4028;

  // What the comparison found.
  struct Verdict {
    std::wstring text;
    UINT picture = 0;
    // The pictures were compared and the incoming file is not older: Overwrite is the default.
    bool overwriteFirst = false;
  };
  // The verdict on two files and their loaded pictures (either may be null).
  static Verdict Judge(const std::wstring& source, const std::wstring& target, HIMAGE sourceImage,
                       HIMAGE targetImage);
  // "width x height\n1 234 bytes\ntime, date" of a loaded picture and its file.
  static std::wstring DescribePicture(HIMAGE image, const std::wstring& path);

  CFileOperationOverwriteDetails(CWnd* owner, const std::wstring& source, const std::wstring& target);
  ~CFileOperationOverwriteDetails() override;

  BOOL OnInitDialog() override;
  CDoublePreview2& Preview() { return preview_; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void LoadBoth();

  CBitmapStatic verdictPicture_;
  std::wstring sourceText_, targetText_, verdictText_;
  CDoublePreview2 preview_;
  std::wstring sourcePath_, targetPath_;
  HIMAGE sourceImage_ = 0, targetImage_ = 0;
  BOOL initialised_ = FALSE;
};
