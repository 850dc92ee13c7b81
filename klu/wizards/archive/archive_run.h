// SPDX-License-Identifier: GPL-3.0-or-later
// The steps of sending photos into the document archive and of writing their parameters back
// into the source files: validation, the metadata written, the target path expanded from the
// templates with every value made safe, the free running number, the exclusive reservation
// of the new file and the sending of one photo.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "kba/kim.h"
#include "kba/kim_info.h"
#include "klu/wizards/archive/archive_config.h"

struct IKdaItem;

// The parameters of one photo; the texts are indexed by the kinds 1 to 13.
struct ArchivePhotoData {
  std::array<std::wstring, kArchiveGps + 1> texts;
  GPSCoordinate latitude{};
  GPSCoordinate longitude{};
  bool has_gps = false;
  FILETIME taken{};  // the date taken (else the file's last-write time); zero without either
  int angle = 0;  // a signed multiple of 90 between -270 and 270
};

// The values of the whole submission.
struct ArchiveCommonValues {
  std::wstring department;
  std::wstring section;  // empty for "<žádné>"
  bool agenda = false;
  std::wstring document_id;
  bool enhance = false;
  bool sign = false;
  bool reduce = true;
};

// The automatic enhancement from the source image into a cleared destination of its size and
// depth: the suite's own (AutoEnhancePhoto) unless another is set; null sends photos unenhanced.
using ArchiveEnhancer = int (*)(HIMAGE source, HIMAGE destination);
void SetArchiveEnhancer(ArchiveEnhancer enhancer);

// The kind of the first required, visible text parameter (2 to 12 from the photo, 15, 16 and
// 18 from the common values) that is empty, or -1 when all are given.
int ValidateRequiredParameters(const ArchiveParameterTable& table, const ArchivePhotoData& photo,
                               const ArchiveCommonValues& common);

// Writes the texts with an item id, the GPS position, the department, section, document id
// and the agenda ("Ano" / "Ne") into the image's metadata. False when a value is refused.
bool WritePhotoParameters(HIMAGE image, const ArchiveParameterTable& table, const ArchivePhotoData& photo,
                          const ArchiveCommonValues& common);

// An expanded value made fit to stand inside one name: path separators, control characters
// and the characters that names in the archive may not hold become "_", and a value of dots
// only ("." and "..") becomes underscores.
std::wstring SanitizeArchiveValue(std::wstring_view value);

// The target path of a photo: the folder template, the file-name template, the number in four
// digits and ".jpg", each token expanded against the item and made safe, doubled separators
// reduced to one. Empty when the result does not lie below the folder template's literal root
// (the text before its first token, up to its last separator).
std::wstring ExpandArchiveTemplate(IKdaItem* item, std::wstring_view folder_template,
                                   std::wstring_view file_template, int number);

// The path with the number after the highest one that files of its stem and extension in its
// folder carry, and that number; empty when the highest is 9999.
std::wstring NextFreeArchiveName(const std::wstring& path, int& number);

// Creates the file exclusively and closes it: 0, or the system's error (EEXIST when it exists).
int ReserveArchiveFile(const std::wstring& path);

// Whether the photos go at full size: the agenda's permission with the agenda on, else the
// other permission with the reduction box clear.
bool ArchiveSendsFullSize(const ArchiveConfig& config, const ArchiveCommonValues& common);

// Outcomes of sending one photo.
enum class ArchiveSendStatus { kSent, kNotLoaded, kOutsideArchive, kFolderFailed, kReduceFailed, kNoFreeName,
                               kReserveFailed, kSaveFailed };

struct ArchiveSendResult {
  ArchiveSendStatus status;
  std::wstring path;  // the file written, or the folder or file the failure concerns
  int error = 0;      // the system's error of kReserveFailed
};

// Sends one photo as the next numbered JPEG file below the templates' folder; `number` is the
// running number before the photo and the number the photo got afterwards.
ArchiveSendResult SendArchivePhoto(const std::wstring& source, const ArchiveConfig& config,
                                   const ArchiveParameterTable& table, const ArchivePhotoData& photo,
                                   const ArchiveCommonValues& common, bool full_size, int& number);

// Results of signing a sent file.
enum class ArchiveSignStatus { kSigned, kNotSignable, kFailed, kNoCertificate };

// Whether the signing certificate chosen in the preferences can be obtained.
bool SigningCertificateAvailable();
// Signs the file with the signing certificate chosen in the preferences.
ArchiveSignStatus SignArchiveFile(const std::wstring& path);

// Writes the parameters into the source file's metadata, leaving its pixels as they are.
bool SaveParametersToSourceFile(const std::wstring& source, const ArchiveParameterTable& table,
                                const ArchivePhotoData& photo, const ArchiveCommonValues& common);
