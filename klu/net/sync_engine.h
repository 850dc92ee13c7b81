// SPDX-License-Identifier: GPL-3.0-or-later
// The engine that makes a target folder tree equal to a source folder tree: two sides (a disk
// folder or an FTP server each), each with its layer, its worker thread and its command queue,
// and a third thread that compares the trees level by level and hands the two sides one
// command at a time. Only files whose checksum changed are copied; what the engine put on the
// target is named in the target's state file, so that only that is ever deleted there.
//
// The caller owns a window on its user-interface thread: it starts the threads once
// (StartThreads), drives DispatchQueue for both sides from a 10 ms timer, and passes every
// notification (message 4931) to HandleNotification, which keeps the side states and the
// layers and answers the side's cancel flag. The questions a failure asks (reconnect? retry?)
// are shown on the thread that called StartThreads, never on the engine's own threads.
#pragma once

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "klu/net/sync_commands.h"
#include "klu/utils/thread.h"

struct SSyncRule {
  std::wstring folderPattern;  // matched against the name of the folder being compared
  std::wstring namePattern;    // matched against an entry's name
  int action = 0;              // 1 keep on the target: made when missing, never replaced or deleted
};

struct SSyncSideState {
  int connectPending = 0;
  int connected = 0;
  int busy = 0;    // a command of the side was handed to its thread
  int cancel = 0;  // the caller asks the side to stop
  int error = 0;   // a command of the side failed
};

// A worker of the engine: runs the command posted into its slot, one at a time.
class CSyncThread : public CThread {
 public:
  CSyncThread();
  ~CSyncThread() override;

  // True when the slot was free and could be had within 10 ms: it holds the command now, and
  // the thread wakes from its pause at once.
  bool Post(CSyncCmd* command);
  // True when the slot cannot be had within 10 ms or holds a command.
  bool IsBusy();
  // Asks the thread to stop and waits until it has, answering the messages sent to the calling
  // thread meanwhile.
  void Stop();

  std::atomic<int> stopFlags[2] = {0, 0};

 protected:
  DWORD Run() override;

 private:
  CSyncCmd* m_pCommand = nullptr;
  // Set by Post: the thread's pause of 1 ms between two looks at its slot ends early.
  HANDLE m_posted;
};

class CSyncEng;

// The whole synchronisation, run on the engine's sync thread.
class CSyncSyncCmd : public CSyncCmd {
 public:
  CSyncSyncCmd(HWND notifyWindow, CSyncEng* engine);
  bool Execute() override;

  CSyncEng* engine;
};

class CSyncEng {
 public:
  // The verdict bits of a failed command, per side: fail, ignore and retry.
  enum : int {
    kSourceFail = 1,
    kSourceIgnore = 2,
    kSourceRetry = 16,
    kTargetFail = 256,
    kTargetIgnore = 512,
    kTargetRetry = 4096,
  };
  // The outcome of a one-sided step.
  enum : int { kDone = 0, kFailed = 1, kIgnored = 2 };

  CSyncEng();
  CSyncEng(const CSyncEng&) = delete;
  CSyncEng& operator=(const CSyncEng&) = delete;
  virtual ~CSyncEng();

  virtual void OnStateChanged() {}
  virtual HWND GetNotifyWindow() { return nullptr; }

  // The caller's set-up, once, on its user-interface thread: starts the three threads and
  // zeroes the side states.
  bool StartThreads();
  // Hands the whole synchronisation to the sync thread: the command (the caller deletes it on
  // its result), or null when the sync thread is busy.
  CSyncSyncCmd* StartSync();
  // Hands the side's first queued command to its thread when the thread is free.
  void DispatchQueue(int side);
  bool IsSideBusy(int side);

  void QueueCommand(int side, CSyncCmd* command, bool front);
  CSyncConnectCmd* QueueConnect(int side, bool front);
  CSyncGetFileListCmd* QueueGetFileList(int side, SSyncFileList* list, bool front);
  CSyncChDirCmd* QueueChangeDir(int side, const std::wstring& path, bool create, bool front);
  CSyncMkDirCmd* QueueMakeDir(int side, const std::wstring& path, bool front);
  CSyncReadFileCmd* QueueReadFile(int side, CFileCopySynchronizer* copier, bool front);
  CSyncWriteFileCmd* QueueWriteFile(int side, CFileCopySynchronizer* copier, bool front);
  CSyncDeleteCmd* QueueDelete(int side, const std::wstring& name, bool front);
  CSyncDisconnectCmd* QueueDisconnect(int side, bool front);

