// SPDX-License-Identifier: GPL-3.0-or-later
// The media format registry as the media layer builds and reads it.
#pragma once

#include "kba/kim_formats.h"
#include "kba/media_formats.h"

// Builds the table from every source (KdaInit).
void KdaFormatBuildTable();
// Adds the elements of a list of "*.ext;" elements as documents of the vector engine: each
// cut to 11 characters, "KVS" left out, nothing after the last ";".
void KdaFormatAddDocumentExtensions(const wchar_t* list);
// Whether the part of the path's name before its extension is "*" (a wildcard name).
bool KdaFormatNameIsStar(const wchar_t* path);
// By name alone: a FLIC animation, a raster format of the bitmap core, a vector or foreign
// document of the vector preview layer.
bool KdaFormatIsAnimation(const wchar_t* path);
bool KdaFormatIsRaster(const wchar_t* path);
bool KdaFormatIsDocument(const wchar_t* path);
// Copies a format record into its narrow (UTF-8) form, each text cut to its field.
void KdaFormatRecordToNarrow(const KimFormatEnumRecord& wide, KimFormatEnumRecordA* narrow);
