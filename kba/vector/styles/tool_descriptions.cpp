// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/styles/tool_descriptions.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "kba/resource_language.h"
#include "kba/runtime/kept_listing.h"
#include "platform/win/module.h"
#include "platform/win/text.h"

namespace {

// Finds the description files beside the library, opens those whose owner and mode are acceptable,
// and feeds them to a handler that gathers menu items, command providers or plug-in class ids.
// With filtering, a file is parsed first for its declared languages and then again through filters
// for the chosen one. The handlers follow tags with a path tracker and, in most cases, element
// counters, and the order in which these are updated decides which element a tag belongs to. Menu
// items and providers accumulate over files, while the language lists start afresh with each pass.
constexpr int kClsidTextLength = 38;  // {xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}

const char* const kLanguagePath[] = {"ID", "LanguageList", nullptr};
const char* const kLanguageElements[] = {"LanguageDefault", "Language", nullptr};
const char* const kMenuPath[] = {"ID", "ToolMenu", nullptr};
// "Bitmap" is tracked like the others, but its text is not kept.
const char* const kMenuItemElements[] = {"Name", "Hint", "Bitmap", "Command", "CommandEnabler", nullptr};
const char* const kProviderPath[] = {"ID", "CommandProviderList", "CommandProvider", nullptr};
const char* const kProviderElements[] = {"Name", "CLSID", nullptr};

// Keeps the first chunk of an element.
void KeepFirst(std::string* value, const char* data, int length) {
  // An empty chunk does not count as the first, since the value is still empty afterwards.
  if (value->empty()) value->assign(data, length);
}

// Opens a description file for reading when its owner and mode allow it.
FILE* OpenTrusted(const std::string& path, DescriptionOwner owner) {
  // O_NOFOLLOW refuses a symbolic link as the last path component, and O_NONBLOCK keeps the open
  // from waiting on a pipe that has no writer.
  const int descriptor = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (descriptor < 0) return nullptr;
  struct stat status {};
  // The checks use the open descriptor, not the path, so they describe the very file that will be
  // read. Mode 0644 passes; 0664 fails on the group's write bit.
  const bool trusted = fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) &&
                       (status.st_uid == 0 || status.st_uid == owner.installer) &&
                       (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
  FILE* file = trusted ? fdopen(descriptor, "rb") : nullptr;
  // After a successful fdopen the stream owns the descriptor, so it is closed here only when no
  // stream was made.
  if (!file) close(descriptor);
  return file;
}

// Parses the file once more with the chosen language's content and without the others'.
void ParseInLanguage(CParserCore* file, CParserHandler* handler, const CLanguageFliterParserHandler& languages,
                     const std::string& language) {
  const std::string chosen =
      ChooseDescriptionLanguage(languages.Languages(), languages.DefaultLanguage(), language);
  std::vector<const char*> others;
  for (const std::string& declared : languages.Languages()) {
    // An exact comparison suffices because `chosen` is a copy of a declared string. The stored
    // pointers borrow from `languages`, which must stay unchanged until the parse is over.
    if (declared != chosen) others.push_back(declared.c_str());
  }
  others.push_back(nullptr);
  CIgnoreParserHandler ignore(handler, chosen.c_str());
  CExcludeParserHandler exclude(&ignore, others.data());
  file->Parse(&exclude);
}

}  // namespace

// ---- language filter ----

CLanguageFliterParserHandler::CLanguageFliterParserHandler() : path_(kLanguagePath), elements_(kLanguageElements) {}

int CLanguageFliterParserHandler::OnBeginPass(int) {
  languages_.clear();
  default_.clear();
  return 0;
}

int CLanguageFliterParserHandler::OnEndPass(int*) { return 0; }

int CLanguageFliterParserHandler::OnStartTag(const char* text) {
  // The path is tested before it takes in the tag, so the "LanguageList" tag itself is not handed
  // to the element counters.
  if (path_.IsCurrent("LanguageList")) elements_.Enter(text);
  path_.Enter(text);
  return 0;
}

int CLanguageFliterParserHandler::OnEndTag(const char* text) {
  if (path_.IsCurrent("LanguageList") && !path_.Leave(text)) elements_.Leave(text);
  else path_.Leave(text);
  return 0;
}

int CLanguageFliterParserHandler::OnData(const char* data, int length) {
  if (!path_.IsCurrent("LanguageList")) return 0;
  // A later default replaces an earlier one, while each "Language" chunk is appended in file
  // order; that order decides the final fallback.
  if (elements_.IsInside("LanguageDefault")) default_.assign(data, length);
  else if (elements_.IsInside("Language")) languages_.emplace_back(data, length);
  return 0;
}

