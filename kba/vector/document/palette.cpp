// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/document/palette.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>
#include <map>
#include <string>

#include "kba/code_pages.h"
#include "kba/engine_services.h"
#include "kba/vector/document/document_data.h"
#include "kba/vector/document/document_object.h"
#include "kba/vector/engine/engine_state.h"
#include "platform/win/profile.h"
#include "platform/win/text.h"

namespace {

// Keeps an ordered list of colours and moves it to and from files. Loading chooses by the bytes: a
// file that starts with the header goes through the profile functions, directly when it is UTF-8
// and otherwise by way of a converted temporary copy, and other content is read as raw values.
// Methods lock the list while they walk or change it. Single insertions and deletions build the
// position index again at once, whereas a load switches it off and builds it once at the end.
constexpr char kHeader[] = "[Palette]";
// The terminating zero is left out, which makes 9 characters to compare.
constexpr size_t kHeaderLength = sizeof kHeader - 1;
constexpr uint32_t kDefaultNameText = 2195;
constexpr char kDefaultColour[] = "R: 0,G: 0,B: 0,Black";
constexpr DWORD kNameRoom = 50;
constexpr DWORD kTextRoom = 256;
// A file may claim any number of entries; a palette holds at most this many.
constexpr long kMostEntries = 65536;

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The values of a section's keys by their trimmed names, read in one pass through the profile
// helper's section reading (a file may claim many entries) and taken as the key reading takes
// them: the first line of a key wins, its value trimmed and freed of one pair of quotes.
std::map<std::string, std::string> ValuesOf(const char* section, const char* path, size_t file_size) {
  // The section cannot be longer than its file; the two extra bytes leave room for the closing
  // zeros.
  std::string lines(file_size + 2, '\0');
  const DWORD length = GetPrivateProfileSectionA(section, lines.data(), static_cast<DWORD>(lines.size()), path);
  std::map<std::string, std::string> values;
  // The lines stand one behind another, each closed by a zero, so every round cuts one line and
  // steps over its zero.
  for (size_t at = 0; at < length;) {
    const size_t end = lines.find('\0', at);
    const std::string line = lines.substr(at, end - at);
    at = end + 1;
    if (line.empty() || line.front() == ';') continue;
    const size_t equals = line.find('=');
    std::string value = equals == std::string::npos ? std::string() : Trim(line.substr(equals + 1));
    // The length test keeps a value that is a single quote character from matching itself as both
    // ends.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    // For a line without an equals sign `equals` is npos, so the whole line becomes the key, with
    // an empty value.
    values.emplace(Trim(line.substr(0, equals)), value);
  }
  return values;
}


// An entry's key: "0" for the first, the others right-aligned in seven characters.
std::string EntryKey(long index) {
  // Precision 0 prints no digit for the number 0, so the first key would come out as blanks. Index
  // 12 becomes five blanks and "12".
  if (index == 0) return "0";
  char key[16];
  std::snprintf(key, sizeof key, "%7.0ld", index);
  return key;
}

std::string ReadBytes(const char* path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool IsUtf8(const std::string& bytes) {
  // Empty text is answered separately because the conversion returns 0 for it, the same as for a
  // failure.
  return bytes.empty() || MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()),
                                              nullptr, 0) > 0;
}

// The text in UTF-8 from the engine's ANSI code page.
std::string AnsiToUtf8(const std::string& bytes) {
  const UINT code_page = KvdGetUserDefaultACP();
  const int size = static_cast<int>(bytes.size());
  // Each conversion runs twice, first to measure and then to fill. The sizes are passed
  // explicitly, so no terminating zero is counted or stored.
  const int wide_length = MultiByteToWideChar(code_page, 0, bytes.data(), size, nullptr, 0);
  if (wide_length <= 0) return {};
  std::wstring wide(static_cast<size_t>(wide_length), L'\0');
  MultiByteToWideChar(code_page, 0, bytes.data(), size, wide.data(), wide_length);
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_length, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<size_t>(std::max(length, 0)), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_length, text.data(), length, nullptr, nullptr);
  return text;
}

