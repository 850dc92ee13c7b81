// SPDX-License-Identifier: GPL-3.0-or-later
// The keyword store of a keyword tree: the user's whole keyword hierarchy held in a keyword
// set, loaded from "keywords.xml" in the keyword folder, written back whole at the end of
// every batch of changes, and loaded again when another writer (another tree in this or
// another program) has changed the file. The folder may be redirected by a file
// "keywordsredirector.txt" naming another folder. It has no window: the tree control owns
// one, calls Poll from its timer once a second and lays its rows out in OnBatchEnd.
//
// One store belongs to the user-interface thread of its control and has no lock; trees in
// several programs keep their copies in step only through the file and its stamp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kbadlgs/keyword_tree.h"
#include "platform/win/types.h"

// What the directory listing says of "keywords.xml", and which file it is: all zero when there
// is no such file. A save puts a new file in place, so the file's identity tells another
// program's save from this store's own even when both were written within one tick of the file
// clock and left the same size.
struct KwgFileStamp {
  DWORD attributes = 0;
  FILETIME creation{};
  FILETIME lastWrite{};
  DWORD sizeHigh = 0;
  DWORD sizeLow = 0;
  uint64_t device = 0;
  uint64_t fileId = 0;
  bool IsZero() const;
  bool operator==(const KwgFileStamp& other) const;
};

class CKwgKeywordStore {
 public:
  CKwgKeywordStore();
  virtual ~CKwgKeywordStore() = default;
  CKwgKeywordStore(const CKwgKeywordStore&) = delete;
  CKwgKeywordStore& operator=(const CKwgKeywordStore&) = delete;

  KwgKeywordSet& Set() { return set_; }
  const std::wstring& Folder() const { return folder_; }
  bool ReadOnly() const { return readOnly_; }
  int32_t UpdateDepth() const { return depth_; }

  // Rebuilds the set from the folder's file; false leaves the set as it was for a missing or
  // unreadable file and empty for a file of another form.
  bool Load(const wchar_t* folder);
  // Writes the set into the folder's file; false leaves the file as it was.
  bool Save(const wchar_t* folder);

  // Takes the folder (or the one its redirect file names) as the keyword folder and loads
  // it; nothing for no folder or the current one (compared without regard to case).
  void SetKeywordStorage(const wchar_t* folder);

  // A batch of changes: the file is written once, when the outermost batch ends and any
  // change in it was marked.
  void BeginUpdate() { ++depth_; }
  void EndUpdate();
  void MarkChanged() { changed_ = true; }

  // The set's changing operations, each its own batch; a result that is not negative marks
  // the change.
  HRESULT AddKeyword(KwgKeywordSet::Entry* parent, const wchar_t* name, const wchar_t* description,
                     const wchar_t* imagePath, bool category, KwgKeywordSet::Entry** added,
                     KwgKeywordSet::PlaceNode** placed);
  HRESULT UpdateKeyword(KwgKeywordSet::PlaceNode* node, KwgKeywordSet::Entry* parent, const wchar_t* name,
                        const wchar_t* description, const wchar_t* imagePath, bool category, bool deleteChildren);
  HRESULT DeleteKeyword(KwgKeywordSet::PlaceNode* node, bool withChildren);

  // Run once a second: loads the file again when its stamp changed since it was recorded.
  void Poll();
  // Loads the keyword folder again, keeping each category's expansion by name; a failure
  // forgets the folder. Nothing while a batch is open or without a folder.
  void Reload();

  // The stamp of "keywords.xml" in the folder now.
  static KwgFileStamp StampOf(const std::wstring& folder);

 protected:
  // The end of the outermost batch, after any save: the tree lays its rows out and repaints.
  virtual void OnBatchEnd() {}

 private:
  // Runs one changing operation of the set as its own batch.
  template <typename Operation>
  HRESULT Change(Operation change);

  KwgKeywordSet set_;
  std::wstring given_;   // the folder as the caller named it
  std::wstring folder_;  // where the file is read: the given folder or its redirection; empty when none
  KwgFileStamp stamp_;
  bool readOnly_ = false;
  int32_t depth_ = 0;
  bool changed_ = false;
};
