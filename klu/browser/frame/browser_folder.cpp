// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/frame/browser_folder.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "kba/album.h"
#include "kba/archive.h"
#include "kba/folder_api.h"
#include "kba/media_util.h"
#include "kba/folder_events.h"
#include "kba/folder_search.h"
#include "kba/media_events.h"
#include "kba/removable_media.h"
#include "klu/browser/frame/selection_flags.h"
#include "platform/win/clock.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
namespace sf = selection_flags;

// Item flags that ask the folder for an item with its name and file path.
constexpr uint32_t kItemFlags = 5;
// The kind of item a location makes of itself for its display name.
constexpr int32_t kOwnItemKind = 5;
// The sort mode a folder takes when it rejects the remembered one.
constexpr int kDefaultSortOrder = 2;

// Gives an empty string when the folder cannot produce the item, because the buffer starts zeroed.
// NamedAs and FindItemByName then simply see a name that does not match.
std::wstring ItemName(IKdaFolder* folder, KDAITEM node) {
  kp::ComPtr<IKdaItem> item;
  wchar_t name[MAX_PATH] = {};
  if (SUCCEEDED(folder->GetItem(node, item.Put(), kItemFlags))) item->GetDisplayName(name, MAX_PATH);
  return name;
}

// The part after the last backslash or slash.
std::wstring LastComponent(const std::wstring& name) {
  // For /pics/a.jpg the cut is 5 and the result a.jpg; a name that ends in a separator gives an
  // empty string.
  const size_t cut = name.find_last_of(L"\\/");
  return cut == std::wstring::npos ? name : name.substr(cut + 1);
}

// Whether the item's name, cut to its last component, is `wanted`, ignoring case.
bool NamedAs(IKdaFolder* folder, KDAITEM node, const std::wstring& wanted) {
  return kp::EqualsNoCase(LastComponent(ItemName(folder, node)), wanted);
}

}  // namespace

// The folder goes first: CloseFolder ends its subscription to notify_, and only then is the
// callback object itself closed.
CBrowserFolder::~CBrowserFolder() {
  CloseFolder();
  if (notify_ != nullptr) KdaNotifyClose(notify_);
}

BOOL CBrowserFolder::Attach(tagKdaContext* context) {
  context_ = context;
  if (notify_ != nullptr) KdaNotifyClose(notify_);
  // The callback gets this object as a raw pointer, so notify_ must be closed before the object
  // goes away, as the destructor does.
  notify_ = KdaNotifyCreateFromCallback(context, &CBrowserFolder::OnNotify, this);
  return notify_ != nullptr;
}

// ---- Binding ----

BOOL CBrowserFolder::OpenPath(uint32_t flags, IKluPath* location, const wchar_t* focusName) {
  if (location == nullptr || context_ == nullptr) return FALSE;
  // The owner can add open flags to any navigation that comes through here; a direct call of
  // OpenFolder does not get them.
  flags |= owner_->NavigatorOpenFlags();
  kp::ComPtr<IKluPath> filtered;
  filtered.Attach(owner_->FilterBarLocation(location, flags));
  IKluPath* bound = filtered ? filtered.Get() : location;
  kp::ComPtr<IKdaFolder> folder;
  if (FAILED(bound->BindToObject(context_, IID_IKdaFolder, folder.PutVoid())) || !folder) return FALSE;
  // Only the folder object comes from the filtered location. The plain one is passed on, so that
  // path_, the history and the test for an already open location do not depend on the filter bar.
  // Detach hands the folder over to OpenFolder.
  return OpenFolder(location, folder.Detach(), focusName, flags);
}

BOOL CBrowserFolder::OpenPathText(uint32_t flags, const wchar_t* path, const wchar_t* focusName) {
  kp::ComPtr<IKluPath> location;
  if (path == nullptr || *path == L'\0' || FAILED(KluCreateShellPathFromPath(path, location.Put()))) return FALSE;
  return OpenPath(flags, location.Get(), focusName);
}

