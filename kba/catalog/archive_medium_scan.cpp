// SPDX-License-Identifier: GPL-3.0-or-later
// Adding a medium to the archive: describing it (type, serial number, label, folder tree),
// counting its files through an extension filter, and scanning it into the archive as one
// change with a row per folder and per file, the files' previews, authors, keywords and
// descriptions. A failure or a cancel rolls the whole change back and removes the preview
// files it wrote.
#include <algorithm>
#include <cwctype>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "kba/catalog/archive_manager.h"
#include "kba/kim_codecs.h"
#include "kba/kim_effects.h"
#include "kba/kim_formats.h"
#include "kba/kim_info.h"
#include "kba/kim_loading.h"
#include "kba/media/media_context.h"
#include "kba/media/media_loader.h"
#include "kba/media/removable_media.h"
#include "kba/media/util.h"
#include "kba/media_formats.h"
#include "kba/metadata/exif_data.h"
#include "kba/paths.h"
#include "kba/removable_media.h"
#include "platform/win/clock.h"
#include "platform/win/files.h"
#include "platform/win/text.h"
#include "platform/win/volumes.h"

namespace {

namespace fs = std::filesystem;

constexpr UINT kJpegFormat = 90;
// Size of the reusable text buffer in ItemReader, counted in characters. The two limits below it
// cap what is copied from there into the record's columns.
constexpr size_t kTextCharacters = 512;
constexpr size_t kShortTextCharacters = 254;
constexpr size_t kCameraTextCharacters = 31;
constexpr int32_t kRasterImage = 1;
constexpr int32_t kMultiPageImage = 3;

using kba::media::IsPathSeparator;
using kba::media::WithTrailingSeparator;

// The folder of a node: its parent's folder (when there is one), its name and a separator.
std::wstring FolderOf(const std::wstring& parentPath, const tagKdaArchiveFolderNode& node) {
  // The root node's name is its full path and it has no parent path: `/mnt/cd` becomes `/mnt/cd/`.
  // A child `a` below that becomes `/mnt/cd/a/`, which is passed down as the next parent path.
  return WithTrailingSeparator(parentPath.empty() ? node.name : WithTrailingSeparator(parentPath) + node.name);
}

// The entries of a folder in the listing order, without "." and "..".
std::vector<WIN32_FIND_DATAW> ListFolder(const std::wstring& folder) {
  std::vector<WIN32_FIND_DATAW> entries;
  WIN32_FIND_DATAW found{};
  const HANDLE find = FindFirstFileW((WithTrailingSeparator(folder) + L"*.*").c_str(), &found);
  // A folder that cannot be opened looks the same as an empty one: the callers get no entries and
  // no error.
  if (find == INVALID_HANDLE_VALUE) return entries;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") entries.push_back(found);
  } while (FindNextFileW(find, &found));
  FindClose(find);
  return entries;
}

