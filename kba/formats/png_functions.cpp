// SPDX-License-Identifier: GPL-3.0-or-later
// The libpng functions that the PNG reader and writers call, forwarded to
// libpng, which loads with the first PNG structure made instead of being
// linked: a process that never reads or writes a PNG file never maps it. The
// forwarders are hidden, so they serve only this module.
//
// Without libpng no structure is made (the creators answer null), so a PNG file
// reads as one libpng cannot take (kKbaWrongFormat) and the writers fail before
// writing (kKbaCannotOpen). Every other call needs a structure, and so comes
// only once the library is there.
#include <png.h>

#include <cstdlib>

#include "platform/win/library_functions.h"

namespace {

// One list of names drives the forwarding: it gives PngFunctions a slot per name and
// KP_FUNCTION_TABLE the names to work through. A caller's ordinary libpng call lands in the
// forwarder of that name, which hands its arguments on unchanged to the matching slot of the table
// behind Png(). Most forwarders go through KBA_PNG_CALL; png_error and png_longjmp use the table
// directly, because they must not return. Another libpng function needs both its name in the list
// and a forwarder below.
#define KBA_PNG_FUNCTIONS(X) \
  X(png_create_info_struct) X(png_create_read_struct_2) X(png_create_write_struct_2) \
  X(png_destroy_read_struct) X(png_destroy_write_struct) X(png_error) X(png_get_IHDR) X(png_get_PLTE) \
  X(png_get_bit_depth) X(png_get_channels) X(png_get_error_ptr) X(png_get_iCCP) X(png_get_io_ptr) \
  X(png_get_pHYs) X(png_get_rowbytes) X(png_get_tRNS) X(png_get_text) X(png_get_valid) X(png_init_io) \
  X(png_longjmp) X(png_read_end) X(png_read_info) X(png_read_rows) X(png_read_update_info) X(png_set_IHDR) \
  X(png_set_PLTE) X(png_set_benign_errors) X(png_set_bgr) X(png_set_compression_level) X(png_set_error_fn) \
  X(png_set_expand) X(png_set_filler) X(png_set_gray_to_rgb) X(png_set_iCCP) X(png_set_interlace_handling) \
  X(png_set_longjmp_fn) X(png_set_option) X(png_set_pHYs) X(png_set_packing) X(png_set_read_fn) \
  X(png_set_strip_16) X(png_set_strip_alpha) X(png_set_swap) X(png_set_tRNS) X(png_set_tRNS_to_alpha) \
  X(png_set_text) X(png_set_user_limits) X(png_set_write_fn) X(png_write_end) X(png_write_info) \
  X(png_write_rows)

struct PngFunctions {
  // A slot keeps the libpng name, so &PngFunctions::name and Png()->png_error can pick it;
  // KBA_PNG_CALL with a name that the list lacks does not compile.
  KBA_PNG_FUNCTIONS(KP_FUNCTION_SLOT)
};

// KBA_PNG_FILE has to be a string literal: set beside L"" the two join into one wide literal.
KP_FUNCTION_TABLE(PngFunctions, Png, KBA_PNG_FUNCTIONS, L"" KBA_PNG_FILE)

#define KBA_PNG_CALL(name, ...) kp::CallOrZero<Png, &PngFunctions::name>(__VA_ARGS__)

}  // namespace

