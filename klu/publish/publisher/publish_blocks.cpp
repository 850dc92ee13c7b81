// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/publisher/publish_blocks.h"

#include <algorithm>
#include <climits>
#include <cwchar>
#include <cwctype>
#include <initializer_list>
#include <utility>

#include "klu/publish/publisher/publish_parser.h"
#include "platform/win/format.h"

namespace {

// Child contents are kept up to this many characters.
constexpr size_t kFieldLength = 127;

// The position plus one is the PublishBlockType value, so the order must follow that enum. It also
// settles ties: "CalendarMonthRow" begins two of the names and has to meet the shorter one first.
constexpr const wchar_t* kBlockTypes[] = {L"CalendarMonth",      L"CalendarMonthWithoutMonthLabel",
                                          L"CalendarMonthRow",   L"CalendarMonthRowWithoutMonthLabel",
                                          L"CalendarMonthLabel", L"CalendarYear",
                                          L"CalendarWeek"};
// The position is the layer number that BlockLayerOf returns, so "Header" gives 5.
constexpr const wchar_t* kLayers[] = {L"Frame Background", L"Photo Placeholders", L"Frame Foreground",
                                      L"Photo Titles",     L"Photo Descriptors",  L"Header",
                                      L"Footer",           L"Foreground"};
constexpr const wchar_t* kVariableTypes[] = {L"Integer", L"String"};

// 1 + the index of the first keyword that `text` equals or begins (any letter case), else 0.
template <size_t N>
int PrefixKeyword(const wchar_t* const (&keywords)[N], const std::wstring& text) {
  for (size_t i = 0; i < N; ++i) {
    // The length test keeps a text longer than the keyword from matching. "calendarw" selects
    // CalendarWeek, "CalendarMonthR" the month row, and "CalendarWeeks" nothing.
    if (text.size() <= std::wcslen(keywords[i]) && wcsncasecmp(text.c_str(), keywords[i], text.size()) == 0) {
      return static_cast<int>(i) + 1;
    }
  }
  return 0;
}

// One element of the markup being read: the path of names down to it, and its children,
// each with the count of its open tags.
class ElementParserHandler : public PublishParser::CParserHandler {
 public:
  // Keeps the pointers and not copies of the names, so they must outlive the handler; the handlers
  // below pass literals.
  ElementParserHandler(std::initializer_list<const wchar_t*> path, std::initializer_list<const wchar_t*> children)
      : path_(path) {
    for (const wchar_t* child : children) children_.push_back({child, 0});
  }

  void StartTag(const wchar_t* tag) override {
    // Children are tested before the depth grows, so the tag that completes the path isn't itself
    // taken for a child.
    if (depth_ == path_.size()) {
      for (auto& [name, open] : children_) open += std::wcscmp(tag, name) == 0;
    }
    // A tag that isn't the next name on the path is passed over, so other elements may stand
    // between two path names. For a variable the depth goes to 1 at Variables and to 2 at
    // Variable.
    if (depth_ < path_.size() && std::wcscmp(tag, path_[depth_]) == 0) ++depth_;
  }

  void EndTag(const wchar_t* tag) override {
    // Noted before the depth changes; it tells the end of the wanted element from the end of some
    // tag outside it.
    const bool inside = depth_ == path_.size();
    if (depth_ > 0 && std::wcscmp(tag, path_[depth_ - 1]) == 0) --depth_;
    if (depth_ == path_.size()) {
      // The count stops at 0, so a stray end tag can't cancel a later start tag.
      for (auto& [name, open] : children_) open -= open > 0 && std::wcscmp(tag, name) == 0;
    }
    if (inside && depth_ < path_.size()) {
      // Drops children left open, so that their state doesn't run into the next element of the
      // same name.
      for (auto& child : children_) child.second = 0;
      Store();
    }
  }

  void CharacterData(const wchar_t* characters, int count) override {
    if (depth_ != path_.size()) return;
    // Cuts to 127 characters; the remainder of a longer run is dropped without an error.
    const std::wstring text(characters, std::min(static_cast<size_t>(count), kFieldLength));
    for (size_t i = 0; i < children_.size(); ++i) {
      // With one child nested in another, both are open and both receive the text.
      if (children_[i].second > 0) Child(i, text);
    }
  }

 protected:
  // The content of child `index` (its position in the children list).
  virtual void Child(size_t index, const std::wstring& text) = 0;
  // The element ended: keep what was read.
  virtual void Store() = 0;

 private:
  std::vector<const wchar_t*> path_;
  size_t depth_ = 0;
  std::vector<std::pair<const wchar_t*, int>> children_;
};

class CBlockParserHandler : public ElementParserHandler {
 public:
  explicit CBlockParserHandler(CPublishBlocks& blocks)
      : ElementParserHandler({L"Block"}, {L"Type", L"SortIndex", L"LayerDest"}), blocks_(blocks) {}

