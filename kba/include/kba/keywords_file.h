// SPDX-License-Identifier: GPL-3.0-or-later
// The user's "keywords.xml", read into and written from a keyword set of any payload, so
// that every part of the suite that keeps the keywords reads and writes the one format.
//
// Version 2.0 files nest "keyword" elements (attributes "category", "name", "description")
// inside "hierarchy"; version 1.0 files list the keywords in "list" (child elements "name",
// "description", "image") and nest references to them by name in "hierarchy". Reading takes
// both and walks the nesting without recursion, so a deeply nested file cannot exhaust the
// stack; writing always gives version 2.0: UTF-8 without a byte-order mark, CR LF line ends.
//
// The file is replaced safely: the new content goes to a temporary file in the same folder,
// every write checked and the data forced to the disk, and is then renamed over the old
// file, so a crash or a full disk leaves the old file whole. A read-only file is refused
// (a rename would succeed over it); a symbolic link is followed and its target replaced.
#pragma once

#include <cstddef>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "kba/export.h"
#include "kba/keyword_hierarchy.h"
#include "kba/xml_document.h"
#include "platform/win/errors.h"

// "keywords.xml" in the folder, with a separator put between when the folder has none.
KBA_API std::wstring KdaKeywordsFilePath(const wchar_t* folder);

// Whether "keywords.xml" in the folder can take new content: false when it is read-only or
// cannot be opened for appending (a folder of that name, no permission); true when there is
// no such file yet.
KBA_API bool KdaKeywordsFileWritable(const wchar_t* folder);

// The text of a version 2.0 file, element by element, and its safe writing. It throws
// nothing: running out of memory fails the save.
class KBA_API CKdaKeywordsFileText {
 public:
  CKdaKeywordsFileText();
  // One keyword `depth` levels below the top; an element with children stays open until
  // Close is called with the same depth.
  void Open(size_t depth, bool category, std::wstring_view name, std::wstring_view description, bool hasChildren);
  void Close(size_t depth);
  // Ends the text and replaces "keywords.xml" in the folder with it; FALSE with the last
  // error set when the file is read-only, no folder is given, or anything cannot be written
  // (the old file is then as it was, and no temporary file is left).
  BOOL Save(const wchar_t* folder);

 private:
  std::string text_;  // UTF-8
  bool failed_ = false;
};

namespace kda_keywords_file {

template <typename Payload>
struct Reader {
  using Set = CKdaKeywordSet<Payload>;
  using PlaceNode = typename Set::PlaceNode;
  // Places the keyword an element names, or makes it first (version 2.0); the place made,
  // null for an element that the walk does not take, or a failure code.
  using PlaceElement = HRESULT (*)(Set& set, CEDOMW& document, PlaceNode* parent, PlaceNode** placed);

  static HRESULT PlaceNewKeyword(Set& set, CEDOMW& document, PlaceNode* parent, PlaceNode** placed) {
    const std::wstring name = document.GetAttrib(L"name");
    if (name.empty() || set.FindKeyword(name.c_str())) return S_OK;
    const std::wstring description = document.GetAttrib(L"description");
    typename Set::Entry* entry =
        set.AddKeyword(name.c_str(), description.c_str(), nullptr, document.GetAttrib(L"category") == L"yes");
    return entry ? set.PlaceKeyword(entry, parent, placed) : E_OUTOFMEMORY;
  }

  static HRESULT PlaceListedKeyword(Set& set, CEDOMW& document, PlaceNode* parent, PlaceNode** placed) {
    typename Set::Entry* entry = set.FindKeyword(document.GetAttrib(L"name").c_str());
    return entry ? set.PlaceKeyword(entry, parent, placed) : S_OK;
  }

  // Walks the "keyword" elements below the current parent depth first; the walk descends
  // only into elements whose keyword it placed.
  static bool WalkHierarchy(Set& set, CEDOMW& document, PlaceElement place) {
    std::vector<PlaceNode*> parents{nullptr};
    document.ResetMainPos();
    for (;;) {
      if (document.FindElem(L"keyword")) {
        PlaceNode* placed = nullptr;
        if (FAILED(place(set, document, parents.back(), &placed))) return false;
        if (placed && document.IntoElem()) {
          document.ResetMainPos();
          parents.push_back(placed);
        }
        continue;
      }
      if (parents.size() == 1) return true;
      document.OutOfElem();
      parents.pop_back();
    }
  }