std::string ChooseDescriptionLanguage(const std::vector<std::string>& languages, const std::string& default_language,
                                      const std::string& extension) {
  if (languages.empty()) return {};
  // Returns the declared spelling, not the requested one. With ".enu" and ".deu" declared and
  // ".enu" as default, ".DEU" gives ".deu" and ".fra" gives ".enu".
  auto equal_to = [&](const std::string& name) {
    for (const std::string& declared : languages) {
      if (::strcasecmp(declared.c_str(), name.c_str()) == 0) return &declared;
    }
    return static_cast<const std::string*>(nullptr);
  };
  if (!extension.empty()) {
    if (const std::string* found = equal_to(extension)) return *found;
  }
  if (!default_language.empty()) {
    if (const std::string* found = equal_to(default_language)) return *found;
  }
  return languages.front();
}

// ---- tools menu ----

// Frees a deep tree without recursing once per level.
KvdMenuItem::~KvdMenuItem() {
  std::vector<std::unique_ptr<KvdMenuItem>> pending = std::move(children);
  while (!pending.empty()) {
    std::unique_ptr<KvdMenuItem> item = std::move(pending.back());
    pending.pop_back();
    for (std::unique_ptr<KvdMenuItem>& child : item->children) pending.push_back(std::move(child));
    // The moved-from pointers are null but still in the vector. Without this clear, the destructor
    // of `item` would take them into its own list and dereference null.
    item->children.clear();
  }
}

CScanMenuItemParserHandler::CScanMenuItemParserHandler() : elements_(kMenuItemElements) {}

void CScanMenuItemParserHandler::OnData(const char* data, int length) {
  if (elements_.IsInside("Name")) KeepFirst(&name_, data, length);
  if (elements_.IsInside("Hint")) KeepFirst(&hint_, data, length);
  if (elements_.IsInside("Command")) KeepFirst(&command_, data, length);
  if (elements_.IsInside("CommandEnabler")) KeepFirst(&command_enabler_, data, length);
}

void CScanMenuItemParserHandler::CopyTo(KvdMenuItem* item) {
  item->name = std::move(name_);
  item->hint = std::move(hint_);
  item->command = std::move(command_);
  item->command_enabler = std::move(command_enabler_);
}

CScanMenuParserHandler::CScanMenuParserHandler() : path_(kMenuPath) {}

// Keeps the items, so one handler can collect the menus of several files.
int CScanMenuParserHandler::OnBeginPass(int) { return 0; }

// Closing leftover items here leaves no open item to become the parent of the next file's items.
int CScanMenuParserHandler::OnEndPass(int*) {
  while (open_) FinishItem();
  return 0;
}

int CScanMenuParserHandler::OnStartTag(const char* text) {
  if (path_.IsCurrent("ToolMenu") && std::strcmp(text, "MenuItem") == 0) {
    auto item = std::make_unique<KvdMenuItem>();
    item->parent = open_;
    KvdMenuItem* added = item.get();
    // OpenList depends on open_, so the item is stored before open_ moves on to it. `added` stays
    // valid when the list grows, because the list holds pointers. The item is linked before its
    // name is known; FinishItem takes it out again if none came.
    OpenList().push_back(std::move(item));
    open_ = added;
    handlers_.emplace_back();
  }
  path_.Enter(text);
  if (!handlers_.empty()) handlers_.back().OnStartTag(text);
  return 0;
}

int CScanMenuParserHandler::OnEndTag(const char* text) {
  if (!handlers_.empty()) handlers_.back().OnEndTag(text);
  // Read before Leave, which may change the current element. The end of the menu closes all items
  // still open, while a "MenuItem" end tag closes just the innermost.
  const bool at_menu = path_.IsCurrent("ToolMenu");
  if (path_.Leave(text)) {
    if (at_menu) while (open_) FinishItem();
  } else if (at_menu && open_ && std::strcmp(text, "MenuItem") == 0) {
    FinishItem();
  }
  return 0;
}

int CScanMenuParserHandler::OnData(const char* data, int length) {
  if (!handlers_.empty()) handlers_.back().OnData(data, length);
  return 0;
}

// Closes the innermost open item: a nameless one leaves its list with its sub-items.
void CScanMenuParserHandler::FinishItem() {
  KvdMenuItem* item = open_;
  handlers_.back().CopyTo(item);
  handlers_.pop_back();
  // Moving open_ to the parent first makes OpenList the list that holds this item. The item is its
  // last entry, since siblings are added only after it closes, so pop_back removes exactly this
  // one and frees its sub-items.
  open_ = item->parent;
  if (item->name.empty()) OpenList().pop_back();
}

// ---- command providers ----

CScanCmdProviderParserHandler::CScanCmdProviderParserHandler() : path_(kProviderPath), elements_(kProviderElements) {}

int CScanCmdProviderParserHandler::OnBeginPass(int) {
  // Drops a provider left unfinished by an earlier pass; completed ones stay.
  pending_ = {};
  return 0;
}

int CScanCmdProviderParserHandler::OnEndPass(int*) { return 0; }

int CScanCmdProviderParserHandler::OnStartTag(const char* text) {
  if (path_.IsCurrent("CommandProvider")) elements_.Enter(text);
  path_.Enter(text);
  return 0;
}

