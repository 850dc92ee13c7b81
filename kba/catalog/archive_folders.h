// SPDX-License-Identifier: GPL-3.0-or-later
// The folder trees of an archive: under the root one folder per archived medium, below it the
// medium's folders, and a last folder that holds every image. Folders open the recordset of
// their images with a filter condition and an ordering.
#pragma once

#include <sqlite3.h>

#include <list>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "kba/catalog/archive_medium.h"
#include "kba/catalog/sqlite_statement.h"
#include "kba/orv_unknown.h"

// A WHERE condition on Images with its values: the text holds a `?` for each value, in order.
struct ArchiveCondition {
  std::string sql;
  std::vector<std::variant<int64_t, double, std::wstring>> values;

  bool empty() const { return sql.empty(); }
  // Binds the values to the statement's parameters from `first` on.
  void Bind(KluSqliteStatement& statement, int first) const;
};

class ArchiveFolder : public COrvUnknown<IUnknown, IID_IUnknown> {
 public:
  explicit ArchiveFolder(const std::wstring& name);
  ~ArchiveFolder() override;

  // The folder's path below its medium folder, joined with '/'; null for other kinds.
  virtual const wchar_t* GetRelativePath() { return nullptr; }
  // The folder's images matching the condition, in the ordering (an ORDER BY clause or
  // empty); null when there are none to open or the statement fails.
  virtual std::unique_ptr<KluSqliteStatement> OpenRecordset(sqlite3* db, const ArchiveCondition& condition,
                                                            const std::string& ordering) {
    return nullptr;
  }
  virtual int32_t GetMediumId() const { return -1; }
  virtual ArchiveMedium* GetMedium() const { return nullptr; }
  virtual int32_t GetPathId() const { return -1; }
  virtual bool IsPathFolder() const { return false; }
  virtual bool IsMediumMounted() const { return false; }

  void AppendChild(ArchiveFolder* child);
  // The first child of the name, compared without case; borrowed.
  ArchiveFolder* FindChild(const wchar_t* name) const;
  // Detaches every child, and its children in turn, and drops the list's references.
  void ReleaseChildren();
  // Sorts every child list of the tree by name (stable, without case).
  void SortByName();
  // The folder of the tree with the path id, or null.
  ArchiveFolder* FindByPathId(int32_t pathId);

  const std::wstring& name() const { return name_; }
  ArchiveFolder* parent() const { return parent_; }
  const std::list<kp::ComPtr<ArchiveFolder>>& children() const { return children_; }

 protected:
  // Opens the statement and binds the condition's values; null on any failure.
  static std::unique_ptr<KluSqliteStatement> Open(sqlite3* db, const std::string& sql, int pathId,
                                                  const ArchiveCondition& condition);

 private:
  ArchiveFolder* parent_ = nullptr;
  std::list<kp::ComPtr<ArchiveFolder>> children_;
  std::wstring name_;
};

// A folder of the Paths table (a medium folder at the top, then its folders).
class ArchiveFolder_Tree final : public ArchiveFolder {
 public:
  ArchiveFolder_Tree(const std::wstring& name, int32_t pathId, ArchiveMedium* medium);

  const wchar_t* GetRelativePath() override;
  std::unique_ptr<KluSqliteStatement> OpenRecordset(sqlite3* db, const ArchiveCondition& condition,
                                                    const std::string& ordering) override;
  int32_t GetMediumId() const override { return medium_ ? medium_->row.mediumId : -1; }
  ArchiveMedium* GetMedium() const override { return medium_.Get(); }
  int32_t GetPathId() const override { return pathId_; }
  bool IsPathFolder() const override { return true; }
  bool IsMediumMounted() const override { return medium_ && medium_->IsMounted(); }

 private:
  int32_t pathId_;
  kp::ComPtr<ArchiveMedium> medium_;
  std::wstring relativePath_;
  bool relativePathDone_ = false;
};

// The folder of every image of the archive.
class ArchiveFolder_Flat final : public ArchiveFolder {
 public:
  using ArchiveFolder::ArchiveFolder;
  std::unique_ptr<KluSqliteStatement> OpenRecordset(sqlite3* db, const ArchiveCondition& condition,
                                                    const std::string& ordering) override;
};

// The ORDER BY clause of a browser sort code (negative for descending), "" for 0, and null for
// a code the archive cannot order by itself.
const char* ArchiveOrderingOf(int sortCode);
