// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/catalog/archive_folders.h"

#include <algorithm>
#include <map>
#include <new>

#include "kba/catalog/archive_records.h"
#include "platform/win/text.h"

namespace {

// Keeps the folder tree of an archive and opens the image rows of its folders. A parent holds
// references to its children while a child just points back, so ReleaseChildren must cut those
// pointers before the parent goes. The two folder kinds with rows build a SELECT from a condition
// and an ordering and pass it to Open, which binds the path id, if there is one, ahead of the
// condition's values. ArchiveOrderingOf supplies the ordering text.
constexpr size_t kNameCharacters = 259;

struct SortColumn {
  int code;
  const char* column;
};

// The browser's sort codes that the archive orders by one of its columns.
constexpr SortColumn kSortColumns[] = {
    {3, "IMG_FileSize"},
    {4, "IMG_FileExtSort"},
    {5, "IMG_FileExtSort"},
    {6, "IMG_ModifyTime"},
    {12, "IMG_CreateTime"},
    {1003, "IMG_TextName"},
    {1007, "IMG_TextPhotographCopyright"},
    {1011, "IMG_CreateTime"},
    {1013, "IMG_ModifyTime"},
    {1014, "IMG_CamFlashType"},
    {1015, "IMG_CamExposureTimeSort"},
    {1016, "IMG_CamAperture"},
    {1017, "IMG_CamMaxAperture"},
    {1018, "IMG_CamFocalLenght"},
    {1019, "IMG_CamFocalLenght35mm"},
    {1020, "IMG_CamISO"},
    {1021, "IMG_CamDigitalZoom"},
    {1022, "IMG_CamExposureAdjustment"},
    {1023, "IMG_CamExposureMeteringMode"},
    {1024, "IMG_CamExposureMode"},
    {1025, "IMG_CamWhiteBalance"},
    {1026, "IMG_CamModePSMA"},
    {1027, "IMG_CamOrientation"},
    {1028, "IMG_CamSharpness"},
    {1029, "IMG_CamContrast"},
    {1030, "IMG_CamStauration"},
    {1031, "IMG_CamGainControl"},
    {1032, "IMG_CamSceneCaptureType"},
    {1033, "IMG_CamLightSource"},
    {1034, "IMG_CamHwMaker"},
    {1035, "IMG_CamHwModel"},
    {1052, "IMG_ImageCompression"},
    {1053, "IMG_ImageColorModel"},
    {1054, "IMG_ImageDPI"},
};

// The presence flags sort present first for the ascending code.
constexpr SortColumn kSortFlags[] = {
    {1000, "IMG_AudioDataPresent"},
    {1001, "IMG_CameraDataPresent"},
    {1002, "IMG_TextDataPresent"},
};

std::map<int, std::string> MakeOrderings() {
  // Code 0 adds no ordering at all; 2 and -2 sort by file name alone.
  std::map<int, std::string> orderings = {
      {0, ""}, {2, "ORDER BY IMG_FileName ASC"}, {-2, "ORDER BY IMG_FileName DESC"}};
  for (const SortColumn& sort : kSortColumns) {
    // Code 3 gives ORDER BY IMG_FileSize ASC, IMG_FileName ASC. The negative code turns both
    // directions round, so the name that settles ties is reversed as well.
    orderings[sort.code] = std::string("ORDER BY ") + sort.column + " ASC, IMG_FileName ASC";
    orderings[-sort.code] = std::string("ORDER BY ") + sort.column + " DESC, IMG_FileName DESC";
  }
  for (const SortColumn& sort : kSortFlags) {
    orderings[sort.code] = std::string("ORDER BY ") + sort.column + " DESC, IMG_FileName ASC";
    orderings[-sort.code] = std::string("ORDER BY ") + sort.column + " ASC, IMG_FileName DESC";
  }
  return orderings;
}

std::string WithOrdering(std::string sql, const std::string& ordering) {
  if (!ordering.empty()) sql += " " + ordering;
  return sql;
}

}  // namespace

const char* ArchiveOrderingOf(int sortCode) {
  // Built on the first call and not changed afterwards, so the returned pointers stay valid.
  static const std::map<int, std::string> orderings = MakeOrderings();
  const auto found = orderings.find(sortCode);
  return found == orderings.end() ? nullptr : found->second.c_str();
}

void ArchiveCondition::Bind(KluSqliteStatement& statement, int first) const {
  // With first 2, two values go to parameters 2 and 3. A variant holds one kind at a time, so one
  // of the three binds runs for each value.
  int index = first;
  for (const auto& value : values) {
    if (const auto* number = std::get_if<int64_t>(&value)) statement.BindInt64(index, *number);
    if (const auto* real = std::get_if<double>(&value)) statement.BindDouble(index, *real);
    if (const auto* text = std::get_if<std::wstring>(&value)) statement.BindText(index, *text);
    ++index;
  }
}

// ---- ArchiveFolder ----

