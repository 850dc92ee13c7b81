// SPDX-License-Identifier: GPL-3.0-or-later
// A program that links one library and ends at once: the floor of every whole process that
// uses it. Built twice for the start benchmark: against the support library (the floor of the
// suite's decoding children) and against libjpeg alone (the floor of djpeg). With "--count" it
// prints the shared objects mapped and its peak resident set.
#include <cstdio>
#include <cstring>

#if defined(KELVO_EMPTY_CHILD_KBA)
#include "kba/runtime.h"
#define KELVO_EMPTY_CHILD_FUNCTION KbaInit
#else
#include <jpeglib.h>
#define KELVO_EMPTY_CHILD_FUNCTION jpeg_std_error
#endif

#include "bench/peers/process_counts.h"

// The library's function, referenced and never called, so that the link keeps the library.
void* volatile library_function = nullptr;

int main(int argc, char** argv) {
  library_function = reinterpret_cast<void*>(&KELVO_EMPTY_CHILD_FUNCTION);
  if (argc == 2 && std::strcmp(argv[1], "--count") == 0) PrintProcessCounts();
  return 0;
}
