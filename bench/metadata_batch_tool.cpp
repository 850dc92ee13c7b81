// SPDX-License-Identifier: GPL-3.0-or-later
// The suite's side of the metadata batch benchmark as one whole process, like the reference
// tool it is timed against: "stats <field id> <file>..." prints the statistics classes of the
// files (share in 1/10000, a tab, the text), "replace <find> <replacement> <file>..." replaces
// the text in the titles of the files without regard to case and writes each changed photo.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kba/folder_items.h"
#include "kba/media_context.h"
#include "kba/runtime.h"
#include "klu/dialogs/find_replace/find_replace_item.h"
#include "klu/dialogs/statistics/statistics_gathering.h"
#include "platform/com/unknown.h"
#include "platform/win/text.h"

namespace {

std::vector<kp::ComPtr<IKdaItem>> Items(tagKdaContext* context, int argc, char** argv, int first) {
  std::vector<kp::ComPtr<IKdaItem>> items;
  for (int i = first; i < argc; ++i) {
    kp::ComPtr<IKdaItem> item;
    item.Attach(KdaCreateShellItem(context, kp::Utf8ToWide(argv[i]).c_str(), 0));
    if (item) items.push_back(item);
  }
  return items;
}

int Statistics(tagKdaContext* context, int argc, char** argv) {
  const auto items = Items(context, argc, argv, 3);
  std::vector<IKdaItem*> pointers;
  for (const auto& item : items) pointers.push_back(item.Get());
  const auto id = static_cast<uint32_t>(std::stoul(argv[2]));
  for (const auto& c : GatherStatistics(pointers.data(), static_cast<int>(pointers.size()), id)) {
    std::printf("%d\t%s\n", c.count, kp::WideToUtf8(c.text).c_str());
  }
  return 0;
}

int Replace(tagKdaContext* context, int argc, char** argv) {
  const uint32_t title[] = {4, 0};
  const std::wstring find = kp::Utf8ToWide(argv[2]), replacement = kp::Utf8ToWide(argv[3]);
  int failed = 0;
  for (const auto& item : Items(context, argc, argv, 4)) failed += ReplaceInItem(item.Get(), title, find, replacement, 0, 0) < 0;
  return failed == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const bool stats = argc >= 3 && std::strcmp(argv[1], "stats") == 0;
  const bool replace = argc >= 4 && std::strcmp(argv[1], "replace") == 0;
  if (!stats && !replace) {
    std::fprintf(stderr, "usage: metadata_batch_tool stats <id> <file>... | replace <find> <replacement> <file>...\n");
    return 2;
  }
  KbaInit();
  KdaInit();
  tagKdaContext* context = KdaContextCreate_V6W(0, 0);
  const int result = stats ? Statistics(context, argc, argv) : Replace(context, argc, argv);
  KdaContextClose(context);
  KdaDone();
  KbaDone();
  return result;
}