  // The text of the next child of that name after the last one found; empty when none.
  static std::wstring NextChildData(CEDOMW& document, const wchar_t* name) {
    return document.FindElem(name) ? document.GetData() : std::wstring();
  }

  static bool ReadList(Set& set, CEDOMW& document) {
    document.ResetMainPos();
    while (document.FindElem(L"keyword")) {
      const bool category = document.GetAttrib(L"category") == L"yes";
      if (!document.IntoElem()) return false;
      document.ResetMainPos();
      const std::wstring name = NextChildData(document, L"name");
      const std::wstring description = NextChildData(document, L"description");
      const std::wstring image = document.FindElem(L"image") ? document.GetAttrib(L"path") : std::wstring();
      document.OutOfElem();
      if (name.empty() || set.FindKeyword(name.c_str())) continue;
      if (!set.AddKeyword(name.c_str(), description.c_str(), image.c_str(), category)) return false;
    }
    return true;
  }

  // Goes into the named element among the current parent's children.
  static bool Enter(CEDOMW& document, const wchar_t* name) {
    document.ResetMainPos();
    return document.FindElem(name) && document.IntoElem();
  }

  static bool ReadDocument(Set& set, CEDOMW& document) {
    document.ResetPos();
    if (!document.FindElem(L"keywords")) return false;
    const std::wstring version = document.GetAttrib(L"version");
    if (!document.IntoElem()) return false;
    if (version == L"2.0") return Enter(document, L"hierarchy") && WalkHierarchy(set, document, PlaceNewKeyword);
    if (version != L"1.0" || !Enter(document, L"list") || !ReadList(set, document)) return false;
    document.OutOfElem();
    return Enter(document, L"hierarchy") && WalkHierarchy(set, document, PlaceListedKeyword);
  }
};

}  // namespace kda_keywords_file

// Fills the set from "keywords.xml" in the folder and sorts it: 1 when the set holds the
// file's keywords and hierarchy; 0 for no folder or a missing or unreadable file (the set as
// it was), and for a file of another version or form (the set emptied). Records of a
// version 1.0 list that its hierarchy does not place stay in the set without a place.
template <typename Payload>
int KdaReadKeywordsFile(CKdaKeywordSet<Payload>& set, const wchar_t* folder) {
  if (!folder || !*folder) return 0;
  try {
    CEDOMW document;
    if (!document.Load(KdaKeywordsFilePath(folder).c_str())) return 0;
    set.Clear();
    if (!kda_keywords_file::Reader<Payload>::ReadDocument(set, document)) {
      set.Clear();
      return 0;
    }
    set.Sort();
    return 1;
  } catch (const std::bad_alloc&) {
    set.Clear();
    return 0;
  }
}

// Writes every place of the set's hierarchy (the children of collapsed ones too), depth
// first in the order of its lists, as "keywords.xml" into the folder; keywords without a
// place are not written. TRUE when the new file is in place; FALSE with the last error set
// otherwise, the old file as it was.
template <typename Payload>
BOOL KdaWriteKeywordsFile(CKdaKeywordSet<Payload>& set, const wchar_t* folder) {
  try {
    CKdaKeywordsFileText text;
    std::vector<size_t> open;  // the depths of the elements still open
    typename CKdaKeywordSet<Payload>::Walker walker(set, KdaKeywordWalk::kEvery);
    while (const auto* node = walker.Next()) {
      const size_t depth = walker.Depth();
      for (; !open.empty() && open.back() >= depth; open.pop_back()) text.Close(open.back());
      const auto& keyword = *node->value.keyword->value;
      const bool hasChildren = keyword.IsCategory() && !keyword.children->Empty();
      text.Open(depth, keyword.IsCategory(), keyword.name, keyword.description, hasChildren);
      if (hasChildren) open.push_back(depth);
    }
    for (; !open.empty(); open.pop_back()) text.Close(open.back());
    return text.Save(folder);
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
}
