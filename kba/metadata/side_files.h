// SPDX-License-Identifier: GPL-3.0-or-later
// Side files of an image file: the XMP side-car ("<name>.xmp") and the voice note. An image's
// metadata keeps a record of each side file it read, so that a later look can tell whether
// the file changed since.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "kba/kim.h"
#include "platform/win/types.h"

struct KimXMPData;

constexpr int kKimSideFileXmp = 1;
constexpr int kKimSideFileVoiceNote = 2;

struct KimSideFileRecord {
  int kind = 0;             // kKimSideFileXmp or kKimSideFileVoiceNote
  FILETIME last_write{};    // of the file when it was read
  uint64_t size = 0;
  std::wstring name;        // the file name without its folder
};

// A record of the file at `path`; null when the path has no file name, the file does not
// exist (or is a folder) or memory fails.
std::unique_ptr<KimSideFileRecord> KimCreateSideFileRecord(const wchar_t* path, int kind);
// Whether the record still describes the file of its name in `folder` (same size and
// last-write time).
bool KimSideFileUnchanged(const KimSideFileRecord& record, const std::wstring& folder);
// The XMP side-car path of an image path: its extension replaced (or, without one, followed)
// by ".xmp".
std::wstring KimXmpSideFilePath(const std::wstring& image_path);
// The packet of the XMP side-car of an image path with its side-file record, or null when
// there is none or it cannot be read. Where an image is loaded with its side-car, the
// side-car's packet takes the place of a packet embedded in the file: editors write their
// changes of files they cannot rewrite (camera RAW) there, so it is the newer one.
std::unique_ptr<KimXMPData> KimReadXMPSideFile(const wchar_t* image_path);
// Whether the metadata of a file of the format is written into its XMP side-car only, the file
// keeping its bytes: camera RAW files while side-cars are read, DNG files only while their
// side-cars are used.
bool KimWritesXMPSideFileOnly(UINT format_id);
// The metadata write of a file that keeps its bytes (KimWritesXMPSideFileOnly): the image's
// XMP packet goes into the file's side-car, and the file itself is then shown as changed, as a
// rewritten file is (its last-write time moves to now and the folder journal hears of it), so
// views, the disk cache and the catalogue read its metadata again. kKbaOk also when the image
// has no packet (nothing is written); kKbaWriteError when the side-car cannot be written, the
// file then left as it was.
int KimWriteSideFileMetadata(HIMAGE image, const wchar_t* path);
