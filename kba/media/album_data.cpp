// SPDX-License-Identifier: GPL-3.0-or-later
// The album data file "_@KdaAlbumData.kda": a private profile in the folder, read and written
// through the narrow (UTF-8) profile functions.
#include "kba/media/album_data.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "kba/album.h"
#include "kba/media/util.h"
#include "platform/com/hresult.h"
#include "platform/win/buffer_copy.h"
#include "platform/win/file_ops.h"
#include "platform/win/profile.h"
#include "platform/win/text.h"

namespace kba::media {

// Keeps the album settings of a folder in a profile file that lies in the folder itself. The Set
// functions check that the folder may hold data, create the file when it is missing and then
// write; the Get functions that read it put a neutral or default result in the caller's output and
// open the file only when it exists. The exported functions do their reading and writing inside
// Guarded, so an exception there ends as FALSE. Text is wide in memory and UTF-8 in the file, and
// only KdaAlbumSetAttrW and KdaAlbumGetAttrW escape values.
std::wstring AlbumDataPath(std::wstring_view folder) {
  std::wstring path(folder);
  if (!path.empty() && !IsPathSeparator(path.back())) path.push_back(L'/');
  return path + kAlbumDataFileName;
}

// True when nothing follows the root part; an empty path is not a root.
bool IsRootPath(std::wstring_view path) { return !path.empty() && RootLength(path) == path.size(); }

// A profile holds one value per line, so a raw line break would end the value early, and the
// profile functions strip quotes that enclose a value. The backslash is escaped too, so that
// UnescapeAlbumValue can tell it from the start of an escape.
std::wstring EscapeAlbumValue(std::wstring_view value) {
  std::wstring text;
  for (const wchar_t c : value) {
    switch (c) {
      case L'\n': text += L"\\n"; break;
      case L'\r': text += L"\\r"; break;
      case L'"': text += L"\\\""; break;
      case L'\'': text += L"\\'"; break;
      case L'\\': text += L"\\\\"; break;
      default: text.push_back(c);
    }
  }
  return text;
}

// Works in one pass from left to right and consumes pairs, so C:\\new gives C:\new and no line
// break. An unknown pair keeps both characters: C:\temp stays as it is. A backslash at the very
// end is kept too.
std::wstring UnescapeAlbumValue(std::wstring_view text) {
  std::wstring value;
  for (size_t i = 0; i < text.size(); ++i) {
    const wchar_t next = i + 1 < text.size() ? text[i + 1] : L'\0';
    if (text[i] != L'\\' || next == L'\0') {
      value.push_back(text[i]);
      continue;
    }
    ++i;
    switch (next) {
      case L'n': value.push_back(L'\n'); break;
      case L'r': value.push_back(L'\r'); break;
      case L'"':
      case L'\'':
      case L'\\': value.push_back(next); break;
      default:
        value.push_back(L'\\');
        value.push_back(next);
    }
  }
  return value;
}

}  // namespace kba::media

