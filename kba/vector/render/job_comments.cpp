// SPDX-License-Identifier: GPL-3.0-or-later
// The job comments sent ahead of a page drawn for a PostScript printer.
#include "kba/vector/render/job_comments.h"

#include "kba/vector/pen/gdi_pen.h"
#include "platform/gdi/blit.h"

namespace {

constexpr const char* kJobComments[] = {
    "\n%%Exported from Kelvo Orvane\n",
    "%%Copyright Kelvo. All rights reserved.\n",
    "%%KelvoOrvane\n",
};
constexpr COLORREF kWhite = 0xFFFFFF;

}  // namespace

void WritePSJobComments(HDC hdc) {
  for (const char* line : kJobComments) PostScriptPassThrough(hdc, line);
  SetPixel(hdc, 0, 0, kWhite);
}
