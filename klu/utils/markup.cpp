// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/utils/markup.h"

#include <expat.h>

#include <algorithm>
#include <new>

#include "platform/win/text.h"

// Builds the element tree from expat's callbacks. The tree is flat (indices), so neither
// building it nor walking or destroying it recurses, however deep the document nests.
class MarkupBuilder {
 public:
  explicit MarkupBuilder(std::vector<CMarkup::Element>* elements) : elements_(elements) {}

  bool Parse(std::string_view utf8) {
    // The text is UTF-8 whatever its declaration says: the caller converted it.
    XML_Parser parser = XML_ParserCreate("UTF-8");
    if (!parser) return false;
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, &Start, &End);
    XML_SetCharacterDataHandler(parser, &Characters);
    XML_SetEntityDeclHandler(parser, &RefuseEntity);
    parser_ = parser;
    bool parsed = true;
    constexpr size_t kChunk = 1 << 20;
    do {
      const size_t length = std::min(kChunk, utf8.size());
      const bool last = length == utf8.size();
      parsed = XML_Parse(parser, utf8.data(), static_cast<int>(length), last) == XML_STATUS_OK;
      utf8.remove_prefix(length);
    } while (parsed && !utf8.empty());
    XML_ParserFree(parser);
    return parsed && !failed_ && open_ == CMarkup::kNone;
  }

 private:
  static MarkupBuilder& Of(void* data) { return *static_cast<MarkupBuilder*>(data); }

  // Adds an element under the open one; false when memory runs out.
  bool Add(const XML_Char* name, const XML_Char** attributes) {
    try {
      CMarkup::Element element;
      element.name = kp::Utf8ToWide(name);
      for (const XML_Char** attribute = attributes; attribute[0]; attribute += 2) {
        element.attributes.emplace_back(kp::Utf8ToWide(attribute[0]), kp::Utf8ToWide(attribute[1]));
      }
      element.parent = open_;
      element.begin = static_cast<size_t>(XML_GetCurrentByteIndex(parser_));
      // An empty-element tag ends where this event ends.
      element.end = element.begin + static_cast<size_t>(XML_GetCurrentByteCount(parser_));
      const size_t index = elements_->size();
      elements_->push_back(std::move(element));
      if (open_ != CMarkup::kNone) {
        size_t& link = open_stack_.back().last_child;
        (link == CMarkup::kNone ? (*elements_)[open_].first_child : (*elements_)[link].next_sibling) = index;
        link = index;
      }
      open_ = index;
      open_stack_.push_back({CMarkup::kNone, {}});
      return true;
    } catch (const std::bad_alloc&) {
      return false;
    }
  }

  void Fail() {
    failed_ = true;
    XML_StopParser(parser_, XML_FALSE);
  }

  static void Start(void* data, const XML_Char* name, const XML_Char** attributes) {
    MarkupBuilder& builder = Of(data);
    if (!builder.failed_ && !builder.Add(name, attributes)) builder.Fail();
  }

  static void End(void* data, const XML_Char*) {
    MarkupBuilder& builder = Of(data);
    if (builder.failed_) return;
    CMarkup::Element& element = (*builder.elements_)[builder.open_];
    const size_t end = static_cast<size_t>(XML_GetCurrentByteIndex(builder.parser_) +
                                           XML_GetCurrentByteCount(builder.parser_));
    element.end = std::max(element.end, end);
    try {
      element.data = kp::Utf8ToWide(builder.open_stack_.back().data);
    } catch (const std::bad_alloc&) {
      builder.Fail();
    }
    builder.open_ = element.parent;
    builder.open_stack_.pop_back();
  }

  // Character data comes in pieces; an element's pieces are joined before they are converted.
  static void Characters(void* data, const XML_Char* text, int length) {
    MarkupBuilder& builder = Of(data);
    if (builder.failed_ || builder.open_stack_.empty()) return;
    try {
      builder.open_stack_.back().data.append(text, static_cast<size_t>(length));
    } catch (const std::bad_alloc&) {
      builder.Fail();
    }
  }

  // A document that declares entities is refused, so no reference expands into more text.
  static void RefuseEntity(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*, const XML_Char*,
                           const XML_Char*, const XML_Char*) {
    Of(data).Fail();
  }

  std::vector<CMarkup::Element>* elements_;
  XML_Parser parser_ = nullptr;
  size_t open_ = CMarkup::kNone;
  // For each open element: its last child so far and its character data so far (UTF-8).
  struct Open {
    size_t last_child;
    std::string data;
  };
  std::vector<Open> open_stack_;
  bool failed_ = false;
};

bool CMarkup::SetDoc(std::wstring_view text) {
  elements_.clear();
  source_.clear();
  ResetPos();
  bool parsed = false;
  try {
    source_ = kp::WideToUtf8(text);
    parsed = MarkupBuilder(&elements_).Parse(source_);
  } catch (const std::bad_alloc&) {
  }
  if (!parsed) {
    elements_.clear();
    source_.clear();
  }
  return parsed;
}