// Takes over the folder handle in every outcome: it is either kept in folder_ until CloseFolder or
// closed here on the way out, so a caller must not close it again. All tests that can refuse the
// folder come before CloseFolder, which means that a failed open leaves the current folder as it
// was.
BOOL CBrowserFolder::OpenFolder(IKluPath* location, IUnknown* folder, const wchar_t* focusName, uint32_t flags) {
  if (folder == nullptr) return FALSE;
  kp::ComPtr<IKdaFolder> object;
  if (location == nullptr || (owner_->RefusesFolders() && !openingStartFolder_) ||
      FAILED(folder->QueryInterface(IID_IKdaFolder, object.PutVoid()))) {
    KdaFolderClose(folder);
    return FALSE;
  }
  kp::ComPtr<IKdaItem> own;
  wchar_t text[MAX_PATH] = {};
  // A null node asks the folder for the item that stands for itself. A folder without a file path
  // leaves the text empty, and the existence test below then does not apply to it.
  if (SUCCEEDED(object->GetItem(nullptr, own.Put(), kItemFlags))) own->GetFilePath(text, MAX_PATH);
  if ((flags & kOpenMustExist) && text[0] != L'\0' && !KdaUtilPathExistsW(text)) {
    KdaFolderClose(folder);
    return FALSE;
  }
  // Asking for the location already open counts as success but changes nothing: no history entry,
  // no new focus name, no message to the owner. ReopenCurrentPath sets reopening_ to get past this
  // test.
  if (!reopening_ && path_ && path_->IsEqual(location) == S_OK) {
    KdaFolderClose(folder);
    return TRUE;
  }
  // While this is set, the event handlers neither add items to the view one by one nor move the
  // focus to a neighbour of a removed item. It has to be reset below before normal event handling
  // resumes.
  reloading_ = true;
  CloseFolder();
  folder_ = folder;
  spFolder_ = object;
  path_ = kp::ComPtr<IKluPath>(location);
  folderText_ = text;
  // Needs folderText_, which has just been set, and must run before the album bars are updated,
  // since it decides which of them apply.
  ReadAlbumAttributes();
  folderOpened_ = true;
  ApplySortOrder();
  KdaFolderSetChangeScanning(folder_, 1);
  CopyFilterIntoFolder();
  // The album bars follow the new folder: shown and refreshed, or hidden.
  owner_->OnAlbumBarsChanged();
  KdaCheckForEvents(0);
  owner_->RequestStatusRefresh();
  owner_->ViewAttach(folder_);
  // Subscribed only after the view is attached, so that the events of this subscription find a
  // view that already knows the folder.
  if (notify_ != nullptr) KdaFolderAdvise(folder_, notify_);

  std::wstring historyName;
  if (!(flags & kOpenNoHistory)) RecordVisit(location, &historyName);
  // A name given by the caller wins; otherwise the history may supply one. This must follow
  // CloseFolder, which clears the pending name.
  pendingFocusName_ = focusName != nullptr && *focusName != L'\0' ? focusName : historyName;
  // If the item is not listed yet, the name stays pending, and later added items and content
  // changes try it again.
  TryPendingFocusName();
  reloading_ = false;
  // Lets the next content change evaluate the selection once for the new folder.
  selectionEvaluated_ = false;
  ForgetItemFacts();
  if (!(flags & kOpenQuiet)) owner_->NotifyFolderOpened(location);
  UpdateAddressBar();
  if (focus_ != nullptr) owner_->ViewEnsureVisible(focus_);
  if (htmlSiteBar_) owner_->OnAlbumBarsChanged();
  TakeSearchObject();
  // The background thumbnails of a large folder are thousands of requests: asked after the
  // view's first paint, they neither delay it nor go ahead of the page in view.
  if (owner_->PrefetchingOn()) {
    prefetchPending_ = true;
    prefetchAsked_ = GetTickCount();
    // CloseFolder stops this timer while prefetchPending_ is set, so a quick change of folder does
    // not leave the old request running.
    prefetchServed_ = false;
    owner_->StartTimer(kPrefetchTimer, kPrefetchDelay);
  }
  return TRUE;
}

