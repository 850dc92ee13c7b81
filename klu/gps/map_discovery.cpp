// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/gps/map_discovery.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <system_error>

#include "kba/registry.h"
#include "klu/shell/shell_helpers.h"
#include "platform/win/module.h"
#include "platform/win/registry.h"
#include "platform/win/text.h"

namespace {

// Finds map data on the computer by reading registry keys and turns what it finds into lists of
// map descriptors, or into a null list when there is nothing. The small Key class opens, reads and
// walks the registry for all searches and treats a missing key as an empty one, so the searches
// need no error paths of their own. Nothing is cached: a repeated call reads the registry again.
// Two further functions register a control library and locate OziExplorer.
constexpr wchar_t kAtlasKey[] = L"KelvoAtlas";
constexpr wchar_t kSuiteMachineKey[] = L"Software\\KELVO\\Kelvo Lumiva 9";
constexpr wchar_t kProductsKey[] = L"Software\\Planstudio";
constexpr const wchar_t* kMapKitKeys[] = {L"Software\\KELVO\\Kelvo Atlas 2", L"Software\\Wow6432Node\\KELVO\\Kelvo Atlas 2"};
constexpr size_t kMaxProductName = 255;

// The known products' names by their sub-key (any case): a language-module text, or a text.
struct KnownProduct {
  // When `name` is set it is used and `text` is ignored; a row with a null `name` needs a valid
  // text id.
  const wchar_t* key;
  UINT text;
  const wchar_t* name;
};
constexpr KnownProduct kKnownProducts[] = {
    {L"Pruvodce", 31070, nullptr},          {L"Cyklopruvodce", 31069, nullptr},
    {L"SmartMapsOffice", 31073, nullptr},   {L"PruvodceLight", 31071, nullptr},
    {L"SmartMapsSJEvropa", 31072, nullptr}, {L"TurMapa50", 0, L"Turistick\u00e1 mapa 1:50 0000"},
};

// An open registry key, closed when it goes.
class Key {
 public:
  // A null parent gives an empty Key, so keys can be chained without checks in between. A null
  // path opens a second handle to the parent itself, which this object then closes on its own.
  Key(HKEY parent, const wchar_t* path) {
    if (parent == nullptr || RegOpenKeyExW(parent, path, 0, KEY_READ, &key_) != ERROR_SUCCESS) key_ = nullptr;
  }
  ~Key() {
    if (key_ != nullptr) RegCloseKey(key_);
  }
  // A copy would close the same handle twice.
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  // The handle stays owned by this object and must not be closed by the caller; null when the key
  // did not open.
  HKEY Get() const { return key_; }

  // The string value whole (the default value for an empty name); empty when missing.
  std::wstring String(const wchar_t* name) const {
    DWORD type = 0, bytes = 0;
    // This first query has no buffer and asks just for type and size. REG_EXPAND_SZ is accepted
    // too, but its variables are left unexpanded.
    if (key_ == nullptr || RegQueryValueExW(key_, name, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ) || bytes == 0) {
      return {};
    }
    // Registry strings may be stored without a terminator, so one extra zero character is added:
    // 16 bytes with a two-byte wchar_t make room for 9 characters.
    std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
    DWORD size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    if (RegQueryValueExW(key_, name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) != ERROR_SUCCESS) {
      return {};
    }
    // Cuts the stored terminator and the spare character, or everything from the first embedded
    // zero.
    text.resize(std::wcslen(text.c_str()));
    return text;
  }

  // Each sub-key in order with its index.
  void ForEachSubKey(const std::function<void(int, const std::wstring&, const Key&)>& visit) const {
    if (key_ == nullptr) return;
    for (DWORD i = 0;; ++i) {
      wchar_t name[kMaxProductName + 1] = {};
      // The call overwrites the length with that of the name found, so it must be set anew in
      // every round.
      DWORD length = kMaxProductName + 1;
      const LSTATUS status = RegEnumKeyExW(key_, i, name, &length, nullptr, nullptr, nullptr, nullptr);
      // A name too long for the buffer is skipped but still counts: if it is number 1, the visitor
      // sees 0 and 2.
      if (status == ERROR_MORE_DATA) continue;
      if (status != ERROR_SUCCESS) return;
      // Open only during the visit. If it cannot be opened, its strings read as empty and the
      // visitors below pass it over.
      const Key sub(key_, name);
      visit(static_cast<int>(i), name, sub);
    }
  }