namespace {

using kba::media::AlbumDataPath;
using kba::media::IsRootPath;

constexpr char kAttributes[] = "Attributes";
// Section, key and value of the attribute functions are cut to this many bytes.
constexpr size_t kAttributeTextBytes = 519;
// UTF-8 needs at most this many bytes for one wide character.
constexpr size_t kUtf8BytesPerCharacter = 4;

// UTF-8 text cut between characters to at most limit bytes.
std::string Narrow(const wchar_t* text, size_t limit = std::string::npos) {
  std::string narrow = kp::WideToUtf8(text);
  if (narrow.size() <= limit) return narrow;
  // The extra byte is for the terminator. The default limit has already returned above, so the
  // addition cannot wrap.
  std::string cut(limit + 1, '\0');
  cut.resize(kp::CopyTerminatedUtf8(narrow, cut.data(), cut.size()));
  return cut;
}

// The album data file of the folder in UTF-8.
std::string DataFile(const wchar_t* folder) { return kp::WideToUtf8(AlbumDataPath(folder)); }

bool DataFileExists(const wchar_t* folder) { return KdaUtilFileExistsW(AlbumDataPath(folder).c_str()); }

// Setters never give a root or a missing folder an album data file.
bool MayHoldData(const wchar_t* folder) { return folder && !IsRootPath(folder) && KdaUtilFolderExistsW(folder, FALSE); }

// Creates the empty file, hidden and system, when it is missing.
void EnsureDataFile(const wchar_t* folder) {
  const std::wstring path = AlbumDataPath(folder);
  // An existing file keeps its attributes; only a new one is hidden.
  if (KdaUtilFileExistsW(path.c_str())) return;
  // Append mode creates the file without emptying one that has appeared since the check. A failure
  // is not reported here; the profile write that follows has to show it.
  if (FILE* file = fopen(kp::WideToUtf8(path).c_str(), "a")) fclose(file);
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
}

// ---- The section "Attributes" ----

class AttributeWriter {
 public:
  explicit AttributeWriter(const wchar_t* folder) : file_(DataFile(folder)) {}

  void Text(const char* key, const char* value) {
    // The write stands before ok_, so every key is still tried after a failure, while one failure
    // keeps ok() false. A null value deletes the key.
    ok_ = WritePrivateProfileStringA(kAttributes, key, value, file_.c_str()) && ok_;
  }
  void Flag(const char* key, int32_t value) { Text(key, value ? "1" : "0"); }
  // The bits are written as a signed decimal: 0xFFFFFFFF becomes -1.
  void Number(const char* key, uint32_t bits) { Text(key, std::to_string(static_cast<int32_t>(bits)).c_str()); }
  bool ok() const { return ok_; }

 private:
  std::string file_;
  bool ok_ = true;
};

std::optional<std::string> NamespaceText(const GUID& id) {
  // An all-zero identifier stands for none; the caller then passes null, which deletes the key.
  if (id == GUID{}) return std::nullopt;
  // The text form takes 38 characters and a terminator, so 40 is enough.
  wchar_t text[40];
  StringFromGUID2(id, text, 40);
  return Narrow(text);
}

void WriteAttributes(AttributeWriter& writer, const tagKdaAlbumAttr& attr) {
  // Only fields whose bit is set are written; the other keys keep their values in the file.
  const uint32_t mask = attr.mask;
  if (mask & KDA_ALBUM_SEARCH_RESULT_MODE) writer.Flag("SearchResultMode", attr.searchResultMode);
  if (mask & KDA_ALBUM_NAMESPACE_EXTENSION) {
    const auto text = NamespaceText(attr.namespaceExtension);
    writer.Text("NamespaceExtension", text ? text->c_str() : nullptr);
  }
  if (mask & KDA_ALBUM_CONNECTION_STRING) {
    // A null pointer deletes the key, whereas an empty string stores an empty value.
    const std::string text = attr.connectionString ? Narrow(attr.connectionString, kAttributeTextBytes) : std::string();
    writer.Text("ConnectionString", attr.connectionString ? text.c_str() : nullptr);
  }
  if (mask & KDA_ALBUM_CD_BURN) writer.Flag("CDBurnAlbum", attr.cdBurnAlbum);
  if (mask & KDA_ALBUM_CD_BURN_SIZE) {
    // Crosswise: "Low" holds the upper half and "High" the lower half.
    writer.Number("CDBurnSizeLow", static_cast<uint32_t>(attr.cdBurnSize >> 32));
    writer.Number("CDBurnSizeHigh", static_cast<uint32_t>(attr.cdBurnSize));
  }
  if (mask & KDA_ALBUM_HTML_SITE) writer.Flag("HtmlSiteAlbum", attr.htmlSiteAlbum);
  if (mask & KDA_ALBUM_FORCE_HIDE) writer.Flag("ForceHide", attr.forceHide);
  if (mask & KDA_ALBUM_VIRTUAL_SEARCH_RESULT) writer.Flag("VirtualSearchResult", attr.virtualSearchResult);
  if (mask & KDA_ALBUM_RESCAN_DISABLED) writer.Flag("DisabledRescan", attr.rescanDisabled);
  if (mask & KDA_ALBUM_SEARCH_RESULT_FOLDER) writer.Flag("ThisIsSearchResultFolder", attr.searchResultFolder);
}

// The counterpart of AttributeWriter. It keeps only the file's name and asks the profile anew for
// each key, so it holds nothing open.
class AttributeReader {
 public:
  explicit AttributeReader(const wchar_t* folder) : file_(DataFile(folder)) {}

