// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/kim/batch_rename.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>
#include <string_view>

#include "kba/folder_items.h"
#include "kba/kim_formats.h"
#include "kba/kim_info.h"
#include "kba/kim_loading.h"
#include "kba/kim/image_object.h"
#include "kba/text_templates.h"
#include "platform/win/clock.h"
#include "platform/win/files.h"

namespace {

// Builds the new name of one file from a name template and an extension template.
// KimConvertRenameW splits the old path, gathers picture, date and shell item from the source
// file, expands both templates into fixed buffers and joins the results. A name template starting
// with "*" sends both expansions to the text-template engine; otherwise Walker reads brace groups
// itself and passes only {X+}...{X-} blocks to the engine. Walker appends through one Output,
// which keeps the buffer terminated and drops what does not fit. A refused name or an exception
// ends in a null result.
constexpr size_t kBuffer = 8192;
constexpr size_t kBlockLimit = 1024;
constexpr size_t kNameLimit = 255;
constexpr uint32_t kArtistItem = 5;
constexpr uint32_t kDescriptionItem = 4;
constexpr uint32_t kDateTakenItem = 12;
constexpr UINT kInformationLoad = 0x100193;
constexpr int32_t kItemForPath = 5;

// The output of an expansion: pieces are appended whole or not at all.
class Output {
 public:
  // Writes nothing itself: the caller must pass a size above 0 and have set buffer[0] to zero.
  // From then on length_ stays below size_ and marks the terminator.
  Output(wchar_t* buffer, size_t size) : buffer_(buffer), size_(size) {}
  void Add(wchar_t c) {
    // One place stays reserved for the terminator, so a size of 4 holds 3 characters.
    if (length_ + 1 < size_) buffer_[length_++] = c, buffer_[length_] = L'\0';
  }
  void Add(std::wstring_view piece) {
    if (piece.size() == 1) return Add(piece[0]);
    // A dropped piece does not end the output: with size 8 and length 5, three characters are
    // refused but a single one after them still fits.
    if (length_ + piece.size() >= size_) return;
    piece.copy(buffer_ + length_, piece.size());
    length_ += piece.size();
    buffer_[length_] = L'\0';
  }
  wchar_t* End() { return buffer_ + length_; }
  // Includes the terminator's place, so 1 means full.
  size_t Room() const { return size_ - length_; }
  // Counts the characters again after the engine wrote at the end.
  void Recount() { length_ += std::wcslen(buffer_ + length_); }

