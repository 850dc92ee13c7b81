// SPDX-License-Identifier: GPL-3.0-or-later
// Reads the user's "keywords.xml" into a keyword set. Version 2.0 files nest "keyword"
// elements inside "hierarchy"; version 1.0 files list the keywords in "list" and nest
// references to them by name in "hierarchy". The nesting is walked without recursion, so a
// deeply nested file cannot exhaust the stack.
#include <new>
#include <string>
#include <vector>

#include "kba/keyword_hierarchy.h"
#include "kba/xml_document.h"

namespace {

using KeywordSet = CKdaKeywordSet<int>;

// Places the keyword an element names, or makes it first (version 2.0); the place made, null
// for an element that the walk does not take, or a failure code.
using PlaceElement = HRESULT (*)(KeywordSet& set, CEDOMW& document, KeywordSet::PlaceNode* parent,
                                 KeywordSet::PlaceNode** placed);

HRESULT PlaceNewKeyword(KeywordSet& set, CEDOMW& document, KeywordSet::PlaceNode* parent,
                        KeywordSet::PlaceNode** placed) {
  const std::wstring name = document.GetAttrib(L"name");
  if (name.empty() || set.FindKeyword(name.c_str())) return S_OK;
  const std::wstring description = document.GetAttrib(L"description");
  KeywordSet::Entry* entry =
      set.AddKeyword(name.c_str(), description.c_str(), nullptr, document.GetAttrib(L"category") == L"yes");
  return entry ? set.PlaceKeyword(entry, parent, placed) : E_OUTOFMEMORY;
}

HRESULT PlaceListedKeyword(KeywordSet& set, CEDOMW& document, KeywordSet::PlaceNode* parent,
                           KeywordSet::PlaceNode** placed) {
  KeywordSet::Entry* entry = set.FindKeyword(document.GetAttrib(L"name").c_str());
  return entry ? set.PlaceKeyword(entry, parent, placed) : S_OK;
}

// Walks the "keyword" elements below the current parent depth first; the walk descends only
// into elements whose keyword it placed.
bool WalkHierarchy(KeywordSet& set, CEDOMW& document, PlaceElement place) {
  std::vector<KeywordSet::PlaceNode*> parents{nullptr};
  document.ResetMainPos();
  for (;;) {
    if (document.FindElem(L"keyword")) {
      KeywordSet::PlaceNode* placed = nullptr;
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

// The text of the next child of that name after the last one found; empty when there is none.
std::wstring NextChildData(CEDOMW& document, const wchar_t* name) {
  return document.FindElem(name) ? document.GetData() : std::wstring();
}

bool ReadList(KeywordSet& set, CEDOMW& document) {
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
bool Enter(CEDOMW& document, const wchar_t* name) {
  document.ResetMainPos();
  return document.FindElem(name) && document.IntoElem();
}

bool ReadDocument(KeywordSet& set, CEDOMW& document) {
  document.ResetPos();
  if (!document.FindElem(L"keywords")) return false;
  const std::wstring version = document.GetAttrib(L"version");
  if (!document.IntoElem()) return false;
  if (version == L"2.0") return Enter(document, L"hierarchy") && WalkHierarchy(set, document, PlaceNewKeyword);
  if (version != L"1.0" || !Enter(document, L"list") || !ReadList(set, document)) return false;
  document.OutOfElem();
  return Enter(document, L"hierarchy") && WalkHierarchy(set, document, PlaceListedKeyword);
}

}  // namespace

int KdaLoadKeywordHierarchy(CKdaKeywordSet<int>& set, const wchar_t* folder) {
  if (!folder || !*folder) return 0;
  try {
    std::wstring path = folder;
    if (path.back() != L'/') path.push_back(L'/');
    path += L"keywords.xml";
    CEDOMW document;
    if (!document.Load(path.c_str())) return 0;
    set.Clear();
    if (!ReadDocument(set, document)) {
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
