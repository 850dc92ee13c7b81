// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/ipl/ipl_memory.h"

void* iplMalloc(int count) {
  int step = 0;
  return ippiMalloc_8u_C1(count, 1, &step);
}

float* iplMallocFloat(int count) {
  int step = 0;
  return ippiMalloc_32f_C1(count, 1, &step);
}

void iplFree(void* block) { ippiFree(block); }
