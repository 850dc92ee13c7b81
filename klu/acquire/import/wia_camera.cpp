// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/acquire/import/wia_camera.h"

#include <fcntl.h>
#include <gphoto2/gphoto2.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <cwchar>
#include <cwctype>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "kba/kim_loading.h"
#include "klu/acquire/import/camera_item_name.h"
#include "klu/acquire/import/disk_device_engine.h"
#include "klu/acquire/import/import_names.h"
#include "klu/acquire/import/camera_progress.h"
#include "klu/acquire/import/post_copy_steps.h"
#include "klu/controls/lists/ext_list_ctrl.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/path_helpers.h"
#include "klu/utils/text_helpers.h"
#include "klu/wizards/date_tokens.h"
#include "platform/win/clock.h"
#include "platform/win/library_functions.h"
#include "platform/win/text.h"

namespace {

constexpr UINT kTransferCaption = 30249;

// libgphoto2, loaded when the first camera is looked for: a start that looks for none maps
// neither it nor its port library and drivers. Without them no camera is ever found.
#define KLU_GPHOTO2_FUNCTIONS(X) \
  X(gp_abilities_list_detect) X(gp_abilities_list_free) X(gp_abilities_list_get_abilities) \
  X(gp_abilities_list_load) X(gp_abilities_list_lookup_model) X(gp_abilities_list_new) X(gp_camera_exit) \
  X(gp_camera_file_delete) X(gp_camera_file_get) X(gp_camera_file_get_info) X(gp_camera_folder_list_files) \
  X(gp_camera_folder_list_folders) X(gp_camera_init) X(gp_camera_new) X(gp_camera_set_abilities) \
  X(gp_camera_set_port_info) X(gp_camera_unref) X(gp_context_new) X(gp_context_unref) \
  X(gp_file_get_data_and_size) X(gp_file_new) X(gp_file_new_from_fd) X(gp_file_unref) X(gp_list_count) \
  X(gp_list_free) X(gp_list_get_name) X(gp_list_get_value) X(gp_list_new) X(gp_port_info_list_free) \
  X(gp_port_info_list_get_info) X(gp_port_info_list_load) X(gp_port_info_list_lookup_path) \
  X(gp_port_info_list_new)
struct Gphoto2Functions {
  KLU_GPHOTO2_FUNCTIONS(KP_FUNCTION_SLOT)
};
KP_FUNCTION_TABLE(Gphoto2Functions, Gphoto2, KLU_GPHOTO2_FUNCTIONS, L"" KLU_GPHOTO2_FILE, L"" KLU_GPHOTO2_PORT_FILE)

// The library's functions where a camera library was loaded (every camera comes from one).
const Gphoto2Functions& Gp() { return *Gphoto2(); }

std::mutex addedLock;
std::vector<DetectedCamera>& AddedCameras() {
  static std::vector<DetectedCamera> cameras;
  return cameras;
}

// One context and the two lists every camera call needs: the drivers and the ports.
class CameraLibrary {
 public:
  CameraLibrary() {
    if (Gphoto2() == nullptr) return;
    context_ = Gp().gp_context_new();
    Gp().gp_abilities_list_new(&abilities_);
    Gp().gp_port_info_list_new(&ports_);
    loaded_ = Gp().gp_abilities_list_load(abilities_, context_) >= GP_OK && Gp().gp_port_info_list_load(ports_) >= GP_OK;
  }
  ~CameraLibrary() {
    if (context_ == nullptr) return;
    Gp().gp_port_info_list_free(ports_);
    Gp().gp_abilities_list_free(abilities_);
    Gp().gp_context_unref(context_);
  }
  CameraLibrary(const CameraLibrary&) = delete;
  CameraLibrary& operator=(const CameraLibrary&) = delete;

  bool Loaded() const { return loaded_; }
  GPContext* Context() const { return context_; }

