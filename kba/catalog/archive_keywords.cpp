// SPDX-License-Identifier: GPL-3.0-or-later
// The archive's keywords, authors and image rows, by id or by name.
#include <algorithm>
#include <cstring>
#include <cwchar>
#include <new>
#include <string>
#include <vector>

#include "kba/catalog/archive_manager.h"
#include "kba/media/media_context.h"
#include "platform/com/malloc.h"
#include "platform/win/text.h"

namespace {

// The longest keyword name stored, without its closing zero. FindOrAddKeyword cuts longer names to
// this length, and the name array of the keyword record needs room for one character more.
constexpr size_t kKeywordCharacters = 49;
constexpr size_t kAuthorCharacters = 254;

// The names of the rows, each followed by a zero, and one more zero at the end.
std::wstring NamesOf(KluSqliteStatement& rows) {
  std::wstring list;
  while (rows.Step() == SQLITE_ROW) {
    ADOBKeywordRecord keyword;
    keyword.Fetch(rows);
    // A row that can't be read completely is left out and the rest of the list still goes through.
    if (!keyword.CompleteRead()) continue;
    list += keyword.name;
    list += L'\0';
  }
  // Rows "sea" and "sky" give sea, zero, sky, zero, zero: nine characters. Without any name the
  // string stays empty, which GetKeywordList tests for.
  if (!list.empty()) list += L'\0';
  return list;
}

// The names of a multi-string; null gives none.
std::vector<std::wstring> SplitNames(const wchar_t* list) {
  std::vector<std::wstring> names;
  // Each step passes the name and its zero, four characters for "sea", and stops at the empty name
  // that ends the list. A list lacking that second zero would be read past its end.
  for (const wchar_t* name = list; name && *name; name += std::wcslen(name) + 1) names.emplace_back(name);
  return names;
}

bool ContainsNoCase(const std::vector<std::wstring>& names, const std::wstring& name) {
  for (const std::wstring& entry : names) {
    if (kp::EqualsNoCase(entry, name)) return true;
  }
  return false;
}

// One row of a statement with an integer parameter, read into the record.
template <typename Record>
HRESULT ReadById(sqlite3* db, const char* sql, int32_t id, Record& record) {
  // -1 stands for no row throughout these methods, so it is refused before the database is looked
  // at.
  if (id == -1) return E_INVALIDARG;
  if (!db) return E_UNEXPECTED;
  try {
    KluSqliteStatement row;
    archive_rows::Prepare(db, sql, row);
    row.BindInt(1, id);
    // A missing row gives the same E_FAIL as an incomplete one, so callers can't tell the two
    // apart.
    if (row.Step() != SQLITE_ROW) return E_FAIL;
    record.Fetch(row);
    return record.CompleteRead() ? S_OK : E_FAIL;
  } catch (const SqliteException& failure) {
    return KdaArchiveResultOf(failure);
  }
}

}  // namespace

// Joins of type 0 are stored as NULL, which a plain inequality would pass over: every query
// reads them as 0.

