// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/filters/filter_helpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <vector>

#include "kba/kim_formats.h"
#include "kba/registry.h"
#include "klu/filters/filter_queue.h"
#include "klu/filters/filter_registry.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/dialog.h"
#include "platform/ui/afx/afxdlg.h"
#include "platform/ui/queue.h"
#include "platform/win/resource.h"

namespace {

// Looks up filter registry rows, turns the progress of one pass into progress over several, and
// computes target sizes, simplified paths, combined masks and dialog template data. The lookups go
// through one linear scan of the registry table. The two progress adapters keep what they must
// remember in the caller's record, so one record has to serve a whole run. The template readers
// copy the resource into 16-bit words and tell the two template layouts apart before they index
// it. Nothing here keeps mutable state of its own between calls.
constexpr UINT kNameCollisionText = 31343;
constexpr UINT kAllowNameCollisionText = 31342;

template <typename Match>
const sFilterRegistryEntry* FindRow(Match match) {
  // A row with commandId 0 ends the table, so a search for command id 0 finds nothing. When
  // several rows match, the first one wins.
  for (const sFilterRegistryEntry* row = GetFilterRegistry(); row->commandId != 0; ++row) {
    if (match(*row)) return row;
  }
  return nullptr;
}

// The cast truncates toward zero, so adding 0.5 rounds to nearest for the non-negative sizes used
// here: 133.4 gives 133, 133.5 gives 134.
int RoundHalfUp(double value) { return static_cast<int>(value + 0.5); }

// (overall, range) of a pass of several: done + total x (pass - 1), total x passCount.
void Overall(int done, int total, const sFilterProgressRecord& record, int* overall, int* range) {
  *overall = done + total * std::max(record.pass - 1, 0);
  *range = total * record.passCount;
}

// A null cancel pointer means the run cannot be cancelled this way. The int is read afresh on each
// call, so setting it takes effect at the next progress report.
int Cancelled(const sFilterProgressRecord& record) {
  return record.cancel != nullptr && *record.cancel != 0 ? -1 : 0;
}

std::wstring FileNameOf(const std::wstring& path) {
  const size_t slash = path.find_last_of(L'/');
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

}  // namespace

int FindRowByPageId(unsigned pageId) {
  const auto* row = FindRow([&](const sFilterRegistryEntry& r) { return r.pageId == pageId; });
  return row != nullptr ? static_cast<int>(row - GetFilterRegistry()) : -1;
}

int GetNameIdByPageId(unsigned pageId) {
  const auto* row = FindRow([&](const sFilterRegistryEntry& r) { return r.pageId == pageId; });
  return row != nullptr ? static_cast<int>(row->commandId) : -1;
}

int GetPageIdByNameId(unsigned nameId) {
  const auto* row = FindRow([&](const sFilterRegistryEntry& r) { return r.commandId == nameId; });
  return row != nullptr ? static_cast<int>(row->pageId) : -1;
}

int GetPageIdByKey(const wchar_t* key) {
  // wcscasecmp needs two real strings, so a null key is answered here as not found.
  if (key == nullptr) return -1;
  const auto* row = FindRow([&](const sFilterRegistryEntry& r) { return wcscasecmp(r.settingsKey, key) == 0; });
  return row != nullptr ? static_cast<int>(row->pageId) : -1;
}

int GetNameIdByKey(const wchar_t* key) {
  if (key == nullptr) return -1;
  const auto* row = FindRow([&](const sFilterRegistryEntry& r) { return wcscasecmp(r.settingsKey, key) == 0; });
  return row != nullptr ? static_cast<int>(row->commandId) : -1;
}

const wchar_t* GetKeyByPageId(unsigned pageId) {
  const auto* row = FindRow([&](const sFilterRegistryEntry& r) { return r.pageId == pageId; });
  return row != nullptr ? row->settingsKey : nullptr;
}

int PostProgress(int done, int total, void* data) {
  auto& record = *static_cast<sFilterProgressRecord*>(data);
  int position = 0, range = 0;
  Overall(done, total, record, &position, &range);
  if (range != 0) {
    // Scales to percent: done 50 of 200 in pass 2 of 2 is 250 of 400, which gives 62.5 and rounds
    // to 63. A range of 0 skips this step, which avoids the division, and is posted as it is.
    position = static_cast<int>(static_cast<float>(position) * (100.0f / static_cast<float>(range)) + 0.5f);
    range = 100;
  }
  // The window gets a message only when the rounded percentage or the range changes, so thousands
  // of small steps post about a hundred messages per run instead of flooding its queue.
  if (position != record.lastPos || range != record.lastRange) {
    PostMessageW(static_cast<HWND>(record.data), WM_FILTER_PROGRESS, static_cast<WPARAM>(position), range);
    record.lastPos = position;
    record.lastRange = range;
  }
  return Cancelled(record);
}

int ForwardProgress(int done, int total, void* data) {
  auto& record = *static_cast<sFilterProgressRecord*>(data);
  int overall = 0, range = 0;
  Overall(done, total, record, &overall, &range);
  if (record.callback != nullptr) {
    // The callback's own non-zero answer comes first; the cancel int is looked at only when the
    // callback is absent or answers 0.
    const int answer = record.callback(overall, range, record.data);
    if (answer != 0) return answer;
  }
  return Cancelled(record);
}

int MapCornerPosition(int value, int toIndex) {
  // Indexed by code, giving the cell counted row by row from the top left: code 7 (left) is cell
  // 3, and cell 3 maps back to 7. Code 0 and codes out of range give the centre cell 4.
  static constexpr int kCellOfCode[9] = {4, 0, 1, 2, 6, 7, 8, 3, 5};
  if (toIndex != 0) return value >= 1 && value <= 8 ? kCellOfCode[value] : 4;
  // The search starts at 1 because cell 4 and unknown cells fall through to 0, the centre code.
  for (int code = 1; code <= 8; ++code) {
    if (kCellOfCode[code] == value) return code;
  }
  return 0;
}

// Each mode sets rw and rh, the scaled size; the cropping modes also set cw and ch, the part that
// is kept. *w and *h are written only on success, so a caller's request survives an answer of 0.
int ComputeTargetSize(int W, int H, int* w, int* h, int mode) {
  if (W <= 0 || H <= 0) return 0;
  const double sw = W, sh = H, bw = *w, bh = *h;
  int rw = *w, rh = *h, cw = 0, ch = 0;
  switch (mode) {
    case 1: {
      if (*w == 0 || *h == 0) return 0;
      const double s = std::min(bw / sw, bh / sh);
      rw = std::min(RoundHalfUp(sw * s), *w);
      rh = std::min(RoundHalfUp(sh * s), *h);
      // Rounding can leave a side one pixel short of the box, so it is raised to fit: 1000 x 996
      // into 200 x 200 scales to 200 x 199 and becomes 200 x 200.
      if (rw == *w - 1) rw = *w;
      if (rh == *h - 1) rh = *h;
      break;
    }
    case 2:
      if (*w == 0) return 0;
      rh = RoundHalfUp(bw / sw * sh);
      break;
    case 3:
      if (*h == 0) return 0;
      rw = RoundHalfUp(bh / sh * sw);
      break;
    case 5:
      return 0;
    case 6: {
      if (*w == 0) return 0;
      // Here *w is a total pixel count, and the root spreads the area ratio over both sides: 4000
      // x 3000 with *w = 3000000 gives a scale of 0.5, hence 2000 x 1500.
      const double s = std::sqrt(bw / (sw * sh));
      rw = RoundHalfUp(sw * s);
      rh = RoundHalfUp(sh * s);
      break;
    }
    case 7:
      if (*w == 0 || *h == 0) return 0;
      // Here *w and *h are percentages of the source sides, so 50 and 25 turn 800 x 600 into 400 x
      // 150.
      rw = RoundHalfUp(bw / 100.0 * sw);
      rh = RoundHalfUp(bh / 100.0 * sh);
      break;
    case 8:
      if (*w == 0 || *h == 0) return 0;
      // The source's shorter side is scaled to the box and the other side is cut to it: 400 x 200
      // for a 100 x 100 box scales to 200 x 100, then crops to 100 x 100. A side that scales to
      // less than the box is not padded.
      if (W > H) {
        rh = *h;
        rw = RoundHalfUp(bh / sh * sw);
      } else {
        rw = *w;
        rh = RoundHalfUp(bw / sw * sh);
      }
      cw = std::min(*w, rw);
      ch = std::min(*h, rh);
      break;
    case 9:
      if (*w == 0) return 0;
      rh = RoundHalfUp(bw / sw * sh);
      cw = *w;
      ch = std::min(*h, rh);
      break;
    case 10:
      if (*h == 0) return 0;
      rw = RoundHalfUp(bh / sh * sw);
      cw = std::min(*w, rw);
      ch = *h;
      break;
    default:
      break;
  }
  if (rw == 0) rw = 1;
  if (rh == 0) rh = 1;
  // The limit is tested on the scaled size before the crop replaces it, so a small crop out of an
  // oversized scaling still fails.
  if (*w == 0 || rw >= 65536 || rh >= 65536) return 0;
  if (cw > 0 && ch > 0) {
    rw = cw;
    rh = ch;
  }
  *w = rw;
  *h = rh;
  return 1;
}

// Null and empty paths count as relative; the null test must come first because path[0] is read
// after it.
int IsRelativePath(const wchar_t* path) { return path == nullptr || path[0] != L'/' ? 1 : 0; }

int SimplifyPath(std::wstring& path, int keepTrailing) {
  // The slash goes on first so that a final ".." is also seen as "/../" below: "/a/b/.." ends as
  // "/a/". A slash that was already there is merged by the next steps.
  if (keepTrailing != 0) path += L'/';
  std::replace(path.begin(), path.end(), L'\\', L'/');
  // One slash is removed per search, so longer runs shrink step by step: "a///b" becomes "a//b",
  // then "a/b". The separators must already be unified for this to find them.
  for (size_t p; (p = path.find(L"//")) != std::wstring::npos;) path.erase(p, 1);
  for (size_t p; (p = path.find(L"/./")) != std::wstring::npos;) path.erase(p, 2);
  if (path.rfind(L"./", 0) == 0 && path.size() > 2) path.erase(0, 2);
  for (size_t p; (p = path.find(L"/../")) != std::wstring::npos;) {
    if (p == 0) {
      path.erase(0, 3);  // nothing lies above the root
      continue;
    }
    const size_t previous = path.rfind(L'/', p - 1);
    const size_t from = previous == std::wstring::npos ? 0 : previous;
    // Removes the segment before ".." but keeps one separator: in "/a/b/../c" five characters go
    // from index 2, leaving "/a/c". With no earlier slash the following one goes too, so "a/../b"
    // becomes "b".
    path.erase(from, p + (previous == std::wstring::npos ? 4 : 3) - from);
  }
  // The size test keeps the root "/" from turning into an empty path.
  if (keepTrailing == 0 && path.size() > 1 && path.back() == L'/') path.pop_back();
  return 1;
}

bool HasPixels(HIMAGE image) { return image != 0 && KIMWidth(image) > 0 && KIMGetBits(image) != nullptr; }

HIMAGE CombineMasks(HIMAGE alpha, HIMAGE selection) {
  if (alpha == 0) return selection != 0 ? KIMCreateImageFrom(selection, 1) : 0;
  const int bits = KIMbpp(alpha);
  if (bits != 8 && bits != 16) return 0;
  const int width = KIMWidth(alpha), height = KIMHeight(alpha);
  if (selection != 0 && (KIMWidth(selection) != width || KIMHeight(selection) != height)) return 0;
  if (selection != 0 && KIMbpp(selection) != bits) return KIMCreateImageFrom(selection, 1);
  HIMAGE mask = KimCreateImageEx(width, height, bits, 1, 1);
  if (mask == 0) return 0;
  if (bits == 8) KimInitAlphaPalette(mask);
  const int stride = KIMGetScanBytes(alpha);
  const BYTE* a = KIMGetBits(alpha);
  const BYTE* s = selection != 0 ? KIMGetBits(selection) : nullptr;
  const int sstride = selection != 0 ? KIMGetScanBytes(selection) : 0;
  BYTE* m = KIMGetBits(mask);
  const int mstride = KIMGetScanBytes(mask);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (bits == 8) {
        const BYTE on = s != nullptr ? s[y * sstride + x] : 255;
        // Alpha acts as a gate and is not multiplied in: alpha 1 with selection 128 gives 128, and
        // alpha 0 gives 0. Without a selection, every pixel with non-zero alpha gets the full
        // value.
        m[y * mstride + x] = a[y * stride + x] != 0 ? on : 0;
      } else {
        uint16_t av = 0, sv = 65535;
        // memcpy reads and writes the 16-bit samples without assuming that the byte rows are
        // aligned for them.
        std::memcpy(&av, a + y * stride + 2 * x, 2);
        if (s != nullptr) std::memcpy(&sv, s + y * sstride + 2 * x, 2);
        const uint16_t out = av != 0 ? sv : 0;
        std::memcpy(m + y * mstride + 2 * x, &out, 2);
      }
    }
  }
  return mask;
}

