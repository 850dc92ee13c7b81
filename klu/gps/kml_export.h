// SPDX-License-Identifier: GPL-3.0-or-later
// The GPS positions of photos written for globe viewers and other programs that read KML: a
// plain KML document with one placemark per photo, or a KMZ archive whose document gives each
// placemark a small icon and a picture of the photo, both stored in the archive.
#pragma once

#include <minizip/zip.h>

#include <string>

#include "kba/folder_items.h"
#include "kba/kim.h"

// Each writer takes the photos with a position in array order (the coordinate text
// "{CAM_LONGITUDE#F:D},{CAM_LATITUDE#F:D}" longer than one character); a placemark is named by
// the name template (null: "{T}", an empty result: the file name with extension) and described
// by the description template (null: "{D}"), whose values are written as HTML text (the
// template's own markup stays), so that the photos' texts show as they stand where viewers read
// the description as HTML. Nonzero on success; 0 without context, photos, a positive count or
// a path.
int ExportPositionsToKml(tagKdaContext* context, IKdaItem* const* photos, int count, const wchar_t* path,
                         const wchar_t* nameTemplate, const wchar_t* descriptionTemplate);
// The archive holds per photo "thn<i>.jpg" (the thumbnail within 32 x 32 pixels) and "<i>.jpg"
// (the screen preview within 640 x 640), i the photo's index among all photos, and last
// "doc.kml". Its working files lie in a folder of its own, removed when it ends.
int ExportPositionsToKmz(tagKdaContext* context, IKdaItem* const* photos, int count, const wchar_t* path,
                         const wchar_t* nameTemplate, const wchar_t* descriptionTemplate);

// The browser's names of the same writers.
inline constexpr auto& ExportGpsToKml = ExportPositionsToKml;
inline constexpr auto& ExportGpsToKmz = ExportPositionsToKmz;

// The template filled from the photo (at most 1024 characters); empty without photo or template.
std::wstring FormatItemTokens(IKdaItem* photo, const wchar_t* text);

// Adds the file to the archive as a deflated entry (name: the file's own name when null) at the
// level, dated by the file's modification time; 1 on success, 0 on failure.
int AddFileToZip(zipFile zip, const wchar_t* path, const wchar_t* entryName, int level);

// A copy of the image reduced to fit width x height, of the image's depth; 0 when it cannot be
// made. `alpha` resizes the image as one channel (16-bit and grey pictures).
HIMAGE CreateFittedCopy(HIMAGE image, uint32_t width, uint32_t height, int alpha);

// Where the temporary "GPSList.kml" or "GPSList.kmz" lies that is written to be opened at once:
// a folder of this process's own, made once per run under the temporary folder (empty when it
// cannot be made), so that no other user can put a file under that fixed name first.
std::wstring GpsListTemporaryPath(bool kmz);
// Opens the written file in the desktop's program for its type; without one, message 30655.
void OpenPositionsFile(HWND owner, const std::wstring& path);
// A file of the name in that folder (empty when the folder cannot be made).
std::wstring GpsTemporaryPath(const wchar_t* name);