// A profile file in UTF-8 beside the temporary folder, removed with its holder.
class Utf8Copy {
 public:
  explicit Utf8Copy(const std::string& text) {
    const char* folder = std::getenv("TMPDIR");
    path_ = std::string(folder && *folder ? folder : "/tmp") + "/kelvo-palette-XXXXXX";
    // mkstemp writes the chosen name over the X characters in place, so path_ holds the real file
    // name afterwards.
    const int descriptor = mkstemp(path_.data());
    if (descriptor < 0) {
      path_.clear();
      return;
    }
    // A short write counts as a failure: the file is removed and Path answers null, so a cut
    // palette is never loaded.
    const bool written = write(descriptor, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(descriptor);
    if (!written) Drop();
  }
  ~Utf8Copy() { Drop(); }
  Utf8Copy(const Utf8Copy&) = delete;
  Utf8Copy& operator=(const Utf8Copy&) = delete;
  const char* Path() const { return path_.empty() ? nullptr : path_.c_str(); }

 private:
  // Clearing the path lets the destructor call this again after a failed write without unlinking
  // twice.
  void Drop() {
    if (!path_.empty()) unlink(path_.c_str());
    path_.clear();
  }
  std::string path_;
};

// The file's name without folder and extension.
CKString BaseName(const char* path) {
  // The folder goes first, so a dot in a folder name is not taken for the extension: "/a.b/red.x"
  // gives "red".
  std::string name(path);
  const size_t slash = name.find_last_of('/');
  if (slash != std::string::npos) name.erase(0, slash + 1);
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos) name.erase(dot);
  return CKString(name.c_str());
}

CKWDoc* CurrentDocument() {
  IUnknown* host = nullptr;
  if (KvdGetHostUnknown(&host) != S_OK || !host) return nullptr;
  CKWDoc* data = KvdGetKWDocFromIUnknownNR(host);
  host->Release();  // the engine keeps the active document alive
  return data;
}

}  // namespace

// The list's first reference belongs to the palette and is given back in the destructor.
CKWPalette::CKWPalette() : name_("noname"), colors_(new CStdServer) {
  ListLock lock(colors_, true);
  colors_->EnableFastIndex(1);
}

CKWPalette::~CKWPalette() {
  // Without its index the list lets its nodes go in one pass.
  colors_->EnableFastIndex(0);
  colors_->Release();
}

void CKWPalette::Create(const CKString& name, BYTE type, int editable) {
  name_ = name;
  type_ = type;
  editable_ = editable;
}

BOOL CKWPalette::SetName(const CKString& name) {
  if (!editable_) return FALSE;
  name_ = name;
  return TRUE;
}

const char* CKWPalette::GetTypeString() const { return GetColorTypeString(type_); }
BYTE CKWPalette::GetTypeFromString(const CKString& text) { return GetColorTypeFromString(text); }

long CKWPalette::GetCount() const {
  ListLock lock(colors_, false);
  return static_cast<long>(colors_->GetCount());
}

// The lock covers only the lookup. The entry is not counted for the caller, who must not release
// it.
CColor* CKWPalette::GetColor(long index) const {
  if (index < 0) return nullptr;
  ListLock lock(colors_, false);
  CStdNode* node = colors_->GetNode(static_cast<uint32_t>(index));
  return node ? static_cast<CColor*>(node->Data()) : nullptr;
}

BOOL CKWPalette::SetColor(long index, const CColor* color) {
  if (!editable_ || !color) return FALSE;
  ListLock lock(colors_, true);
  CStdNode* node = index < 0 ? nullptr : colors_->GetNode(static_cast<uint32_t>(index));
  if (!node) return FALSE;
  auto* entry = static_cast<CColor*>(node->Data());
  *entry = *color;
  // The assignment may bring in another colour model, so the palette's own type is set again.
  entry->SetType(type_);
  return TRUE;
}

BOOL CKWPalette::AddColor(const CColor* color) {
  if (!editable_ || !color) return FALSE;
  auto* copy = new (std::nothrow) CColor(*color);
  if (!copy) return FALSE;
  copy->SetType(type_);
  auto* node = new (std::nothrow) CStdNode(copy);
  if (!node) {
    // Until a node exists the copy belongs to this method, so it has to be released here.
    copy->Release();
    return FALSE;
  }
  ListLock lock(colors_, true);
  colors_->Attach(node, colors_->GetLast());
  colors_->CreateFastIndex();
  return TRUE;
}

