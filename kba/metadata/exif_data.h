// SPDX-License-Identifier: GPL-3.0-or-later
// The EXIF block of an image: a tree of TIFF directories (the main directory IFD0 with its
// EXIF, GPS and interoperability sub-directories, and the thumbnail directory IFD1 chained
// after it), read from a TIFF structure in either byte order and serialised again with every
// offset rewritten. Entries the code does not know, and maker-note data, are kept byte for byte.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "kba/kim.h"
#include "kba/kim_batch_steps.h"
#include "platform/win/types.h"

struct tagSTREAMCB;
struct tiff;
struct KimSideFileRecord;

// TIFF field types.
constexpr uint16_t kExifTypeByte = 1;
constexpr uint16_t kExifTypeAscii = 2;
constexpr uint16_t kExifTypeShort = 3;
constexpr uint16_t kExifTypeLong = 4;
constexpr uint16_t kExifTypeRational = 5;
constexpr uint16_t kExifTypeUndefined = 7;
constexpr uint16_t kExifTypeSRational = 10;

// Tags the code itself interprets.
constexpr uint16_t kExifTagOrientation = 0x0112;
constexpr uint16_t kExifTagXResolution = 0x011A;
constexpr uint16_t kExifTagYResolution = 0x011B;
constexpr uint16_t kExifTagResolutionUnit = 0x0128;
constexpr uint16_t kExifTagCompression = 0x0103;
constexpr uint16_t kExifTagThumbnailOffset = 0x0201;  // JPEGInterchangeFormat
constexpr uint16_t kExifTagThumbnailLength = 0x0202;  // JPEGInterchangeFormatLength
constexpr uint16_t kExifTagExifIFD = 34665;
constexpr uint16_t kExifTagGPSIFD = 34853;
constexpr uint16_t kExifTagInteropIFD = 40965;
constexpr uint16_t kExifTagMakerNote = 0x927C;

class CVirtualIFD;

// How a tree is laid out when it is serialised into a block that starts at offset `base`.
struct ExifLayout {
  // Puts every maker note that remembers its offset back at that offset, when the offset lies
  // in the block; the rest of the tree is laid out around it.
  bool keep_maker_notes = false;
  // For a block appended to a structure that stays in place: answers whether the bytes at an
  // offset before the block already hold the data. A maker note found there unchanged is
  // pointed at instead of written again.
  std::function<bool(uint32_t offset, const std::vector<BYTE>& data)> already_at;
};

// Bytes of one value of a TIFF field type: 1, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8 for types
// 0 to 12 and 1 for any other type.
uint32_t ExifGetTypeSize(uint16_t type);

// One directory entry. `data` holds the count × type-size bytes of the value with every
// number in host byte order (bytes of BYTE, ASCII, UNDEFINED and unknown types as stored), so
// that a value may be read or written in place; serialising writes the numbers in the byte
// order of the tree. A pointer entry (EXIF, GPS, interoperability) owns its sub-directory in
// `sub`; the thumbnail offset entry of IFD1 owns the thumbnail bytes in `blob`. A maker note
// remembers in `offset` where its value stood in the structure it was read from (counting from
// the TIFF header), so that serialising can keep it there: the offsets inside many maker notes
// count from the TIFF header and break when the note moves.
struct ExifEntry {
  uint16_t tag = 0;
  uint16_t type = 0;
  uint32_t count = 0;
  std::vector<BYTE> data;
  std::unique_ptr<CVirtualIFD> sub;
  std::vector<BYTE> blob;
  uint32_t offset = 0;  // 0: no place to keep

  ExifEntry() = default;
  ExifEntry(uint16_t entry_tag, uint16_t entry_type, uint32_t entry_count, const void* host_values);
  ExifEntry(const ExifEntry& other);
  ExifEntry& operator=(const ExifEntry& other);
  ExifEntry(ExifEntry&&) noexcept = default;
  ExifEntry& operator=(ExifEntry&&) noexcept = default;

  // The index'th number of an integer value (signed types sign-extended), or of a rational
  // value counted as numerator and denominator pairs; 0 outside the value and for the
  // floating-point types.
  uint32_t Number(uint32_t index = 0) const;
  // Replaces the value by one number of the given type (SHORT or LONG).
  void SetNumber(uint16_t number_type, uint32_t value);
};

// A copy of a directory entry together with its data block and sub-directory.
ExifEntry ExifCopyEntry(const ExifEntry& entry);