// The parameter types must match png.h exactly. That is how the definition gets the C linkage
// declared there; with other types it would be a C++ overload, and callers would still look for
// the C symbol.
png_infop png_create_info_struct(png_const_structrp a) { return KBA_PNG_CALL(png_create_info_struct, a); }
// A null answer becomes a null PngStructs::png(), on which CreateInfo answers false and the
// destructor does nothing.
png_structp png_create_read_struct_2(png_const_charp a, png_voidp b, png_error_ptr c, png_error_ptr d, png_voidp e,
                                     png_malloc_ptr f, png_free_ptr g) {
  return KBA_PNG_CALL(png_create_read_struct_2, a, b, c, d, e, f, g);
}
png_structp png_create_write_struct_2(png_const_charp a, png_voidp b, png_error_ptr c, png_error_ptr d, png_voidp e,
                                      png_malloc_ptr f, png_free_ptr g) {
  return KBA_PNG_CALL(png_create_write_struct_2, a, b, c, d, e, f, g);
}
// Takes the addresses of the pointers, since libpng clears them as it frees. PngStructs passes
// null for b when no info structure was made.
void png_destroy_read_struct(png_structpp a, png_infopp b, png_infopp c) {
  return KBA_PNG_CALL(png_destroy_read_struct, a, b, c);
}
void png_destroy_write_struct(png_structpp a, png_infopp b) { return KBA_PNG_CALL(png_destroy_write_struct, a, b); }
// png.h declares this as not returning, and callers such as ReadThroughStream have no code for a
// return. The abort keeps that promise to the compiler should the call ever come back.
void png_error(png_const_structrp a, png_const_charp b) {
  Png()->png_error(a, b);
  std::abort();
}
png_uint_32 png_get_IHDR(png_const_structrp a, png_const_inforp b, png_uint_32* c, png_uint_32* d, int* e, int* f,
                         int* g, int* h, int* i) {
  return KBA_PNG_CALL(png_get_IHDR, a, b, c, d, e, f, g, h, i);
}
png_uint_32 png_get_PLTE(png_const_structrp a, png_inforp b, png_colorp* c, int* d) {
  return KBA_PNG_CALL(png_get_PLTE, a, b, c, d);
}
png_byte png_get_bit_depth(png_const_structrp a, png_const_inforp b) { return KBA_PNG_CALL(png_get_bit_depth, a, b); }
png_byte png_get_channels(png_const_structrp a, png_const_inforp b) { return KBA_PNG_CALL(png_get_channels, a, b); }
// Gives back the pointer last set with png_set_error_fn; CollectWarning takes it for its
// std::string.
png_voidp png_get_error_ptr(png_const_structrp a) { return KBA_PNG_CALL(png_get_error_ptr, a); }
png_uint_32 png_get_iCCP(png_const_structrp a, png_inforp b, png_charpp c, int* d, png_bytepp e, png_uint_32* f) {
  return KBA_PNG_CALL(png_get_iCCP, a, b, c, d, e, f);
}
// Gives back the pointer set with png_set_read_fn or png_set_write_fn, which the stream callbacks
// cast to tagSTREAMCB.
png_voidp png_get_io_ptr(png_const_structrp a) { return KBA_PNG_CALL(png_get_io_ptr, a); }
png_uint_32 png_get_pHYs(png_const_structrp a, png_const_inforp b, png_uint_32* c, png_uint_32* d, int* e) {
  return KBA_PNG_CALL(png_get_pHYs, a, b, c, d, e);
}
// After png_read_update_info this is the length of a transformed row, not of the stored one, so
// row buffers must be sized from a call made after it.
size_t png_get_rowbytes(png_const_structrp a, png_const_inforp b) { return KBA_PNG_CALL(png_get_rowbytes, a, b); }
png_uint_32 png_get_tRNS(png_const_structrp a, png_inforp b, png_bytep* c, int* d, png_color_16p* e) {
  return KBA_PNG_CALL(png_get_tRNS, a, b, c, d, e);
}
int png_get_text(png_const_structrp a, png_inforp b, png_textp* c, int* d) {
  return KBA_PNG_CALL(png_get_text, a, b, c, d);
}
png_uint_32 png_get_valid(png_const_structrp a, png_const_inforp b, png_uint_32 c) {
  return KBA_PNG_CALL(png_get_valid, a, b, c);
}
// libpng itself reads or writes through this FILE, so it and this module must share one C runtime.
void png_init_io(png_structrp a, png_FILE_p b) { return KBA_PNG_CALL(png_init_io, a, b); }
// Declared as not returning, like png_error; JumpToRecoveryPoint, itself [[noreturn]], relies on
// it.
void png_longjmp(png_const_structrp a, int b) {
  Png()->png_longjmp(a, b);
  std::abort();
}
void png_read_end(png_structrp a, png_inforp b) { return KBA_PNG_CALL(png_read_end, a, b); }
void png_read_info(png_structrp a, png_inforp b) { return KBA_PNG_CALL(png_read_info, a, b); }
// For an interlaced image a later pass fills in only its own pixels, so b must lead to the same
// row memory, contents kept, in every pass.
void png_read_rows(png_structrp a, png_bytepp b, png_bytepp c, png_uint_32 d) {
  return KBA_PNG_CALL(png_read_rows, a, b, c, d);
}
// Comes after the png_set_ transformations and before png_get_rowbytes, because it works their
// effect into the info structure.
void png_read_update_info(png_structrp a, png_inforp b) { return KBA_PNG_CALL(png_read_update_info, a, b); }
void png_set_IHDR(png_const_structrp a, png_inforp b, png_uint_32 c, png_uint_32 d, int e, int f, int g, int h, int i) {
  return KBA_PNG_CALL(png_set_IHDR, a, b, c, d, e, f, g, h, i);
}
void png_set_PLTE(png_structrp a, png_inforp b, png_const_colorp c, int d) {
  return KBA_PNG_CALL(png_set_PLTE, a, b, c, d);
}
void png_set_benign_errors(png_structrp a, int b) { return KBA_PNG_CALL(png_set_benign_errors, a, b); }
void png_set_bgr(png_structrp a) { return KBA_PNG_CALL(png_set_bgr, a); }
void png_set_compression_level(png_structrp a, int b) { return KBA_PNG_CALL(png_set_compression_level, a, b); }
void png_set_error_fn(png_structrp a, png_voidp b, png_error_ptr c, png_error_ptr d) {
  return KBA_PNG_CALL(png_set_error_fn, a, b, c, d);
}
void png_set_expand(png_structrp a) { return KBA_PNG_CALL(png_set_expand, a); }
// When reading, b is the value of the added byte, as 0xFF for opaque alpha; when writing, libpng
// drops the extra byte of each pixel and b does not matter.
void png_set_filler(png_structrp a, png_uint_32 b, int c) { return KBA_PNG_CALL(png_set_filler, a, b, c); }
void png_set_gray_to_rgb(png_structrp a) { return KBA_PNG_CALL(png_set_gray_to_rgb, a); }
void png_set_iCCP(png_const_structrp a, png_inforp b, png_const_charp c, int d, png_const_bytep e, png_uint_32 f) {
  return KBA_PNG_CALL(png_set_iCCP, a, b, c, d, e, f);
}
// Answers how often the caller must go through all rows: 7 for an Adam7 image, 1 for one that is
// not interlaced.
int png_set_interlace_handling(png_structrp a) { return KBA_PNG_CALL(png_set_interlace_handling, a); }
// The png_jmpbuf macro in PngRunGuarded expands to a call of this function, so it is needed
// although no caller names it. The size c lets libpng detect a jmp_buf that differs from its own.
jmp_buf* png_set_longjmp_fn(png_structrp a, png_longjmp_ptr b, size_t c) {
  return KBA_PNG_CALL(png_set_longjmp_fn, a, b, c);
}
int png_set_option(png_structrp a, int b, int c) { return KBA_PNG_CALL(png_set_option, a, b, c); }
void png_set_pHYs(png_const_structrp a, png_inforp b, png_uint_32 c, png_uint_32 d, int e) {
  return KBA_PNG_CALL(png_set_pHYs, a, b, c, d, e);
}
// Gives samples below 8 bits a byte each; the row-by-row reader needs this for 2-bit files, which
// PackNibbles then packs into 4-bit pixels.
void png_set_packing(png_structrp a) { return KBA_PNG_CALL(png_set_packing, a); }
void png_set_read_fn(png_structrp a, png_voidp b, png_rw_ptr c) { return KBA_PNG_CALL(png_set_read_fn, a, b, c); }
void png_set_strip_16(png_structrp a) { return KBA_PNG_CALL(png_set_strip_16, a); }
void png_set_strip_alpha(png_structrp a) { return KBA_PNG_CALL(png_set_strip_alpha, a); }
void png_set_swap(png_structrp a) { return KBA_PNG_CALL(png_set_swap, a); }
void png_set_tRNS(png_structrp a, png_inforp b, png_const_bytep c, int d, png_const_color_16p e) {
  return KBA_PNG_CALL(png_set_tRNS, a, b, c, d, e);
}
void png_set_tRNS_to_alpha(png_structrp a) { return KBA_PNG_CALL(png_set_tRNS_to_alpha, a); }
void png_set_text(png_const_structrp a, png_inforp b, png_const_textp c, int d) {
  return KBA_PNG_CALL(png_set_text, a, b, c, d);
}
// b limits the width and c the height; a larger image raises libpng's error when its header is
// read.
void png_set_user_limits(png_structrp a, png_uint_32 b, png_uint_32 c) {
  return KBA_PNG_CALL(png_set_user_limits, a, b, c);
}
void png_set_write_fn(png_structrp a, png_voidp b, png_rw_ptr c, png_flush_ptr d) {
  return KBA_PNG_CALL(png_set_write_fn, a, b, c, d);
}
void png_write_end(png_structrp a, png_inforp b) { return KBA_PNG_CALL(png_write_end, a, b); }
void png_write_info(png_structrp a, png_const_inforp b) { return KBA_PNG_CALL(png_write_info, a, b); }
// With interlace handling on, each pass gets full-width rows, and libpng picks out the pixels that
// belong to the pass.
void png_write_rows(png_structrp a, png_bytepp b, png_uint_32 c) { return KBA_PNG_CALL(png_write_rows, a, b, c); }
