// SPDX-License-Identifier: GPL-3.0-or-later
// The page list of a document: pages 2 to n hang in the page array of the first page, each
// entry holding one reference.
#include <algorithm>
#include <initializer_list>
#include <memory>
#include <new>
#include <optional>
#include <span>

#include "kba/kim/extended_data.h"
#include "kba/kim/image_object.h"
#include "kba/kim_pages.h"

namespace {

using PageSpan = std::span<const HIMAGE>;

// A page array under construction; empty arrays have no allocation.
struct PageArray {
  std::unique_ptr<HIMAGE[]> entries;
  int32_t count = 0;
};

PageSpan Entries(const tagKimImage& document) {
  if (!document.pages || document.page_count <= 0) return {};
  return {document.pages, static_cast<size_t>(document.page_count)};
}

bool HoldsPage(const tagKimImage& document, HIMAGE page) { return std::ranges::count(Entries(document), page) > 0; }

// The runs joined in order into one new array; nullopt when memory fails.
std::optional<PageArray> JoinRuns(std::initializer_list<PageSpan> runs) {
  size_t total = 0;
  for (PageSpan run : runs) total += run.size();
  PageArray array;
  array.count = static_cast<int32_t>(total);
  if (total == 0) return array;
  array.entries.reset(new (std::nothrow) HIMAGE[total]);
  if (!array.entries) return std::nullopt;
  HIMAGE* out = array.entries.get();
  for (PageSpan run : runs) out = std::copy(run.begin(), run.end(), out);
  return array;
}

// Replaces the document's array (not the pages in it) by the new one.
void Install(tagKimImage& document, PageArray array) {
  delete[] document.pages;
  document.pages = array.entries.release();
  document.page_count = array.count;
}

// Takes the document's array out of it, leaving it without pages.
PageArray TakePages(tagKimImage& document) {
  PageArray array;
  array.entries.reset(document.pages);
  array.count = document.pages ? std::max(document.page_count, 0) : 0;
  document.pages = nullptr;
  document.page_count = 0;
  return array;
}

void DeletePages(const PageArray& array) {
  for (int32_t i = 0; i < array.count; ++i) KIMDeleteImage(array.entries[i]);
}

// Puts document B (`added`, with its pages) into document A: before A when position <= 0
// (B becomes the first page), else after A's page min(position, page count).
HIMAGE InsertDocument(tagKimImage& first, tagKimImage& added, int position) {
  const PageSpan first_pages = Entries(first);
  const PageSpan added_pages = Entries(added);
  const HIMAGE first_handle = KimHandleOf(&first);
  const HIMAGE added_handle = KimHandleOf(&added);
  if (position <= 0) {
    std::optional<PageArray> array = JoinRuns({added_pages, PageSpan(&first_handle, 1), first_pages});
    if (!array) return 0;
    Install(first, PageArray{});
    Install(added, std::move(*array));
    return added_handle;
  }
  const size_t before = std::min(static_cast<size_t>(position), first_pages.size() + 1) - 1;
  std::optional<PageArray> array = JoinRuns(
      {first_pages.first(before), PageSpan(&added_handle, 1), added_pages, first_pages.subspan(before)});
  if (!array) return 0;
  Install(added, PageArray{});
  Install(first, std::move(*array));
  return first_handle;
}

HIMAGE DeleteFirstPage(HIMAGE document) {
  KimImageLock first(document, kKimLockWrite);
  if (!first) return 0;
  const PageSpan entries = Entries(*first.Get());
  if (entries.empty()) {
    first.Release();
    KIMDeleteImage(document);
    return 0;
  }
  const HIMAGE successor = entries.front();
  KimImageLock next(successor, kKimLockWrite);
  if (!next) return 0;
  std::optional<PageArray> array = JoinRuns({entries.subspan(1)});
  if (!array) return 0;
  const PageArray own_pages = TakePages(*next.Get());
  Install(*next.Get(), std::move(*array));
  Install(*first.Get(), PageArray{});
  next.Release();
  first.Release();
  DeletePages(own_pages);
  KIMDeleteImage(document);
  return successor;
}

HIMAGE DeleteLaterPage(HIMAGE document, int page) {
  KimImageLock first(document, kKimLockWrite);
  if (!first) return 0;
  const PageSpan entries = Entries(*first.Get());
  const size_t index = static_cast<size_t>(page) - 2;
  if (index >= entries.size()) return 0;
  const HIMAGE removed = entries[index];
  std::optional<PageArray> array = JoinRuns({entries.first(index), entries.subspan(index + 1)});
  if (!array) return 0;
  Install(*first.Get(), std::move(*array));
  first.Release();
  KIMDeleteImage(removed);
  return document;
}

HIMAGE ReplaceLaterPage(HIMAGE document, HIMAGE image, int page) {
  KimImageLock first(document, kKimLockWrite);
  if (!first) return 0;
  const size_t index = static_cast<size_t>(page) - 2;
  if (index >= Entries(*first.Get()).size() || HoldsPage(*first.Get(), image) || !KimIsLiveImage(image)) return 0;
  const HIMAGE old = first->pages[index];
  KimTransferExtendedData(old, image);
  first->pages[index] = image;
  first.Release();
  KIMDeleteImage(old);
  return document;
}

HIMAGE ReplaceFirstPage(HIMAGE document, HIMAGE image, int copy_data, int icc) {
  {
    KimImageLock first(document, kKimLockRead);
    if (!first || HoldsPage(*first.Get(), image)) return 0;
  }
  if (!KimTransferPages(image, document)) return 0;
  if (copy_data) KimTransferExtendedData(document, image, 0, 0, 0, 0, icc ? 0 : 1);
  KIMDeleteImage(document);
  return image;
}

}  // namespace

