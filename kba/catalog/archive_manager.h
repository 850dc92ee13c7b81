// SPDX-License-Identifier: GPL-3.0-or-later
// The offline archive: a database file "kdadb.mdb" in an archive folder, and the one manager
// per database file and process that owns its connections. The file is an SQLite database with
// the archive's tables; text columns compare without case.
#pragma once

#include <sqlite3.h>

#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kba/archive.h"
#include "kba/catalog/archive_folders.h"
#include "kba/catalog/archive_medium.h"
#include "kba/catalog/sqlite_transaction.h"

#include "kba/kim.h"
#include "kba/orv_unknown.h"
#include "platform/com/hresult.h"
#include "platform/shell/idlist.h"

struct IKluPath;

struct KdaNotify;
struct KdaOperation;
struct tagKdaContext;
struct WIN32_FIND_DATAW;

// Codes of the archive's change notices.
constexpr int32_t kArchiveMediumAdded = 1;
constexpr int32_t kArchiveMediumDeleted = 2;
constexpr int32_t kArchiveMediumRenamed = 3;
constexpr int32_t kArchiveMountChanged = 5;
constexpr int32_t kArchiveImageKeywordsChanged = 6;
constexpr int32_t kArchiveLargePreviewsRemoved = 7;

// Join types of an image's keyword.
constexpr int32_t kArchiveJoinFromFile = 1;  // read from the image file when its medium was added
constexpr int32_t kArchiveJoinAdded = 2;     // given by the user in the archive
constexpr int32_t kArchiveJoinRemoved = 3;   // taken away by the user: the row stays, marked

// A listener of an archive's changes: (code, argument, context).
using ArchiveListenerCallback = void (*)(int32_t code, intptr_t argument, void* context);
struct ArchiveListener {
  ArchiveListenerCallback callback;
  void* context;
  bool deleted;
};

// Saves a preview as the JPEG file of the archive's preview layout; false when it cannot.
bool KdaArchiveSaveJpeg(HIMAGE image, const wchar_t* file, int quality);

// The archive's answer for a failed statement.
inline HRESULT KdaArchiveResultOf(const SqliteException& failure) {
  return failure.code() == SQLITE_NOMEM ? E_OUTOFMEMORY : E_FAIL;
}