bool IsDirectory(const WIN32_FIND_DATAW& entry) { return (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

// Whether the file's extension (from its last dot, lower-cased) followed by ';' is in the
// filter's list; every file passes without a filter, none without an extension.
bool PassesFilter(const wchar_t* name, const KdaExtFilter* filter) {
  if (!filter) return true;
  const wchar_t* list = KdaFormatGetExtString(filter);
  const std::wstring file = name;
  const size_t dot = file.find_last_of(L'.');
  if (!list || dot == std::wstring::npos) return false;
  // The ';' marks the end of the extension, so `.jp` does not match inside `.jpg;`. `IMG.JPG` is
  // searched as `.jpg;`. Only the file's side is lower-cased, so the list needs lower case and a
  // ';' after its last entry too.
  std::wstring extension = file.substr(dot) + L";";
  for (wchar_t& c : extension) c = static_cast<wchar_t>(std::towlower(c));
  return std::wstring(list).find(extension) != std::wstring::npos;
}

// The pruning of a node with its included children and the files it counts; then the totals.
HRESULT Settle(tagKdaArchiveFolderNode& node, bool prune, int includedChildren, int32_t* folderTotal,
               int32_t* fileTotal) {
  // A folder without counted files but with an included child stays in the tree, only without
  // taking files; it is left out when neither remains. This needs the number of included children,
  // so callers settle the children first. The flags are only ever cleared here. S_FALSE tells the
  // parent not to count this node as an included child.
  if (prune && node.fileCount == 0) {
    node.takeFiles = 0;
    if (includedChildren == 0) node.included = 0;
  }
  if (node.takeFiles) *fileTotal += node.fileCount;
  if (!node.included) return S_FALSE;
  ++*folderTotal;
  return S_OK;
}

HRESULT BuildFolderTree(const std::wstring& basePath, const std::wstring& name, tagKdaArchiveFolderNode& node,
                        bool prune, int32_t* folderTotal, int32_t* fileTotal) {
  // Starts the node afresh, flags included, so whatever an earlier build left in it is gone. The
  // name is set again right after.
  node = tagKdaArchiveFolderNode{};
  node.name = name;
  const std::wstring folder = WithTrailingSeparator(basePath);
  for (const WIN32_FIND_DATAW& entry : ListFolder(folder)) {
    if (!IsDirectory(entry)) {
      // Counts every file whatever its extension; a filter is applied only by CountFolderTree.
      ++node.fileCount;
    } else if (entry.cFileName[0] != L'.' &&
               !Kba::PathIsVolumeMountOrJunctionPoint((folder + entry.cFileName).c_str(), nullptr, nullptr)) {
      // Mount and junction points are not followed, which keeps the walk from leaving the volume
      // or running in a circle. Folders whose names start with a dot are left out as well, and
      // neither kind gets a node.
      node.children.emplace_back().name = entry.cFileName;
    }
  }
  int included = 0;
  for (tagKdaArchiveFolderNode& child : node.children) {
    // The copy is needed because the call resets `child` before it assigns the name: a reference
    // to `child.name` would be empty by then.
    const std::wstring childName = child.name;
    const HRESULT built = BuildFolderTree(folder + childName, childName, child, prune, folderTotal, fileTotal);
    if (FAILED(built)) {
      node.children.clear();
      return E_FAIL;
    }
    if (built == S_OK) ++included;
  }
  return Settle(node, prune, included, folderTotal, fileTotal);
}

HRESULT CountFolderTree(tagKdaArchiveFolderNode& node, const std::wstring& parentPath, bool prune,
                        const KdaExtFilter* filter, int32_t* folderTotal, int32_t* fileTotal) {
  const std::wstring folder = FolderOf(parentPath, node);
  // Recounts over the tree that is already there: files are listed again, but folders are not, so
  // a folder created since the build is not picked up. A folder that takes no files keeps a count
  // of 0.
  node.fileCount = 0;
  if (node.included && node.takeFiles) {
    for (const WIN32_FIND_DATAW& entry : ListFolder(folder)) {
      if (!IsDirectory(entry) && PassesFilter(entry.cFileName, filter)) ++node.fileCount;
    }
  }
  if (!node.included) return S_FALSE;  // left out before: stays out, uncounted
  int included = 0;
  for (tagKdaArchiveFolderNode& child : node.children) {
    const HRESULT counted = CountFolderTree(child, folder, prune, filter, folderTotal, fileTotal);
    if (FAILED(counted)) return counted;
    if (counted == S_OK) ++included;
  }
  return Settle(node, prune, included, folderTotal, fileTotal);
}

// The type and serial number of the medium holding the description's root now, checked
// against the description.
HRESULT CheckSameMedium(const tagKdaArchiveMediumInfo& info) {
  DWORD serial = 0;
  // The root's name is the full path, so this asks about whatever is mounted there now. Type and
  // serial number must both agree; the label is not compared.
  const int type = KdaMediumGetTypeW(info.root.name.c_str(), &serial, nullptr, 0);
  if (type == kKdaMediumUnknown) return KDA_E_ARCHIVE_NO_MEDIUM;
  if (type != info.mediumType || serial != info.volumeSerialNumber) return KDA_E_ARCHIVE_OTHER_MEDIUM;
  return S_OK;
}

// The last component of a path, without a trailing separator; empty when no separator
// precedes it.
std::wstring LastComponent(std::wstring path) {
  while (path.size() > 1 && IsPathSeparator(path.back())) path.pop_back();
  // `/mnt/cd/a/` has become `/mnt/cd/a` and gives `a`. A lone `/` is not shortened and gives an
  // empty string, as does a name without a separator.
  const size_t separator = path.find_last_of(L"/\\");
  if (separator == std::wstring::npos || separator + 1 >= path.size()) return {};
  return path.substr(separator + 1);
}

// Whether the path is the root of the volume that holds it.
bool IsVolumeRoot(const std::wstring& path) {
  std::vector<wchar_t> root(4096);
  // Both paths are compared with a trailing separator, so `/mnt/cd` and `/mnt/cd/` count as the
  // same root. A failed query counts as not being a root.
  return GetVolumePathNameW(path.c_str(), root.data(), static_cast<DWORD>(root.size())) &&
         WithTrailingSeparator(root.data()) == WithTrailingSeparator(path);
}

// Images that belong to one file's scan, each freed once.
class HeldImages {
 public:
  HeldImages() = default;
  // Not copyable, because two holders would each delete the same images.
  HeldImages(const HeldImages&) = delete;
  HeldImages& operator=(const HeldImages&) = delete;
  ~HeldImages() {
    for (const HIMAGE image : images_) KIMDeleteImage(image);
  }
  HIMAGE Keep(HIMAGE image) {
    // Skips null handles and ones already held. The second check matters when a preview is the
    // loaded image itself, which must be deleted just once.
    if (image && std::find(images_.begin(), images_.end(), image) == images_.end()) images_.push_back(image);
    return image;
  }

 private:
  std::vector<HIMAGE> images_;
};

// A copy reduced to the box, or the image itself when it fits; metadata dropped.
HIMAGE ReducedPreview(HIMAGE image, const tagKdaArchivePreviewSpec& spec, HeldImages& held) {
  HIMAGE reduced = held.Keep(KbaNormalizePreviewSize(image, spec.maxWidth, spec.maxHeight, FALSE));
  if (!reduced) reduced = image;
  // When nothing was reduced this strips the caller's own image, so its metadata has to be read
  // before the first call.
  KimDropExifAndSpecialData(reduced, 0);
  return reduced;
}

// One metadata item of the loaded information, with its text in `text` for the text kinds.
struct ItemReader {
  HIMAGE information;
  std::vector<wchar_t> text = std::vector<wchar_t>(kTextCharacters);

  bool Read(uint32_t id, InfoItemDetails& details) {
    // `details` carries the request in and the answer out: the id and the buffer's size in bytes
    // go in, flags, type, size and value come back. Clearing the first character keeps the
    // previous item's text from showing through. Each call reuses `text`, so a text must be copied
    // before the next read.
    details = InfoItemDetails{};
    details.id = id;
    details.size = static_cast<uint32_t>(text.size() * sizeof(wchar_t));
    text[0] = L'\0';
    return KimInfoGetDataValue(information, text.data(), &details) != 0;
  }
  // Whether the value read is not zero: a text or list not empty, an inline value not 0.
  bool NonZero(const InfoItemDetails& details) const {
    // The flag tells where the value is: in the text buffer, or inline in the bytes of
    // `details.value`.
    if (details.flags & kInfoFlagBuffered) return details.size > 0 && text[0] != L'\0';
    return std::any_of(std::begin(details.value.bytes), std::end(details.value.bytes), [](BYTE b) { return b != 0; });
  }
  // A text item cut to `limit` characters, into the record's buffer.
  template <size_t N>
  void Text(uint32_t id, wchar_t (&target)[N], size_t limit) {
    InfoItemDetails details;
    if (!Read(id, details)) return;
    // Cut to the smaller of `limit` and what the array holds beside its terminating zero: an array
    // of 32 takes at most 31 characters. An item that cannot be read leaves the column as it was.
    const std::wstring value = std::wstring(text.data()).substr(0, std::min(limit, N - 1));
    std::wmemcpy(target, value.c_str(), value.size() + 1);
  }
  // A value of variable size (keywords, description), read whole.
  std::wstring Whole(uint32_t id) {
    InfoItemDetails details{};
    details.id = id;
    // The first call passes no buffer and only asks for the size. The second gets a buffer of that
    // size plus two characters, but is told of one less, so a zero remains at the end. With
    // two-byte characters, 20 bytes give 12 elements, 22 bytes of them offered.
    if (!KimInfoGetDataValue(information, nullptr, &details) || details.size == 0) return {};
    std::vector<wchar_t> value(details.size / sizeof(wchar_t) + 2, L'\0');
    details.size = static_cast<uint32_t>((value.size() - 1) * sizeof(wchar_t));
    if (!KimInfoGetDataValue(information, value.data(), &details)) return {};
    // Built from the length and not from the first zero, since the keyword list has zeros between
    // its names.
    return std::wstring(value.data(), std::min<size_t>(details.size / sizeof(wchar_t), value.size() - 1));
  }
};

// The archive's columns from the file's metadata items.
void ReadMetadata(ItemReader& items, const tagKdaArchiveAddMedium& request, ADOBImageRecord& row) {
  InfoItemDetails details;
  // The presence column separates a stored 0 from an item the file does not have; a missing item
  // changes neither column.
  const auto flagged = [&](uint32_t id, int32_t& present, int32_t& value) {
    if (!items.Read(id, details)) return;
    present = 1;
    value = details.value.integer;
  };
  const auto real = [&](uint32_t id, float& value) {
    if (items.Read(id, details)) value = details.value.real;
  };
  flagged(53, row.compressionPresent, row.imageCompression);
  flagged(54, row.colorModelPresent, row.imageColorModel);
  real(55, row.imageDpi);
  // In the order of the item ids: item 1 is audio, 2 camera and 3 text data, so id 2 sets
  // `presence[1]`.
  ArchiveBool* presence[] = {&row.audioDataPresent, &row.cameraDataPresent, &row.textDataPresent};
  for (uint32_t id = 1; id <= 3; ++id) {
    if (items.Read(id, details)) *presence[id - 1] = items.NonZero(details) ? kArchiveTrue : kArchiveFalse;
  }
  items.Text(35, row.cameraMaker, kCameraTextCharacters);
  items.Text(36, row.cameraModel, kCameraTextCharacters);
  items.Text(4, row.textName, kShortTextCharacters);
  items.Text(7, row.editorCopyright, kShortTextCharacters);
  items.Text(8, row.photographCopyright, kShortTextCharacters);
  // The row already holds the file's own times. They stay when the request does not ask for the
  // metadata's time or the item is missing.
  if (request.createTimeFromMetadata && items.Read(12, details)) row.createTime = details.value.time;
  if (request.modifyTimeFromMetadata && items.Read(14, details)) row.modifyTime = details.value.time;
  flagged(15, row.flashTypePresent, row.flashType);
  if (items.Read(16, details)) {
    row.exposureTimePresent = 1;
    // Stored as numerator and denominator, so 1/60 is kept exactly instead of as a rounded float.
    row.exposureTimeNum = static_cast<int32_t>(details.value.rational.numerator);
    row.exposureTimeDenom = static_cast<int32_t>(details.value.rational.denominator);
  }
  real(17, row.aperture);
  real(18, row.maxAperture);
  real(19, row.focalLength);
  real(20, row.focalLength35mm);
  if (items.Read(21, details)) row.iso = details.value.integer;
  real(22, row.digitalZoom);
  if (items.Read(23, details)) {
    row.exposureAdjustmentPresent = 1;
    // The parts of a signed rational are cast to signed before the division so that a negative
    // adjustment survives: -1 over 3 gives about -0.33. A zero denominator gives 0 instead of a
    // division by zero.
    if (details.type == kInfoTypeSRational) {
      const auto numerator = static_cast<int32_t>(details.value.rational.numerator);
      const auto denominator = static_cast<int32_t>(details.value.rational.denominator);
      row.exposureAdjustment = denominator ? static_cast<float>(numerator) / static_cast<float>(denominator) : 0.0f;
    } else {
      row.exposureAdjustment = details.value.real;
    }
  }
  // The modes lie on consecutive item ids from 24 on: mode 0 reads item 24 and mode 3 reads item
  // 27.
  for (int mode = 0; mode < kArchiveCameraModes; ++mode) flagged(24 + mode, row.modePresent[mode], row.mode[mode]);
}

// What a file's metadata gives beside the row's columns, written once the row is added.
struct FileTexts {
  // Set once metadata was read during the preview decode, so that ScanImage does not load the file
  // a second time for it.
  bool read = false;
  std::optional<std::wstring> author;
  std::wstring keywords;
  std::wstring description;
};

// Reads the file's metadata items from an image loaded with them into the row and the texts.
void ReadFileMetadata(HIMAGE information, const tagKdaArchiveAddMedium& request, ADOBImageRecord& row,
                      FileTexts& texts) {
  ItemReader items{information};
  ReadMetadata(items, request, row);
  InfoItemDetails details;
  // Copied at once, because the buffer belongs to the reader. The author is limited by that
  // buffer, while keywords and description are read at their full size.
  if (items.Read(5, details)) texts.author = std::wstring(items.text.data());
  texts.keywords = items.Whole(9);
  texts.description = items.Whole(6);
  texts.read = true;
}

}  // namespace

// State shared by all the ScanFolder and ScanImage calls of one AddMedium call. It refers to the
// caller's request without copying it, so it must not outlive that call. The medium id is -1 until
// the medium's row exists, and the cleanup tests for that value.
struct CKdaArchiveManager::Scan {
  const tagKdaArchiveAddMedium& request;
  int32_t mediumId;
  tagKdaArchiveProgress progress;
};

HRESULT CKdaArchiveManager::CreateMediumInfo(const wchar_t* path, BOOL prune, tagKdaArchiveMediumInfo** info) {
  // Cleared before any check, so the caller finds null after every failure below.
  if (info) *info = nullptr;
  if (!path || !info) return E_INVALIDARG;
  if (!main_) return E_UNEXPECTED;
  auto* made = new (std::nothrow) tagKdaArchiveMediumInfo();
  if (!made) return E_OUTOFMEMORY;
  // Owns the description until it is released on success, so each early return and exception frees
  // it together with its folder tree.
  std::unique_ptr<tagKdaArchiveMediumInfo> described(made);
  try {
    wchar_t label[260] = {};
    described->mediumType = KdaMediumGetTypeW(path, &described->volumeSerialNumber, label, 260);
    if (described->mediumType == kKdaMediumUnknown) return KDA_E_ARCHIVE_NO_MEDIUM;
    described->volumeLabel = label;
    // The path is passed as folder and as name: the root node's name holds the whole path, while
    // its descendants hold one component each. FolderOf and CheckSameMedium rely on this.
    if (const HRESULT built = BuildFolderTree(path, path, described->root, prune != FALSE, &described->folderTotal,
                                              &described->fileTotal);
        FAILED(built)) {
      return built;
    }
    // Pruning may have cleared the flag for a medium without files. The root is kept regardless,
    // though in that case it is not counted in the folder total.
    described->root.included = 1;
    // A whole volume is named after its label; a folder on it, or a volume without a label, after
    // the last component of the path.
    described->suggestedName =
        IsVolumeRoot(path) && !described->volumeLabel.empty() ? described->volumeLabel : LastComponent(path);
    // Stored paths end with a separator: the same medium is found whichever way it was given.
    KluSqliteStatement rows;
    archive_rows::Prepare(main_,
                          "SELECT * FROM Mediums WHERE MED_Type=? AND MED_VolumeSerialNumber=? AND MED_Path=?", rows);
    rows.BindInt(1, described->mediumType);
    // Cast to signed in the same way as AddMedium stores it. A serial number of 0xFFFFFFFF is -1
    // in both places, and the lookup would miss such rows without the cast.
    rows.BindInt(2, static_cast<int32_t>(described->volumeSerialNumber));
    rows.BindText(3, WithTrailingSeparator(path));
    described->alreadyArchived = rows.Step() == SQLITE_ROW ? 1 : 0;
  } catch (const SqliteException& failure) {
    return KdaArchiveResultOf(failure);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  *info = described.release();
  return S_OK;
}

HRESULT CKdaArchiveManager::FreeMediumInfo(tagKdaArchiveMediumInfo* info) {
  if (!info) return E_INVALIDARG;
  // Frees the folder tree as well, since the nodes hold their children by value. Meant for
  // descriptions from CreateMediumInfo, which allocates them with new.
  delete info;
  return S_OK;
}

HRESULT CKdaArchiveManager::RecountMediumInfo(tagKdaArchiveMediumInfo* info, BOOL prune, const KdaExtFilter* filter) {
  if (const HRESULT thread = KdaContextCheckThread(context_); FAILED(thread)) return thread;
  if (!info) return E_INVALIDARG;
  if (info->root.name.empty()) return E_INVALIDARG;
  // Checked before the totals are reset, so a description whose medium is gone or exchanged keeps
  // its old numbers.
  if (const HRESULT same = CheckSameMedium(*info); FAILED(same)) return same;
  info->folderTotal = 0;
  info->fileTotal = 0;
  try {
    // Works on the flags as they stand, so a folder excluded earlier, by pruning or by the caller,
    // stays out. Can return S_FALSE when nothing is left of the tree, which is still a success for
    // AddMedium.
    const HRESULT counted = CountFolderTree(info->root, L"", prune != FALSE, filter, &info->folderTotal,
                                            &info->fileTotal);
    info->root.included = 1;
    return counted;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT CKdaArchiveManager::AddMedium(const tagKdaArchiveAddMedium* request) {
  if (const HRESULT thread = KdaContextCheckThread(context_); FAILED(thread)) return thread;
  if (!request || !request->displayName || !*request->displayName || !request->info ||
      request->info->root.name.empty()) {
    return E_INVALIDARG;
  }
  if (!main_) return E_UNEXPECTED;
  if (readOnly_) return KDA_E_ARCHIVE_READ_ONLY;
  tagKdaArchiveMediumInfo& info = *request->info;
  // Either way the medium is confirmed to be present before anything is written, as
  // RecountMediumInfo makes the same check itself.
  const HRESULT checked = request->recount ? RecountMediumInfo(&info, request->prune, request->filter)
                                           : CheckSameMedium(info);
  if (FAILED(checked)) return checked;
  const HRESULT free = IsMediumNameFree(request->displayName, nullptr);
  if (FAILED(free)) return free;
  // Among the success values 0 means the name is taken; failures have been returned just before.
  if (free == 0) return KDA_E_ARCHIVE_NAME_TAKEN;

  Scan scan{*request, -1, tagKdaArchiveProgress{request->user, info.folderTotal, 0, info.fileTotal, 0, 0, nullptr,
                                                0.0f, 0.0f, 0.0f, GetTickCount()}};
  HRESULT result = S_OK;
  // Stays false when BeginTransaction itself throws, so the cleanup does not reset a transaction
  // this call did not start.
  bool began = false;
  try {
    BeginTransaction();
    began = true;
    ADOBMediumRecord medium;
    medium.Init();
    medium.volumeSerialNumber = static_cast<int32_t>(info.volumeSerialNumber);
    // This text and the two after it are cut to 259 characters; the extra element in each copy is
    // the terminating zero.
    const std::wstring label = info.volumeLabel.substr(0, 259);
    std::wmemcpy(medium.volumeLabel, label.c_str(), label.size() + 1);
    const std::wstring name = std::wstring(request->displayName).substr(0, 259);
    std::wmemcpy(medium.displayName, name.c_str(), name.size() + 1);
    // Stored with its trailing separator, the form in which CreateMediumInfo looks a medium up.
    const std::wstring root = WithTrailingSeparator(info.root.name).substr(0, 259);
    std::wmemcpy(medium.path, root.c_str(), root.size() + 1);
    medium.type = info.mediumType;
    medium.PrepareForWrite();
    medium.AddNew(main_);
    // Known only after the insert. The rows of folders and the stored previews refer to it, so the
    // medium's row has to come first.
    scan.mediumId = medium.mediumId;
    result = ScanFolder(L"", info.root, scan, -1);
  } catch (const SqliteException& failure) {
    result = KdaArchiveResultOf(failure);
  } catch (const std::bad_alloc&) {
    result = E_OUTOFMEMORY;
  }
  // A cancel is a success code, so SUCCEEDED alone would commit a half-finished scan.
  const bool keep = SUCCEEDED(result) && result != KDA_S_ARCHIVE_CANCELLED;
  if (keep) {
    try {
      EndTransaction(false);
    } catch (const SqliteException& failure) {
      // A failed commit turns the result into a failure, which leads into the same cleanup as a
      // failed scan.
      result = KdaArchiveResultOf(failure);
    }
  }
  if (!keep || FAILED(result)) {
    if (began) transaction_.reset();  // rolls the change back (a failed commit is rolled back already)
    // Preview files lie in a folder named after the medium's id, outside the database, so the
    // rollback does not reach them. An error while removing them is ignored and the caller still
    // gets the scan's own result.
    if (scan.mediumId != -1 && !archiveFolderPath_.empty()) {
      std::error_code error;
      fs::remove_all(fs::path(kp::WideToUtf8(archiveFolderPath_)) / std::to_string(scan.mediumId), error);
    }
    return result;
  }
  // Only after the commit, when no more files are read from the medium. A failed eject does not
  // change the result.
  if (request->eject && (info.mediumType == kKdaMediumCdRom || info.mediumType == kKdaMediumRemovable)) {
    std::vector<wchar_t> volume(4096);
    if (GetVolumePathNameW(info.root.name.c_str(), volume.data(), static_cast<DWORD>(volume.size()))) {
      KdaMediumEjectW(KdaMediumDriveFromRoot(volume.data()));
    }
  }
  // The medium is committed by now: a failure here is returned, but undoes nothing, and the
  // listeners are told in either case.
  const HRESULT rebuilt = RebuildFolders(true);
  NotifyListeners(kArchiveMediumAdded, 0);
  return FAILED(rebuilt) ? rebuilt : result;
}

HRESULT CKdaArchiveManager::ScanFolder(const std::wstring& parentPath, const tagKdaArchiveFolderNode& node, Scan& scan,
                                       int32_t parentId) {
  const std::wstring folder = FolderOf(parentPath, node);
  ADOBPathRecord path;
  path.pathId = -1;
  path.parentId = parentId;
  path.mediumId = scan.mediumId;
  // The root folder, recognised by the parent id -1, gets an empty name because the medium's row
  // holds its path. For others `/mnt/cd/a/` gives `a`.
  const std::wstring name = parentId == -1 ? std::wstring() : LastComponent(folder).substr(0, 259);
  std::wmemcpy(path.pathName, name.c_str(), name.size() + 1);
  path.PrepareForWrite();
  // The row is added even for a folder that takes no files, because its children need its id as
  // their parent. Its images need the id too, so it precedes them.
  path.AddNew(main_);
  if (node.included && node.takeFiles) {
    for (const WIN32_FIND_DATAW& entry : ListFolder(folder)) {
      if (IsDirectory(entry) || !PassesFilter(entry.cFileName, scan.request.filter)) continue;
      const HRESULT scanned = ScanImage(folder + entry.cFileName, entry, scan, path.pathId);
      // A cancel must be tested apart from failures. Both are passed up through every level of the
      // recursion, which ends the whole scan.
      if (FAILED(scanned) || scanned == KDA_S_ARCHIVE_CANCELLED) return scanned;
    }
  }
  for (const tagKdaArchiveFolderNode& child : node.children) {
    if (!child.included) continue;
    const HRESULT scanned = ScanFolder(folder, child, scan, path.pathId);
    if (FAILED(scanned) || scanned == KDA_S_ARCHIVE_CANCELLED) return scanned;
  }
  // Limited to the total, since a pruned root is scanned without having been counted: with a total
  // of 0 the count stays 0 instead of reaching 1.
  scan.progress.foldersDone = std::min(scan.progress.foldersDone + 1, scan.progress.folderTotal);
  return S_OK;
}

HRESULT CKdaArchiveManager::ScanImage(const std::wstring& file, const WIN32_FIND_DATAW& found, Scan& scan,
                                      int32_t pathId) {
  const size_t separator = file.find_last_of(L'/');
  if (separator == std::wstring::npos || separator + 1 >= file.size()) return E_INVALIDARG;
  const std::wstring name = file.substr(separator + 1);
  const tagKdaArchiveAddMedium& request = scan.request;
  DWORD attributes = found.dwFileAttributes;
  const int32_t type = KdaGetImageTypeExW(file.c_str(), TRUE, &attributes, TRUE, nullptr);
  const bool raster = type == kRasterImage || type == kMultiPageImage;
  tagKimFileInfo fileInfo{};
  const bool described = raster && KIMGetInfoFileW(file.c_str(), &fileInfo);

  ADOBImageRecord row;
  row.Init();
  row.pathId = pathId;
  const std::wstring stored = name.substr(0, 259);
  std::wmemcpy(row.fileName, stored.c_str(), stored.size() + 1);
  row.fileSize = found.nFileSizeHigh ? -1 : static_cast<int32_t>(found.nFileSizeLow);
  // Converted to local time, and set before any metadata is read so that a time from the metadata
  // can replace it.
  FileTimeToLocalFileTime(&found.ftCreationTime, &row.createTime);
  FileTimeToLocalFileTime(&found.ftLastWriteTime, &row.modifyTime);
  row.imageType = type;
  if (described) {
    row.imageWidth = fileInfo.width;
    row.imageHeight = fileInfo.height;
    row.imageBpp = static_cast<int32_t>(fileInfo.bits_per_pixel);
  }
  FileTexts texts;

  // The previews: sized previews of the media layer for JPEG and non-raster files, else one
  // decode reduced twice, which also gives the metadata.
  HeldImages held;
  HIMAGE thumbnail = 0;
  HIMAGE large = 0;
  const tagKdaArchivePreviewSpec* thumbnailSpec = request.thumbnail;
  const tagKdaArchivePreviewSpec* largeSpec = request.largePreview;
  const auto sized = [&](const tagKdaArchivePreviewSpec& spec) {
    // A fresh copy for each call, because the function gets a pointer to it and could change the
    // value for the next one.
    DWORD known = attributes;
    return held.Keep(KdaLoadFilePreviewW(context_, spec.maxWidth, spec.maxHeight, file.c_str(), &known, nullptr));
  };
  // Only a thumbnail is made when no large preview is wanted or the file is not a plain raster
  // image, which includes multi-page images. Without a thumbnail specification no preview is made
  // at all, even if a large one is requested. The branches below can therefore count on both
  // specifications.
  if (thumbnailSpec && (type != kRasterImage || !largeSpec)) {
    thumbnail = sized(*thumbnailSpec);
  } else if (thumbnailSpec && described && fileInfo.format_id == kJpegFormat) {
    // Both previews of a JPEG come from the media layer without a decode here. Its metadata is
    // still unread afterwards and is loaded separately further down.
    large = sized(*largeSpec);
    thumbnail = sized(*thumbnailSpec);
    if (large) KimDropExifAndSpecialData(large, 0);
    if (thumbnail) KimDropExifAndSpecialData(thumbnail, 0);
  } else if (thumbnailSpec) {
    const HIMAGE loaded = held.Keep(
        KimLoadImageFromFileW(file.c_str(), 0, 0, KIMLOAD_METADATA | KIMLOAD_PIXELS, nullptr, nullptr, nullptr));
    if (loaded) {
      ReadFileMetadata(loaded, request, row, texts);  // before the previews drop it
      large = ReducedPreview(loaded, *largeSpec, held);
      thumbnail = ReducedPreview(loaded, *thumbnailSpec, held);
    }
  }
  int32_t largeId = -1;
  int32_t thumbnailId = -1;
  // Previews are stored before the image's row because the row carries their ids. An id stays -1
  // when there is no such preview.
  if (large) StorePreview(large, *largeSpec, scan.mediumId, &largeId, true, request.previewsAsFiles != 0);
  if (thumbnail) StorePreview(thumbnail, *thumbnailSpec, scan.mediumId, &thumbnailId, false, request.previewsAsFiles != 0);

  row.previewId = thumbnailId;
  row.largePreviewId = largeId;
  // Loads the metadata without the pixels for raster files that did not go through the full decode
  // above. Other files keep the columns that `Init` and the file data gave them.
  if (raster && !texts.read) {
    // A file whose metadata cannot be read is still recorded with its file data.
    const HIMAGE information = held.Keep(
        KimLoadImageFromFileW(file.c_str(), 0, 0, KIMLOAD_METADATA, nullptr, nullptr, nullptr));
    if (information) ReadFileMetadata(information, request, row, texts);
  }
  // The author's id is a column of the row and must be known before the insert. Keywords and
  // description need the image id, which exists only after it. An author item that is present but
  // empty is looked up too.
  if (texts.author) FindOrAddAuthor(texts.author->c_str(), &row.textAuthorId);
  row.PrepareForWrite();
  row.AddNew(main_);
  if (!texts.keywords.empty()) AddImageKeywords(texts.keywords.c_str(), row.imageId);
  if (!texts.description.empty()) SetImageDescription(texts.description.c_str(), row.imageId);

  tagKdaArchiveProgress& progress = scan.progress;
  // Limited to the total, since files may have appeared on the medium after they were counted.
  progress.filesDone = std::min(progress.filesDone + 1, progress.fileTotal);
  if (!request.progress) return S_OK;
  // The unsigned difference stays right when the tick counter wraps: from 4294967290 to 10 is 16
  // milliseconds.
  progress.elapsedSeconds = static_cast<float>(GetTickCount() - progress.startTick) / 1000.0f;
  progress.filesPerSecond = progress.elapsedSeconds > 0 ? progress.filesDone / progress.elapsedSeconds : 0.0f;
  // With 50 of 200 files done in 10 seconds the rate is 5 per second, and the remaining 150 files
  // take 30 seconds. Without any elapsed time both values are 0.
  progress.secondsRemaining =
      progress.filesPerSecond > 0 ? (progress.fileTotal - progress.filesDone) / progress.filesPerSecond : 0.0f;
  // Lent to the callback for the duration of the call. Both are cleared afterwards, because the
  // image is deleted and the name destroyed when this method returns.
  progress.preview = thumbnail;
  progress.fileName = name.c_str();
  const BOOL cancel = request.progress(&progress);
  progress.preview = 0;
  progress.fileName = nullptr;
  // The current file is already recorded at this point; AddMedium undoes it with the rest of the
  // transaction.
  return cancel ? KDA_S_ARCHIVE_CANCELLED : S_OK;
}

HRESULT CKdaArchiveManager::AddImageKeywords(const wchar_t* list, int32_t imageId) {
  if (!list) return E_INVALIDARG;
  if (!*list) return S_FALSE;
  // The list is a run of zero-terminated names closed by an empty one. In `sea`, `sun`, empty, the
  // pointer moves on by 4 characters each time and stops at the empty name. A list without that
  // closing name would be read past its end.
  for (const wchar_t* name = list; *name; name += std::wcslen(name) + 1) {
    int32_t keywordId = -1;
    HRESULT result = FindOrAddKeyword(name, &keywordId);
    if (SUCCEEDED(result)) result = SetImageKeyword(imageId, keywordId, kArchiveJoinFromFile);
    // Stops at the first failure; keywords joined before it are not taken back here.
    if (FAILED(result)) return result;
  }
  return S_OK;
}

HRESULT CKdaArchiveManager::SetImageDescription(const wchar_t* text, int32_t imageId) {
  if (!text) return E_INVALIDARG;
  if (!main_) return E_UNEXPECTED;
  try {
    KluSqliteStatement update;
    archive_rows::Prepare(main_, "UPDATE Images SET IMG_TextDescription=? WHERE IMG_ID=?", update);
    update.BindText(1, text);
    update.BindInt(2, imageId);
    // An id without a row updates nothing and still gives S_OK.
    update.Step();
    return S_OK;
  } catch (const SqliteException& failure) {
    return KdaArchiveResultOf(failure);
  }
}
