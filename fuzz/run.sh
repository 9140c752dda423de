#!/usr/bin/env bash
# Builds every fuzz target with clang++ in build-fuzz and runs each in turn.
# Usage: fuzz/run.sh [seconds per target, default 200] [extra libFuzzer flags...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-200}"
shift || true
if ! command -v clang++ >/dev/null; then
  echo "fuzz/run.sh: clang++ is needed (apt-get install clang)" >&2
  exit 1
fi
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DBUMPER_FUZZ=ON -DBUMPER_TESTS=OFF -DBUMPER_BENCH=OFF >/dev/null
targets=(serialize-fuzz room-message-fuzz backend-request-fuzz)
cmake --build build-fuzz -j2 --target "${targets[@]}"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

corpus=build-fuzz/corpus
mkdir -p "$corpus/serialize" "$corpus/room-message" "$corpus/backend-request"
cp assets/Configs/*.json assets/backend/dataholder.json "$corpus/serialize/"
# One body per request family, so the fuzzer starts from well-formed requests.
printf '%s' '{"titleId":"bumper-rally","customId":"guest-0001","createAccount":true}' \
  >"$corpus/backend-request/login.json"
printf '%s' '{"titleId":"t","sessionTicket":"x","keys":["a"],"data":{"k":"v"}}' \
  >"$corpus/backend-request/data.json"
printf '%s' '{"titleId":"t","sessionTicket":"x","virtualCurrency":"C0","amount":5}' \
  >"$corpus/backend-request/currency.json"
printf '%s' '{"titleId":"t","catalogVersion":"v1","itemId":"i","virtualCurrency":"C0","price":1}' \
  >"$corpus/backend-request/purchase.json"
printf '%s' '{"titleId":"t","statistics":[{"name":"s","value":1}]}' \
  >"$corpus/backend-request/statistics.json"
printf '%s' '{"titleId":"t","events":[{"name":"e","timestamp":1,"body":{"a":[1,{"b":null}]}}]}' \
  >"$corpus/backend-request/events.json"
printf '%s' '{"titleId":"t","purchaseData":"{}","signature":"AA==","statisticName":"s"}' \
  >"$corpus/backend-request/receipt.json"
printf '%s' '{"error":{"code":"InvalidRequest","message":"m"}}' \
  >"$corpus/backend-request/error.json"

run() {
  local target="$1" dir="$2"
  shift 2
  echo "fuzz/run.sh: $target for ${seconds}s"
  "build-fuzz/bin/$target" "$corpus/$dir" -max_total_time="$seconds" -print_final_stats=1 "$@"
}
run serialize-fuzz serialize -dict=fuzz/serialize.dict -max_len=65536 "$@"
run room-message-fuzz room-message -max_len=4096 "$@"
run backend-request-fuzz backend-request -max_len=400000 "$@"