// Works on the root of the album that holds the folder, so a subfolder gets the same bars as the
// root. Both flags are cleared first and stay false for a folder outside an album or when the
// attributes cannot be read.
void CBrowserFolder::ReadAlbumAttributes() {
  burnBar_ = htmlSiteBar_ = false;
  std::wstring root = folderText_;
  if (root.empty() || !KdaAlbumIsolateRootW(root.data())) return;
  // The root is isolated inside the string's own buffer, which does not change its recorded size.
  // If /pics/site/sub is cut to /pics/site, the size drops from 14 to 10 here; otherwise the old
  // tail would still count as part of the string.
  root.resize(wcslen(root.c_str()));
  tagKdaAlbumAttr attributes{};
  attributes.mask = KDA_ALBUM_CD_BURN | KDA_ALBUM_HTML_SITE | KDA_ALBUM_RESCAN_DISABLED;
  if (!KdaAlbumGetAlbumAttrW(root.c_str(), &attributes)) return;
  burnBar_ = attributes.cdBurnAlbum != 0;
  htmlSiteBar_ = attributes.htmlSiteAlbum != 0;
  // The folder is scanned again from now on.
  if (attributes.rescanDisabled) KdaAlbumSetAttrW(root.c_str(), L"Attributes", L"DisabledRescan", nullptr);
}

// A saved filter is moved into filter_ the first time a folder opens. From then on filter_ is
// copied into each folder opened, which is how a filter survives navigation.
void CBrowserFolder::CopyFilterIntoFolder() {
  if (savedFilter_) filter_ = std::move(savedFilter_);
  kp::ComPtr<IKdaFilter> own;
  if (!filter_ || FAILED(spFolder_->GetFilter(own.Put())) || !own) return;
  // The folder's filter is prepared only after a successful copy.
  if (SUCCEEDED(filter_->CopyTo(KDA_FILTER_ALL, own.Get()))) own->Prepare();
}

// The old object is dropped before the new folder is asked, so a folder without a search engine
// leaves search_ null. The owner is told in both cases.
void CBrowserFolder::TakeSearchObject() {
  search_ = nullptr;
  spFolder_->GetSearchEngine(IID_IKdaSearch, search_.PutVoid());
  owner_->OnSearchChanged();
}

bool HasSearchInterface(IKdaFolder* folder) {
  kp::ComPtr<IUnknown> search;
  return folder != nullptr && SUCCEEDED(folder->GetSearchEngine(IID_IKdaSearch, search.PutVoid())) && search;
}

// A location that yields no display name is not recorded, and historyName then stays empty.
// Otherwise the history may fill it with the name OpenFolder should focus.
void CBrowserFolder::RecordVisit(IKluPath* location, std::wstring* historyName) {
  kp::ComPtr<IKdaItem> item;
  wchar_t name[MAX_PATH] = {};
  if (SUCCEEDED(location->CreateItem(context_, item.Put(), kOwnItemKind, nullptr)) && item) {
    item->GetDisplayName(name, MAX_PATH);
  }
  if (name[0] != L'\0') history_.Add(location, name, historyName);
}

// Without an added item the whole listing is searched. The name stays pending until a match is
// found or the folder closes.
void CBrowserFolder::TryPendingFocusName(KDAITEM added) {
  if (pendingFocusName_.empty() || !spFolder_) return;
  // An added item is the only one that can newly carry the name; checking it alone keeps a
  // large folder's listing linear.
  const KDAITEM item = added ? (NamedAs(spFolder_.Get(), added, LastComponent(pendingFocusName_)) ? added : nullptr)
                             : FindItemByFileName(pendingFocusName_.c_str());
  if (item) {
    // Cleared before the focus moves, so that an event raised by the move finds nothing pending
    // and does not start the same move again.
    pendingFocusName_.clear();
    SetFocusItem(item, sf::kFocus | sf::kSelect);
    owner_->ViewEnsureVisible(item);
  }
}

// Takes the folder apart from the outside in: pending work, search, view and subscription go
// before the item handles, and the folder itself goes last. It can be called with no folder open,
// and then only the pending work is dropped.
void CBrowserFolder::CloseFolder() {
  pendingFocusName_.clear();
  CancelPendingFocus();
  if (std::exchange(prefetchPending_, false)) owner_->StopTimer(kPrefetchTimer);
  deferredRename_ = nullptr;
  if (folder_ == nullptr) return;
  if (search_) {
    search_ = nullptr;
    owner_->OnSearchChanged();
  }
  owner_->ViewAttach(nullptr);
  // Ends the subscription while the folder is still open, so that its closing does not report back
  // to this object.
  KdaFolderAdvise(folder_, nullptr);
  // These handles belong to the folder being closed and mean nothing in the next one.
  focus_ = marked_ = anchor_ = nullptr;
  // A held coordinator lock keeps the loss of focus from the coordinator; the owner's own focus
  // handling still runs below.
  if (coordinatorLock_ == 0) owner_->NotifyFocusItem(nullptr);
  owner_->OnFocusChanged();
  spFolder_ = nullptr;
  // The member is already null when the close call runs, so code reached from it sees no open
  // folder.
  KdaFolderClose(std::exchange(folder_, nullptr));
  path_ = nullptr;
  folderText_.clear();
  selection_ = SelectionCaps{};
  selectionStale_ = false;
  evaluator_.ForgetItems();
  burnBar_ = htmlSiteBar_ = false;
  owner_->RequestStatusRefresh();
}

