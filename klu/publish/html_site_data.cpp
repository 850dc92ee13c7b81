// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/html_site_data.h"

#include <sys/stat.h>

#include <functional>
#include <cstdlib>
#include <new>
#include <optional>
#include <set>

#include "kba/album.h"
#include "kba/folder_items.h"
#include "kba/media_util.h"
#include "klu/browser/safe_file_names.h"
#include "klu/browser/web/bad_name_dialogs.h"
#include "klu/shell/files/folder_identity.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/ini_registry.h"
#include "platform/com/unknown.h"
#include "platform/win/files.h"
#include "platform/win/text.h"

namespace {

constexpr wchar_t kSection[] = L"HtmlSite";
constexpr wchar_t kReservedPrefix[] = L"_!_";
constexpr UINT kNeverConfiguredText = 30728;
constexpr int32_t kPictureImage = 1;

// Names of the generated pages' folders and other folders the site keeps for itself.
bool IsReserved(const std::wstring& name) { return name.compare(0, 3, kReservedPrefix) == 0; }

std::wstring FileNameOf(const std::wstring& path) {
  const std::wstring inner = WithoutTrailingSlash(path);
  return inner.substr(inner.find_last_of(L'/') + 1);
}

// The real path of what the path leads to, links resolved; empty when it cannot be told.
std::string RealPathOf(const std::wstring& path) {
  char* real = ::realpath(kp::WideToUtf8(path).c_str(), nullptr);
  if (real == nullptr) return "";
  std::string resolved = real;
  std::free(real);
  return resolved;
}

bool IsLink(const std::wstring& path) {
  struct stat info {};
  return ::lstat(kp::WideToUtf8(WithoutTrailingSlash(path)).c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// The outer path is the inner one or one of its folders.
bool Holds(const std::string& outer, const std::string& inner) {
  if (inner.compare(0, outer.size(), outer) != 0) return false;
  return inner.size() == outer.size() || outer == "/" || inner[outer.size()] == '/';
}

// The folders a walk over a site has entered, as the file system knows them.
class SiteWalk {
 public:
  // The walk over the site at the root begins in the folder given.
  SiteWalk(const std::wstring& root, const std::wstring& start) : root_(RealPathOf(root)) {
    if (const std::optional<FolderIdentity> identity = FolderIdentityOf(start)) entered_.insert(*identity);
  }

  // True when the walk goes into the sub-folder: a folder not entered before that is not a
  // link leading into the site or to a folder holding it.
  bool Enter(const std::wstring& folder) {
    if (IsLink(folder)) {
      const std::string target = RealPathOf(folder);
      if (target.empty() || Holds(root_, target) || Holds(target, root_)) return false;
    }
    const std::optional<FolderIdentity> identity = FolderIdentityOf(folder);
    return identity && entered_.insert(*identity).second;
  }

 private:
  std::string root_;
  std::set<FolderIdentity> entered_;
};

void BuildTree(SiteWalk& walk, const std::wstring& root, const std::wstring& relative, SGallery& gallery) {
  gallery.selected = 0;
  gallery.relativePath = relative;
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW((root + relative + L"*.*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = found.cFileName;
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || name == L"." || name == L".." || IsReserved(name)) {
      continue;
    }
    const std::wstring subRelative = relative + name + L'/';
    if (!walk.Enter(root + subRelative)) continue;
    auto sub = std::make_unique<SGallery>();
    BuildTree(walk, root, subRelative, *sub);
    gallery.subGalleries.push_back(std::move(sub));
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
}

// True for a web-safe name, else when the user goes on with it.
bool AcceptName(CWnd* bar, const std::wstring& name, bool folder) {
  wchar_t safe[MAX_PATH] = {};
  if (MakeSafeFileName(name.c_str(), safe, MAX_PATH)) return true;
  CHtmlSiteBadNameDlg2 question(bar);
  question.m_bFolder = folder ? 1 : 0;
  question.m_strName = name.c_str();
  return question.DoModal() == IDYES;
}

// A picture or a sub-folder that goes into the site.
struct SiteItem {
  bool folder = false;
  std::wstring path;
  std::wstring name;
};

// False for an item that does not go into the site: one that does not answer its flags, is
// neither a folder nor a picture, or whose name is reserved.
bool ReadSiteItem(IKdaFolder* folder, KDAITEM node, SiteItem& out) {
  kp::ComPtr<IKdaItem> item;
  uint32_t flags = 0;
  int32_t kind = 0;
  wchar_t path[MAX_PATH] = {};
  if (FAILED(folder->GetItem(node, item.Put(), 0)) || !item || FAILED(item->TestFlags(KDA_ITEM_ANSWERS_FLAGS, &flags)) ||
      !(flags & KDA_ITEM_ANSWERS_FLAGS) || FAILED(item->GetKind(&kind)) || FAILED(item->GetFilePath(path, MAX_PATH))) {
    return false;
  }
  out.folder = kind == KDA_KIND_FOLDER;
  out.path = path;
  out.name = FileNameOf(path);
  if (IsReserved(out.name)) return false;
  int32_t imageType = 0;
  return out.folder ||
         (SUCCEEDED(item->GetImageInfo(&imageType, nullptr, nullptr, nullptr, nullptr)) && imageType == kPictureImage);
}

// Visits the folder's items in its order while the visit answers true; a listing that cannot
// be read has nothing to visit.
void ForEachItem(IKdaFolder* folder, const std::function<bool(KDAITEM)>& visit) {
  kp::ComPtr<IKdaFolderEnum> listed;
  if (FAILED(folder->EnumItems(KDA_LIST_ITEMS, TRUE, listed.Put())) || !listed) return;
  KDAITEM node = nullptr;
  while (listed->Next(&node) == S_OK && node != nullptr) {
    if (!visit(node)) return;
  }
}

class PublishCollection {
 public:
  PublishCollection(CWnd* bar, std::wstring root, const std::wstring& start,
                    std::vector<SHtmlPublishSitePublishItem>& items)
      : bar_(bar), root_(std::move(root)), items_(items), walk_(root_, root_ + start) {}

  bool Collect(IKdaFolder* folder, const std::wstring& relative, int rootFlag) {
    const size_t index = items_.size();
    items_.push_back({});
    items_[index].root = rootFlag;
    items_[index].relativePath = relative;
    const std::wstring gallery = root_ + relative;
    wchar_t own[16] = {};
    KdaAlbumGetAttrW(WithoutTrailingSlash(gallery).c_str(), kSection, L"LocalConfig", L"false", own, 16);
    items_[index].ownSettingsFile = AlbumDataFileOf(gallery);
    items_[index].effectiveSettingsFile = ::lstrcmpiW(own, L"true") == 0 ? items_[index].ownSettingsFile : AlbumDataFileOf(root_);
    wchar_t version[32] = {};
    IniGetString(kSection, L"ConfigVer", L"0", version, 32, items_[index].effectiveSettingsFile.c_str(), CP_UTF8);
    if (std::wcstol(version, nullptr, 10) <= 0) {
      AppMessageBoxId(bar_ != nullptr ? bar_->GetSafeHwnd() : nullptr, kNeverConfiguredText, MB_OK, -1);
      return false;
    }
    items_[index].outputFolder = SiteOutputFolder(root_) + relative;
    KdaUtilCreateDirectoryRecursiveW(nullptr, items_[index].outputFolder.c_str(), FALSE, FALSE);

    bool complete = true;
    ForEachItem(folder, [&](KDAITEM node) { return complete = CollectItem(folder, node, index); });
    return complete;
  }

 private:
  // Adds one item of the gallery at the index; false when publishing is to stop.
  bool CollectItem(IKdaFolder* folder, KDAITEM node, size_t index) {
    SiteItem item;
    if (!ReadSiteItem(folder, node, item)) return true;
    if (item.folder) return CollectGallery(folder, node, item.name, index);
    if (!AcceptName(bar_, item.name, false)) return false;
    items_[index].items.push_back(item.path);
    return true;
  }

  bool CollectGallery(IKdaFolder* folder, KDAITEM node, const std::wstring& name, size_t index) {
    kp::ComPtr<IKdaFolder> sub;
    if (FAILED(folder->BindItemToObject(node, IID_IKdaFolder, sub.PutVoid(), TRUE)) || !sub) return true;
    const std::wstring relative = items_[index].relativePath + name + L'/';
    if (!walk_.Enter(root_ + relative)) return true;
    if (!AcceptName(bar_, name, true)) return false;
    items_[index].items.push_back(name);
    ListFolderNow(sub.Get());
    return Collect(sub.Get(), relative, 0);
  }

  CWnd* bar_;
  std::wstring root_;
  std::vector<SHtmlPublishSitePublishItem>& items_;
  SiteWalk walk_;
};

}  // namespace

std::wstring WithoutTrailingSlash(std::wstring folder) {
  if (folder.size() > 1 && folder.back() == L'/') folder.pop_back();
  return folder;
}

std::wstring AlbumDataFileOf(const std::wstring& folder) {
  wchar_t name[MAX_PATH] = {};
  if (!KdaAlbumGetIniNameW(WithoutTrailingSlash(folder).c_str(), name, MAX_PATH)) return L"";
  return name;
}

std::wstring SiteOutputFolder(const std::wstring& root) { return root + kReservedPrefix + L"Output/"; }

BOOL BuildGalleryTree(const wchar_t* root, const wchar_t* relativePath, SGallery& gallery) {
  if (root == nullptr || relativePath == nullptr) return FALSE;
  try {
    SiteWalk walk(root, root + std::wstring(relativePath));
    BuildTree(walk, root, relativePath, gallery);
    return TRUE;
  } catch (const std::bad_alloc&) {
    FreeGalleryTree(gallery);
    return FALSE;
  }
}

void FreeGalleryTree(SGallery& gallery) {
  for (const std::unique_ptr<SGallery>& sub : gallery.subGalleries) FreeGalleryTree(*sub);
  gallery.subGalleries.clear();
}

std::vector<std::wstring> SiteItemPaths(IKdaFolder* folder) {
  std::vector<std::wstring> paths;
  if (folder == nullptr) return paths;
  ForEachItem(folder, [&](KDAITEM node) {
    SiteItem item;
    if (ReadSiteItem(folder, node, item)) paths.push_back(item.path);
    return true;
  });
  return paths;
}

void ListFolderNow(IKdaFolder* folder) {
  folder->Refresh();
  folder->CheckForEvents();
}

int CollectPublishItems(CWnd* bar, IKdaFolder* folder, const wchar_t* root, const wchar_t* relativePath,
                        std::vector<SHtmlPublishSitePublishItem>& items, int rootFlag) {
  if (folder == nullptr || root == nullptr || relativePath == nullptr) return 0;
  PublishCollection collection(bar, root, relativePath, items);
  return collection.Collect(folder, relativePath, rootFlag) ? 1 : 0;
}
