// SPDX-License-Identifier: GPL-3.0-or-later
// The XML document's index, cursor and edits.
#include "kba/xml_document.h"

#include <algorithm>
#include <unordered_set>

#include "kba/runtime/xml/xml_node.h"
#include "kba/runtime/xml/xml_text.h"

using Node = CEDOMW::Node;
namespace xml = kba::xml;

namespace {

// What a reading strips from, and a writing keeps around, the data of a node of this kind:
// the lengths of its opening and closing markers. False for kinds whose whole token is data.
bool DataMarkers(unsigned kind, int* prefix, int* suffix) {
  // The lengths are those of "<!--" and "-->", "<?" and "?>", "<![CDATA[" and "]]>". A document
  // type is not listed, so its data is the whole token.
  switch (kind) {
    case CEDOMW::kComment: *prefix = 4, *suffix = 3; return true;
    case CEDOMW::kProcessingInstruction: *prefix = 2, *suffix = 2; return true;
    case CEDOMW::kCData: *prefix = 9, *suffix = 3; return true;
    default: return false;
  }
}

// The text that adding or inserting a node of a kind writes.
std::wstring NodeText(int kind, std::wstring_view text) {
  switch (kind) {
    case CEDOMW::kElement: return L"<" + std::wstring(text) + L"/>";
    // The two spaces become part of the data: adding "hi" reads back as " hi ". Names and the text
    // of markup nodes are written as given; only text and whitespace are escaped.
    case CEDOMW::kComment: return L"<!-- " + std::wstring(text) + L" -->";
    case CEDOMW::kProcessingInstruction: return L"<?" + std::wstring(text) + L"?>";
    case CEDOMW::kDocumentType: return L"<!DOCTYPE " + std::wstring(text) + L">";
    case CEDOMW::kCData: return L"<![CDATA[" + std::wstring(text) + L"]]>";
    case CEDOMW::kText:
    case CEDOMW::kWhitespace: return xml::Escape(text);
    default: return {};
  }
}

// A string view must not be built from a null pointer, so null is treated as empty text.
std::wstring_view Argument(const wchar_t* text) { return text ? std::wstring_view(text) : std::wstring_view(); }

// Moves one pair of offsets after an edit at `at` that changed the length by `delta`.
void ShiftPair(int& first, int& second, int at, int delta) {
  // A range that starts at the edit moves as a whole, one that ends there keeps its end, and one
  // around it grows or shrinks. With 3 characters inserted at 4, a tag at 0 to 4 stays and its
  // neighbour at 4 to 8 becomes 7 to 11. An empty range at the edit stays.
  if (first < second) {
    if (first >= at) first += delta;
    if (second > at) second += delta;
  } else if (first == second && first > at) {
    first += delta;
    second += delta;
  }
}

Node* PreviousSibling(const Node* node, unsigned kinds) {
  Node* found = nullptr;
  // Nodes link forward only, so the previous one is found by walking from the first child. The
  // node must still be linked, or the walk would run on to the last sibling.
  for (Node* sibling = node->parent->first_child; sibling && sibling != node; sibling = sibling->next_sibling) {
    if (sibling->kind & kinds) found = sibling;
  }
  return found;
}

Node* LastChild(const Node* node) {
  Node* last = node->first_child;
  while (last && last->next_sibling) last = last->next_sibling;
  return last;
}

}  // namespace

CEDOMW::CEDOMW() {
  // The document's own record is always entry 0: indexing keeps it, edits treat it apart from the
  // rest, and parent_ starts on it. Records are allocated one by one, so pointers to them hold
  // while the vector grows.
  nodes_.push_back(std::make_unique<Node>());
  nodes_.front()->kind = kDocument;
  parent_ = nodes_.front().get();
}

CEDOMW::~CEDOMW() = default;

Node* CEDOMW::NewNode(unsigned kind, Node* parent) {
  nodes_.push_back(std::make_unique<Node>());
  Node* node = nodes_.back().get();
  node->kind = kind;
  node->parent = parent;
  return node;
}

int CEDOMW::SetDoc(std::wstring text) {
  text_ = std::move(text);
  // Frees the old records and puts the cursor back at the top. No text is refused, so the answer
  // is always 1.
  Index();
  return 1;
}

