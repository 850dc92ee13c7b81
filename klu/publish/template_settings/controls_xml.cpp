// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/publish/template_settings/controls_xml.h"

#include <wchar.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "klu/publish/html/publish_file_utils.h"
#include "klu/publish/template_settings/field_controls.h"
#include "klu/publish/template_settings/template_variables.h"
#include "klu/publish/template_settings/xml_functions.h"
#include "klu/shell/shell_helpers.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;

// Turns the bytes of a controls.xml into settings pages, control windows and template variables.
// LoadControlsXml reads the file, Parse hands back a document only when it is well-formed and
// passes Valid, and ParseSettingsPage and ParseSettingsItem then walk the elements recursively.
// For an item, the attributes are gathered in ItemAttributes first, then the variable is
// registered, and last the control bound to it is made and given to its container. The same walk
// serves the run without windows, where a null parent or container skips the making of windows but
// not the registration.
constexpr UINT kGpsPageTitleText = 30720, kGpsCaptionText = 30708, kGpsDefaultText = 30709, kGpsLabelText = 30710;
constexpr int kGpsIndent = 62;
constexpr size_t kPageTitleLimit = 8191;

struct DocumentFree {
  void operator()(xmlDoc* document) const { Xml()->xmlFreeDoc(document); }
};
using Document = std::unique_ptr<xmlDoc, DocumentFree>;

void Silent(void* /*context*/, const char* /*format*/, ...) {}
void SilentStructured(void* /*context*/, xmlError* /*error*/) {}

// Nothing outside the bytes the reader hands over is ever loaded: no external entity, no DTD
// by its address, no network.
xmlParserInputPtr RefuseExternal(const char* /*url*/, const char* /*id*/, xmlParserCtxtPtr /*context*/) {
  return nullptr;
}

// libxml2 keeps these handlers as library state and not per document, so they are set again before
// each parse, ahead of the first byte read.
void QuietAndClosed() {
  Xml()->xmlSetExternalEntityLoader(RefuseExternal);
  Xml()->xmlSetGenericErrorFunc(nullptr, Silent);
  Xml()->xmlSetStructuredErrorFunc(nullptr, SilentStructured);
}

std::wstring Wide(const xmlChar* text) {
  return text != nullptr ? kp::Utf8ToWide(reinterpret_cast<const char*>(text)) : std::wstring();
}

// Takes over the string: libxml2 hands out an allocated copy that its own xmlFree must release,
// after the text has been converted.
std::wstring OwnedWide(xmlChar* text) {
  std::wstring wide = Wide(text);
  (*Xml()->xmlFree)(text);
  return wide;
}

