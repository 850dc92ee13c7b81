# SPDX-License-Identifier: GPL-3.0-or-later
# A small HTTP server on loopback for the download tests. It prints "PORT <n>" once it listens.
# Paths: /len/N and /nolen/N (N pattern bytes with and without Content-Length), /status/N (an
# error page), /empty, /slow, /cut (fewer bytes than announced), /stall (a body that stops
# coming), /huge (an announced body over the cap), /echo (the request's identity), /hits (how
# many other requests were served), /image/NAME (a file of the served folder, counted per name),
# /?page=gw&... (a stand-in of the vehicle-tracking service, which appends each request's path
# to the file WEB_TEST_REQUEST_LOG names and answers by the key: "bad" gets 403, "none" a track
# without points, any other key two points in the service's CSV form).
import os
import ssl
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit

hits = 0
named_hits = {}
lock = threading.Lock()


PERIOD = bytes((i * 7 + 3) % 251 for i in range(251))


TRACK_HEAD = "LATITUDE,LONGITUDE,DATE_TIME,DATE_TIME_TEXT,TYPE\n"
TRACK = TRACK_HEAD + "50 30.5 N,8 15.25 W,1242129000,x,1\n50 31.5 N,8 16.25 W,1242130200,x,1\n"


def pattern(n):
    return (PERIOD * (n // 251 + 1))[:n]


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def answer(self, status, body, length=True, kind="application/octet-stream"):
        self.send_response(status)
        self.send_header("Content-Type", kind)
        if length:
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def tracking(self):
        with open(os.environ["WEB_TEST_REQUEST_LOG"], "a", encoding="utf-8") as log:
            log.write(self.path + "\n")
        key = parse_qs(urlsplit(self.path).query).get("key", [""])[0]
        if key == "bad":
            return self.answer(403, b"refused", kind="text/plain")
        self.answer(200, (TRACK_HEAD if key == "none" else TRACK).encode(), kind="text/plain")

    def do_GET(self):
        global hits
        if self.path.startswith("/?page=gw"):
            return self.tracking()
        parts = self.path.split("/")
        if self.path == "/hits":
            with lock:
                return self.answer(200, str(hits).encode(), kind="text/plain")
        with lock:
            hits += 1
        if parts[1] == "len":
            self.answer(200, pattern(int(parts[2])))
        elif parts[1] == "nolen":
            self.answer(200, pattern(int(parts[2])), length=False)
        elif parts[1] == "status":
            self.answer(int(parts[2]), b"<html>error page</html>", kind="text/html")
        elif parts[1] == "empty":
            self.answer(200, b"")
        elif parts[1] == "slow":
            self.send_response(200)
            self.send_header("Content-Length", "3000")
            self.end_headers()
            body = pattern(3000)
            for start in range(0, 3000, 300):
                self.wfile.write(body[start:start + 300])
                self.wfile.flush()
                time.sleep(0.05)
        elif parts[1] in ("cut", "stall"):
            self.send_response(200)
            self.send_header("Content-Length", "1000")
            self.end_headers()
            self.wfile.write(pattern(400))
            self.wfile.flush()
            if parts[1] == "stall":
                time.sleep(60)
        elif parts[1] == "huge":
            self.send_response(200)
            self.send_header("Content-Length", str((64 << 20) + 1))
            self.end_headers()
            self.wfile.write(pattern(1000))
        elif parts[1] == "echo":
            text = "agent=%s\naccept=%s\nauth=%s\nversion=%s\n" % (
                self.headers.get("User-Agent", ""), self.headers.get("Accept", ""),
                self.headers.get("Authorization", ""), self.request_version)
            self.answer(200, text.encode(), kind="text/plain")
        elif parts[1] == "image":
            with lock:
                named_hits[parts[2]] = named_hits.get(parts[2], 0) + 1
            delay = float(os.environ.get("WEB_TEST_IMAGE_DELAY", "0"))
            time.sleep(delay)
            with open(parts[2], "rb") as f:
                self.answer(200, f.read(), kind="image/png")
        elif parts[1] == "imagehits":
            with lock:
                self.answer(200, str(named_hits.get(parts[2], 0)).encode(), kind="text/plain")
        else:
            self.answer(404, b"no such path")


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if len(sys.argv) == 3:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[1], sys.argv[2])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


main()
