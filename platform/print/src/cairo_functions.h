// SPDX-License-Identifier: GPL-3.0-or-later
// The functions of cairo that make a print job's PDF pages, loaded with the first page drawn
// for print: a process that never prints never maps cairo (and pixman and the X libraries
// under it).
#pragma once

#include <cairo-pdf.h>
#include <cairo.h>

#include "platform/win/library_functions.h"

#define KP_CAIRO_FUNCTIONS(X)                                                                                  \
  X(cairo_create) X(cairo_destroy) X(cairo_get_source) X(cairo_image_surface_create_for_data) X(cairo_paint)   \
  X(cairo_pattern_set_filter) X(cairo_pdf_surface_create_for_stream) X(cairo_pdf_surface_set_metadata)          \
  X(cairo_restore) X(cairo_save) X(cairo_scale) X(cairo_set_source_surface) X(cairo_show_page) X(cairo_status) \
  X(cairo_surface_destroy) X(cairo_surface_finish) X(cairo_surface_status)

namespace kp::print {

struct CairoFunctions {
  KP_CAIRO_FUNCTIONS(KP_FUNCTION_SLOT)
};

// Null when cairo is not present: then no page can be printed.
const CairoFunctions* Cairo();

}  // namespace kp::print
