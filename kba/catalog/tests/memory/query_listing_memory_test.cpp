// SPDX-License-Identifier: GPL-3.0-or-later
// A catalogue query's listing when memory runs out in its own code on its threads (the
// worker's and the reading threads'): each of its allocations fails in turn, one a listing, and every time the
// folder still hears the end of the listing, the process goes on and no photo leaves the
// catalogue. A program of its own, since it puts its own allocator in place of the process's.
#include <execinfo.h>
#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "kba/catalog/catalogue_index.h"
#include "kba/catalog/catalogue_query_path.h"
#include "kba/catalog/tests/catalogue_test_item.h"
#include "kba/catalog/tests/context_catalogue.h"
#include "kba/catalog/tests/query_folder_names.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Where the listing's own code lies in the program: the functions of the query's folder source
// and of its kept paths, as nm lists them.
struct Code {
  uintptr_t begin, end;
};
std::vector<Code> g_listing;
std::vector<Code> g_worker;  // the worker thread's own procedure and the walk it runs, whichever the compiler kept

// Whether a function named by nm is one the worker thread runs below its procedure and only
// there (the reading threads run the listing's item maker, whose lambda is named in List).
bool IsWorkersOwn(const std::string& name) {
  for (const char* own : {"Worker(", "ListWhenThereIsRoom(", "List("}) {
    if (name.rfind(std::string("(anonymous namespace)::CKluFolderSource_IndexQuery::") + own, 0) == 0) return true;
  }
  return false;
}

void FindTheListingsCode() {
  const std::string command = "nm -C -S --defined-only " + fs::read_symlink("/proc/self/exe").string();
  FILE* symbols = popen(command.c_str(), "r");
  char line[4096];
  intptr_t shift = 0;
  while (symbols && fgets(line, sizeof line, symbols)) {
    unsigned long long address = 0, size = 0;
    char kind = 0;
    int name = 0;
    if (sscanf(line, "%llx %llx %c %n", &address, &size, &kind, &name) < 3 || (kind != 't' && kind != 'T')) continue;
    const std::string text = line + name;
    if (text.rfind("KluConstructIndexQueryPath(", 0) == 0) {
      shift = reinterpret_cast<intptr_t>(&KluConstructIndexQueryPath) - static_cast<intptr_t>(address);
    }
    const Code code{static_cast<uintptr_t>(address), static_cast<uintptr_t>(address + size)};
    if (text.find("CKluFolderSource_IndexQuery::") != std::string::npos || text.find("FoundPaths::") != std::string::npos) {
      g_listing.push_back(code);
    }
    if (IsWorkersOwn(text)) g_worker.push_back(code);
  }
  if (symbols) pclose(symbols);
  for (std::vector<Code>* codes : {&g_listing, &g_worker}) {
    for (Code& code : *codes) code = {code.begin + shift, code.end + shift};
  }
}

// The listing's allocations still to come before the one that fails; 0 when none is to fail.
std::atomic<long> g_allocations_left{0};
std::atomic<bool> g_failed{false};
// Only the worker's allocations are counted: its share of the work varies less between
// listings than that of all the threads together.
std::atomic<bool> g_worker_only{false};
thread_local bool g_looking = false;  // the stack is being walked, which may allocate itself
// The folder's own thread, which asks the source for its listing: what the folder allocates
// there is the folder's, not the listing's.
const pthread_t g_folder_thread = pthread_self();

bool CalledByTheListing() {
  if (g_looking) return false;
  g_looking = true;
  void* frames[64];
  const int count = backtrace(frames, 64);
  bool found = false, worker = false;
  for (int i = 1; i < count; ++i) {
    const auto at = reinterpret_cast<uintptr_t>(frames[i]);
    for (const Code& code : g_listing) found = found || (at >= code.begin && at < code.end);
    for (const Code& code : g_worker) worker = worker || (at >= code.begin && at < code.end);
  }
  g_looking = false;
  return found && (worker || !g_worker_only);
}

bool FailsNow() {
  if (g_allocations_left.load(std::memory_order_relaxed) == 0 || pthread_equal(pthread_self(), g_folder_thread) ||
      !CalledByTheListing()) {
    return false;
  }
  long left = g_allocations_left.load(std::memory_order_relaxed);
  while (left > 0 && !g_allocations_left.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) {
  }
  if (left != 1) return false;
  g_failed = true;
  return true;
}

void* Allocate(std::size_t size) noexcept { return FailsNow() ? nullptr : std::malloc(size ? size : 1); }

}  // namespace

void* operator new(std::size_t size) {
  if (void* block = Allocate(size)) return block;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }

namespace {

class QueryListingOutOfMemory : public ContextCatalogue {};

TEST_F(QueryListingOutOfMemory, EveryAllocationThatFailsLeavesTheListingEndedAndTheCatalogueWhole) {
  const fs::path photos = kelvo::test::MakeTempDir("photos");
  for (const char* name : {"tulips-1.jpg", "tulips-2.jpg", "tulips-3.jpg"}) {
    const fs::path photo = photos / name;
    ASSERT_EQ(kelvo::test::RunProgram("/usr/local/bin/convert", {"-size", "32x24", "xc:red", photo.string()}).exit_code, 0);
    ASSERT_EQ(index_->RefreshFile(context_, photo.wstring().c_str()), S_OK);
  }
  CatalogueTestItem card(L"/media/kelvo-absent-user/CARD/DCIM/tulips-card.jpg");  // listed as offline
  ASSERT_EQ(index_->WriteItem(&card), S_OK);
  const std::vector<std::string> all = {"tulips-1.jpg", "tulips-2.jpg", "tulips-3.jpg", "tulips-card.jpg"};
  ASSERT_EQ(QueryFolderNames(context_, L"index://ft:tulips"), all);
  FindTheListingsCode();
  ASSERT_FALSE(g_listing.empty());
  ASSERT_FALSE(g_worker.empty());

  // The threads share out the work differently from one listing to the next, so that a listing
  // may allocate less than the one before: the sweep ends after a few that no failure struck.
  for (const bool worker_only : {true, false}) {
    g_worker_only = worker_only;
    long failing = 1;
    for (int unstruck = 0; unstruck < 5; ++failing) {
      g_failed = false;
      g_allocations_left = failing;
      const kp::ComPtr<IKdaFolder> folder = FinishedQueryFolder(context_, L"index://ft:tulips");
      const bool struck = g_failed;
      unstruck = struck ? 0 : unstruck + 1;
      g_allocations_left = 0;
      ASSERT_TRUE(folder && folder->IsSourceComplete()) << "allocation " << failing;
      int32_t count = 0;
      EXPECT_EQ(index_->GetImageCount(&count), S_OK);
      ASSERT_EQ(count, 4) << "allocation " << failing;
      if (!struck) EXPECT_EQ(QueryFolderNames(context_, L"index://ft:tulips"), all);
    }
    EXPECT_GT(failing, 20);  // the listing's threads allocated, and each allocation failed once
  }
}

}  // namespace