std::wstring CEDOMW::GetDoc() const { return text_; }

void CEDOMW::DumpDoc() const {
  // A hook for debugging sessions: it has no effect.
}

// Reads the text level by level: a start tag opens a level for its content, which ends at an
// end tag (matched by nesting, never by name), at an incomplete token or at the end of the text.
void CEDOMW::Index() {
  // Until ResetPos at the end the cursor may point at records freed here, so nothing in between
  // may use it.
  nodes_.resize(1);
  Node* document = nodes_.front().get();
  document->first_child = nullptr;
  document->end_start = document->end = static_cast<int>(text_.size());
  struct Level {
    Node* parent;
    Node* previous;
  };
  std::vector<Level> levels{{document, nullptr}};
  xml::Tokenizer tokenizer(text_);
  while (!levels.empty()) {
    xml::Token token;
    // An end tag at the document's own level empties the list and ends the reading: in "</x><a/>"
    // no node is made for a.
    if (!tokenizer.Next(token) || !token.complete || token.kind == xml::kEndTag) {
      Node* element = levels.back().parent;
      levels.pop_back();
      if (levels.empty()) break;
      const xml::Token& closing = tokenizer.Last();
      // Until its level closes, the node carries the start tag's kind. The loop ends only when no
      // level is open, so each opened element gets its final kind and end. In "<a><b></a>x" the
      // end tag closes b, and the incomplete text closes a.
      element->kind = kElement;
      element->end_complete = closing.complete;
      element->end_start = closing.start;
      element->end = closing.end;
      continue;
    }
    Level& level = levels.back();
    Node* node = NewNode(token.kind, level.parent);
    node->start = token.start;
    node->start_end = token.end;
    (level.previous ? level.previous->next_sibling : level.parent->first_child) = node;
    level.previous = node;
    if (token.kind == xml::kStartTag) {
      // May move the vector's storage and leave `level` dangling, so previous is stored before
      // this and `level` is not used afterwards.
      levels.push_back({node, nullptr});
    } else {
      // An empty end range at the end of the token marks a node without an end tag, the same shape
      // that Create and Collapse leave.
      node->end_start = node->end = node->start_end;
    }
  }
  ResetPos();
}

void CEDOMW::Edit(int at, int removed, std::wstring_view inserted, int shift_from) {
  const int length = static_cast<int>(text_.size());
  // Both values are forced into the text, so offsets out of range shorten the edit rather than
  // make replace throw.
  at = std::clamp(at, 0, length);
  removed = std::clamp(removed, 0, length - at);
  text_.replace(at, removed, inserted);
  // Records move from shift_from, which can lie behind `at`: Expand and Collapse change the last
  // characters of a tag, but what has to move begins after that tag. The caller then sets the
  // edited node's own offsets.
  const int delta = static_cast<int>(inserted.size()) - removed;
  Node* document = nodes_.front().get();
  document->start = document->start_end = 0;
  document->end_start = document->end = static_cast<int>(text_.size());
  for (size_t i = 1; i < nodes_.size(); ++i) {
    ShiftPair(nodes_[i]->start, nodes_[i]->start_end, shift_from, delta);
    ShiftPair(nodes_[i]->end_start, nodes_[i]->end, shift_from, delta);
  }
}

// Takes a node and its descendants out of the index; positions that held them become none.
void CEDOMW::Forget(Node* node) {
  // The whole subtree is collected before anything is freed, because the walk reads the records.
  // The caller has to unlink the node first, or a sibling or parent would keep a pointer to freed
  // memory.
  std::unordered_set<const Node*> gone;
  std::vector<const Node*> pending{node};
  while (!pending.empty()) {
    const Node* next = pending.back();
    pending.pop_back();
    gone.insert(next);
    for (const Node* child = next->first_child; child; child = child->next_sibling) pending.push_back(child);
  }
  if (gone.count(main_)) main_ = nullptr;
  if (gone.count(child_)) child_ = nullptr;
  // With its parent gone the cursor has no level to stay on, so it goes back to the document.
  if (gone.count(parent_)) ResetPos();
  std::erase_if(nodes_, [&](const std::unique_ptr<Node>& record) { return gone.count(record.get()) != 0; });
}