 private:
  void Child(size_t index, const std::wstring& text) override {
    if (index == 0) type_ = BlockTypeOf(text);
    // A text without a leading number gives 0 and so sorts ahead of blocks that keep the default,
    // INT_MAX. The clamp matters where long is wider than int.
    if (index == 1) sort_index_ = static_cast<int>(std::clamp<long>(std::wcstol(text.c_str(), nullptr, 10), INT_MIN, INT_MAX));
    // An unknown layer name leaves the layer as it was instead of storing -1, which Generate's
    // callers use to mean the block's own layer.
    if (index == 2 && BlockLayerOf(text) >= 0) layer_ = BlockLayerOf(text);
  }
  // Without a type nothing is kept, and the layer and sort index read carry over.
  void Store() override {
    if (type_ == kBlockNone) return;
    // The corners aren't passed: AddBlock takes the frame that ParseText set before the parse.
    blocks_.AddBlock(type_, layer_, sort_index_);
    type_ = kBlockNone;
    layer_ = kDefaultBlockLayer;
    sort_index_ = kDefaultSortIndex;
  }

  CPublishBlocks& blocks_;
  int type_ = kBlockNone;
  int layer_ = kDefaultBlockLayer;
  int sort_index_ = kDefaultSortIndex;
};

class CVariableParserHandler : public ElementParserHandler {
 public:
  explicit CVariableParserHandler(CPublishBlocks& blocks)
      : ElementParserHandler({L"Variables", L"Variable"}, {L"Name", L"Value", L"Type"}), blocks_(blocks) {}

 private:
  void Child(size_t index, const std::wstring& text) override {
    if (index == 0) name_ = text;
    if (index == 1) value_ = text;
    // An unknown type word gives 0, which is kVariableUntyped.
    if (index == 2) type_ = PrefixKeyword(kVariableTypes, text);
  }
  void Store() override {
    // A variable needs both a name and a value. Unlike the block handler, this one resets its
    // fields even when nothing was stored.
    if (!name_.empty() && !value_.empty()) blocks_.SetVariable(name_, value_, type_);
    name_.clear();
    value_.clear();
    type_ = kVariableUntyped;
  }

  CPublishBlocks& blocks_;
  std::wstring name_;
  std::wstring value_;
  int type_ = kVariableUntyped;
};

}  // namespace

int BlockTypeOf(const std::wstring& text) { return PrefixKeyword(kBlockTypes, text); }

// Matches the whole name with exact case, unlike BlockTypeOf, which accepts abbreviations.
int BlockLayerOf(const std::wstring& text) {
  for (size_t i = 0; i < std::size(kLayers); ++i) {
    if (text == kLayers[i]) return static_cast<int>(i);
  }
  return -1;
}

void CPublishBlocks::ParseText(const wchar_t* text, const BlockCorners& corners) {
  // Must be set before the parse, because each block added during it takes this frame.
  frame_ = corners;
  PublishParser::CParserString source(text);
  // The same source is read twice, once per handler, since a handler follows a single element
  // path.
  CVariableParserHandler variables(*this);
  source.Parse(variables);
  CBlockParserHandler blocks(*this);
  source.Parse(blocks);
  // Sorts the blocks of earlier texts again along with the new ones: index 1 from a second text
  // moves ahead of index 2 from the first. Stability keeps blocks without an index in reading
  // order.
  std::stable_sort(blocks_.begin(), blocks_.end(),
                   [](const PublishBlock& a, const PublishBlock& b) { return a.sortIndex < b.sortIndex; });
}

void CPublishBlocks::Clear() {
  variables_.clear();
  blocks_.clear();
}

int CPublishBlocks::CountBlocks(int type) const {
  return static_cast<int>(
      std::count_if(blocks_.begin(), blocks_.end(), [type](const PublishBlock& b) { return b.type == type; }));
}

void CPublishBlocks::SetVariable(const std::wstring& name, const std::wstring& value, int type) {
  const auto known = std::find_if(variables_.begin(), variables_.end(), [&](const PublishVariable& v) {
    return wcscasecmp(v.name.c_str(), name.c_str()) == 0;
  });
  if (known == variables_.end()) {
    variables_.push_back({name, value, type});
    return;
  }
  // The spelling under which the name was first set stays.
  known->value = value;
  known->type = type;
}

// Appends without sorting; the order holds again after the next ParseText.
void CPublishBlocks::AddBlock(int type, int layer, int sortIndex) { blocks_.push_back({frame_, type, layer, sortIndex}); }

std::wstring CPublishBlocks::YearLabelText(int year, int month) const {
  // Four weeks count as a month, with the remainder dropped: 10 weeks count as 2. Month label and
  // year blocks cover no time and are left out.
  const int months = CountBlocks(kBlockCalendarWeek) / 4 + CountBlocks(kBlockCalendarMonthRowWithoutLabel) +
                     CountBlocks(kBlockCalendarMonthRow) + CountBlocks(kBlockCalendarMonthWithoutLabel) +
                     CountBlocks(kBlockCalendarMonth);
  // Whole years from the start year to the year of the last month. Twelve months from January give
  // 11 / 12 = 0 and "2027"; from February 12 / 12 = 1 and "2027/2028"; 24 months from February
  // give 2 and "2027 - 2029". No months from January give -1 / 12, which truncates to 0.
  const int years = (months + month - 2) / 12;
  if (years == 0) return kp::FormatW(L"%i", year);
  if (years == 1) return kp::FormatW(L"%i/%i", year, year + 1);
  return kp::FormatW(L"%i - %i", year, year + years);
}