 private:
  HKEY key_ = nullptr;
};

std::wstring WithSeparator(std::wstring folder) {
  // An empty folder stays empty, as a lone separator would mean the root. "D:\Maps" becomes
  // "D:\Maps/".
  if (!folder.empty() && folder.back() != L'/' && folder.back() != L'\\') folder += L'/';
  return folder;
}

void AddAtlasMaps(HKEY root, const wchar_t* path, std::vector<sPLMapDescriptor>& list) {
  const Key suite(root, path);
  const Key atlas(suite.Get(), kAtlasKey);
  atlas.ForEachSubKey([&list](int index, const std::wstring&, const Key& map) {
    const std::wstring directory = map.String(L"mapDirectory"), objects = map.String(L"objectsDirectory");
    if (directory.empty() || objects.empty()) return;
    // The index is the sub-key's place under its own parent, not the place in the list, so maps
    // from different roots can share one.
    list.push_back({index, map.String(nullptr), WithSeparator(directory), WithSeparator(objects) + L"objects.bpl"});
  });
}

std::wstring ProductName(const std::wstring& key) {
  for (const KnownProduct& known : kKnownProducts) {
    if (kp::EqualsNoCase(key.c_str(), known.key)) return known.name ? known.name : LoadText(known.text);
  }
  // An unknown product shows under its registry key's name.
  return key;
}

void AddProducts(HKEY root, std::vector<sPLMapDescriptor>& list) {
  const Key products(root, kProductsKey);
  products.ForEachSubKey([&list](int index, const std::wstring& name, const Key& product) {
    const std::wstring directory = product.String(L"dataDirectory");
    if (directory.empty()) return;
    // The separator is added before the comparison below, because the directories already listed
    // carry one.
    sPLMapDescriptor map{index, ProductName(name), WithSeparator(directory), {}};
    // A product registered for the machine and the user appears once.
    const bool listed = std::any_of(list.begin(), list.end(),
                                    [&map](const sPLMapDescriptor& other) { return other.directory == map.directory; });
    if (!listed) list.push_back(std::move(map));
  });
}

bool IsFile(const std::filesystem::path& path) {
  // With the error_code overload a failed query gives false instead of an exception.
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}
bool IsFolder(const std::wstring& path) {
  std::error_code error;
  return std::filesystem::is_directory(kp::WideToUtf8(path), error);
}

PLMapList Listed(std::vector<sPLMapDescriptor>&& list) {
  // Callers can test the pointer alone; a list that exists has at least one entry.
  if (list.empty()) return nullptr;
  return std::make_unique<std::vector<sPLMapDescriptor>>(std::move(list));
}

}  // namespace

PLMapList EnumSmartMapsProducts() { return EnumSmartMapsProductsIn(kp::ProgramDirectory()); }

PLMapList EnumSmartMapsProductsIn(const std::wstring& applicationFolder) {
  std::vector<sPLMapDescriptor> list;
  AddAtlasMaps(HKEY_LOCAL_MACHINE, kSuiteMachineKey, list);
  // This root handle is ours to close. AddAtlasMaps, given a null path, works on a handle of its
  // own.
  if (const HKEY root = KbaGetRegRootKey(1, 1)) {
    AddAtlasMaps(root, nullptr, list);
    RegCloseKey(root);
  }
  if (IsFile(kp::WideToUtf8(WithSeparator(applicationFolder) + L"objects.bpl"))) {
    // The machine's products go first, so of two entries with the same directory the machine's one
    // stays.
    AddProducts(HKEY_LOCAL_MACHINE, list);
    AddProducts(HKEY_CURRENT_USER, list);
  }
  return Listed(std::move(list));
}

PLMapList EnumMapKitMaps() {
  std::vector<sPLMapDescriptor> list;
  for (const wchar_t* path : kMapKitKeys) {
    const Key maps(HKEY_LOCAL_MACHINE, path);
    maps.ForEachSubKey([&list](int index, const std::wstring&, const Key& map) {
      const std::wstring directory = map.String(L"mapDirectory");
      // Unlike the searches above, this one also requires the folder to exist. Indexes start again
      // at 0 for the second registry path.
      if (directory.empty() || !IsFolder(directory)) return;
      list.push_back({index, map.String(nullptr), WithSeparator(directory), {}});
    });
  }
  return Listed(std::move(list));
}

BOOL RegisterSmartMapsOcx() { return RegisterControlLibrary(L"smartmapsocx2.ocx"); }

// FALSE means that the library did not load or has no DllRegisterServer export.
BOOL RegisterControlLibrary(const wchar_t* name) {
  const HMODULE library = LoadLibraryW(name);
  if (library == nullptr) return FALSE;
  using Register = HRESULT (*)();
  const auto reg = reinterpret_cast<Register>(GetProcAddress(library, "DllRegisterServer"));
  if (reg == nullptr) return FALSE;
  reg();
  return TRUE;
}

std::wstring FindOziExplorer() {
  const Key ozi(HKEY_CURRENT_USER, L"Software\\OziExplorer");
  const std::wstring folder = ozi.String(L"Path");
  if (folder.empty() || !IsFile(kp::WideToUtf8(WithSeparator(folder) + L"oziexp.exe"))) return {};
  // The folder is returned as stored; the separator was added just for the check of the program
  // file.
  return folder;
}
