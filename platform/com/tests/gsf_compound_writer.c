// SPDX-License-Identifier: GPL-3.0-or-later
// Test helper: writes a compound file with libgsf, so that the storage reader is checked
// against files another writer made.
//   gsf_compound_writer OUT ENTRY...
// An ENTRY is "a/b/name=SIZE" for a stream of SIZE bytes or "a/b/" for an empty storage;
// a storage's entries follow it. Byte i of a stream at path P is (i + 7 * strlen(P)) % 251.
#include <gsf/gsf.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define MAX_DEPTH 16

struct Level {
  char path[256];
  GsfOutfile* storage;
};

static void Close(GsfOutfile* storage) {
  gsf_output_close(GSF_OUTPUT(storage));
  g_object_unref(storage);
}

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  gsf_init();
  GError* error = NULL;
  GsfOutput* sink = gsf_output_stdio_new(argv[1], &error);
  if (!sink) return 1;
  struct Level levels[MAX_DEPTH] = {{"", GSF_OUTFILE(gsf_outfile_msole_new(sink))}};
  int depth = 1;
  for (int a = 2; a < argc; ++a) {
    char entry[256];
    snprintf(entry, sizeof entry, "%s", argv[a]);
    char* equals = strchr(entry, '=');
    const long size = equals ? atol(equals + 1) : -1;
    if (equals) *equals = '\0';
    const size_t length = strlen(entry);
    if (!equals && length > 0) entry[length - 1] = '\0';
    const char* slash = strrchr(entry, '/');
    const size_t parent = slash ? (size_t)(slash - entry) : 0;
    while (depth > 1 && (strlen(levels[depth - 1].path) != parent ||
                         strncmp(levels[depth - 1].path, entry, parent) != 0)) {
      Close(levels[--depth].storage);
    }
    const char* name = slash ? slash + 1 : entry;
    GsfOutput* child = gsf_outfile_new_child(levels[depth - 1].storage, name, !equals);
    if (!child) return 1;
    if (!equals) {
      if (depth == MAX_DEPTH) return 2;
      snprintf(levels[depth].path, sizeof levels[depth].path, "%s", entry);
      levels[depth++].storage = GSF_OUTFILE(child);
      continue;
    }
    const size_t path_length = strlen(entry);
    guint8 block[4096];
    for (long done = 0; done < size;) {
      const long count = size - done < (long)sizeof block ? size - done : (long)sizeof block;
      for (long i = 0; i < count; ++i) block[i] = (guint8)((done + i + 7 * (long)path_length) % 251);
      gsf_output_write(child, (size_t)count, block);
      done += count;
    }
    gsf_output_close(child);
    g_object_unref(child);
  }
  while (depth > 0) Close(levels[--depth].storage);
  g_object_unref(sink);
  return 0;
}
