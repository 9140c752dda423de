#!/usr/bin/env python3
"""Checks that bumper-backend loses no acknowledged money write when something is killed.

  run:    players debit 1 coin at a time through every --server, round robin; after --kill-after
          seconds each pid of --kill gets SIGKILL (a backend), and each of --kill-tree with all
          its children (the database server's postmaster);
          debits go on for --seconds in all. What was answered 200 is written to --log.
  verify: reads the database (--db: a SQLite file or a postgresql:// URL, read with psql) and
          checks for every player of the log that no acknowledged debit is missing and none was
          made twice, and for every balance of the database that its ledger adds up to it.

Run "verify" once the database is back (restart the server if it was killed).
"""
import argparse
import http.client
import json
import os
import signal
import sqlite3
import subprocess
import sys
import threading
import time
import urllib.parse

TITLE = "bumper-rally"


def post(server, path, body, timeout=10):
    url = urllib.parse.urlparse(server)
    conn = http.client.HTTPConnection(url.hostname, url.port, timeout=timeout)
    try:
        conn.request("POST", path, json.dumps(body), {"Content-Type": "application/json"})
        response = conn.getresponse()
        return response.status, json.loads(response.read() or b"{}")
    finally:
        conn.close()


def children(root):
    """Every process below `root`, as the database server's own are below its postmaster."""
    parents = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open(f"/proc/{entry}/stat") as stat:
                    parents[int(entry)] = int(stat.read().rsplit(")", 1)[1].split()[1])
            except OSError:
                pass
    found, frontier = [], [root]
    while frontier:
        below = [pid for pid, parent in parents.items() if parent in frontier]
        found += below
        frontier = below
    return found


def run(args):
    servers = args.server
    stamp = str(int(time.time() * 1000))
    players = []
    for i in range(args.players):
        custom = f"crash-check-{stamp}-{i:04d}"
        status, body = post(servers[i % len(servers)], "/v1/LoginWithCustomId",
                            {"titleId": TITLE, "customId": custom, "createAccount": True})
        if status != 200:
            sys.exit(f"login failed: {status} {body}")
        status, inventory = post(servers[i % len(servers)], "/v1/GetUserInventory",
                                 {"titleId": TITLE, "sessionTicket": body["sessionTicket"]})
        players.append({"customId": custom, "ticket": body["sessionTicket"],
                        "initial": inventory["virtualCurrency"]["C0"], "acked": 0, "sent": 0})
    stop = time.time() + args.seconds
    errors = [0]

    def debit(player, index):
        n = index
        while time.time() < stop and player["sent"] < player["initial"]:
            server = servers[n % len(servers)]
            n += 1
            player["sent"] += 1
            try:
                status, _ = post(server, "/v1/SubtractUserVirtualCurrency",
                                 {"titleId": TITLE, "sessionTicket": player["ticket"],
                                  "virtualCurrency": "C0", "amount": 1}, timeout=5)
            except (OSError, http.client.HTTPException, ValueError):
                status = 0
            if status == 200:
                player["acked"] += 1
            else:
                errors[0] += 1
                time.sleep(0.05)

    threads = [threading.Thread(target=debit, args=(p, i)) for i, p in enumerate(players)]
    for thread in threads:
        thread.start()
    time.sleep(args.kill_after)
    pids = list(args.kill)
    for root in args.kill_tree:
        pids += [root] + children(root)
    for pid in pids:
        try:
            os.kill(pid, signal.SIGKILL)
            print(f"killed {pid} at {args.kill_after} s")
        except ProcessLookupError:
            print(f"pid {pid} was gone already")
    for thread in threads:
        thread.join()
    acked = sum(p["acked"] for p in players)
    sent = sum(p["sent"] for p in players)
    with open(args.log, "w") as out:
        json.dump(players, out)
    print(json.dumps({"players": len(players), "sent": sent, "acknowledged": acked,
                      "failed": errors[0]}))


def query(db, sql):
    if db.startswith("postgres"):
        out = subprocess.run(["psql", db, "-At", "-F", "|", "-c", sql], check=True,
                             capture_output=True, text=True).stdout
        return [line.split("|") for line in out.splitlines() if line]
    with sqlite3.connect(db) as conn:
        return [[str(v) for v in row] for row in conn.execute(sql)]


def verify(args):
    players = json.load(open(args.log))
    ok = True
    lost = doubled = 0
    for p in players:
        rows = query(args.db, "SELECT b.amount FROM balances b JOIN players USING (player_id) "
                              f"WHERE custom_id = '{p['customId']}' AND b.currency = 'C0'")
        balance = int(rows[0][0])
        taken = p["initial"] - balance
        # Every acknowledged debit is there; the unanswered may or may not have committed.
        if taken < p["acked"]:
            lost += p["acked"] - taken
        if taken > p["sent"]:
            doubled += taken - p["sent"]
    mismatched = query(args.db,
                       "SELECT b.player_id, b.currency, b.amount, "
                       "(SELECT COALESCE(SUM(delta), 0) FROM ledger l WHERE l.player_id = "
                       "b.player_id AND l.currency = b.currency) AS total FROM balances b "
                       "WHERE b.amount <> (SELECT COALESCE(SUM(delta), 0) FROM ledger l "
                       "WHERE l.player_id = b.player_id AND l.currency = b.currency)")
    balances = int(query(args.db, "SELECT COUNT(*) FROM balances")[0][0])
    ok = lost == 0 and doubled == 0 and not mismatched
    print(json.dumps({"players": len(players), "acknowledged": sum(p["acked"] for p in players),
                      "lost": lost, "more_than_sent": doubled, "balances_checked": balances,
                      "ledger_mismatches": len(mismatched), "ok": ok}))
    sys.exit(0 if ok else 1)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)
    r = sub.add_parser("run")
    r.add_argument("--server", action="append", required=True, help="http://HOST:PORT, repeatable")
    r.add_argument("--players", type=int, default=64)
    r.add_argument("--seconds", type=float, default=10)
    r.add_argument("--kill", type=int, action="append", default=[], help="pid, repeatable")
    r.add_argument("--kill-tree", type=int, action="append", default=[],
                   help="pid killed with every process below it at the same moment, repeatable")
    r.add_argument("--kill-after", type=float, default=4)
    r.add_argument("--log", required=True)
    v = sub.add_parser("verify")
    v.add_argument("--db", required=True)
    v.add_argument("--log", required=True)
    args = parser.parse_args()
    (run if args.command == "run" else verify)(args)


if __name__ == "__main__":
    main()
