// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/catalog/archive_filter.h"

#include <cwchar>
#include <new>
#include <string>
#include <vector>

namespace {

// Turns the settings of a standard filter into one SQL condition on the Images table. Prepare runs
// the base class's preparation first, then reads the settings group by group and hands fragments
// to a ClauseBuilder, which joins them with AND and gathers the values for their placeholders.
// Texts and values are matched by position alone, so values must be pushed in the order in which
// their question marks stand in the finished text. The result is kept in clause_, whose absence
// means no restriction.
constexpr uint32_t kMediumGroup = 0x200;
constexpr uint32_t kGroupsNotOffered = 0x400 | 0x800 | 0x1000;
constexpr int64_t kTicksPerSecond = 10000000;
// The %s takes a table alias. Join rows of type 3 do not count as keywords of the image; ifnull
// turns a missing type into 0 so that such a row does count, as NULL<>3 would be NULL and drop it.
constexpr const char* kCountedJoin = "ifnull(%s.IKJ_JoinType,0)<>3";

// The codes of IMG_ImageType that each kind bit of the image-type mask stands for. Images of
// no stored type (NULL) count as "other files", like those of type -1.
struct KindCodes {
  uint32_t bit;
  const char* codes;
};
constexpr KindCodes kKinds[] = {{0x2, "-1,0,7"}, {0x4, "1"}, {0x8, "2"}, {0x10, "6,4,3"}, {0x20, "5"}};
// The union of the bits in kKinds; a new kind must be added to both.
constexpr uint32_t kAllKinds = 0x3E;

// A user text as a LIKE pattern: the filter's * and ? become % and _ when `wildcards`, and the
// text's own %, _ and the escape character match themselves.
std::wstring LikePattern(const std::wstring& text, bool wildcards, bool* hadWildcard = nullptr) {
  std::wstring pattern;
  for (const wchar_t c : text) {
    if (wildcards && (c == L'*' || c == L'?')) {
      pattern += c == L'*' ? L'%' : L'_';
      if (hadWildcard) *hadWildcard = true;
      continue;
    }
    // With wildcards, a_b*.jp? becomes a\_b%.jp_: the first underscore is the text's own, the last
    // one stands for one character of any kind.
    if (c == L'%' || c == L'_' || c == L'\\') pattern += L'\\';
    pattern += c;
  }
  return pattern;
}

class ClauseBuilder {
 public:
  void Add(const std::string& sql) {
    if (!clause_.sql.empty()) clause_.sql += " AND ";
    clause_.sql += sql;
  }
  // Must be called once for each question mark added, in text order, because
  // ArchiveCondition::Bind numbers the parameters by counting.
  void Value(std::variant<int64_t, double, std::wstring> value) { clause_.values.push_back(std::move(value)); }
  // A column LIKE a text anywhere in it.
  void AddContains(const std::string& column, const std::wstring& text) {
    Add(column + " LIKE ? ESCAPE '\\'");
    Value(L"%" + LikePattern(text, false) + L"%");
  }
  // The condition that the keyword of `alias` matches the name: equal, or LIKE with wildcards.
  std::string KeywordMatch(const std::string& alias, const std::wstring& name) {
    bool hadWildcard = false;
    std::wstring pattern = LikePattern(name, true, &hadWildcard);
    if (!hadWildcard) {
      // The raw name is bound here, not the pattern: = knows no escape, so a name such as a_b
      // would be compared as a\_b and miss.
      Value(name);
      return alias + ".KEY_Name=?";
    }
    Value(std::move(pattern));
    return alias + ".KEY_Name LIKE ? ESCAPE '\\'";
  }
  ArchiveCondition& clause() { return clause_; }

