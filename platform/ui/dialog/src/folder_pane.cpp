// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/dialog/src/folder_pane.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <memory>

#include "platform/gdi/bitmap.h"
#include "platform/shell/special_folders.h"
#include "platform/shell/string_compare.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/image_list.h"
#include "platform/ui/list_view.h"
#include "platform/ui/listbox.h"
#include "platform/ui/static_control.h"
#include "platform/ui/user.h"
#include "platform/win/format.h"
#include "platform/win/text.h"
#include "platform/win/volumes.h"

namespace kp::ui {

namespace {

// Reads folders from disk into sorted entries and shows them in a dialog's list view. Open
// resolves a path, refuses one outside root_, lists it with ListFolder and, if that works,
// replaces folder_ and entries_ before Fill writes one row per entry. A row's index is also the
// entry's index in entries_; Selected, Select, FillDetails and Activate depend on that. Attach
// comes first, because it stores the dialog and list handles, and OnSize does nothing until
// KeepLayout has recorded the controls. Clicks and keys arrive through OnCommand and
// OnDialogMessage, and those that change folder end in Open.
constexpr int kIconSize = 16;
constexpr int kFolderIcon = 0;
constexpr int kFileIcon = 1;

// A name whose bytes change on the round trip through wide text cannot be rebuilt from what is
// shown. ListFolder keeps the answer in the entry's named flag, and Activate refuses to open such
// an entry.
bool IsUtf8Name(const std::string& native) { return WideToUtf8(Utf8ToWide(native)) == native; }

// Works one character at a time by the C locale's rules, so the length stays the same and a letter
// whose lower case needs several characters is not expanded.
std::wstring Lower(std::wstring_view text) {
  std::wstring lower(text);
  for (wchar_t& ch : lower) ch = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(ch)));
  return lower;
}

// Expects both texts in lower case already. With "abxbc" against "a*bc", the star first takes
// nothing and "b" matches, then "x" fails against "c"; the star is widened over "b" and then "x",
// after which "bc" matches to the end.
bool MatchesLower(std::wstring_view name, std::wstring_view pattern) {
  // Iterative wildcard match: the last "*" is where a mismatch goes back to.
  size_t n = 0, p = 0, star = std::wstring_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == L'?' || pattern[p] == name[n])) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == L'*') {
      star = p++;
      resume = n;
    } else if (star != std::wstring_view::npos) {
      // Lets the last star take one more character and tries the rest of the pattern again from
      // there. Going back to an earlier star is not needed, since the later one can take up
      // whatever the earlier one would have.
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == L'*') ++p;
  // The name is used up here, so anything left in the pattern besides trailing stars means no
  // match: "ab" fails against "ab?".
  return p == pattern.size();
}

// An entry with its name in lower case, the key its patterns are matched against.
struct KeyedEntry {
  // Made once per entry, so testing it against several patterns needs no further conversion.
  std::wstring key;
  FolderEntry entry;
};

// Folders first, then names as people count ("IMG_2" before "IMG_10"), without case; the
// bytes decide between names that compare equal.
bool EntryBefore(const KeyedEntry& a, const KeyedEntry& b) {
  // When just one of the two is a folder, a comes first exactly if it is that one.
  if (a.entry.folder != b.entry.folder) return a.entry.folder;
  const int order = StrCmpLogicalW(a.entry.name.c_str(), b.entry.name.c_str());
  // Without the tie-break, names such as "A" and "a" could change places between listings, because
  // std::sort does not keep the order of equal elements.
  return order != 0 ? order < 0 : a.entry.native < b.entry.native;
}

std::string Native(const std::wstring& path) { return WideToUtf8(path); }

