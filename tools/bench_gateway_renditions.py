"""Shapes of tools/bench-gateway-flood: renditions of a 4096 x 4096 picture (a public school logo)
kept in flight, ten from one address, then four from each of 64 addresses, each connection asking
for the next as soon as its answer comes, at a width of its own each time (so that none is taken
from the renditions the gateway keeps), while the bystander asks for a rendition of its own every
0.2 s, each at a new width on a new connection. Prints the bystander's renditions answered, its
median and those left without an answer, and the crowd's answers by status.
First a logo of one pixel after 250 packed comments that unpack to 4 MB each (1 GB, some 1 MB as
stored), asked for eight times at once: the answers, the longest wait and the gateway's memory."""
import collections
import itertools
import multiprocessing
import random
import selectors
import statistics
import struct
import threading
import time
import uuid
import zlib

from bench_gateway_sign_ins import answer_length

# (name, second byte of the crowd's addresses, addresses, renditions in flight from each, the
# bystander's renditions: among 65 addresses taking turns, each of its own waits some 30 of the
# crowd's, so it asks for fewer)
SHAPES = [("renditions from one address (ten in flight)", 31, 1, 10, 75),
          ("renditions from 64 addresses x 4", 32, 64, 4, 10)]
WAIT = 120  # seconds the bystander waits for a rendition's answer


def png(width, height, colour, rows, before=b""):
    """A PNG of 8-bit pixels (colour type 2: RGB, 0: grey) from its rows, each with its filter byte."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    header = struct.pack(">IIBBBBB", width, height, 8, colour, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + before +
            chunk(b"IDAT", zlib.compress(rows, 6)) + chunk(b"IEND", b""))


def large_picture():
    """4096 x 4096 of coloured noise that runs diagonally: some 400 KB as stored."""
    line = bytes(random.Random(7).randrange(256) for _ in range(3 * 4096))
    return png(4096, 4096, 2, b"".join(b"\0" + line[y * 3:] + line[:y * 3] for y in range(4096)))


def packed_comments():
    """One pixel after 250 zTXt chunks, each unpacking to 4 MB."""
    packed = zlib.compress(bytes(4 * 1024 * 1024), 9)
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    comments = b"".join(chunk(b"zTXt", b"Comment%d\0\0" % i + packed) for i in range(250))
    return png(1, 1, 0, b"\0\0", comments)


def upload_logo(settings, port, name, body):
    """Uploads the picture as a school's logo with the service key; its public rendition address."""
    import http.client
    key = settings["VELMORA_SERVICE_KEY"]
    path = f"{uuid.uuid4()}/{name}"
    connection = http.client.HTTPConnection("127.0.0.1", port)
    connection.request("POST", f"/storage/v1/object/school-logos/{path}", body=body,
                       headers={"apikey": key, "Authorization": f"Bearer {key}", "Content-Type": "image/png"})
    answer = connection.getresponse()
    if answer.status != 200:
        raise SystemExit(f"upload: {answer.status} {answer.read().decode()}")
    return f"/storage/v1/render/image/public/school-logos/{path}"


def rendition_request(address, width, close=False):
    ending = "Connection: close\r\n\r\n" if close else "\r\n"
    return f"GET {address}?width={width} HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: image/webp\r\n{ending}".encode()


def crowd(port, connect_from, picture, block, addresses, per_address, ready, stop, results):
    """Keeps addresses x per_address renditions in flight until `stop`, each at a new width (1,000
    to 2,499 pixels); puts the count of answers by status into `results`."""
    watched = selectors.DefaultSelector()
    widths = itertools.count()
    received = {}
    statuses = collections.Counter()

    def ask(connection):
        connection.sendall(rendition_request(picture, 1000 + next(widths) % 1500))

    def open_one(source):
        connection = connect_from(source, port, True)
        ask(connection)
        connection.setblocking(False)
        watched.register(connection, selectors.EVENT_READ, source)
        received[connection] = b""

    for n in range(addresses):
        for _ in range(per_address):
            open_one(f"127.{block}.{n // 250}.{n % 250 + 1}")
    ready.release()
    while not stop.is_set():
        for selected, _ in watched.select(timeout=0.05):
            connection = selected.fileobj
            try:
                chunk = connection.recv(1 << 20)
            except BlockingIOError:
                continue
            except OSError:
                chunk = b""
            if not chunk:
                statuses["closed"] += 1
                watched.unregister(connection)
                del received[connection]
                connection.close()
                open_one(selected.data)
                continue
            received[connection] += chunk
            length = answer_length(received[connection])
            if not length:
                continue
            statuses[int(received[connection][9:12])] += 1
            received[connection] = received[connection][length:]
            connection.setblocking(True)
            ask(connection)
            connection.setblocking(False)
    for connection in list(received):
        connection.close()
    results.put(dict(statuses))