HRESULT CKdaArchiveManager::GetKeywordList(wchar_t** list) {
  if (const HRESULT thread = KdaContextCheckThread(context_); FAILED(thread)) return thread;
  if (!list) return E_INVALIDARG;
  *list = nullptr;
  if (!main_) return E_UNEXPECTED;
  try {
    KluSqliteStatement rows;
    archive_rows::Prepare(main_, "SELECT * FROM Keywords ORDER BY KEY_Name ASC", rows);
    const std::wstring names = NamesOf(rows);
    // An archive without keywords is a success with a null list, so callers must test the pointer
    // or S_FALSE and not just SUCCEEDED.
    if (names.empty()) return S_FALSE;
    // The size already counts both closing zeros, so nothing is added to it. The caller owns the
    // block and releases it with CoTaskMemFree.
    auto* copy = static_cast<wchar_t*>(CoTaskMemAlloc(names.size() * sizeof(wchar_t)));
    if (!copy) return E_OUTOFMEMORY;
    std::memcpy(copy, names.data(), names.size() * sizeof(wchar_t));
    *list = copy;
    return S_OK;
  } catch (const SqliteException& failure) {
    return KdaArchiveResultOf(failure);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT CKdaArchiveManager::GetImageRecord(int32_t imageId, ADOBImageRecord& record) {
  return ReadById(main_, "SELECT * FROM Images WHERE IMG_ID=?", imageId, record);
}

HRESULT CKdaArchiveManager::GetAuthorRecord(int32_t authorId, ADOBAuthorRecord& record) {
  return ReadById(main_, "SELECT * FROM Authors WHERE AUT_ID=?", authorId, record);
}

// A removed keyword keeps its join row with the removed type, so finding a row is not enough: the
// type has to be compared too. A database error also reads as FALSE.
BOOL CKdaArchiveManager::ImageHasKeywords(int32_t imageId) {
  if (imageId == -1 || !main_) return FALSE;
  try {
    KluSqliteStatement row;
    archive_rows::Prepare(main_, "SELECT 1 FROM ImageKeywordJoin WHERE IKJ_ImageID=? AND ifnull(IKJ_JoinType, 0)<>? LIMIT 1",
                          row);
    row.BindInt(1, imageId);
    row.BindInt(2, kArchiveJoinRemoved);
    return row.Step() == SQLITE_ROW;
  } catch (const SqliteException&) {
    return FALSE;
  }
}

// Unlike ImageHasKeywords this counts removed joins as well: an image whose one join is marked
// removed has no keywords but has changed ones.
BOOL CKdaArchiveManager::ImageHasChangedKeywords(int32_t imageId) {
  if (imageId == -1 || !main_) return FALSE;
  try {
    KluSqliteStatement row;
    archive_rows::Prepare(
        main_, "SELECT 1 FROM ImageKeywordJoin WHERE IKJ_ImageID=? AND ifnull(IKJ_JoinType, 0)<>? LIMIT 1", row);
    row.BindInt(1, imageId);
    row.BindInt(2, kArchiveJoinFromFile);
    return row.Step() == SQLITE_ROW;
  } catch (const SqliteException&) {
    return FALSE;
  }
}

// Throws where its neighbours return a code, even for an archive that is not open, so each caller
// needs handlers for SqliteException and std::bad_alloc.
std::wstring CKdaArchiveManager::ImageKeywordsOf(int32_t imageId) {
  if (!main_) throw SqliteException(SQLITE_MISUSE);
  KluSqliteStatement rows;
  archive_rows::Prepare(main_,
                        "SELECT KEY_ID,KEY_Name FROM Keywords,ImageKeywordJoin WHERE KEY_ID=IKJ_KeywordID AND "
                        "IKJ_ImageID=? AND ifnull(IKJ_JoinType, 0)<>? ORDER BY KEY_Name ASC",
                        rows);
  rows.BindInt(1, imageId);
  rows.BindInt(2, kArchiveJoinRemoved);
  return NamesOf(rows);
}

// The length counts the zeros: a lone keyword "sea" gives 5. With a null list only the length is
// wanted. 0 means no keywords, no image id or a failure alike.
size_t CKdaArchiveManager::GetImageKeywords(int32_t imageId, std::wstring* list) {
  if (list) list->clear();
  if (imageId == -1) return 0;
  try {
    std::wstring names = ImageKeywordsOf(imageId);
    // Taken before the move, which leaves the source string with unspecified content.
    const size_t length = names.size();
    if (list) *list = std::move(names);
    return length;
  } catch (const SqliteException&) {
    return 0;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

namespace {

// The id of the row of a name list (Keywords, Authors) whose name equals the name as it is
// stored (cut to `characters`, so that a long name finds the row it made), added when missing.
template <typename Record>
HRESULT FindOrAddName(sqlite3* db, const char* sql, const wchar_t* name, size_t characters, int32_t Record::*id,
                      int32_t* found) {
  // With a limit of 49, a name of 60 characters is looked up and stored as its first 49, so a
  // second call with it finds the same row.
  const std::wstring stored(name, std::min(std::wcslen(name), characters));
  try {
    KluSqliteStatement row;
    archive_rows::Prepare(db, sql, row);
    row.BindText(1, stored);
    Record record;
    record.Init();
    if (row.Step() == SQLITE_ROW) {
      record.Fetch(row);
      if (!record.CompleteRead()) return E_FAIL;
    } else {
      // Ends the lookup before the insert, so that no read statement is still open on the table
      // being written.
      row.Finalize();
      // The extra character copies the closing zero.
      std::wmemcpy(record.name, stored.c_str(), stored.size() + 1);
      record.PrepareForWrite();
      record.AddNew(db);
    }
    *found = record.*id;
    return *found != -1 ? S_OK : E_FAIL;
  } catch (const SqliteException& failure) {
    return KdaArchiveResultOf(failure);
  }
}

}  // namespace

HRESULT CKdaArchiveManager::FindOrAddKeyword(const wchar_t* name, int32_t* keywordId) {
  if (keywordId) *keywordId = -1;
  if (!name || !keywordId) return E_INVALIDARG;
  if (!main_) return E_UNEXPECTED;
  return FindOrAddName(main_, "SELECT * FROM Keywords WHERE KEY_Name=?", name, kKeywordCharacters,
                       &ADOBKeywordRecord::keywordId, keywordId);
}

HRESULT CKdaArchiveManager::FindOrAddAuthor(const wchar_t* name, int32_t* authorId) {
  if (authorId) *authorId = -1;
  if (!name || !authorId) return E_INVALIDARG;
  // An empty author adds no row. S_FALSE passes SUCCEEDED while the id stays -1, so callers must
  // check the id before using it.
  if (!*name) return S_FALSE;
  if (!main_) return E_UNEXPECTED;
  return FindOrAddName(main_, "SELECT * FROM Authors WHERE AUT_Name=?", name, kAuthorCharacters,
                       &ADOBAuthorRecord::authorId, authorId);
}

// Keeps one join row per keyword and image by changing the type of an existing row. It opens no
// transaction and tells no listener; SetImageKeywords does both around it.
HRESULT CKdaArchiveManager::SetImageKeyword(int32_t imageId, int32_t keywordId, int32_t joinType) {
  if (imageId == -1 || keywordId == -1) return E_INVALIDARG;
  if (!main_) return E_UNEXPECTED;
  try {
    KluSqliteStatement row;
    archive_rows::Prepare(main_, "SELECT * FROM ImageKeywordJoin WHERE IKJ_KeywordID=? AND IKJ_ImageID=?", row);
    row.BindInt(1, keywordId);
    row.BindInt(2, imageId);
    ADOBIKJRecord join;
    join.Init();
    if (row.Step() != SQLITE_ROW) {
      row.Finalize();
      join.keywordId = keywordId;
      join.imageId = imageId;
      join.joinType = joinType;
      join.PrepareForWrite();
      join.AddNew(main_);
      return S_OK;
    }
    join.Fetch(row);
    row.Finalize();
    if (!join.CompleteRead()) return E_FAIL;
    // An unchanged type writes nothing, so a name given twice in a list does no harm the second
    // time.
    if (join.joinType == joinType) return S_OK;
    join.joinType = joinType;
    join.PrepareForWrite();
    join.Update(main_);
    return S_OK;
  } catch (const SqliteException& failure) {
    return KdaArchiveResultOf(failure);
  }
}

// Writes just the difference between the present and the wanted names, ignoring case. With "sea"
// and "sky" present and "Sky" and "sun" wanted, "sun" is joined as added, "sea" is marked removed
// and "sky" is left alone. A null or empty list removes every keyword.
HRESULT CKdaArchiveManager::SetImageKeywords(int32_t imageId, const wchar_t* list) {
  if (imageId == -1) return E_INVALIDARG;
  if (readOnly_) return KDA_E_ARCHIVE_READ_ONLY;
  HRESULT result = S_OK;
  try {
    const std::wstring current = ImageKeywordsOf(imageId);
    const std::vector<std::wstring> have = SplitNames(current.c_str());
    const std::vector<std::wstring> wanted = SplitNames(list);
    if (!list && have.empty()) return S_FALSE;
    std::vector<std::pair<std::wstring, int32_t>> changes;
    for (const std::wstring& name : wanted) {
      if (!ContainsNoCase(have, name)) changes.emplace_back(name, kArchiveJoinAdded);
    }
    for (const std::wstring& name : have) {
      if (!ContainsNoCase(wanted, name)) changes.emplace_back(name, kArchiveJoinRemoved);
    }
    if (changes.empty()) return S_OK;
    // The keyword rows and joins of all changes belong to one transaction, so a failure halfway
    // leaves no partly changed set.
    BeginTransaction();
    for (const auto& [name, joinType] : changes) {
      int32_t keywordId = -1;
      result = FindOrAddKeyword(name.c_str(), &keywordId);
      if (SUCCEEDED(result)) result = SetImageKeyword(imageId, keywordId, joinType);
      if (FAILED(result)) break;
    }
    EndTransaction(FAILED(result));
  } catch (const SqliteException& failure) {
    transaction_.reset();  // rolls the change back
    result = KdaArchiveResultOf(failure);
  } catch (const std::bad_alloc&) {
    transaction_.reset();
    result = E_OUTOFMEMORY;
  }
  // Listeners are told after the transaction has ended, and not when the call failed or found
  // nothing to change, as those paths return earlier or carry a failed result.
  if (SUCCEEDED(result)) NotifyListeners(kArchiveImageKeywordsChanged, imageId);
  return result;
}
