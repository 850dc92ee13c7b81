# SPDX-License-Identifier: GPL-3.0-or-later
# A stand-in for the place-name service on loopback, answering from the folder given as its one
# argument. For a request of the path /NAME (its query aside) it reads NAME.reply (the body, sent
# with a length and as XML), NAME.status (another status than 200), NAME.delay (seconds to wait
# before answering) and NAME.close (present: the connection is closed without an answer); with
# none of them the answer is 404. Each request's path and query is appended to requests.log.
# It prints "PORT <n>" once it listens.
import os
import sys
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

folder = sys.argv[1]


def read(name, suffix):
    path = os.path.join(folder, name + suffix)
    if not os.path.exists(path):
        return None
    with open(path, "rb") as f:
        return f.read()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def do_GET(self):
        with open(os.path.join(folder, "requests.log"), "a") as log:
            log.write(self.path + "\n")
        name = self.path.split("?")[0].strip("/")
        delay = read(name, ".delay")
        if delay is not None:
            time.sleep(float(delay))
        if read(name, ".close") is not None:
            self.close_connection = True
            self.connection.shutdown(2)
            return
        body = read(name, ".reply")
        status = read(name, ".status")
        if body is None and status is None:
            body, status = b"no such service", b"404"
        body = body if body is not None else b"<html>error page</html>"
        self.send_response(int(status) if status is not None else 200)
        self.send_header("Content-Type", "text/xml; charset=UTF-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        try:
            self.wfile.write(body)
        except (BrokenPipeError, ConnectionResetError):
            pass


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


main()