  std::vector<DetectedCamera> Detect() const {
    std::vector<DetectedCamera> found;
    if (!loaded_) return found;
    CameraList* list = nullptr;
    Gp().gp_list_new(&list);
    if (Gp().gp_abilities_list_detect(abilities_, ports_, list, context_) >= GP_OK) {
      for (int i = 0; i < Gp().gp_list_count(list); ++i) {
        const char* name = nullptr;
        const char* port = nullptr;
        Gp().gp_list_get_name(list, i, &name);
        Gp().gp_list_get_value(list, i, &port);
        if (name && port) found.push_back({kp::Utf8ToWide(name), kp::Utf8ToWide(port)});
      }
    }
    Gp().gp_list_free(list);
    return found;
  }

  // A camera of that driver on that port, initialised; null when it does not answer.
  Camera* Open(const DetectedCamera& wanted) const {
    if (!loaded_) return nullptr;
    const int model = Gp().gp_abilities_list_lookup_model(abilities_, kp::WideToUtf8(wanted.name).c_str());
    const int port = Gp().gp_port_info_list_lookup_path(ports_, kp::WideToUtf8(wanted.port).c_str());
    if (model < 0 || port < 0) return nullptr;
    CameraAbilities abilities;
    GPPortInfo info;
    if (Gp().gp_abilities_list_get_abilities(abilities_, model, &abilities) < GP_OK) return nullptr;
    if (Gp().gp_port_info_list_get_info(ports_, port, &info) < GP_OK) return nullptr;
    Camera* camera = nullptr;
    if (Gp().gp_camera_new(&camera) < GP_OK) return nullptr;
    if (Gp().gp_camera_set_abilities(camera, abilities) < GP_OK || Gp().gp_camera_set_port_info(camera, info) < GP_OK ||
        Gp().gp_camera_init(camera, context_) < GP_OK) {
      Gp().gp_camera_unref(camera);
      return nullptr;
    }
    return camera;
  }

