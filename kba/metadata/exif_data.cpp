// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/metadata/exif_data.h"

#include <cmath>
#include <new>

#include "kba/kba_error.h"
#include "kba/kim/image_object.h"
#include "kba/kim/maker_notes.h"
#include "kba/kim_metadata.h"
#include "kba/kim_streams.h"
#include "kba/metadata/exif_io.h"
#include "kba/metadata/info_container.h"
#include "kba/metadata/memory_stream.h"
#include "kba/metadata/special_data.h"

namespace {

// Tags that belong in the EXIF sub-directory.
bool IsExifSubTag(uint16_t tag) {
  // The interoperability pointer, 0xA005, lies inside the last range and is taken out because it
  // owns a directory instead of a plain value.
  return tag == 0x829A || tag == 0x829D || (tag >= 0x8822 && tag <= 0x8835) || (tag >= 0x9000 && tag <= 0x92FF) ||
         (tag >= 0xA000 && tag <= 0xA4FF && tag != kExifTagInteropIFD);
}

bool IsPointerTag(uint16_t tag) {
  return tag == kExifTagExifIFD || tag == kExifTagGPSIFD || tag == kExifTagInteropIFD;
}

// Depth first: an entry's own tag is compared before its sub-directory is searched, and an entry
// without one passes null, which ends the recursion.
bool HasTagIn(const CVirtualIFD* directory, uint16_t tag) {
  if (!directory) return false;
  for (const ExifEntry& entry : directory->entries)
    if (entry.tag == tag || HasTagIn(entry.sub.get(), tag)) return true;
  return false;
}

// The EXIF sub-directory, made (with its pointer entry) when missing.
CVirtualIFD& ExifSub(CVirtualIFD& main) {
  if (CVirtualIFD* sub = main.Sub(kExifTagExifIFD)) return *sub;
  ExifEntry pointer;
  // The 0 is a placeholder: serialising writes the real offset of the sub-directory into this
  // field. SetNumber leaves the tag alone, so it is set separately.
  pointer.SetNumber(kExifTypeLong, 0);
  pointer.tag = kExifTagExifIFD;
  pointer.sub = std::make_unique<CVirtualIFD>();
  // Each directory is written in its own byte order, so a new one must take its parent's or the
  // tree would come out mixed.
  pointer.sub->big_endian = main.big_endian;
  // Taken before the move. The directory lives on the heap, so the reference stays valid when the
  // pointer entry moves into the list.
  CVirtualIFD& sub = *pointer.sub;
  main.Set(std::move(pointer));
  return sub;
}

// A rational of a resolution: the value × 65536 over 65536.
ExifEntry ResolutionEntry(uint16_t tag, double value) {
  // For example, 72.0 becomes 4718592 over 65536.
  const uint32_t rational[2] = {static_cast<uint32_t>(std::lround(value * 65536.0)), 65536};
  return ExifEntry(tag, kExifTypeRational, 1, rational);
}

}  // namespace

CExifData::CExifData() = default;
// The copy is deep for the tree, since CVirtualIFD copies its sub-directories and chained
// directories, but both blocks share the voice_note_file record.
CExifData::CExifData(const CExifData& other) = default;
CExifData& CExifData::operator=(const CExifData& other) = default;
CExifData::~CExifData() = default;

bool CExifData::HasTag(uint16_t tag) const { return HasTagIn(&main_, tag); }

ExifEntry* CExifData::GetEntry(uint16_t tag) {
  // The first directory wins when both hold the tag, so SetEntry then changes only that entry.
  ExifEntry* entry = FindMainTag(tag);
  return entry ? entry : FindExifTag(tag);
}

