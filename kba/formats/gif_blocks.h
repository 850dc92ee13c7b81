// SPDX-License-Identifier: GPL-3.0-or-later
// The suite's own GIF application blocks: their identifiers and the fixed-size records at the
// start of each, converted between file bytes and the records of CGifData.
#pragma once

#include <cstdint>
#include <vector>

#include "kba/formats/gif_data.h"

// Identifiers as written: 11 bytes, shorter ones padded with zero bytes.
constexpr char kGifLoopingId[] = "NETSCAPE2.0";
constexpr char kGifTitleId[] = "KMVTITLE4.0";
constexpr char kGifOlderTextId[] = "KMVTEXTI4.0";
constexpr char kGifTextId[] = "KMVTEXTI5";
constexpr char kGifControlId[] = "KMVCTRLI5";
constexpr char kGifVectorId[] = "KMVVECTI5";
constexpr char kGifNpImageId[] = "KMVNPIMGI5";
constexpr int kGifIdentifierSize = 11;

// Record sizes in the file.
constexpr size_t kGifTextRecordSize = 148;
constexpr size_t kGifOlderTextRecordSize = 85;
constexpr size_t kGifControlRecordSize = 104;
constexpr size_t kGifVectorRecordSize = 100;
constexpr size_t kGifNpImageRecordSize = 64;

// Readers: `bytes` holds exactly the record's size. The owned texts and arrays stay empty.
tagGifTextInfo GifParseTextRecord(const uint8_t* bytes);
tagGifTextInfo GifParseOlderTextRecord(const uint8_t* bytes);
tagGifControlInfo GifParseControlRecord(const uint8_t* bytes);
tagGifVectorInfo GifParseVectorRecord(const uint8_t* bytes);
tagGifNpImageInfo GifParseNpImageRecord(const uint8_t* bytes);

// Writers: the record in its file layout, reserved bytes and slots zero.
std::vector<uint8_t> GifTextRecordBytes(const tagGifTextInfo& info);
std::vector<uint8_t> GifControlRecordBytes(const tagGifControlInfo& info);
std::vector<uint8_t> GifVectorRecordBytes(const tagGifVectorInfo& info);
std::vector<uint8_t> GifNpImageRecordBytes(const tagGifNpImageInfo& info);
