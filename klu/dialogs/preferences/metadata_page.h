// SPDX-License-Identifier: GPL-3.0-or-later
// The preferences page of photo metadata: maker notes kept, the source read first, keywords
// written to EXIF and read from IPTC, texts written to EXIF and IPTC, side-car XMP files for
// DNG and the character set of IPTC texts; each value goes to the options record and to the
// metadata layer of the support library. A button opens the editor of custom information fields.
#pragma once

#include "klu/dialogs/preferences/setup_page.h"

// In the order in which they are committed. The two text switches hold the stored value (the
// boxes show the opposite).
struct MetadataValues {
  BOOL keepMakerNote = TRUE;
  int readFrom = 4;
  BOOL adobeXMP = TRUE;
  BOOL dngSidecar = TRUE;
  BOOL writeKeywordsToExif = TRUE;
  BOOL readKeywordsFromIptc = TRUE;
  BOOL writeTextToExif = TRUE;
  BOOL writeTextToIptc = TRUE;
  int iptcCharset = 0;  // a code page
  bool operator==(const MetadataValues& other) const = default;
};

// Without an options record the page shows the defaults and commits nothing.
class CSetupInfoPage : public CSetupValuesPage<MetadataValues> {
 public:
  static constexpr UINT kTemplate = 3330;
  static constexpr int kKeepMakerNoteId = 22371, kReadFromId = 22397, kDngSidecarId = 22398;
  static constexpr int kWriteKeywordsToExifId = 22405, kReadKeywordsFromIptcId = 22401;
  static constexpr int kNoTextToExifId = 22399, kNoTextToIptcId = 22400, kAllSettingsNoteId = 22672;
  static constexpr int kIptcCharsetId = 22396, kCustomFieldsId = 22402;
  // The entries of the source list and the sources they stand for.
  static constexpr UINT kSourceTexts[3] = {39300, 39301, 39302};
  static constexpr int kSources[3] = {1, 2, 4};
  // The code pages of the character-set list's entries, in the template's order: the value
  // stored and handed to the library is the code page (0: the library's Western default).
  static constexpr int kIptcCodePages[] = {0, 1250, 1251, 1253, 1254};

  CSetupInfoPage() : CSetupValuesPage(kTemplate) {}

 protected:
  void PrepareControls() override;
  MetadataValues FromRecord() override;
  // XMP reading has no control, and a list without a selection keeps its value: these stay
  // as last shown.
  MetadataValues FromControls() override;
  void Show(const MetadataValues& values) override;
  MetadataValues Defaults() override { return {}; }
  void Store(const MetadataValues& now, const MetadataValues& start) override;
  void OnControl(UINT id, UINT code) override;

 private:
  // The source list offers the XMP entry only while XMP is read.
  void FillSourceList(BOOL adobeXMP);

  MetadataValues m_shown;
};