void CEDOMW::DropChildren(Node* node) {
  while (Node* child = node->first_child) {
    // Unlinks the child while it can still be read; Forget frees it.
    node->first_child = child->next_sibling;
    Forget(child);
  }
}

// Turns an element written as one tag into a pair of tags; other nodes are left alone. False
// when the tag does not end in "/>".
bool CEDOMW::Expand(Node* node) {
  if (!node->IsElement() || !node->IsOneTag()) return true;
  if (xml::Slice(text_, node->start_end - 2, node->start_end) != L"/>") return false;
  // Read before the edit, while the node's offsets still fit the text.
  const std::wstring name = ReadTagName(node);
  const int old_start_end = node->start_end;
  Edit(old_start_end - 2, 2, L"></" + name + L">", old_start_end);
  // For "<a/>" at 0 the old end is 4. The text becomes "<a></a>", the start tag ends at 3, where
  // the end tag begins, and the element ends at 3 + 1 + 3 = 7.
  node->start_end = old_start_end - 1;
  node->end_start = node->start_end;
  node->end = node->start_end + static_cast<int>(name.size()) + 3;
  return true;
}

// Turns an element with an end tag into one tag; its descendants leave the index.
void CEDOMW::Collapse(Node* node) {
  if (!node->IsElement() || node->IsOneTag()) return;
  // Has to come before the edit, which deletes the text that the children's offsets refer to.
  DropChildren(node);
  const int old_start_end = node->start_end;
  // For "<a>x</a>" at 0, the 6 characters from offset 2 give way to "/>". The tag then ends at 4,
  // and a sibling that began at 8 moves to 4 as well.
  Edit(old_start_end - 1, node->end - (old_start_end - 1), L"/>", old_start_end);
  node->start_end = old_start_end + 1;
  node->end_start = node->end = node->start_end;
}

// Adds (after = true) or inserts a node at a position under `above`, and moves the position
// to it.
int CEDOMW::Create(Node*& position, Node* above, bool after, int kind, const wchar_t* text) {
  Node* follow = nullptr;
  if (after) {
    // Adding without a position appends to the level; inserting without one, or in front of the
    // first node, leaves `follow` null and puts the new node first.
    follow = position ? position : LastChild(above);
  } else if (position) {
    follow = PreviousSibling(position, ~0u);
  }
  if (!follow) {
    // A first child: only elements and the document hold children.
    if (!above->CanHoldChildren() || !Expand(above)) return 0;
  }
  // Read after Expand, which moves the end of the start tag. Adding x under "<r/>" first gives
  // "<r></r>" and then writes "<x/>" at 3.
  const int at = follow ? follow->end : above->start_end;
  const std::wstring written = NodeText(kind, Argument(text));
  // The text is edited before the new record exists; otherwise the edit would shift that record
  // too.
  Edit(at, 0, written, at);
  Node* node = NewNode(static_cast<unsigned>(kind), above);
  Node*& link = follow ? follow->next_sibling : above->first_child;
  node->next_sibling = link;
  link = node;
  node->start = at;
  node->start_end = node->end_start = node->end = at + static_cast<int>(written.size());
  position = node;
  return 1;
}

int CEDOMW::Remove(Node*& position, unsigned kinds) {
  Node* node = position;
  if (!node) return 0;
  // Both neighbours are looked up while the node is still linked. `kinds` decides where the
  // position lands afterwards, not what is removed; relinking needs the neighbour of whatever
  // kind.
  Node* previous = PreviousSibling(node, kinds);
  Node* before = PreviousSibling(node, ~0u);
  (before ? before->next_sibling : node->parent->first_child) = node->next_sibling;
  // Copied out because Forget frees the node, and the edit needs the numbers afterwards.
  const int start = node->start;
  const int length = node->end - node->start;
  Forget(node);
  Edit(start, length, L"", start);
  // With none left in front the position becomes none, so the next search starts at the level's
  // first node, the one that followed if the removed node was first.
  position = previous;
  return 1;
}