BOOL CBrowserFolder::ReopenCurrentPath() {
  // Holds its own reference, because CloseFolder clears path_ while the location is still needed
  // for the new open.
  kp::ComPtr<IKluPath> location = path_;
  if (!location) return FALSE;
  reopening_ = true;
  const BOOL opened = OpenPath(kOpenQuiet | kOpenNoHistory, location.Get(), nullptr);
  reopening_ = false;
  return opened;
}

// With testOnly it only answers whether a parent exists and opens nothing.
BOOL CBrowserFolder::OpenParentFolder(uint32_t flags, bool testOnly) {
  kp::ComPtr<IKluPath> parent;
  if (!path_ || path_->GetParent(parent.Put()) != S_OK || !parent) return FALSE;
  return testOnly ? TRUE : OpenPath(flags, parent.Get(), nullptr);
}

BOOL CBrowserFolder::GoBack(int n) {
  kp::ComPtr<IKluPath> location;
  // The history moves first and supplies the location. No flag here suppresses recording, so
  // OpenFolder still runs RecordVisit unless the owner's flags prevent it, and the history can
  // then supply the name to focus.
  return history_.GoBack(n, location.Put()) && OpenPath(0, location.Get(), nullptr);
}

BOOL CBrowserFolder::GoForward(int n) {
  kp::ComPtr<IKluPath> location;
  return history_.GoForward(n, location.Put()) && OpenPath(0, location.Get(), nullptr);
}

void CBrowserFolder::OpenNearestExistingFolder() {
  // Copied before CloseFolder empties folderText_.
  std::wstring path = folderText_;
  CloseFolder();
  while (!path.empty()) {
    while (path.size() > 1 && (path.back() == L'/' || path.back() == L'\\')) path.pop_back();
    const size_t cut = path.find_last_of(L"\\/");
    if (cut == std::wstring::npos) break;
    // Climbs one level per round, starting with the parent and not the folder itself. From /a/b/c
    // the cut at 4 gives /a/b, then the cut at 2 gives /a; a cut at 0 keeps one character, so that
    // the root / is tried too.
    path.erase(cut == 0 ? 1 : cut);
    // A parent that exists but cannot be opened does not end the search; the climb goes on to the
    // next level.
    if (KdaUtilPathExistsW(path.c_str()) && OpenPathText(0, path.c_str(), nullptr)) return;
    if (path == L"/") break;
  }
  const std::wstring fallback = owner_->GetDefaultFolder();
  if (!fallback.empty() && OpenPathText(0, fallback.c_str(), nullptr)) return;
  OpenPathText(0, L"/", nullptr);
}

// ---- Sort order ----

int CBrowserFolder::GetSortOrder() const {
  int32_t mode = sortOrder_;
  if (spFolder_) spFolder_->GetSortMode(&mode);
  return mode;
}

void CBrowserFolder::SetSortOrder(int mode) {
  if (spFolder_) {
    // A mode the folder rejects is not remembered either, so sortOrder_ keeps its last usable
    // value. With no folder open the mode is stored untested, and ApplySortOrder checks it at the
    // next open.
    if (mode == GetSortOrder() || spFolder_->CheckSortMode(mode) != S_OK) return;
    spFolder_->SetSortMode(mode);
  }
  sortOrder_ = mode;
  // The cells follow the folder's new order.
  if (spFolder_) owner_->ViewRefreshAll();
}

void CBrowserFolder::ApplySortOrder() {
  // The default replaces the remembered mode for good, so folders opened later start from it as
  // well.
  if (spFolder_->CheckSortMode(sortOrder_) != S_OK) sortOrder_ = kDefaultSortOrder;
  spFolder_->SetSortMode(sortOrder_);
}

