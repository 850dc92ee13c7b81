// SPDX-License-Identifier: GPL-3.0-or-later
// The measured side of the assignment benchmark, a whole process like its peers: writes a
// title and a rating into every photo named on the command line through the photos' items, as
// the batch assignment does for each photo (the two values made pending, then one commit of
// the file; a failed commit discards the pending values). Exits 0 when every photo was written.
#include <cstdio>
#include <string>

#include "kba/folder_items.h"
#include "kba/kim_info.h"
#include "kba/media_context.h"
#include "kba/runtime.h"
#include "platform/com/unknown.h"
#include "platform/win/text.h"

namespace {

constexpr uint32_t kTitleItem = 4, kRatingItem = 91;

bool Write(IKdaItem* item, const std::wstring& title, int rating) {
  InfoItemDetails text{};
  text.id = kTitleItem;
  text.type = kInfoTypeText;
  text.size = static_cast<uint32_t>((title.size() + 1) * sizeof(wchar_t));
  InfoItemDetails stars{};
  stars.id = kRatingItem;
  stars.type = kInfoTypeInteger;
  stars.size = sizeof(int32_t);
  stars.value.integer = rating;
  if (item->SetDetailValue(title.c_str(), &text) == S_OK && item->SetDetailValue(nullptr, &stars) == S_OK &&
      SUCCEEDED(item->CommitChanges())) {
    return true;
  }
  item->DiscardChanges();
  return false;
}

}  // namespace

// assign_title_rating TITLE RATING FILE...
int main(int argc, char** argv) {
  if (argc < 4) return 2;
  KbaInit();
  KdaInit();
  tagKdaContext* context = KdaContextCreate_V6W(0, 0);
  const std::wstring title = kp::Utf8ToWide(argv[1]);
  const int rating = std::stoi(argv[2]);
  int failed = 0;
  for (int i = 3; i < argc; ++i) {
    kp::ComPtr<IKdaItem> item;
    item.Attach(KdaCreateShellItem(context, kp::Utf8ToWide(argv[i]).c_str(), 0));
    if (!item || !Write(item.Get(), title, rating)) ++failed;
  }
  KdaContextClose(context);
  KdaDone();
  KbaDone();
  if (failed > 0) std::fprintf(stderr, "assign_title_rating: %d photos not written\n", failed);
  return failed == 0 ? 0 : 1;
}
