# SPDX-License-Identifier: GPL-3.0-or-later
# An HTTP server on 127.0.0.1 for the web fetch worker's tests; "PORT <n>" once it listens, over
# TLS when a certificate and key are given. Paths: /page/N (an HTML page of N bytes), /len/N (N
# pattern bytes), /redirect/K (K redirections, then /len/100), /relative (a Location without a
# scheme), /to/URL (a redirection to URL), /echo (the Authorization header it got), /stall (a
# body that stops coming).
import ssl
import sys
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

PERIOD = bytes((i * 7 + 3) % 251 for i in range(251))


def pattern(n):
    return (PERIOD * (n // 251 + 1))[:n]


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def answer(self, status, body, kind="application/octet-stream", headers=()):
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        parts = self.path.split("/", 2)
        scheme = "https" if isinstance(self.connection, ssl.SSLSocket) else "http"
        here = "%s://127.0.0.1:%d" % (scheme, self.server.server_address[1])
        if parts[1] == "page":
            self.answer(200, b"<html>" + b"x" * max(0, int(parts[2]) - 6), kind="text/html")
        elif parts[1] == "len":
            self.answer(200, pattern(int(parts[2])))
        elif parts[1] == "redirect":
            left = int(parts[2])
            target = "%s/redirect/%d" % (here, left - 1) if left > 0 else here + "/len/100"
            self.answer(302, b"moved", kind="text/html", headers=[("Location", target)])
        elif parts[1] == "relative":
            self.answer(302, b"", headers=[("Location", "len/5")])
        elif parts[1] == "to":
            self.answer(302, b"", headers=[("Location", parts[2])])
        elif parts[1] == "echo":
            self.answer(200, ("auth=%s" % self.headers.get("Authorization", "")).encode(), kind="text/plain")
        elif parts[1] == "stall":
            self.send_response(200)
            self.send_header("Content-Type", "image/jpeg")
            self.send_header("Content-Length", "100000")
            self.end_headers()
            self.wfile.write(pattern(3000))
            self.wfile.flush()
            time.sleep(60)
        else:
            self.answer(404, b"no such path", kind="text/plain")


server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
if len(sys.argv) == 3:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[1], sys.argv[2])
    server.socket = context.wrap_socket(server.socket, server_side=True)
print("PORT %d" % server.server_address[1], flush=True)
server.serve_forever()
