// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/acquire/import/disk_device_engine.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cwchar>
#include <functional>
#include <memory>

#include "kba/kim_info_files.h"
#include "kba/media_formats.h"
#include "klu/acquire/import/import_names.h"
#include "klu/acquire/import/import_progress.h"
#include "klu/acquire/import/post_copy_steps.h"
#include "klu/browser/fileops/file_operation_cookie.h"
#include "klu/browser/fileops/run_file_operation.h"
#include "klu/controls/lists/ext_list_ctrl.h"
#include "klu/utils/text_helpers.h"
#include "klu/utils/wait_cursor.h"
#include "klu/wizards/date_tokens.h"
#include "platform/win/clock.h"
#include "platform/win/text.h"

namespace {

constexpr UINT kListingCaption = 30255;
constexpr UINT kCountingStatus = 30258;
constexpr UINT kListingStatus = 30257;
constexpr int kRasterImage = 1, kMultiFrameImage = 3, kVideo = 6;

std::string Narrow(const std::wstring& path) { return kp::WideToUtf8(path); }

bool PathExists(const std::wstring& path) {
  struct stat info {};
  return ::lstat(Narrow(path).c_str(), &info) == 0;
}

// Whether the file belongs in an import: a raster image or a video, or a camcorder's ".MTS"
// stream, but never a multi-frame image.
bool IsImportable(const std::wstring& path) {
  const int type = KdaGetImageTypeW(path.c_str());
  if (type == kMultiFrameImage) return false;
  return type == kRasterImage || type == kVideo || ImportSameName(ImportExtensionOf(ImportNameOf(path)), L".mts");
}

SYSTEMTIME LocalNow() {
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  return now;
}

// The date a photo is filed under: its capture date (else its file's date), the date of its
// camera's ".thm" side file when the camera left the clock unset, else now.
SYSTEMTIME PhotoDate(const std::wstring& path) {
  SYSTEMTIME date{};
  FILETIME stamp = KimInfoGetDateTimeCreatedW(path.c_str());
  ::FileTimeToSystemTime(&stamp, &date);
  if (date.wYear != 1979 || date.wMonth != 12 || date.wDay != 31) return date;
  for (const wchar_t* extension : {L".thm", L".THM"}) {
    const std::wstring side = ImportFolderOf(path) + ImportStemOf(ImportNameOf(path)) + extension;
    if (!PathExists(side)) continue;
    stamp = KimInfoGetDateTimeCreatedW(side.c_str());
    ::FileTimeToSystemTime(&stamp, &date);
    return date;
  }
  return LocalNow();
}

// The sound note a camera recorded for a photo: "IMG_0042.wav" beside it, else "SND_0042.wav".
std::wstring FindSoundNote(const std::wstring& photo, int nameCase) {
  const std::wstring folder = ImportFolderOf(photo), stem = ImportStemOf(ImportNameOf(photo));
  std::vector<std::wstring> candidates{stem + L".wav", stem + L".WAV"};
  const size_t underscore = stem.rfind(L'_');
  if (underscore != std::wstring::npos) {
    const std::wstring snd = ImportNameWithCase(L"SND" + stem.substr(underscore), nameCase);
    candidates.push_back(snd + ImportNameWithCase(L".wav", nameCase));
    candidates.push_back(L"SND" + stem.substr(underscore) + L".wav");
    candidates.push_back(L"SND" + stem.substr(underscore) + L".WAV");
  }
  for (const std::wstring& name : candidates) {
    if (PathExists(folder + name)) return folder + name;
  }
  return {};
}

// One walk over a folder in the order the directory gives its entries; the visitor answers
// false to stop (a cancel). Links are never entered and never taken as items.
bool ScanFolder(const std::wstring& folder, bool recursive, const std::function<bool(const std::wstring&)>& visit) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(Narrow(folder).c_str()), ::closedir);
  if (!dir) return true;  // a folder that cannot be read lists nothing
  const std::wstring base = folder.back() == L'/' ? folder : folder + L'/';
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::wstring path = base + kp::Utf8ToWide(name);
    struct stat info {};
    if (::lstat(Narrow(path).c_str(), &info) != 0 || S_ISLNK(info.st_mode)) continue;
    if (S_ISDIR(info.st_mode)) {
      if (recursive && !ScanFolder(path, recursive, visit)) return false;
      continue;
    }
    if (S_ISREG(info.st_mode) && IsImportable(path) && !visit(path)) return false;
  }
  return true;
}

// The list's convention: the text is the path, which its thumbnails are read from, and the
// file string the caption, the file name.
ExtListItem* NewFolderItem(const std::wstring& path, BOOL loadThumbnails) {
  ExtListItem* item = NewExtListItem(path.c_str());
  delete item->file;
  item->file = new CString(ImportNameOf(path).c_str());
  item->time = KimInfoGetDateTimeCreatedW(path.c_str());
  item->thumbnailWanted = loadThumbnails ? 1 : 0;
  return item;
}