// A directory with the directories below it and the directories chained after it.
class CVirtualIFD {
 public:
  // The entry that points at this directory from its parent (the writers of container
  // formats set it to 34665, LONG, 1, 0).
  struct DirectoryEntry {
    uint16_t tag = 0;
    uint16_t type = 0;
    uint32_t count = 0;
    uint32_t value = 0;
  };

  CVirtualIFD() = default;
  CVirtualIFD(const CVirtualIFD& other);
  CVirtualIFD& operator=(const CVirtualIFD& other);
  CVirtualIFD(CVirtualIFD&&) noexcept = default;
  CVirtualIFD& operator=(CVirtualIFD&&) noexcept = default;

  // Entries in stored order.
  std::vector<ExifEntry> entries;
  // The next directory of the chain (IFD1 after IFD0), or null.
  std::unique_ptr<CVirtualIFD> next;
  DirectoryEntry entry;
  bool big_endian = false;  // byte order in which the tree is serialised

  ExifEntry* Find(uint16_t tag);
  const ExifEntry* Find(uint16_t tag) const;
  // Replaces the entry of the same tag, or adds it in tag order.
  void Set(ExifEntry value);
  void Remove(uint16_t tag);
  // The sub-directory that the pointer entry `tag` owns, or null.
  CVirtualIFD* Sub(uint16_t tag) const;
  // Sets the byte order of this directory and of every directory below and after it.
  void SetByteOrder(bool big);

  // Serialises the tree (this directory first) into a new block whose offsets count from
  // `base`; false when memory fails or the block would pass 4 GiB.
  bool Serialize(std::vector<BYTE>& bytes, uint32_t base, const ExifLayout& layout = {}) const;
  // A deep copy, or null when memory fails.
  std::unique_ptr<CVirtualIFD> Clone() const;
};

// Whether two trees hold the same entries with the same values, thumbnails and sub-directories,
// and the same directories chained after them (where values stood is not compared); two null
// trees are the same.
bool ExifSameTree(const CVirtualIFD* a, const CVirtualIFD* b);
bool ExifSameEntry(const ExifEntry& a, const ExifEntry& b);

// Reads the directory at `offset` with the directories below and after it; offsets count from
// the stream position `base`. Null when the directory cannot be read, loops or is damaged.
std::unique_ptr<CVirtualIFD> ExifReadIFD(tagSTREAMCB* stream, uint32_t offset, bool big_endian, uint32_t base = 0);

// The EXIF block of an image.
class CExifData {
 public:
  CExifData();
  CExifData(const CExifData& other);
  CExifData& operator=(const CExifData& other);
  virtual ~CExifData();

  // Whether the tag is present in any directory of the block.
  virtual bool HasTag(uint16_t tag) const;
  // The entry of a tag in the first directory, else in the EXIF sub-directory (its value
  // writable in place), or null.
  virtual ExifEntry* GetEntry(uint16_t tag);
  // Sets an entry from its tag, type, count and value: a tag already present is replaced where
  // it is; a new tag of the EXIF sub-directory's ranges (exposure, 0x9000 to 0x92FF and 0xA000
  // to 0xA4FF) goes there (the sub-directory is made when missing), any other to the first
  // directory. Pointer tags cannot be set this way. False when memory fails.
  virtual bool SetEntry(const ExifEntry& value);
  virtual bool HasExifIFD() const;
  virtual bool HasGPSIFD() const;
  // On when the block is made; the writers of formats with an optional preview leave it out
  // when off. The setter stores the negation of its argument.
  virtual bool GetThumbnailWanted() const;
  virtual void SetNoThumbnail(bool no_thumbnail);

  // Remove a tag with its value from the first directory or from the EXIF sub-directory;
  // 1 when it was there, else 0 (nothing changes).
  int RemoveMainTag(uint32_t tag);
  int RemoveExifTag(uint32_t tag);
  // Removes the PrintImage Matching tag (50341) from the first directory and the EXIF
  // sub-directory. 1 when one was there, else 0.
  int RemovePrintIMTag();

  // The entry of a tag in the first directory or in the EXIF sub-directory, or null.
  ExifEntry* FindMainTag(uint16_t tag);
  ExifEntry* FindExifTag(uint16_t tag);
  const ExifEntry* FindMainTag(uint16_t tag) const;
  const ExifEntry* FindExifTag(uint16_t tag) const;

