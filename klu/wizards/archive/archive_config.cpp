// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/archive/archive_config.h"

#include <cstdlib>
#include <cwctype>
#include <fstream>
#include <iterator>
#include <string_view>

#include "kba/kim_info.h"
#include "klu/utils/markup.h"
#include "klu/utils/path_helpers.h"
#include "platform/shell/special_folders.h"
#include "platform/win/text.h"

namespace {

// Builds the archive settings from built-in defaults and the first kua_config.xml that can be
// opened. LoadArchiveConfig finds the file, decodes its bytes, parses them into the caller's
// config and the shared parameter table, and then ties table rows to custom metadata fields. An
// element missing from the file leaves the values already held, so the defaults apply only to a
// freshly constructed config. The parameter table is one static object, and what a load changes in
// it stays for the next.
constexpr wchar_t kConfigName[] = L"kua_config.xml";
constexpr wchar_t kNoSection[] = L"<žádné>";

// The archive root the built-in templates start at: "Archiv" in the home folder.
std::wstring DefaultArchiveRoot() {
  // Without HOME the root becomes /Archiv/ at the top of the file system.
  const char* home = std::getenv("HOME");
  return kp::Utf8ToWide(home != nullptr ? home : "") + L"/Archiv/";
}

std::wstring DefaultFolderTemplate(const wchar_t* kind) {
  return DefaultArchiveRoot() + L"{USRF#'kua:Department'}/{USRF#'kua:Section'}/" + kind + L"/{TC#FD:'yyyy'}";
}

constexpr wchar_t kDefaultFileTemplate[] = L"{TC#FD:'yyMMdd'}-{USRF#'kua:login'}-{USRF#'kua:DocumentID'}-";
constexpr wchar_t kDefaultNoResizeMessage[] =
    L"Fotografie budou odeslány do úložiště bez zmenšení velikosti a objemu dat. Přejete si pokračovat?";

// An integer attribute: an optional sign and the leading digits, 0 without digits; the default
// when the attribute is absent (or empty, which the reader cannot tell apart).
int IntAttrib(const CMarkup& xml, const wchar_t* name, int fallback) {
  const std::wstring text = xml.GetAttrib(name);
  if (text.empty()) return fallback;
  size_t i = 0;
  while (i < text.size() && std::iswspace(text[i])) ++i;
  bool negative = false;
  // The text " -12px" gives -12: the blank is skipped, the sign consumed, and reading stops at the
  // p.
  if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
  long long value = 0;
  // Stopping once the value reaches 2^31 keeps the long long from overflowing, however many digits
  // follow.
  for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9' && value < 0x80000000LL; ++i) {
    value = value * 10 + (text[i] - L'0');
  }
  // 4294967296 becomes 2147483647, and with a minus sign -2147483648.
  if (value > 0x7FFFFFFFLL) value = negative ? 0x80000000LL : 0x7FFFFFFFLL;
  return static_cast<int>(negative ? -value : value);
}

void ReadParameters(CMarkup& xml, ArchiveParameterTable& table) {
  xml.IntoElem();
  while (xml.FindElem(L"parameter")) {
    const std::wstring id = xml.GetAttrib(L"id");
    const std::wstring flag = xml.GetAttrib(L"flag");
    for (ArchiveParameter& parameter : table) {
      if (id != parameter.name) continue;
      // Both flags are rewritten, so a parameter listed without a flag attribute becomes optional
      // even if the built-in table requires it.
      parameter.required = flag == L"required";
      parameter.recommended = flag == L"recommended";
      parameter.visible = IntAttrib(xml, L"visible", 1) != 0;
      parameter.use_last_value = IntAttrib(xml, L"uselastvalue", 1) != 0;
    }
  }
  // Leaving the element puts the search back among the children of config, where the next FindNext
  // has to start.
  xml.OutOfElem();
}

