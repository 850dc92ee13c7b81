// SPDX-License-Identifier: GPL-3.0-or-later
// The pages of histogram equalisation, explosion, exposure and the shader filter.
#include <new>

#include "klu/controls/values/slider_ctrl.h"
#include "klu/filters/pages/simple_page.h"
#include "klu/filters/pages/simple_page_groups.h"

namespace {

using enum PageControl;
using enum PageHandler;
using P = CSimpleFilterPage;

const PageParam kEqualize[] = {{.key = L"RGB", .control = Check, .id = 21029}};

const PageParam kExplosion[] = {{.key = L"ExplosionShift", .control = Slider, .id = 21030, .minimum = 5,
                                 .maximum = 100, .initial = 15, .format = L"%3.0f", .flags = ESF_EDIT}};

const PageParam kExposure[] = {
    {.key = L"ExposureType", .control = Combo, .id = 21034},
    {.key = L"AutoEnhance", .control = Check, .id = 21031, .initial = 1, .handler = ModeChanged},
    {.key = L"ColorCast", .control = Check, .id = 21032},
    {.key = L"ManualEnhancement", .control = Radio, .id = 21035, .minimum = 0, .maximum = 3,
     .buttons = {21036, 21037, 21038}},
    {.key = L"Intensity", .control = Combo, .id = 21033, .initial = 1},
};
bool ManualExposure(const P& p) { return p.Int(L"AutoEnhance") == 0; }
const PageRule kExposureRules[] = {{21033, ManualExposure}, {21034, ManualExposure}, {21035, ManualExposure},
                                   {21036, ManualExposure}, {21037, ManualExposure}, {21038, ManualExposure}};

const PageParam kShader[] = {{.key = L"SourceCode", .type = PageValue::String, .control = Text, .id = 21100}};

const SimplePageSpec kTablePages[] = {
    {3136, kEqualize},
    {3137, kExplosion},
    {3138, kExposure, kExposureRules},
    {3142, kShader},
};

}  // namespace

CFilterPage2* CreateEqualizeToProfilePage(UINT templateId) { return CreateTablePage(kTablePages, templateId); }