int CScanCmdProviderParserHandler::OnEndTag(const char* text) {
  if (!path_.IsCurrent("CommandProvider")) {
    path_.Leave(text);
  } else if (path_.Leave(text)) {
    FinishProvider();
  } else {
    elements_.Leave(text);
  }
  return 0;
}

int CScanCmdProviderParserHandler::OnData(const char* data, int length) {
  if (!path_.IsCurrent("CommandProvider")) return 0;
  CLSID clsid;
  // Parsing into a local keeps a malformed id from overwriting one already read.
  if (elements_.IsInside("CLSID") && ClsidOfDescriptionText(data, length, &clsid)) pending_.clsid = clsid;
  if (elements_.IsInside("Name")) pending_.name.assign(data, length);
  return 0;
}

// A provider counts with a name and a class id; the next one starts afresh.
void CScanCmdProviderParserHandler::FinishProvider() {
  if (!pending_.name.empty() && !(pending_.clsid == CLSID{})) providers_.push_back(std::move(pending_));
  pending_ = {};
  // Fresh counters keep an element left open in one provider from counting as open in the next.
  elements_ = CParserTagCounters(kProviderElements);
}

// ---- tool plug-ins ----

CToolPluginParserHandler::CToolPluginParserHandler(std::string element, Loader loader)
    : element_(std::move(element)),
      names_{"ID", element_.c_str(), "CLSID", nullptr},
      path_(names_),
      loader_(std::move(loader)) {}

int CToolPluginParserHandler::OnBeginPass(int) { return 0; }
int CToolPluginParserHandler::OnEndPass(int*) { return 0; }

int CToolPluginParserHandler::OnStartTag(const char* text) {
  path_.Enter(text);
  return 0;
}

int CToolPluginParserHandler::OnEndTag(const char* text) {
  path_.Leave(text);
  return 0;
}

int CToolPluginParserHandler::OnData(const char* data, int length) {
  CLSID clsid;
  // The loader runs during the parse, once for each valid chunk; repeated ids are not filtered
  // out.
  if (path_.IsCurrent("CLSID") && ClsidOfDescriptionText(data, length, &clsid)) loader_(clsid);
  return 0;
}

// ---- reading the files ----

bool ClsidOfDescriptionText(const char* data, int length, CLSID* clsid) {
  // The length is 32 hex digits, four hyphens and two braces. Blanks around the id make the chunk
  // longer and so reject it.
  if (length != kClsidTextLength) return false;
  const std::wstring wide = kp::Utf8ToWide(std::string_view(data, length));
  return SUCCEEDED(CLSIDFromString(wide.c_str(), clsid));
}

void ParseDescription(CParserCore* input, CParserHandler* handler, bool filtering, const std::string& language) {
  if (!filtering) {
    input->Parse(handler);
    return;
  }
  // The languages go to a separate handler, so the caller's handler gets its events from one Parse
  // call only and does not collect items twice. The input must therefore allow a second Parse. A
  // file that declares no language is parsed whole.
  CLanguageFliterParserHandler languages;
  input->Parse(&languages);
  if (languages.Languages().empty()) input->Parse(handler);
  else ParseInLanguage(input, handler, languages, language);
}

bool ParseDescriptionFile(const std::string& path, CParserHandler* handler, bool filtering,
                          const std::string& language, DescriptionOwner owner) {
  FILE* opened = OpenTrusted(path, owner);
  if (!opened) return false;
  CParserFile file(opened);
  ParseDescription(&file, handler, filtering, language);
  return true;
}

void ScanDescriptionFolder(const std::string& folder, CParserHandler* handler, bool filtering,
                           const std::string& language, DescriptionOwner owner) {
  for (const std::string& name : KbaKeptFileNames(folder, "*.idc")) {
    // The result is ignored, so a file that cannot be opened or is refused does not stop the scan.
    ParseDescriptionFile(folder + name, handler, filtering, language, owner);
  }
}

HRESULT KvdScanDescriptionFiles(CParserHandler* handler, int language_filtering) {
  char module_path[4096] = {};
  // The address of this function identifies the module that contains this code, which need not be
  // the main program.
  const HMODULE module = kp::ModuleOfAddress(reinterpret_cast<const void*>(&KvdScanDescriptionFiles));
  const DWORD length = GetModuleFileNameA(module, module_path, sizeof module_path);
  // A length equal to the buffer size means the path was cut off, so it counts as failure.
  if (length == 0 || length >= sizeof module_path) return E_FAIL;
  struct stat library {};
  if (stat(module_path, &library) != 0) return E_FAIL;
  std::string folder(module_path, length);
  // Keeps the final slash, to which file names are appended: "/opt/kba/lib.so" becomes
  // "/opt/kba/".
  folder.erase(folder.find_last_of('/') + 1);
  const char* language = language_filtering ? KvdGetResourceLngExt() : nullptr;
  // The owner of the library file stands for the installing user when descriptions are opened. A
  // null language becomes empty, which leads to each file's default. S_OK does not tell whether
  // any file was read.
  ScanDescriptionFolder(folder, handler, language_filtering != 0, language ? language : "", {library.st_uid});
  return S_OK;
}