 private:
  wchar_t* buffer_;
  size_t size_;
  size_t length_ = 0;
};

std::wstring Formatted(const wchar_t* format, int value) {
  wchar_t text[32];
  std::swprintf(text, 32, format, value);
  return text;
}

// The counter padded with zeros to the width, held to 1..10 digits.
std::wstring Counter(int counter, int width) {
  wchar_t text[32];
  // The width is a minimum: counter 7 with width 3 gives "007", 12345 stays whole.
  std::swprintf(text, 32, L"%0*d", std::clamp(width, 1, 10), counter);
  return text;
}

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// What one expansion reads. The names are views and the date is a reference, so the caller's
// arguments must outlive it.
struct Context {
  IKdaItem* item;
  HIMAGE picture;
  std::wstring_view name;
  std::wstring_view extension;
  const SYSTEMTIME& date;
  int counter;
  int counter_width;
};

// Characters a..b (1-based, inclusive) of the text.
std::wstring_view Range(std::wstring_view text, int a, int b) {
  // Positions below 1 count as 1. For "photo", 2 to 3 gives "ho"; an end beyond the text is cut to
  // its last character, and an end before the start gives nothing.
  const size_t first = static_cast<size_t>(std::max(a - 1, 0));
  size_t last = static_cast<size_t>(std::max(b - 1, 0));
  // Must precede the next line, where size() - 1 would wrap around for an empty text.
  if (first >= text.size()) return {};
  last = std::min(last, text.size() - 1);
  if (last < first) return {};
  return text.substr(first, last - first + 1);
}

// Expands the text-template engine's block for the item at the end of the output.
void ExpandBlock(const Context& c, const std::wstring& block, Output& out) {
  if (!c.item || out.Room() <= 1) return;
  wchar_t* at = out.End();
  const wchar_t* sources[] = {block.c_str()};
  wchar_t* outputs[] = {at};
  const size_t capacities[] = {out.Room()};
  Kda::ReplaceExifInStringsW(c.item, 1, sources, outputs, capacities, 0, nullptr, 0, 1, nullptr);
  // Only the engine's new text is cleaned, from the old end on; what the output held before is
  // left as it is.
  KimReplaceInvalidFileNameChars(at);
  out.Recount();
}

// The metadata text of the picture, invalid characters replaced.
std::wstring MetadataText(HIMAGE picture, uint32_t id) {
  if (!picture) return {};
  wchar_t text[260] = {};
  InfoItemDetails details{};
  details.id = id;
  // The size is in bytes and leaves out the last character, which stays zero and ends the text.
  details.size = sizeof(text) - sizeof(wchar_t);
  if (!KimInfoGetDataValue(picture, text, &details)) return {};
  KimReplaceInvalidFileNameChars(text);
  return text;
}

// Reads a template once from left to right. The methods share the cursor i_, which only moves
// forward, and each leaves it behind what it consumed. A group may hold several tokens: with name
// "photo", counter 7 and width 3, "{NC}" gives "photo007".
class Walker {
 public:
  Walker(const Context& c, std::wstring_view text, Output& out) : c_(c), t_(text), out_(out) {}

  void Run() {
    while (i_ < t_.size()) {
      const wchar_t ch = t_[i_++];
      if (ch == L'{') {
        Group();
      } else if (ch != L'}') {
        out_.Add(ch);
      }
    }
  }

 private:
  bool More() const { return i_ < t_.size(); }
  wchar_t Peek() const { return More() ? t_[i_] : L'\0'; }
  // Gives up on the rest of a group; what its earlier tokens wrote stays. Without a closing brace
  // the whole remaining template is skipped.
  void SkipPastBrace() {
    while (More() && t_[i_] != L'}') ++i_;
    if (More()) ++i_;
  }
  // Gives 0 when no digit follows. The cap keeps the next multiplication by ten within int, while
  // further digits are still consumed.
  int Number() {
    int value = 0;
    while (More() && IsDigit(t_[i_])) value = std::min(value * 10 + (t_[i_++] - L'0'), 1000000);
    return value;
  }

  // Tokens up to the group's "}".
  void Group() {
    while (More()) {
      const wchar_t token = t_[i_++];
      const wchar_t upper = static_cast<wchar_t>(std::towupper(token));
      if (token == L'}') return;
      if (upper == L'N' || upper == L'E') {
        // False means that Part has already passed the closing brace or reached the end, so
        // reading on would treat plain text as tokens.
        if (!Part(upper == L'N' ? c_.name : c_.extension)) return;
      } else if (upper == L'C') {
        out_.Add(Counter(c_.counter, c_.counter_width));
      } else if (token == L'M' || token == L'm' || upper == L'D' || upper == L'H' || upper == L'S' || upper == L'Y' ||
                 upper == L'R') {
        out_.Add(DateField(token));
      } else if (upper == L'A' || upper == L'T') {
        // A and T must be the last token of their group; anything but "}" after them discards them
        // with the rest.
        if (Peek() != L'}') return SkipPastBrace();
        ++i_;
        out_.Add(MetadataText(c_.picture, upper == L'A' ? kArtistItem : kDescriptionItem));
        return;
      } else if (upper == L'X') {
        // The cursor is at most the template's length, so substr cannot throw here; near the end
        // it returns a shorter view, which fails the comparison.
        if (t_.substr(i_, 2) != L"+}") return SkipPastBrace();
        i_ += 2;
        return Block();
      } else {
        return SkipPastBrace();
      }
    }
  }