  // The data of a JPEG APP1 segment: "Exif", two zero bytes and the TIFF structure. With an
  // image a new thumbnail (at most 160 × 160) is made from it through the JPEG writer; when
  // that fails the segment has no thumbnail. Without an image the block's own thumbnail is
  // kept. A maker note stays at the offset it was read from when that lies inside a segment.
  // A block too large for a segment loses its thumbnail first; false when even then it does
  // not fit or memory fails.
  bool BuildJpegSegment(std::vector<BYTE>& segment, int width, int height, HIMAGE image) const;
  // Serialises the EXIF (or GPS) sub-directory with the directories below it into `bytes`,
  // offsets counting from `base`, and answers a copy of the tree for a later patch; null (and
  // no bytes) without that sub-directory.
  std::unique_ptr<CVirtualIFD> SerializeExifIFD(std::vector<BYTE>& bytes, uint32_t base) const;
  std::unique_ptr<CVirtualIFD> SerializeGPSIFD(std::vector<BYTE>& bytes, uint32_t base) const;

  // The first directory (with IFD1 as its `next`).
  CVirtualIFD& main() { return main_; }
  const CVirtualIFD& main() const { return main_; }
  // The bytes of the embedded thumbnail (the JPEG of IFD1), or null.
  const std::vector<BYTE>* Thumbnail() const;

  // The image's voice-note file as it was when it was found, so that a change shows later.
  std::shared_ptr<const KimSideFileRecord> voice_note_file;

 private:
  std::unique_ptr<CVirtualIFD> SerializeSub(uint16_t tag, std::vector<BYTE>& bytes, uint32_t base) const;
  bool SerializeTiff(std::vector<BYTE>& bytes) const;

  CVirtualIFD main_;
  bool thumbnail_wanted_ = true;
};

// Reads an EXIF block from the TIFF structure at the stream's position (IFD0 with its EXIF,
// GPS and interoperability directories and the thumbnail directory IFD1). 0 with a new block
// in *exif; a negative KbaError code otherwise (*exif untouched).
int ExifLoadFromStream(tagSTREAMCB* stream, CExifData** exif);

// Writes XResolution and YResolution as rationals (value × 65536 over 65536) with
// ResolutionUnit inches; with `keep` and an XResolution already present nothing changes.
void KimExifSetResolution(CExifData* exif, double x_resolution, double y_resolution, int keep);
// Reads XResolution and YResolution (0 when absent), multiplied by 2.54 when ResolutionUnit
// is 3 (centimetres); 1, or 0 for a null block.
int KimEXIFGetResolution(CExifData* exif, double& x_resolution, double& y_resolution);
// Loads the embedded thumbnail of the EXIF block in the stream (an APP1 payload with or
// without the "Exif" prefix) as a new image. 0 on success, else a negative KbaError code.
int KimExifLoadThumbnail(tagSTREAMCB* stream, HIMAGE* image, int wanted_width, int wanted_height);
// A JPEG preview: its bytes and size.
struct ExifPreview {
  std::vector<BYTE> jpeg;
  int width = 0;
  int height = 0;
};
// A 24-bit copy of the image reduced to fit the box (never enlarged), written by the bitmap
// core's JPEG writer at quality 75; no bytes when the image cannot be reduced or the writer
// fails.
ExifPreview ExifPreviewJpeg(HIMAGE image, int box_width, int box_height);
// Makes the block's thumbnail directory hold a new preview of the image reduced to fit the
// box; false when the preview cannot be made (the block is then unchanged).
bool ExifSetPreview(CExifData& exif, HIMAGE image, int box_width, int box_height);
// Fills missing exposure tags from the image's information items (built with the items).
void KimExifCompleteFromInfo(HIMAGE image);
// Sets the first-directory fields that the EXIF block holds on a TIFF being written
// (descriptions, make, model, software, date, artist, copyright, resolution, orientation).
void KimExifWriteTiffTags(tiff* handle, const CExifData* exif);
// After a TIFF whose ExifTag and GPSTag fields hold the pre-built sub-directories as BYTE
// arrays has been closed: reads the header at `start` and the directory chain, turns those
// entries into LONG pointers (count 1, value unchanged) and writes the trees at their
// offsets in the file's byte order. 0 on success; kKbaReadError, kKbaWriteError or
// kKbaWrongFormat on failure.
int KimTiffPatchExifPointers(tagSTREAMCB* stream, uint32_t start, CVirtualIFD* exif, CVirtualIFD* gps);
