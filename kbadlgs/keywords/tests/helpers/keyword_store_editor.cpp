// SPDX-License-Identifier: GPL-3.0-or-later
// One of two programs that edit one keywords file at the same time, each through its own
// keyword store. Usage: keyword_store_editor <folder> first|second
//   first:  opens Places, adds Europe/Brno, then waits for the other program's change.
//   second: opens Places, waits for Brno, then at once replaces it by Europe/Oslo (a file of
//           the same size, written within the same second).
// Each prints what its store shows at the end: the keywords under Europe and whether Places
// is open. Exit status 0, or 1 when the awaited change never came.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "kbadlgs/keywords/keyword_store.h"
#include "platform/win/text.h"

namespace {

using Entry = KwgKeywordSet::Entry;

// Polls as the control's timer does, until the store shows the keyword (or about 20 seconds pass).
bool AwaitKeyword(CKwgKeywordStore& store, const wchar_t* name, bool present) {
  for (int round = 0; round < 2000; ++round) {
    store.Poll();
    if ((store.Set().FindKeyword(name) != nullptr) == present) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

void PrintState(CKwgKeywordStore& store) {
  std::string names;
  for (const wchar_t* name : {L"Brno", L"Oslo", L"Prague"}) {
    if (store.Set().FindKeyword(name)) names += (names.empty() ? "" : ",") + kp::WideToUtf8(name);
  }
  const Entry* places = store.Set().FindKeyword(L"Places");
  const bool open = places && places->value->place && places->value->place->value.payload.collapsed == 0;
  std::printf("europe %s\nplaces %s\n", names.c_str(), open ? "open" : "closed");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string role = argv[2];
  CKwgKeywordStore store;
  store.SetKeywordStorage(kp::Utf8ToWide(argv[1]).c_str());
  Entry* places = store.Set().FindKeyword(L"Places");
  if (!places || !places->value->place) return 2;
  places->value->place->value.payload.collapsed = 0;
  bool awaited = false;
  if (role == "first") {
    if (store.AddKeyword(store.Set().FindKeyword(L"Europe"), L"Brno", nullptr, nullptr, false, nullptr, nullptr) != S_OK) {
      return 2;
    }
    awaited = AwaitKeyword(store, L"Oslo", true);
  } else {
    awaited = AwaitKeyword(store, L"Brno", true);
    store.BeginUpdate();
    store.DeleteKeyword(store.Set().FindKeyword(L"Brno")->value->place, false);
    store.AddKeyword(store.Set().FindKeyword(L"Europe"), L"Oslo", nullptr, nullptr, false, nullptr, nullptr);
    store.EndUpdate();
  }
  PrintState(store);
  return awaited ? 0 : 1;
}
