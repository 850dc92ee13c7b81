// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/envelope_note_page.h"

#include "klu/controls/values/slider_ctrl.h"

namespace {

using enum PageControl;

constexpr int kSliderWithEdit = ESF_EDIT | ESF_NARROWEDIT;
constexpr int kEdgeMiddles = 170;

const PageParam kNote[] = {
    {.key = L"EnvelopeNotePlacement", .control = Combo, .id = 20995, .readsDefaults = false},
    {.key = L"EnvelopeNoteColor", .type = PageValue::Colour, .control = Colour, .id = 20993, .readsDefaults = false},
    {.key = L"EnvelopeNoteBkgndColor", .type = PageValue::Colour, .control = Colour, .id = 20992,
     .readsDefaults = false},
    {.key = L"EnvelopeNoteShadow", .control = Slider, .id = 20996, .minimum = 0, .maximum = 100, .initial = 6,
     .format = L"%4.0f", .flags = kSliderWithEdit, .readsDefaults = false},
    {.key = L"EnvelopeNoteShadowOffset", .control = Slider, .id = 20994, .minimum = 0, .maximum = 100,
     .format = L"%4.0f", .flags = kSliderWithEdit, .readsDefaults = false},
    {.key = L"EnvelopeNoteShadowAngle", .control = Angle, .id = 20991, .flags = 1, .readsDefaults = false},
    // The edges with holes (1 top, 4 left, 16 right, 64 bottom), each switched on its own at the
    // middle of its edge: the cells 1, 3, 5 and 7 of the picker.
    {.key = L"EnvelopeNoteStyle", .control = Cells, .id = 20997, .initial = 4, .flags = kEdgeMiddles,
     .readsDefaults = false},
};
const SimplePageTable kNoteTable{CEnvelopeFilterPPNote::kTemplate, kNote};

}  // namespace

CEnvelopeFilterPPNote::CEnvelopeFilterPPNote() : CEnvelopeFilterPPDrawn(kNoteTable) {}
