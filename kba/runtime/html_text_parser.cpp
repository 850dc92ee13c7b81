// SPDX-License-Identifier: GPL-3.0-or-later
// The markup parser of HTML text drawing: a walk over the characters that turns pending
// text into a run at every tag, line feed and at the end.
#include <array>
#include <cwchar>

#include "kba/runtime/html_text_runs.h"

namespace kba::runtime {
namespace {

// The longest link tag and address that are read.
constexpr size_t kMaxTagCharacters = 259;
constexpr size_t kMinAddressCharacters = 2;

wchar_t AsciiLower(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

// The position after `name` when the text starts with it (letters without regard to case).
const wchar_t* AfterName(const wchar_t* at, const wchar_t* name) {
  for (; *name; ++at, ++name) {
    if (AsciiLower(*at) != *name) return nullptr;
  }
  return at;
}

// A character of a link tag after backslash escapes; an escaped one is taken literally.
struct TagCharacter {
  wchar_t value;
  bool escaped;
};

class TagText {
 public:
  void Add(TagCharacter c) {
    if (count_ < characters_.size()) characters_[count_++] = c;
  }

  // The text after the first unescaped `href="` up to the next unescaped quote.
  std::wstring Address() const {
    const size_t start = FindHref();
    std::wstring address;
    for (size_t i = start; i < count_ && address.size() < kMaxTagCharacters; ++i) {
      if (characters_[i].value == L'"' && !characters_[i].escaped) break;
      address.push_back(characters_[i].value);
    }
    return address;
  }

 private:
  size_t FindHref() const {
    static constexpr wchar_t kHref[] = L"href=\"";
    constexpr size_t kHrefLength = std::size(kHref) - 1;
    for (size_t at = 0; at + kHrefLength <= count_; ++at) {
      size_t matched = 0;
      while (matched < kHrefLength && !characters_[at + matched].escaped &&
             AsciiLower(characters_[at + matched].value) == kHref[matched])
        ++matched;
      if (matched == kHrefLength) return at + kHrefLength;
    }
    return count_;
  }

  std::array<TagCharacter, kMaxTagCharacters> characters_{};
  size_t count_ = 0;
};

struct StyleTag {
  const wchar_t* name;
  bool HtmlStyle::*flag;
};

constexpr StyleTag kStyleTags[] = {
    {L"b", &HtmlStyle::bold},
    {L"i", &HtmlStyle::italic},
    {L"h", &HtmlStyle::highlight},
    {L"alb", &HtmlStyle::wrap},
};

// The character references that let a text show the markup's own characters.
struct Entity {
  const wchar_t* name;
  size_t length;
  const wchar_t* character;
};
constexpr Entity kEntities[] = {
    {L"&lt;", 4, L"<"},
    {L"&gt;", 4, L">"},
    {L"&amp;", 5, L"&"},
    {L"&quot;", 6, L"\""},
};

const Entity* EntityAt(const wchar_t* at) {
  if (*at != L'&') return nullptr;
  for (const Entity& entity : kEntities) {
    if (std::wcsncmp(at, entity.name, entity.length) == 0) return &entity;
  }
  return nullptr;
}

class HtmlParser {
 public:
  explicit HtmlParser(const wchar_t* text) : at_(text), pending_(text) {}

  std::vector<HtmlRun> Parse() {
    while (*at_) {
      if (*at_ == L'\n') {
        FlushPending();
        EndLine();
        Resume(at_ + 1);
      } else if (*at_ == L'\r') {
        FlushPending();
        Resume(at_ + 1);
      } else if (*at_ == L'<') {
        FlushPending();
        Resume(ReadTag(at_ + 1));
      } else if (const Entity* entity = EntityAt(at_)) {
        FlushPending();
        AddRun(entity->character, 1);
        Resume(at_ + entity->length);
      } else {
        ++at_;
      }
    }
    FlushPending();
    return std::move(runs_);
  }

 private:
  void Resume(const wchar_t* at) { at_ = pending_ = at; }

  void AddRun(const wchar_t* text, int length) {
    HtmlRun run;
    run.text = text;
    run.length = length;
    run.style = style_;
    run.link = link_;
    runs_.push_back(std::move(run));
  }

  void FlushPending() {
    if (at_ > pending_) AddRun(pending_, static_cast<int>(at_ - pending_));
    pending_ = at_;
  }

  // Ends the last run's line, or adds an empty line when the last run already ends one.
  void EndLine() {
    if (runs_.empty() || runs_.back().line_end) AddRun(at_, 0);
    runs_.back().line_end = true;
  }

  // Reads the tag after "<" and answers the position after it.
  const wchar_t* ReadTag(const wchar_t* at) {
    const bool closing = *at == L'/';
    if (closing) ++at;
    if (const wchar_t* after = ReadStyleTag(at, closing)) return after;
    if (const wchar_t* after = closing ? nullptr : ReadLineBreak(at)) return after;
    if (const wchar_t* after = ReadLinkTag(at, closing)) return after;
    return SkipTag(at);
  }

  const wchar_t* ReadStyleTag(const wchar_t* at, bool closing) {
    for (const StyleTag& tag : kStyleTags) {
      const wchar_t* after = AfterName(at, tag.name);
      if (!after || *after != L'>') continue;
      style_.*tag.flag = !closing;
      return after + 1;
    }
    return nullptr;
  }

  const wchar_t* ReadLineBreak(const wchar_t* at) {
    const wchar_t* after = AfterName(at, L"br");
    if (!after || !(after = AfterName(after, L" />"))) return nullptr;
    EndLine();
    return after;
  }

  // "<a>" and "</a>" end the link; "<a href=\"address\">" starts one.
  const wchar_t* ReadLinkTag(const wchar_t* at, bool closing) {
    const wchar_t* after = AfterName(at, L"a");
    if (!after) return nullptr;
    if (*after == L'>') {
      link_ = nullptr;
      return after + 1;
    }
    if (closing || *after != L' ') return nullptr;
    TagText tag;
    for (; *after && *after != L'>'; ++after) {
      const bool escaped = *after == L'\\' && after[1];
      if (escaped) ++after;
      tag.Add({*after, escaped});
    }
    std::wstring address = tag.Address();
    link_ = address.size() < kMinAddressCharacters ? HtmlLinkRef() : HtmlLinkRef(new HtmlUrlLink(std::move(address)));
    return *after ? after + 1 : after;
  }

  static const wchar_t* SkipTag(const wchar_t* at) {
    while (*at && *at != L'>') ++at;
    return *at ? at + 1 : at;
  }

  const wchar_t* at_;
  const wchar_t* pending_;
  HtmlStyle style_;
  HtmlLinkRef link_;
  std::vector<HtmlRun> runs_;
};

}  // namespace

std::vector<HtmlRun> ParseHtmlText(const wchar_t* text) { return HtmlParser(text).Parse(); }

}  // namespace kba::runtime