std::wstring DoubleZeroList(const std::vector<std::wstring>& texts) {
  std::wstring list;
  for (const std::wstring& text : texts) list.append(text).push_back(L'\0');
  list.push_back(L'\0');
  return list;
}

}  // namespace

const wchar_t* const kImportPhotoMasks =
    L"*.jpg|*.jpe|*.jpeg|*.tif|*.avi|*.thm|*.raw|*.crw|*.cr2|*.orf|*.nef|*.mrw|*.pef|*.raf|*.arw|*.sr2|*.kdc|*.erf|"
    L"*.mef|*.3fr|*.srf|*.x3f|*.rw2|*.nrw|*.fff|*.rwl|*.mpo|*.srw";
const wchar_t* const kImportShortPhotoMasks = L"*.jpg|*.jpe|*.jpeg|*.tif|*.avi";

int CDiskDeviceEngine::ClassifySource(const wchar_t* text) {
  if (text == nullptr || *text == L'\0') return kNoSource;
  return *text == L'/' ? kFolderSource : kCameraSource;
}

int CDiskDeviceEngine::SetSource(const wchar_t* text) {
  kind_ = ClassifySource(text);
  if (kind_ == kFolderSource) folder_ = text;
  if (kind_ == kCameraSource) SafeWcsNCpy(camera_.name, text, MAX_PATH);
  return kind_;
}

int CDiskDeviceEngine::GetSource(wchar_t* buffer, size_t size) const {
  if (buffer == nullptr || size == 0) return kind_;
  const wchar_t* text = kind_ == kFolderSource ? folder_.c_str() : kind_ == kCameraSource ? camera_.name : L"";
  SafeWcsNCpy(buffer, text, size);
  return kind_;
}

BOOL CDiskDeviceEngine::FolderExists(const wchar_t* path) {
  struct stat info {};
  return path != nullptr && ::stat(Narrow(path).c_str(), &info) == 0;
}

BOOL CDiskDeviceEngine::SourceExists(const wchar_t* text) const {
  if (kind_ == kFolderSource) return FolderExists(text);
  if (kind_ == kCameraSource) return CWiaCamera::CameraExists(text);
  return FALSE;
}

BOOL CDiskDeviceEngine::ListCameras(std::vector<std::wstring>* names, std::vector<std::wstring>* ids) const {
  for (const DetectedCamera& camera : CWiaCamera::EnumerateCameras()) {
    if (names) names->push_back(camera.name);
    if (ids) ids->push_back(camera.port);
  }
  return TRUE;
}

int CDiskDeviceEngine::LoadList(HWND owner, CExtListCtrl* list, const wchar_t* source, BOOL loadThumbnails,
                                BOOL recursive) {
  if (list == nullptr) return kImportFailed;
  if (kind_ == kFolderSource) {
    if (source != nullptr && ClassifySource(source) == kFolderSource) folder_ = source;
    return LoadFolderList(owner, list, loadThumbnails, recursive);
  }
  if (kind_ == kCameraSource) {
    WaitCursor wait;
    return camera_.ListItems(owner, list, loadThumbnails, source && *source ? source : camera_.name);
  }
  return kImportFailed;
}

int CDiskDeviceEngine::LoadFolderList(HWND owner, CExtListCtrl* list, BOOL loadThumbnails, BOOL recursive) {
  if (folder_.empty()) return kImportFailed;
  // The first pass counts, so that the second can show how far it is.
  int count = 0;
  std::unique_ptr<CBrowseProgress> counting = OpenImportProgress(owner, kListingCaption, kCountingStatus, 0);
  const bool counted = ScanFolder(folder_, recursive, [&](const std::wstring&) {
    ++count;
    if (!counting) return true;
    counting->Step();
    return !counting->IsCancelled();
  });
  if (counting) counting->DestroyWindow();
  if (!counted) return kImportCancelled;
  std::unique_ptr<CBrowseProgress> listing = OpenImportProgress(owner, kListingCaption, kListingStatus, count);
  const bool listed = ScanFolder(folder_, recursive, [&](const std::wstring& path) {
    list->AddItem(NewFolderItem(path, loadThumbnails), FALSE, FALSE);
    if (!listing) return true;
    listing->StepWithTextW(ImportNameOf(path).c_str());
    return !listing->IsCancelled();
  });
  if (listing) listing->DestroyWindow();
  return listed ? kImportDone : kImportCancelled;
}

int CDiskDeviceEngine::Transfer(DiskDeviceTransfer* request) {
  if (request == nullptr) return kImportFailed;
  if (!request->authorOn) request->authorText = nullptr;
  if (!request->copyrightOn) request->copyrightText = nullptr;
  if (kind_ == kFolderSource) return TransferFolder(request);
  if (kind_ == kCameraSource) return camera_.TransferItems(request);
  return kImportFailed;
}

