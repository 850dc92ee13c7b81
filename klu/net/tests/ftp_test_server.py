# SPDX-License-Identifier: GPL-3.0-or-later
# An FTP server on 127.0.0.1 for the FTP client's tests, with one user whose home is the given
# folder. It prints "PORT <n>" once it listens. Odd behaviour on request: a greeting of several
# lines, a PASV reply that names another address or has no parentheses, STOR refused before the
# data or answered otherwise after it, the connection dropped when a given command comes, and
# the reply that opens a transfer held back until the data connection is up. With --tls it
# requires explicit TLS on the control and the data connections.
import argparse
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, TLS_FTPHandler
from pyftpdlib.servers import FTPServer

parser = argparse.ArgumentParser()
parser.add_argument("root")
parser.add_argument("user")
parser.add_argument("password")
parser.add_argument("--long-greeting", action="store_true")
parser.add_argument("--pasv-address")
parser.add_argument("--pasv-without-parentheses", action="store_true")
parser.add_argument("--refuse-stor", action="store_true")
parser.add_argument("--reply-after-stor")
parser.add_argument("--drop-on")
parser.add_argument("--opening-reply-once-connected", action="store_true")
parser.add_argument("--log")
parser.add_argument("--tls", nargs=2, metavar=("CERTIFICATE", "KEY"))
options = parser.parse_args()


class Handler(TLS_FTPHandler if options.tls else FTPHandler):
    last_command = ""

    def pre_process_command(self, line, cmd, arg):
        if options.log:
            with open(options.log, "a") as log:
                log.write(line + "\n")
        self.last_command = cmd
        if cmd == options.drop_on:
            self.close()
            return
        if cmd == "STOR" and options.refuse_stor:
            self.respond("553 Not allowed here.")
            return
        super().pre_process_command(line, cmd, arg)

    def respond(self, resp, logfun=None):
        if resp.startswith("150") and options.opening_reply_once_connected and self.data_channel is None:
            self.deferred_opening = resp
            return
        if resp.startswith("227") and options.pasv_without_parentheses:
            resp = resp.replace("(", "").replace(")", "")
        if resp.startswith("226") and self.last_command == "STOR" and options.reply_after_stor:
            resp = options.reply_after_stor
        super().respond(resp)

    def on_data_connected(self):
        if getattr(self, "deferred_opening", None):
            super().respond(self.deferred_opening)
            self.deferred_opening = None

    def _on_dtp_connection(self):
        self.on_data_connected()
        super()._on_dtp_connection()


authorizer = DummyAuthorizer()
authorizer.add_user(options.user, options.password, options.root, perm="elradfmwMT")
Handler.authorizer = authorizer
if options.long_greeting:
    # Longer than one line: sent as "220-" with the text, then "220 " alone. A line inside
    # it that again starts with "220-" must not end the greeting.
    Handler.banner = "Welcome to the loopback test server, a greeting of several lines.\r\n" \
                     "220-It goes on here,\r\n   and here too."
Handler.auth_failed_timeout = 0.05
if options.tls:
    # Explicit TLS, required for the login and for every data connection.
    Handler.certfile, Handler.keyfile = options.tls
    Handler.tls_control_required = True
    Handler.tls_data_required = True
if options.pasv_address:
    Handler.masquerade_address = options.pasv_address
server = FTPServer(("127.0.0.1", 0), Handler)
print("PORT %d" % server.socket.getsockname()[1], flush=True)
server.serve_forever(handle_exit=True)
