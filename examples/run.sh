#!/usr/bin/env bash
# Runs keldar on the examples, each in a fresh folder under the build folder, and says where each listing
# went: the DISPLAS example (examples/input) in example-run, then, when that one succeeds, the FORCES
# example (examples/forces) in example-forces.
set -euo pipefail
build="${1:-build/release}"
here="$(cd "$(dirname "$0")" && pwd)"
exe="$(cd "$build" && pwd)/keldar"
conv="$(cd "$build" && pwd)/vif2vin"

# One example: its files copied into RUN, its interface file VIF made the results file the analysis
# program would have written, keldar run there; the exit code is keldar's.
example() {
  local from="$1" run="$2" vif="$3"
  rm -rf "$run" && mkdir -p "$run"
  cp -r "$from"/. "$run"/ 2>/dev/null || true
  if [ -f "$run/$vif" ] && [ -x "$conv" ]; then
    (cd "$run" && "$conv" "$vif" "${vif%.VIF}.VIN" > vif2vin.log) ||
      { echo "vif2vin failed, see $run/vif2vin.log"; return 1; }
  fi
  local rc=0
  (cd "$run" && "$exe") || rc=$?
  echo "keldar ended with exit code $rc"
  echo "listing: $run/KELDAR.MLG"
  [ -f "$run/KELDAR.MLG" ] && cat "$run/KELDAR.MLG" || true
  return "$rc"
}

rc=0
example "$here/input" "$build/example-run" R1.VIF || rc=$?
if [ "$rc" -eq 0 ] && [ -d "$here/forces" ]; then
  example "$here/forces" "$build/example-forces" S1.VIF || rc=$?
fi
exit "$rc"
