#!/usr/bin/env bash
# Builds the fuzz targets with clang++ in build-fuzz and runs the document parser's target.
# Usage: fuzz/run.sh [seconds, default 600] [extra libFuzzer flags...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-600}"
shift || true
if ! command -v clang++ >/dev/null; then
  echo "fuzz/run.sh: clang++ is needed (apt-get install clang)" >&2
  exit 1
fi
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DBUMPER_FUZZ=ON -DBUMPER_TESTS=OFF -DBUMPER_BENCH=OFF >/dev/null
cmake --build build-fuzz -j2 --target serialize-fuzz
corpus=build-fuzz/corpus/serialize
mkdir -p "$corpus"
cp assets/Configs/*.json assets/backend/dataholder.json "$corpus/"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
build-fuzz/bin/serialize-fuzz "$corpus" -dict=fuzz/serialize.dict -max_len=65536 \
  -max_total_time="$seconds" -print_final_stats=1 "$@"
