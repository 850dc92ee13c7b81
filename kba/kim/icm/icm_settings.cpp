// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim/icm/icm_settings.h"

#include <cwchar>
#include <mutex>
#include <vector>

#include "kba/kim/icm/icm_profiles.h"
#include "platform/win/file_ops.h"
#include "platform/win/text.h"

namespace {

// Holds the process-wide colour settings: a few switches, the rendering intent and one path with a
// cached profile for each role. Setting a role's path drops its cached bytes, and the next
// KimICMRoleProfile call loads the new file. Dropped buffers move to a retired list instead of
// being freed, because callers hold plain pointers to them. KimICMInitColorProfiles puts the
// defaults back, and KimICMDeInitColorProfiles frees the cached and retired buffers.
constexpr size_t kPathCapacity = 260;
constexpr size_t kPathKept = 258;
// Must equal the number of KimICMRole enumerators, since an enumerator's value is the index into
// the roles array.
constexpr int kRoleCount = 7;

struct RoleState {
  wchar_t path[kPathCapacity] = {};
  // A new[] buffer owned here. Null means not loaded yet or that the last load gave nothing, and
  // both cases make the next request try the file.
  BYTE* profile = nullptr;
  int size = 0;
};

// Plain data, set when the library loads without running any code.
struct Settings {
  int use_icm = 0;
  int convert_to_working = 0;
  int use_pim = 0;
  DWORD intent = LCS_GM_IMAGES;
  RoleState roles[kRoleCount];
};

// The settings that own memory.
struct Owned {
  std::wstring lab_identity_file;
  std::vector<BYTE*> retired;  // replaced profiles, released at the stop
};

constinit Settings settings;
// Not recursive, so code that runs under it must not call another function here that takes it.
// KimICMLoadProfile runs under it too.
constinit std::mutex lock;

// Built on first use, so that loading the library builds nothing, and never destroyed: the stop
// releases what it holds.
Owned& OwnedSettings() {
  static Owned* const owned = new Owned;
  return *owned;
}

RoleState& Role(KimICMRole role) { return settings.roles[static_cast<int>(role)]; }

int SetRolePath(KimICMRole role, const wchar_t* path) {
  if (!path) return 0;
  std::lock_guard guard(lock);
  RoleState& state = Role(role);
  // A caller may still be reading these bytes, so they are parked until the stop.
  if (state.profile) OwnedSettings().retired.push_back(state.profile);
  state.profile = nullptr;
  state.size = 0;
  // wcsncpy adds no terminator when the path has 258 characters or more, so the next line writes
  // one at index 258.
  wcsncpy(state.path, path, kPathKept);
  state.path[kPathKept] = L'\0';
  return 1;
}

// The caller must hold the lock. The cached profile is left alone, so it has to be dropped
// separately or it would outlive its path.
void SetFolderPath(KimICMRole role, const std::wstring& folder, const wchar_t* file) {
  const std::wstring path = folder + L"/" + file;
  // Writes indexes 0 to 258 at most. Index 259 keeps its initial zero, which ends a path that had
  // to be cut.
  wcsncpy(Role(role).path, path.c_str(), kPathCapacity - 1);
}

}  // namespace

BYTE* KimICMRoleProfile(KimICMRole role, int& size) {
  std::lock_guard guard(lock);
  RoleState& state = Role(role);
  if (!state.profile) {
    state.size = 0;
    // Loading under the lock keeps two threads from loading the same role twice and losing one
    // buffer.
    state.profile = KimICMLoadProfile(state.path, state.size);
  }
  size = state.size;
  return state.profile;
}

std::wstring KimICMLabIdentityFile() {
  std::lock_guard guard(lock);
  return OwnedSettings().lab_identity_file;
}

void KimICMSetLabIdentityFile(const std::wstring& path) {
  std::lock_guard guard(lock);
  OwnedSettings().lab_identity_file = path.substr(0, kPathCapacity - 1);
}

std::wstring KimICMColorFolder() {
  wchar_t folder[kPathCapacity] = {};
  DWORD size = sizeof folder / 2;
  GetColorDirectoryW(nullptr, folder, &size);
  return folder;
}