  // What the caller's handler of message 4931 does with a notification: for a result, clears
  // the side's busy flag, records a failure, keeps the layer a connect made or drops the one a
  // disconnect closed, and deletes the caller's own commands (the whole synchronisation
  // included, which ends the run). The answer: non-zero when the command's side (for the
  // whole synchronisation: either side) is asked to cancel.
  int HandleNotification(CSyncNot& notification);

  // The body of the whole synchronisation: connect, compare from the top folder, disconnect.
  bool RunSync();

  SSyncSideSettings m_settings[2];
  CSyncThread m_sideThreads[2];
  CSyncThread m_syncThread;
  CSyncLayer* m_pLayers[2] = {nullptr, nullptr};
  std::list<CSyncCmd*> m_queues[2];
  std::vector<SSyncRule> m_rules;
  SSyncSideState m_sideStates[2];
  std::atomic<int> m_nSyncState{0};
  int m_nSourceSide = 0;
  int m_nTargetSide = 1;

 protected:
  bool ConnectBoth();
  bool DisconnectBoth();
  bool ChangeDirBoth(const std::wstring& sourcePath, const std::wstring& targetPath, std::wstring& sourceBack,
                     std::wstring& targetBack);
  bool GetFileListBoth(SSyncFileList& sourceList, SSyncFileList& targetList);
  int DeleteOnTarget(const std::wstring& name);
  int MakeDirOnTarget(const std::wstring& name);
  int CopyFile(const std::wstring& sourceName, const std::wstring& targetName);
  int SaveCRCOnTarget(const SSyncFileList& targetList);
  bool SyncFolder(const std::wstring& folder);
  // The verdict on a finished command: 0, or the side's fail, ignore or retry bit, after the
  // questions that `allowed` permits.
  int HandleCommandError(int side, CSyncCmd* command, int allowed);

 private:
  // Makes a side's command anew (for a retry); `make` queues it.
  using CommandMaker = CSyncCmd* (*)(CSyncEng& engine, int side, void* context);
  // Deletes a command the engine made, once it is certain that no side still holds it.
  void Discard(CSyncCmd* command);
  struct Discarder {
    CSyncEng* engine;
    void operator()(CSyncCmd* command) const { engine->Discard(command); }
  };
  using OwnedCommand = std::unique_ptr<CSyncCmd, Discarder>;
  struct Pending;
  // Runs one command per listed side in parallel, judging each as it ends and running again
  // those whose verdict says retry: the verdict bits that remain.
  int RunBoth(Pending* pending, int count, int allowed);
  // Waits a slice at most for one of the pending commands to end.
  void WaitForAnyDone(Pending* pending, int count);
  // Waits for the command's done event (ends early when the engine goes away).
  bool WaitFor(CSyncCmd& command);
  // A one-sided step on the target: kDone, kIgnored or kFailed.
  int RunOnTarget(CommandMaker make, void* context, int allowed);
  int SideBit(int side, int sourceBit) const { return side == m_nSourceSide ? sourceBit : sourceBit << 8; }
  // Asks the question on the user-interface thread and waits for the answer (IDCANCEL when no
  // one can answer).
  int Ask(const std::wstring& text, UINT type);

  std::mutex m_queueLock;
  HWND m_hQuestionWindow = nullptr;
  std::atomic<bool> m_bStopping{false};
};

// Applies the rules to the entries of a listing of the named folder: the last matching rule
// sets an entry's action.
void ApplySyncRules(const std::vector<SSyncRule>& rules, const std::wstring& folder, SSyncFileList& list);

// `*` matches any run of characters, `?` any one character but ".", anything else itself
// (letter case counts).
bool WildcardMatch(const std::wstring& pattern, const std::wstring& text);