// ---- Folder events ----

HRESULT CBrowserFolder::OnNotify(void* self, tagKdaContext*, int32_t code, KdaOperation*, void* data) {
  auto* browser = static_cast<CBrowserFolder*>(self);
  // Media events are handled before any test of the folder, because they matter to the address bar
  // even when none is open.
  if (code == KDA_MEDIUM_PRESENT || code == KDA_MEDIUM_REMOVED) {
    browser->UpdateAddressBar();
    return S_OK;
  }
  if (code == KDA_EVENT_ARCHIVE_MEDIUM_WANTED) {
    browser->owner_->RequestMedium(data);
    return S_OK;
  }
  // The payload is read as an item change only for codes in this range and only when there is one.
  // The test relies on the numeric order of the event constants. Other events go on with a null
  // item and no flags.
  const bool itemEvent = code >= KDA_FOLDER_ITEM_ADDED && code <= KDA_FOLDER_THUMBNAIL && data != nullptr;
  const auto* change = itemEvent ? static_cast<const KdaFolderItemChange*>(data) : nullptr;
  // Events of a folder let go meanwhile are not ours.
  if (change != nullptr && change->folder != browser->spFolder_.Get()) return S_OK;
  browser->OnFolderEvent(code, change ? change->item : nullptr, change ? change->flags : 0);
  return S_OK;
}

// The cached facts are updated before the switch, so that the handlers below and the selection
// state do not work with facts about an item that has changed or gone.
void CBrowserFolder::OnFolderEvent(int32_t code, KDAITEM item, uint32_t flags) {
  if (!spFolder_) return;
  NoteItemFacts(code, item);
  switch (code) {
    case KDA_FOLDER_ITEM_ADDED:
      OnItemAdded(item, flags);
      break;
    case KDA_FOLDER_ITEM_REMOVED:
      // A rename arrives as a removal followed by an addition. Whether the old item was selected
      // has to be read here, while its handle still answers, and OnItemAdded uses it to select the
      // item under its new name.
      removedWasSelected_ = (flags & KDA_ITEM_CHANGE_RENAME) && IsItemSelected(item);
      if (reloading_) {
        ForgetItem(item);
      } else {
        OnItemRemoved(item);
        selectionEvaluated_ = false;
      }
      owner_->NotifyItemRemoved(item);
      owner_->RequestStatusRefresh();
      break;
    case KDA_FOLDER_ITEM_CHANGED:
      if (!reloading_) OnItemChanged(item);
      break;
    case KDA_FOLDER_THUMBNAIL:
      owner_->ViewPictureReady(item);
      break;
    case KDA_FOLDER_CONTENT_CHANGED:
      TryPendingFocusName();
      // Evaluates once per batch: further content changes are skipped until an item is added or
      // removed, the order changes or a folder opens.
      if (selectionEvaluated_) break;
      selectionEvaluated_ = true;
      owner_->ViewRefreshSelection();
      ReevaluateSelection();
      if (burnBar_) owner_->OnAlbumBarsChanged();
      break;
    case KDA_FOLDER_ORDER_CHANGED:
      selectionEvaluated_ = false;
      break;
    case KDA_FOLDER_UPDATE_ENDED:
      if (!reloading_) ReevaluateSelection();
      if (htmlSiteBar_) owner_->OnAlbumBarsChanged();
      break;
    case KDA_FOLDER_SELECTION_CHANGED:
      // The folder model reports every fired selection change here, so the record follows it.
      owner_->ViewRefreshSelection();
      ReevaluateSelection();
      // The site bar shows the one selected gallery, else the open folder.
      if (htmlSiteBar_) owner_->OnAlbumBarsChanged();
      break;
    case KDA_FOLDER_LOCATION_GONE:
      owner_->OnLocationGone();
      break;
    default:
      break;
  }
}

// An event that names no item could concern any of them, so all facts are dropped; otherwise only
// those of the one item are.
void CBrowserFolder::NoteItemFacts(int32_t code, KDAITEM item) {
  if (code < KDA_FOLDER_ITEM_ADDED || code > KDA_FOLDER_CONTENT_CHANGED) return;
  if (item == nullptr || code == KDA_FOLDER_CONTENT_CHANGED) {
    evaluator_.ForgetItems();
  } else if (code == KDA_FOLDER_ITEM_REMOVED) {
    // Forgotten at once: the handle may come back for a new item.
    evaluator_.ItemRemoved(item);
  } else {
    evaluator_.ItemChanged(item);
  }
  ReevaluateSelection();
}

