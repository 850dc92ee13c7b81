// SPDX-License-Identifier: GPL-3.0-or-later
// The IPTC record of an image: the IPTC-IIM datasets in stored order, each kept byte for byte,
// and the other image resources of the Photoshop segment it came from, which are written back
// unchanged beside it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/types.h"

// One IPTC-IIM dataset: record number, dataset number and its data.
struct IPTCDataSet {
  BYTE record = 0;
  BYTE dataset = 0;
  std::vector<BYTE> data;
};

// Datasets of the application record (record 2) that the information items read and write.
enum : BYTE {
  kIptcRecordVersion = 0,
  kIptcObjectName = 5,  // the title
  kIptcUrgency = 10,
  kIptcCategory = 15,
  kIptcSupplementalCategory = 20,
  kIptcKeywords = 25,
  kIptcSpecialInstructions = 40,
  kIptcDateCreated = 55,
  kIptcTimeCreated = 60,
  kIptcDigitalCreationDate = 62,
  kIptcDigitalCreationTime = 63,
  kIptcByline = 80,
  kIptcBylineTitle = 85,
  kIptcCity = 90,
  kIptcSublocation = 92,
  kIptcProvinceState = 95,
  kIptcCountryCode = 100,
  kIptcCountry = 101,
  kIptcTransmissionReference = 103,
  kIptcHeadline = 105,
  kIptcCredit = 110,
  kIptcSource = 115,
  kIptcCopyright = 116,
  kIptcCaption = 120,
  kIptcCaptionWriter = 122,
};

// Texts of the application record are UTF-8 when the envelope's coded character set (1:90)
// says so ("ESC % G"); otherwise they are in the legacy encoding (iptc_text.h: the primary
// IPTC encoding option, by default Windows-1252). Setting a text keeps a legacy record legacy
// when the text fits the legacy encoding; a text that does not fit turns the whole record into
// UTF-8 first, so no character is lost. A record without texts and without 1:90 gets UTF-8 with its marker.
class PhotoInfo {
 public:
  std::vector<IPTCDataSet> datasets;
  // Image resources (signature to padded data) other than the IPTC one, in stored order.
  std::vector<BYTE> other_resources;

  // The IPTC-IIM block alone (`bare`) or wrapped as an image resource of id 0x0404; false
  // when there is no dataset or memory fails.
  bool Serialize(std::vector<BYTE>& bytes, bool bare) const;
  // The data of a JPEG APP13 segment: "Photoshop 3.0", a zero byte and the image resources
  // (the other resources stay when every dataset was removed); false when there is neither a
  // dataset nor another resource, the data pass the 65533 bytes of a segment or memory fails.
  bool BuildJpegSegment(std::vector<BYTE>& segment) const;
  // Frees every dataset and resource; the record stays usable (and empty).
  void FreeStrings();

  // Whether 1:90 declares UTF-8.
  bool IsUtf8() const;
  // The first text of an application-record dataset (trailing zero bytes cut); false when
  // the dataset is absent.
  bool GetText(BYTE dataset, std::wstring& text) const;
  // Every text of a repeatable dataset (keywords, bylines, categories) in stored order.
  std::vector<std::wstring> GetTexts(BYTE dataset) const;
  // Replaces every occurrence of the dataset by one text (or by one per list member, in the
  // place of the first occurrence). False when memory fails; the record is then unchanged.
  bool SetText(BYTE dataset, std::wstring_view text);
  bool SetTexts(BYTE dataset, const std::vector<std::wstring>& texts);
  // Removes every occurrence of the dataset.
  void Remove(BYTE dataset);
  // The date (CCYYMMDD) and time (HHMMSS with an optional zone) as a FILETIME of the wall
  // clock they state, the zone left aside as EXIF dates do; a missing time counts as
  // midnight. False when the date is absent or not a date.
  bool GetDateTime(BYTE date_dataset, BYTE time_dataset, FILETIME& time) const;
  // Writes the date and time of a FILETIME of the wall clock; the zone of an existing time is
  // kept, else "+0000" is written. False for a time outside years 1 to 9999 or when memory
  // fails.
  bool SetDateTime(BYTE date_dataset, BYTE time_dataset, const FILETIME& time);
  // Re-encodes the legacy texts of the application record as UTF-8 and sets 1:90; nothing
  // changes in a UTF-8 record. False when memory fails (the record unchanged).
  bool ReencodeAsUtf8();

 private:
  // Runs a change on a copy of the datasets and keeps it when it completed (memory failing
  // leaves the record as it was); false when memory failed.
  template <typename Change>
  bool Apply(Change change);
  // Where a dataset goes: before the first dataset of a later record or a higher number.
  std::vector<IPTCDataSet>::iterator InsertionPoint(BYTE record, BYTE dataset);
  void Insert(IPTCDataSet dataset);
  // Replaces the occurrences of an application-record dataset by the values, in the place of
  // the first occurrence; adds the record version when the record has none.
  void Replace(BYTE dataset, const std::vector<std::vector<BYTE>>& values);
  // The bytes of a text in the record's encoding (see above), converting the record first
  // when needed.
  std::vector<BYTE> Encode(std::wstring_view text);
  void ConvertToUtf8();
};

// A new record from an IPTC-IIM block; null when the data are missing, 4 bytes or shorter, or
// hold no dataset.
std::unique_ptr<PhotoInfo> IPTCParseBlock(const BYTE* bytes, uint32_t size);
// 1 when a saved APP13 segment is longer than 13 bytes and begins with "Photoshop 3.0" and a
// zero byte, else 0.
int KimJpegIsPhotoshopSegment(const BYTE* data, uint32_t length);
// A new record from the image resources of a Photoshop APP13 segment, or null.
std::unique_ptr<PhotoInfo> KimIPTCFromPhotoshopSegment(const BYTE* data, uint32_t length);
// The same from image resources that begin at `start` (a TIFF file's tag 34377 holds them
// from byte 0): the first IPTC resource (0x0404) parsed, the others kept in other_resources.
std::unique_ptr<PhotoInfo> KimIPTCFromImageResources(const BYTE* data, uint32_t length, uint32_t start);
// Image resources with the first IPTC resource made from the record: replaced where it stands,
// added after the last resource when there was none, left out when the record holds no
// dataset. Every other resource, and whatever follows the last one, stays byte for byte.
// False when memory fails.
bool KimUpdateIptcResource(const BYTE* data, uint32_t length, const PhotoInfo& iptc, std::vector<BYTE>& updated);
