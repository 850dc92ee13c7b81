// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/shell/shell_folder.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/object.h"
#include "platform/shell/namespace.h"
#include "platform/win/errors.h"
#include "platform/win/text.h"

namespace {

// Presents the desktop, the computer folder and file-system folders as one tree of folder objects,
// each owning an absolute item list. SHGetDesktopFolder starts from the desktop's list, and
// BindToObject joins a child's list to the folder's own to reach the next one; both finish in
// Make. EnumObjects picks one of two enumerators: Children walks a vector filled beforehand, while
// FolderEntries reads an open directory as the caller asks. Both hand out lists that the caller
// frees with ILFree.
template <typename Interface, const IID& kId>
using Object = kp::ComObject<Interface, kId>;

// Owns the lists it holds.
class Children final : public Object<IEnumIDList, IID_IEnumIDList> {
 public:
  explicit Children(std::vector<PITEMID_CHILD> lists) : lists_(std::move(lists)) {}
  ~Children() override {
    for (PITEMID_CHILD list : lists_) ILFree(list);
  }
  HRESULT Next(ULONG count, PITEMID_CHILD* children, ULONG* fetched) override {
    // The count may go unreported only when one item is asked for, since the result code then
    // tells whether it came.
    if (!children || (!fetched && count != 1)) return E_POINTER;
    ULONG done = 0;
    for (; done < count && next_ < lists_.size(); ++done, ++next_) {
      // The caller gets a copy, because the destructor frees the originals and Reset may hand them
      // out again.
      children[done] = ILClone(lists_[next_]);
      if (!children[done]) break;
    }
    if (fetched) *fetched = done;
    return done == count ? S_OK : S_FALSE;
  }
  HRESULT Skip(ULONG count) override {
    // Clamping to what is left keeps next_ within the vector: with 3 lists and next_ at 2, Skip(5)
    // moves to 3 and answers S_FALSE.
    const size_t left = lists_.size() - next_;
    next_ += std::min<size_t>(count, left);
    return count <= left ? S_OK : S_FALSE;
  }
  HRESULT Reset() override {
    next_ = 0;
    return S_OK;
  }

 private:
  std::vector<PITEMID_CHILD> lists_;
  size_t next_ = 0;
};

HRESULT FromErrno(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
      return HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
    case ENOMEM:
      return E_OUTOFMEMORY;
    default:
      // A folder deleted since it was bound (ENOENT) ends up here too.
      return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
  }
}

// The file-system folder of a list, or empty when it has none (the computer folder).
std::wstring FolderPath(PCIDLIST_ABSOLUTE list) {
  // A path too long for the buffer also comes back empty, which both callers turn into "path not
  // found".
  WCHAR path[MAX_PATH];
  return SHGetPathFromIDListW(list, path) ? std::wstring(path) : std::wstring();
}

