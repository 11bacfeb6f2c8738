"""A shape of tools/bench-gateway-flood: expensive requests from one address. 256 password sign-ins
for addresses without an account (each costs the database a password hash) are kept in flight from
one address, each connection sending the next as soon as its answer comes, while the bystander
asks. Prints the bystander's figures, the sign-ins answered meanwhile by status, and the machine's
load (other work on the machine slows both)."""
import collections
import itertools
import json
import multiprocessing
import os
import selectors
import statistics
import time

SIGN_IN_ADDRESS = "127.0.10.1"
IN_FLIGHT = 256
NAME = "256 password sign-ins in flight from one address"


def sign_in_request(key, serial):
    body = json.dumps({"email": f"nobody-{os.getpid()}-{serial}@example.com",
                       "password": "not-the-password"}).encode()
    return (f"POST /auth/v1/token?grant_type=password HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: {key}\r\n"
            f"Content-Type: application/json\r\nContent-Length: {len(body)}\r\n\r\n").encode() + body


def answer_length(received):
    """The length of the first whole answer in `received`, or 0 while it is still coming."""
    end = received.find(b"\r\n\r\n")
    if end < 0:
        return 0
    length = 0
    for line in received[:end].split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            length = int(value)
    return end + 4 + length if len(received) >= end + 4 + length else 0


def sign_ins(port, key, connect_from, ready, stop, results):
    """Keeps IN_FLIGHT sign-ins going until `stop`, each connection opened again when the gateway
    closes it; puts the count of answers by status into `results`."""
    watched = selectors.DefaultSelector()
    serial = itertools.count()
    received = {}
    statuses = collections.Counter()

    def open_one():
        connection = connect_from(SIGN_IN_ADDRESS, port, True)
        connection.sendall(sign_in_request(key, next(serial)))
        connection.setblocking(False)
        watched.register(connection, selectors.EVENT_READ)
        received[connection] = b""

    def drop(connection):
        watched.unregister(connection)
        del received[connection]
        connection.close()

    for _ in range(IN_FLIGHT):
        open_one()
    ready.release()
    while not stop.is_set():
        for selected, _ in watched.select(timeout=0.05):
            connection = selected.fileobj
            try:
                chunk = connection.recv(65536)
            except BlockingIOError:
                continue
            except OSError:
                chunk = b""
            if not chunk:
                statuses["closed"] += 1
                drop(connection)
                open_one()
                continue
            received[connection] += chunk
            length = answer_length(received[connection])
            if not length:
                continue
            head = received[connection][:length]
            statuses[int(head[9:12])] += 1
            received[connection] = received[connection][length:]
            if b"\r\nconnection: close" in head.lower():
                drop(connection)
                open_one()
                continue
            try:
                connection.sendall(sign_in_request(key, next(serial)))  # a few hundred bytes
            except OSError:
                drop(connection)
                open_one()
    for connection in list(received):
        connection.close()
    results.put(dict(statuses))


def run(port, key, connect_from, bystander):
    """Runs `bystander()` while the sign-ins go on; its results, the sign-ins' answers by status and
    how many seconds they went on."""
    stop = multiprocessing.Event()
    ready = multiprocessing.Semaphore(0)
    results = multiprocessing.Queue()
    flood = multiprocessing.Process(target=sign_ins, args=(port, key, connect_from, ready, stop, results))
    flood.start()
    ready.acquire()
    started = time.monotonic()
    time.sleep(3)  # the queue fills with sign-ins
    measured = bystander()
    stop.set()
    statuses = results.get()
    lasted = time.monotonic() - started
    flood.join()
    time.sleep(3)  # the last sign-ins end before the next shape
    return measured, statuses, lasted


def report(results, statuses, lasted):
    """The bystander's line of the benchmark's table, and one on the sign-ins and the machine."""
    answered = sum(1 for status, _ in results if status == 200)
    times = sorted(ms for _, ms in results)
    share = 100 * answered / len(results)
    median = statistics.median(times)
    p95 = times[min(len(times) - 1, int(0.95 * len(times)))]
    met = share >= 99 and median <= 50 and all(status for status, _ in results)
    print(f"{NAME:48} {answered:>4}/{len(results):<4}{share:6.1f} % {median:7.1f} ms {p95:6.1f} ms  "
          f"{'met' if met else 'NOT MET'}")
    print(describe(statuses, lasted))


def describe(statuses, lasted):
    answered = sum(count for status, count in statuses.items() if status != "closed")
    by_status = ", ".join(f"{status}: {count}" for status, count in sorted(statuses.items(), key=str))
    load = ", ".join(f"{value:.1f}" for value in os.getloadavg())
    return (f"  the sign-ins meanwhile: {answered} answered in {lasted:.0f} s ({by_status}); "
            f"machine load average (1, 5, 15 min) {load} on {os.cpu_count()} cores")
