// SPDX-License-Identifier: GPL-3.0-or-later
// The page engine's tool descriptions: the ".idc" files beside the support library declare its
// command providers, its tools menu and its tool plug-ins. The handlers here collect each kind
// from the tag parser's events; the scan reads the files of a folder, choosing for each file the
// part written for the user-interface language.
#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kba/runtime/xml/tag_parser.h"
#include "platform/com/guid.h"

// Collects a file's declared languages ("ID" > "LanguageList" > "Language") and its default.
class CLanguageFliterParserHandler final : public CParserHandler {
 public:
  CLanguageFliterParserHandler();

  int OnStartTag(const char* text) override;
  int OnEndTag(const char* text) override;
  int OnData(const char* data, int length) override;
  int OnBeginPass(int size) override;
  int OnEndPass(int* again) override;

  const std::vector<std::string>& Languages() const { return languages_; }
  const std::string& DefaultLanguage() const { return default_; }

 private:
  CParserTagPath path_;
  CParserTagCounters elements_;
  std::vector<std::string> languages_;
  std::string default_;
};

// The declared language chosen for a resource module's language extension (with its dot, empty
// for none): the equal one (ignoring case), else the one equal to the default, else the first.
// Empty when nothing is declared.
std::string ChooseDescriptionLanguage(const std::vector<std::string>& languages, const std::string& default_language,
                                      const std::string& extension);

// One entry of the tools menu; a submenu has children.
struct KvdMenuItem {
  KvdMenuItem() = default;
  KvdMenuItem(const KvdMenuItem&) = delete;
  KvdMenuItem& operator=(const KvdMenuItem&) = delete;
  ~KvdMenuItem();

  std::string name;
  std::string hint;
  std::string command_enabler;
  std::string command;
  std::vector<std::unique_ptr<KvdMenuItem>> children;
  KvdMenuItem* parent = nullptr;
};

// The texts of one open "MenuItem": the first chunk of each of its elements.
class CScanMenuItemParserHandler {
 public:
  CScanMenuItemParserHandler();

  void OnStartTag(const char* text) { elements_.Enter(text); }
  void OnEndTag(const char* text) { elements_.Leave(text); }
  void OnData(const char* data, int length);
  // Moves the texts into the item.
  void CopyTo(KvdMenuItem* item);

 private:
  CParserTagCounters elements_;
  std::string name_;
  std::string hint_;
  std::string command_;
  std::string command_enabler_;
};

// Builds the tree of menu items under "ID" > "ToolMenu"; items without a name are dropped with
// their sub-items. Items still open when their menu or the file ends are finished there.
class CScanMenuParserHandler final : public CParserHandler {
 public:
  CScanMenuParserHandler();

  int OnStartTag(const char* text) override;
  int OnEndTag(const char* text) override;
  int OnData(const char* data, int length) override;
  int OnBeginPass(int size) override;
  int OnEndPass(int* again) override;

  // The top-level items of every file parsed so far, in file order.
  const std::vector<std::unique_ptr<KvdMenuItem>>& Items() const { return items_; }
  std::vector<std::unique_ptr<KvdMenuItem>> TakeItems() { return std::move(items_); }

 private:
  void FinishItem();
  std::vector<std::unique_ptr<KvdMenuItem>>& OpenList() { return open_ ? open_->children : items_; }

  CParserTagPath path_;
  std::vector<std::unique_ptr<KvdMenuItem>> items_;
  KvdMenuItem* open_ = nullptr;
  // One item handler per open item, the innermost last.
  std::vector<CScanMenuItemParserHandler> handlers_;
};

struct KvdCommandProvider {
  std::string name;
  CLSID clsid{};
};

// Collects the named providers with a class id under "ID" > "CommandProviderList" > "CommandProvider".
class CScanCmdProviderParserHandler final : public CParserHandler {
 public:
  CScanCmdProviderParserHandler();

  int OnStartTag(const char* text) override;
  int OnEndTag(const char* text) override;
  int OnData(const char* data, int length) override;
  int OnBeginPass(int size) override;
  int OnEndPass(int* again) override;

  const std::vector<KvdCommandProvider>& Providers() const { return providers_; }

 private:
  void FinishProvider();

  CParserTagPath path_;
  CParserTagCounters elements_;
  KvdCommandProvider pending_;
  std::vector<KvdCommandProvider> providers_;
};

// Hands each class id under "ID" > (element) > "CLSID" to a loader as soon as it is read.
class CToolPluginParserHandler final : public CParserHandler {
 public:
  using Loader = std::function<void(const CLSID&)>;
  CToolPluginParserHandler(std::string element, Loader loader);

  int OnStartTag(const char* text) override;
  int OnEndTag(const char* text) override;
  int OnData(const char* data, int length) override;
  int OnBeginPass(int size) override;
  int OnEndPass(int* again) override;

 private:
  std::string element_;
  const char* names_[4];
  CParserTagPath path_;
  Loader loader_;
};

// A class id from a chunk of exactly 38 characters in registry form.
bool ClsidOfDescriptionText(const char* data, int length, CLSID* clsid);

// Who may own the description files read: root or the installing user, with nobody else
// allowed to write them.
struct DescriptionOwner {
  uid_t installer;
};

// Parses a description from the input with the handler, through the language filter for
// `language` (a resource module's extension with its dot) when `filtering`.
void ParseDescription(CParserCore* input, CParserHandler* handler, bool filtering, const std::string& language);

// Parses one description file as ParseDescription does. False when the file was not
// read: missing, not a regular file, or owned or writable by someone else than the owner allows.
bool ParseDescriptionFile(const std::string& path, CParserHandler* handler, bool filtering,
                          const std::string& language, DescriptionOwner owner);

// Parses every ".idc" file of the folder (which ends in '/') in the order the listing gives.
void ScanDescriptionFolder(const std::string& folder, CParserHandler* handler, bool filtering,
                           const std::string& language, DescriptionOwner owner);

// The scan of the support library's own folder, filtered by the loaded language module's
// extension; E_FAIL when the library's file name cannot be obtained.
HRESULT KvdScanDescriptionFiles(CParserHandler* handler, int language_filtering);
