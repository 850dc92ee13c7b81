// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/net/sync_engine.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "klu/shell/shell_helpers.h"
#include "platform/ui/dialog.h"
#include "platform/ui/user.h"
#include "platform/win/format.h"
#include "klu/utils/message_pump.h"
#include "platform/win/process.h"
#include "platform/win/sync.h"

namespace {

// The questions of a failed command.
constexpr UINT kReconnectQuestion = 31520;
constexpr UINT kFailureQuestion = 31521;

constexpr DWORD kSlotWaitMs = 10;
constexpr DWORD kRunLockWaitMs = 5;
// How long a wait of the sync thread sleeps before it looks whether the engine goes away.
constexpr DWORD kWaitSliceMs = 50;
constexpr int kCopyBufferBytes = 65536;

// The window on the user-interface thread that shows the engine's questions for the sync
// thread: it sends the question and waits for the answer.
constexpr wchar_t kQuestionClass[] = L"KluSyncQuestions";
constexpr UINT kAskMessage = WM_APP + 1;

struct Question {
  HWND owner;
  const std::wstring* text;
  UINT type;
};

LRESULT QuestionProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != kAskMessage) return DefWindowProcW(window, message, wParam, lParam);
  const auto* question = reinterpret_cast<const Question*>(wParam);
  const HWND owner = question->owner != nullptr && IsWindow(question->owner) ? question->owner : nullptr;
  return AppMessageBox(owner, question->text->c_str(), question->type, nullptr);
}

bool RegisterQuestionClass() {
  static const bool registered = [] {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = QuestionProc;
    windowClass.lpszClassName = kQuestionClass;
    return RegisterClassW(&windowClass) != 0;
  }();
  return registered;
}

}  // namespace

// ---- The worker ----