// stat follows links, so a link to a folder counts as one; a path that is missing or cannot be
// reached counts as none.
bool IsFolder(const std::wstring& path) {
  struct stat info {};
  return ::stat(Native(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// An unset, empty or relative HOME falls back to "/", so callers can put names below the result
// and still have an absolute path.
std::wstring HomeFolder() {
  const char* home = std::getenv("HOME");
  return home && *home == '/' ? Utf8ToWide(home) : std::wstring(L"/");
}

// The mounted volumes a user keeps files on: folders mounted below the places where disks,
// cards and shares are mounted.
std::vector<Place> MountedVolumes() {
  std::vector<Place> volumes;
  for (const kp::MountedVolume& volume : kp::CurrentMountedVolumes()) {
    std::wstring root = volume.root;
    // Without the trailing slash NameOf finds the last name for the label, and equal mount points
    // compare equal below. The root "/" is left whole.
    if (root.size() > 1 && root.back() == L'/') root.pop_back();
    const bool user_place = std::ranges::any_of(kp::kMediaMountFolders,
                                                [&](std::wstring_view media) { return root.starts_with(media); });
    if (!user_place || !IsFolder(root)) continue;
    // When something is mounted over an earlier mount, the same path turns up twice; the earlier
    // place is dropped, so each path is listed once, at the position of its last mount.
    volumes.erase(std::remove_if(volumes.begin(), volumes.end(), [&](const Place& p) { return p.path == root; }),
                  volumes.end());
    volumes.push_back({NameOf(root), root});
  }
  return volumes;
}

std::wstring SizeText(const FolderEntry& entry) {
  if (entry.folder) return {};
  if (entry.size < 1024) return std::to_wstring(entry.size) + L" bytes";
  // Rounds up, so a file never shows less than it holds: 1024 bytes give 1 KB, and 1025 give (1025
  // + 1023) / 1024 = 2 KB.
  return std::to_wstring((entry.size + 1023) / 1024) + L" KB";
}

std::wstring TypeText(const FolderEntry& entry) {
  if (entry.folder) return L"Folder";
  const size_t dot = entry.name.rfind(L'.');
  // No dot, a leading dot alone (".profile") or a dot at the end ("notes.") gives no extension.
  // Otherwise the last dot counts, so "a.tar.gz" becomes "GZ File".
  if (dot == std::wstring::npos || dot == 0 || dot + 1 == entry.name.size()) return L"File";
  std::wstring extension = entry.name.substr(dot + 1);
  for (wchar_t& ch : extension) ch = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(ch)));
  return extension + L" File";
}

std::wstring DateText(std::time_t time) {
  std::tm local{};
  // Local time, written into the caller's own struct rather than the C library's shared one. A
  // time that cannot be converted leaves the cell empty.
  if (!localtime_r(&time, &local)) return {};
  char text[32] = {};
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return Utf8ToWide(text);
}

// A 16x16 icon in 32-bit colour with alpha: a folder (a tab over a body) or a page.
HBITMAP MakeIcon(bool folder) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = kIconSize;
  // A negative height stores the rows from the top down, so row y starts at y * kIconSize and the
  // shapes below can be read as drawn.
  info.bmiHeader.biHeight = -kIconSize;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap || !bits) return bitmap;
  auto* pixels = static_cast<DWORD*>(bits);
  for (int y = 0; y < kIconSize; ++y) {
    for (int x = 0; x < kIconSize; ++x) {
      DWORD pixel = 0;  // clear
      if (folder) {
        // The tab covers rows 2 and 3 of columns 1 to 6, and the body joins it at row 4. Pixel
        // values carry alpha in the high byte: 0xFF is opaque, and the 0 set above is transparent.
        const bool tab = y >= 2 && y < 4 && x >= 1 && x < 7;
        const bool body = y >= 4 && y < 14 && x >= 1 && x < 15;
        const bool edge = body && (y == 4 || y == 13 || x == 1 || x == 14);
        if (tab || edge) pixel = 0xFFB08020;
        else if (body) pixel = 0xFFF0C850;
      } else {
        const bool page = y >= 1 && y < 15 && x >= 3 && x < 13;
        const bool edge = page && (y == 1 || y == 14 || x == 3 || x == 12);
        if (edge) pixel = 0xFF707880;
        else if (page) pixel = (y > 3 && y < 12 && y % 2 == 0 && x > 4 && x < 11) ? 0xFFA0A8B0 : 0xFFFFFFFF;
      }
      pixels[y * kIconSize + x] = pixel;
    }
  }
  return bitmap;
}

