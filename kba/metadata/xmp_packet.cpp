// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/metadata/xmp_packet.h"

#include <exempi/xmp.h>
#include <exempi/xmpconsts.h>

#include <charconv>
#include <map>
#include <new>

#include "kba/metadata/xmp_toolkit_limits.h"
#include "platform/win/clock.h"

namespace {

// Keeps an XMP packet as raw bytes and, beside them, an Exempi tree parsed on first use;
// serialising gives the bytes until a successful change or Parse makes the tree the content.
// Property access hands a small lambda to Read or Modify, which take the record's lock, fetch the
// tree through Tree and turn a failed allocation into false. Dates, integers and rationals are
// converted outside that lock, on top of GetText and SetText. A process-wide registry with its own
// lock holds the namespaces registered for custom fields.
struct XmpStringDeleter {
  void operator()(_XmpString* text) const { xmp_string_free(text); }
};
using XmpText = std::unique_ptr<_XmpString, XmpStringDeleter>;

// Throws rather than returning null, so callers can pass the result to the toolkit unchecked;
// Read, Modify and the registration functions catch the exception.
XmpText NewText() {
  XmpText text(xmp_string_new());
  if (!text) throw std::bad_alloc();
  return text;
}

std::string TextOf(_XmpString* text) { return xmp_string_cstr(text); }

// Registers a namespace with the started toolkit; the prefix in use (without its colon), or
// empty on failure.
std::string RegisterWithToolkit(const std::string& uri, const std::string& prefix) {
  XmpText actual = NewText();
  xmp_register_namespace(uri.c_str(), prefix.c_str(), actual.get());
  std::string used = TextOf(actual.get());
  // When registration gives no prefix back, the one already bound to the URI is looked up instead.
  if (used.empty() && xmp_namespace_prefix(uri.c_str(), actual.get())) used = TextOf(actual.get());
  // The toolkit's prefixes end in a colon: "kelvo:" becomes "kelvo".
  if (!used.empty() && used.back() == ':') used.pop_back();
  return used;
}

// The toolkit wants one start per process before any other call; the suite's namespace is
// registered with it, so that its properties can be written whoever started the toolkit.
bool InitXmp() {
  static std::once_flag once;
  static bool ready = false;
  // The outcome is settled once: a failed start is not tried again, and later calls answer the
  // stored result.
  std::call_once(once, [] {
    try {
      ready = xmp_init() && !RegisterWithToolkit(kKelvoXmpNamespace, kKelvoXmpPrefix).empty();
    } catch (const std::bad_alloc&) {
      // An exception leaving the lambda would leave the flag unset, and the next call would run
      // the start again; caught here, it counts as a failed start.
      ready = false;
    }
  });
  return ready;
}

// The namespaces registered for custom fields, by URI.
struct Registry {
  std::mutex lock;
  std::map<std::string, std::string> prefixes;
};

// Built on the first call, which the language makes thread-safe; `lock` must be held for any use
// of `prefixes`.
Registry& Namespaces() {
  static Registry registry;
  return registry;
}

// The whole text must be a number that fits 64 bits: "12px" and an empty text fail. `value` counts
// only on true, since "12px" has already stored 12 by the time it is refused.
bool ParseInteger(std::string_view text, int64_t& value) {
  // std::from_chars takes a minus sign but no plus sign.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// `count` digits at `at` of the text as a number; false when they are not all there.
bool Field(std::string_view text, size_t at, size_t count, int& value) {
  // Comes first, so that the pointers below stay inside the text.
  if (text.size() < at + count) return false;
  const auto result = std::from_chars(text.data() + at, text.data() + at + count, value);
  return result.ec == std::errc() && result.ptr == text.data() + at + count;
}

// The fields of an ISO 8601 date; a part that is missing keeps its earliest value.
bool ParseIsoDate(std::string_view text, SYSTEMTIME& parts) {
  int year = 0, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  if (!Field(text, 0, 4, year)) return false;
  if (text.size() > 4 && (text[4] != '-' || !Field(text, 5, 2, month))) return false;
  if (text.size() > 7 && (text[7] != '-' || !Field(text, 8, 2, day))) return false;
  if (text.size() > 10 && text[10] == 'T') {
    // A time needs both hour and minute, hence at least 16 characters.
    if (text.size() < 16 || text[13] != ':' || !Field(text, 11, 2, hour) || !Field(text, 14, 2, minute)) return false;
    // Another character at position 16, such as the "Z" of a zone, is passed over and the seconds
    // stay 0.
    if (text.size() > 16 && text[16] == ':' && !Field(text, 17, 2, second)) return false;
  }
  int milliseconds = 0;
  if (text.size() > 20 && text[19] == '.') {
    // At most three fraction digits are read; further ones are dropped.
    size_t end = 20;
    while (end < text.size() && end < 23 && text[end] >= '0' && text[end] <= '9') ++end;
    Field(text, 20, end - 20, milliseconds);
    // Scales short fractions to milliseconds: ".5" reads as 5, then two rounds make it 500; ".25"
    // takes one round to 250.
    for (size_t digits = end - 20; digits < 3; ++digits) milliseconds *= 10;
  }
  // The 0 in third place is the day of the week, which the text does not state.
  parts = SYSTEMTIME{static_cast<WORD>(year), static_cast<WORD>(month), 0, static_cast<WORD>(day),
                     static_cast<WORD>(hour), static_cast<WORD>(minute), static_cast<WORD>(second),
                     static_cast<WORD>(milliseconds)};
  return true;
}

// Pads with zeros on the left, so 7 in width 3 gives "007"; a number already wider than `width` is
// not cut.
std::string Padded(int value, int width) {
  std::string text = std::to_string(value);
  return std::string(width > static_cast<int>(text.size()) ? width - text.size() : 0, '0') + text;
}

std::string IsoDate(const SYSTEMTIME& parts) {
  std::string text = Padded(parts.wYear, 4) + "-" + Padded(parts.wMonth, 2) + "-" + Padded(parts.wDay, 2) + "T" +
                     Padded(parts.wHour, 2) + ":" + Padded(parts.wMinute, 2) + ":" + Padded(parts.wSecond, 2);
  // Three digits are needed for the value to read back: 7 ms must be ".007", as ".7" would be 700
  // ms.
  if (parts.wMilliseconds) text += "." + Padded(parts.wMilliseconds, 3);
  return text;
}

// The flags build on each other: an alternative array is also ordered, and an ordered one is also
// an array.
uint32_t ArrayOptions(KimXMPArray kind) {
  switch (kind) {
    case KimXMPArray::kSeq: return XMP_PROP_VALUE_IS_ARRAY | XMP_PROP_ARRAY_IS_ORDERED;
    case KimXMPArray::kAlt: return XMP_PROP_VALUE_IS_ARRAY | XMP_PROP_ARRAY_IS_ORDERED | XMP_PROP_ARRAY_IS_ALT;
    case KimXMPArray::kBag: break;
  }
  return XMP_PROP_VALUE_IS_ARRAY;
}

bool SerializeTree(_Xmp* tree, uint32_t options, std::vector<BYTE>& bytes, uint32_t limit) {
  XmpText text = NewText();
  if (!xmp_serialize(tree, text.get(), options, 0)) return false;
  const char* start = xmp_string_cstr(text.get());
  const size_t length = xmp_string_len(text.get());
  // Tested before `bytes` is touched, so a packet over the limit leaves the caller's vector as it
  // was.
  if (length > limit) return false;
  bytes.assign(start, start + length);
  return true;
}

}  // namespace

// The namespace registry is made at start-up, so that it outlives a caller's static object
// that shuts the library down from its destructor.
void KXMPPrepare() { Namespaces(); }

bool KXMPInit() {
  KXMPPrepare();
  return InitXmp();
}

void KXMPDone() {
  Registry& registry = Namespaces();
  std::lock_guard<std::mutex> hold(registry.lock);
  registry.prefixes.clear();
}

std::string KimXMPRegisterNamespace(const std::string& uri, const std::string& prefix) {
  if (uri.empty() || prefix.empty() || !InitXmp()) return {};
  try {
    const std::string used = RegisterWithToolkit(uri, prefix);
    if (used.empty()) return {};
    Registry& registry = Namespaces();
    std::lock_guard<std::mutex> hold(registry.lock);
    // Stores the prefix in use, not the one asked for; registering a URI again replaces its entry.
    registry.prefixes[uri] = used;
    return used;
  } catch (const std::bad_alloc&) {
    return {};
  }
}

std::vector<std::pair<std::string, std::string>> KimXMPRegisteredNamespaces() {
  Registry& registry = Namespaces();
  std::lock_guard<std::mutex> hold(registry.lock);
  // The pairs are copied while the lock is held and come out sorted by URI.
  return {registry.prefixes.begin(), registry.prefixes.end()};
}

// Both outputs are written only on success, and the fraction is not reduced: "2/4" gives 2 and 4.
bool KimXMPParseRational(std::string_view text, int64_t& numerator, int64_t& denominator) {
  const size_t slash = text.find('/');
  if (slash != std::string_view::npos) {
    int64_t top = 0, bottom = 0;
    if (!ParseInteger(text.substr(0, slash), top) || !ParseInteger(text.substr(slash + 1), bottom) || bottom == 0)
      return false;
    numerator = top;
    denominator = bottom;
    return true;
  }
  const size_t dot = text.find('.');
  // Without a dot `dot` is npos, so the whole text is taken and the scale stays 1: "7" gives 7/1.
  std::string digits(text.substr(0, dot));
  std::string_view fraction = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  // Nine digits keep the scale at 1,000,000,000 or less. A joined number too large for 64 bits is
  // refused by ParseInteger.
  if (fraction.size() > 9) fraction = fraction.substr(0, 9);
  // A sign here would end up inside the joined digits: ".-5" would become "-5" and pass as a
  // number.
  if (!fraction.empty() && (fraction.front() == '-' || fraction.front() == '+')) return false;
  // Joining the texts keeps the sign even when the whole part is zero: "-0.5" becomes "-05",
  // giving -5/10.
  digits += fraction;
  int64_t value = 0;
  if (digits == "-" || digits == "+" || !ParseInteger(digits, value)) return false;
  int64_t scale = 1;
  for (size_t i = 0; i < fraction.size(); ++i) scale *= 10;
  numerator = value;
  denominator = scale;
  return true;
}

void KimXMPData::TreeDeleter::operator()(_Xmp* tree) const { xmp_free(tree); }

KimXMPData::KimXMPData(const KimXMPData& other) : packet(other.packet) {
  if (other.side_file) side_file = std::make_unique<KimSideFileRecord>(*other.side_file);
  std::lock_guard<std::mutex> hold(other.lock_);
  changed_ = other.changed_;
  keep_bytes_ = other.keep_bytes_;
  unparsed_ = other.unparsed_;
  // A copy of the toolkit's tree is one more handle on the same properties: a change to either
  // would show in both. An unchanged packet parses its bytes again when the copy is first used;
  // a changed one gets a tree of its own, parsed from the other's serialisation.
  if (!other.tree_ || !other.changed_) return;
  std::vector<BYTE> bytes;
  // A constructor has no result to answer with, so a failed serialisation or parse is thrown as an
  // allocation failure too.
  if (!SerializeTree(other.tree_.get(), 0, bytes, UINT32_MAX)) throw std::bad_alloc();
  tree_.reset(xmp_new(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!tree_) throw std::bad_alloc();
}

KimXMPData& KimXMPData::operator=(const KimXMPData& other) {
  if (this != &other) {
    // The copy is finished before this record is locked. The two records' locks are thus never
    // held together, so opposite assignments in two threads cannot deadlock, and a copy that
    // throws leaves this record unchanged.
    KimXMPData copy(other);
    std::lock_guard<std::mutex> hold(lock_);
    packet = std::move(copy.packet);
    side_file = std::move(copy.side_file);
    tree_ = std::move(copy.tree_);
    changed_ = copy.changed_;
    keep_bytes_ = copy.keep_bytes_;
    unparsed_ = copy.unparsed_;
  }
  return *this;
}

KimXMPData::~KimXMPData() = default;

std::unique_ptr<KimXMPData> KimXMPData::Create(const BYTE* bytes, int32_t length) {
  // Null bytes are accepted with length 0 and give an empty packet.
  if (length < 0 || (length > 0 && !bytes)) return nullptr;
  try {
    auto data = std::make_unique<KimXMPData>();
    data->packet.assign(bytes, bytes + length);
    return data;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void KimXMPData::Free() {
  const std::lock_guard guard(lock_);
  tree_.reset();
  packet.clear();
  // Clearing alone would keep the vector's memory reserved.
  packet.shrink_to_fit();
  side_file.reset();
  // With the flags reset, the next use starts over as for a new record.
  changed_ = keep_bytes_ = unparsed_ = false;
}

int KimXMPData::SetRawPacket(const BYTE* bytes, int length) {
  if (!bytes || length <= 0) return 0;
  try {
    // Copied before the lock is taken, so a failed allocation leaves the old packet in place.
    std::vector<BYTE> copy(bytes, bytes + length);
    const std::lock_guard guard(lock_);
    packet = std::move(copy);
    return 1;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

// Const because reading may parse; tree_, keep_bytes_ and unparsed_ are mutable for this. A tree
// that exists is returned without looking at the bytes again.
_Xmp* KimXMPData::Tree() const {
  if (tree_ || !InitXmp()) return tree_.get();
  if (!packet.empty()) {
    const std::string_view text(reinterpret_cast<const char*>(packet.data()), packet.size());
    tree_.reset(xmp_new(text.data(), text.size()));
    unparsed_ = !tree_;
    // Settled together with the tree, so callers must fetch the tree before they test keep_bytes_.
    keep_bytes_ = unparsed_ || KimXmpParsingLoses(text);
  }
  // Also reached when parsing failed: getters then find no properties, while keep_bytes_ holds off
  // changes.
  if (!tree_) tree_.reset(xmp_new_empty());
  return tree_.get();
}

template <typename Change>
bool KimXMPData::Modify(Change change) {
  std::lock_guard<std::mutex> hold(lock_);
  try {
    _Xmp* tree = Tree();
    // Bytes the toolkit cannot write back whole are kept as they are rather than replaced.
    if (!tree || keep_bytes_ || !change(tree)) return false;
    // Set only with a tree present and keep_bytes_ false; SerializeWith relies on this when it
    // uses tree_ directly.
    changed_ = true;
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool KimXMPData::Parse() {
  std::lock_guard<std::mutex> hold(lock_);
  try {
    _Xmp* tree = Tree();
    // Kept bytes count as success, but their orientation is not reset.
    if (!tree || keep_bytes_) return tree != nullptr;
    if (xmp_has_property(tree, NS_TIFF, "Orientation")) xmp_set_property(tree, NS_TIFF, "Orientation", "1", 0);
    // Set even when there was no orientation to reset, so that the packet is written from the tree
    // from here on.
    changed_ = true;
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

int KimXMPData::Serialize(std::vector<BYTE>& bytes, uint32_t limit) const { return SerializeWith(0, bytes, limit) ? 1 : 0; }

bool KimXMPData::SerializeSideFile(std::vector<BYTE>& bytes) const {
  return SerializeWith(XMP_SERIAL_OMITPACKETWRAPPER, bytes, UINT32_MAX);
}

bool KimXMPData::SerializeWith(uint32_t options, std::vector<BYTE>& bytes, uint32_t limit) const {
  std::lock_guard<std::mutex> hold(lock_);
  try {
    // `options` matter only for a changed tree; unchanged bytes go out as they are, with any
    // wrapper they have.
    if (changed_) return SerializeTree(tree_.get(), options, bytes, limit);
    if (packet.size() > limit) return false;
    bytes = packet;
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

template <typename Reading>
bool KimXMPData::Read(Reading reading) const {
  std::lock_guard<std::mutex> hold(lock_);
  try {
    _Xmp* tree = Tree();
    return tree && reading(tree);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool KimXMPData::Has(const char* ns, const char* name) const {
  return Read([&](_Xmp* tree) { return xmp_has_property(tree, ns, name); });
}

bool KimXMPData::GetText(const char* ns, const char* name, std::string& value) const {
  return Read([&](_Xmp* tree) {
    XmpText text = NewText();
    uint32_t options = 0;
    if (!xmp_get_property(tree, ns, name, text.get(), &options)) return false;
    if (options & (XMP_PROP_VALUE_IS_ARRAY | XMP_PROP_VALUE_IS_STRUCT)) return false;
    value = TextOf(text.get());
    return true;
  });
}

bool KimXMPData::SetText(const char* ns, const char* name, std::string_view value) {
  // A string_view need not end in a zero, which the toolkit's C interface needs.
  const std::string text(value);
  return Modify([&](_Xmp* tree) {
    // Clears the way for a simple value when the name holds an array or a structure.
    xmp_delete_property(tree, ns, name);
    return xmp_set_property(tree, ns, name, text.c_str(), 0);
  });
}

bool KimXMPData::Remove(const char* ns, const char* name) {
  // A property that was absent already counts as removed.
  return Modify([&](_Xmp* tree) { return xmp_delete_property(tree, ns, name) || !xmp_has_property(tree, ns, name); });
}

bool KimXMPData::RemoveNamespace(const char* ns) {
  return Modify([&](_Xmp* tree) {
    // Names are gathered first and deleted after the iterator is freed, so the tree does not
    // change under the iteration.
    std::vector<std::string> names;
    XmpIteratorPtr iterator = xmp_iterator_new(tree, ns, nullptr, XMP_ITER_JUSTCHILDREN);
    if (!iterator) return false;
    const XmpText schema = NewText();
    const XmpText name = NewText();
    const XmpText value = NewText();
    uint32_t options = 0;
    while (xmp_iterator_next(iterator, schema.get(), name.get(), value.get(), &options)) {
      if (*xmp_string_cstr(name.get())) names.push_back(TextOf(name.get()));
    }
    xmp_iterator_free(iterator);
    for (const std::string& property : names) xmp_delete_property(tree, ns, property.c_str());
    return !names.empty();
  });
}

bool KimXMPData::GetLangAlt(const char* ns, const char* name, std::string& value) const {
  return Read([&](_Xmp* tree) {
    XmpText text = NewText();
    if (!xmp_get_localized_text(tree, ns, name, nullptr, "x-default", nullptr, text.get(), nullptr)) return false;
    value = TextOf(text.get());
    return true;
  });
}

bool KimXMPData::SetLangAlt(const char* ns, const char* name, std::string_view value) {
  const std::string text(value);
  return Modify([&](_Xmp* tree) {
    uint32_t options = 0;
    // A simple property of that name is no language alternative; it gives way.
    if (xmp_get_property(tree, ns, name, nullptr, &options) && !(options & XMP_PROP_ARRAY_IS_ALTTEXT))
      xmp_delete_property(tree, ns, name);
    return xmp_set_localized_text(tree, ns, name, "", "x-default", text.c_str(), 0);
  });
}

bool KimXMPData::GetList(const char* ns, const char* name, std::vector<std::string>& values) const {
  return Read([&](_Xmp* tree) {
    XmpText text = NewText();
    uint32_t options = 0;
    if (!xmp_get_property(tree, ns, name, text.get(), &options)) return false;
    const bool is_array = options & XMP_PROP_VALUE_IS_ARRAY;
    if (!is_array && (options & XMP_PROP_VALUE_IS_STRUCT)) return false;
    // Filled apart from `values`, which so keeps its content when reading fails.
    std::vector<std::string> items;
    if (!is_array) items.push_back(TextOf(text.get()));
    // XMP arrays count from 1; the first index without an item ends the list, and an empty array
    // gives an empty list.
    for (int32_t index = 1; is_array && xmp_get_array_item(tree, ns, name, index, text.get(), nullptr); ++index)
      items.push_back(TextOf(text.get()));
    values = std::move(items);
    return true;
  });
}

bool KimXMPData::SetList(const char* ns, const char* name, const std::vector<std::string>& values, KimXMPArray kind) {
  return Modify([&](_Xmp* tree) {
    // Without this the items would be appended to the old ones. An empty `values` therefore just
    // removes the property.
    xmp_delete_property(tree, ns, name);
    for (const std::string& value : values)
      if (!xmp_append_array_item(tree, ns, name, ArrayOptions(kind), value.c_str(), 0)) return false;
    return true;
  });
}

bool KimXMPData::GetDate(const char* ns, const char* name, FILETIME& time) const {
  std::string text;
  SYSTEMTIME parts{};
  return GetText(ns, name, text) && ParseIsoDate(text, parts) && SystemTimeToFileTime(&parts, &time);
}

bool KimXMPData::SetDate(const char* ns, const char* name, const FILETIME& time) {
  SYSTEMTIME parts{};
  // The year must fit four digits: "10000-01-01" would fail in ParseIsoDate, which expects a dash
  // at position 4.
  if (!FileTimeToSystemTime(&time, &parts) || parts.wYear > 9999) return false;
  return SetText(ns, name, IsoDate(parts));
}

bool KimXMPData::GetInteger(const char* ns, const char* name, int32_t& value) const {
  std::string text;
  int64_t number = 0;
  // Parsed in 64 bits first, so 3000000000 is recognised as a number and then refused as too
  // large.
  if (!GetText(ns, name, text) || !ParseInteger(text, number) || number < INT32_MIN || number > INT32_MAX) return false;
  value = static_cast<int32_t>(number);
  return true;
}

bool KimXMPData::SetInteger(const char* ns, const char* name, int32_t value) {
  return SetText(ns, name, std::to_string(value));
}

bool KimXMPData::GetRational(const char* ns, const char* name, int64_t& numerator, int64_t& denominator) const {
  std::string text;
  return GetText(ns, name, text) && KimXMPParseRational(text, numerator, denominator);
}

bool KimXMPData::SetRational(const char* ns, const char* name, int64_t numerator, int64_t denominator) {
  return SetText(ns, name, std::to_string(numerator) + "/" + std::to_string(denominator));
}

bool KimXMPData::Readable() const {
  // Going through Read forces the parse, without which unparsed_ would still be at its initial
  // false.
  return Read([this](_Xmp*) { return !unparsed_; });
}

int KimXMPData::GetOrientation() const {
  int32_t orientation = 0;
  // The number is passed on unchecked, so it may lie outside the 1 to 8 that TIFF defines.
  return GetInteger(NS_TIFF, "Orientation", orientation) ? orientation : 0;
}
