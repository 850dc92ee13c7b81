// SPDX-License-Identifier: GPL-3.0-or-later
// The text libraries (FreeType for outlines, Fontconfig for the installed faces, HarfBuzz for
// shaping), loaded together when a font is first matched, measured or drawn instead of linked:
// a process that never handles text never maps them, nor what lies under them (GLib,
// Graphite, Brotli). The platform library's calls reach forwarders under the libraries' own
// names; they are hidden, so they never stand in for the libraries before another library of
// the process.
//
// Without any one of the three files the table is absent and every forwarder answers as its
// library does on failure: FreeType cannot start and Fontconfig has no configuration, so no
// face opens, and every later call, which takes a face, a pattern or a shaping object, is
// never made.
#pragma once

#include <fontconfig/fontconfig.h>
#include <hb-aat.h>
#include <hb-ft.h>
#include <hb-ot.h>
#include <hb.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_FONT_FORMATS_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include "platform/win/library_functions.h"

#define KP_FREETYPE_FUNCTIONS(X)                                                                                 \
  X(FT_Init_FreeType) X(FT_New_Face) X(FT_Done_Face) X(FT_Set_Char_Size) X(FT_Get_Char_Index) X(FT_Get_First_Char) \
  X(FT_Get_Next_Char) X(FT_Get_FSType_Flags) X(FT_Get_Font_Format) X(FT_Get_Sfnt_Table) X(FT_Load_Sfnt_Table)    \
  X(FT_Load_Glyph) X(FT_Render_Glyph) X(FT_Outline_EmboldenXY) X(FT_Outline_Get_CBox) X(FT_Outline_Render)       \
  X(FT_Outline_Transform) X(FT_Vector_Transform)

#define KP_FONTCONFIG_FUNCTIONS(X)                                                                             \
  X(FcConfigReference) X(FcConfigDestroy) X(FcConfigUptoDate) X(FcInitReinitialize) X(FcConfigSubstitute)       \
  X(FcDefaultSubstitute) X(FcFontMatch) X(FcFontSort) X(FcFontList) X(FcFontSetDestroy) X(FcObjectSetVaBuild)   \
  X(FcObjectSetDestroy) X(FcPatternCreate) X(FcPatternDestroy) X(FcPatternAddString) X(FcPatternAddInteger)     \
  X(FcPatternAddBool) X(FcPatternGetString) X(FcPatternGetInteger) X(FcPatternGetCharSet) X(FcCharSetHasChar) \
  X(FcWeightFromOpenType) X(FcWeightToOpenType)

#define KP_HARFBUZZ_FUNCTIONS(X)                                                                                     \
  X(hb_ft_font_create_referenced) X(hb_ft_font_set_load_flags) X(hb_font_create_sub_font) X(hb_font_destroy)         \
  X(hb_font_set_funcs) X(hb_font_get_face) X(hb_font_get_glyph_h_advance) X(hb_font_funcs_create)                    \
  X(hb_font_funcs_set_nominal_glyph_func) X(hb_font_funcs_make_immutable) X(hb_buffer_create) X(hb_buffer_destroy)   \
  X(hb_buffer_add_utf32) X(hb_buffer_set_direction) X(hb_buffer_guess_segment_properties)                            \
  X(hb_buffer_get_glyph_infos) X(hb_buffer_get_glyph_positions) X(hb_shape) X(hb_shape_plan_create_cached)           \
  X(hb_shape_plan_destroy) X(hb_ot_shape_plan_collect_lookups) X(hb_ot_layout_lookup_collect_glyphs)                 \
  X(hb_ot_layout_get_glyph_class) X(hb_aat_layout_has_substitution) X(hb_aat_layout_has_positioning)                 \
  X(hb_aat_layout_has_tracking) X(hb_face_reference_table) X(hb_blob_get_data) X(hb_blob_destroy) X(hb_set_create)   \
  X(hb_set_destroy) X(hb_set_clear) X(hb_set_add) X(hb_set_add_range) X(hb_set_has) X(hb_set_next)                   \
  X(hb_language_get_default) X(hb_unicode_funcs_get_default) X(hb_unicode_script)

namespace kp::gdi {

struct TextLibraryFunctions {
  KP_FREETYPE_FUNCTIONS(KP_FUNCTION_SLOT)
  KP_FONTCONFIG_FUNCTIONS(KP_FUNCTION_SLOT)
  KP_HARFBUZZ_FUNCTIONS(KP_FUNCTION_SLOT)
};

// Null when a text library is not present.
const TextLibraryFunctions* TextLibraries();

}  // namespace kp::gdi

// The library function `name` called with the arguments, or its result type's zero when the
// libraries are not present.
#define KP_TEXT_CALL(name, ...) \
  kp::CallOrZero<kp::gdi::TextLibraries, &kp::gdi::TextLibraryFunctions::name>(__VA_ARGS__)