BOOL CKWPalette::InsertColor(long index, CColor* color) {
  if (!color) return FALSE;
  if (!editable_) {
    color->Release();
    return FALSE;
  }
  color->SetType(type_);
  auto* node = new (std::nothrow) CStdNode(color);
  if (!node) {
    color->Release();
    return FALSE;
  }
  ListLock lock(colors_, true);
  const uint32_t count = colors_->GetCount();
  CStdNode* after = colors_->GetLast();
  // Attach puts the node behind a given one, so the entry before the index is looked up. Index 1
  // in A, B, C gives A, new, B, C.
  if (index >= 0 && static_cast<uint32_t>(index) < count) after = colors_->GetPrev(colors_->GetNode(static_cast<uint32_t>(index)));
  colors_->Attach(node, after);
  colors_->CreateFastIndex();
  return TRUE;
}

BOOL CKWPalette::DeleteColor(long index) {
  if (!editable_ || index < 0) return FALSE;
  ListLock lock(colors_, true);
  CStdNode* node = colors_->Detach(colors_->GetNode(static_cast<uint32_t>(index)));
  if (!node) return FALSE;
  node->Release();
  // Later entries have moved down: deleting index 1 from A, B, C leaves C at 1, so the position
  // index is built again.
  colors_->CreateFastIndex();
  return TRUE;
}

// Only marks the entry. It stays in the list, so the indices held by drawing objects remain valid,
// and the editable flag is not consulted.
void CKWPalette::SetColorToDelete(long index) {
  if (CColor* entry = GetColor(index)) entry->SetType(kColorDeleted);
}

void CKWPalette::SetColorsToDeleted() {
  ListLock lock(colors_, false);
  for (CStdNode* at = colors_->GetFirst(); at; at = colors_->GetNext(at)) {
    static_cast<CColor*>(at->Data())->SetType(kColorDeleted);
  }
}

BOOL CKWPalette::SaveToFile(const CKString& path) const {
  // Profile writes merge into an existing file, so without this, colour keys or sections of an
  // older palette could survive.
  std::remove(path);
  char items[16];
  std::snprintf(items, sizeof items, "%7.0ld", GetCount());
  // The chain stops at the first failed write, and the colour section is then not written either.
  BOOL written = WritePrivateProfileStringA("Palette", "Name", name_, path) &&
                 WritePrivateProfileStringA("Palette", "Type", GetTypeString(), path) &&
                 WritePrivateProfileStringA("Palette", "Items", items, path);
  // The colour keys go out as one section, in index order: one writing of the file.
  std::string section;
  {
    ListLock lock(colors_, false);
    long index = 0;
    for (CStdNode* at = colors_->GetFirst(); at; at = colors_->GetNext(at), ++index) {
      section += EntryKey(index) + "=" + std::string(static_cast<const CColor*>(at->Data())->GetColorString());
      // The zero is appended as a character because it separates the entries inside the string.
      // The one added after the loop closes the whole block.
      section += '\0';
    }
  }
  section += '\0';
  return written && WritePrivateProfileSectionA("Colors", section.c_str(), path);
}

void CKWPalette::LoadFromFile(const CKString& path) {
  ListLock lock(colors_, true);
  // The position index is built once, after the entries are in.
  colors_->EnableFastIndex(0);
  // LoadEntries and its helpers return early in several places; keeping them in a separate call
  // ensures that the index is switched on again afterwards.
  LoadEntries(path);
  colors_->EnableFastIndex(1);
}

void CKWPalette::LoadEntries(const char* path) {
  const std::string bytes = ReadBytes(path);
  // The header must stand at the very first byte. A shorter file, or one with a blank line before
  // it, is taken as raw colours.
  if (bytes.compare(0, kHeaderLength, kHeader) != 0) {
    LoadRaw(path);
    return;
  }
  if (IsUtf8(bytes)) {
    LoadProfile(path, bytes.size());
    return;
  }
  // Written on a system whose text is in the ANSI code page: read a UTF-8 copy.
  const std::string text = AnsiToUtf8(bytes);
  // The copy must outlive LoadProfile, since its destructor removes the file. If it could not be
  // made, the palette stays as it was.
  const Utf8Copy copy(text);
  if (copy.Path()) LoadProfile(copy.Path(), text.size());
}

