#!/usr/bin/env python3
# Holds idle, slow and oversized connections open against a bumper-backend on 127.0.0.1, then
# times fresh logins beside them. Attackers spread over 127.0.0.2 and up, 250 per address, so
# the default per-address cap lets them in; the fresh logins come from 127.0.0.1.
# Usage: scripts/backend-attacks.py PORT [idle N] [slow M] [chunked K] [logins L]
#   idle N     N kept-alive connections, each after one login, then silent
#   slow M     M connections sending one header byte a second (reconnecting when dropped)
#   chunked K  K chunked bodies of 100 MB each
# Start the server with --keep-alive-timeout 120 --header-timeout 120 --request-timeout 120 to
# keep every attacker open for the whole run.
import asyncio, json, sys, time, uuid

PORT = int(sys.argv[1])
args = dict(zip(sys.argv[2::2], map(int, sys.argv[3::2])))
PER_ADDR = 250

def login_body():
    return json.dumps({"titleId": "bumper-rally", "customId": "guest-" + uuid.uuid4().hex, "createAccount": True})

def request(body, path="/v1/LoginWithCustomId"):
    return (f"POST {path} HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
            f"Content-Length: {len(body)}\r\n\r\n{body}").encode()

async def read_response(reader):
    head = await reader.readuntil(b"\r\n\r\n")
    length = 0
    for line in head.split(b"\r\n"):
        if line.lower().startswith(b"content-length:"):
            length = int(line.split(b":")[1])
    body = await reader.readexactly(length)
    return head.split(b" ")[1], body

addr_counter = [2]
addr_used = [0]
def next_addr():
    if addr_used[0] >= PER_ADDR:
        addr_counter[0] += 1; addr_used[0] = 0
    addr_used[0] += 1
    return f"127.0.{addr_counter[0] // 250}.{addr_counter[0] % 250 + 1}"

held = []
async def idle_client():
    r, w = await asyncio.open_connection("127.0.0.1", PORT, local_addr=(next_addr(), 0))
    w.write(request(login_body())); await w.drain()
    status, _ = await read_response(r)
    held.append(w)
    return status

slow_open = [0]
async def slowloris(stop):
    addr = next_addr()
    text = b"POST /v1/LoginWithCustomId HTTP/1.1\r\nHost: x\r\n" + b"X-a: " + b"b" * 10000
    while not stop.is_set():
        try:
            r, w = await asyncio.open_connection("127.0.0.1", PORT, local_addr=(addr, 0))
        except OSError:
            await asyncio.sleep(1); continue
        slow_open[0] += 1
        try:
            for i in range(len(text)):
                if stop.is_set(): break
                w.write(text[i:i+1]); await w.drain()
                await asyncio.sleep(1)
                if r.at_eof(): break
        except (ConnectionError, OSError):
            pass
        slow_open[0] -= 1
        w.close()

async def chunked(stop, total=100 * 1024 * 1024):
    addr = next_addr()
    try:
        r, w = await asyncio.open_connection("127.0.0.1", PORT, local_addr=(addr, 0))
        w.write(b"POST /v1/WriteEvents HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n")
        chunk = b"10000\r\n" + b"[" * 0x10000 + b"\r\n"
        sent = 0
        while sent < total and not stop.is_set():
            w.write(chunk); await w.drain(); sent += 0x10000
        w.write(b"0\r\n\r\n"); await w.drain()
        status, _ = await read_response(r)
        return status
    except (ConnectionError, OSError, asyncio.IncompleteReadError) as e:
        return type(e).__name__

async def fresh_login():
    start = time.perf_counter()
    r, w = await asyncio.open_connection("127.0.0.1", PORT)
    w.write(request(login_body())); await w.drain()
    status, _ = await asyncio.wait_for(read_response(r), 60)
    w.close()
    return status, (time.perf_counter() - start) * 1000

async def main():
    stop = asyncio.Event()
    n = args.get("idle", 0)
    statuses = []
    for i in range(0, n, 500):
        statuses += await asyncio.gather(*[idle_client() for _ in range(min(500, n - i))], return_exceptions=True)
    ok = sum(1 for s in statuses if s == b"200")
    print(f"idle kept-alive connections open: {len(held)} (logins answered 200: {ok})", flush=True)
    slow = [asyncio.create_task(slowloris(stop)) for _ in range(args.get("slow", 0))]
    chunks = [asyncio.create_task(chunked(stop)) for _ in range(args.get("chunked", 0))]
    await asyncio.sleep(3)
    print(f"slowloris connections open: {slow_open[0]}", flush=True)
    times = []
    for _ in range(args.get("logins", 20)):
        try:
            status, ms = await fresh_login()
        except asyncio.TimeoutError:
            print("fresh login: no answer in 60 s", flush=True)
            break
        times.append(ms)
        await asyncio.sleep(0.25)
    if not times:
        stop.set()
        return
    times.sort()
    print(f"fresh logins: {len(times)}, p50 {times[len(times)//2]:.1f} ms, max {times[-1]:.1f} ms, last status {status.decode()}", flush=True)
    if chunks:
        print("chunked answers:", await asyncio.gather(*chunks), flush=True)
    stop.set()
    for t in slow: t.cancel()
    for w in held: w.close()

asyncio.run(main())
