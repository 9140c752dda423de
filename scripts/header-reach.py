#!/usr/bin/env python3
"""Counts the product units (sources of the libraries and programs, not tests or benchmarks)
whose include graph reaches each heavy third-party header, from a tree configured without
batches or precompiled headers, so that each unit is seen on its own. Only the preprocessor runs.

Usage: scripts/header-reach.py [--list HEADER] [--jobs N]
"""
import argparse
import json
import os
import shlex
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

HEADERS = {
    "json": "nlohmann/json.hpp",
    "json_fwd": "nlohmann/json_fwd.hpp",
    "msgpack": "msgpack.hpp",
    "CLI11": "CLI/CLI.hpp",
    "httplib": "httplib.h",
    "beast": "boost/beast/http.hpp",
}
PRODUCT = ("base/", "protocol/", "platform/", "services/", "game/", "apps/")


def deps(entry):
    args = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
    out = []
    skip = False
    for a in args:
        if skip:
            skip = False
            continue
        if a in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if a in ("-c", "-MD", "-MMD") or a.startswith("-fsanitize"):
            continue
        out.append(a)
    result = subprocess.run(out + ["-M", "-w"], cwd=entry["directory"], capture_output=True,
                            text=True)
    if result.returncode != 0:
        sys.exit(f"preprocessing {entry['file']} failed:\n{result.stderr}")
    return result.stdout.replace("\\\n", " ").split()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--list", help="print the units that reach this header (a key above)")
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--compiler", default="clang++")
    opts = parser.parse_args()
    root = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
    with tempfile.TemporaryDirectory(prefix="header-reach-") as tree:
        subprocess.run(["cmake", "-S", root, "-B", tree, "-G", "Ninja",
                        f"-DCMAKE_CXX_COMPILER={opts.compiler}", "-DBUMPER_UNITY=OFF",
                        "-DBUMPER_PCH=OFF", "-DBUMPER_TESTS=OFF", "-DBUMPER_BENCH=OFF"],
                       check=True, stdout=subprocess.DEVNULL)
        with open(os.path.join(tree, "compile_commands.json")) as f:
            entries = [e for e in json.load(f)
                       if os.path.relpath(e["file"], root).startswith(PRODUCT)]
        with ThreadPoolExecutor(opts.jobs) as pool:
            graphs = list(pool.map(deps, entries))
    reach = {key: [] for key in HEADERS}
    for entry, graph in zip(entries, graphs):
        for key, header in HEADERS.items():
            if any(path.endswith("/" + header) for path in graph):
                reach[key].append(os.path.relpath(entry["file"], root))
    print(f"{len(entries)} product units")
    for key, units in reach.items():
        print(f"{key:10} {HEADERS[key]:24} {len(units)}")
    if opts.list:
        print("\n".join(sorted(reach[opts.list])))


if __name__ == "__main__":
    main()
