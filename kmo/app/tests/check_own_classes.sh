#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails unless the file defines each class's members in the program's own namespace and none
# of a class of the same name outside it: the main application's classes of those names stay
# out of the program.
# Usage: check_own_classes.sh <file> <namespace> <class>...
set -euo pipefail
file=${1:?usage: check_own_classes.sh <file> <namespace> <class>...}
namespace=${2:?usage: check_own_classes.sh <file> <namespace> <class>...}
shift 2
defined=$(nm -C --defined-only "$file" | cut -d' ' -f3-)
if [[ -z $defined ]]; then
  echo "check_own_classes: no symbols read from $file" >&2
  exit 1
fi
status=0
for class in "$@"; do
  if ! grep -q "^${namespace}::${class}::" <<<"$defined"; then
    echo "check_own_classes: $(basename "$file") has no ${namespace}::${class}" >&2
    status=1
  fi
  others=$(grep -v "^${namespace}::" <<<"$defined" | grep -E "(^|::)${class}::" | head -3 || true)
  if [[ -n $others ]]; then
    echo "check_own_classes: $(basename "$file") defines another ${class}: ${others//$'\n'/; }" >&2
    status=1
  fi
done
exit $status
