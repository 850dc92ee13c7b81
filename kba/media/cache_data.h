// SPDX-License-Identifier: GPL-3.0-or-later
// The kinds of data that the disk cache keeps for a file, each behind the same small
// interface: a thumbnail (CCacheDataImage, stored as a serialised preview image) and the
// metadata block of an information image (CCacheDataExif).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "kba/kim.h"
#include "platform/com/guid.h"

// {97412C07-FF78-477B-B962-E742F740B01E}
inline constexpr GUID kCacheKindImage = {
    0x97412C07, 0xFF78, 0x477B, {0xB9, 0x62, 0xE7, 0x42, 0xF7, 0x40, 0xB0, 0x1E}};
// {583A44CB-BC61-4F39-BA82-45C7DF310DAB}
inline constexpr GUID kCacheKindExif = {
    0x583A44CB, 0xBC61, 0x4F39, {0xBA, 0x82, 0x45, 0xC7, 0xDF, 0x31, 0x0D, 0xAB}};

// One kind of cached data. Save produces the payload bytes; Load takes them back.
class CCacheDataBase {
 public:
  virtual ~CCacheDataBase() = default;
  virtual GUID GetKind() const = 0;
  virtual void Clear() = 0;
  virtual bool HasData() const = 0;
  // Loads from a payload of the cached file at `path` (may be empty); false on failure, with
  // `stale` set when the data no longer fits the file.
  virtual bool Load(const BYTE* payload, size_t size, const wchar_t* path, bool* stale) = 0;
  // The payload of the held data; empty when there is nothing to store.
  virtual std::vector<BYTE> Save() const = 0;
};

// Cached data held as an image; the object holds one reference to it.
class CCacheDataHolder : public CCacheDataBase {
 public:
  CCacheDataHolder() = default;
  ~CCacheDataHolder() override { Clear(); }
  CCacheDataHolder(const CCacheDataHolder&) = delete;
  CCacheDataHolder& operator=(const CCacheDataHolder&) = delete;

  // Takes over one reference to the image.
  void SetImage(HIMAGE image);
  // Hands the image and its reference to the caller.
  HIMAGE TakeImage();

  void Clear() override { SetImage(0); }
  bool HasData() const override { return image_ != 0; }

 protected:
  HIMAGE image_ = 0;
};

// A thumbnail, stored as a serialised preview image in the format (0 raw, 90 JPEG) and JPEG
// quality given.
class CCacheDataImage final : public CCacheDataHolder {
 public:
  CCacheDataImage(uint32_t format, int quality) : format_(format), quality_(quality) {}

  GUID GetKind() const override { return kCacheKindImage; }
  bool Load(const BYTE* payload, size_t size, const wchar_t* path, bool* stale) override;
  std::vector<BYTE> Save() const override;

 private:
  uint32_t format_;
  int quality_;
};

// The metadata of an information image (an image without pixels that carries metadata).
class CCacheDataExif final : public CCacheDataHolder {
 public:
  GUID GetKind() const override { return kCacheKindExif; }
  // Stale when the side files of the cached file changed after the block was made.
  bool Load(const BYTE* payload, size_t size, const wchar_t* path, bool* stale) override;
  // Nothing when the image's metadata came from the cache itself or it has none.
  std::vector<BYTE> Save() const override;
};

// The payload of one kind as bytes, stored and read back as they stand. The cache manager
// makes and decodes the real data outside its locks and moves only these bytes under them.
class CCacheDataPayload final : public CCacheDataBase {
 public:
  explicit CCacheDataPayload(const GUID& kind) : kind_(kind) {}
  // Holds `bytes`; an empty payload holds nothing.
  CCacheDataPayload(const GUID& kind, std::vector<BYTE> bytes)
      : kind_(kind), bytes_(std::move(bytes)), held_(!bytes_.empty()) {}

  GUID GetKind() const override { return kind_; }
  void Clear() override;
  bool HasData() const override { return held_; }
  bool Load(const BYTE* payload, size_t size, const wchar_t* path, bool* stale) override;
  std::vector<BYTE> Save() const override { return bytes_; }
  const std::vector<BYTE>& Bytes() const { return bytes_; }

 private:
  GUID kind_;
  std::vector<BYTE> bytes_;
  bool held_ = false;
};