HIMAGELIST MakeIcons() {
  HIMAGELIST icons = ImageList_Create(kIconSize, kIconSize, ILC_COLOR32, 2, 0);
  // The order sets the image indexes: the folder is added first and becomes kFolderIcon (0), the
  // page kFileIcon (1).
  for (bool folder : {true, false}) {
    HBITMAP icon = MakeIcon(folder);
    ImageList_Add(icons, icon, nullptr);
    // The image list keeps its own copy of the pixels, so the bitmap is freed here.
    DeleteObject(icon);
  }
  return icons;
}

void SetItemText(HWND list, int item, int column, const std::wstring& text) {
  LVITEMW cell{};
  // This message takes the row from its WPARAM and reads just the column and text from the struct,
  // so no mask is set. The cast is needed because the same struct also serves for receiving text;
  // here the text is only read.
  cell.iSubItem = column;
  cell.pszText = const_cast<wchar_t*>(text.c_str());
  SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&cell));
}

std::wstring ErrorText(int error) { return Utf8ToWide(std::strerror(error)); }

}  // namespace

// For single tests. ListFolder calls MatchesLower directly, with patterns it has lowered once for
// the whole folder.
bool MatchesPattern(std::wstring_view name, std::wstring_view pattern) {
  return MatchesLower(Lower(name), Lower(pattern));
}

std::vector<std::wstring> SplitPatterns(std::wstring_view list) {
  std::vector<std::wstring> patterns;
  size_t start = 0;
  // The last part ends at the list's size, which puts start one past it and stops the loop.
  // "*.png; *.jpg;" gives "*.png" and "*.jpg"; the empty part after the last ";" is dropped.
  while (start <= list.size()) {
    const size_t end = std::min(list.find(L';', start), list.size());
    std::wstring_view pattern = list.substr(start, end - start);
    while (!pattern.empty() && pattern.front() == L' ') pattern.remove_prefix(1);
    while (!pattern.empty() && pattern.back() == L' ') pattern.remove_suffix(1);
    if (!pattern.empty()) patterns.emplace_back(pattern);
    start = end + 1;
  }
  return patterns;
}

