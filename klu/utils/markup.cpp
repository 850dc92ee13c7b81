// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/utils/markup.h"

#include <algorithm>
#include <new>

#include "klu/utils/xml_stream.h"
#include "platform/win/text.h"

// Builds the element tree from the parse's events. The tree is flat (indices), so neither
// building it nor walking or destroying it recurses, however deep the document nests.
class MarkupBuilder : public XmlStreamHandler {
 public:
  explicit MarkupBuilder(std::vector<CMarkup::Element>* elements) : elements_(elements) {}

  // The second condition requires that every element opened by OnStart was closed by OnEnd.
  bool Parse(std::string_view utf8) { return stream_.Parse(utf8, *this) && open_ == CMarkup::kNone; }

 private:
  // Adds an element under the open one; false when memory runs out.
  bool OnStart(const char* name, const char** attributes) override {
    try {
      CMarkup::Element element;
      element.name = kp::Utf8ToWide(name);
      // The array alternates names and values and ends with a null name, hence the steps of two.
      for (const char** attribute = attributes; attribute[0]; attribute += 2) {
        element.attributes.emplace_back(kp::Utf8ToWide(attribute[0]), kp::Utf8ToWide(attribute[1]));
      }
      element.parent = open_;
      element.begin = stream_.EventOffset();
      // An empty-element tag ends where this event ends.
      element.end = element.begin + stream_.EventLength();
      // Links are kept as indices because push_back may move the elements, which would leave
      // pointers dangling.
      const size_t index = elements_->size();
      elements_->push_back(std::move(element));
      if (open_ != CMarkup::kNone) {
        // The remembered last child lets a new element be appended without walking its siblings:
        // the first child goes into the parent's first_child, a later one into the previous
        // child's next_sibling. The reference points into open_stack_, so it must be finished with
        // before the push_back below.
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

  bool OnEnd() override {
    CMarkup::Element& element = (*elements_)[open_];
    // The end set in OnStart is kept if the end event does not reach beyond it, as can happen with
    // an empty-element tag.
    element.end = std::max(element.end, stream_.EventOffset() + stream_.EventLength());
    try {
      element.data = kp::Utf8ToWide(open_stack_.back().data);
    } catch (const std::bad_alloc&) {
      return false;
    }
    // open_ and open_stack_ move together: the top entry belongs to the element open_ names, so
    // both step back to the parent here.
    open_ = element.parent;
    open_stack_.pop_back();
    return true;
  }

  // Character data comes in pieces; an element's pieces are joined before they are converted.
  bool OnText(std::string_view text) override {
    // Text outside the top-level element, such as a line break after it, belongs to no element and
    // is dropped.
    if (open_stack_.empty()) return true;
    try {
      open_stack_.back().data.append(text);
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }

  std::vector<CMarkup::Element>* elements_;
  XmlStream stream_;
  size_t open_ = CMarkup::kNone;
  // For each open element: its last child so far and its character data so far (UTF-8).
  struct Open {
    size_t last_child;
    std::string data;
  };
  std::vector<Open> open_stack_;
};

bool CMarkup::SetDoc(std::wstring_view text) {
  elements_.clear();
  source_.clear();
  ResetPos();
  bool parsed = false;
  try {
    // The UTF-8 text is kept because begin and end of the elements are byte offsets into it.
    // Running out of memory ends like a failed parse, with both members emptied.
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
  // The search continues behind `after` if there is one, otherwise starts at the parent's first
  // child, or at element 0 on the top level. The name is tested only from there on, so `after`
  // itself is not found again.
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
  // A failed search leaves the cursor where it was, so a loop over FindElem ends with the last
  // match still current.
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
  // Without a current child this becomes kNone, which places the cursor before the first child, so
  // the next FindElem starts there. Entering an element that has no children succeeds as well.
  current_ = child_;
  child_ = kNone;
  return true;
}

bool CMarkup::OutOfElem() {
  if (parent_ == kNone) return false;
  // The mirror of IntoElem: the element just left becomes the current child, so FindChildElem goes
  // on with the sibling after it.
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
  // The cut is made in the UTF-8 source, as the offsets count its bytes, and converted afterwards.
  // An added element has begin and end at 0 and gives an empty text; attributes changed by
  // SetAttrib do not show here.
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
    // The new element takes over the successor before the current one is pointed at it. With A
    // followed by C and A current, B gets C as its next sibling and then A gets B; the other order
    // would lose C.
    element.next_sibling = elements_[current_].next_sibling;
    elements_[current_].next_sibling = index;
  } else if (parent_ != kNone) {
    // Walks the links to the first empty one, which is first_child itself when the parent has no
    // children. The pointer leads into elements_, so it must be used before the push_back below.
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
      // Replacing the value in place keeps the attribute's position and keeps names unique within
      // the element.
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
      // A parser turns raw line breaks in an attribute value into spaces, so they are written as
      // references there to survive being read again.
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
  // Holds the elements whose children are being written and whose end tags are still due.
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
      // An element's own text is written in one piece before its children: data "ac" joined from
      // both sides of a child comes out ahead of that child.
      AppendEscaped(text, e.data, false);
      if (e.first_child != kNone) {
        text += L"\r\n";
        open.push_back(element);
        element = e.first_child;
        // Goes down to the first child; the end tag and the next sibling of this element are dealt
        // with when its level runs out below.
        continue;
      }
      text += L"</" + e.name + L">\r\n";
    }
    element = e.next_sibling;
    // One element can end several levels. With c the last child of b and b the last of a,
    // finishing c writes the end tags of b and a in turn, and the outer loop stops as a has no
    // sibling.
    while (element == kNone && !open.empty()) {
      const Element& parent = elements_[open.back()];
      open.pop_back();
      text += L"</" + parent.name + L">\r\n";
      element = parent.next_sibling;
    }
  }
  return text;
}