void CBrowserFolder::OnItemAdded(KDAITEM item, uint32_t flags) {
  // Items that arrive while OpenFolder is working are not added singly. It searches the whole
  // listing for the pending name itself.
  if (reloading_) return;
  owner_->ViewAddItem(item);
  selectionEvaluated_ = false;
  // The focus returns to a renamed item in either case, but it is selected only if it was before
  // the rename.
  if (flags & KDA_ITEM_CHANGE_RENAME) SetFocusItem(item, removedWasSelected_ ? sf::kFocus | sf::kSelect : sf::kFocus);
  TryPendingFocusName(item);
  owner_->RequestStatusRefresh();
}

void CBrowserFolder::OnItemRemoved(KDAITEM item) {
  if (item != nullptr && item == focus_) {
    // The neighbour is looked up from the removed item, the next one first. With A, B, C and the
    // focus on B it moves to C; with the focus on C it falls back to B. When no neighbour is left
    // the focus becomes empty.
    KDAITEM next = KdaFolderGetNextItem(folder_, item);
    if (next == nullptr) next = KdaFolderGetPrevItem(folder_, item);
    if (next != nullptr) {
      SetFocusItem(next, sf::kFocus);
    } else {
      focus_ = nullptr;
      owner_->OnFocusChanged();
    }
  }
  // Must come after the focus has moved: with no anchor set, SetFocusItem takes the old focus as
  // anchor, which is this very item.
  if (anchor_ == item) anchor_ = nullptr;
  if (marked_ == item) marked_ = nullptr;
  owner_->ViewDropItem(item);
}

void CBrowserFolder::OnItemChanged(KDAITEM item) {
  owner_->ViewRefreshItem(item);
  if (item == nullptr || item != focus_) return;
  // The coordinator hears of the focus again, so that previews load the changed item.
  owner_->NotifyFocusItem(nullptr);
  owner_->NotifyFocusItem(item);
  owner_->OnFocusChanged();
}

// The removal path used during a reload: the handles are dropped without choosing a new focus.
void CBrowserFolder::ForgetItem(KDAITEM item) {
  if (focus_ == item) focus_ = nullptr;
  if (anchor_ == item) anchor_ = nullptr;
  if (marked_ == item) marked_ = nullptr;
  owner_->ViewDropItem(item);
}

// ---- Selection and focus ----

void CBrowserFolder::SetFocusItem(KDAITEM item, uint32_t flagWord) {
  if (!spFolder_) return;
  // Only a bare focus request is dropped as a repeat. With an action or kClearFirst the call goes
  // on, since the selection can change while the focus stays.
  if (item == focus_ && (flagWord == sf::kFocus || flagWord == (sf::kFocus | sf::kNotify))) return;
  const uint32_t action = flagWord & sf::kActionMask;
  spFolder_->UpdateNesting(TRUE);
  spFolder_->LockChangeNotify(TRUE, FALSE);
  if (flagWord & sf::kClearFirst) spFolder_->DeselectAll();
  // Without an anchor the focused item is one, so that a range reaches from it to the item.
  if (anchor_ == nullptr) anchor_ = focus_;
  if (flagWord & sf::kFocus) {
    owner_->ViewEndRename();
    // Both the old and the new item are marked, as the focus changes on each of them.
    if (focus_ != nullptr) spFolder_->MarkSelectionChanged(focus_);
    if (item != nullptr) spFolder_->MarkSelectionChanged(item);
    focus_ = item;
    owner_->ViewEnsureVisible(item);
    owner_->OnFocusChanged();
    owner_->RequestStatusRefresh();
  }
  if (focus_ != nullptr) {
    // The actions work on focus_, not on the argument, so without kFocus they apply to the item
    // already focused. Select and toggle move the anchor there. A range leaves it in place: from
    // anchor B, a range to D and then one to C both start at B.
    if (action == sf::kSelect) {
      spFolder_->SelectItem(focus_);
      anchor_ = focus_;
    } else if (action == sf::kToggle) {
      spFolder_->ToggleSelection(focus_);
      anchor_ = focus_;
    } else if (action == sf::kRange) {
      // Without an anchor the range starts at the item itself.
      spFolder_->SelectRange(anchor_ != nullptr ? anchor_ : focus_, focus_);
    }
  }
  // Released before firing, so that the notification below is not held back by this lock.
  spFolder_->LockChangeNotify(FALSE, FALSE);
  // The deferred notification wins when both flags are given, as FocusItemByName does, so the
  // change is not also fired at once.
  if (flagWord & sf::kNotifyLater) {
    owner_->RequestFireChanged();
  } else if (flagWord & sf::kNotify) {
    spFolder_->FireChanged();
  }
  spFolder_->UpdateNesting(FALSE);
}