namespace {

// Skips a menu or class field of a dialog template: 0xFFFF and an ordinal, or a zero-ended text.
size_t SkipNameField(const uint16_t* words, size_t count, size_t at) {
  // An empty field is a single zero word and moves on by one. The result may lie past the end, so
  // callers must check it before reading.
  if (at < count && words[at] == 0xFFFF) return at + 2;
  while (at < count && words[at] != 0) ++at;
  return at + 1;
}

// The words of dialog template `templateId` of the language module, empty when it has none.
std::vector<uint16_t> TemplateWords(unsigned templateId) {
  const auto data = kp::FindResourceData(AfxGetResourceHandle(), RT_DIALOG, static_cast<WORD>(templateId));
  if (!data.has_value()) return {};
  // Halving the byte count drops an odd last byte, which keeps the copy within both buffers.
  std::vector<uint16_t> words(data->size() / 2);
  std::memcpy(words.data(), data->data(), words.size() * 2);
  return words;
}

bool IsExtendedTemplate(const std::vector<uint16_t>& words) {
  return words.size() >= 2 && words[0] == 1 && words[1] == 0xFFFF;
}

}  // namespace

SIZE GetDialogTemplateSize(unsigned templateId) {
  const std::vector<uint16_t> words = TemplateWords(templateId);
  // The width and height words follow the styles, the item count and the position.
  const size_t cx = IsExtendedTemplate(words) ? 11 : 7;
  if (words.size() < cx + 2) return SIZE{0, 0};
  return SIZE{static_cast<int16_t>(words[cx]), static_cast<int16_t>(words[cx + 1])};
}