  std::wstring DateField(wchar_t token) const {
    const SYSTEMTIME& d = c_.date;
    // Case decides between month and minute first; only then are the remaining letters folded. Y
    // and R both end in the default, the year without padding.
    switch (token) {
      case L'M': return Formatted(L"%02d", d.wMonth);
      case L'm': return Formatted(L"%02d", d.wMinute);
      default: break;
    }
    switch (std::towupper(token)) {
      case L'D': return Formatted(L"%02d", d.wDay);
      case L'H': return Formatted(L"%02d", d.wHour);
      case L'S': return Formatted(L"%02d", d.wSecond);
      default: return Formatted(L"%d", d.wYear);
    }
  }

  // The name or extension after N or E; false when the group ended.
  bool Part(std::wstring_view text) {
    // A group left open at the end of the template still yields its text.
    if (!More()) {
      out_.Add(text);
      return false;
    }
    if (Peek() == L'}') {
      ++i_;
      out_.Add(text);
      return false;
    }
    if (!IsDigit(Peek())) {
      out_.Add(text);
      return true;
    }
    // A range such as "{N1-4}" takes "holi" from "holiday".
    const int a = Number();
    if (Peek() != L'-') {  // malformed: skipped from here past the next "}" after it
      // The step also passes a "}" standing right after the number, so in "{N3}-{C}x" everything
      // up to the second brace is skipped and only "x" remains.
      if (More()) ++i_;
      SkipPastBrace();
      return false;
    }
    ++i_;
    const int b = Number();
    out_.Add(Range(text, a, b));
    if (Peek() == L'}') {
      ++i_;
      return false;
    }
    return More();
  }

  // The text up to {X-}, expanded by the text-template engine.
  void Block() {
    std::wstring block;
    const auto collect = [&](wchar_t ch) {
      // Characters over the limit are dropped, but the scan goes on so that {X-} is still found.
      if (block.size() < kBlockLimit) block.push_back(ch);
    };
    while (More()) {
      const wchar_t ch = t_[i_++];
      if (ch != L'{') {
        collect(ch);
        continue;
      }
      const std::wstring_view rest = t_.substr(i_, 3);
      // The length is tested first because the view is shorter than three characters near the end.
      const bool mark = rest.size() == 3 && std::towupper(rest[0]) == L'X' && rest[2] == L'}';
      if (mark && rest[1] == L'-') {
        i_ += 3;
        return ExpandBlock(c_, block, out_);
      }
      // Blocks do not nest: an inner {X+} is dropped and the first {X-} ends the block.
      if (mark && rest[1] == L'+') {
        i_ += 3;
        continue;
      }
      collect(ch);
      // Takes the next character along unread, so the second brace of a doubled "{{" cannot open a
      // marker: "{{X-}" stays text.
      if (More()) collect(t_[i_++]);
    }
    // A block without {X-} runs to the end of the template.
    ExpandBlock(c_, block, out_);
  }

