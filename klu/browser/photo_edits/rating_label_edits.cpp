// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/photo_edits/rating_label_edits.h"

#include <cwchar>
#include <string>

#include "klu/browser/plugins/per_file_loop.h"
#include "klu/shell/files/file_access.h"
#include "klu/shell/shell_helpers.h"
#include "klu/utils/wait_cursor.h"
#include "platform/win/text.h"
#include "platform/com/unknown.h"
#include "platform/ui/dialog.h"

namespace {

// Both the comparing read and the write use this id, so the check for an unchanged value looks at
// the same detail that is set.
constexpr uint32_t kRatingItem = 91;
constexpr uint32_t kLabelItem = 107;
// A size in bytes: the array that receives the label divides it by sizeof(wchar_t), while the size
// field of the request takes it undivided.
constexpr uint32_t kLabelBufferBytes = 128;
constexpr UINT kNothingToChangeText = 30082;
constexpr UINT kChangeAllItemsText = 30085;
constexpr int32_t kRasterImage = 1;

// Sets the value on the item and commits it to its file, asking again on every failure (a
// value the item refuses counts as a failure, so no file is passed over unreported); false
// when the user chose to stop the whole command.
template <typename Set>
bool WriteAsking(IKdaItem* item, Set set, const KluCommitFailureQuestion& ask) {
  // The commit is reached only when the item accepted the value. Both steps sit inside the retried
  // action, so a retry sets the value again before it commits.
  const int answer = RetryWhileAsked([&] { return SUCCEEDED(set(item)) && SUCCEEDED(item->CommitChanges()); },
                                     [&] {
                                       // Zeroed because the result of GetFilePath is not looked
                                       // at: if the call writes nothing, the question receives an
                                       // empty path instead of undefined characters.
                                       wchar_t path[MAX_PATH] = {};
                                       item->GetFilePath(path, MAX_PATH);
                                       return ask(path);
                                     });
  // Anything but IDABORT means go on, so an ignored file is passed over and the loop moves to the
  // next item.
  return answer != IDABORT;
}

// Writes the value into every item for which `same` is false.
template <typename Same, typename Set>
void WriteEach(const std::vector<IKdaItem*>& items, Same same, Set set, const KluCommitFailureQuestion& ask) {
  for (IKdaItem* item : items) {
    // An item that already holds the value is neither set nor committed, so its file is not
    // rewritten and no question can arise for it.
    if (!same(item) && !WriteAsking(item, set, ask)) return;
  }
}

// The photos among the items of the list, prepared for writing; empty when none remains
// (after telling so when there was no photo at all).
template <typename Write>
void EditPhotos(IKdaFolder* folder, int32_t list, const KluSelectionEditPrompts& prompts, Write write) {
  // These references keep the items alive; the lists below hold plain pointers into them, so this
  // vector has to outlive the call of `write`.
  const std::vector<kp::ComPtr<IKdaItem>> held = KluItemsOfList(folder, list);
  std::vector<IKdaItem*> items;
  for (const auto& item : held) items.push_back(item.Get());
  const std::vector<IKdaItem*> kept = KluKeepRasterFiles(items);
  const WaitCursor wait;
  // An empty `prepare` function is allowed and leaves the photos as they are.
  const std::vector<IKdaItem*> prepared = prompts.prepare ? prompts.prepare(kept) : kept;
  if (prepared.empty()) {
    // Two cases end here: no photo at all, which is told, and photos that the preparation dropped,
    // which passes silently because the user has just been asked about them.
    if (kept.empty()) prompts.showNothingToChange();
    return;
  }
  write(prepared);
}

}  // namespace

std::vector<kp::ComPtr<IKdaItem>> KluItemsOfList(IKdaFolder* folder, int32_t list) {
  std::vector<kp::ComPtr<IKdaItem>> items;
  kp::ComPtr<IKdaFolderEnum> walk;
  if (FAILED(folder->EnumItems(list, TRUE, walk.Put())) || !walk) return items;
  // The walk ends at the first result other than S_OK, so a failure midway yields the items
  // gathered so far.
  for (KDAITEM handle = nullptr; walk->Next(&handle) == S_OK;) {
    kp::ComPtr<IKdaItem> item;
    // An item that cannot be fetched is left out, so the result may be shorter than the list.
    if (SUCCEEDED(folder->GetItem(handle, item.Put(), 0)) && item) items.push_back(item);
  }
  return items;
}

int KluRatingOfCommand(UINT command) {
  if (command >= kKluCommandRatingFirst && command <= kKluCommandRatingLast) {
    // Command 10426 gives 0 + 1 = 1 and 10430 gives 4 + 1 = 5. Command 10431 lies between the last
    // rating and the clearing one and gives -1.
    return static_cast<int>(command - kKluCommandRatingFirst) + 1;
  }
  return command == kKluCommandRatingClear ? 0 : -1;
}

bool KluLabelOfCommand(UINT command, const sLabelInfo* table, int count, std::wstring& name) {
  name.clear();
  if (command == kKluCommandLabelNone) return true;
  if (command <= kKluCommandLabelNone || command > kKluCommandLabelLast || !table) return false;
  // Command 1925 gives index 0 and 1943 gives 18. The bounds are checked before the table is read,
  // as its count may be smaller than the command range.
  const int index = static_cast<int>(command - kKluCommandLabelNone) - 1;
  if (index >= count || index >= kInfoMaxLabels || !table[index].name[0]) return false;
  // The length is capped at 64 characters, so a name without a terminator within them is not read
  // further.
  name.assign(table[index].name, wcsnlen(table[index].name, 64));
  return true;
}