int CEDOMW::WriteData(Node* node, const wchar_t* text, int cdata) {
  if (!node) return 0;
  const std::wstring_view data = Argument(text);
  if (node->IsElement()) {
    // All content goes, child elements included. Setting "y" on "<a>x</a>" passes through "<a/>",
    // and Create then splits the tag again and writes the text.
    Collapse(node);
    if (data.empty()) return 1;
    // A local position, so that the cursor stays on the element and does not move to its new text.
    Node* first = nullptr;
    return Create(first, node, true, cdata ? kCData : kText, text);
  }
  int prefix = 0;
  int suffix = 0;
  int from = node->start;
  int to = node->start_end;
  std::wstring written;
  if (DataMarkers(node->kind, &prefix, &suffix)) {
    // A token shorter than its two markers together has no data range to replace.
    if (to - from < prefix + suffix) return 0;
    from += prefix;
    to -= suffix;
    written = data;
  } else {
    written = xml::Escape(data);
  }
  // The edit moves the other records; this one keeps its start and ends where its token now ends.
  const int start = node->start;
  // Text "x" at 3 to 4 that becomes "&lt;y&gt;" ends at 4 + 9 - 1 = 12.
  const int new_start_end = node->start_end + static_cast<int>(written.size()) - (to - from);
  Edit(from, to - from, written, from);
  node->start = start;
  node->start_end = node->end_start = node->end = new_start_end;
  return 1;
}

std::wstring CEDOMW::ReadTagName(const Node* node) const {
  size_t at = std::min<size_t>(std::max(node->start, 0), text_.size());
  while (at < text_.size() && (text_[at] == L'<' || text_[at] == L'/')) ++at;
  const size_t end = xml::FindNameEnd(text_, at);
  if (end == std::wstring::npos) return {};
  return text_.substr(at, end - at);
}

std::wstring CEDOMW::ReadData(const Node* node) const {
  if (!node || !node->start_complete) return {};
  if (node->IsElement()) {
    // The data of an element is its first direct text or CDATA child: "<a>x<b/>y</a>" gives "x".
    // Whitespace nodes are passed over, so an element holding just spaces reads as empty.
    for (const Node* child = node->first_child; child; child = child->next_sibling) {
      if (child->kind == kText || child->kind == kCData) return ReadData(child);
    }
    return {};
  }
  int prefix = 0;
  int suffix = 0;
  if (DataMarkers(node->kind, &prefix, &suffix)) {
    if (node->start_end - node->start < prefix + suffix) return {};
    return std::wstring(xml::Slice(text_, node->start + prefix, node->start_end - suffix));
  }
  return xml::Unescape(xml::Slice(text_, node->start, node->start_end));
}

std::wstring CEDOMW::ReadAttrib(const Node* node, const wchar_t* name) const {
  if (!node || !node->start_complete || !node->TakesAttributes() || !name) return {};
  std::wstring value;
  xml::ScanAttributes(text_, node->start, [&](const xml::AttributePlace& place) {
    // Returning true ends the scan, so the first of two equal names counts. A missing attribute
    // and an empty value both give empty text.
    if (xml::Slice(text_, place.name_start, place.name_end) != name) return false;
    value = xml::Unescape(xml::Slice(text_, place.open_quote + 1, place.close_quote));
    return true;
  });
  return value;
}

int CEDOMW::WriteAttrib(Node* node, const wchar_t* name, const wchar_t* value) {
  if (!node || !node->TakesAttributes() || !name) return 0;
  const std::wstring escaped = xml::Escape(Argument(value));
  bool replaced = false;
  const int insert_at = xml::ScanAttributes(text_, node->start, [&](const xml::AttributePlace& place) {
    if (xml::Slice(text_, place.name_start, place.name_end) != name) return false;
    // Replaces the value with its quotes, so the result has double quotes whatever was there. The
    // scan's places no longer fit the text after this, which is why true is returned at once.
    Edit(place.open_quote, place.close_quote - place.open_quote + 1, L"\"" + escaped + L"\"", place.open_quote);
    replaced = true;
    return true;
  });
  if (replaced) return 1;
  // A negative result means the tag offers no place for a new attribute.
  if (insert_at < 0) return 0;
  Edit(insert_at, 0, L" " + std::wstring(name) + L"=\"" + escaped + L"\"", insert_at);
  return 1;
}

