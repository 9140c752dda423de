#!/bin/sh
# Rooms per core of bumper-rooms against bumper-load's bare ENet relay, measured alike: the same
# generator, the server pinned to its own cores and the generator to others, three runs of each.
# One line per run: target, rooms, run, p99 and max ms, lost, deliveries/s, server socket drops, and
# whether the generator itself was the limit. Needs a core for each worker plus cores for the
# generator, whose threads poll a CPU each (one thread per 250 clients, up to the CPUs given).
# Runs of both alternate, so that both see the same machine.
#
#   bench/rooms/relay-vs-server.sh BIN_DIR "ROOMS..." [SERVER_CPUS] [LOAD_CPUS] [WORKERS] [TARGETS]
#   bench/rooms/relay-vs-server.sh build-rel/bin "200 300 350" 14 9-13
#   PIN_WORKERS=1 bench/rooms/relay-vs-server.sh build-rel/bin 1000 1-4 5-14 4 server
# PIN_WORKERS=1 keeps each worker on its own server CPU (bumper-rooms --pin-workers); THREADS
# sets the generator's client threads (default: one per 250 clients).
set -eu
bin=${1:?BIN_DIR with bumper-load and bumper-rooms}
rooms=${2:?rooms to try, such as "200 300"}
server_cpus=${3:-0}
load_cpus=${4:-1-4}
workers=${5:-1}
targets=${6:-"relay server"}
seconds=${SECONDS_PER_RUN:-10}
runs=${RUNS:-3}
threads=${THREADS:-0}
pin=""
[ "${PIN_WORKERS:-0}" = 1 ] && pin="--pin-workers"

echo "cores $(nproc); $(uptime)"
printf '%-7s %6s %3s %7s %8s %6s %10s %9s %9s %s\n' target rooms run p99_ms max_ms lost deliv/s srv_drops gen_drops gen_limit
for n in $rooms; do
    for run in $(seq 1 "$runs"); do
        for target in $targets; do
            flag=""
            [ "$target" = relay ] && flag="--relay" || flag="$pin"
            json=$(taskset -c "$load_cpus" "$bin/bumper-load" rooms --rooms "$n" --seconds "$seconds" \
                --server-cpus "$server_cpus" --workers "$workers" --threads "$threads" $flag 2>/dev/null | tail -1) || true
            echo "$json" | jq -r --arg t "$target" --arg r "$run" \
                '[$t, .rooms, $r, .latency_ms.p99, .latency_ms.max, .lost, (.deliveries_per_s|floor),
                  .server.socket_drops, .load_socket_drops, .load_saturated] |
                 @tsv' 2>/dev/null | awk -F'\t' '{printf "%-7s %6s %3s %7.2f %8.2f %6s %10s %9s %9s %s\n", $1,$2,$3,$4,$5,$6,$7,$8,$9,$10}' \
                || echo "$target $n $run: no result"
        done
    done
done
echo "$(uptime)"
