// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/photo_edits/rating_label_edits.h"

#include <cwchar>
#include <string>

#include "klu/browser/plugins/file_loop_questions.h"
#include "platform/win/text.h"
#include "platform/ui/dialog.h"

namespace {

constexpr uint32_t kRatingItem = 91;
constexpr uint32_t kLabelItem = 107;
constexpr uint32_t kLabelBufferBytes = 128;
constexpr int32_t kRasterImage = 1;

// Sets the value on the item and commits it to its file, asking again on every failure (a
// value the item refuses counts as a failure, so no file is passed over unreported); false
// when the user chose to stop the whole command.
template <typename Set>
bool WriteAsking(IKdaItem* item, Set set, const KluCommitFailureQuestion& ask) {
  while (FAILED(set(item)) || FAILED(item->CommitChanges())) {
    wchar_t path[MAX_PATH] = {};
    item->GetFilePath(path, MAX_PATH);
    const int answer = ask(path);
    if (answer == IDABORT) return false;
    if (answer != IDRETRY) return true;
  }
  return true;
}

// Writes the value into every item for which `same` is false.
template <typename Same, typename Set>
void WriteEach(const std::vector<IKdaItem*>& items, Same same, Set set, const KluCommitFailureQuestion& ask) {
  for (IKdaItem* item : items) {
    if (!same(item) && !WriteAsking(item, set, ask)) return;
  }
}

}  // namespace

int KluRatingOfCommand(UINT command) {
  if (command >= kKluCommandRatingFirst && command <= kKluCommandRatingLast) {
    return static_cast<int>(command - kKluCommandRatingFirst) + 1;
  }
  return command == kKluCommandRatingClear ? 0 : -1;
}

bool KluLabelOfCommand(UINT command, const sLabelInfo* table, int count, std::wstring& name) {
  name.clear();
  if (command == kKluCommandLabelNone) return true;
  if (command <= kKluCommandLabelNone || command > kKluCommandLabelLast || !table) return false;
  const int index = static_cast<int>(command - kKluCommandLabelNone) - 1;
  if (index >= count || index >= kInfoMaxLabels || !table[index].name[0]) return false;
  name.assign(table[index].name, wcsnlen(table[index].name, 64));
  return true;
}

int KluAskCommitFailure(HWND owner, const wchar_t* path) { return AskAbortRetryIgnore(owner, path ? path : L""); }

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
        value.size = static_cast<uint32_t>((label.size() + 1) * sizeof(wchar_t));
        value.type = kInfoTypeText;
        return item->SetDetailValue(label.c_str(), &value);
      },
      ask);
}
