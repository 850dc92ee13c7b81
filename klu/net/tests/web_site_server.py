# SPDX-License-Identifier: GPL-3.0-or-later
# A web site on 127.0.0.1 for the web download's tests: serves the files of the folder given,
# with their types by extension, over TLS when a certificate and key follow; with a log file
# given, appends "<path> <Authorization header>" for each request. "PORT <n>" once it listens.
import functools
import ssl
import sys
from http.server import SimpleHTTPRequestHandler, ThreadingHTTPServer


class Handler(SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        if len(sys.argv) > 2:
            with open(sys.argv[2], "a") as log:
                log.write("%s %s\n" % (self.path, self.headers.get("Authorization", "-")))
        super().do_GET()


server = ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Handler, directory=sys.argv[1]))
if len(sys.argv) == 5:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[3], sys.argv[4])
    server.socket = context.wrap_socket(server.socket, server_side=True)
print("PORT %d" % server.server_address[1], flush=True)
server.serve_forever()
