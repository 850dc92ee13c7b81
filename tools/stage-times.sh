# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the build scripts: `stage <name>` prints the seconds since the previous stage ended
# (or since the script started) under the stage's name.
stage_start=$SECONDS
stage() {
  local now=$SECONDS
  printf '== %s: %d s\n' "$1" $((now - stage_start))
  stage_start=$now
}