wchar_t* GetDialogCaption(unsigned templateId) {
  const std::vector<uint16_t> words = TemplateWords(templateId);
  if (words.empty()) return nullptr;
  // The menu field comes right after the height word, at word 13 of an extended template and word
  // 9 of a plain one. Menu, class and caption have variable lengths and must be walked in that
  // order.
  size_t at = IsExtendedTemplate(words) ? 13 : 9;
  at = SkipNameField(words.data(), words.size(), at);  // the menu
  at = SkipNameField(words.data(), words.size(), at);  // the window class
  std::wstring caption;
  // Each 16-bit word is widened on its own because wchar_t may be larger. A template without a
  // caption gives an empty string, not null.
  for (; at < words.size() && words[at] != 0; ++at) caption += static_cast<wchar_t>(words[at]);
  auto* copy = new wchar_t[caption.size() + 1];
  std::wcscpy(copy, caption.c_str());
  return copy;
}

int ConfirmOutputNames(HWND owner, CFilterQueue* queue, int currentFirst) {
  std::wstring first, second;
  if (queue->CheckOutputNameCollisions(currentFirst, first, second) != 0) return 1;
  const std::wstring a = FileNameOf(first), b = FileNameOf(second);
  if (KbaLoadRegBOOLW(L"Preferences\\Filter", L"AllowNameCollision", 0, 0) == 0) {
    AppMessageBox(owner, LoadTextFilled(kNameCollisionText, {a, b}).c_str(), MB_OK | MB_ICONERROR, nullptr);
    return 0;
  }
  // No is the default button, and any answer other than Yes stops the run.
  const int answer = AppMessageBox(owner, LoadTextFilled(kAllowNameCollisionText, {a, b}).c_str(),
                                   MB_YESNO | MB_DEFBUTTON2 | MB_ICONERROR, nullptr);
  return answer == IDYES ? 1 : 0;
}

void SetExtensionForFormat(std::wstring& path, const wchar_t* suffix, unsigned formatId) {
  const size_t slash = path.find_last_of(L'/');
  const size_t start = slash == std::wstring::npos ? 0 : slash + 1;
  size_t dot = path.find_last_of(L'.');
  // A dot in a folder name or at the very start of the file name does not begin an extension:
  // "/a.b/pic" and "/out/.pic" both count as having none.
  if (dot == std::wstring::npos || dot <= start) dot = path.size();
  std::wstring name = path.substr(start, dot - start);
  std::wstring extension = path.substr(dot);
  // The cut to 259 characters applies to the name without folder or extension, so the extension is
  // never lost to a long suffix.
  if (suffix != nullptr) name = (name + suffix).substr(0, 259);
  wchar_t formatExtension[256] = {};
  // The old extension stays when formatId is 0 or the format yields none: "/out/pic.jpg" with
  // suffix "_s" and format 0 becomes "/out/pic_s.jpg".
  if (formatId != 0 && GetFormatExtension(formatId, formatExtension) != 0) extension = formatExtension;
  path = path.substr(0, start) + name + extension;
}
