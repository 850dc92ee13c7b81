// SPDX-License-Identifier: GPL-3.0-or-later
// The offline archive: a database file "kdadb.mdb" in an archive folder, and the one manager
// per database file and process that owns its connections. The file is an SQLite database with
// the archive's tables; text columns compare without case.
#pragma once

#include <sqlite3.h>

#include <mutex>
#include <string>

#include "kba/runtime/components/orv_unknown.h"
#include "platform/com/hresult.h"
#include "platform/shell/idlist.h"

struct tagKdaContext;

constexpr HRESULT KDA_E_ARCHIVE_READ_ONLY = static_cast<HRESULT>(0xE0000483);

// {C7A1322C-3DBD-49C4-88B1-89AD95B4E8E4}
inline constexpr IID IID_IKdaArchive = {0xC7A1322C, 0x3DBD, 0x49C4, {0x88, 0xB1, 0x89, 0xAD, 0x95, 0xB4, 0xE8, 0xE4}};

// The archive as the browser uses it. Calls come from the owning thread of the archive's media
// context; another thread gets the context's thread error.
struct IKdaArchive : IUnknown {
  // S_OK when the archive can only be read, S_FALSE when it is writable.
  virtual HRESULT IsReadOnly() = 0;
  // A new string with the database path, freed with CoTaskMemFree; null and S_FALSE while
  // closed; E_INVALIDARG for a null out pointer.
  virtual HRESULT GetDatabasePath(wchar_t** path) = 0;

 protected:
  ~IKdaArchive() = default;
};

// The name of the database file in an archive folder.
inline constexpr wchar_t kArchiveDatabaseName[] = L"kdadb.mdb";
// The version texts of the Version row.
inline constexpr char kArchiveCreator[] = "Kelvo Lumiva 13";
inline constexpr char kArchiveCreatorVersion[] = "13.0.1.5";

// The database path of an archive folder: the folder, a separator and the file name, within
// 260 characters; empty for an empty folder.
std::wstring KdaArchiveDatabasePath(const wchar_t* folder);

// Creates the database file with the whole schema in an existing folder: E_INVALIDARG for a
// missing folder, E_UNEXPECTED when the file exists (untouched), a failure's code otherwise
// (and no file is left). The Version row is written by the first opening.
HRESULT KdaArchiveCreateDatabase(const wchar_t* folder);

class CKdaArchiveManager final : public COrvUnknown<IKdaArchive, IID_IKdaArchive> {
 public:
  explicit CKdaArchiveManager(tagKdaContext* context);
  ~CKdaArchiveManager() override;

  HRESULT IsReadOnly() override;
  HRESULT GetDatabasePath(wchar_t** path) override;

  // Opens the database of the path for the folder's item id list: read-write, else read-only;
  // then checks the version. FALSE when it cannot be opened.
  BOOL OpenDatabase(PCIDLIST_ABSOLUTE folder, const wchar_t* databasePath);
  BOOL Connect(PCIDLIST_ABSOLUTE folder, const wchar_t* databasePath, const wchar_t* rootName);
  // Writes the Version row when there is none, refuses every version but 1, and sets the
  // read-only flag by whether the Version row can be written.
  HRESULT CheckVersion();
  // Closes the connections and forgets the paths.
  void CloseAll();

  // The second connection, for the preview worker; made on first use, none when it cannot be
  // opened or while closed. Borrowed: it lives until the manager closes.
  sqlite3* GetPreviewConnection();
  sqlite3* GetConnection() const { return main_; }
  std::recursive_mutex& lock() { return lock_; }

  bool IsOpen() const { return main_ != nullptr; }
  bool readOnly() const { return readOnly_; }
  const std::wstring& databasePath() const { return databasePath_; }
  const std::wstring& rootName() const { return rootName_; }
  // Null while closed or when the database lies in no folder.
  const wchar_t* GetArchiveFolderPath() const;
  tagKdaContext* context() const { return context_; }

  // The open manager of a database path, walking the process-wide list of managers.
  static CKdaArchiveManager* Find(const std::wstring& databasePath);

 private:
  void ClosePreviewConnection();

  sqlite3* main_ = nullptr;
  sqlite3* preview_ = nullptr;
  std::recursive_mutex lock_;
  bool readOnly_ = false;
  std::wstring databasePath_;
  std::wstring rootName_;
  std::wstring archiveFolderPath_;
  PIDLIST_ABSOLUTE folderList_ = nullptr;
  tagKdaContext* context_ = nullptr;
};

// The manager of an archive folder's database, shared with every other opener of the same
// file; none when it cannot be opened. No reference is added.
CKdaArchiveManager* KdaArchiveOpen(tagKdaContext* context, const wchar_t* folder);
CKdaArchiveManager* KdaArchiveGetManager(tagKdaContext* context, PCIDLIST_ABSOLUTE folder,
                                         const wchar_t* databasePath);