  int32_t Int(const char* key) const {
    // A missing key reads as 0, the same as a flag that was stored as off.
    return static_cast<int32_t>(GetPrivateProfileIntA(kAttributes, key, 0, file_.c_str()));
  }
  // The value as wide text cut to capacity units (terminator included).
  std::wstring Text(const char* key, size_t capacity) const {
    // This bounds bytes, not characters: a capacity of 40 gives 160 bytes, so plain ASCII text of
    // up to 159 characters can pass. Callers with a fixed buffer cut the result again.
    std::string buffer(capacity * kUtf8BytesPerCharacter, '\0');
    const DWORD length = GetPrivateProfileStringA(kAttributes, key, "", buffer.data(),
                                                  static_cast<DWORD>(buffer.size()), file_.c_str());
    buffer.resize(length);
    return kp::Utf8ToWide(buffer);
  }

 private:
  std::string file_;
};

GUID ParseNamespace(const std::wstring& text) {
  GUID id{};
  // Missing or malformed text gives the all-zero identifier, which NamespaceText treats as none. A
  // fresh value is returned so that nothing partly parsed gets out.
  if (FAILED(CLSIDFromString(text.c_str(), &id))) return GUID{};
  return id;
}

void ReadAttributes(const AttributeReader& reader, tagKdaAlbumAttr& attr) {
  const uint32_t mask = attr.mask;
  if (mask & KDA_ALBUM_SEARCH_RESULT_MODE) attr.searchResultMode = reader.Int("SearchResultMode");
  if (mask & KDA_ALBUM_NAMESPACE_EXTENSION) attr.namespaceExtension = ParseNamespace(reader.Text("NamespaceExtension", 40));
  if ((mask & KDA_ALBUM_CONNECTION_STRING) && attr.connectionString) {
    // The size is given in bytes: with a four-byte wchar_t, 64 bytes hold 16 characters. A size
    // too small for one character leaves the buffer untouched.
    const size_t capacity = attr.connectionStringSize / sizeof(wchar_t);
    if (capacity > 0) kp::CopyTerminated(reader.Text("ConnectionString", capacity), attr.connectionString, capacity);
  }
  if (mask & KDA_ALBUM_CD_BURN) attr.cdBurnAlbum = reader.Int("CDBurnAlbum");
  if (mask & KDA_ALBUM_CD_BURN_SIZE) {
    // The names are crossed as in WriteAttributes. Each half becomes unsigned before it is
    // widened, or a negative lower half would fill the upper bits with ones. For 0x180000000 the
    // file holds 1 and -2147483648, which join to the same value again.
    const uint64_t upper = static_cast<uint32_t>(reader.Int("CDBurnSizeLow"));
    const uint64_t lower = static_cast<uint32_t>(reader.Int("CDBurnSizeHigh"));
    attr.cdBurnSize = (upper << 32) | lower;
  }
  if (mask & KDA_ALBUM_HTML_SITE) attr.htmlSiteAlbum = reader.Int("HtmlSiteAlbum");
  if (mask & KDA_ALBUM_FORCE_HIDE) attr.forceHide = reader.Int("ForceHide");
  if (mask & KDA_ALBUM_VIRTUAL_SEARCH_RESULT) attr.virtualSearchResult = reader.Int("VirtualSearchResult");
  if (mask & KDA_ALBUM_RESCAN_DISABLED) attr.rescanDisabled = reader.Int("DisabledRescan");
  if (mask & KDA_ALBUM_SEARCH_RESULT_FOLDER) attr.searchResultFolder = reader.Int("ThisIsSearchResultFolder");
}

// Runs whatever the mask says, before the file is looked for. The mask and the description of the
// connection string buffer are the caller's input and stay.
void ClearReadAttributes(tagKdaAlbumAttr& attr) {
  attr.searchResultMode = 0;
  attr.namespaceExtension = GUID{};
  attr.cdBurnAlbum = 0;
  attr.cdBurnSize = 0;
  attr.htmlSiteAlbum = 0;
  attr.forceHide = 0;
}

bool HasReadOnlyMark(const wchar_t* folder) {
  const DWORD attributes = GetFileAttributesW(folder);
  // The failure value has every bit set, so without the first test a missing folder would count as
  // marked.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
}

void EmptyOut(wchar_t* out, int length) {
  if (out && length > 0) out[0] = L'\0';
}

// Turns the body's answer into a BOOL and stops exceptions, such as a failed allocation, from
// reaching callers of the exported functions.
template <typename Body>
BOOL Guarded(Body body) {
  try {
    return body() ? TRUE : FALSE;
  } catch (...) {
    return FALSE;
  }
}

}  // namespace