int ListFolder(const std::string& folder, bool files, bool hidden, const std::vector<std::wstring>& patterns,
               std::vector<FolderEntry>& entries) {
  // Cleared before the folder is opened, so an error returns no entries. Open passes a local
  // vector for this reason, to keep the shown ones.
  entries.clear();
  const std::unique_ptr<DIR, int (*)(DIR*)> directory(::opendir(folder.c_str()), ::closedir);
  if (!directory) return errno;
  std::vector<std::wstring> lower_patterns;
  for (const std::wstring& pattern : patterns) lower_patterns.push_back(Lower(pattern));
  std::vector<KeyedEntry> keyed;
  while (const dirent* found = ::readdir(directory.get())) {
    // Copied, because the next readdir may overwrite the buffer the name lies in.
    const std::string native = found->d_name;
    // "." and ".." are left out even when hidden names are wanted; the Up button serves for the
    // parent.
    if (native == "." || native == ".." || (!hidden && native.front() == '.')) continue;
    KeyedEntry item;
    FolderEntry& entry = item.entry;
    entry.native = native;
    entry.name = Utf8ToWide(native);
    entry.named = IsUtf8Name(native);
    // A link tells of its target; a broken link of itself.
    struct stat info {};
    // Looking names up relative to the open directory needs no joined path and uses the raw bytes,
    // so names that are not UTF-8 work too. The descriptor belongs to the directory stream and
    // must not be closed here.
    const int at = ::dirfd(directory.get());
    if (::fstatat(at, native.c_str(), &info, 0) != 0 && ::fstatat(at, native.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      // Both lookups fail when, for example, the file was deleted after readdir returned it; the
      // entry is skipped and the listing goes on.
      continue;
    }
    entry.folder = S_ISDIR(info.st_mode);
    item.key = Lower(entry.name);
    // Folders skip the pattern test, so a filter such as "*.png" still lets the user move through
    // them.
    if (!entry.folder) {
      if (!files) continue;
      const bool matches = lower_patterns.empty() ||
                           std::any_of(lower_patterns.begin(), lower_patterns.end(),
                                       [&](const std::wstring& pattern) { return MatchesLower(item.key, pattern); });
      if (!matches) continue;
    }
    entry.size = info.st_size;
    entry.modified = info.st_mtime;
    keyed.push_back(std::move(item));
  }
  std::sort(keyed.begin(), keyed.end(), EntryBefore);
  entries.reserve(keyed.size());
  for (KeyedEntry& item : keyed) entries.push_back(std::move(item.entry));
  return 0;
}

// Works on the text alone, without asking the file system, so ".." after a link goes to the folder
// holding the link, not to the parent of its target. With folder "/home/u", "../x//y/." becomes
// "/home/x/y"; empty text gives the folder itself.
std::wstring ResolveTypedPath(const std::wstring& folder, std::wstring_view typed) {
  std::wstring path;
  if (typed == L"~" || typed.starts_with(L"~/")) {
    // Typing "~/x" makes a double slash here, which the split below removes. A name such as "~x"
    // is not expanded and counts as relative.
    path = HomeFolder() + L"/" + std::wstring(typed.substr(1));
  } else if (typed.starts_with(L"/")) {
    path = typed;
  } else {
    path = folder + L"/" + std::wstring(typed);
  }
  std::vector<std::wstring> parts;
  size_t start = 0;
  while (start <= path.size()) {
    const size_t end = std::min(path.find(L'/', start), path.size());
    const std::wstring part = path.substr(start, end - start);
    if (part == L"..") {
      // At the root there is nothing left to remove, so "/../a" becomes "/a".
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != L".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::wstring normal;
  for (const std::wstring& part : parts) normal += L"/" + part;
  return normal.empty() ? L"/" : normal;
}

// Gives "/a" for "/a/b", "/" for "/a", and nothing for a name without a slash.
std::wstring FolderOf(const std::wstring& path) {
  const size_t slash = path.rfind(L'/');
  if (slash == std::wstring::npos) return {};
  return slash == 0 ? L"/" : path.substr(0, slash);
}

std::wstring NameOf(const std::wstring& path) {
  const size_t slash = path.rfind(L'/');
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// Avoids a double slash below the root. An empty name just adds the slash, which Open uses to
// build a prefix.
std::wstring JoinPath(const std::wstring& folder, const std::wstring& name) {
  return folder.ends_with(L'/') ? folder + name : folder + L"/" + name;
}

std::vector<Place> Places() {
  std::vector<Place> places{{L"Home", HomeFolder()}};
  for (const kp::shell::UserFolder& folder : kp::shell::ExistingUserFolders()) places.push_back({folder.name, folder.path});
  places.push_back({L"File System", L"/"});
  const std::vector<Place> volumes = MountedVolumes();
  places.insert(places.end(), volumes.begin(), volumes.end());
  return places;
}

FolderPane::~FolderPane() {
  if (icons_) ImageList_Destroy(icons_);
}

// Meant to be called once per pane: a second call would add the columns and places again and lose
// the handle of the first image list.
void FolderPane::Attach(HWND dialog) {
  dialog_ = dialog;
  list_ = GetDlgItem(dialog, kFileListId);
  // The first value is a mask, so the other extended styles stay as they are.
  SendMessageW(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  icons_ = MakeIcons();
  SendMessageW(list_, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(icons_));
  const struct {
    const wchar_t* caption;
    int width;
    int format;
  } columns[] = {{L"Name", 160, LVCFMT_LEFT}, {L"Size", 70, LVCFMT_RIGHT}, {L"Type", 70, LVCFMT_LEFT},
                 {L"Modified", 110, LVCFMT_LEFT}};
  // The column's position here is the subitem number FillDetails writes to: 1 for size, 2 for
  // type, 3 for date.
  for (int i = 0; i < static_cast<int>(std::size(columns)); ++i) {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    column.pszText = const_cast<wchar_t*>(columns[i].caption);
    column.cx = columns[i].width;
    column.fmt = columns[i].format;
    SendMessageW(list_, LVM_INSERTCOLUMNW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
  }
  // The list box shows the places in this order, unsorted, because OnCommand uses the chosen row
  // as an index into places_.
  places_ = Places();
  const HWND places = GetDlgItem(dialog, kPlacesId);
  for (const Place& place : places_) SendMessageW(places, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(place.label.c_str()));
}

bool FolderPane::Open(const std::wstring& folder) {
  // A relative path counts from the folder shown, or from "/" before the first one is open.
  const std::wstring normal = ResolveTypedPath(folder_.empty() ? L"/" : folder_, folder);
  // The slash JoinPath adds keeps "/a/bc" from passing as lying below "/a/b". Paths are compared
  // as text, so root_ must have the form ResolveTypedPath returns: with "/a/b/" as root, "/a/b"
  // itself would be refused.
  if (!root_.empty() && normal != root_ && !normal.starts_with(JoinPath(root_, L""))) {
    ShowWarning(dialog_, L"\"" + normal + L"\" lies outside \"" + root_ + L"\".", MB_OK);
    return false;
  }
  // Listed into a local vector, so a folder that cannot be read leaves the entries and rows shown
  // as they are.
  std::vector<FolderEntry> entries;
  const int error = ListFolder(Native(normal), files_, hidden_, patterns_, entries);
  if (error != 0) {
    ShowError(normal, error);
    return false;
  }
  folder_ = normal;
  entries_ = std::move(entries);
  SetDlgItemTextW(dialog_, kFolderFieldId, folder_.c_str());
  EnableWindow(GetDlgItem(dialog_, kFolderUpId), folder_ != L"/" && folder_ != root_);
  Fill();
  // Called last, so the callback finds the new folder, entries and rows in place.
  if (on_folder) on_folder();
  return true;
}

void FolderPane::Refresh() {
  if (ListFolder(Native(folder_), files_, hidden_, patterns_, entries_) == 0) Fill();
}

void FolderPane::SetPatterns(std::vector<std::wstring> patterns) {
  patterns_ = std::move(patterns);
  // Before the first Open there is no folder to list; the patterns are stored and used then.
  if (!folder_.empty()) Refresh();
}

// Builds the rows anew, so the selection goes with the old ones; a caller that wants it back uses
// Select.
void FolderPane::Fill() {
  SendMessageW(list_, LVM_DELETEALLITEMS, 0, 0);
  for (int i = 0; i < static_cast<int>(entries_.size()); ++i) {
    const FolderEntry& entry = entries_[static_cast<size_t>(i)];
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    item.iItem = i;
    item.pszText = const_cast<wchar_t*>(entry.name.c_str());
    item.iImage = entry.folder ? kFolderIcon : kFileIcon;
    item.lParam = i;
    SendMessageW(list_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  // The new rows hold names alone, so the other columns count as unwritten, and are filled at once
  // if the details view is showing.
  details_filled_ = false;
  if ((GetWindowLongW(list_, GWL_STYLE) & LVS_TYPEMASK) == LVS_REPORT) FillDetails();
}

// The size, type and date columns, written when the details view is first shown.
void FolderPane::FillDetails() {
  if (details_filled_) return;
  details_filled_ = true;
  for (int i = 0; i < static_cast<int>(entries_.size()); ++i) {
    const FolderEntry& entry = entries_[static_cast<size_t>(i)];
    SetItemText(list_, i, 1, SizeText(entry));
    SetItemText(list_, i, 2, TypeText(entry));
    SetItemText(list_, i, 3, DateText(entry.modified));
  }
}

std::vector<int> FolderPane::Selected() const {
  std::vector<int> selected;
  // The search starts after the row given, so -1 starts before the first row; each row found is
  // where the next search starts, and a negative answer ends the loop.
  for (int item = -1; (item = static_cast<int>(SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(item),
                                                            LVNI_SELECTED))) >= 0;) {
    if (item < static_cast<int>(entries_.size())) selected.push_back(item);
  }
  return selected;
}

void FolderPane::Select(const std::wstring& name) {
  LVITEMW none{};
  none.stateMask = LVIS_SELECTED;
  // Row -1 stands for all rows. The state is zero and the mask names the selected bit, so that bit
  // alone is cleared.
  SendMessageW(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
  for (int i = 0; i < static_cast<int>(entries_.size()); ++i) {
    // Compares exactly, with case, unlike the pattern match.
    if (entries_[static_cast<size_t>(i)].name != name) continue;
    LVITEMW state{};
    // Takes the focus along with the selection, so arrow keys and Enter go on from this row.
    state.state = state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&state));
    SendMessageW(list_, LVM_ENSUREVISIBLE, static_cast<WPARAM>(i), FALSE);
    return;
  }
}

bool FolderPane::FolderFieldTyped() const {
  const HWND field = GetDlgItem(dialog_, kFolderFieldId);
  wchar_t typed[4096] = {};
  GetWindowTextW(field, typed, static_cast<int>(std::size(typed)));
  // Focus alone is enough, even with the text unchanged, so a caller can treat Enter in the field
  // as meant for the field.
  return GetFocus() == field || folder_ != typed;
}
bool FolderPane::ListHasFocus() const { return GetFocus() == list_; }

void FolderPane::OpenTypedFolder() {
  wchar_t typed[4096] = {};
  GetDlgItemTextW(dialog_, kFolderFieldId, typed, static_cast<int>(std::size(typed)));
  // A folder that cannot be shown leaves the field showing where the pane is.
  if (*typed && !Open(typed)) SetDlgItemTextW(dialog_, kFolderFieldId, folder_.c_str());
}

void FolderPane::KeepLayout() {
  RECT client{};
  GetClientRect(dialog_, &client);
  made_ = {client.right, client.bottom};
  RECT window{};
  GetWindowRect(dialog_, &window);
  // Kept apart from the client size because the smallest tracking size in OnMinMaxInfo includes
  // the frame and caption.
  made_window_ = {window.right - window.left, window.bottom - window.top};
  layout_.clear();
  for (HWND child = GetWindow(dialog_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    RECT rect{};
    GetWindowRect(child, &rect);
    // GetWindowRect answers in screen coordinates, while SetWindowPos wants them relative to the
    // parent's client area. Both corners are converted in one call, as two points.
    MapWindowPoints(nullptr, dialog_, reinterpret_cast<POINT*>(&rect), 2);
    layout_.push_back({child, rect});
  }
}

void FolderPane::OnSize() {
  if (layout_.empty()) return;
  RECT client{};
  GetClientRect(dialog_, &client);
  // Growth is counted from the size as made, not from the last size, so repeated changes do not
  // add up. Made at 400 by 300 and now 500 by 340, dx is 100 and dy 40: the list becomes 100 wider
  // and 40 taller, and an OK button below it moves by both.
  const int dx = std::max(0, static_cast<int>(client.right - made_.cx));
  const int dy = std::max(0, static_cast<int>(client.bottom - made_.cy));
  RECT list{};
  // The list's own rectangle is needed first, because it decides which controls count as below it.
  for (const Placed& placed : layout_) {
    if (placed.control == list_) list = placed.rect;
  }
  for (const Placed& placed : layout_) {
    RECT rect = placed.rect;
    const int id = GetDlgCtrlID(placed.control);
    const bool below = rect.top >= list.bottom;
    const bool right = id == IDOK || id == IDCANCEL || id == kFolderUpId || id == kListViewId || id == kDetailsViewId;
    if (placed.control == list_) {
      rect.right += dx;
      rect.bottom += dy;
    } else if (id == kPlacesId) {
      rect.bottom += dy;
    } else if (right) {
      // Buttons above the list, such as Up, move right only; those below follow the bottom edge as
      // well.
      OffsetRect(&rect, dx, below ? dy : 0);
    } else if (id == kFolderFieldId || id == kBrowseTitleId || id == kBrowseStatusId ||
               (below && (id == kFileNameId || id == kFileTypeId))) {
      rect.right += dx;
      if (below) OffsetRect(&rect, 0, dy);
    } else if (below) {
      OffsetRect(&rect, 0, dy);
    }
    // Leaving the z-order alone matters, since the Tab key goes through the controls in that
    // order.
    SetWindowPos(placed.control, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  InvalidateRect(dialog_, nullptr, TRUE);
}

void FolderPane::OnMinMaxInfo(MINMAXINFO& info) const {
  // Windows asks for the limits while the dialog is still being created; until the layout is kept,
  // the defaults stand.
  if (layout_.empty()) return;
  info.ptMinTrackSize = {made_window_.cx, made_window_.cy};
}

bool FolderPane::OnCommand(int id, int code) {
  switch (id) {
    case kFolderUpId:
      // The limits are tested again although the button is disabled there, because Backspace in
      // the list comes this way without the button.
      if (code == BN_CLICKED && folder_ != L"/" && folder_ != root_) Open(FolderOf(folder_));
      return true;
    case kListViewId:
    case kDetailsViewId:
      if (code == BN_CLICKED) {
        const LONG style = GetWindowLongW(list_, GWL_STYLE) & ~static_cast<LONG>(LVS_TYPEMASK);
        // Written before the switch, so the columns have their text when they appear.
        if (id == kDetailsViewId) FillDetails();
        SetWindowLongW(list_, GWL_STYLE, style | static_cast<LONG>(id == kListViewId ? LVS_LIST : LVS_REPORT));
        InvalidateRect(list_, nullptr, TRUE);
      }
      return true;
    case kPlacesId:
      if (code == LBN_SELCHANGE) {
        // With no row selected the answer is -1, which becomes a huge unsigned index and fails the
        // test below.
        const auto index = static_cast<size_t>(SendDlgItemMessageW(dialog_, kPlacesId, LB_GETCURSEL, 0, 0));
        if (index < places_.size()) Open(places_[index].path);
      }
      return true;
    case kFolderFieldId:
      // Edits are claimed without acting on them; the text is read later, by FolderFieldTyped and
      // OpenTypedFolder.
      return true;
    default:
      return false;
  }
}

bool FolderPane::OnDialogMessage(UINT message, LPARAM lParam) {
  switch (message) {
    case WM_NOTIFY:
      return OnNotify(*reinterpret_cast<const NMHDR*>(lParam));
    case WM_SIZE:
      OnSize();
      return true;
    case WM_GETMINMAXINFO:
      OnMinMaxInfo(*reinterpret_cast<MINMAXINFO*>(lParam));
      return true;
    default:
      return false;
  }
}

bool FolderPane::OnNotify(const NMHDR& header) {
  if (header.hwndFrom != list_) return false;
  if (header.code == LVN_ITEMCHANGED) {
    const auto& change = reinterpret_cast<const NMLISTVIEW&>(header);
    // The exclusive or picks out changes of the selected bit, so a row that just gains or loses
    // the focus does not call on_selection.
    if ((change.uChanged & LVIF_STATE) && ((change.uNewState ^ change.uOldState) & LVIS_SELECTED) && on_selection) {
      on_selection();
    }
  } else if (header.code == NM_DBLCLK) {
    const int item = reinterpret_cast<const NMITEMACTIVATE&>(header).iItem;
    // A double click on the empty part of the list comes with item -1.
    if (item >= 0) Activate(item);
  } else if (header.code == LVN_KEYDOWN && reinterpret_cast<const NMLVKEYDOWN&>(header).wVKey == VK_BACK) {
    OnCommand(kFolderUpId, BN_CLICKED);
  } else if (header.code == NM_RETURN) {
    const int item = static_cast<int>(SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
    if (item >= 0) Activate(item);
  }
  return true;
}

void FolderPane::Activate(int index) {
  if (index < 0 || index >= static_cast<int>(entries_.size())) return;
  const FolderEntry& entry = entries_[static_cast<size_t>(index)];
  // The shown name would turn into other bytes and so name another file or none. EILSEQ picks the
  // message about UTF-8 in ShowError.
  if (!entry.named) {
    ShowError(JoinPath(folder_, entry.name), EILSEQ);
  } else if (entry.folder) {
    // The path is a new string, made before Open replaces folder_ and entries_. The entry
    // reference must not be used after this call, as its vector may be gone.
    Open(JoinPath(folder_, entry.name));
  } else if (on_file_activated) {
    on_file_activated(index);
  }
}

void FolderPane::ShowError(const std::wstring& folder, int error) const {
  const std::wstring text = error == EILSEQ ? L"The name of \"" + folder + L"\" is not valid UTF-8, so it cannot be opened."
                                            : L"\"" + folder + L"\" cannot be opened: " + ErrorText(error) + L".";
  ShowWarning(dialog_, text, MB_OK);
}

int ShowWarning(HWND dialog, const std::wstring& text, UINT buttons) {
  wchar_t caption[128] = {};
  GetWindowTextW(dialog, caption, static_cast<int>(std::size(caption)));
  return MessageBoxW(dialog, text.c_str(), caption, buttons | MB_ICONWARNING);
}

// Places the buttons from the right edge inwards and gives the folder field what remains. For
// width 300, right is 294, Details starts at 260, List at 234 and Up at 212; the field is 166 wide
// from 42, ending 4 units before Up.
void AddFolderPaneItems(DialogSpec& spec, SHORT top, SHORT width, SHORT height, bool multiple) {
  const SHORT right = static_cast<SHORT>(width - 6);
  const SHORT details = static_cast<SHORT>(right - 34);
  const SHORT list = static_cast<SHORT>(details - 26);
  const SHORT up = static_cast<SHORT>(list - 22);
  // The label must stay right before the field, because its mnemonic moves the focus to the next
  // control that can take it.
  spec.items.push_back(DialogItem(L"Static", L"Look &in:", static_cast<DWORD>(-1), SS_LEFT, 6, static_cast<SHORT>(top + 2), 34, 9));
  spec.items.push_back(DialogItem(L"Edit", L"", kFolderFieldId, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 42, top,
                                  static_cast<SHORT>(up - 46), 12));
  spec.items.push_back(DialogItem(L"Button", L"&Up", kFolderUpId, BS_PUSHBUTTON | WS_TABSTOP, up, top, 20, 12));
  spec.items.push_back(DialogItem(L"Button", L"&List", kListViewId, BS_PUSHBUTTON | WS_TABSTOP, list, top, 24, 12));
  spec.items.push_back(DialogItem(L"Button", L"&Details", kDetailsViewId, BS_PUSHBUTTON | WS_TABSTOP, details, top, 34, 12));
  const SHORT body = static_cast<SHORT>(top + 16);
  spec.items.push_back(DialogItem(L"ListBox", L"", kPlacesId,
                                  LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_BORDER | WS_VSCROLL | WS_TABSTOP, 6, body, 70,
                                  height));
  // Starts in the list view, so the details columns are not written until they are asked for.
  spec.items.push_back(DialogItem(WC_LISTVIEWW, L"", kFileListId,
                                  LVS_LIST | LVS_SHOWSELALWAYS | (multiple ? 0 : LVS_SINGLESEL) | WS_BORDER | WS_TABSTOP,
                                  80, body, static_cast<SHORT>(right - 80), height));
}

}  // namespace kp::ui