int CEDOMW::EraseAttrib(Node* node, const wchar_t* name) {
  if (!node || !node->TakesAttributes() || !name) return 0;
  bool removed = false;
  xml::ScanAttributes(text_, node->start, [&](const xml::AttributePlace& place) {
    if (xml::Slice(text_, place.name_start, place.name_end) != name) return false;
    // Starts one character early to take the separator too: removing c from "<a b='x' c='y'/>"
    // leaves "<a b='x'/>".
    const int from = place.name_start - 1;
    Edit(from, place.close_quote + 1 - from, L"", from);
    removed = true;
    return true;
  });
  return removed ? 1 : 0;
}

int CEDOMW::Find(Node*& position, Node* above, const wchar_t* name, unsigned kinds) {
  const std::wstring_view wanted = Argument(name);
  // The search begins behind the position and does not wrap, so repeated calls walk the siblings.
  // The position changes only on a match. A null or empty name matches each node of the wanted
  // kinds.
  for (Node* node = position ? position->next_sibling : above->first_child; node; node = node->next_sibling) {
    if (!(node->kind & kinds)) continue;
    if (!wanted.empty() && ReadTagName(node) != wanted) continue;
    position = node;
    return 1;
  }
  return 0;
}

// The cursor.

void CEDOMW::ResetPos() {
  // main_ is a node directly under parent_, and child_ one directly under main_, or they are null.
  // To keep this, the moves of main_ to another sibling clear child_.
  parent_ = nodes_.front().get();
  main_ = child_ = nullptr;
}

void CEDOMW::ResetMainPos() { main_ = child_ = nullptr; }

void CEDOMW::ResetChildPos() { child_ = nullptr; }

int CEDOMW::IntoElem() {
  if (!main_) return 0;
  parent_ = main_;
  main_ = child_ = nullptr;
  return 1;
}

// The child position becomes the element just left, so that it stays under the main position.
int CEDOMW::OutOfElem() {
  // Keeps the document's record from becoming the main position, whose parent the sibling walks
  // rely on.
  if (parent_ == nodes_.front().get()) return 0;
  child_ = main_;
  main_ = parent_;
  parent_ = parent_->parent;
  return 1;
}

int CEDOMW::GetNodeType() const { return main_ ? static_cast<int>(main_->kind) : 0; }

int CEDOMW::FindElem(const wchar_t* name) {
  if (!Find(main_, parent_, name, kElement)) return 0;
  child_ = nullptr;
  return 1;
}

int CEDOMW::FindElem() { return FindElem(nullptr); }

// Moves child_ alone; repeated calls walk the children of the main node.
int CEDOMW::FindChildElem(const wchar_t* name) { return main_ ? Find(child_, main_, name, kElement) : 0; }

int CEDOMW::FindChildElem() { return FindChildElem(nullptr); }

int CEDOMW::FindNode(int kinds) {
  if (!Find(main_, parent_, nullptr, static_cast<unsigned>(kinds))) return 0;
  child_ = nullptr;
  return 1;
}

int CEDOMW::FindNode() { return FindNode(kAnyNode); }

// Reads.

std::wstring CEDOMW::GetTagName() const { return main_ ? ReadTagName(main_) : std::wstring(); }

std::wstring CEDOMW::GetChildTagName() const { return child_ ? ReadTagName(child_) : std::wstring(); }

std::wstring CEDOMW::GetData() const { return ReadData(main_); }

std::wstring CEDOMW::GetChildData() const { return ReadData(child_); }

std::wstring CEDOMW::FindGetData(const wchar_t* name) {
  FindElem(name);
  return GetData();
}

std::wstring CEDOMW::GetAttrib(const wchar_t* name) const { return ReadAttrib(main_, name); }

std::wstring CEDOMW::GetChildAttrib(const wchar_t* name) const { return ReadAttrib(child_, name); }

std::wstring CEDOMW::GetAttribName(int index) const {
  if (!main_ || !main_->start_complete || !main_->TakesAttributes() || index < 0) return {};
  std::wstring name;
  int seen = 0;
  xml::ScanAttributes(text_, main_->start, [&](const xml::AttributePlace& place) {
    // Counts attributes in text order from 0; an index past the last one leaves the name empty.
    if (seen++ != index) return false;
    name = std::wstring(xml::Slice(text_, place.name_start, place.name_end));
    return true;
  });
  return name;
}