int KimGetPageCount(HIMAGE image) {
  KimImageLock object(image, kKimLockRead);
  return object ? 1 + static_cast<int>(Entries(*object.Get()).size()) : 0;
}

HIMAGE KimGetPage(HIMAGE image, int page) {
  if (page == 0 || page == 1) return image;
  if (page < 2) return 0;
  KimImageLock object(image, kKimLockRead);
  if (!object) return 0;
  const PageSpan entries = Entries(*object.Get());
  return static_cast<size_t>(page) - 2 < entries.size() ? entries[page - 2] : 0;
}

HIMAGE KimAddPage(HIMAGE document, HIMAGE image, int position) {
  if (!document || !image || document == image) return 0;
  KimImageLock first(document, kKimLockWrite);
  KimImageLock added(image, kKimLockWrite);
  // A page already in either list would end up in a list twice, or in its own list.
  if (!first || !added || HoldsPage(*first.Get(), image) || HoldsPage(*added.Get(), document)) return 0;
  return InsertDocument(*first.Get(), *added.Get(), position);
}

HIMAGE KimDeletePage(HIMAGE document, int page) {
  if (!document || page < 0) return 0;
  return page <= 1 ? DeleteFirstPage(document) : DeleteLaterPage(document, page);
}

HIMAGE KimReplacePage(HIMAGE document, HIMAGE image, int page, int copy_data, int icc) {
  if (!document || !image || document == image || page < 0) return 0;
  return page <= 1 ? ReplaceFirstPage(document, image, copy_data, icc) : ReplaceLaterPage(document, image, page);
}

int KimTransferPages(HIMAGE target, HIMAGE source) {
  PageArray old_pages;
  {
    KimTransferLock images(source, target);
    // The target in the source's list would end up in its own list.
    if (!images || HoldsPage(*images.source(), target)) return 0;
    old_pages = TakePages(*images.target());
    Install(*images.target(), TakePages(*images.source()));
  }
  // Deleted after the move: the source may be one of them and lose its last reference here.
  DeletePages(old_pages);
  return 1;
}