// A new copy of the text for the caller, freed with CoTaskMemFree: S_OK, E_OUTOFMEMORY.
HRESULT KdaArchiveCopyText(const wchar_t* text, wchar_t** out);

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
  HRESULT GetKeywordList(wchar_t** list) override;
  HRESULT GetRootPath(IKluPath** path) override;
  HRESULT GetAllImagesPath(IKluPath** path) override;
  HRESULT CreateMediumInfo(const wchar_t* path, BOOL prune, tagKdaArchiveMediumInfo** info) override;
  HRESULT FreeMediumInfo(tagKdaArchiveMediumInfo* info) override;
  HRESULT RecountMediumInfo(tagKdaArchiveMediumInfo* info, BOOL prune, const KdaExtFilter* filter) override;
  HRESULT AddMedium(const tagKdaArchiveAddMedium* request) override;

  // The AUT_ID of the author of that name (compared without case), added when missing: S_OK,
  // S_FALSE and -1 for an empty name.
  HRESULT FindOrAddAuthor(const wchar_t* name, int32_t* authorId);
  // Joins the keywords of the multi-string to the image as read from its file; S_FALSE for an
  // empty list.
  HRESULT AddImageKeywords(const wchar_t* list, int32_t imageId);
  HRESULT SetImageDescription(const wchar_t* text, int32_t imageId);

  // Opens the database of the path for the folder's item id list: read-write, else read-only;
  // then checks the version. FALSE when it cannot be opened.
  BOOL OpenDatabase(PCIDLIST_ABSOLUTE folder, const wchar_t* databasePath);
  BOOL Connect(PCIDLIST_ABSOLUTE folder, const wchar_t* databasePath, const wchar_t* rootName);
  // Writes the Version row when there is none, refuses every version but 1, and sets the
  // read-only flag by whether the Version row can be written.
  HRESULT CheckVersion();
  // Closes the connections, drops the mediums and forgets the paths.
  void CloseAll();

  // (Re)reads the medium list; without `reload` a list that is loaded stays as it is. After a
  // read the drives present now are reported as arrivals, so the mount paths start afresh.
  HRESULT LoadMediums(bool reload);
  // The medium of a MED_ID, borrowed; null for -1 or none.
  ArchiveMedium* FindMedium(int32_t mediumId) const;
  const std::vector<kp::ComPtr<ArchiveMedium>>& mediums() const { return mediums_; }
  bool mediumsLoaded() const { return mediumsLoaded_; }
  // A volume arrived at the root with the serial number / the volume at the root left. The
  // listeners hear of a change with kArchiveMountChanged.
  void MountBySerial(const std::wstring& root, DWORD serial);
  void UnmountByRoot(const std::wstring& root);

  // Builds the folder trees again (with `reload`, from a medium list read again): the path
  // tree when it is missing, and a new browse root sorted by name that ends with the folder of
  // every image.
  HRESULT RebuildFolders(bool reload);
  // A new root named with the root name, filled from the Paths table; handed out also when the
  // fill fails part way.
  HRESULT CreatePathTree(kp::ComPtr<ArchiveFolder>& root);
  // The images of a folder matching the condition, ordered by the sort code when the archive
  // can order by it (`ordered` tells), null when they cannot be opened.
  std::unique_ptr<KluSqliteStatement> OpenImages(ArchiveFolder* folder, const ArchiveCondition& condition,
                                                 int sortCode, bool* ordered);
  ArchiveFolder* pathTree() const { return pathTree_.Get(); }
  ArchiveFolder* browseRoot() const { return browseRoot_.Get(); }

  // The location of a folder with an optional tail list: the archive folder's disk location
  // for the browse root without a tail, else an archive location.
  HRESULT CreatePath(const ArchiveFolder* folder, PCUIDLIST_RELATIVE tail, IKluPath** out);
  // The location of an image (its IMG_ID) in a folder.
  HRESULT CreatePathForId(const ArchiveFolder* folder, int32_t id, IKluPath** out);

  // ---- Archive item id lists (elements of the archive's own format) ----
  // One numeric element; E_INVALIDARG for -1 or a null out. Freed with CoTaskMemFree.
  static HRESULT MakeIdList(int32_t id, PIDLIST_RELATIVE* list);
  // One name element with the folder's name (empty for a root).
  static HRESULT MakeNameIdList(const ArchiveFolder* folder, PIDLIST_RELATIVE* list);
  // The name elements of the folder's chain below the root, then the tail (or nothing).
  static HRESULT MakeFolderIdList(const ArchiveFolder* folder, PCUIDLIST_RELATIVE tail, PIDLIST_RELATIVE* list);
  // The first numeric id of a list: S_FALSE (id -1) without one, E_UNEXPECTED for an element
  // of another format, E_FAIL for an unknown kind.
  static HRESULT GetIdFromIdList(PCUIDLIST_RELATIVE list, int32_t* id);
  // Follows the name elements from `start` down, stopping at the first name without a folder;
  // S_FALSE and no folder at a numeric element.
  static HRESULT ResolveFolder(ArchiveFolder* start, PCUIDLIST_RELATIVE list, ArchiveFolder** folder);

  // ---- Folders by path id, from the path tree ----
  // The disk path of the folder: its medium's mount path (or archived path) and its relative
  // path. S_FALSE for -1, E_FAIL without such a folder, E_UNEXPECTED without medium or tree.
  HRESULT GetFolderPathOfPathId(std::wstring& path, int32_t pathId);
  BOOL IsPathIdMounted(int32_t pathId);
  int32_t GetMediumIdOfPathId(int32_t pathId);
  HRESULT GetMediumRowOfPathId(int32_t pathId, ADOBMediumRecord* row);

  // ---- Mediums ----
  HRESULT GetMediumCount(int32_t* count) override;
  // The MED_IDs in display-name order, up to the capacity; the rest -1.
  HRESULT GetMediumIds(int32_t* ids, int32_t capacity) override;
  // A new string (CoTaskMemFree) with the medium's display name; E_INVALIDARG for no medium.
  HRESULT GetMediumName(int32_t mediumId, wchar_t** name) override;
  // 1 when no medium has the name (compared without case) and it is not the all-images
  // folder's, 0 when taken (`mediumId` the holder's MED_ID when asked), or an error.
  HRESULT IsMediumNameFree(const wchar_t* name, int32_t* mediumId);
  // Gives a medium folder (a child of the top) a new, free display name. 0xE0000482 when taken.
  HRESULT RenameMedium(const ArchiveFolder* mediumFolder, const wchar_t* name);
  // Removes a medium with its folders, images, joins and previews, then its preview folder; S_OK
  // once the rows are gone.
  HRESULT DeleteMedium(int32_t mediumId);
  HRESULT RemoveMedium(int32_t mediumId) override { return DeleteMedium(mediumId); }
  // Drops the large previews of every medium / of one, in the database and as files.
  HRESULT RemoveAllLargePreviews() override;
  HRESULT RemoveMediumLargePreviews(int32_t mediumId);
  HRESULT RemoveLargePreviews(int32_t mediumId) override { return RemoveMediumLargePreviews(mediumId); }
  // Mounts the medium at the path: S_OK, 1 when no such medium is loaded, E_FAIL when it is
  // mounted already. The listeners hear kArchiveMountChanged.
  HRESULT MountMediumById(const wchar_t* mountPath, int32_t mediumId);
  // Stores the image as a new Previews row, as a JPEG file beside the database with `asFile`
  // (the block in the row when the file cannot be written); `previewId` -1 when nothing was
  // stored. Runs inside the caller's change; throws nothing.
  HRESULT StorePreview(HIMAGE image, const tagKdaArchivePreviewSpec& spec, int32_t mediumId, int32_t* previewId,
                       bool large, bool asFile);
  // The stored preview: its block, else its large or thumbnail file; reduced to the media
  // context's thumbnail size with `fit`. 0 when there is none.
  HIMAGE LoadPreview(int32_t mediumId, int32_t previewId, sqlite3* db, bool fit);
  // Asks the media worker for a stored preview, delivered to the requester: the thumbnail
  // fitted to the context's thumbnail box as code 100 with the image; the large preview as
  // code 101 with its loaded-image record. With `noLoad` only what is at hand answers (nothing,
  // so no request). Null for a missing requester, a preview id of -1, or when no request could
  // be made; context-owning thread only.
  KdaOperation* RequestPreview(KdaNotify* requester, int32_t mediumId, int32_t previewId, bool noLoad);
  KdaOperation* RequestLargePreview(KdaNotify* requester, int32_t mediumId, int32_t previewId);
  // The MED_ID of the medium that holds an archive location of this archive.
  HRESULT GetPathMediumId(IKluPath* path, int32_t* mediumId);
  HRESULT FindMediumOfPath(IKluPath* path, int32_t* mediumId) override { return GetPathMediumId(path, mediumId); }

  // The description of an image, or empty when it has none or cannot be read.
  std::wstring GetImageTextDescription(int32_t imageId);
  // The Images / Authors row of an id: E_INVALIDARG for -1, E_FAIL without a readable row.
  HRESULT GetImageRecord(int32_t imageId, ADOBImageRecord& record);
  HRESULT GetAuthorRecord(int32_t authorId, ADOBAuthorRecord& record);
  // Whether the image has keywords (joins not marked removed) / keywords that did not come
  // from its file.
  BOOL ImageHasKeywords(int32_t imageId);
  BOOL ImageHasChangedKeywords(int32_t imageId);
  // The image's keywords in name order as a multi-string (its final zero included); the
  // length in characters, 0 when it has none.
  size_t GetImageKeywords(int32_t imageId, std::wstring* list);
  // The KEY_ID of the keyword of that name (compared without case; names are kept to 49
  // characters), added when missing.
  HRESULT FindOrAddKeyword(const wchar_t* name, int32_t* keywordId);
  // Makes the join of the image and the keyword that of the type, adding it when missing.
  HRESULT SetImageKeyword(int32_t imageId, int32_t keywordId, int32_t joinType);
  // Makes the image's keywords those of the multi-string (null: none): names the image lacks
  // are joined as given by the user, names it has and the list lacks are marked removed. One
  // transaction, rolled back whole on a failure, whose code is returned; the listeners hear
  // kArchiveImageKeywordsChanged after a change. 0xE0000483 when read-only.
  HRESULT SetImageKeywords(int32_t imageId, const wchar_t* list);

  // One change of the archive on the main connection. Throws SqliteException: SQLITE_MISUSE
  // while closed or when none (or another) is under way.
  void BeginTransaction();
  void EndTransaction(bool rollback);

  // Listeners are told in the order they were added; one removed during a notice is not called
  // afterwards. AddListener answers null for a null callback.
  ArchiveListener* AddListener(ArchiveListenerCallback callback, void* context);
  void RemoveListener(ArchiveListener* listener);
  void NotifyListeners(int32_t code, intptr_t argument);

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
  void FillPathTree(int32_t parentId, ArchiveFolder* folder, ArchiveMedium* medium);
  // Runs the statements with their integer values as one change; throws SqliteException.
  void RunChange(const std::vector<std::pair<const char*, std::vector<int32_t>>>& statements);
  // The keyword list of an image; throws SqliteException.
  std::wstring ImageKeywordsOf(int32_t imageId);
  struct Scan;  // one AddMedium under way
  HRESULT ScanFolder(const std::wstring& parentPath, const tagKdaArchiveFolderNode& node, Scan& scan,
                     int32_t parentId);
  HRESULT ScanImage(const std::wstring& file, const WIN32_FIND_DATAW& found, Scan& scan, int32_t pathId);
  static HRESULT OnMediumNotify(void* self, tagKdaContext* context, int32_t code, struct KdaOperation* operation,
                                void* data);

  sqlite3* main_ = nullptr;
  sqlite3* preview_ = nullptr;
  std::recursive_mutex lock_;
  bool readOnly_ = false;
  std::wstring databasePath_;
  std::wstring rootName_;
  std::wstring archiveFolderPath_;
  PIDLIST_ABSOLUTE folderList_ = nullptr;
  tagKdaContext* context_ = nullptr;
  KdaNotify* mediumNotify_ = nullptr;
  std::vector<kp::ComPtr<ArchiveMedium>> mediums_;
  kp::ComPtr<ArchiveFolder> pathTree_;
  kp::ComPtr<ArchiveFolder> browseRoot_;
  bool mediumsLoaded_ = false;
  std::unique_ptr<KluSqliteTransaction> transaction_;
  std::list<ArchiveListener> listeners_;
  int notifying_ = 0;  // depth of notices under way: removed listeners are only marked then
};

struct IKdaMountMedium;
// A mount object (one reference) for the medium of the row; it refers to the manager without
// a reference and lives only while its maker holds the manager.
HRESULT KdaArchiveCreateMountMedium(CKdaArchiveManager* manager, const ADOBMediumRecord& medium,
                                    IKdaMountMedium** object);

// The manager of an archive folder's database, shared with every other opener of the same
// file; none when it cannot be opened. No reference is added.
CKdaArchiveManager* KdaArchiveOpen(tagKdaContext* context, const wchar_t* folder);
CKdaArchiveManager* KdaArchiveGetManager(tagKdaContext* context, PCIDLIST_ABSOLUTE folder,
                                         const wchar_t* databasePath);