  const Context& c_;
  std::wstring_view t_;
  Output& out_;
  size_t i_ = 0;
};

// A value for a keyword definition of the text-template engine: characters that would end
// or open its syntax are made safe ("{" doubled; quote and backslash, which no file name
// keeps, become "_").
std::wstring DefinitionValue(std::wstring_view value) {
  std::wstring safe;
  for (const wchar_t c : value) {
    if (c == L'{') safe += L"{{";
    else if (c == L'"' || c == L'\\') safe += L'_';
    else safe += c;
  }
  return safe;
}

struct PathParts {
  std::wstring name;
  std::wstring extension;  // without its dot
};

// Only "/" separates folders, and it is cut off first so that a dot in a folder name does not
// count. The last dot decides: "a/b.tar.gz" gives "b.tar" and "gz", while ".profile" gives an
// empty name.
PathParts Split(std::wstring_view path) {
  const size_t slash = path.find_last_of(L'/');
  std::wstring_view file = slash == std::wstring_view::npos ? path : path.substr(slash + 1);
  const size_t dot = file.find_last_of(L'.');
  if (dot == std::wstring_view::npos) return {std::wstring(file), {}};
  return {std::wstring(file.substr(0, dot)), std::wstring(file.substr(dot + 1))};
}

// File times are kept in UTC and need the local conversion; the picture's own date is passed with
// local false and taken as stored.
SYSTEMTIME ToSystemTime(const FILETIME& time, bool local) {
  FILETIME converted = time;
  if (local) FileTimeToLocalFileTime(&time, &converted);
  SYSTEMTIME date{};
  FileTimeToSystemTime(&converted, &date);
  return date;
}

struct FileTimes {
  FILETIME written{};
  FILETIME created{};
};

// Reads the times from the directory entry without opening the file; a file that is not found
// leaves both at zero.
FileTimes TimesOf(const wchar_t* path) {
  FileTimes times;
  WIN32_FIND_DATAW data{};
  const HANDLE found = FindFirstFileW(path, &data);
  if (found == INVALID_HANDLE_VALUE) return times;
  FindClose(found);
  times.written = data.ftLastWriteTime;
  times.created = data.ftCreationTime;
  return times;
}

// The last write time if asked for, else the date taken, else the creation time.
SYSTEMTIME DateOf(const wchar_t* source, HIMAGE picture, bool use_file_time) {
  const FileTimes times = TimesOf(source);
  if (use_file_time) return ToSystemTime(times.written, true);
  SYSTEMTIME date{};
  if (picture) {
    InfoItemDetails details{};
    details.id = kDateTakenItem;
    // No text buffer is given; the date comes back in details.value.time.
    if (KimInfoGetDataValue(picture, nullptr, &details)) date = ToSystemTime(details.value.time, false);
  }
  // The year is still 0 when there was no picture, no such item or no valid conversion.
  if (date.wYear == 0) date = ToSystemTime(times.created, true);
  return date;
}

// Names that would not stay a file in the output folder.
bool Refused(std::wstring_view name) {
  // Catches the empty name as well as "." and "..", which are folders.
  if (name.find_first_not_of(L". ") == std::wstring_view::npos) return true;
  return std::any_of(name.begin(), name.end(), [](wchar_t c) { return c < 0x20 || c == 0x7F || c == L'/'; });
}

// The item is reference-counted, so the smart pointer has to call Release instead of delete.
struct ItemRelease {
  void operator()(IKdaItem* item) const {
    if (item) item->Release();
  }
};

}  // namespace

// Works in place, one character for one, so the length never changes and no buffer size is needed:
// "a:b" becomes "a_b".
void KimReplaceInvalidFileNameChars(wchar_t* text) {
  if (!text) return;
  for (; *text; ++text) {
    if (std::wcschr(L"\\/:*?\"<>|", *text)) *text = L'_';
  }
}

void KimRenameExpandTemplate(IKdaItem* item, HIMAGE picture, wchar_t* output, size_t size, const wchar_t* text,
                             const wchar_t* old_name, const wchar_t* old_extension, const SYSTEMTIME& date,
                             int counter, int counter_width) {
  if (!output || size == 0 || !text) return;
  // Output relies on this terminator, and a template that expands to nothing leaves an empty
  // string.
  output[0] = L'\0';
  Output out(output, size);
  const Context c{item, picture, old_name ? old_name : L"", old_extension ? old_extension : L"", date, counter,
                  counter_width};
  Walker(c, text, out).Run();
}

