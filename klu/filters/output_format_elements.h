// SPDX-License-Identifier: GPL-3.0-or-later
// The elements that decide the pixel format and the file format of what a batch writes:
// CFE_Format (file format, pixel format, palette, dithering, transparency, metadata and the
// format's save options), CFE_FormatWeb (a JPEG whose quality is searched so that the file
// reaches a size) and CFE_BPP (the colour depth alone).
#pragma once

#include "klu/filters/filter_base.h"

class CFE_Format : public CFilterBaseClass {
 public:
  CFE_Format();
  void GetDefaultInt(const wchar_t* name, int* out) override;
  int Process(HIMAGE source, HIMAGE* target, float scale, sFilterProcessInfo* info) override;
  bool SkipsWorkingSpace() override { return true; }
  bool SkipsMetadata() override { return true; }
  bool SkipsSpecialData() override { return true; }
  int GetSupportedDepths() override { return 15; }
  bool WantsBlankTarget() override { return false; }
  bool PreviewIsFinal() override { return IsEnabled() == 0; }
  int GetOutputFormat(tagKbaFormatInfo* info) override;

 private:
  HIMAGE Convert(HIMAGE source, sFilterProcessInfo* info);
};

class CFE_FormatWeb : public CFilterBaseClass {
 public:
  CFE_FormatWeb();
  int Process(HIMAGE source, HIMAGE* target, float scale, sFilterProcessInfo* info) override;
  bool SkipsWorkingSpace() override { return true; }
  bool SkipsMetadata() override { return true; }
  bool SkipsSpecialData() override { return true; }
  int GetSupportedDepths() override { return 5; }
  bool WantsBlankTarget() override { return false; }
  bool PreviewIsFinal() override { return IsEnabled() == 0; }
  int GetOutputFormat(tagKbaFormatInfo* info) override;
  int MakeOutputName(const wchar_t* sourcePath, std::wstring* name) override;
  int FoundQuality() const { return quality_; }
  // The JPEG encodings the last search made.
  int TrialSaves() const { return trialSaves_; }

 private:
  int SearchQuality(HIMAGE image, tagKbaFormatInfo format, uint32_t targetBytes, int low, int high);
  int quality_ = 0;
  int pixelFormat_ = 0;
  int trialSaves_ = 0;
};

class CFE_BPP : public CFilterBaseClass {
 public:
  CFE_BPP();
  int Process(HIMAGE source, HIMAGE* target, float scale, sFilterProcessInfo* info) override;
  bool SkipsWorkingSpace() override { return true; }
  int GetSupportedDepths() override { return 7; }
  bool WantsBlankTarget() override { return false; }
};