BOOL KdaAlbumGetIniNameW(const wchar_t* folder, wchar_t* out, int length) {
  EmptyOut(out, length);
  if (!folder || !out || length <= 0) return FALSE;
  return Guarded([&] {
    kp::CopyTerminated(AlbumDataPath(folder), out, static_cast<size_t>(length));
    return true;
  });
}

BOOL KdaAlbumSetAlbumAttrW(const wchar_t* folder, const tagKdaAlbumAttr* attr) {
  // This setter also requires the folder's read-only attribute, which Windows uses to mark
  // customized folders; the other setters do not ask for it.
  if (!attr || !MayHoldData(folder) || !HasReadOnlyMark(folder)) return FALSE;
  return Guarded([&] {
    EnsureDataFile(folder);
    AttributeWriter writer(folder);
    WriteAttributes(writer, *attr);
    return writer.ok();
  });
}

BOOL KdaAlbumGetAlbumAttrW(const wchar_t* folder, tagKdaAlbumAttr* attr) {
  if (!folder || !attr) return FALSE;
  ClearReadAttributes(*attr);
  return Guarded([&] {
    // A folder without the data file is no failure: the cleared fields are the answer and the
    // result is TRUE.
    if (DataFileExists(folder)) ReadAttributes(AttributeReader(folder), *attr);
    return true;
  });
}

BOOL KdaAlbumSetFolderPreviewW(const wchar_t* folder, const wchar_t* picture) {
  if (!MayHoldData(folder)) return FALSE;
  return Guarded([&] {
    EnsureDataFile(folder);
    AttributeWriter writer(folder);
    const std::string name = picture ? Narrow(picture, kAttributeTextBytes) : std::string();
    // A null picture removes the entry. The name is stored without escapes, and the getter below
    // reads it the same way.
    writer.Text("FolderPreview", picture ? name.c_str() : nullptr);
    return writer.ok();
  });
}

BOOL KdaAlbumGetFolderPreviewW(const wchar_t* folder, wchar_t* out, int length) {
  EmptyOut(out, length);
  if (!folder || !out || length <= 0) return FALSE;
  return Guarded([&] {
    if (!DataFileExists(folder)) return false;
    const std::wstring name = AttributeReader(folder).Text("FolderPreview", static_cast<size_t>(length));
    kp::CopyTerminated(name, out, static_cast<size_t>(length));
    // An absent or empty name gives FALSE, so TRUE means that a picture name was found.
    return !name.empty();
  });
}