// An element with a namespace never matches, so a prefixed PAGE bound to one is passed over like
// an unknown name.
bool IsElement(const xmlNode* node, const char* name) {
  return node != nullptr && node->type == XML_ELEMENT_NODE && node->ns == nullptr &&
         Xml()->xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

bool NameIs(const xmlAttr* attribute, const char* name) {
  return attribute->ns == nullptr && Xml()->xmlStrcmp(attribute->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

std::wstring AttributeText(xmlDoc* document, const xmlAttr* attribute) {
  // The last argument has entity references replaced by their text. An attribute without children
  // gives null, which Wide turns into an empty string.
  return OwnedWide(Xml()->xmlNodeListGetString(document, attribute->children, 1));
}

// Leading blanks and a sign, then digits up to the first other character; 0 without any, and
// held to what a width in dialog units can be.
UINT DecimalValue(const std::wstring& text) {
  // For example "12px" gives 12, "-5" gives 0 and "250000" gives 100000.
  const long value = wcstol(text.c_str(), nullptr, 10);
  return static_cast<UINT>(value < 0 ? 0 : value > 100000 ? 100000 : value);
}

// Only the exact capitals count: "true" and "1" both read as false.
bool Flag(const std::wstring& text) { return text == L"TRUE"; }

// Every byte of the file, whatever its encoding; false when it cannot be read.
bool ReadAllBytes(const std::string& path, std::string& bytes) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return !file.bad();
}

// The DTD a document names, when it lies inside the folder as a regular file: its path.
std::string DtdInside(const xmlDtd* subset, const std::wstring& folder) {
  const std::string named = reinterpret_cast<const char*>(subset->SystemID);
  // A colon marks a web address or a drive, and a leading slash an absolute path; what is left is
  // taken relative to the folder.
  if (named.empty() || named.find(':') != std::string::npos || named.front() == '/') return std::string();
  std::error_code error;
  const fs::path root = fs::canonical(kp::WideToUtf8(folder), error);
  if (error) return std::string();
  // canonical resolves links and ".." on disk and fails for a missing file, so the comparison
  // below sees where a link really leads.
  const fs::path dtd = fs::canonical(root / named, error);
  if (error || !fs::is_regular_file(dtd, error)) return std::string();
  const fs::path inside = dtd.lexically_relative(root);
  // The first step of the relative path decides: "sub/a.dtd" starts with "sub" and is accepted,
  // "../a.dtd" starts with ".." and gives an empty path, which Valid takes as a refusal.
  return !inside.empty() && *inside.begin() != ".." ? dtd.string() : std::string();
}

// With no document type there is nothing to validate against; an internal subset alone is
// validated as it stands; a named DTD only from inside the folder, read by the reader itself.
bool Valid(xmlDoc* document, const std::wstring& folder) {
  const xmlDtd* subset = document->intSubset;
  if (subset == nullptr) return true;
  const XmlFunctions& xml = *Xml();
  const xmlNode* root = xml.xmlDocGetRootElement(document);
  // The document type must name the root element: a type of PAGES over a PAGE root fails before
  // any DTD is read.
  if (root == nullptr || subset->name == nullptr || xml.xmlStrcmp(subset->name, root->name) != 0) return false;
  xmlDtd* external = nullptr;
  if (subset->SystemID != nullptr) {
    const std::string path = DtdInside(subset, folder);
    std::string bytes;
    if (path.empty() || !ReadAllBytes(path, bytes)) return false;
    xmlParserInputBuffer* input =
        xml.xmlParserInputBufferCreateMem(bytes.data(), static_cast<int>(bytes.size()), XML_CHAR_ENCODING_NONE);
    if (input == nullptr) return false;
    // xmlIOParseDTD frees the input buffer whether it succeeds or not, so no path here releases
    // it.
    external = xml.xmlIOParseDTD(nullptr, input, XML_CHAR_ENCODING_NONE);
    if (external == nullptr) return false;
  }
  xmlValidCtxt* context = xml.xmlNewValidCtxt();
  if (context == nullptr) {
    xml.xmlFreeDtd(external);
    return false;
  }
  context->error = Silent;
  context->warning = Silent;
  // A null external means the type named no file, and the declarations inside the document are
  // used. xmlFreeDtd below accepts that null too.
  const int valid =
      external != nullptr ? xml.xmlValidateDtd(context, document, external) : xml.xmlValidateDocument(context, document);
  xml.xmlFreeValidCtxt(context);
  xml.xmlFreeDtd(external);
  return valid == 1;
}

// Nothing without libxml2, as for a file that does not parse.
Document Parse(const std::string& bytes, const std::wstring& folder) {
  if (!Xml()) return nullptr;
  QuietAndClosed();
  // Without XML_PARSE_DTDLOAD the parser does not load the DTD a document names; Valid reads it
  // instead.
  Document document(Xml()->xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "controls.xml", nullptr,
                                         XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
  if (document && !Valid(document.get(), folder)) document.reset();
  return document;
}

// What an item element says, each attribute at its default until read.
struct ItemAttributes {
  UINT indent = 0;
  std::wstring label, description, varName, varDefault, changeCase, format, filter, content;
  CtrlMargins margins;
  int limit = 0;
  int exifButton = 0, pushButton = 0;
  // On by default, so a COMB without bListOnly offers its list but no typing.
  int listOnly = 1;
  SIZE extent{};
  double minimum = 0, maximum = 100, step = 1, increment = 0;
};

// One reader serves each kind of item, so an attribute may be set that the kind does not use, and
// an unknown one is ignored. iLeftTop and iBottomTop are the names that fill the top and bottom
// margins.
void ReadItemAttribute(xmlDoc* document, const xmlAttr* attribute, ItemAttributes& item) {
  const std::wstring text = AttributeText(document, attribute);
  if (NameIs(attribute, "iIndent")) item.indent = DecimalValue(text);
  else if (NameIs(attribute, "cLabel")) item.label = text;
  else if (NameIs(attribute, "cDescription")) item.description = text;
  else if (NameIs(attribute, "cVarName")) item.varName = text;
  else if (NameIs(attribute, "cVarDefault")) item.varDefault = text;
  else if (NameIs(attribute, "bHorizontal")) item.margins.horizontal = Flag(text);
  else if (NameIs(attribute, "iLeftMargin")) item.margins.left = ParseIntValue(text);
  else if (NameIs(attribute, "iLeftTop")) item.margins.top = ParseIntValue(text);
  else if (NameIs(attribute, "iRightMargin")) item.margins.right = ParseIntValue(text);
  else if (NameIs(attribute, "iBottomTop")) item.margins.bottom = ParseIntValue(text);
  else if (NameIs(attribute, "iSpacing")) item.margins.spacing = ParseIntValue(text);
  else if (NameIs(attribute, "iMinWidth")) item.extent.cx = ParseIntValue(text);
  else if (NameIs(attribute, "iMinHeight")) item.extent.cy = ParseIntValue(text);
  else if (NameIs(attribute, "eChangeCase")) item.changeCase = text;
  else if (NameIs(attribute, "iLimitLen")) item.limit = ParseIntValue(text);
  else if (NameIs(attribute, "bExifButton")) item.exifButton = Flag(text);
  else if (NameIs(attribute, "cFormat")) item.format = text;
  else if (NameIs(attribute, "fMin")) item.minimum = ParseRealValue(text);
  else if (NameIs(attribute, "fMax")) item.maximum = ParseRealValue(text);
  else if (NameIs(attribute, "fStep")) item.step = ParseRealValue(text);
  else if (NameIs(attribute, "fInc")) item.increment = ParseRealValue(text);
  else if (NameIs(attribute, "cFilter")) item.filter = text;
  else if (NameIs(attribute, "bPushButton")) item.pushButton = Flag(text);
  else if (NameIs(attribute, "bListOnly")) item.listOnly = Flag(text);
}

enum class ItemKind { kNone, kContainer, kVoid, kLine, kSpin, kPath, kFile, kText, kCheck, kCombo, kColour };

// CONT and CCNT are one kind here: whether a container gets a caption depends on its label, not on
// the element's name. Text, comments and unknown elements give kNone.
ItemKind KindOf(const xmlNode* node) {
  static const struct {
    const char* name;
    ItemKind kind;
  } kinds[] = {{"CONT", ItemKind::kContainer}, {"CCNT", ItemKind::kContainer}, {"VOID", ItemKind::kVoid},
               {"LINE", ItemKind::kLine},      {"SPIN", ItemKind::kSpin},      {"PATH", ItemKind::kPath},
               {"FILE", ItemKind::kFile},      {"TEXT", ItemKind::kText},      {"CHCK", ItemKind::kCheck},
               {"COMB", ItemKind::kCombo},     {"COLR", ItemKind::kColour}};
  for (const auto& entry : kinds) {
    if (IsElement(node, entry.name)) return entry.kind;
  }
  return ItemKind::kNone;
}

// The kind fixes the variable's type and where its default comes from: for TEXT the element's own
// content, for the other fields cVarDefault. A COMB's content is its list of choices and not its
// default. Containers and VOID have no variable and give null.
CVariable* RegisterVariable(ItemKind kind, const ItemAttributes& item, CVariables& variables) {
  switch (kind) {
    case ItemKind::kLine:
    case ItemKind::kPath:
    case ItemKind::kFile:
    case ItemKind::kCombo:
      return variables.AddString(item.varName, item.varDefault);
    case ItemKind::kText:
      return variables.AddString(item.varName, item.content);
    case ItemKind::kSpin:
      return variables.AddDouble(item.varName, ParseRealValue(item.varDefault));
    case ItemKind::kCheck:
      return variables.AddBool(item.varName, Flag(item.varDefault));
    case ItemKind::kColour:
      return variables.AddInt(item.varName, ParseIntValue(item.varDefault));
    default:
      return nullptr;
  }
}

// The option structs live only until the constructor returns; the controls copy what they need
// later. A null result means the kind is not made here, as for containers.
std::unique_ptr<CCtrlWnd> MakeControl(ItemKind kind, const ItemAttributes& item, const CtrlSetup& setup,
                                      const std::wstring& sampleFile) {
  switch (kind) {
    case ItemKind::kVoid:
      return std::make_unique<CVoidCtrl>(setup, &item.extent);
    case ItemKind::kLine: {
      // eChangeCase becomes 0 for LOWER, 2 for UPPER and 1 for all else, the numbers CLineCtrl
      // tests when it picks the edit style.
      const LineCtrlOptions options{item.changeCase == L"LOWER" ? 0 : item.changeCase == L"UPPER" ? 2 : 1, item.limit,
                                    item.exifButton, sampleFile};
      return std::make_unique<CLineCtrl>(setup, &options);
    }
    case ItemKind::kSpin: {
      const SpinCtrlOptions options{item.format, item.minimum, item.maximum, item.step, item.increment};
      return std::make_unique<CSpinCtrl>(setup, &options);
    }
    case ItemKind::kPath:
      return std::make_unique<CPathCtrl>(setup);
    case ItemKind::kFile:
      return std::make_unique<CFileCtrl>(setup, &item.filter);
    case ItemKind::kText: {
      const TextCtrlOptions options{item.exifButton, sampleFile};
      return std::make_unique<CTextCtrl>(setup, &options);
    }
    case ItemKind::kCheck:
      return std::make_unique<CChckCtrl>(setup, &item.pushButton);
    case ItemKind::kCombo: {
      const CombCtrlOptions options{item.listOnly, item.content};
      return std::make_unique<CCombCtrl>(setup, &options);
    }
    case ItemKind::kColour:
      return std::make_unique<CColrCtrl>(setup);
    default:
      return nullptr;
  }
}

std::unique_ptr<CCtrlContainer> MakeContainer(CWnd* parent, double xs, double ys, UINT indent,
                                              const std::wstring& label, const std::wstring& description,
                                              bool captioned, const CtrlMargins* margins) {
  const CtrlSetup setup{parent, xs, ys, indent, label, description, nullptr};
  if (captioned) return std::make_unique<CCaptCtrlContainer>(setup, margins);
  return std::make_unique<CCtrlContainer>(setup, margins);
}

void AddGpsLinkSettings(CPagesCombo* pages, CWnd* parent, double xs, double ys, CVariables& variables,
                        const std::wstring& sampleFile) {
  // Registered before the parent is tested, so the run without windows gets the variable as well.
  CVariable* link = variables.AddString(kGpsLinkVariable, LoadText(kGpsDefaultText));
  if (parent == nullptr) return;
  const std::wstring title = LoadText(kGpsPageTitleText);
  auto page = MakeContainer(parent, xs, ys, kGpsIndent, title, L"", false, nullptr);
  auto caption = MakeContainer(page.get(), xs, ys, kGpsIndent, LoadText(kGpsCaptionText), L"", true, nullptr);
  const TextCtrlOptions options{1, sampleFile};
  // The text control is made with the caption as its parent window, and the caption with the page.
  // Moving a unique_ptr changes the owner and not the object, so these parent pointers still hold
  // after each hand-over.
  caption->AddCtrl(std::make_unique<CTextCtrl>(
      CtrlSetup{caption.get(), xs, ys, kGpsIndent, LoadText(kGpsLabelText), L"", link}, &options));
  page->AddCtrl(std::move(caption));
  if (pages != nullptr) pages->AddPage(title, 0, std::move(page));
}

}  // namespace

bool ControlsXmlLoads(const std::string& bytes, const std::wstring& folder) {
  return static_cast<bool>(Parse(bytes, folder));
}

void ParseSettingsItem(CPagesCombo* pages, xmlDoc* document, xmlNode* node, CCtrlContainer* container, double xs,
                       double ys, CVariables& variables, const std::wstring& sampleFile) {
  const ItemKind kind = KindOf(node);
  if (kind == ItemKind::kNone) return;
  ItemAttributes item;
  // Items start from their container's indent, and an iIndent of their own replaces it: in a
  // container at 40, an item without the attribute gets 40.
  item.indent = container != nullptr && kind != ItemKind::kVoid ? container->GetIndent() : 0;
  for (const xmlAttr* attribute = node->properties; attribute != nullptr; attribute = attribute->next) {
    ReadItemAttribute(document, attribute, item);
  }
  // VOID takes no indent even when it states one, so this must follow the attribute loop.
  if (kind == ItemKind::kVoid) item.indent = 0;
  if (kind == ItemKind::kText || kind == ItemKind::kCombo) item.content = OwnedWide(Xml()->xmlNodeGetContent(node));
  // Registration comes before the tests on container: in the run without windows this is the only
  // effect a field has.
  CVariable* variable = RegisterVariable(kind, item, variables);
  if (kind == ItemKind::kContainer) {
    std::unique_ptr<CCtrlContainer> inner;
    if (container != nullptr) {
      inner = MakeContainer(container, xs, ys, item.indent, item.label, item.description, !item.label.empty(),
                            &item.margins);
    }
    // The children are walked even when inner is null, as their variables are still wanted. With
    // windows, they are added to inner before it is given to the outer container.
    for (xmlNode* child = node->children; child != nullptr; child = child->next) {
      ParseSettingsItem(pages, document, child, inner.get(), xs, ys, variables, sampleFile);
    }
    if (container != nullptr) container->AddCtrl(std::move(inner));
    return;
  }
  if (container == nullptr) return;
  const CtrlSetup setup{container, xs, ys, item.indent, item.label, item.description, variable};
  if (auto control = MakeControl(kind, item, setup, sampleFile)) container->AddCtrl(std::move(control));
}

void ParseSettingsPage(CPagesCombo* pages, xmlDoc* document, xmlNode* node, CWnd* parent, double xs, double ys,
                       CVariables& variables, const std::wstring& sampleFile, int depth) {
  UINT indent = 0;
  std::wstring label, previewId;
  bool captioned = false;
  for (const xmlAttr* attribute = node->properties; attribute != nullptr; attribute = attribute->next) {
    const std::wstring text = AttributeText(document, attribute);
    if (NameIs(attribute, "iIndent")) indent = DecimalValue(text);
    else if (NameIs(attribute, "cLabel")) label = text;
    else if (NameIs(attribute, "cPreviewID")) previewId = text;
    else if (NameIs(attribute, "bShowCaption")) captioned = Flag(text);
  }
  CCtrlContainer* page = nullptr;
  if (parent != nullptr && !label.empty()) {
    auto window = MakeContainer(parent, xs, ys, indent, label, previewId, captioned, nullptr);
    page = window.get();
    if (pages != nullptr) pages->AddPage(label.substr(0, kPageTitleLimit), depth, std::move(window));
  }
  for (xmlNode* child = node->children; child != nullptr; child = child->next) {
    if (IsElement(child, "PAGE")) {
      // A nested page is given the same parent window as this one; only the depth, raised by one,
      // tells AddPage of the nesting.
      ParseSettingsPage(pages, document, child, parent, xs, ys, variables, sampleFile, depth + 1);
    } else if (page != nullptr || parent == nullptr) {
      // Items are read into the page's container, or with no container when there is no parent.
      // Under a parent, a page without a label has its own items passed over, variables included,
      // but its nested pages are still read.
      ParseSettingsItem(pages, document, child, page, xs, ys, variables, sampleFile);
    }
  }
}

void LoadControlsXml(CPagesCombo* pages, const std::wstring& path, CWnd* parent, double xs, double ys,
                     CVariables& variables, const std::wstring& sampleFile) {
  std::string bytes;
  Document document;
  const std::string file = kp::WideToUtf8(path);
  if (ReadAllBytes(file, bytes)) document = Parse(bytes, kp::Utf8ToWide(fs::path(file).parent_path().string()));
  // A file that is missing, malformed or invalid leaves root null, which IsElement takes as no
  // match, and only the map link setting below is added.
  xmlNode* root = document ? Xml()->xmlDocGetRootElement(document.get()) : nullptr;
  if (IsElement(root, "PAGES")) {
    for (xmlNode* node = root->children; node != nullptr; node = node->next) {
      if (IsElement(node, "PAGE")) ParseSettingsPage(pages, document.get(), node, parent, xs, ys, variables, sampleFile, 0);
    }
  }
  AddGpsLinkSettings(pages, parent, xs, ys, variables, sampleFile);
}
