#!/usr/bin/env bash
# Runs keldar on the example in a fresh folder under the build folder and says where its listing went.
set -euo pipefail
build="${1:-build/release}"
here="$(cd "$(dirname "$0")" && pwd)"
run="$build/example-run"
rm -rf "$run" && mkdir -p "$run"
cp -r "$here"/input/. "$run"/ 2>/dev/null || true
exe="$(cd "$build" && pwd)/keldar"
# The global model comes as an interface file; the analysis program would have written its results file.
conv="$(cd "$build" && pwd)/vif2vin"
if [ -f "$run/R1.VIF" ] && [ -x "$conv" ]; then
  (cd "$run" && "$conv" R1.VIF R1.VIN > vif2vin.log) || { echo "vif2vin failed, see $run/vif2vin.log"; exit 1; }
fi
rc=0
(cd "$run" && "$exe") || rc=$?
echo "keldar ended with exit code $rc"
echo "listing: $run/KELDAR.MLG"
[ -f "$run/KELDAR.MLG" ] && cat "$run/KELDAR.MLG" || true
exit "$rc"
