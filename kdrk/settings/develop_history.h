// SPDX-License-Identifier: GPL-3.0-or-later
// The open photo's develop history and the settings clipboard. Each step of the history is a
// complete settings file in a folder of the history's own inside the converter's private
// temporary folder, with the change that made it and, once shown, its preview cached beside it;
// a run of changes of one parameter stays one step. The history travels with the photo as the
// byte image "history.dat" (version word, then per step the change and the settings file).
// The clipboard is one settings file through which settings go from one photo to others; it
// outlives the program, as "kelvo_raw_clipboard.kdv" in the converter's settings folder.
#pragma once

#include <string>
#include <vector>

#include "kba/kim.h"
#include "kba/kim_codecs.h"
#include "kdrk/settings/param_lib.h"
#include "platform/win/types.h"

namespace kdrk {

// What made a step: the parameter id (or one of the actions below), and the change's kind and
// value as the settings record told them.
struct HistoryAction {
  int id = 0;
  int kind = 0;
  UINT value = 0;
};

enum : int {
  kStepInitial = 0,
  kStepReplaced = 40,
  kStepCopiedIn = 51,
  kStepStoredSettings = 4103,
};

class CDevelopHistory {
 public:
  static constexpr int kMaxSteps = 4096;
  // A history image larger than this is refused without being read.
  static constexpr size_t kMaxImageBytes = 64u << 20;

  CDevelopHistory();
  ~CDevelopHistory();
  CDevelopHistory(const CDevelopHistory&) = delete;
  CDevelopHistory& operator=(const CDevelopHistory&) = delete;

  // The folder of the step files, ending with "/"; empty when it could not be made (the
  // history then keeps no steps).
  const std::wstring& Folder() const { return folder_; }

  // Drops the steps from `from` on, with their files.
  void Truncate(int from);
  // A step for the record's state; a change of the same parameter as the last step replaces
  // it (stored settings applied twice stay two steps). FALSE when its file cannot be written
  // or the history is full.
  BOOL AddStep(int id, const CParamLib& record, const ParamChange* change);
  // Drops the steps from `position` on, then adds.
  BOOL InsertStep(int id, const CParamLib& record, int position, const ParamChange* change);
  // A step whose settings file holds the bytes.
  BOOL AddStepData(int id, const BYTE* bytes, size_t length, const ParamChange* change);
  // The step's settings into the record; FALSE, the record unchanged, when its file is gone.
  BOOL LoadStep(int index, CParamLib& record) const;
  int GetCount() const { return static_cast<int>(steps_.size()); }
  const HistoryAction* GetLastStep() const { return steps_.empty() ? nullptr : &steps_.back().action; }
  const HistoryAction* GetStep(int index) const;
  const std::wstring& StepFile(int index) const { return steps_[static_cast<size_t>(index)].file; }

  BOOL HasStepPreview(int index) const;
  HIMAGE LoadStepPreview(int index, HWND owner, KimProgressCallback progress, void* user) const;
  // Caches the preview as a TIFF beside the step's file, not on a disk with less than 1 GiB free.
  BOOL SaveStepPreview(int index, HIMAGE image);

  // The history's byte image: the version word alone for a history of at most one step of
  // default settings.
  BOOL SaveToBlob(std::vector<BYTE>& image) const;
  // Replaces the steps by those of an image (nothing for 4 bytes or fewer; none for a version
  // of 2 or more); a record that runs past the image is dropped with what follows.
  void LoadFromBlob(const BYTE* bytes, size_t length);
  // The same from the zip package of a photo's metadata, its member "history.dat" read in
  // bounded pieces up to the image's limit; a package without one leaves the history.
  void LoadFromPhotoData(const BYTE* bytes, size_t length);

  // The row of a step as the history list shows it: the action's name, then a tab and the
  // value text when the action has one.
  std::wstring RowText(int index) const;
  static std::wstring ValueText(const HistoryAction& action);
  // The text resource of an action's name.
  static UINT ActionTextId(int id);

  // The clipboard file becomes `folder` (ending with "/") + "kelvo_raw_clipboard.kdv".
  void SetClipboardFolder(const std::wstring& folder);
  const std::wstring& ClipboardPath() const { return clipboard_path_; }
  // Writes the record's groups of `mask` to the clipboard file.
  BOOL CopyToClipboard(const CParamLib& params, UINT mask) const;
  // Reads the clipboard file into the record: only the groups the file records are replaced.
  BOOL PasteFromClipboard(CParamLib& params) const;
  // No clipboard file exists.
  BOOL IsClipboardEmpty() const;

  // The byte image of a history without steps: a version word of 1.
  static std::vector<BYTE> MakeEmptyBlob();

 private:
  struct Step {
    std::wstring file;
    std::wstring preview;
    HistoryAction action;
  };
  // Appends a step over a file already written; the merge rule and the limit apply.
  BOOL Append(int id, const std::wstring& file, const ParamChange* change);
  std::wstring NewStepFile() const;

  std::wstring folder_;
  std::vector<Step> steps_;
  std::wstring clipboard_path_;
};

}  // namespace kdrk
