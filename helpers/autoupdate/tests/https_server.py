#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# The update server of the tests: HTTPS on a free loopback port (written to the port file),
# serving the files of a folder in the ways a server or a broken connection answers.
#   /file/NAME      with its length          /nolength/NAME  without a length header
#   /short/NAME     announces 100 bytes more than it sends, then closes
#   /slow/NAME      one byte every 0.2 s     /Default.aspx   reply.xml
#   the query of every check (/Default.aspx, also below /slow/) is kept in last_query
#   anything else   404
import http.server, os, ssl, sys, time

root, cert, key, port_file = sys.argv[1:5]

class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def body_of(self, name):
        path = os.path.join(root, os.path.basename(name))
        if not os.path.isfile(path):
            return None
        with open(path, "rb") as f:
            return f.read()

    def do_GET(self):
        path, _, query = self.path.partition("?")
        kind, _, name = path.lstrip("/").partition("/")
        if "Default.aspx" in (kind, name):
            with open(os.path.join(root, "last_query"), "w") as f:
                f.write(query)
        if kind == "Default.aspx":
            kind, name = "file", "reply.xml"
        body = self.body_of(name) if kind in ("file", "nolength", "short", "slow") else None
        if body is None:
            self.send_error(404)
            return
        self.send_response(200)
        if kind != "nolength":
            self.send_header("Content-Length", str(len(body) + (100 if kind == "short" else 0)))
        self.end_headers()
        if kind == "slow":
            for i in range(len(body)):
                self.wfile.write(body[i:i + 1])
                self.wfile.flush()
                time.sleep(0.2)
        else:
            self.wfile.write(body)

server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
with open(port_file + ".part", "w") as f:
    f.write(str(server.server_address[1]))
os.rename(port_file + ".part", port_file)
server.serve_forever()
