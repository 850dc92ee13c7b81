// SPDX-License-Identifier: GPL-3.0-or-later
// The process-wide fault handler that stands in for structured exception guards: it turns
// a hardware signal into the exception record of a report, reports it and ends the process
// with the same signal. The handler runs on an alternate stack so that a stack overflow can
// still be reported.
#include <signal.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>

#include "kba/runtime.h"
#include "kba/runtime/fault_guard_hook.h"

namespace {

constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr size_t kAlternateStackBytes = 64 * 1024;
// How far from the stack pointer a faulting access counts as running off the stack.
constexpr uintptr_t kStackProbeBytes = 64 * 1024;

// The guard class of the thread. Initial-exec TLS is a plain offset from the thread
// pointer, so the handler reads it without calling into the dynamic loader.
__attribute__((tls_model("initial-exec"))) thread_local Kba::EAVCode t_guard_class = Kba::EAVApplication;

std::atomic<bool> g_installed{false};
std::atomic<kba::runtime::FaultGuardHook> g_guard_hook{nullptr};
struct sigaction g_previous_sigbus {};

// The thread's alternate signal stack, made on first need and removed when the thread ends.
class AlternateStack {
 public:
  AlternateStack() {
    void* memory = mmap(nullptr, kAlternateStackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return;
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = kAlternateStackBytes;
    if (sigaltstack(&stack, nullptr) != 0) {
      munmap(memory, kAlternateStackBytes);
      return;
    }
    memory_ = memory;
  }
  ~AlternateStack() {
    if (!memory_) return;
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    sigaltstack(&off, nullptr);
    munmap(memory_, kAlternateStackBytes);
  }
  AlternateStack(const AlternateStack&) = delete;
  AlternateStack& operator=(const AlternateStack&) = delete;

 private:
  void* memory_ = nullptr;
};

void EnsureAlternateStack() {
  stack_t current{};
  if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE)) return;
  thread_local AlternateStack stack;
}

DWORD FloatingPointCode(int detail) {
  switch (detail) {
    case FPE_INTDIV: return EXCEPTION_INT_DIVIDE_BY_ZERO;
    case FPE_INTOVF: return EXCEPTION_INT_OVERFLOW;
    case FPE_FLTDIV: return EXCEPTION_FLT_DIVIDE_BY_ZERO;
    case FPE_FLTOVF: return EXCEPTION_FLT_OVERFLOW;
    case FPE_FLTUND: return EXCEPTION_FLT_UNDERFLOW;
    case FPE_FLTRES: return EXCEPTION_FLT_INEXACT_RESULT;
    case FPE_FLTSUB: return EXCEPTION_ARRAY_BOUNDS_EXCEEDED;
    default: return EXCEPTION_FLT_INVALID_OPERATION;
  }
}

uintptr_t Register(const void* context, int index) {
  return static_cast<uintptr_t>(static_cast<const ucontext_t*>(context)->uc_mcontext.gregs[index]);
}

// An access that faults right around the stack pointer ran into the stack's guard pages.
bool IsStackOverflow(const siginfo_t* info, const void* context) {
  const auto address = reinterpret_cast<uintptr_t>(info->si_addr);
  const uintptr_t stack_pointer = Register(context, REG_RSP);
  return address < stack_pointer + kStackProbeBytes && address + kStackProbeBytes > stack_pointer;
}

// The exception code that Windows raises for the same kind of fault.
DWORD ExceptionCodeOf(int signal_number, const siginfo_t* info, const void* context) {
  const int detail = info->si_code;
  switch (signal_number) {
    case SIGBUS: return detail == BUS_ADRALN ? EXCEPTION_DATATYPE_MISALIGNMENT : EXCEPTION_IN_PAGE_ERROR;
    case SIGFPE: return FloatingPointCode(detail);
    case SIGILL:
      return detail == ILL_PRVOPC || detail == ILL_PRVREG ? EXCEPTION_PRIV_INSTRUCTION : EXCEPTION_ILLEGAL_INSTRUCTION;
    default: return IsStackOverflow(info, context) ? EXCEPTION_STACK_OVERFLOW : EXCEPTION_ACCESS_VIOLATION;
  }
}

// Ends the process by the signal itself, so its parent sees the fault's status.
[[noreturn]] void EndBySignal(int signal_number) {
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal_number, &fallback, nullptr);
  sigset_t only{};
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal_number);
  _exit(128 + signal_number);
}

void OnFault(int signal_number, siginfo_t* info, void* context);

// Copies out of mapped file views recover from SIGBUS in the handler that was installed
// before this one, so it gets the signal first; when it returns, the fault is ours.
void OfferToPreviousSigbusHandler(int signal_number, siginfo_t* info, void* context) {
  if (!(g_previous_sigbus.sa_flags & SA_SIGINFO) || g_previous_sigbus.sa_sigaction == OnFault) return;
  g_previous_sigbus.sa_sigaction(signal_number, info, context);
}

void OnFault(int signal_number, siginfo_t* info, void* context) {
  if (signal_number == SIGBUS) OfferToPreviousSigbusHandler(signal_number, info, context);
  EXCEPTION_RECORD record{};
  record.ExceptionCode = ExceptionCodeOf(signal_number, info, context);
  record.ExceptionAddress = reinterpret_cast<void*>(Register(context, REG_RIP));
  EXCEPTION_POINTERS pointers{&record, context};
  Kba::ErReportExternalAccessViolation(t_guard_class, record.ExceptionCode, &pointers);
  EndBySignal(signal_number);
}

bool InstallHandlers() {
  struct sigaction action {};
  action.sa_sigaction = OnFault;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (const int signal_number : kFaultSignals) {
    struct sigaction* previous = signal_number == SIGBUS ? &g_previous_sigbus : nullptr;
    if (sigaction(signal_number, &action, previous) != 0) return false;
  }
  return true;
}

}  // namespace

namespace Kba {

bool ErInstallFaultHandler() {
  EnsureAlternateStack();
  if (g_installed.exchange(true)) return true;
  if (InstallHandlers()) return true;
  g_installed = false;
  return false;
}

ErFaultGuard::ErFaultGuard(EAVCode code) : previous_(t_guard_class) {
  EnsureAlternateStack();
  t_guard_class = code;
  if (const auto hook = g_guard_hook.load(std::memory_order_relaxed)) hook(code);
}

ErFaultGuard::~ErFaultGuard() { t_guard_class = previous_; }

}  // namespace Kba

void kba::runtime::SetFaultGuardHook(FaultGuardHook hook) { g_guard_hook.store(hook, std::memory_order_relaxed); }