int KimICMGetUseICM() { return settings.use_icm; }
int KimICMSetUseICM(int use) {
  settings.use_icm = use;
  return 1;
}
// The stored PIM choice survives switching ICM off: it reads as 0 meanwhile and returns once ICM
// is on again.
int KimICMGetUsePIM() { return settings.use_icm ? settings.use_pim : 0; }
int KimICMSetUsePIM(int use) {
  settings.use_pim = use;
  // PIM needs ICM, so turning it on turns ICM on. Turning it off leaves ICM as it is.
  if (use) settings.use_icm = 1;
  return 1;
}
int KimICMGetConvertToWorkingSpace() { return settings.convert_to_working; }
int KimICMConvertImageToWorkingSpace() { return settings.convert_to_working; }
int KimICMSetConvertToWorkingSpace(int convert) {
  settings.convert_to_working = convert;
  return 1;
}
DWORD KimICMGetIntent() { return settings.intent; }
DWORD KimICMSetIntent(DWORD intent) {
  // Exactly one of the four intent values is accepted. Since none of them is 0, a 0 answer means
  // the value was refused and the old intent stays: 3 is refused, for example.
  if (intent != 1 && intent != 2 && intent != 4 && intent != 8) return 0;
  const DWORD previous = settings.intent;
  settings.intent = intent;
  return previous;
}

// Path and Data are separate parameters because the scanner role uses two names: its path
// functions say Scanner and its profile function says TWAIN.
#define KIM_ICM_ROLE_ACCESS(Path, Data, role)                                        \
  const wchar_t* KimICMGet##Path##ProfilePath() { return Role(role).path; }         \
  int KimICMSet##Path##ProfilePath(const wchar_t* path) { return SetRolePath(role, path); } \
  BYTE* KimICMGet##Data##Profile(int& size) { return KimICMRoleProfile(role, size); }

KIM_ICM_ROLE_ACCESS(Working, Working, KimICMRole::kWorking)
KIM_ICM_ROLE_ACCESS(Monitor, Monitor, KimICMRole::kMonitor)
KIM_ICM_ROLE_ACCESS(Printer, Printer, KimICMRole::kPrinter)
KIM_ICM_ROLE_ACCESS(CMYKIn, CMYKIn, KimICMRole::kCmykIn)
KIM_ICM_ROLE_ACCESS(CMYKOut, CMYKOut, KimICMRole::kCmykOut)
KIM_ICM_ROLE_ACCESS(Scanner, TWAIN, KimICMRole::kScanner)
KIM_ICM_ROLE_ACCESS(Camera, Camera, KimICMRole::kCamera)

#undef KIM_ICM_ROLE_ACCESS

void KimICMInitColorProfiles() {
  std::lock_guard guard(lock);
  for (RoleState& role : settings.roles) {
    if (role.profile) OwnedSettings().retired.push_back(role.profile);
    role.profile = nullptr;
    role.size = 0;
  }
  const std::wstring folder = KimICMColorFolder();
  settings.convert_to_working = 0;
  // These roles get the folder and a trailing slash without a file name. The monitor role is not
  // listed, so its path survives while its cached bytes were dropped above.
  for (KimICMRole role : {KimICMRole::kWorking, KimICMRole::kCamera, KimICMRole::kScanner, KimICMRole::kPrinter,
                          KimICMRole::kCmykIn}) {
    SetFolderPath(role, folder, L"");
  }
  SetFolderPath(KimICMRole::kCmykOut, folder, L"euroscalecoated.icc");
  OwnedSettings().lab_identity_file.clear();
  settings.use_icm = 0;
  settings.use_pim = 0;
  settings.intent = LCS_GM_IMAGES;
}

void KimICMDeInitColorProfiles() {
  std::lock_guard guard(lock);
  for (RoleState& role : settings.roles) {
    // Pointers handed out by KimICMRoleProfile end here, so no conversion may still use one. The
    // paths stay, and a later request would load again.
    delete[] role.profile;
    role.profile = nullptr;
    role.size = 0;
  }
  Owned& owned = OwnedSettings();
  for (BYTE* profile : owned.retired) delete[] profile;
  owned.retired.clear();
  // The Lab identity file is removed from disk as well, not just forgotten.
  if (!owned.lab_identity_file.empty()) DeleteFileW(owned.lab_identity_file.c_str());
  owned.lab_identity_file.clear();
}
