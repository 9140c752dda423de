#!/usr/bin/env bash
# How much of a core an idle client uses: starts `bumper` (embedded servers), waits until the
# menu is up, then reads the process's CPU time from /proc over a window and prints the share
# of one core, with the busiest threads.
#
#   bench/idle/idle-cpu.sh [--bin build-rel/bin/bumper] [--seconds 60] [--cores 2-14]
#                          [--windowed] [--xvfb-cores 7] [-- extra bumper flags]
# --windowed runs it in a window on a private Xvfb display (needs Xvfb), pinned to --xvfb-cores
# (default: the client's cores).
set -euo pipefail

bin=build-rel/bin/bumper
seconds=60
cores=2-14
windowed=0
xvfbCores=
extra=()
while [[ $# -gt 0 ]]; do
    case "$1" in
        --bin) bin=$2; shift 2 ;;
        --seconds) seconds=$2; shift 2 ;;
        --cores) cores=$2; shift 2 ;;
        --windowed) windowed=1; shift ;;
        --xvfb-cores) xvfbCores=$2; shift 2 ;;
        --) shift; extra=("$@"); break ;;
        -h|--help) sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "idle-cpu: unknown argument $1" >&2; exit 2 ;;
    esac
done
[[ -x $bin ]] || { echo "idle-cpu: no program at $bin" >&2; exit 2; }

work=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

flags=(--data-dir "$work/data")
if [[ $windowed == 1 ]]; then
    display=:$((90 + RANDOM % 400))
    taskset -c "${xvfbCores:-$cores}" Xvfb "$display" -screen 0 1280x720x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    pids+=($!)
    sleep 1
    export DISPLAY=$display
    export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
else
    flags+=(--headless)
fi

taskset -c "$cores" "$bin" "${flags[@]}" "${extra[@]}" >"$work/bumper.log" 2>&1 &
pid=$!
pids=("$pid" "${pids[@]}")
for _ in $(seq 1 300); do
    grep -q "LoadingManager: done" "$work/bumper.log" && break
    kill -0 "$pid" 2>/dev/null || { cat "$work/bumper.log" >&2; exit 1; }
    sleep 0.1
done
grep -q "LoadingManager: done" "$work/bumper.log" || { echo "idle-cpu: no menu after 30 s" >&2; exit 1; }
sleep 5  # the menu's opening fades

ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
declare -A before
for t in /proc/$pid/task/*; do
    before[${t##*/}]=$(awk '{print $14 + $15}' "$t/stat" 2>/dev/null || echo 0)
done
start=$(cpu)
load=$(cut -d' ' -f1 /proc/loadavg)
sleep "$seconds"
end=$(cpu)
echo "cores $(nproc), pinned to $cores, load $load -> $(cut -d' ' -f1 /proc/loadavg), ${seconds} s, $([[ $windowed == 1 ]] && echo windowed || echo headless)"
awk -v a="$start" -v b="$end" -v t="$ticks" -v s="$seconds" \
    'BEGIN { printf "process: %.4f of a core\n", (b - a) / t / s }'
for t in /proc/$pid/task/*; do
    id=${t##*/}
    now=$(awk '{print $14 + $15}' "$t/stat" 2>/dev/null || echo 0)
    name=$(cat "$t/comm" 2>/dev/null || echo "?")
    awk -v a="${before[$id]:-0}" -v b="$now" -v t="$ticks" -v s="$seconds" -v n="$name" -v i="$id" \
        'BEGIN { if (b > a) printf "  thread %s %-16s %.4f\n", i, n, (b - a) / t / s }'
done