void CKWPalette::LoadProfile(const char* path, size_t file_size) {
  char* default_name = KvdLoadString(g_kvd_engine.resource_module, kDefaultNameText);
  char name[kNameRoom];
  // The default name is freed only after this call, which may still copy from it. The name is cut
  // to 49 bytes and its zero.
  GetPrivateProfileStringA("Palette", "Name", default_name ? default_name : "", name, sizeof name, path);
  KvdFreeLoadedString(default_name);
  char type[kTextRoom];
  GetPrivateProfileStringA("Palette", "Type", "RGB", type, sizeof type, path);
  // Must come before the entries, which are built with type_. Loading also renames the palette and
  // makes it editable.
  Create(CKString(name), GetColorTypeFromString(CKString(type)), 1);
  // The cast gives a negative count its sign back, so the loop adds nothing; a count of 100000 is
  // cut to 65536.
  const long items = std::min<long>(static_cast<int>(GetPrivateProfileIntA("Palette", "Items", 0, path)), kMostEntries);
  const std::map<std::string, std::string> colours = ValuesOf("Colors", path, file_size);
  for (long i = 0; i < items; ++i) {
    // The map holds trimmed names, so the padded key is trimmed as well. A missing key still
    // yields an entry, the default black, which keeps the later colours at their indices.
    const auto found = colours.find(Trim(EntryKey(i)));
    // Texts are cut to the room the key reading gives them.
    const std::string text = found == colours.end() ? kDefaultColour : found->second.substr(0, kTextRoom - 1);
    auto* entry = new (std::nothrow) CColor(CKString(text.c_str()), type_);
    auto* node = entry ? new (std::nothrow) CStdNode(entry) : nullptr;
    if (!node) {
      // When memory runs out the load ends quietly, and the entries attached so far remain.
      if (entry) entry->Release();
      return;
    }
    colors_->Attach(node, colors_->GetLast());
  }
}

void CKWPalette::LoadRaw(const char* path) {
  Create(BaseName(path), kColorRGB, 1);
  std::ifstream file(path, std::ios::binary);
  unsigned char value[4];
  // An incomplete value at the end is dropped: a file of 10 bytes gives two entries.
  while (file.read(reinterpret_cast<char*>(value), sizeof value)) {
    auto* entry = new (std::nothrow) CColor;
    auto* node = entry ? new (std::nothrow) CStdNode(entry) : nullptr;
    if (!node) {
      if (entry) entry->Release();
      return;
    }
    // The lowest byte comes first: 255, 128, 0, 0 gives 0x000080FF. The cast keeps a fourth byte
    // of 128 or more from being shifted into the sign bit of an int.
    entry->SetRGB(value[0] | (value[1] << 8) | (value[2] << 16) | (static_cast<DWORD>(value[3]) << 24));
    colors_->Attach(node, colors_->GetLast());
  }
}

int CKWPalette::GetPaletteNumber() const {
  CKWDoc* document = CurrentDocument();
  if (!document) return -1;
  CStdServer* list = document->GetPaletteServer();
  ListLock lock(list, false);
  const uint32_t index = list->GetAbsIndex(list->FindNode(const_cast<CKWPalette*>(this)));
  // The list's index of 0xFFFFFFFF is turned into -1, the same answer as without a document.
  return index == 0xFFFFFFFFu ? -1 : static_cast<int>(index);
}

CKWPalette* GetSelectedPalette() {
  CKWDoc* document = CurrentDocument();
  return document ? document->GetPalette(document->GetActivePalette()) : nullptr;
}

// The list is handed out unlocked, so a caller that walks it takes its own ListLock, as
// GetPaletteNumber does.
CStdServer* GetPaletteServer() {
  CKWDoc* document = CurrentDocument();
  return document ? document->GetPaletteServer() : nullptr;
}