ArchiveFolder::ArchiveFolder(const std::wstring& name) : name_(name.substr(0, kNameCharacters)) {}

// Children may be held elsewhere and outlive this folder; without this their parent pointer would
// dangle.
ArchiveFolder::~ArchiveFolder() { ReleaseChildren(); }

void ArchiveFolder::AppendChild(ArchiveFolder* child) {
  if (!child) return;
  // The child must not be in another folder's list, as it is not taken out of one here.
  child->parent_ = this;
  children_.emplace_back(child);
}

ArchiveFolder* ArchiveFolder::FindChild(const wchar_t* name) const {
  if (!name) return nullptr;
  for (const kp::ComPtr<ArchiveFolder>& child : children_) {
    if (kp::EqualsNoCase(child->name_, name)) return child.Get();
  }
  return nullptr;
}

void ArchiveFolder::ReleaseChildren() {
  // The list is moved out first, so children_ is already empty while the children are detached;
  // the local list keeps them alive until the loop is done.
  std::list<kp::ComPtr<ArchiveFolder>> children = std::move(children_);
  children_.clear();
  for (const kp::ComPtr<ArchiveFolder>& child : children) {
    child->parent_ = nullptr;
    // Grandchildren are detached too, so a folder held from outside ends up as its own top, by
    // which the folder source notices a replaced view.
    child->ReleaseChildren();
  }
}

void ArchiveFolder::SortByName() {
  for (const kp::ComPtr<ArchiveFolder>& child : children_) child->SortByName();
  children_.sort([](const kp::ComPtr<ArchiveFolder>& a, const kp::ComPtr<ArchiveFolder>& b) {
    return kp::CompareNoCase(a->name_, b->name_) < 0;
  });
}

ArchiveFolder* ArchiveFolder::FindByPathId(int32_t pathId) {
  // Depth first, this folder before its children. Folders without a path id answer -1, so a search
  // for -1 finds the first of those.
  if (GetPathId() == pathId) return this;
  for (const kp::ComPtr<ArchiveFolder>& child : children_) {
    if (ArchiveFolder* found = child->FindByPathId(pathId)) return found;
  }
  return nullptr;
}

std::unique_ptr<KluSqliteStatement> ArchiveFolder::Open(sqlite3* db, const std::string& sql, int pathId,
                                                        const ArchiveCondition& condition) {
  try {
    auto statement = std::make_unique<KluSqliteStatement>();
    archive_rows::Prepare(db, sql.c_str(), *statement);
    int first = 1;
    // The path takes parameter 1 and the condition starts at 2; without a path the condition
    // starts at 1.
    if (pathId != -1) statement->BindInt(first++, pathId);
    condition.Bind(*statement, first);
    return statement;
  } catch (const SqliteException&) {
    return nullptr;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// ---- ArchiveFolder_Tree ----

ArchiveFolder_Tree::ArchiveFolder_Tree(const std::wstring& name, int32_t pathId, ArchiveMedium* medium)
    : ArchiveFolder(name), pathId_(pathId), medium_(medium) {}

const wchar_t* ArchiveFolder_Tree::GetRelativePath() {
  // Worked out once and kept, so the first call must come while the folder still hangs in its
  // tree.
  if (!relativePathDone_) {
    relativePathDone_ = true;
    std::wstring path;
    // Stops below the medium folder, the one whose parent is the root: root, Disc, A, B gives A/B,
    // and Disc itself an empty path.
    for (const ArchiveFolder* folder = this; folder->parent() && folder->parent()->parent();
         folder = folder->parent()) {
      path = path.empty() ? folder->name() : folder->name() + L"/" + path;
    }
    // A path of more than 259 characters is left empty, not cut, since a cut one would name
    // another folder.
    if (path.size() <= kNameCharacters) relativePath_ = std::move(path);
  }
  return relativePath_.c_str();
}

std::unique_ptr<KluSqliteStatement> ArchiveFolder_Tree::OpenRecordset(sqlite3* db, const ArchiveCondition& condition,
                                                                      const std::string& ordering) {
  if (!db || pathId_ == -1) return nullptr;
  std::string sql = "SELECT * FROM Images WHERE IMG_PathID=?";
  // The parentheses keep an OR within the condition from escaping the restriction to this folder's
  // path.
  if (!condition.empty()) sql += " AND (" + condition.sql + ")";
  return Open(db, WithOrdering(sql, ordering), pathId_, condition);
}

// ---- ArchiveFolder_Flat ----

std::unique_ptr<KluSqliteStatement> ArchiveFolder_Flat::OpenRecordset(sqlite3* db, const ArchiveCondition& condition,
                                                                      const std::string& ordering) {
  if (!db) return nullptr;
  std::string sql = "SELECT * FROM Images";
  if (!condition.empty()) sql += " WHERE " + condition.sql;
  return Open(db, WithOrdering(sql, ordering), -1, condition);
}