// Attributes.

int CEDOMW::SetAttrib(const wchar_t* name, const wchar_t* value) { return WriteAttrib(main_, name, value); }

int CEDOMW::SetChildAttrib(const wchar_t* name, const wchar_t* value) { return WriteAttrib(child_, name, value); }

int CEDOMW::AddAttrib(const wchar_t* name, const wchar_t* value) { return SetAttrib(name, value); }

int CEDOMW::AddChildAttrib(const wchar_t* name, const wchar_t* value) { return SetChildAttrib(name, value); }

int CEDOMW::RemoveAttrib(const wchar_t* name) { return EraseAttrib(main_, name); }

int CEDOMW::RemoveChildAttrib(const wchar_t* name) { return EraseAttrib(child_, name); }

// Data.

int CEDOMW::SetData(const wchar_t* text, int cdata) {
  if (!WriteData(main_, text, cdata)) return 0;
  child_ = nullptr;
  return 1;
}

int CEDOMW::SetChildData(const wchar_t* text, int cdata) { return WriteData(child_, text, cdata); }

int CEDOMW::FindSetData(const wchar_t* name, const wchar_t* text, int cdata) {
  // Searches forward from the current position and writes nothing when no element matches.
  return FindElem(name) ? SetData(text, cdata) : 0;
}

// Adding, inserting and removing.

int CEDOMW::AddElem(const wchar_t* name) { return AddNode(kElement, name); }

// AddElem has made the new element the main position, so the data goes into it. Null or empty data
// leaves it as one tag.
int CEDOMW::AddElem(const wchar_t* name, const wchar_t* data) { return AddElem(name) ? SetData(data, 0) : 0; }

int CEDOMW::InsertElem(const wchar_t* name) { return InsertNode(kElement, name); }

int CEDOMW::InsertElem(const wchar_t* name, const wchar_t* data) { return InsertElem(name) ? SetData(data, 0) : 0; }

int CEDOMW::AddChildElem(const wchar_t* name) { return main_ ? Create(child_, main_, true, kElement, name) : 0; }

int CEDOMW::AddChildElem(const wchar_t* name, const wchar_t* data) {
  return AddChildElem(name) ? SetChildData(data, 0) : 0;
}

int CEDOMW::InsertChildElem(const wchar_t* name) { return main_ ? Create(child_, main_, false, kElement, name) : 0; }

int CEDOMW::InsertChildElem(const wchar_t* name, const wchar_t* data) {
  return InsertChildElem(name) ? SetChildData(data, 0) : 0;
}

int CEDOMW::AddNode(int kind, const wchar_t* text) {
  if (!Create(main_, parent_, true, kind, text)) return 0;
  child_ = nullptr;
  return 1;
}

int CEDOMW::InsertNode(int kind, const wchar_t* text) {
  // The new node becomes the position, so repeated insertions come out in reverse: z and then y in
  // front of a give y, z, a.
  if (!Create(main_, parent_, false, kind, text)) return 0;
  child_ = nullptr;
  return 1;
}

int CEDOMW::AddHeader() {
  // Added like other nodes, behind the main position or at the end of the level, so it comes first
  // only when nothing is there yet. The position is then on it, and the two attributes turn
  // "<?xml?>" into the full declaration.
  if (!AddNode(kProcessingInstruction, L"xml")) return 0;
  SetAttrib(L"version", L"1.0");
  SetAttrib(L"encoding", L"UTF-8");
  return 1;
}

int CEDOMW::RemoveElem() {
  // Falls back to the previous element, passing over text and comments, while RemoveNode stops at
  // the previous node of whatever kind.
  if (!Remove(main_, kElement)) return 0;
  child_ = nullptr;
  return 1;
}

int CEDOMW::RemoveNode() {
  if (!Remove(main_, ~0u)) return 0;
  child_ = nullptr;
  return 1;
}

int CEDOMW::RemoveChildElem() { return Remove(child_, kElement); }