void CMarkup::ResetPos() { parent_ = current_ = child_ = kNone; }

size_t CMarkup::FindAmong(size_t parent, size_t after, const wchar_t* name) const {
  size_t element = after != kNone ? elements_[after].next_sibling
                   : parent != kNone ? elements_[parent].first_child
                   : elements_.empty() ? kNone : 0;
  for (; element != kNone; element = elements_[element].next_sibling) {
    if (!name || !*name || elements_[element].name == name) return element;
  }
  return kNone;
}

bool CMarkup::FindElem(const wchar_t* name) {
  const size_t found = FindAmong(parent_, current_, name);
  if (found == kNone) return false;
  current_ = found;
  child_ = kNone;
  return true;
}

bool CMarkup::FindChildElem(const wchar_t* name) {
  if (current_ == kNone && !FindElem()) return false;
  const size_t found = FindAmong(current_, child_, name);
  if (found == kNone) return false;
  child_ = found;
  return true;
}

bool CMarkup::IntoElem() {
  if (current_ == kNone) return false;
  parent_ = current_;
  current_ = child_;
  child_ = kNone;
  return true;
}

bool CMarkup::OutOfElem() {
  if (parent_ == kNone) return false;
  child_ = current_;
  current_ = parent_;
  parent_ = elements_[parent_].parent;
  return true;
}

std::wstring CMarkup::TagName(size_t element) const { return element == kNone ? std::wstring() : elements_[element].name; }

std::wstring CMarkup::Attrib(size_t element, const wchar_t* name) const {
  if (element == kNone || !name) return {};
  for (const auto& [key, value] : elements_[element].attributes) {
    if (key == name) return value;
  }
  return {};
}

std::wstring CMarkup::Data(size_t element) const { return element == kNone ? std::wstring() : elements_[element].data; }

std::wstring CMarkup::GetChildSubDoc() const {
  if (child_ == kNone) return {};
  const Element& element = elements_[child_];
  return kp::Utf8ToWide(std::string_view(source_).substr(element.begin, element.end - element.begin));
}

bool CMarkup::AddElem(const wchar_t* name, std::wstring_view data) {
  if (!name || !*name || (parent_ == kNone && !elements_.empty())) return false;
  const size_t index = elements_.size();
  Element element;
  element.name = name;
  element.data = data;
  element.parent = parent_;
  if (current_ != kNone) {
    element.next_sibling = elements_[current_].next_sibling;
    elements_[current_].next_sibling = index;
  } else if (parent_ != kNone) {
    size_t* link = &elements_[parent_].first_child;
    while (*link != kNone) link = &elements_[*link].next_sibling;
    *link = index;
  }
  elements_.push_back(std::move(element));
  current_ = index;
  child_ = kNone;
  return true;
}

bool CMarkup::SetAttrib(const wchar_t* name, std::wstring_view value) {
  if (current_ == kNone || !name || !*name) return false;
  auto& attributes = elements_[current_].attributes;
  for (auto& [key, old] : attributes) {
    if (key == name) {
      old = value;
      return true;
    }
  }
  attributes.emplace_back(name, value);
  return true;
}

namespace {

// The text with its special characters written as references: all seven in an attribute
// value, <, & and > in character data.
void AppendEscaped(std::wstring& out, std::wstring_view text, bool attribute) {
  for (const wchar_t c : text) {
    switch (c) {
      case L'<': out += L"&lt;"; break;
      case L'&': out += L"&amp;"; break;
      case L'>': out += L"&gt;"; break;
      case L'\'': out += attribute ? L"&apos;" : L"'"; break;
      case L'"': out += attribute ? L"&quot;" : L"\""; break;
      case L'\r': out += attribute ? L"&#13;" : L"\r"; break;
      case L'\n': out += attribute ? L"&#10;" : L"\n"; break;
      default: out += c;
    }
  }
}

}  // namespace

// Written depth first with a stack of the open elements, so that no depth recurses.
std::wstring CMarkup::GetDoc() const {
  std::wstring text;
  std::vector<size_t> open;
  size_t element = elements_.empty() ? kNone : 0;
  while (element != kNone) {
    const Element& e = elements_[element];
    text += L'<';
    text += e.name;
    for (const auto& [key, value] : e.attributes) {
      text += L' ';
      text += key;
      text += L"=\"";
      AppendEscaped(text, value, true);
      text += L'"';
    }
    if (e.first_child == kNone && e.data.empty()) {
      text += L"/>\r\n";
    } else {
      text += L'>';
      AppendEscaped(text, e.data, false);
      if (e.first_child != kNone) {
        text += L"\r\n";
        open.push_back(element);
        element = e.first_child;
        continue;
      }
      text += L"</" + e.name + L">\r\n";
    }
    element = e.next_sibling;
    while (element == kNone && !open.empty()) {
      const Element& parent = elements_[open.back()];
      open.pop_back();
      text += L"</" + parent.name + L">\r\n";
      element = parent.next_sibling;
    }
  }
  return text;
}