 private:
  ArchiveCondition clause_;
};

std::string Counted(const std::string& alias) {
  char text[64];
  std::snprintf(text, sizeof text, kCountedJoin, alias.c_str());
  return text;
}

std::string JoinRows(const std::string& join, const std::string& keyword) {
  return "ImageKeywordJoin " + join + " JOIN Keywords " + keyword + " ON " + join + ".IKJ_KeywordID=" + keyword +
         ".KEY_ID";
}

std::vector<std::wstring> Names(const std::wstring& list) {
  std::vector<std::wstring> names;
  // A zero must follow the last name too, inside the string; the terminator from c_str() then ends
  // the walk. An empty list gives no names.
  for (const wchar_t* name = list.c_str(); *name; name += std::wcslen(name) + 1) names.emplace_back(name);
  return names;
}

// Mode 1 asks for all of the names, 2 for at least one, 3 for none of them, and 4 for images
// without a counted keyword. Mode 4 comes first since it needs no names; otherwise an empty list
// or another mode adds no condition.
void AddKeywords(ClauseBuilder& builder, int32_t mode, const std::wstring& list) {
  if (mode == 4) {
    builder.Add("NOT EXISTS (SELECT 1 FROM ImageKeywordJoin J WHERE J.IKJ_ImageID=IMG_ID AND " + Counted("J") + ")");
    return;
  }
  const std::vector<std::wstring> names = Names(list);
  if (names.empty() || mode < 1 || mode > 3) return;
  if (mode == 1) {
    std::string sql = "IMG_ID IN (SELECT J0.IKJ_ImageID FROM " + JoinRows("J0", "K0") + " WHERE " + Counted("J0") +
                      " AND " + builder.KeywordMatch("K0", names[0]);
    // The further names are tested on the same image through J0, with one EXISTS per name, because
    // a single join row holds one keyword and cannot stand for two names.
    for (size_t i = 1; i < names.size(); ++i) {
      const std::string j = "J" + std::to_string(i);
      const std::string k = "K" + std::to_string(i);
      sql += " AND EXISTS (SELECT 1 FROM " + JoinRows(j, k) + " WHERE " + j + ".IKJ_ImageID=J0.IKJ_ImageID AND " +
             Counted(j) + " AND " + builder.KeywordMatch(k, names[i]) + ")";
    }
    builder.Add(sql + ")");
    return;
  }
  std::string matches;
  for (const std::wstring& name : names) matches += (matches.empty() ? "" : " OR ") + builder.KeywordMatch("K", name);
  builder.Add(std::string("IMG_ID ") + (mode == 3 ? "NOT IN" : "IN") + " (SELECT J.IKJ_ImageID FROM " +
              JoinRows("J", "K") + " WHERE " + Counted("J") + " AND (" + matches + "))");
}

int64_t Ticks(const FILETIME& time) {
  return static_cast<int64_t>((static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

std::wstring TextOf(wchar_t* text) { return text ? std::wstring(text) : std::wstring(); }

}  // namespace

HRESULT CKdaArchiveFilter::GetCapabilities(uint32_t* capabilities) {
  if (!capabilities) return E_INVALIDARG;
  const HRESULT result = CKdaFilterStd::GetCapabilities(capabilities);
  if (FAILED(result)) return result;
  *capabilities = (*capabilities & ~kGroupsNotOffered) | kMediumGroup;
  return S_OK;
}

HRESULT CKdaArchiveFilter::Prepare() {
  const HRESULT prepared = CKdaFilterStd::Prepare();
  if (FAILED(prepared)) return prepared;
  clause_.reset();
  try {
    ClauseBuilder builder;
    uint32_t kinds = 0;
    GetImageTypeMask(&kinds);
    kinds &= kAllKinds;
    // No image kind is wanted: the condition is one that no row meets, since an absent clause
    // would let all images pass.
    if (kinds == 0) {
      builder.Add("1=0");
      clause_ = std::move(builder.clause());
      return S_OK;
    }
    // With all five bits set the test is left out, so images with a type outside kKinds pass as
    // well. A mask of 0x6 gives the list -1,0,7,1.
    if (kinds != kAllKinds) {
      std::string codes;
      for (const KindCodes& kind : kKinds) {
        if (kinds & kind.bit) codes += (codes.empty() ? "" : ",") + std::string(kind.codes);
      }
      builder.Add("ifnull(IMG_ImageType,-1) IN (" + codes + ")");
    }

    wchar_t* text = nullptr;
    GetWildcards(&text);
    if (const std::wstring wildcards = TextOf(text); !wildcards.empty()) {
      bool hadWildcard = false;
      std::wstring pattern = LikePattern(wildcards, true, &hadWildcard);
      builder.Add(hadWildcard ? "IMG_FileName LIKE ? ESCAPE '\\'" : "IMG_FileName=?");
      builder.Value(hadWildcard ? std::move(pattern) : wildcards);
    }

    int32_t dateMode = 0;
    FILETIME from{};
    FILETIME to{};
    GetDateRange(&dateMode, &from, &to);
    if (dateMode == 1 || dateMode == 2) {
      // Bounds count to the second, both inclusive.
      const std::string column = dateMode == 1 ? "IMG_ModifyTime" : "IMG_CreateTime";
      if (const int64_t start = Ticks(from); start != 0) {
        builder.Add(column + ">=?");
        // Cut down to the whole second: 25,000,000 ticks become 20,000,000. A bound of zero ticks
        // leaves that side open.
        builder.Value(start - start % kTicksPerSecond);
      }
      if (const int64_t end = Ticks(to); end != 0) {
        builder.Add(column + "<=?");
        // Raised to the last tick of its second: 25,000,000 becomes 29,999,999, so a file stamped
        // within that second is still included.
        builder.Value(end - end % kTicksPerSecond + kTicksPerSecond - 1);
      }
    }

    int32_t sizeMode = 0;
    uint32_t size = 0;
    GetFileSize(&sizeMode, &size, nullptr);
    if (sizeMode == 2 || sizeMode == 3) {
      builder.Add(sizeMode == 2 ? "IMG_FileSize>=?" : "IMG_FileSize<=?");
      builder.Value(int64_t{static_cast<int32_t>(size)});
    }

    GetName(&text);
    if (const std::wstring title = TextOf(text); !title.empty()) builder.AddContains("IMG_TextName", title);
    GetDescription(&text);
    if (const std::wstring description = TextOf(text); !description.empty()) {
      builder.AddContains("IMG_TextDescription", description);
    }
    GetAuthor(&text);
    if (const std::wstring author = TextOf(text); !author.empty()) {
      builder.Add("IMG_TextAuthorID IN (SELECT AUT_ID FROM Authors WHERE AUT_Name LIKE ? ESCAPE '\\')");
      builder.Value(L"%" + LikePattern(author, false) + L"%");
    }

    AddKeywords(builder, preparedKeywordMode(), preparedKeywords());

    int32_t* ids = nullptr;
    int count = 0;
    GetMediumIds(&ids, &count);
    if (ids && count > 0) {
      // Two ids give PTH_MediumID=? OR PTH_MediumID=?. Their values may be pushed before the text
      // is added, as no other placeholder comes in between.
      std::string mediums;
      for (int i = 0; i < count; ++i) {
        mediums += (i ? " OR " : "") + std::string("PTH_MediumID=?");
        builder.Value(int64_t{ids[i]});
      }
      builder.Add("IMG_PathID IN (SELECT PTH_ID FROM Paths WHERE " + mediums + ")");
    }
    if (!builder.clause().empty()) clause_ = std::move(builder.clause());
  } catch (const std::bad_alloc&) {
    clause_.reset();
  }
  return S_OK;
}