bool CExifData::SetEntry(const ExifEntry& value) {
  // Replacing a pointer entry would destroy the sub-directory it owns.
  if (IsPointerTag(value.tag)) return false;
  try {
    // Copying first means that running out of memory here leaves an existing entry as it was.
    ExifEntry copy = value;
    copy.sub.reset();
    if (ExifEntry* existing = GetEntry(value.tag)) {
      *existing = std::move(copy);
      return true;
    }
    // A new 0x829A goes to the EXIF sub-directory, a new 0x010F to the first directory.
    CVirtualIFD& directory = IsExifSubTag(value.tag) ? ExifSub(main_) : main_;
    directory.Set(std::move(copy));
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool CExifData::HasExifIFD() const { return main_.Sub(kExifTagExifIFD) != nullptr; }
bool CExifData::HasGPSIFD() const { return main_.Sub(kExifTagGPSIFD) != nullptr; }
bool CExifData::GetThumbnailWanted() const { return thumbnail_wanted_; }
void CExifData::SetNoThumbnail(bool no_thumbnail) { thumbnail_wanted_ = !no_thumbnail; }

namespace {

int RemoveFrom(CVirtualIFD* directory, uint32_t tag) {
  // The range test must precede the cast: 0x10112 would otherwise shrink to 0x0112 and remove the
  // orientation.
  if (!directory || tag > 0xFFFF || !directory->Find(static_cast<uint16_t>(tag))) return 0;
  directory->Remove(static_cast<uint16_t>(tag));
  return 1;
}

}  // namespace

int CExifData::RemoveMainTag(uint32_t tag) { return RemoveFrom(&main_, tag); }
int CExifData::RemoveExifTag(uint32_t tag) { return RemoveFrom(main_.Sub(kExifTagExifIFD), tag); }

int CExifData::RemovePrintIMTag() {
  constexpr uint16_t kPrintImageMatching = 50341;
  const int from_main = RemoveMainTag(kPrintImageMatching);
  // Both removals have to run. Joining the calls with a short-circuit || would leave the tag in
  // the EXIF sub-directory whenever the first directory had it.
  return RemoveExifTag(kPrintImageMatching) | from_main;
}

ExifEntry* CExifData::FindMainTag(uint16_t tag) { return main_.Find(tag); }

ExifEntry* CExifData::FindExifTag(uint16_t tag) {
  CVirtualIFD* sub = main_.Sub(kExifTagExifIFD);
  return sub ? sub->Find(tag) : nullptr;
}

// The cast is sound because the non-const overload only looks up and changes nothing.
const ExifEntry* CExifData::FindMainTag(uint16_t tag) const { return const_cast<CExifData*>(this)->FindMainTag(tag); }
const ExifEntry* CExifData::FindExifTag(uint16_t tag) const { return const_cast<CExifData*>(this)->FindExifTag(tag); }

const std::vector<BYTE>* CExifData::Thumbnail() const {
  const ExifEntry* offset = main_.next ? main_.next->Find(kExifTagThumbnailOffset) : nullptr;
  // An offset entry without loaded bytes counts as no thumbnail. The pointer leads into this block
  // and lasts only as long as that entry is unchanged.
  return offset && !offset->blob.empty() ? &offset->blob : nullptr;
}

std::unique_ptr<CVirtualIFD> CExifData::SerializeSub(uint16_t tag, std::vector<BYTE>& bytes, uint32_t base) const {
  bytes.clear();
  const CVirtualIFD* sub = main_.Sub(tag);
  if (!sub) return nullptr;
  // The caller gets its own copy to patch, independent of later changes to this block.
  std::unique_ptr<CVirtualIFD> tree = sub->Clone();
  // Serialize fills its output only on success, so after the clear above a failure leaves bytes
  // empty.
  if (!tree || !tree->Serialize(bytes, base)) return nullptr;
  return tree;
}

std::unique_ptr<CVirtualIFD> CExifData::SerializeExifIFD(std::vector<BYTE>& bytes, uint32_t base) const {
  return SerializeSub(kExifTagExifIFD, bytes, base);
}

std::unique_ptr<CVirtualIFD> CExifData::SerializeGPSIFD(std::vector<BYTE>& bytes, uint32_t base) const {
  return SerializeSub(kExifTagGPSIFD, bytes, base);
}

int ExifLoadFromStream(tagSTREAMCB* stream, CExifData** exif) {
  if (!stream || !exif) return kKbaBadArgument;
  try {
    TiffStreamReader reader(stream);
    uint32_t first = 0;
    // An unusable header means another format; a good header whose first directory cannot be read
    // is a read error.
    if (!reader.ReadHeader(first)) return kKbaWrongFormat;
    std::unique_ptr<CVirtualIFD> main = ExifReadMainDirectories(reader, first);
    if (!main) return kKbaReadError;
    auto data = std::make_unique<CExifData>();
    // The caller's pointer is set only after the whole tree is in place, and the caller then owns
    // the block.
    data->main() = std::move(*main);
    *exif = data.release();
    return kKbaOk;
  } catch (const std::bad_alloc&) {
    return kKbaOutOfMemory;
  }
}

// Tries a JPEG payload first, then a TIFF structure; with neither the answer stays
// kKbaWrongFormat.
int ExifLoadAny(tagSTREAMCB* stream, std::unique_ptr<CExifData>& exif) {
  CExifData* loaded = nullptr;
  int result = kKbaWrongFormat;
  if (std::optional<std::vector<BYTE>> payload = JpegExifPayload(stream)) {
    MemoryStreamScope block(payload->data(), static_cast<uint32_t>(payload->size()));
    result = block ? ExifLoadFromStream(block.stream(), &loaded) : kKbaOutOfMemory;
  } else if (std::optional<uint32_t> start = ExifTiffStart(stream)) {
    // The load moves the stream, so its position is kept and put back whether or not the load
    // succeeds.
    const uint32_t position = stream->tell(stream);
    stream->seek(stream, static_cast<int32_t>(*start), 0);
    result = ExifLoadFromStream(stream, &loaded);
    stream->seek(stream, static_cast<int32_t>(position), 0);
  }
  // On failure loaded is still null, so a block that exif held before is freed and not left
  // looking like the result.
  exif.reset(loaded);
  return result;
}

int KimExifReadOrientation(tagSTREAMCB* stream, int* orientation) {
  if (!stream || !orientation) return kKbaBadArgument;
  try {
    std::unique_ptr<CExifData> exif;
    const int result = ExifLoadAny(stream, exif);
    if (result != kKbaOk) return result;
    const ExifEntry* entry = exif->FindMainTag(kExifTagOrientation);
    // Number would answer 0 for an empty value, so that case is reported as a failure instead of
    // an orientation.
    if (!entry || entry->data.empty()) return kKbaFailed;
    *orientation = static_cast<int>(entry->Number());
    return kKbaOk;
  } catch (const std::bad_alloc&) {
    return kKbaOutOfMemory;
  }
}

int KimReadJpegExif(tagSTREAMCB* stream, CExifData** exif, int* has_thumbnail) {
  if (!stream || !exif || !has_thumbnail) return kKbaBadArgument;
  *exif = nullptr;
  *has_thumbnail = 0;
  try {
    std::optional<std::vector<BYTE>> payload = JpegExifPayload(stream);
    // Only a missing payload is an error. An empty or unparsable one still answers kKbaOk, with
    // *exif null, so callers must test the pointer as well as the result.
    if (!payload) return kKbaWrongFormat;
    if (payload->empty()) return kKbaOk;
    MemoryStreamScope block(payload->data(), static_cast<uint32_t>(payload->size()));
    if (!block || ExifLoadFromStream(block.stream(), exif) != kKbaOk) return kKbaOk;
    const CVirtualIFD* thumbnail = (*exif)->main().next.get();
    const ExifEntry* offset = thumbnail ? thumbnail->Find(kExifTagThumbnailOffset) : nullptr;
    const ExifEntry* length = thumbnail ? thumbnail->Find(kExifTagThumbnailLength) : nullptr;
    *has_thumbnail = offset && length && offset->Number() != 0 && length->Number() != 0;
    return kKbaOk;
  } catch (const std::bad_alloc&) {
    return kKbaOutOfMemory;
  }
}

void KimExifSetResolution(CExifData* exif, double x_resolution, double y_resolution, int keep) {
  // With keep, only XResolution decides: a block holding YResolution alone has it overwritten.
  if (!exif || (keep && exif->FindMainTag(kExifTagXResolution))) return;
  try {
    CVirtualIFD& main = exif->main();
    main.Set(ResolutionEntry(kExifTagXResolution, x_resolution));
    main.Set(ResolutionEntry(kExifTagYResolution, y_resolution));
    ExifEntry unit;
    unit.SetNumber(kExifTypeShort, 2);
    unit.tag = kExifTagResolutionUnit;
    main.Set(std::move(unit));
  } catch (const std::bad_alloc&) {
  }
}

namespace {

// A rational value of the first directory as a double; 0 when absent or its denominator is 0.
double MainRational(const CExifData& exif, uint16_t tag) {
  const ExifEntry* entry = exif.FindMainTag(tag);
  // Other types, signed rationals included, count as absent.
  if (!entry || entry->type != kExifTypeRational) return 0;
  // Number counts the two halves separately: index 0 is the numerator, index 1 the denominator.
  const uint32_t denominator = entry->Number(1);
  return denominator ? static_cast<double>(entry->Number(0)) / denominator : 0;
}

constexpr uint32_t kExifUnitCentimetre = 3;

}  // namespace

int KimEXIFGetResolution(CExifData* exif, double& x_resolution, double& y_resolution) {
  x_resolution = 0;
  y_resolution = 0;
  if (!exif) return 0;
  const ExifEntry* unit = exif->FindMainTag(kExifTagResolutionUnit);
  // Converts dots per centimetre to dots per inch: 118 becomes 299.72. A missing unit is taken as
  // inches.
  const double scale = unit && unit->Number() == kExifUnitCentimetre ? 2.54 : 1.0;
  x_resolution = MainRational(*exif, kExifTagXResolution) * scale;
  y_resolution = MainRational(*exif, kExifTagYResolution) * scale;
  // Answers 1 even when both resolutions are 0, so callers must check the values before dividing
  // by them.
  return 1;
}

// The image keeps ownership: KimDropExifAndSpecialData deletes this block, so a caller must
// neither free the pointer nor use it after that call.
CExifData* KbaExifGetDataPtr(HIMAGE image) {
  KimImageLock object(image, kKimLockRead);
  return object ? object->exif_data : nullptr;
}

void KimDropExifAndSpecialData(HIMAGE image, int keep) {
  KimImageLock object(image, kKimLockWrite);
  if (!object) return;
  // Special data goes in either case; keep protects only the EXIF block and the maker notes.
  KimFreeSpecialDataSection(&object->special_data, 1);
  if (keep != 0) return;
  delete object->exif_data;
  // Cleared so that KbaExifGetDataPtr answers null from now on and nothing deletes the block
  // twice.
  object->exif_data = nullptr;
  // The maker notes were read from the EXIF block and go with it.
  delete object->maker_notes;
  object->maker_notes = nullptr;
  // Comes last, so that the image is passed on with its EXIF and maker-note pointers already null.
  InfoDataAccessContainerAddRecords(object->metadata_container, *object.Get());
}