void ReadDepartments(CMarkup& xml, std::vector<ArchiveDepartment>& departments) {
  xml.IntoElem();
  while (xml.FindElem(L"department")) {
    // Each department's section list begins with the "none" entry, so it is never empty.
    ArchiveDepartment department{xml.GetAttrib(L"name"), xml.GetAttrib(L"short"), {kNoSection}};
    while (xml.FindChildElem(L"section")) department.sections.push_back(xml.GetChildAttrib(L"name"));
    departments.push_back(std::move(department));
  }
  xml.OutOfElem();
}

void ReadIdentifiers(CMarkup& xml, std::vector<std::wstring>& identifiers) {
  xml.IntoElem();
  while (xml.FindElem(L"identificator")) identifiers.push_back(xml.GetAttrib(L"name"));
  xml.OutOfElem();
}

// A template attribute, normalised; the current value when the attribute is absent.
void ReadTemplate(const CMarkup& xml, const wchar_t* name, bool folder, std::wstring& value) {
  const std::wstring text = xml.GetAttrib(name);
  if (!text.empty()) value = NormaliseArchiveTemplate(text, folder);
}

// The next element of the name after the last one found; the search position stays where it
// was when there is none, so that later elements are still seen.
bool FindNext(CMarkup& xml, const wchar_t* name) {
  // Searching on a copy means a file without departments still has its output element found
  // afterwards.
  CMarkup probe = xml;
  if (!probe.FindElem(name)) return false;
  xml = std::move(probe);
  return true;
}

std::wstring ConfigHomeFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // An empty XDG_CONFIG_HOME counts as unset.
  if (config != nullptr && *config != '\0') return kp::Utf8ToWide(config);
  const char* home = std::getenv("HOME");
  return kp::Utf8ToWide(home != nullptr ? home : "") + L"/.config";
}

bool Readable(const std::wstring& path) {
  std::ifstream file(kp::WideToUtf8(path), std::ios::binary);
  return file.is_open();
}

}  // namespace

ArchiveParameterTable DefaultArchiveParameters() {
  // kind, item id, field key, name, label, required; recommended 0, visible 1, use-last 1.
  const auto entry = [](int kind, uint32_t item, const wchar_t* key, const wchar_t* name, const wchar_t* label,
                        bool required) { return ArchiveParameter{kind, item, key, name, label, required, false, true, true}; };
  // ReadParameters compares a row's name with the id in the file, case included, so renaming a row
  // cuts it off from existing files. A row with a field key starts with item id 0 and gets its
  // real one from BindArchiveFields.
  return {{
      entry(kArchivePhotoCaption, 0, L"", L"", L"Nastavení pro aktivní fotografii", false),
      entry(kArchiveDate, 12, L"", L"Date", L"Datum pořízení", true),
      entry(kArchiveAuthor, 5, L"", L"Author", L"Autor fotografie", true),
      entry(kArchiveCopyright, 8, L"", L"Copyright", L"Autorská práva", true),
      entry(kArchiveLogin, 0, L"Login", L"Login", L"Uživatelské jméno", true),
      entry(kArchiveTitle, 4, L"", L"Title", L"Název", true),
      entry(kArchiveDescription, 6, L"", L"Decription", L"Popis", false),
      entry(kArchiveCity, 0, L"City", L"City", L"Město", true),
      entry(kArchiveStreet, 0, L"Street", L"Street", L"Ulice", true),
      entry(kArchiveHouseNumber, 0, L"HouseNumber", L"HouseNumber", L"Číslo popisné", false),
      entry(kArchiveOrientationNumber, 0, L"OrientationNumber", L"OrientationNumber", L"Číslo orientační", false),
      entry(kArchiveLandRegister, 0, L"LandRegister", L"LandRegister", L"Katastr", false),
      entry(kArchiveParcel, 0, L"Parcel", L"Parcel", L"Číslo parcely", false),
      entry(kArchiveGps, 0, L"", L"GPS", L"GPS souřadnice", false),
      entry(kArchiveCommonCaption, 0, L"", L"", L"Společná nastavení", false),
      entry(kArchiveDepartment, 0, L"Department", L"Department", L"Odbor", true),
      entry(kArchiveSection, 0, L"Section", L"Section", L"Oddělení", false),
      entry(kArchiveAgenda, 0, L"Agenda", L"Agenda", L"Agenda", true),
      entry(kArchiveDocumentId, 0, L"DocumentID", L"DocumentID", L"Identifikátor", true),
      entry(kArchiveQuickFix, 0, L"", L"QuickFix", L"Automatické vylepšení fotografií", false),
      entry(kArchiveDigSig, 0, L"", L"DigSig", L"Digitální podpis", false),
      entry(kArchiveResize, 0, L"", L"Resize", L"Zmenšit velikost a datový objem fotografií", false),
      entry(kArchiveTracklog, 0, L"", L"Tracklog", L"Přiřadit GPS souřadnice z tracklogu...", false),
  }};
}