BOOL KdaAlbumSetAttrW(const wchar_t* folder, const wchar_t* section, const wchar_t* key, const wchar_t* value) {
  if (!section || !key || !MayHoldData(folder)) return FALSE;
  return Guarded([&] {
    EnsureDataFile(folder);
    // Only the value is escaped; section and key are stored as given. A null value deletes the key
    // through the null passed below.
    const std::string text = value ? kp::WideToUtf8(kba::media::EscapeAlbumValue(value)) : std::string();
    return WritePrivateProfileStringA(Narrow(section).c_str(), Narrow(key).c_str(), value ? text.c_str() : nullptr,
                                      DataFile(folder).c_str()) != FALSE;
  });
}

BOOL KdaAlbumGetAttrW(const wchar_t* folder, const wchar_t* section, const wchar_t* key, const wchar_t* defaultValue,
                      wchar_t* out, int length) {
  // The default is in place before anything can fail, so the caller has usable text even when the
  // result is FALSE.
  if (out && length > 0) kp::CopyTerminated(defaultValue ? defaultValue : L"", out, static_cast<size_t>(length));
  if (!folder || !section || !key || !out || length <= 0) return FALSE;
  return Guarded([&] {
    if (!DataFileExists(folder)) return false;
    // Escaped UTF-8 can take four bytes for each character of the result.
    std::string buffer(static_cast<size_t>(length) * kUtf8BytesPerCharacter, '\0');
    // The default goes to the profile function as well, so a missing key in an existing file
    // yields a non-empty default with TRUE.
    const DWORD read = GetPrivateProfileStringA(Narrow(section).c_str(), Narrow(key).c_str(),
                                                defaultValue ? Narrow(defaultValue).c_str() : "", buffer.data(),
                                                static_cast<DWORD>(buffer.size()), DataFile(folder).c_str());
    // Nothing was read: the stored value is empty, or the key is missing and there is no default.
    // The text copied at the start stays.
    if (read == 0) return false;
    buffer.resize(read);
    kp::CopyTerminated(kba::media::UnescapeAlbumValue(kp::Utf8ToWide(buffer)), out, static_cast<size_t>(length));
    return true;
  });
}

BOOL KdaAlbumDeleteSectionW(const wchar_t* folder, const wchar_t* section) {
  if (!folder || !section) return FALSE;
  return Guarded([&] {
    // Without this check, deleting from a folder that has no data file could create one.
    if (!DataFileExists(folder)) return false;
    // A null key removes the whole section with all its keys.
    return WritePrivateProfileStringA(Narrow(section).c_str(), nullptr, nullptr, DataFile(folder).c_str()) != FALSE;
  });
}

BOOL KdaAlbumCopySectionW(const wchar_t* sourceFolder, const wchar_t* targetFolder, const wchar_t* section) {
  constexpr DWORD kSectionCapacity = 4194304;
  if (!sourceFolder || !targetFolder || !section) return FALSE;
  return Guarded([&] {
    if (!DataFileExists(sourceFolder)) return false;
    const std::string name = Narrow(section);
    // The buffer is 4 MiB, too large for the stack, so it lives on the heap.
    std::vector<char> list(kSectionCapacity);
    // A missing or empty section ends here, before the target's section is touched.
    if (GetPrivateProfileSectionA(name.c_str(), list.data(), kSectionCapacity, DataFile(sourceFolder).c_str()) == 0) {
      return false;
    }
    // The list is a run of terminated key=value strings, and writing it replaces the target's
    // section: keys that only the target had are gone. Values are copied in stored form, so their
    // escapes stay intact.
    return WritePrivateProfileSectionA(name.c_str(), list.data(), DataFile(targetFolder).c_str()) != FALSE;
  });
}
