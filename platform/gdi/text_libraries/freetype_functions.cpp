// SPDX-License-Identifier: GPL-3.0-or-later
// The FreeType functions that the text code calls, forwarded to the library loaded on first use
// (text_libraries.h). Without it every call that answers an error answers that the library is
// missing, so FT_Init_FreeType gives no library and no face ever opens.
#include "platform/gdi/text_libraries/text_libraries.h"

// FreeType's headers mark its functions for export from whatever library defines them; these
// forwarders are the platform library's own, so the assembler is told to keep each name hidden.
#define KP_HIDDEN(name) asm(".hidden " #name);
KP_FREETYPE_FUNCTIONS(KP_HIDDEN)

#define KP_FREETYPE_ERROR_CALL(name, ...) \
  (kp::gdi::TextLibraries() ? kp::gdi::TextLibraries()->name(__VA_ARGS__) : FT_Err_Invalid_Library_Handle)

FT_Error FT_Init_FreeType(FT_Library* library) { return KP_FREETYPE_ERROR_CALL(FT_Init_FreeType, library); }
FT_Error FT_New_Face(FT_Library library, const char* path, FT_Long index, FT_Face* face) {
  return KP_FREETYPE_ERROR_CALL(FT_New_Face, library, path, index, face);
}
FT_Error FT_Done_Face(FT_Face face) { return KP_FREETYPE_ERROR_CALL(FT_Done_Face, face); }
FT_Error FT_Set_Char_Size(FT_Face face, FT_F26Dot6 width, FT_F26Dot6 height, FT_UInt x_dpi, FT_UInt y_dpi) {
  return KP_FREETYPE_ERROR_CALL(FT_Set_Char_Size, face, width, height, x_dpi, y_dpi);
}
FT_UInt FT_Get_Char_Index(FT_Face face, FT_ULong code) { return KP_TEXT_CALL(FT_Get_Char_Index, face, code); }
FT_ULong FT_Get_First_Char(FT_Face face, FT_UInt* glyph) { return KP_TEXT_CALL(FT_Get_First_Char, face, glyph); }
FT_ULong FT_Get_Next_Char(FT_Face face, FT_ULong code, FT_UInt* glyph) {
  return KP_TEXT_CALL(FT_Get_Next_Char, face, code, glyph);
}
FT_UShort FT_Get_FSType_Flags(FT_Face face) { return KP_TEXT_CALL(FT_Get_FSType_Flags, face); }
const char* FT_Get_Font_Format(FT_Face face) { return KP_TEXT_CALL(FT_Get_Font_Format, face); }
void* FT_Get_Sfnt_Table(FT_Face face, FT_Sfnt_Tag tag) { return KP_TEXT_CALL(FT_Get_Sfnt_Table, face, tag); }
FT_Error FT_Load_Sfnt_Table(FT_Face face, FT_ULong tag, FT_Long offset, FT_Byte* buffer, FT_ULong* length) {
  return KP_FREETYPE_ERROR_CALL(FT_Load_Sfnt_Table, face, tag, offset, buffer, length);
}
FT_Error FT_Load_Glyph(FT_Face face, FT_UInt glyph, FT_Int32 flags) {
  return KP_FREETYPE_ERROR_CALL(FT_Load_Glyph, face, glyph, flags);
}
FT_Error FT_Render_Glyph(FT_GlyphSlot slot, FT_Render_Mode mode) {
  return KP_FREETYPE_ERROR_CALL(FT_Render_Glyph, slot, mode);
}
FT_Error FT_Outline_EmboldenXY(FT_Outline* outline, FT_Pos x, FT_Pos y) {
  return KP_FREETYPE_ERROR_CALL(FT_Outline_EmboldenXY, outline, x, y);
}
void FT_Outline_Get_CBox(const FT_Outline* outline, FT_BBox* box) { KP_TEXT_CALL(FT_Outline_Get_CBox, outline, box); }
FT_Error FT_Outline_Render(FT_Library library, FT_Outline* outline, FT_Raster_Params* params) {
  return KP_FREETYPE_ERROR_CALL(FT_Outline_Render, library, outline, params);
}
void FT_Outline_Transform(const FT_Outline* outline, const FT_Matrix* matrix) {
  KP_TEXT_CALL(FT_Outline_Transform, outline, matrix);
}
void FT_Vector_Transform(FT_Vector* vector, const FT_Matrix* matrix) { KP_TEXT_CALL(FT_Vector_Transform, vector, matrix); }