ArchiveParameterTable& ArchiveParameters() {
  static ArchiveParameterTable table = DefaultArchiveParameters();
  return table;
}

// The agenda file template is copied from file_template, so file_template has to be declared
// before it in the class.
ArchiveConfig::ArchiveConfig()
    : folder_template(NormaliseArchiveTemplate(DefaultFolderTemplate(L"Ostatní"), true)),
      file_template(NormaliseArchiveTemplate(kDefaultFileTemplate, false)),
      agenda_folder_template(NormaliseArchiveTemplate(DefaultFolderTemplate(L"Agenda"), true)),
      agenda_file_template(file_template),
      no_resize_message(kDefaultNoResizeMessage) {}

std::wstring NormaliseArchiveTemplate(std::wstring_view text, bool folder) {
  std::wstring out(text);
  for (wchar_t& c : out) {
    // Every apostrophe is replaced, so {TC#FD:'yyyy'} becomes {TC#FD:"yyyy"}.
    if (c == L'\'') c = L'"';
    if (c == L'\\') c = L'/';  // administrators write the templates in Windows form
  }
  // The check follows the conversion, so a folder ending in a backslash gets no second slash; an
  // empty folder becomes a single slash.
  if (folder && (out.empty() || out.back() != L'/')) out += L'/';
  return out;
}

std::wstring FindArchiveConfigFile() {
  const std::wstring program = ProgramFolderPath();
  const size_t cut = program.find_last_of(L'/');
  // The order is the precedence: the user's configuration folder, the data folder, then the
  // program path up to its last slash. Without a slash there, the bare name is looked up in the
  // working directory.
  const std::wstring candidates[] = {
      ConfigHomeFolder() + L"/kelvo/" + kConfigName,
      kp::shell::DataHomeFolder() + L"/kelvo/" + kConfigName,
      (cut == std::wstring::npos ? std::wstring() : program.substr(0, cut + 1)) + kConfigName,
  };
  for (const std::wstring& candidate : candidates) {
    if (Readable(candidate)) return candidate;
  }
  return {};
}

std::wstring ReadArchiveConfigText(const std::wstring& path) {
  // Binary mode keeps the UTF-16 bytes unchanged; a file that does not open yields no bytes.
  std::ifstream file(kp::WideToUtf8(path), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return ArchiveConfigTextOfBytes(bytes);
}

std::wstring ArchiveConfigTextOfBytes(std::string_view bytes) {
  // The byte order mark is optional, and the text is read as little-endian UTF-16 with or without
  // it.
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF && static_cast<unsigned char>(bytes[1]) == 0xFE) {
    bytes.remove_prefix(2);
  }
  // An odd last byte is dropped: 7 bytes are decoded as 6, three whole code units.
  return kp::Utf16LEBytesToWide(bytes.data(), bytes.size() & ~size_t{1});
}

