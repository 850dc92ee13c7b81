// SPDX-License-Identifier: GPL-3.0-or-later
// The filter chain of one filter dialog, the list of files it applies to and the worker thread
// that runs it. The user-interface thread edits the chain and asks for work only through the
// support library's cross-thread calls; the worker reports by posted messages. The newest
// request wins: a running job gives up as soon as another call waits for the worker.
#pragma once

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kba/kim.h"
#include "klu/filters/filter_base.h"
#include "klu/filters/filter_file_object.h"
#include "platform/win/types.h"

struct tagKdaContext;

// Messages posted to the notification window.
constexpr UINT WM_FILTER_PROGRESS = 0x808F;  // wParam percent, lParam 100 (0: nothing to count)
constexpr UINT WM_FILTER_RESULT = 0x8090;    // lParam sFilterResult*, or 0 after a failure
constexpr UINT WM_FILTER_NAMES = 0x8091;     // lParam sFilterResult* without images
constexpr UINT WM_FILTER_DONE = 0x8092;      // a job asked to post it has ended

// Posted with WM_FILTER_RESULT and WM_FILTER_NAMES; the receiver releases its reference.
struct sFilterResult {
  std::atomic<int32_t> references{1};
  HIMAGE target = 0;
  HIMAGE targetMask = 0;
  int32_t sourceSize = 0;  // -1 in the names-only message
  int32_t outputSize = 0;
  int32_t reserved = 0;
  std::wstring sourcePath;
  std::wstring outputPath;
  void AddRef() { ++references; }
  // Frees the record and its images at zero references.
  void Release();
};

// Job flags.
constexpr int kFilterJobPreview = 1;
constexpr int kFilterJobSync = 2;
constexpr int kFilterJobPostDone = 4;

using FilterFileList = std::list<std::unique_ptr<CFilterFileObject>>;

class CFilterQueue {
 public:
  CFilterQueue();
  ~CFilterQueue();
  CFilterQueue(const CFilterQueue&) = delete;
  CFilterQueue& operator=(const CFilterQueue&) = delete;

  // Life of the worker.
  int StartWorker(HWND ownerWnd, tagKdaContext* uiContext);
  int StopWorker();
  void WaitIdle();
  void AbortJob();
  DWORD GetWorkerThreadId() const { return threadId_; }

  // Files.
  void SetFileList(FilterFileList* list);
  int SelectFile(int index);
  int RemoveFile(int index);
  void SetNotifyWindow(HWND hwnd);
  CFilterFileObject* GetCurrentFile() const { return current_; }
  FilterFileList* GetFileList() const { return fileList_; }

  // Chain editing.
  int AddElement(int row, int position);
  int RemoveElement(int index);
  int MoveElementUp(int index);
  int MoveElementDown(int index);
  int MoveElement(int from, int to);
  void ClearChain();
  void SetSingleElement(const wchar_t* uid);
  int GetCount() const { return static_cast<int>(chain_.size()); }
  int* GetRegistryRows(int* count);
  int GetCommandId(int index);
  void SetElementEnabled(int index, int on);
  int IsElementEnabled(int index);
  int AnyUsesSelection();
  int IsPlainChain();
  int AdvanceCounters();
  void CollectOverwriteMode();
  // The element at a chain position (no lock), null outside the chain.
  CFilterBaseClass* GetElement(int index) const;

  // Stored chains.
  void SaveChain(const wchar_t* key);
  void LoadChain(const wchar_t* key, int reset);
  int LoadElement(int index, const wchar_t* key, int reset);
  void SaveElement(int index, const wchar_t* key);

  // Element parameters by chain position (the position must be valid). Writes wait idle
  // first; reads take no lock.
  int SetIntParam(int index, const wchar_t* name, int value);
  int GetIntParam(int index, const wchar_t* name, int* out, int useDefault = 0);
  int GetUIntParam(int index, const wchar_t* name, unsigned* out, int useDefault = 0);
  int SetFloatParam(int index, const wchar_t* name, float value);
  int GetFloatParam(int index, const wchar_t* name, float* out, int useDefault = 0);
  int SetStringParam(int index, const wchar_t* name, const wchar_t* text);
  void GetStringParam(int index, const wchar_t* name, const wchar_t** out, int useDefault = 0);
  void* SetBinaryParam(int index, const wchar_t* name, const void* data, int length);
  void GetBinaryParam(int index, const wchar_t* name, void** data, int* length, int useDefault = 0);

  // Facts about the current image for the setting pages.
  int GetContextInt(const wchar_t* name, int* out);
  int GetContextFloat(const wchar_t* name, float* out);

  // Images for the dialog.
  HIMAGE GetSourceImage();
  HIMAGE GetSourceMask();
  HIMAGE GetPreviewImage();
  int HasFinalResult();
  int IsCurrentFinal() const;
  void SetNeedsFullRun(int flag);
  HIMAGE GetSelectionMask();
  int SetSelectionMask(HIMAGE mask, int owned);

  // Processing.
  int RequestProcess(int sync, int flags);
  int RequestUpdateTargets(int sync);
  int EnsureProcessed(int async);
  int SaveCurrent();
  int SaveCurrentNameOnly();
  int CommitPendingMoves();
  int CheckOutputNameCollisions(int currentFirst, std::wstring& first, std::wstring& second);

 private:
  struct Job;
  struct Progress;
  static int CreateWorkerContextJob(void* queue, void* event);
  static int ProcessCurrentFileJob(void* queue, void* job);
  static int UpdateTargetsJob(void* queue, void* unused);
  static int StopWorkerJob(void* queue, void* unused);
  static int SignalJob(void* event, void* unused);
  static int NothingJob(void* unused, void* unused2);
  static int ProgressCallback(int done, int total, void* record);
  void WorkerThreadProc(void* event);
  int ProcessCurrentFile(int flags, const RECT& rect);
  int RunChain(int preview, void* mediaContext, const RECT& rect, Progress& progress, int* final);
  void MakeFormatPreview(Progress& progress, int* final);
  void RestoreDepth();
  void ResetOutput(CFilterFileObject* file);
  void UpdateTargets(CFilterFileObject* file);
  void PostResult(int failed);
  int WaitingCall() const;
  int Deliver(int sync, int (*job)(void*, void*), void* argument);
  int SelectAfterRemoval(int index);
  void DestroyOrKeep(std::unique_ptr<CFilterFileObject> file);

  FilterFileList* fileList_ = nullptr;
  FilterFileList pendingMoves_;
  std::vector<std::unique_ptr<CFilterBaseClass>> chain_;
  tagKdaContext* workerContext_ = nullptr;
  std::atomic<int32_t> cancel_{0};
  std::recursive_mutex lock_;
  int32_t overwriteMode_ = 0;
  // The save routine's flags word, kept for all files of a run (save_image_as.h).
  int saveFlags_ = 0;
  HANDLE thread_ = nullptr;
  DWORD threadId_ = 0;
  HWND ownerWnd_ = nullptr;
  tagKdaContext* uiContext_ = nullptr;
  CFilterFileObject* current_ = nullptr;
  int32_t currentIndex_ = -1;
  // Set on the dialog's thread, read by the worker as it posts.
  std::atomic<HWND> notifyWnd_{nullptr};
  // The run flag of this queue's worker (one per queue): its call loop runs while it is set.
  std::atomic<int32_t> running_{0};
};