def run(port, connect_from, picture, shape, bystander):
    """Runs `bystander()` while the shape's crowd goes on; its results and the crowd's answers by
    status."""
    _, block, addresses, per_address, _ = shape
    stop = multiprocessing.Event()
    ready = multiprocessing.Semaphore(0)
    results = multiprocessing.Queue()
    flood = multiprocessing.Process(target=crowd, args=(port, connect_from, picture, block, addresses,
                                                        per_address, ready, stop, results))
    flood.start()
    ready.acquire()
    time.sleep(3)  # the crowd's renditions wait their turn
    measured = bystander()
    stop.set()
    statuses = results.get()
    flood.join()
    time.sleep(10)  # the crowd's last renditions are made before the next shape
    return measured, statuses


def describe(name, measured, statuses):
    answered = sum(1 for status, _ in measured if status == 200)
    refused = sum(1 for status, _ in measured if status == 503)
    unanswered = sum(1 for status, _ in measured if status <= 0)
    times = sorted(ms for _, ms in measured)
    crowd = ", ".join(f"{status}: {count}" for status, count in sorted(statuses.items(), key=str))
    met = answered == len(measured) and unanswered == 0
    return (f"{name:50} {answered:>4}/{len(measured):<4} answered 200, median {statistics.median(times):7.1f} ms, "
            f"p95 {times[min(len(times) - 1, int(0.95 * len(times)))]:7.1f} ms, {refused} answered 503, "
            f"{unanswered} unanswered  "
            f"goal: every one made: {'met' if met else 'NOT MET'}\n"
            f"  the crowd's renditions meanwhile: {crowd}")


def resident_kilobytes(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def packed_comments_line(port, address, gateway_pid, connect_from):
    """Eight renditions of the picture of packed comments at once: their statuses, the longest
    wait and the gateway's memory before and at its highest meanwhile."""
    before = resident_kilobytes(gateway_pid)
    highest = [before]
    done = threading.Event()

    def watch():
        while not done.is_set():
            highest[0] = max(highest[0], resident_kilobytes(gateway_pid))
            time.sleep(0.005)

    def ask(width, answers):
        start = time.perf_counter()
        received = b""
        try:
            connection = connect_from("127.33.0.1", port, True)
            connection.settimeout(120)
            with connection:
                connection.sendall(rendition_request(address, width))
                while not answer_length(received):
                    chunk = connection.recv(65536)
                    if not chunk:
                        break
                    received += chunk
        except OSError:
            pass
        answers.append((int(received[9:12]) if received.startswith(b"HTTP/1.1 ") else 0,
                        (time.perf_counter() - start) * 1000))

    watcher = threading.Thread(target=watch)
    watcher.start()
    answers = []
    askers = [threading.Thread(target=ask, args=(70 + n, answers)) for n in range(8)]
    for asker in askers:
        asker.start()
    for asker in askers:
        asker.join()
    done.set()
    watcher.join()
    statuses = collections.Counter(status for status, _ in answers)
    return (f"a logo of 250 packed comments (1 GB unpacked), eight at once: "
            f"{', '.join(f'{s}: {c}' for s, c in sorted(statuses.items()))}; the longest "
            f"{max(ms for _, ms in answers):.1f} ms; the gateway's memory {before / 1024:.0f} MB before, "
            f"{highest[0] / 1024:.0f} MB at its highest meanwhile")