void CBrowserFolder::SelectByMouse(KDAITEM item, bool shift, bool control, bool notify) {
  if (!spFolder_) return;
  // A click on empty space clears the selection whatever keys are held, and leaves focus and
  // anchor alone.
  if (item == nullptr) {
    spFolder_->DeselectAll();
    return;
  }
  SetFocusItem(item, sf::ForMouse(shift, control, notify));
}

void CBrowserFolder::SelectByKeyboard(KDAITEM item, bool shift, bool control, bool spaceKey) {
  // Without an item the key acts on the focused one.
  SetFocusItem(item != nullptr ? item : focus_, sf::ForKeyboard(shift, control, spaceKey));
}

// With nothing focused, any moving key selects the first item, whatever its direction or
// modifiers. At either end of the list the target is null and the focused item is used again, so
// the modifiers still take effect there.
void CBrowserFolder::FocusByMovingKey(KDAITEM target, bool shift, bool control) {
  if (focus_ == nullptr) {
    SetFocusItem(KdaFolderGetNextItem(folder_, nullptr), sf::kFocus | sf::kClearFirst | sf::kSelect | sf::kNotify);
    return;
  }
  SelectByKeyboard(target != nullptr ? target : focus_, shift, control, false);
}

void CBrowserFolder::FocusNextItem(bool shift, bool control) {
  if (!spFolder_) return;
  FocusByMovingKey(focus_ ? KdaFolderGetNextItem(folder_, focus_) : nullptr, shift, control);
}

void CBrowserFolder::FocusPrevItem(bool shift, bool control) {
  if (!spFolder_) return;
  FocusByMovingKey(focus_ ? KdaFolderGetPrevItem(folder_, focus_) : nullptr, shift, control);
}

void CBrowserFolder::FocusFirstItem(bool shift, bool control) {
  if (!spFolder_) return;
  FocusByMovingKey(KdaFolderGetNextItem(folder_, nullptr), shift, control);
}

// A null start makes the backward step begin at the end of the list, just as the forward step
// begins at its front.
void CBrowserFolder::FocusLastItem(bool shift, bool control) {
  if (!spFolder_) return;
  FocusByMovingKey(KdaFolderGetPrevItem(folder_, nullptr), shift, control);
}

void CBrowserFolder::SelectAll() {
  if (spFolder_) spFolder_->SelectAll();
}

void CBrowserFolder::DeselectAll() {
  if (spFolder_) spFolder_->DeselectAll();
}

void CBrowserFolder::InvertSelection() {
  if (spFolder_) spFolder_->InvertSelection();
}

BOOL CBrowserFolder::FocusItemByName(const wchar_t* name) {
  KDAITEM item = FindItemByFileName(name);
  if (item == nullptr) return FALSE;
  SetFocusItem(item, sf::kNotify | sf::kFocus | sf::kClearFirst | sf::kNotifyLater | sf::kSelect);
  return TRUE;
}

// Compares last components only, so a full path such as /pics/a.jpg finds an item shown as A.JPG.
// It creates an item object for each entry until one matches, which is costly in a large folder.
KDAITEM CBrowserFolder::FindItemByFileName(const wchar_t* name) const {
  if (!spFolder_ || name == nullptr || *name == L'\0') return nullptr;
  const std::wstring wanted = LastComponent(name);
  for (KDAITEM node = KdaFolderGetNextItem(folder_, nullptr); node; node = KdaFolderGetNextItem(folder_, node)) {
    if (NamedAs(spFolder_.Get(), node, wanted)) return node;
  }
  return nullptr;
}