CSyncThread::CSyncThread() : CThread(nullptr, nullptr), m_posted(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

CSyncThread::~CSyncThread() {
  Stop();
  CloseHandle(m_posted);
}

void CSyncThread::Stop() {
  stopFlags[0] = 1;
  // A command may still send its notifications to this thread's windows: they are answered
  // while the thread ends.
  while (IsRunning()) {
    PumpMessages();
    Sleep(1);
  }
  try {
    Terminate(0, TRUE);
  } catch (CThreadException* error) {
    error->Delete();
  }
}

bool CSyncThread::Post(CSyncCmd* command) {
  if (!Lock(kSlotWaitMs)) return false;
  const bool free = m_pCommand == nullptr;
  if (free) m_pCommand = command;
  Unlock();
  if (free) SetEvent(m_posted);
  return free;
}

bool CSyncThread::IsBusy() {
  if (!Lock(kSlotWaitMs)) return true;
  const bool busy = m_pCommand != nullptr;
  Unlock();
  return busy;
}

DWORD CSyncThread::Run() {
  while (stopFlags[0] == 0 && stopFlags[1] == 0 && m_bStopRequest == 0) {
    if (!Lock(kRunLockWaitMs)) continue;
    CSyncCmd* const command = m_pCommand;
    Unlock();
    if (command != nullptr) {
      // The slot stays taken while the command runs, but unlocked: the command's reports wait
      // for the user-interface thread, which must not wait for the slot meanwhile. The command
      // may be deleted by the receiver of its result: the slot is emptied first.
      command->Attach();
      command->Execute();
      if (Lock(INFINITE)) {
        m_pCommand = nullptr;
        Unlock();
      }
      command->Finish();
    }
    WaitForSingleObject(m_posted, 1);
  }
  return 0;
}

// ---- The whole synchronisation ----

CSyncSyncCmd::CSyncSyncCmd(HWND notifyWindow, CSyncEng* engine)
    : CSyncCmd(-1, kSynchronize, notifyWindow, nullptr), engine(engine) {}

bool CSyncSyncCmd::Execute() {
  result = engine != nullptr && engine->RunSync() ? 1 : 0;
  return result != 0;
}

// ---- Set-up and dispatch ----

CSyncEng::CSyncEng() = default;

CSyncEng::~CSyncEng() {
  m_bStopping = true;
  for (int side = 0; side < 2; ++side) m_sideStates[side].cancel = 1;
  // The sync thread's waits end on the stop mark; the side threads end after their command.
  m_syncThread.Stop();
  for (CSyncThread& thread : m_sideThreads) thread.Stop();
  for (std::list<CSyncCmd*>& queue : m_queues) {
    for (CSyncCmd* command : queue) delete command;
    queue.clear();
  }
  for (CSyncLayer*& layer : m_pLayers) {
    delete layer;
    layer = nullptr;
  }
  if (m_hQuestionWindow != nullptr) DestroyWindow(m_hQuestionWindow);
}

bool CSyncEng::StartThreads() {
  for (SSyncSideState& state : m_sideStates) state = SSyncSideState{};
  if (m_hQuestionWindow == nullptr && RegisterQuestionClass()) {
    m_hQuestionWindow = CreateWindowExW(0, kQuestionClass, nullptr, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                                        nullptr);
  }
  try {
    for (CSyncThread& thread : m_sideThreads) thread.Start();
    m_syncThread.Start();
  } catch (CThreadException* error) {
    error->Delete();
    return false;
  }
  return true;
}

CSyncSyncCmd* CSyncEng::StartSync() {
  auto* command = new CSyncSyncCmd(GetNotifyWindow(), this);
  if (m_syncThread.Post(command)) {
    m_nSyncState = 2;
  } else {
    delete command;
    command = nullptr;
    m_nSyncState = 0;
  }
  OnStateChanged();
  return command;
}

void CSyncEng::DispatchQueue(int side) {
  if (m_sideThreads[side].IsBusy()) return;
  {
    const std::lock_guard<std::mutex> hold(m_queueLock);
    if (m_queues[side].empty() || !m_sideThreads[side].Post(m_queues[side].front())) return;
    m_queues[side].pop_front();
    m_sideStates[side].busy = 1;
  }
  OnStateChanged();
}

bool CSyncEng::IsSideBusy(int side) {
  const std::lock_guard<std::mutex> hold(m_queueLock);
  return m_sideStates[side].busy != 0 || !m_queues[side].empty();
}

void CSyncEng::QueueCommand(int side, CSyncCmd* command, bool front) {
  {
    const std::lock_guard<std::mutex> hold(m_queueLock);
    if (front) {
      m_queues[side].push_front(command);
    } else {
      m_queues[side].push_back(command);
    }
  }
  OnStateChanged();
}

template <typename Command, typename... Arguments>
static Command* Queued(CSyncEng& engine, int side, bool front, Arguments&&... arguments) {
  auto* command = new Command(side, engine.GetNotifyWindow(), engine.m_pLayers[side], arguments...);
  engine.QueueCommand(side, command, front);
  return command;
}

CSyncConnectCmd* CSyncEng::QueueConnect(int side, bool front) {
  return Queued<CSyncConnectCmd>(*this, side, front, &m_settings[side]);
}

CSyncGetFileListCmd* CSyncEng::QueueGetFileList(int side, SSyncFileList* list, bool front) {
  return Queued<CSyncGetFileListCmd>(*this, side, front, list);
}

CSyncChDirCmd* CSyncEng::QueueChangeDir(int side, const std::wstring& path, bool create, bool front) {
  return Queued<CSyncChDirCmd>(*this, side, front, path, create);
}

CSyncMkDirCmd* CSyncEng::QueueMakeDir(int side, const std::wstring& path, bool front) {
  return Queued<CSyncMkDirCmd>(*this, side, front, path);
}

CSyncReadFileCmd* CSyncEng::QueueReadFile(int side, CFileCopySynchronizer* copier, bool front) {
  return Queued<CSyncReadFileCmd>(*this, side, front, copier);
}

CSyncWriteFileCmd* CSyncEng::QueueWriteFile(int side, CFileCopySynchronizer* copier, bool front) {
  return Queued<CSyncWriteFileCmd>(*this, side, front, copier);
}

CSyncDeleteCmd* CSyncEng::QueueDelete(int side, const std::wstring& name, bool front) {
  return Queued<CSyncDeleteCmd>(*this, side, front, name);
}

CSyncDisconnectCmd* CSyncEng::QueueDisconnect(int side, bool front) {
  return Queued<CSyncDisconnectCmd>(*this, side, front);
}

int CSyncEng::HandleNotification(CSyncNot& notification) {
  CSyncCmd* const command = notification.command;
  if (command == nullptr) return 0;
  const int side = command->side;
  const int answer = side >= 0 ? m_sideStates[side].cancel
                               : (m_sideStates[0].cancel != 0 || m_sideStates[1].cancel != 0 ? 1 : 0);
  if (notification.kind != CSyncNot::kResult) return answer;
  if (command->operation == CSyncCmd::kSynchronize) {
    m_nSyncState = 0;
    delete command;
    OnStateChanged();
    return answer;
  }
  SSyncSideState& state = m_sideStates[side];
  state.busy = 0;
  if (notification.result == 0) state.error = 1;
  if (command->operation == CSyncCmd::kConnect) {
    auto* connect = static_cast<CSyncConnectCmd*>(command);
    state.connectPending = 0;
    state.connected = notification.result != 0 ? 1 : 0;
    if (notification.result != 0 && connect->createdLayer != nullptr) {
      delete m_pLayers[side];
      m_pLayers[side] = connect->createdLayer.release();
    }
  } else if (command->operation == CSyncCmd::kDisconnect && notification.result != 0) {
    state.connected = 0;
    delete m_pLayers[side];
    m_pLayers[side] = nullptr;
  }
  if (m_nSyncState != 2) delete command;
  OnStateChanged();
  return answer;
}

// ---- Waiting and judging ----

bool CSyncEng::WaitFor(CSyncCmd& command) {
  const std::shared_ptr<kp::Event> done = command.doneEvent;
  while (!done->Wait(kWaitSliceMs)) {
    if (m_bStopping) return false;
  }
  // A finished command's event stays signalled, so that Discard knows it may go.
  done->Set();
  return true;
}

void CSyncEng::Discard(CSyncCmd* command) {
  if (command == nullptr) return;
  {
    const std::lock_guard<std::mutex> hold(m_queueLock);
    for (std::list<CSyncCmd*>& queue : m_queues) {
      const auto found = std::find(queue.begin(), queue.end(), command);
      if (found == queue.end()) continue;
      queue.erase(found);
      delete command;
      return;
    }
  }
  // A command that a side still runs when the engine goes away is abandoned to it.
  if (command->doneEvent->Wait(0)) delete command;
}

int CSyncEng::Ask(const std::wstring& text, UINT type) {
  if (m_hQuestionWindow == nullptr || m_bStopping) return IDCANCEL;
  Question question{GetNotifyWindow(), &text, type};
  return static_cast<int>(SendMessageW(m_hQuestionWindow, kAskMessage, reinterpret_cast<WPARAM>(&question), 0));
}

int CSyncEng::HandleCommandError(int side, CSyncCmd* command, int allowed) {
  if (command == nullptr || command->result != 0) return 0;
  const int fail = SideBit(side, kSourceFail);
  if (command->NotifyVoid() != 0 || m_bStopping) return fail;
  CSyncLayer* const layer = command->layer;
  if (layer == nullptr) return fail;
  bool reconnected = false;
  if ((allowed & fail) != 0) {
    while (!layer->IsConnected()) {
      if (Ask(LoadText(kReconnectQuestion), MB_ICONQUESTION | MB_YESNO) != IDYES) break;
      std::wstring folder;
      layer->GetCurrentDir(folder, true);
      OwnedCommand connect(QueueConnect(side, true), Discarder{this});
      if (!WaitFor(*connect)) return fail;
      if (connect->result != 0) {
        reconnected = true;
        OwnedCommand back(QueueChangeDir(side, folder, true, true), Discarder{this});
        if (!WaitFor(*back)) return fail;
      }
    }
  }
  if (!layer->IsConnected()) return fail;
  if (reconnected) return SideBit(side, kSourceRetry);
  const bool ignorable = (allowed & SideBit(side, kSourceIgnore)) != 0;
  const std::wstring text = kp::FormatW(LoadText(kFailureQuestion).c_str(), command->firstErrorText.c_str());
  const int answer = Ask(text, MB_ICONQUESTION | (ignorable ? MB_ABORTRETRYIGNORE : MB_RETRYCANCEL));
  if (answer == IDRETRY) return SideBit(side, kSourceRetry);
  if (answer == IDIGNORE && ignorable) return SideBit(side, kSourceIgnore);
  return fail;
}

// One command of a step: how to make it again and what to take from it once it has ended.
struct CSyncEng::Pending {
  int side;
  std::function<CSyncCmd*()> make;
  std::function<void(CSyncCmd&)> take;
  OwnedCommand command;
};

void CSyncEng::WaitForAnyDone(Pending* pending, int count) {
  HANDLE handles[2];
  DWORD waiting = 0;
  for (int i = 0; i < count && waiting < 2; ++i) {
    if (pending[i].command != nullptr) handles[waiting++] = pending[i].command->doneEvent->Handle();
  }
  if (waiting == 0) return;
  const DWORD woken = WaitForMultipleObjects(waiting, handles, FALSE, kWaitSliceMs);
  // The wait took the signal of an auto-reset event: it is given back for the caller's look.
  if (woken < WAIT_OBJECT_0 + waiting) SetEvent(handles[woken - WAIT_OBJECT_0]);
}

int CSyncEng::RunBoth(Pending* pending, int count, int allowed) {
  int verdicts = 0;
  for (int i = 0; i < count; ++i) pending[i].command = OwnedCommand(pending[i].make(), Discarder{this});
  for (int running = count; running > 0;) {
    for (int i = 0; i < count; ++i) {
      Pending& one = pending[i];
      if (one.command == nullptr || !one.command->doneEvent->Wait(0)) continue;
      one.command->doneEvent->Set();
      const int verdict = HandleCommandError(one.side, one.command.get(), allowed);
      if (one.take) one.take(*one.command);
      one.command.reset();
      if ((verdict & SideBit(one.side, kSourceRetry)) != 0) {
        one.command = OwnedCommand(one.make(), Discarder{this});
      } else {
        verdicts |= verdict;
        --running;
      }
    }
    if (running > 0) {
      if (m_bStopping) return kSourceFail | kTargetFail;
      WaitForAnyDone(pending, count);
    }
  }
  return verdicts;
}

int CSyncEng::RunOnTarget(CommandMaker make, void* context, int allowed) {
  Pending one{m_nTargetSide, [&] { return make(*this, m_nTargetSide, context); }, {}, OwnedCommand(nullptr, Discarder{this})};
  const int verdict = RunBoth(&one, 1, allowed);
  if (verdict == 0) return kDone;
  return verdict == SideBit(m_nTargetSide, kSourceIgnore) ? kIgnored : kFailed;
}

// ---- The steps ----

bool CSyncEng::ConnectBoth() {
  Pending both[2] = {{0, [this] { return QueueConnect(0, false); }, {}, OwnedCommand(nullptr, Discarder{this})},
                     {1, [this] { return QueueConnect(1, false); }, {}, OwnedCommand(nullptr, Discarder{this})}};
  return RunBoth(both, 2, 0) == 0;
}

bool CSyncEng::DisconnectBoth() {
  Pending both[2] = {{0, [this] { return QueueDisconnect(0, false); }, {}, OwnedCommand(nullptr, Discarder{this})},
                     {1, [this] { return QueueDisconnect(1, false); }, {}, OwnedCommand(nullptr, Discarder{this})}};
  return RunBoth(both, 2, 0) == 0;
}

bool CSyncEng::ChangeDirBoth(const std::wstring& sourcePath, const std::wstring& targetPath,
                             std::wstring& sourceBack, std::wstring& targetBack) {
  const int source = m_nSourceSide;
  const int target = m_nTargetSide;
  sourceBack.clear();
  targetBack.clear();
  const auto wayBack = [](std::wstring& back) {
    return [&back](CSyncCmd& command) { back += static_cast<CSyncChDirCmd&>(command).wayBack; };
  };
  Pending both[2] = {{source, [&] { return QueueChangeDir(source, sourcePath, true, false); }, wayBack(sourceBack), OwnedCommand(nullptr, Discarder{this})},
                     {target, [&] { return QueueChangeDir(target, targetPath, true, false); }, wayBack(targetBack), OwnedCommand(nullptr, Discarder{this})}};
  return RunBoth(both, 2, SideBit(source, kSourceFail) | SideBit(target, kSourceFail)) == 0;
}

bool CSyncEng::GetFileListBoth(SSyncFileList& sourceList, SSyncFileList& targetList) {
  const int source = m_nSourceSide;
  const int target = m_nTargetSide;
  const auto listInto = [this](int side, SSyncFileList& list) {
    return [this, side, &list] {
      list.clear();
      return QueueGetFileList(side, &list, false);
    };
  };
  Pending both[2] = {{source, listInto(source, sourceList), {}, OwnedCommand(nullptr, Discarder{this})},
                     {target, listInto(target, targetList), {}, OwnedCommand(nullptr, Discarder{this})}};
  return RunBoth(both, 2, SideBit(source, kSourceFail) | SideBit(target, kSourceFail)) == 0;
}

int CSyncEng::DeleteOnTarget(const std::wstring& name) {
  return RunOnTarget([](CSyncEng& engine, int side, void* name) -> CSyncCmd* {
    return engine.QueueDelete(side, *static_cast<const std::wstring*>(name), false);
  }, const_cast<std::wstring*>(&name), kTargetFail | kTargetIgnore);
}

int CSyncEng::MakeDirOnTarget(const std::wstring& name) {
  return RunOnTarget([](CSyncEng& engine, int side, void* name) -> CSyncCmd* {
    return engine.QueueMakeDir(side, *static_cast<const std::wstring*>(name), false);
  }, const_cast<std::wstring*>(&name), kTargetFail | kTargetIgnore);
}

int CSyncEng::SaveCRCOnTarget(const SSyncFileList& targetList) {
  return RunOnTarget([](CSyncEng& engine, int side, void* list) -> CSyncCmd* {
    auto* command = new CSyncSaveCRCCmd(side, engine.GetNotifyWindow(), engine.m_pLayers[side], L"",
                                        static_cast<const SSyncFileList*>(list));
    engine.QueueCommand(side, command, false);
    return command;
  }, const_cast<SSyncFileList*>(&targetList), kTargetFail | kTargetIgnore);
}

int CSyncEng::CopyFile(const std::wstring& sourceName, const std::wstring& targetName) {
  const int source = m_nSourceSide;
  const int target = m_nTargetSide;
  for (;;) {
    // The halves delete the hand-over between them: the second to finish does.
    auto* copier = new CFileCopySynchronizer;
    copier->Init(sourceName, targetName, kCopyBufferBytes);
    OwnedCommand read(QueueReadFile(source, copier, false), Discarder{this});
    OwnedCommand write(QueueWriteFile(target, copier, false), Discarder{this});
    if (!WaitFor(*read) || !WaitFor(*write)) return kFailed;
    const int verdict = HandleCommandError(target, write.get(), kTargetFail | kTargetIgnore);
    if (verdict == kTargetRetry) continue;
    if (verdict == 0) return kDone;
    return verdict == kTargetIgnore ? kIgnored : kFailed;
  }
}

bool CSyncEng::RunSync() {
  if (ConnectBoth()) SyncFolder(L"");
  DisconnectBoth();
  return true;
}

namespace {

bool IsFolder(const SSyncFileEntry& entry) { return entry.folder != 0; }
bool IsFile(const SSyncFileEntry& entry) { return entry.file != 0; }

SSyncFileEntry* FindByName(SSyncFileList& list, const std::wstring& name) {
  const auto found = std::find_if(list.begin(), list.end(), [&](const SSyncFileEntry& entry) { return entry.name == name; });
  return found != list.end() ? &*found : nullptr;
}

}  // namespace

bool CSyncEng::SyncFolder(const std::wstring& folder) {
  std::wstring sourceBack;
  std::wstring targetBack;
  bool carryOn = true;
  SSyncFileList sourceList;
  SSyncFileList targetList;
  if (ChangeDirBoth(folder, folder, sourceBack, targetBack) && GetFileListBoth(sourceList, targetList)) {
    ApplySyncRules(m_rules, folder, sourceList);
    ApplySyncRules(m_rules, folder, targetList);
    bool changed = false;
    for (const SSyncFileEntry& source : sourceList) {
      if (!carryOn) break;
      SSyncFileEntry* target = FindByName(targetList, source.name);
      if (target != nullptr) {
        if (target->action == 1) continue;
        if ((IsFolder(source) && !IsFolder(*target)) || (IsFile(source) && !IsFile(*target))) {
          const int deleted = DeleteOnTarget(target->name);
          if (deleted == kFailed) {
            carryOn = false;
            break;
          }
          if (deleted == kDone) {
            changed = true;
            if (IsFolder(source)) {
              if (MakeDirOnTarget(source.name) == kFailed) {
                carryOn = false;
                break;
              }
              target->recorded = 1;
            }
            target->folder = source.folder;
            target->file = source.file;
            target->checksum.clear();
          }
        } else if (target->recorded == 0) {
          target->recorded = 1;
          changed = true;
        }
        if (IsFolder(source)) {
          carryOn = SyncFolder(source.name);
        } else if (IsFile(source) && source.checksum != target->checksum) {
          changed = true;
          const int copied = CopyFile(source.name, target->name);
          if (copied == kDone) {
            target->recorded = 1;
            target->checksum = source.checksum;
          } else if (copied == kIgnored) {
            target->checksum.clear();
          } else {
            carryOn = false;
          }
        }
        continue;
      }
      SSyncFileEntry made;
      made.name = source.name;
      made.checksum = source.checksum;
      made.size = source.size;
      made.recorded = 1;
      if (IsFile(source)) {
        const int copied = CopyFile(source.name, source.name);
        if (copied == kFailed) carryOn = false;
        if (copied == kDone) {
          changed = true;
          made.file = 1;
          targetList.push_back(made);
        }
      } else if (IsFolder(source)) {
        const int madeDir = MakeDirOnTarget(source.name);
        if (madeDir == kFailed) carryOn = false;
        if (madeDir == kDone) {
          changed = true;
          made.folder = 1;
          targetList.push_back(made);
          carryOn = SyncFolder(source.name);
        }
      }
    }
    for (auto entry = targetList.begin(); carryOn && entry != targetList.end();) {
      if (entry->recorded == 0 || entry->action == 1 || FindByName(sourceList, entry->name) != nullptr) {
        ++entry;
        continue;
      }
      const int deleted = DeleteOnTarget(entry->name);
      if (deleted == kFailed) carryOn = false;
      if (deleted == kDone) {
        changed = true;
        entry = targetList.erase(entry);
      } else {
        ++entry;
      }
    }
    if (carryOn && changed && SaveCRCOnTarget(targetList) == kFailed) carryOn = false;
  }
  std::wstring unused[2];
  ChangeDirBoth(sourceBack, targetBack, unused[0], unused[1]);
  return carryOn;
}

// ---- Rules ----

void ApplySyncRules(const std::vector<SSyncRule>& rules, const std::wstring& folder, SSyncFileList& list) {
  for (SSyncFileEntry& entry : list) {
    for (const SSyncRule& rule : rules) {
      if (WildcardMatch(rule.folderPattern, folder) && WildcardMatch(rule.namePattern, entry.name)) {
        entry.action = rule.action;
      }
    }
  }
}

bool WildcardMatch(const std::wstring& pattern, const std::wstring& text) {
  size_t p = 0;
  size_t t = 0;
  size_t star = std::wstring::npos;  // the pattern position after the last star
  size_t anchor = 0;                 // the text position that star's run began at
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == L'*') {
      while (p < pattern.size() && pattern[p] == L'*') ++p;
      star = p;
      anchor = t;
    } else if (p < pattern.size() && (pattern[p] == text[t] || (pattern[p] == L'?' && text[t] != L'.'))) {
      ++p;
      ++t;
    } else if (star != std::wstring::npos) {
      p = star;
      t = ++anchor;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == L'*') ++p;
  return p == pattern.size();
}
