// SPDX-License-Identifier: GPL-3.0-or-later
// The XMP toolkit's functions that the XMP layer calls, forwarded to Exempi, which loads with the
// first packet parsed, made or changed (the toolkit starts then too) instead of being linked:
// a process that never touches XMP no longer maps the library nor starts its toolkit. The
// forwarders and the namespace constants are hidden, so they serve only this module.
//
// Without Exempi the toolkit does not start (xmp_init answers false), so no packet is parsed
// or made and every XMP question answers as for a packet without the property.
#include <exempi/xmp.h>
#include <exempi/xmpconsts.h>

#include "platform/win/library_functions.h"

// The namespaces the suite's XMP items name, as the toolkit knows them.
const char NS_XAP[] = "http://ns.adobe.com/xap/1.0/";
const char NS_DC[] = "http://purl.org/dc/elements/1.1/";
const char NS_EXIF[] = "http://ns.adobe.com/exif/1.0/";
const char NS_EXIF_AUX[] = "http://ns.adobe.com/exif/1.0/aux/";
const char NS_TIFF[] = "http://ns.adobe.com/tiff/1.0/";
const char NS_PHOTOSHOP[] = "http://ns.adobe.com/photoshop/1.0/";
const char NS_IPTC4XMP[] = "http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/";

namespace {

#define KBA_EXEMPI_FUNCTIONS(X) \
  X(xmp_append_array_item)      \
  X(xmp_copy)                   \
  X(xmp_delete_property)        \
  X(xmp_free)                   \
  X(xmp_get_array_item)         \
  X(xmp_get_localized_text)     \
  X(xmp_get_property)           \
  X(xmp_has_property)           \
  X(xmp_init)                   \
  X(xmp_iterator_free)          \
  X(xmp_iterator_new)           \
  X(xmp_iterator_next)          \
  X(xmp_namespace_prefix)       \
  X(xmp_new)                    \
  X(xmp_new_empty)              \
  X(xmp_register_namespace)     \
  X(xmp_serialize)              \
  X(xmp_set_localized_text)     \
  X(xmp_set_property)           \
  X(xmp_string_cstr)            \
  X(xmp_string_free)            \
  X(xmp_string_len)             \
  X(xmp_string_new)

struct ExempiFunctions {
  KBA_EXEMPI_FUNCTIONS(KP_FUNCTION_SLOT)
};

KP_FUNCTION_TABLE(ExempiFunctions, Exempi, KBA_EXEMPI_FUNCTIONS, L"" KBA_EXEMPI_FILE)

#define KBA_EXEMPI_CALL(name, ...) kp::CallOrZero<Exempi, &ExempiFunctions::name>(__VA_ARGS__)

}  // namespace

bool xmp_append_array_item(XmpPtr a, const char* b, const char* c, unsigned int d, const char* e, unsigned int f) {
  return KBA_EXEMPI_CALL(xmp_append_array_item, a, b, c, d, e, f);
}
XmpPtr xmp_copy(XmpPtr a) { return KBA_EXEMPI_CALL(xmp_copy, a); }
bool xmp_delete_property(XmpPtr a, const char* b, const char* c) {
  return KBA_EXEMPI_CALL(xmp_delete_property, a, b, c);
}
bool xmp_free(XmpPtr a) { return KBA_EXEMPI_CALL(xmp_free, a); }
bool xmp_get_array_item(XmpPtr a, const char* b, const char* c, int d, XmpStringPtr e, unsigned int* f) {
  return KBA_EXEMPI_CALL(xmp_get_array_item, a, b, c, d, e, f);
}
bool xmp_get_localized_text(XmpPtr a, const char* b, const char* c, const char* d, const char* e, XmpStringPtr f,
                            XmpStringPtr g, unsigned int* h) {
  return KBA_EXEMPI_CALL(xmp_get_localized_text, a, b, c, d, e, f, g, h);
}
bool xmp_get_property(XmpPtr a, const char* b, const char* c, XmpStringPtr d, unsigned int* e) {
  return KBA_EXEMPI_CALL(xmp_get_property, a, b, c, d, e);
}
bool xmp_has_property(XmpPtr a, const char* b, const char* c) { return KBA_EXEMPI_CALL(xmp_has_property, a, b, c); }
bool xmp_init() { return KBA_EXEMPI_CALL(xmp_init); }
bool xmp_iterator_free(XmpIteratorPtr a) { return KBA_EXEMPI_CALL(xmp_iterator_free, a); }
XmpIteratorPtr xmp_iterator_new(XmpPtr a, const char* b, const char* c, XmpIterOptions d) {
  return KBA_EXEMPI_CALL(xmp_iterator_new, a, b, c, d);
}
bool xmp_iterator_next(XmpIteratorPtr a, XmpStringPtr b, XmpStringPtr c, XmpStringPtr d, unsigned int* e) {
  return KBA_EXEMPI_CALL(xmp_iterator_next, a, b, c, d, e);
}
bool xmp_namespace_prefix(const char* a, XmpStringPtr b) { return KBA_EXEMPI_CALL(xmp_namespace_prefix, a, b); }
XmpPtr xmp_new(const char* a, size_t b) { return KBA_EXEMPI_CALL(xmp_new, a, b); }
XmpPtr xmp_new_empty() { return KBA_EXEMPI_CALL(xmp_new_empty); }
bool xmp_register_namespace(const char* a, const char* b, XmpStringPtr c) {
  return KBA_EXEMPI_CALL(xmp_register_namespace, a, b, c);
}
bool xmp_serialize(XmpPtr a, XmpStringPtr b, unsigned int c, unsigned int d) {
  return KBA_EXEMPI_CALL(xmp_serialize, a, b, c, d);
}
bool xmp_set_localized_text(XmpPtr a, const char* b, const char* c, const char* d, const char* e, const char* f,
                            unsigned int g) {
  return KBA_EXEMPI_CALL(xmp_set_localized_text, a, b, c, d, e, f, g);
}
bool xmp_set_property(XmpPtr a, const char* b, const char* c, const char* d, unsigned int e) {
  return KBA_EXEMPI_CALL(xmp_set_property, a, b, c, d, e);
}
const char* xmp_string_cstr(XmpStringPtr a) { return KBA_EXEMPI_CALL(xmp_string_cstr, a); }
void xmp_string_free(XmpStringPtr a) { return KBA_EXEMPI_CALL(xmp_string_free, a); }
size_t xmp_string_len(XmpStringPtr a) { return KBA_EXEMPI_CALL(xmp_string_len, a); }
XmpStringPtr xmp_string_new() { return KBA_EXEMPI_CALL(xmp_string_new); }