// Unlike FindItemByFileName, this compares the whole display name and cuts neither side.
KDAITEM CBrowserFolder::FindItemByName(const wchar_t* name) const {
  if (!spFolder_ || name == nullptr || *name == L'\0') return nullptr;
  for (KDAITEM node = KdaFolderGetNextItem(folder_, nullptr); node; node = KdaFolderGetNextItem(folder_, node)) {
    if (kp::EqualsNoCase(ItemName(spFolder_.Get(), node), name)) return node;
  }
  return nullptr;
}

bool CBrowserFolder::IsItemSelected(KDAITEM item) const {
  // Compared with S_OK exactly, because S_FALSE would also pass SUCCEEDED.
  return spFolder_ && item != nullptr && spFolder_->IsItemSelected(item) == S_OK;
}

bool CBrowserFolder::HasSelection() const {
  KDAITEM item = nullptr;
  KDAPOSITION position = nullptr;
  return spFolder_ && spFolder_->GetNextItem(&item, &position, KDA_LIST_SELECTION) == S_OK && item != nullptr;
}

// Takes the first selected item from the front and the last from the back; they are the same only
// when one item is selected. This avoids walking a long selection. An empty selection gives false.
bool CBrowserFolder::IsSingleSelection() const {
  if (!spFolder_) return false;
  KDAITEM first = nullptr;
  KDAITEM last = nullptr;
  KDAPOSITION position = nullptr;
  if (spFolder_->GetNextItem(&first, &position, KDA_LIST_SELECTION) != S_OK) return false;
  // Reset so that the backward walk starts at the end and not at the place the forward step
  // reached.
  position = nullptr;
  return spFolder_->GetPrevItem(&last, &position, KDA_LIST_SELECTION) == S_OK && first == last;
}

// The buffer is emptied before the first test that depends on the folder, so the caller finds an
// empty string when nothing is focused. An item without a file path also counts as failure.
BOOL CBrowserFolder::GetFocusedFilePath(wchar_t* buffer, size_t size) const {
  if (buffer == nullptr || size == 0) return FALSE;
  buffer[0] = L'\0';
  kp::ComPtr<IKdaItem> item;
  if (!spFolder_ || focus_ == nullptr || FAILED(spFolder_->GetItem(focus_, item.Put(), kItemFlags))) return FALSE;
  return SUCCEEDED(item->GetFilePath(buffer, size)) && buffer[0] != L'\0';
}

// Null when nothing is focused or the folder cannot supply the path, so the result must be tested
// before use.
kp::ComPtr<IKluPath> CBrowserFolder::GetFocusedPathObject() const {
  kp::ComPtr<IKluPath> path;
  if (spFolder_ && focus_ != nullptr && FAILED(spFolder_->GetItemPath(focus_, path.Put()))) path = nullptr;
  return path;
}

// Gives the item's display name; an empty one is reported as failure.
BOOL CBrowserFolder::GetItemSecondText(KDAITEM item, wchar_t* buffer, size_t size) const {
  if (buffer == nullptr || size == 0) return FALSE;
  buffer[0] = L'\0';
  kp::ComPtr<IKdaItem> object;
  if (!spFolder_ || item == nullptr || FAILED(spFolder_->GetItem(item, object.Put(), kItemFlags))) return FALSE;
  return SUCCEEDED(object->GetDisplayName(buffer, size)) && buffer[0] != L'\0';
}

int CBrowserFolder::GetFocusedImageType() const {
  return spFolder_ && focus_ != nullptr ? KdaFolderGetImageType(folder_, focus_, nullptr) : 0;
}

void CBrowserFolder::FireChanged() {
  if (spFolder_) spFolder_->FireChanged();
}

BrowserFolderCounts CBrowserFolder::GetCounts() const {
  BrowserFolderCounts counts;
  if (!spFolder_) return counts;
  int32_t value = 0;
  // A count that cannot be read keeps the value the structure started with.
  if (SUCCEEDED(spFolder_->GetItemCount(&value, KDA_LIST_ITEMS))) counts.items = value;
  if (SUCCEEDED(spFolder_->GetItemCount(&value, KDA_LIST_SELECTION))) counts.selected = value;
  spFolder_->GetTotalSize(2, 0, &counts.allSize);
  spFolder_->GetTotalSize(1, 0, &counts.selectedSize);
  return counts;
}
