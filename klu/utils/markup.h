// SPDX-License-Identifier: GPL-3.0-or-later
// CMarkup: an XML document for the suite's own small files and for replies from servers. The
// text is parsed whole by expat (well-formed XML only; no document type declarations that
// declare entities, and no external entities, so no text expands beyond what it holds) into a
// tree of elements, each with its attributes and its own character data; a tree can also be
// built element by element and written out as text. A cursor of three positions walks the
// tree: the parent (whose children form the current level), the current element of that
// level, and the current child of the current element.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CMarkup {
 public:
  // Replaces the document by the text, exactly text.size() characters (no terminator is
  // looked for), and parses it. False, with an empty document, when the text is not
  // well-formed XML with one top-level element.
  bool SetDoc(std::wstring_view text);
  bool IsEmpty() const { return elements_.empty(); }

  // Back to the top level, before its first element.
  void ResetPos();
  // Before the first child of the current element.
  void ResetChildPos() { child_ = kNone; }
  // The next element of the current level (after the current one) with the name (null or
  // empty: any name); it becomes the current element, with no current child.
  bool FindElem(const wchar_t* name = nullptr);
  // The next child of the current element (after the current child) with the name; with no
  // current element, the first element of the level becomes current first.
  bool FindChildElem(const wchar_t* name = nullptr);
  // The current element's children become the current level, its current child (if any) the
  // current element.
  bool IntoElem();
  // The parent's level becomes the current level again, the parent its current element.
  bool OutOfElem();

  // Of the current element (empty without one): name, an attribute (empty when absent) and
  // its own character data (text and CDATA directly inside it, in document order).
  std::wstring GetTagName() const { return TagName(current_); }
  std::wstring GetAttrib(const wchar_t* name) const { return Attrib(current_, name); }
  std::wstring GetData() const { return Data(current_); }
  // The same of the current child.
  std::wstring GetChildTagName() const { return TagName(child_); }
  std::wstring GetChildAttrib(const wchar_t* name) const { return Attrib(child_, name); }
  std::wstring GetChildData() const { return Data(child_); }
  // The current child's complete markup as the parsed document held it, from the start of its
  // start tag to the end of its end tag (empty without a current child or for an added one).
  std::wstring GetChildSubDoc() const;

  // Adds an element with the name and character data to the current level, after the current
  // element (at the end of the level when there is none); it becomes the current element, with
  // no current child. False for an empty name, or at the top level when the document has its
  // element already.
  bool AddElem(const wchar_t* name, std::wstring_view data = {});
  // Gives the current element the attribute: a new one after the others, or a new value in
  // the place of an existing one. False without a current element or for an empty name.
  bool SetAttrib(const wchar_t* name, std::wstring_view value);
  // The tree as text: each element on a line of its own ended by CR LF, not indented; an
  // element without children as an empty-element tag unless it has character data; attributes
  // in their order. Attribute values escape <, &, >, ', ", CR and LF, character data the first
  // three.
  std::wstring GetDoc() const;

 private:
  static constexpr size_t kNone = static_cast<size_t>(-1);

  struct Element {
    std::wstring name;
    std::vector<std::pair<std::wstring, std::wstring>> attributes;
    std::wstring data;
    size_t parent = kNone;
    size_t first_child = kNone;
    size_t next_sibling = kNone;
    size_t begin = 0, end = 0;  // the element's bytes in source_
  };
  friend class MarkupBuilder;

  // The element after `after` among the children of `parent` (kNone: from the first) with
  // the name, or kNone.
  size_t FindAmong(size_t parent, size_t after, const wchar_t* name) const;
  std::wstring TagName(size_t element) const;
  std::wstring Attrib(size_t element, const wchar_t* name) const;
  std::wstring Data(size_t element) const;

  // Parsed elements in document order, added ones after them; the top-level element is the
  // first, and the links give every level's order.
  std::vector<Element> elements_;
  std::string source_;  // the document as parsed (UTF-8)
  size_t parent_ = kNone;  // kNone: the top level
  size_t current_ = kNone;
  size_t child_ = kNone;
};
