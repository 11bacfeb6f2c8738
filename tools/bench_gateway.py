"""What the gateway benchmarks share: a throwaway local backend built from build/release, SQL run
as its superuser, remote procedure and REST calls signed in as one account, and medians."""
import base64
import concurrent.futures
import contextlib
import hashlib
import hmac
import http.client
import json
import os
import shutil
import statistics
import subprocess
import tempfile
import time
import urllib.parse

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


@contextlib.contextmanager
def backend():
    """Starts a fresh backend with the release build's gateway; yields its settings."""
    build = os.environ.get("VELMORA_BENCH_BUILD", os.path.join(ROOT, "build", "release"))
    if not os.path.exists(os.path.join(build, "CMakeCache.txt")):
        subprocess.run(["cmake", "-S", ROOT, "-B", build, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release"],
                       check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build, "--target", "velmora-backend"], check=True, stdout=subprocess.DEVNULL)
    env = dict(os.environ, VELMORA_GATEWAY_BIN=os.path.join(build, "bin", "velmora-backend"))
    folder = tempfile.mkdtemp(prefix="velmora-bench.")
    os.chmod(folder, 0o755)
    data = os.path.join(folder, "backend")
    tool = os.path.join(ROOT, "tools", "backend")
    try:
        subprocess.run([tool, "start", "--data", data], check=True, env=env, stdout=subprocess.DEVNULL)
        with open(os.path.join(data, "settings")) as file:
            yield dict(line.strip().split("=", 1) for line in file if "=" in line)
    finally:
        subprocess.run([tool, "stop", "--data", data], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shutil.rmtree(folder, ignore_errors=True)


def psql(settings, script):
    """Runs the script as the superuser (stops at the first error); returns what it printed."""
    return subprocess.run(["psql", "-X", "-q", "-t", "-A", "-v", "ON_ERROR_STOP=1", "-h", settings["VELMORA_PG_SOCKET_DIR"],
                           "-p", settings["VELMORA_PG_PORT"], "-U", "postgres", "-d", "postgres"],
                          input=script, capture_output=True, text=True, check=True,
                          env=dict(os.environ, PGOPTIONS="-c client_min_messages=warning")).stdout


def claims(user):
    now = int(time.time())
    return {"aud": "authenticated", "sub": user, "role": "authenticated", "iat": now, "exp": now + 3600}


class Gateway:
    """One keep-alive connection to the gateway, signed in as the given account."""

    def __init__(self, settings, user):
        def b64(data):
            return base64.urlsafe_b64encode(data).rstrip(b"=").decode()
        head = b64(json.dumps({"alg": "HS256", "typ": "JWT"}, separators=(",", ":")).encode())
        body = b64(json.dumps(claims(user), separators=(",", ":")).encode())
        signature = hmac.new(settings["VELMORA_JWT_SECRET"].encode(), f"{head}.{body}".encode(), hashlib.sha256).digest()
        url = urllib.parse.urlparse(settings["VELMORA_BACKEND_URL"])
        self.connection = http.client.HTTPConnection(url.hostname, url.port)
        self.headers = {"apikey": settings["VELMORA_PUBLISHABLE_KEY"], "Content-Type": "application/json",
                        "Authorization": f"Bearer {head}.{body}.{b64(signature)}"}

    def call(self, method, path, payload=None, headers=None):
        self.connection.request(method, path, body=None if payload is None else json.dumps(payload),
                                headers=dict(self.headers, **(headers or {})))
        response = self.connection.getresponse()
        data = response.read()
        if response.status >= 300:
            raise SystemExit(f"{path}: {response.status} {data.decode()}")
        return json.loads(data) if data else None


def get(table, query):
    """A REST read as Rounds.round takes it."""
    return ("GET", f"/rest/v1/{table}?" + urllib.parse.urlencode(query, safe="*(),!:.="), None)


def upsert(table, rows, conflict):
    """A REST upsert of rows on the conflict columns, answered without rows, as Rounds.round takes it."""
    return ("POST", f"/rest/v1/{table}?on_conflict={conflict}", rows,
            {"Prefer": "resolution=merge-duplicates,return=minimal"})


class Rounds:
    """The gateway as a page uses it: the requests of one round go out together, each on a
    keep-alive connection of its own, and a round waits for the answers of the one before.
    Counts the rounds (round trips that wait for one another) and the requests."""

    def __init__(self, settings, user, width=5):
        self.connections = [Gateway(settings, user) for _ in range(width)]
        self.pool = concurrent.futures.ThreadPoolExecutor(width)
        self.rounds = 0
        self.requests = 0

    def round(self, *requests):
        """Sends the (method, path, payload) requests together; their answers, in order."""
        self.rounds += 1
        self.requests += len(requests)
        answers = [self.pool.submit(self.connections[at].call, *request) for at, request in enumerate(requests)]
        return [answer.result() for answer in answers]


def median_ms(action, runs):
    """The median time of runs calls of action, in milliseconds, after one warm-up call."""
    action()
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        action()
        times.append((time.perf_counter() - start) * 1000)
    return statistics.median(times)


def psql_median_ms(settings, user, statement, runs):
    """The median server time of the statement run as the signed-in user over psql, one session."""
    script = "\\timing on\n" + "".join(
        "select set_config('request.jwt.claims', '%s', false), set_config('role', 'authenticated', false);\n"
        "%s;\nreset role;\n" % (json.dumps(claims(user)), statement) for _ in range(runs + 1))
    output = psql(settings, script)
    times = [float(line.split()[1]) for line in output.splitlines() if line.startswith("Time:")]
    return statistics.median(times[1::3][1:])