ArchiveConfigStatus ParseArchiveConfig(std::wstring_view text, ArchiveConfig& config, ArchiveParameterTable& table) {
  CMarkup xml;
  // This return comes before config or table is touched.
  if (!xml.SetDoc(text) || !xml.FindElem(L"config")) return ArchiveConfigStatus::kBadSyntax;
  xml.IntoElem();
  // The search only moves forward, so the elements are found in the order of these calls; one
  // placed before an element already found is passed over.
  if (FindNext(xml, L"parameters")) ReadParameters(xml, table);
  if (FindNext(xml, L"departments")) ReadDepartments(xml, config.departments);
  if (FindNext(xml, L"identificators")) ReadIdentifiers(xml, config.identifiers);
  if (FindNext(xml, L"output")) {
    ReadTemplate(xml, L"path", true, config.folder_template);
    ReadTemplate(xml, L"filename", false, config.file_template);
  }
  if (FindNext(xml, L"output_agenda")) {
    ReadTemplate(xml, L"path", true, config.agenda_folder_template);
    ReadTemplate(xml, L"filename", false, config.agenda_file_template);
  }
  if (FindNext(xml, L"resize")) {
    // Inside a resize element, a missing attribute takes the number given here and not the value
    // config held: maxwidth 1600 alone gives 1600 by 2600 at quality 95. Sending without a resize
    // is allowed by default, but not for an agenda.
    config.max_width = IntAttrib(xml, L"maxwidth", 2600);
    config.max_height = IntAttrib(xml, L"maxheight", 2600);
    config.quality = IntAttrib(xml, L"quality", 95);
    config.allow_no_resize = IntAttrib(xml, L"allownoresize", 1) != 0;
    config.allow_no_resize_agenda = IntAttrib(xml, L"allownoresize_agenda", 0) != 0;
  }
  if (FindNext(xml, L"noresize_warning")) {
    config.no_resize_warning = IntAttrib(xml, L"enable", 0) != 0;
    const std::wstring message = xml.GetAttrib(L"message");
    // The message is taken over whether or not the warning is enabled.
    if (!message.empty()) config.no_resize_message = message;
  }
  return ArchiveConfigStatus::kRead;
}

ArchiveConfigStatus BindArchiveFields(ArchiveParameterTable& table) {
  std::vector<std::wstring> paths;
  for (uint32_t id = kInfoFirstCustomField; id <= kInfoLastCustomField; ++id) {
    sXMPCustomFieldsInfo info{};
    // An id without a field still adds an empty string, so that a path's index stays its id less
    // kInfoFirstCustomField.
    paths.push_back(KimInfoGetXMPCustomFieldsInfo(id, info) ? kp::Utf8ToWide(info.property) : std::wstring());
  }
  // All keys are checked before an id is written, so a missing field leaves the table's item ids
  // as they were.
  for (const ArchiveParameter& parameter : table) {
    if (*parameter.field_key == L'\0') continue;
    bool found = false;
    for (const std::wstring& path : paths) found = found || path == parameter.field_key;
    if (!found) return ArchiveConfigStatus::kFieldsMissing;
  }
  for (uint32_t id = kInfoFirstCustomField; id <= kInfoLastCustomField; ++id) {
    const std::wstring& path = paths[id - kInfoFirstCustomField];
    // An empty path would equal the empty field key of the first caption row and give that row an
    // id.
    if (path.empty()) continue;
    for (ArchiveParameter& parameter : table) {
      if (path == parameter.field_key) {
        // If two ids carry the same path, the later one overwrites the earlier.
        parameter.item_id = id;
        break;
      }
    }
  }
  return ArchiveConfigStatus::kRead;
}

ArchiveConfigStatus LoadArchiveConfig(ArchiveConfig& config) {
  const std::wstring path = FindArchiveConfigFile();
  if (path.empty()) return ArchiveConfigStatus::kNotFound;
  // Parsing changes config and the shared table directly, so both keep what was read even when
  // binding then reports missing fields. Binding is left out when the file was not found or did
  // not parse.
  const ArchiveConfigStatus parsed = ParseArchiveConfig(ReadArchiveConfigText(path), config, ArchiveParameters());
  return parsed == ArchiveConfigStatus::kRead ? BindArchiveFields(ArchiveParameters()) : parsed;
}