// Has the parameters of KimRenameExpandTemplate so that KimConvertRenameW can choose either
// through one pointer; the picture and the old name are not used. Without an item the output is
// empty.
void KimRenameExpandItemTemplate(IKdaItem* item, HIMAGE, wchar_t* output, size_t size, const wchar_t* text,
                                 const wchar_t*, const wchar_t* old_extension, const SYSTEMTIME& date, int counter,
                                 int counter_width) {
  if (!output || size == 0) return;
  output[0] = L'\0';
  if (!item || !text) return;
  // Hands the engine the old extension, counter and date parts as keywords. Only the extension is
  // free text and needs DefinitionValue; the others are formatted numbers.
  const std::wstring definitions =
      L"{_D#N:\"E\"#V:\"" + DefinitionValue(old_extension ? old_extension : L"") + L"\"}{_D#N:\"COUNTER\"#V:\"" +
      Counter(counter, counter_width) + L"\"}{_D#N:\"YEAR\"#V:\"" + Formatted(L"%d", date.wYear) +
      L"\"}{_D#N:\"MONTH\"#V:\"" + Formatted(L"%02d", date.wMonth) + L"\"}{_D#N:\"DAY\"#V:\"" +
      Formatted(L"%02d", date.wDay) + L"\"}{_D#N:\"HOUR\"#V:\"" + Formatted(L"%02d", date.wHour) +
      L"\"}{_D#N:\"MINUTE\"#V:\"" + Formatted(L"%02d", date.wMinute) + L"\"}{_D#N:\"SECOND\"#V:\"" +
      Formatted(L"%02d", date.wSecond) + L"\"}";
  const wchar_t* sources[] = {text};
  wchar_t* outputs[] = {output};
  const size_t capacities[] = {size};
  Kda::ReplaceExifInStringsW(item, 1, sources, outputs, capacities, 0, nullptr, 0, 1, definitions.c_str());
  KimReplaceInvalidFileNameChars(output);
}

wchar_t* KimConvertRenameW(const wchar_t* path, const wchar_t* name_template, const wchar_t* extension_template,
                           int counter, int counter_width, int use_file_time, const wchar_t* source) {
  if (!path || !name_template || !extension_template) return nullptr;
  try {
    const PathParts old = Split(path);
    // The old name always comes from path, while picture, date and item come from source, so the
    // two may name different files.
    if (!source) source = path;
    KimImageRef picture;
    if (*source && (KIMGetFormatFileNDAW(source) & 0xFFFF) != 0) {
      picture.Reset(KimLoadImageFromFileW(source, 0, 0, kInformationLoad, nullptr, nullptr, nullptr));
    }
    const SYSTEMTIME date = DateOf(source, picture.Get(), use_file_time != 0);
    std::unique_ptr<IKdaItem, ItemRelease> item(*source ? KdaCreateShellItem(nullptr, source, kItemForPath) : nullptr);
    std::wstring name(kBuffer, L'\0'), extension(kBuffer, L'\0');
    const bool whole = name_template[0] == L'*';
    // The first character of the name template decides for both templates; a "*" opening the
    // extension template is not removed.
    const auto expand = whole ? KimRenameExpandItemTemplate : KimRenameExpandTemplate;
    expand(item.get(), picture.Get(), name.data(), kBuffer, whole ? name_template + 1 : name_template,
           old.name.c_str(), old.extension.c_str(), date, counter, counter_width);
    expand(item.get(), picture.Get(), extension.data(), kBuffer, extension_template, old.name.c_str(),
           old.extension.c_str(), date, counter, counter_width);
    // Cuts the zero-filled buffers to their real length; without this name.empty() would never
    // hold and the joined text would carry the padding. Each part is limited on its own.
    name.resize(std::min(std::wcslen(name.c_str()), kNameLimit));
    extension.resize(std::min(std::wcslen(extension.c_str()), kNameLimit));
    if (name.empty()) return nullptr;
    const std::wstring result = extension.empty() ? name : name + L"." + extension;
    // Checked on the joined name, because literal template characters reach it unreplaced,
    // including "/".
    if (Refused(result)) return nullptr;
    // The caller owns the result and must free it with delete[].
    auto* copy = new wchar_t[result.size() + 1];
    std::wcscpy(copy, result.c_str());
    return copy;
  } catch (...) {
    return nullptr;
  }
}
