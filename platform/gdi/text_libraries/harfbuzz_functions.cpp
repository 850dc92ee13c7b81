// SPDX-License-Identifier: GPL-3.0-or-later
// The HarfBuzz functions that the text shaping calls, forwarded to the library loaded on first
// use (text_libraries.h). Without it there is no font, buffer, plan or set: each call answers
// null, zero or false, and a buffer holds no glyphs.
#include "platform/gdi/text_libraries/text_libraries.h"

namespace {

// The items of a buffer or blob through `items`, or none (and a length of zero) without the
// library.
template <typename Item, typename Object>
Item* ItemsOf(Item* (*kp::gdi::TextLibraryFunctions::*items)(Object*, unsigned*), Object* object,
              unsigned* length) {
  // CallOrZero could only supply the null result. The length comes back through a pointer, so this
  // template tests the table itself and writes both answers.
  if (const auto* libraries = kp::gdi::TextLibraries()) return (libraries->*items)(object, length);
  // A caller that loops up to its length variable then runs zero times instead of reading an unset
  // count. A null `length` is accepted, as in the library.
  if (length) *length = 0;
  return nullptr;
}

}  // namespace

// The font takes its own reference on the FreeType face, and hb_font_destroy gives it back, so the
// caller may drop its own reference while the font lives.
hb_font_t* hb_ft_font_create_referenced(FT_Face face) { return KP_TEXT_CALL(hb_ft_font_create_referenced, face); }
void hb_ft_font_set_load_flags(hb_font_t* font, int flags) { KP_TEXT_CALL(hb_ft_font_set_load_flags, font, flags); }
// The child keeps a reference to its parent and asks it for whatever its own functions do not
// answer. Replacing one callback with hb_font_set_funcs therefore leaves advances and outlines to
// the parent.
hb_font_t* hb_font_create_sub_font(hb_font_t* parent) { return KP_TEXT_CALL(hb_font_create_sub_font, parent); }
void hb_font_destroy(hb_font_t* font) { KP_TEXT_CALL(hb_font_destroy, font); }
void hb_font_set_funcs(hb_font_t* font, hb_font_funcs_t* funcs, void* data, hb_destroy_func_t destroy) {
  KP_TEXT_CALL(hb_font_set_funcs, font, funcs, data, destroy);
}
// The face is borrowed from the font: it is not destroyed by the caller and lasts no longer than
// the font holds it.
hb_face_t* hb_font_get_face(hb_font_t* font) { return KP_TEXT_CALL(hb_font_get_face, font); }
hb_position_t hb_font_get_glyph_h_advance(hb_font_t* font, hb_codepoint_t glyph) {
  return KP_TEXT_CALL(hb_font_get_glyph_h_advance, font, glyph);
}
hb_font_funcs_t* hb_font_funcs_create() { return KP_TEXT_CALL(hb_font_funcs_create); }
void hb_font_funcs_set_nominal_glyph_func(hb_font_funcs_t* funcs, hb_font_get_nominal_glyph_func_t func, void* data,
                                          hb_destroy_func_t destroy) {
  KP_TEXT_CALL(hb_font_funcs_set_nominal_glyph_func, funcs, func, data, destroy);
}
// Comes after the last setter, because HarfBuzz ignores callbacks set on an immutable table.
void hb_font_funcs_make_immutable(hb_font_funcs_t* funcs) { KP_TEXT_CALL(hb_font_funcs_make_immutable, funcs); }
hb_buffer_t* hb_buffer_create() { return KP_TEXT_CALL(hb_buffer_create); }
void hb_buffer_destroy(hb_buffer_t* buffer) { KP_TEXT_CALL(hb_buffer_destroy, buffer); }
// `offset` and `item_length` select the run to shape, and the text around it serves only as
// context for joining. With length 10, offset 3 and item_length 4, characters 3 to 6 are added and
// their clusters are 3 to 6, counted from the start of `text`.
void hb_buffer_add_utf32(hb_buffer_t* buffer, const uint32_t* text, int length, unsigned offset, int item_length) {
  KP_TEXT_CALL(hb_buffer_add_utf32, buffer, text, length, offset, item_length);
}
void hb_buffer_set_direction(hb_buffer_t* buffer, hb_direction_t direction) {
  KP_TEXT_CALL(hb_buffer_set_direction, buffer, direction);
}
// Fills in only what is still unset, judging by the buffer's text, so the text must be added first
// and a direction already set is kept.
void hb_buffer_guess_segment_properties(hb_buffer_t* buffer) { KP_TEXT_CALL(hb_buffer_guess_segment_properties, buffer); }
// The array belongs to the buffer and changes meaning with hb_shape: `codepoint` holds a character
// before it and a glyph index after it.
hb_glyph_info_t* hb_buffer_get_glyph_infos(hb_buffer_t* buffer, unsigned* length) {
  return ItemsOf(&kp::gdi::TextLibraryFunctions::hb_buffer_get_glyph_infos, buffer, length);
}
// Runs parallel to the glyph infos: after shaping, entry i of both arrays describes the same
// glyph.
hb_glyph_position_t* hb_buffer_get_glyph_positions(hb_buffer_t* buffer, unsigned* length) {
  return ItemsOf(&kp::gdi::TextLibraryFunctions::hb_buffer_get_glyph_positions, buffer, length);
}
void hb_shape(hb_font_t* font, hb_buffer_t* buffer, const hb_feature_t* features, unsigned count) {
  KP_TEXT_CALL(hb_shape, font, buffer, features, count);
}
// A cached plan is still a counted reference, so each one obtained is paired with
// hb_shape_plan_destroy.
hb_shape_plan_t* hb_shape_plan_create_cached(hb_face_t* face, const hb_segment_properties_t* properties,
                                             const hb_feature_t* features, unsigned count, const char* const* shapers) {
  return KP_TEXT_CALL(hb_shape_plan_create_cached, face, properties, features, count, shapers);
}
void hb_shape_plan_destroy(hb_shape_plan_t* plan) { KP_TEXT_CALL(hb_shape_plan_destroy, plan); }
void hb_ot_shape_plan_collect_lookups(hb_shape_plan_t* plan, hb_tag_t table, hb_set_t* lookups) {
  KP_TEXT_CALL(hb_ot_shape_plan_collect_lookups, plan, table, lookups);
}
// HarfBuzz accepts null for any of the four sets whose glyphs are not wanted.
void hb_ot_layout_lookup_collect_glyphs(hb_face_t* face, hb_tag_t table, unsigned lookup, hb_set_t* before,
                                        hb_set_t* input, hb_set_t* after, hb_set_t* output) {
  KP_TEXT_CALL(hb_ot_layout_lookup_collect_glyphs, face, table, lookup, before, input, after, output);
}
// The zero answered without the library equals the unclassified class, the same as for a glyph the
// font does not classify.
hb_ot_layout_glyph_class_t hb_ot_layout_get_glyph_class(hb_face_t* face, hb_codepoint_t glyph) {
  return KP_TEXT_CALL(hb_ot_layout_get_glyph_class, face, glyph);
}
hb_bool_t hb_aat_layout_has_substitution(hb_face_t* face) { return KP_TEXT_CALL(hb_aat_layout_has_substitution, face); }
hb_bool_t hb_aat_layout_has_positioning(hb_face_t* face) { return KP_TEXT_CALL(hb_aat_layout_has_positioning, face); }
hb_bool_t hb_aat_layout_has_tracking(hb_face_t* face) { return KP_TEXT_CALL(hb_aat_layout_has_tracking, face); }
hb_blob_t* hb_face_reference_table(const hb_face_t* face, hb_tag_t tag) {
  return KP_TEXT_CALL(hb_face_reference_table, face, tag);
}
// The bytes belong to the blob and must not be read after hb_blob_destroy.
const char* hb_blob_get_data(hb_blob_t* blob, unsigned* length) {
  return ItemsOf(&kp::gdi::TextLibraryFunctions::hb_blob_get_data, blob, length);
}
void hb_blob_destroy(hb_blob_t* blob) { KP_TEXT_CALL(hb_blob_destroy, blob); }
hb_set_t* hb_set_create() { return KP_TEXT_CALL(hb_set_create); }
void hb_set_destroy(hb_set_t* set) { KP_TEXT_CALL(hb_set_destroy, set); }
void hb_set_clear(hb_set_t* set) { KP_TEXT_CALL(hb_set_clear, set); }
void hb_set_add(hb_set_t* set, hb_codepoint_t value) { KP_TEXT_CALL(hb_set_add, set, value); }
// Both ends are included: 32 to 126 adds 95 values.
void hb_set_add_range(hb_set_t* set, hb_codepoint_t first, hb_codepoint_t last) {
  KP_TEXT_CALL(hb_set_add_range, set, first, last);
}
hb_bool_t hb_set_has(const hb_set_t* set, hb_codepoint_t value) { return KP_TEXT_CALL(hb_set_has, set, value); }
// Iteration starts from HB_SET_VALUE_INVALID and moves `value` to the next larger member. False
// ends it, so without the library such a loop has no rounds.
hb_bool_t hb_set_next(const hb_set_t* set, hb_codepoint_t* value) { return KP_TEXT_CALL(hb_set_next, set, value); }
hb_language_t hb_language_get_default() { return KP_TEXT_CALL(hb_language_get_default); }
hb_unicode_funcs_t* hb_unicode_funcs_get_default() { return KP_TEXT_CALL(hb_unicode_funcs_get_default); }
hb_script_t hb_unicode_script(hb_unicode_funcs_t* funcs, hb_codepoint_t character) {
  return KP_TEXT_CALL(hb_unicode_script, funcs, character);
}
