#!/usr/bin/env python3
"""Connections that hold a game server busy, and a player measured beside them (loopback only).

  gameserver_connections.py slow PORT COUNT SECONDS
      COUNT connections that each send a log-in's header one byte a second; one the server cuts
      is opened again, so COUNT stay open for SECONDS.
  gameserver_connections.py idle PORT COUNT SECONDS UIDS
      COUNT keep-alive connections that each send one log-in and then stay open, silent.
  gameserver_connections.py player PORT COUNT UIDS
      A real player: COUNT log-ins one after another, each on a new connection; prints the
      answered count and the 50th and 99th percentile and the longest time in milliseconds.
"""
import asyncio
import json
import random
import resource
import socket
import sys
import time
import urllib.parse


def login_request(uid):
    body = "data=" + urllib.parse.quote(json.dumps({"u_id": uid, "u_gc": "-1"}))
    return ("POST /Vesperine/login9.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
            "Content-Type: application/x-www-form-urlencoded\r\n"
            f"Content-Length: {len(body)}\r\n\r\n{body}").encode()


def raise_file_limit():
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))


async def read_answer(reader):
    head = await reader.readuntil(b"\r\n\r\n")
    length = 0
    for line in head.split(b"\r\n"):
        if line.lower().startswith(b"content-length:"):
            length = int(line.split(b":")[1])
    await reader.readexactly(length)
    return int(head.split(b" ")[1])


async def slow(port, count, seconds):
    stats = {"open": 0, "cut": 0}
    request = login_request("0" * 32)
    end = time.monotonic() + seconds

    async def one_client(index):
        await asyncio.sleep(index // 500 * 0.05)  # in batches, which the listening queue takes
        while time.monotonic() < end:
            try:
                reader, writer = await asyncio.open_connection("127.0.0.1", port)
            except OSError:
                await asyncio.sleep(0.1)
                continue
            stats["open"] += 1
            try:
                for byte in request:
                    if time.monotonic() >= end:
                        break
                    writer.write(bytes([byte]))
                    await writer.drain()
                    await asyncio.sleep(1)
                    if reader.at_eof():
                        break
            except OSError:
                pass
            stats["open"] -= 1
            stats["cut"] += 1
            writer.close()

    clients = [asyncio.create_task(one_client(i)) for i in range(count)]
    while time.monotonic() < end:
        await asyncio.sleep(2)
        print(f"slow connections open: {stats['open']}, cut by the server so far: {stats['cut']}", flush=True)
    await asyncio.gather(*clients, return_exceptions=True)


async def idle(port, count, seconds, uids):
    stats = {"open": 0, "answered": 0, "refused": 0, "closed": 0}
    end = time.monotonic() + seconds

    async def one_client(index):
        await asyncio.sleep(index // 500 * 0.05)  # in batches, which the listening queue takes
        reader, writer = await asyncio.open_connection("127.0.0.1", port)
        writer.write(login_request(random.choice(uids)))
        await writer.drain()
        stats["answered" if await read_answer(reader) == 200 else "refused"] += 1
        stats["open"] += 1
        try:
            await asyncio.wait_for(reader.read(1), timeout=max(0.1, end - time.monotonic()))
            stats["closed"] += 1  # the server hung up on an idle connection
        except asyncio.TimeoutError:
            pass
        stats["open"] -= 1
        writer.close()

    clients = [asyncio.create_task(one_client(i)) for i in range(count)]
    while time.monotonic() < end:
        await asyncio.sleep(2)
        print(f"idle connections open: {stats['open']} (log-ins answered {stats['answered']}, "
              f"refused {stats['refused']}), "
              f"closed by the server: {stats['closed']}", flush=True)
    await asyncio.gather(*clients, return_exceptions=True)


def player(port, count, uids):
    times, failed = [], 0
    for i in range(count):
        request = login_request(uids[i % len(uids)])
        start = time.monotonic()
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=30) as sock:
                sock.sendall(request)
                answer = b""
                while b"\r\n\r\n" not in answer:
                    answer += sock.recv(65536)
                head, _, body = answer.partition(b"\r\n\r\n")
                length = int([line.split(b":")[1] for line in head.split(b"\r\n")
                              if line.lower().startswith(b"content-length:")][0])
                while len(body) < length:
                    body += sock.recv(65536)
                ok = head.split(b" ")[1] == b"200"
        except OSError:
            ok = False
        if ok:
            times.append((time.monotonic() - start) * 1000)
        else:
            failed += 1
        time.sleep(0.02)  # a player, not a load generator
    times.sort()
    at = lambda share: times[min(len(times) - 1, int(len(times) * share))] if times else float("nan")
    print(f"player log-ins: {len(times)} answered, {failed} failed; "
          f"p50 {at(0.5):.1f} ms, p99 {at(0.99):.1f} ms, max {times[-1] if times else float('nan'):.1f} ms")


def main():
    raise_file_limit()
    mode, port, count = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    if mode == "slow":
        asyncio.run(slow(port, count, float(sys.argv[4])))
    elif mode == "idle":
        uids = open(sys.argv[5]).read().split()
        asyncio.run(idle(port, count, float(sys.argv[4]), uids))
    elif mode == "player":
        player(port, count, open(sys.argv[4]).read().split())
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
