// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/size_config.h"

#include <cstdlib>

int32_t* CTIESizeConfig::resample_table_ = nullptr;
uint8_t* CTIESizeConfig::lookup_table_ = nullptr;

void CTIESizeConfig::FreeTables() {
  std::free(resample_table_);
  resample_table_ = nullptr;
  std::free(lookup_table_);
  lookup_table_ = nullptr;
}