int CDiskDeviceEngine::TransferFolder(DiskDeviceTransfer* request) {
  if (request->source == nullptr || request->destination == nullptr || request->list == nullptr) return kImportFailed;
  ImportTransferLists lists;
  {
    WaitCursor wait;
    BuildTransferLists(request, &lists);
  }
  if (lists.sources.empty()) return kImportNothing;
  return CopyAndFinish(request, lists) ? kImportDone : kImportFailed;
}

void CDiskDeviceEngine::BuildTransferLists(DiskDeviceTransfer* request, ImportTransferLists* lists) const {
  const std::wstring destination = request->destination;
  SafeWcsNCpy(request->reportedFolder, destination.c_str(), MAX_PATH);
  bool firstDated = true;
  for (int i = 0; i < request->list->GetItemCount(); ++i) {
    if (!request->list->IsItemChecked(i)) continue;
    const std::wstring path = request->list->GetItemText(i);
    if (path.empty()) continue;
    const std::wstring name = ImportNameWithCase(ImportNameOf(path), request->nameCase);
    wchar_t folder[MAX_PATH] = {};
    SafeWcsNCpy(folder, destination.c_str(), MAX_PATH);
    if (request->subfolderByTransferDate || request->subfolderByPhotoDate) {
      const SYSTEMTIME date = request->subfolderByTransferDate ? LocalNow() : PhotoDate(path);
      // A folder that the date would make too long for a path is not cut short: the photo stays.
      if (!ExpandDateTokens(folder, date)) continue;
      if (request->subfolderByTransferDate) {
        SafeWcsNCpy(request->reportedFolder, folder, MAX_PATH);
      } else if (firstDated) {
        SafeWcsNCpy(request->reportedFolder, folder, MAX_PATH);
        firstDated = false;
      } else if (!ImportSameName(request->reportedFolder, folder)) {
        request->reportedFolder[0] = L'\0';
      }
    }
    if (!PathExists(path)) continue;
    std::wstring finalName;
    if (!AddTransferPair(path, name, folder, request->excludeExisting, lists, &finalName)) continue;
    const std::wstring note = FindSoundNote(path, request->nameCase);
    if (note.empty()) continue;
    std::wstring noteName;
    AddTransferPair(note, ImportStemOf(finalName) + L".wav", folder, request->excludeExisting, lists, &noteName);
  }
}

BOOL CDiskDeviceEngine::AddTransferPair(const std::wstring& source, const std::wstring& name,
                                        const std::wstring& folder, BOOL excludeExisting, ImportTransferLists* lists,
                                        std::wstring* finalName) const {
  std::wstring candidate = folder;
  if (!candidate.empty() && candidate.back() != L'/') candidate += L'/';
  candidate += name;
  for (size_t i = 0; i < lists->destinations.size(); ++i) {
    if (!ImportSameName(lists->destinations[i], candidate)) continue;
    candidate = MakeBatchUniqueName(candidate);
    i = static_cast<size_t>(-1);  // compare the new name from the first entry again
  }
  // A target too long for a path fails; it is never cut short.
  if (candidate.size() >= MAX_PATH) return FALSE;
  if (excludeExisting && PathExists(candidate)) return FALSE;
  lists->sources.push_back(source);
  lists->destinations.push_back(candidate);
  *finalName = ImportNameOf(candidate);
  return TRUE;
}

std::wstring CDiskDeviceEngine::MakeBatchUniqueName(const std::wstring& candidate) {
  const std::wstring folder = ImportFolderOf(candidate), name = ImportNameOf(candidate);
  const std::wstring stem = ImportStemOf(name), extension = ImportExtensionOf(name);
  const size_t open = stem.rfind(L'(');
  if (open != std::wstring::npos) {
    const std::wstring after = stem.substr(open + 1);
    const size_t close = after.rfind(L')');
    if (close != std::wstring::npos && close > 0) {
      const long number = std::wcstol(after.substr(0, close).c_str(), nullptr, 10);
      return folder + stem.substr(0, open + 1) + std::to_wstring(number + 1) + L")" + extension;
    }
  }
  return folder + stem + L" (1)" + extension;
}

BOOL CDiskDeviceEngine::CopyAndFinish(DiskDeviceTransfer* request, const ImportTransferLists& lists) const {
  const std::wstring sources = DoubleZeroList(lists.sources);
  const std::wstring destinations = DoubleZeroList(lists.destinations);
  const int operation = request->operation == 7 ? FileOperationMoveFiles : FileOperationCopyFiles;
  if (!RunFileOperationModal(request->owner, destinations.c_str(), sources.c_str(), operation, TRUE,
                             request->readOnly)) {
    return FALSE;  // nothing is done to the copies of a failed or cancelled transfer
  }
  WaitCursor wait;
  RunPostCopySteps(request->owner, lists.destinations, *request);
  return TRUE;
}