bool IsDirectory(const std::wstring& path) {
  struct stat info {};
  // stat follows symbolic links, so a link to a directory counts as one. An empty path fails and
  // gives false.
  return ::stat(kp::WideToUtf8(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The entries of an open file-system folder, read as they are asked for.
class FolderEntries final : public Object<IEnumIDList, IID_IEnumIDList> {
 public:
  // The folder name must not be empty, as back() is read; the object takes over dir and closes it.
  // The root stays "/" instead of becoming "//", while "/photos" becomes "/photos/" so names can
  // be appended.
  FolderEntries(std::string folder, DIR* dir, DWORD flags)
      : base_(folder.back() == '/' ? folder : folder + "/"), dir_(dir), flags_(flags) {}
  ~FolderEntries() override { ::closedir(dir_); }
  HRESULT Next(ULONG count, PITEMID_CHILD* children, ULONG* fetched) override {
    if (!children || (!fetched && count != 1)) return E_POINTER;
    ULONG done = 0;
    while (done < count) {
      PITEMID_CHILD child = ReadChild();
      if (!child) break;
      children[done++] = child;
    }
    if (fetched) *fetched = done;
    return done == count ? S_OK : S_FALSE;
  }
  HRESULT Skip(ULONG count) override {
    for (ULONG i = 0; i < count; ++i) {
      // Skipped entries go through the same filter as returned ones, so hidden or unwanted names
      // do not use up the count.
      PITEMID_CHILD child = ReadChild();
      if (!child) return S_FALSE;
      ILFree(child);
    }
    return S_OK;
  }
  HRESULT Reset() override {
    ::rewinddir(dir_);
    return S_OK;
  }

 private:
  // The next entry the flags ask for as a one-item list, or null at the end.
  PITEMID_CHILD ReadChild() {
    while (const dirent* entry = ::readdir(dir_)) {
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      if (name[0] == '.' && !(flags_ & SHCONTF_INCLUDEHIDDEN)) continue;
      struct stat info {};
      // An entry that stat cannot follow, such as a dangling link, is treated as a non-folder.
      const bool isFolder = ::stat((base_ + name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
      if (!(flags_ & (isFolder ? SHCONTF_FOLDERS : SHCONTF_NONFOLDERS))) continue;
      PIDLIST_ABSOLUTE full = ILCreateFromPathW(kp::Utf8ToWide(base_ + name).c_str());
      // Only the last item is kept, since children are relative to their folder; it is copied
      // because ILFindLastID points into the full list. An entry with no list is passed over, as
      // null would mean the end.
      PITEMID_CHILD child = full ? ILClone(ILFindLastID(full)) : nullptr;
      ILFree(full);
      if (child) return child;
    }
    return nullptr;
  }

  std::string base_;
  DIR* dir_;
  DWORD flags_;
};

class ShellFolder final : public Object<IShellFolder, IID_IShellFolder> {
 public:
  explicit ShellFolder(PIDLIST_ABSOLUTE list) : list_(list) {}
  ~ShellFolder() override { ILFree(list_); }

  HRESULT EnumObjects(HWND, DWORD flags, IEnumIDList** children) override {
    if (!children) return E_INVALIDARG;
    *children = nullptr;
    IEnumIDList* made = nullptr;
    // The desktop has to be caught before FolderPath is tried: its list is empty, yet it does have
    // a path, and reading that directory would leave out the computer folder.
    if (ILIsEmpty(list_) || kp::shell::IsComputerFolder(list_)) {
      // The desktop's and the computer folder's children are absolute lists below them.
      std::vector<PITEMID_CHILD> lists;
      for (PIDLIST_ABSOLUTE child : kp::shell::ShellChildren(list_, flags & SHCONTF_FOLDERS,
                                                              flags & SHCONTF_NONFOLDERS)) {
        // ILFindChild points into child, so the relative part must be cloned before child is
        // freed.
        PITEMID_CHILD relative = ILClone(ILFindChild(list_, child));
        ILFree(child);
        if (relative) lists.push_back(relative);
      }
      // The vector is copied, not moved, so the pointers are still here to be freed if the object
      // cannot be made.
      made = new (std::nothrow) Children(lists);
      if (!made) {
        for (PITEMID_CHILD list : lists) ILFree(list);
      }
    } else {
      // A folder of the file system is opened now and read as its entries are asked for.
      const std::wstring path = FolderPath(list_);
      if (path.empty()) return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
      const std::string folder = kp::WideToUtf8(path);
      DIR* dir = ::opendir(folder.c_str());
      if (!dir) return FromErrno(errno);
      made = new (std::nothrow) FolderEntries(folder, dir, flags);
      if (!made) ::closedir(dir);
    }
    if (!made) return E_OUTOFMEMORY;
    made->AddRef();
    *children = made;
    return S_OK;
  }

  HRESULT BindToObject(PCUIDLIST_RELATIVE child, IUnknown*, REFIID iid, void** object) override {
    if (!object) return E_INVALIDARG;
    *object = nullptr;
    if (!child) return E_INVALIDARG;
    // The interface is checked before the target, so a wrong one answers E_NOINTERFACE even for a
    // child that is a file.
    if (!IsEqualIID(iid, IID_IShellFolder)) return E_NOINTERFACE;
    PIDLIST_ABSOLUTE combined = ILCombine(list_, child);
    if (!combined) return E_OUTOFMEMORY;
    // The computer folder is asked about first because it has no path and would fail the directory
    // test.
    const bool folder = kp::shell::IsComputerFolder(combined) || IsDirectory(FolderPath(combined));
    if (!folder) {
      ILFree(combined);
      return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
    }
    return Make(combined, reinterpret_cast<IShellFolder**>(object));
  }

  // The folder of a list it takes over (freed when the folder cannot be made).
  static HRESULT Make(PIDLIST_ABSOLUTE list, IShellFolder** out) {
    auto* made = new (std::nothrow) ShellFolder(list);
    if (!made) {
      ILFree(list);
      return E_OUTOFMEMORY;
    }
    made->AddRef();
    *out = made;
    return S_OK;
  }

 private:
  PIDLIST_ABSOLUTE list_;
};

}  // namespace

HRESULT SHGetDesktopFolder(IShellFolder** folder) {
  if (!folder) return E_INVALIDARG;
  *folder = nullptr;
  PIDLIST_ABSOLUTE desktop = nullptr;
  // Make takes over the list, so nothing is left to free here.
  if (FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &desktop))) return E_OUTOFMEMORY;
  return ShellFolder::Make(desktop, folder);
}
