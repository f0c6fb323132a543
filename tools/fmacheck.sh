#!/usr/bin/env bash
# Builds the game for a target with fused multiply-add (x86-64 Haswell, or the
# machine itself elsewhere) and checks that the projection still rounds every
# step: the in-process tests pass there, and no game object holds an FMA.
# Skipped on a machine without FMA, since the tests could not run there.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build-fma}"

case "$(uname -m)" in
  x86_64)
    if ! grep -qw fma /proc/cpuinfo; then
      echo "fmacheck: skipped, this processor has no FMA"
      exit 0
    fi
    march=-march=haswell
    pattern='\bv?fn?m(add|sub)[0-9]{3}'
    ;;
  aarch64)
    march=-mcpu=native
    pattern='\bf(n)?m(add|sub)\b|\bfml[as]\b'
    ;;
  *)
    echo "fmacheck: skipped, no FMA check for $(uname -m)"
    exit 0
    ;;
esac

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS="$march" >/dev/null
cmake --build "$build" -j"$(nproc)" --target wizcore wiztests wizdata
ctest --test-dir "$build" -L unit -j"$(nproc)" --output-on-failure -E '^record\.'
"$root/tools/recordcheck.sh" "$build"

fused=$(objdump -d --no-show-raw-insn "$build/libwizcore.a" | grep -E -c "$pattern" || true)
if [[ "$fused" != 0 ]]; then
  echo "fmacheck: the game's objects hold $fused fused multiply-adds" >&2
  objdump -d --no-show-raw-insn "$build/libwizcore.a" | grep -E "$pattern" | head -5 >&2
  exit 1
fi
echo "fmacheck: $march build passes the in-process tests and holds no fused multiply-add"