std::vector<IKdaItem*> KluKeepRasterFiles(const std::vector<IKdaItem*>& items) {
  std::vector<IKdaItem*> kept;
  for (IKdaItem* item : items) {
    int32_t kind = 0;
    int32_t imageType = 0;
    if (FAILED(item->GetKind(&kind)) || kind != KDA_KIND_FILE) continue;
    if (FAILED(item->GetImageInfo(&imageType, nullptr, nullptr, nullptr, nullptr)) || imageType != kRasterImage) continue;
    kept.push_back(item);
  }
  return kept;
}

void KluWriteRating(const std::vector<IKdaItem*>& items, int rating, const KluCommitFailureQuestion& ask) {
  WriteEach(
      items,
      [rating](IKdaItem* item) {
        InfoItemDetails stored{};
        stored.id = kRatingItem;
        // The type is checked before the integer is read. An item whose read fails or gives
        // another type counts as different, so even the rating 0 is written to it.
        return SUCCEEDED(item->GetDetailValue(nullptr, &stored)) && stored.type == kInfoTypeInteger &&
               stored.value.integer == rating;
      },
      [rating](IKdaItem* item) {
        InfoItemDetails value{};
        value.id = kRatingItem;
        value.size = sizeof(int32_t);
        value.type = kInfoTypeInteger;
        value.value.integer = rating;
        return item->SetDetailValue(nullptr, &value);
      },
      ask);
}

void KluWriteLabel(const std::vector<IKdaItem*>& items, const std::wstring& label, const KluCommitFailureQuestion& ask) {
  WriteEach(
      items,
      [&label](IKdaItem* item) {
        wchar_t stored[kLabelBufferBytes / sizeof(wchar_t)] = {};
        InfoItemDetails details{};
        details.id = kLabelItem;
        details.size = kLabelBufferBytes;
        details.type = kInfoTypeText;
        return SUCCEEDED(item->GetDetailValue(stored, &details)) && details.type == kInfoTypeText &&
               kp::EqualsNoCase(stored, label.c_str());
      },
      [&label](IKdaItem* item) {
        InfoItemDetails value{};
        value.id = kLabelItem;
        // The size is in bytes and includes the terminator: "Red" counts four characters, and an
        // empty label still passes one.
        value.size = static_cast<uint32_t>((label.size() + 1) * sizeof(wchar_t));
        value.type = kInfoTypeText;
        return item->SetDetailValue(label.c_str(), &value);
      },
      ask);
}

KluSelectionEditPrompts KluBrowserSelectionEditPrompts(IPerFileLoopPrompts& loop, HWND owner) {
  KluSelectionEditPrompts prompts;
  prompts.confirmAllItems = [owner] {
    return AppMessageBoxId(owner, kChangeAllItemsText, MB_YESNO | MB_ICONINFORMATION, 0) == IDYES;
  };
  prompts.showNothingToChange = [owner] { AppMessageBoxId(owner, kNothingToChangeText, MB_ICONINFORMATION, 0); };
  // The lambda keeps a reference to `loop`, which must therefore outlive the returned prompts.
  prompts.prepare = [&loop](const std::vector<IKdaItem*>& items) {
    // The caller holds the items; the kept ones stay alive through its references.
    std::vector<kp::ComPtr<IKdaItem>> held(items.begin(), items.end());
    FilterAccessibleItemList([&loop](const wchar_t* path) { return loop.AskFileAccess(path ? path : L""); }, held);
    std::vector<IKdaItem*> kept;
    for (const auto& item : held) kept.push_back(item.Get());
    return kept;
  };
  prompts.askFailure = [&loop](const wchar_t* path) { return loop.AskAbortRetryIgnore(path ? path : L""); };
  return prompts;
}

void KluSetRatingOfSelection(IKdaFolder* folder, int rating, const KluSelectionEditPrompts& prompts) {
  int32_t selected = 0;
  if (!folder || FAILED(folder->GetItemCount(&selected, KDA_LIST_SELECTION))) return;
  int32_t list = KDA_LIST_SELECTION_ORDERED;
  if (selected == 0) {
    int32_t all = 0;
    // The order matters: an empty folder returns before the question, so the user is not asked to
    // change nothing.
    if (FAILED(folder->GetItemCount(&all, KDA_LIST_ITEMS)) || all == 0 || !prompts.confirmAllItems()) return;
    list = KDA_LIST_ITEMS;
  }
  EditPhotos(folder, list, prompts,
             [&](const std::vector<IKdaItem*>& items) { KluWriteRating(items, rating, prompts.askFailure); });
}

void KluSetLabelOfSelection(IKdaFolder* folder, const std::wstring& label, const KluSelectionEditPrompts& prompts) {
  int32_t selected = 0;
  if (!folder || FAILED(folder->GetItemCount(&selected, KDA_LIST_SELECTION))) return;
  if (selected == 0) {
    int32_t all = 0;
    if (SUCCEEDED(folder->GetItemCount(&all, KDA_LIST_ITEMS)) && all > 0) prompts.showNothingToChange();
    return;
  }
  EditPhotos(folder, KDA_LIST_SELECTION_ORDERED, prompts,
             [&](const std::vector<IKdaItem*>& items) { KluWriteLabel(items, label, prompts.askFailure); });
}