 private:
  GPContext* context_ = nullptr;
  CameraAbilitiesList* abilities_ = nullptr;
  GPPortInfoList* ports_ = nullptr;
  bool loaded_ = false;
};

struct CameraCloser {
  GPContext* context;
  void operator()(Camera* camera) const {
    Gp().gp_camera_exit(camera, context);
    Gp().gp_camera_unref(camera);
  }
};
using OpenCamera = std::unique_ptr<Camera, CameraCloser>;

std::vector<DetectedCamera> AllCameras(const CameraLibrary& library) {
  std::vector<DetectedCamera> cameras = library.Detect();
  std::lock_guard<std::mutex> hold(addedLock);
  cameras.insert(cameras.end(), AddedCameras().begin(), AddedCameras().end());
  return cameras;
}

// The first connected camera of that name that answers.
OpenCamera OpenNamedCamera(const CameraLibrary& library, const wchar_t* name) {
  for (const DetectedCamera& camera : AllCameras(library)) {
    if (name == nullptr || ::wcscasecmp(camera.name.c_str(), name) != 0) continue;
    if (Camera* opened = library.Open(camera)) return OpenCamera(opened, CameraCloser{library.Context()});
  }
  return OpenCamera(nullptr, CameraCloser{library.Context()});
}

std::vector<std::string> ListNames(Camera* camera, GPContext* context, const std::string& folder, bool folders) {
  std::vector<std::string> names;
  CameraList* list = nullptr;
  Gp().gp_list_new(&list);
  const int result = folders ? Gp().gp_camera_folder_list_folders(camera, folder.c_str(), list, context)
                             : Gp().gp_camera_folder_list_files(camera, folder.c_str(), list, context);
  if (result >= GP_OK) {
    for (int i = 0; i < Gp().gp_list_count(list); ++i) {
      const char* name = nullptr;
      if (Gp().gp_list_get_name(list, i, &name) >= GP_OK && name) names.emplace_back(name);
    }
  }
  Gp().gp_list_free(list);
  return names;
}

std::string Child(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// Visits the file items depth first in the camera's order: the files of a folder, then its
// folders. The visitor answers false to end the walk.
using ItemVisitor = std::function<bool(const std::string& folder, const std::string& name)>;
bool WalkFolder(Camera* camera, GPContext* context, const std::string& folder, const ItemVisitor& visit) {
  for (const std::string& name : ListNames(camera, context, folder, false)) {
    if (!visit(folder, name)) return false;
  }
  for (const std::string& name : ListNames(camera, context, folder, true)) {
    if (!WalkFolder(camera, context, Child(folder, name), visit)) return false;
  }
  return true;
}

FILETIME FileTimeOfUnixTime(time_t time) {
  const uint64_t ticks = (static_cast<uint64_t>(time) + 11644473600ULL) * 10000000ULL;
  return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

time_t ItemTime(Camera* camera, GPContext* context, const std::string& folder, const std::string& name) {
  CameraFileInfo info{};
  if (Gp().gp_camera_file_get_info(camera, folder.c_str(), name.c_str(), &info, context) < GP_OK) return 0;
  return (info.file.fields & GP_FILE_INFO_MTIME) ? info.file.mtime : 0;
}

bool IsSoundNote(const std::wstring& name) { return ::wcscasecmp(ImportExtensionOf(name).c_str(), L".wav") == 0; }

// The photo a camera's sound note belongs to: "SND_0042" belongs to "IMG_0042".
std::wstring PhotoStemOfSoundNote(const std::wstring& name) {
  std::wstring stem = ImportStemOf(name);
  const wchar_t photo[] = {L'I', L'M', L'G'}, sound[] = {L'S', L'N', L'D'};
  for (size_t i = 0; i < 3 && i < stem.size(); ++i) {
    if (std::towupper(stem[i]) == sound[i]) stem[i] = photo[i];
  }
  return stem;
}

// The listed photo whose name has that stem, searched from the last item backwards; -1 when none.
int FindPhotoByName(const CExtListCtrl* list, const std::wstring& stem) {
  for (int i = list->GetItemCount() - 1; i >= 0; --i) {
    if (::wcscasecmp(ImportStemOf(list->GetItemText(i)).c_str(), stem.c_str()) == 0) return i;
  }
  return -1;
}

// The list item made of the camera's file item with that number in the walk; -1 when none is.
int FindListedItem(const CExtListCtrl* list, int number) {
  for (int i = 0; i < list->GetItemCount(); ++i) {
    if (list->GetItem(i)->icon == number) return i;
  }
  return -1;
}

// The camera's preview of the item as an image, through a file of its own that is removed at once.
HIMAGE LoadPreview(Camera* camera, GPContext* context, const std::string& folder, const std::string& name) {
  CameraFile* file = nullptr;
  if (Gp().gp_file_new(&file) < GP_OK) return 0;
  HIMAGE image = 0;
  const char* data = nullptr;
  unsigned long size = 0;
  if (Gp().gp_camera_file_get(camera, folder.c_str(), name.c_str(), GP_FILE_TYPE_PREVIEW, file, context) >= GP_OK &&
      Gp().gp_file_get_data_and_size(file, &data, &size) >= GP_OK && size > 0) {
    const char* temp = std::getenv("TMPDIR");
    std::string path = std::string(temp && *temp ? temp : "/tmp") + "/kelvo-camera-preview-XXXXXX";
    const int fd = ::mkstemp(path.data());
    if (fd >= 0) {
      const bool written = ::write(fd, data, size) == static_cast<ssize_t>(size);
      ::close(fd);
      if (written) image = KIMLoadImageW(nullptr, kp::Utf8ToWide(path).c_str(), nullptr, 0, 0);
      ::unlink(path.c_str());
    }
  }
  Gp().gp_file_unref(file);
  return image;
}

SYSTEMTIME LocalCalendar(time_t time) {
  struct tm local {};
  ::localtime_r(&time, &local);
  SYSTEMTIME date{};
  date.wYear = static_cast<WORD>(local.tm_year + 1900);
  date.wMonth = static_cast<WORD>(local.tm_mon + 1);
  date.wDay = static_cast<WORD>(local.tm_mday);
  date.wHour = static_cast<WORD>(local.tm_hour);
  date.wMinute = static_cast<WORD>(local.tm_min);
  date.wSecond = static_cast<WORD>(local.tm_sec);
  return date;
}

// Writes the camera's file under a hidden name in the folder and links it under the target
// name only when whole, so that a failed or cancelled transfer leaves no partial target. The
// name actually taken (a later free one when another file took it meanwhile) is returned.
std::wstring WriteItem(Camera* camera, GPContext* context, const std::string& folder, const std::string& name,
                       const std::wstring& target, time_t time) {
  const std::wstring targetFolder = target.substr(0, target.rfind(L'/') + 1);
  std::string temp = kp::WideToUtf8(targetFolder) + ".kelvo-import-XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return {};
  CameraFile* file = nullptr;
  bool written = false;
  const int handed = ::dup(fd);  // the camera file closes the descriptor it is given
  if (handed >= 0 && Gp().gp_file_new_from_fd(&file, handed) >= GP_OK) {
    written = Gp().gp_camera_file_get(camera, folder.c_str(), name.c_str(), GP_FILE_TYPE_NORMAL, file, context) >= GP_OK;
    Gp().gp_file_unref(file);
  } else if (handed >= 0) {
    ::close(handed);
  }
  // A write error that only the close reports fails the item too.
  written = ::close(fd) == 0 && written;
  std::wstring taken = target;
  while (written) {
    if (time != 0) {
      const struct timespec times[2] = {{time, 0}, {time, 0}};
      ::utimensat(AT_FDCWD, temp.c_str(), times, 0);
    }
    if (::link(temp.c_str(), kp::WideToUtf8(taken).c_str()) == 0) break;
    wchar_t unique[MAX_PATH] = {};
    if (errno != EEXIST || !MakeUniqueFileName(taken.c_str(), FALSE, unique, MAX_PATH, FALSE)) written = false;
    taken = unique;
  }
  ::unlink(temp.c_str());
  return written ? taken : std::wstring();
}

// Takes every write right away and leaves the other rights as they are.
void MakeReadOnly(const std::wstring& path) {
  const std::string narrow = kp::WideToUtf8(path);
  struct stat info {};
  if (::stat(narrow.c_str(), &info) == 0) ::chmod(narrow.c_str(), info.st_mode & 07555);
}

}  // namespace

std::vector<DetectedCamera> CWiaCamera::EnumerateCameras() {
  CameraLibrary library;
  return AllCameras(library);
}

void CWiaCamera::AddCamera(const std::wstring& cameraName, const std::wstring& port) {
  std::lock_guard<std::mutex> hold(addedLock);
  std::vector<DetectedCamera>& cameras = AddedCameras();
  for (DetectedCamera& camera : cameras) {
    if (::wcscasecmp(camera.name.c_str(), cameraName.c_str()) != 0) continue;
    camera.port = port;
    return;
  }
  cameras.push_back({cameraName, port});
}

BOOL CWiaCamera::CameraExists(const wchar_t* cameraName) {
  if (cameraName == nullptr) return FALSE;
  for (const DetectedCamera& camera : EnumerateCameras()) {
    if (::wcscasecmp(camera.name.c_str(), cameraName) == 0) return TRUE;
  }
  return FALSE;
}

int CWiaCamera::ListItems(HWND owner, CExtListCtrl* list, BOOL loadThumbnails, const wchar_t* cameraName) {
  (void)owner;
  CameraLibrary library;
  OpenCamera camera = OpenNamedCamera(library, cameraName);
  if (!camera || list == nullptr) return 0;  // no camera of that name: the list stays empty
  GPContext* context = library.Context();
  int index = 0;
  WalkFolder(camera.get(), context, "/", [&](const std::string& folder, const std::string& item) {
    const int number = index++;
    const std::wstring fileName = ReduceCameraItemName(item);
    if (fileName.empty() || IsSoundNote(fileName)) return true;
    ExtListItem* entry = NewExtListItem(fileName.c_str());
    entry->icon = number;
    entry->time = FileTimeOfUnixTime(ItemTime(camera.get(), context, folder, item));
    // The camera's preview is the thumbnail; the name is no path to read one from.
    if (loadThumbnails) entry->thumbnail = LoadPreview(camera.get(), context, folder, item);
    entry->thumbnailWanted = entry->thumbnail != 0;
    list->AddItem(entry, FALSE, FALSE);
    return true;
  });
  return 0;
}

int CWiaCamera::TransferItems(DiskDeviceTransfer* request) {
  if (request == nullptr || request->list == nullptr || request->destination == nullptr) return kImportFailed;
  CameraLibrary library;
  if (!library.Loaded()) return kImportFailed;
  OpenCamera camera = OpenNamedCamera(library, name);
  if (!camera) return kImportNothing;
  GPContext* context = library.Context();
  CExtListCtrl* list = request->list;
  const bool dated = request->subfolderByTransferDate || request->subfolderByPhotoDate;
  const bool move = request->operation == 7;

  std::optional<CProgressDlg> progress;
  if (request->owner) {
    progress.emplace(request->owner);
    progress->SetTitle(LoadText(kTransferCaption).c_str());
    progress->SetRange(list->GetCheckedCount());
  }

  int index = 0, transferred = 0;
  bool failed = false, foldersDiffer = false;
  std::wstring commonFolder;
  WalkFolder(camera.get(), context, "/", [&](const std::string& folder, const std::string& item) {
    const int number = index++;
    std::wstring fileName = ReduceCameraItemName(item);
    if (fileName.empty()) return true;
    time_t time = ItemTime(camera.get(), context, folder, item);
    // A sound note travels with its photo, named after it, whether the photo is ticked or not.
    int photo = -1;
    if (IsSoundNote(fileName)) {
      photo = FindPhotoByName(list, PhotoStemOfSoundNote(fileName));
      if (photo >= 0) {
        fileName = ImportStemOf(list->GetItemText(photo)) + ImportExtensionOf(fileName);
        const FILETIME photoTime = list->GetItem(photo)->time;
        const uint64_t ticks = (static_cast<uint64_t>(photoTime.dwHighDateTime) << 32) | photoTime.dwLowDateTime;
        time = ticks == 0 ? 0 : static_cast<time_t>(ticks / 10000000ULL - 11644473600ULL);
      }
    }
    wchar_t target[MAX_PATH] = {};
    SafeWcsNCpy(target, request->destination, MAX_PATH);
    if (dated) {
      SYSTEMTIME date{};
      if (request->subfolderByTransferDate || time == 0) {
        ::GetLocalTime(&date);
      } else {
        date = LocalCalendar(time);
        if (date.wYear == 1979 && date.wMonth == 12 && date.wDay == 31) ::GetLocalTime(&date);
      }
      if (!ExpandDateTokens(target, date)) return true;  // too long for a path: never cut short
    }
    std::wstring targetFolder = target;
    if (!targetFolder.empty() && targetFolder.back() != L'/') targetFolder += L'/';
    // Every file item counts for the common folder, ticked or not.
    if (commonFolder.empty() && !foldersDiffer) {
      commonFolder = targetFolder;
    } else if (::wcscasecmp(commonFolder.c_str(), targetFolder.c_str()) != 0) {
      foldersDiffer = true;
    }
    const std::wstring wanted = targetFolder + ImportNameWithCase(fileName, request->nameCase);
    if (wanted.size() >= MAX_PATH) return true;
    const bool existed = ::access(kp::WideToUtf8(wanted).c_str(), F_OK) == 0;
    const int listed = FindListedItem(list, number);
    const bool ticked = listed >= 0 && list->IsItemChecked(listed);
    if ((request->excludeExisting && existed) || !(photo >= 0 || ticked)) return true;
    if (photo < 0 && progress) progress->Step(fileName.c_str());
    if (!CreateFolderPath(targetFolder.c_str(), FALSE, FALSE)) {
      failed = true;
      return false;
    }
    const std::wstring written = WriteItem(camera.get(), context, folder, item, wanted, time);
    if (written.empty()) {
      failed = true;  // a failed write ends the walk; the files written before it stay
      return false;
    }
    ++transferred;
    if (photo < 0) {
      RunPostCopySteps(nullptr, {written}, *request);
      if (request->readOnly) MakeReadOnly(written);
    }
    if (move) Gp().gp_camera_file_delete(camera.get(), folder.c_str(), item.c_str(), context);
    return !(progress && progress->IsCancelled());
  });
  progress.reset();

  if (foldersDiffer) {
    const std::wstring destination = request->destination;
    SafeWcsNCpy(request->reportedFolder, destination.substr(0, destination.find(L'{')).c_str(), MAX_PATH);
  } else {
    SafeWcsNCpy(request->reportedFolder, commonFolder.c_str(), MAX_PATH);
  }
  if (transferred == 0) return failed ? kImportFailed : kImportNothing;
  return kImportDone;
}
