#!/usr/bin/env python3
"""Local account and update server for tests and local play.

Listens on 127.0.0.1 only. Serves the game-server list, the closed-server notice,
notice pages, password and e-mail changes, and the resource update files.
Stops on SIGTERM, at the end of its standard input (unless --ignore-stdin), or
after --lifetime seconds. See README.md beside this file for routes and faults.
"""
import argparse
import hashlib
import http.server
import json
import os
import re
import signal
import socketserver
import sys
import threading
import time
import urllib.parse

SERVER_LIST = "server_android_list_v10.php"
CLOSED_NOTICE = "notice.php"
PASSWORD_RULE = re.compile(r"[A-Za-z0-9]{6,16}")
EMAIL_RULE = re.compile(r"[0-9A-Za-z\-_.]+@[0-9a-z]+\.[a-z]{2,3}(\.[a-z]{2})?")

# Reply codes of the account changes; the client shows text 900 + code for each refusal.
CODE_UNKNOWN_ACCOUNT = 1
CODE_WRONG_PASSWORD = 2
CODE_BAD_NEW_PASSWORD = 3
CODE_BAD_EMAIL = 4
CODE_EMAIL_TAKEN = 5          # bound to another account
CODE_ACCOUNT_HAS_EMAIL = 6    # of the e-mail binding: the account has an address already
CODE_PASSWORD_CHANGED = 6     # of the password change
CODE_MISSING_FIELD = 8
CODE_EMAIL_BOUND = 11

# Names listed by the "escape-names" fault; each is served with a small body.
ESCAPING_NAMES = ["../escape.txt", "/tmp/absolute.txt", "sub\\back.txt", "sub/../../up.txt"]


class Fault:
    """MODE[@PATH]: applies to requests whose path (with query) starts with PATH, or to all."""

    def __init__(self, text):
        mode, _, prefix = text.partition("@")
        self.mode, _, self.value = mode.partition("=")
        self.prefix = prefix

    def applies(self, target):
        return not self.prefix or target.startswith(self.prefix)


class State:
    def __init__(self, args):
        self.args = args
        self.lock = threading.Lock()
        self.faults = [Fault(f) for f in args.fault]
        self.accounts = {}
        for entry in args.account:
            name, _, password = entry.partition(":")
            self.accounts[name] = {"password": password, "email": ""}
        self.log_lock = threading.Lock()
        self.stop = threading.Event()

    def fault(self, mode, target):
        for f in self.faults:
            if f.mode == mode and f.applies(target):
                return f
        return None

    def log(self, record):
        if not self.args.log_file:
            return
        with self.log_lock, open(self.args.log_file, "a", encoding="utf-8") as out:
            out.write(json.dumps(record) + "\n")

    # Resource update.
    def update_files(self):
        """(name, bytes) of every file under --update-dir, in name order, plus the escaping names."""
        files = []
        root = self.args.update_dir
        if root:
            for folder, _, names in os.walk(root):
                for n in names:
                    full = os.path.join(folder, n)
                    rel = os.path.relpath(full, root).replace(os.sep, "/")
                    with open(full, "rb") as f:
                        files.append((rel, f.read()))
        files.sort()
        if self.fault("escape-names", "/"):
            files += [(n, b"outside\n") for n in ESCAPING_NAMES]
        return files

    def update_list(self):
        lines = []
        for name, data in self.update_files():
            lines.append("%s,%s,%d\r\n" % (name, hashlib.md5(data).hexdigest().upper(), len(data)))
        return "".join(lines).encode("utf-8")

    def update_file(self, name):
        for n, data in self.update_files():
            if n == name:
                if self.fault("md5-mismatch", "/") and data:
                    data = bytes([data[0] ^ 0xFF]) + data[1:]  # same length, other bytes
                return data
        return None

    # Account server.
    def server_list(self):
        if self.args.server_list_file:
            with open(self.args.server_list_file, "rb") as f:
                return f.read()
        host, port = self.args.game_host, self.args.game_port
        servers = [
            (1, host, port, "1new", "green", "Local"),
            (2, host, port, "g", "green", "Local 2"),
        ]
        body = "".join('  <server id="%d" ip="%s" port="%d" status="%s" color="%s">%s</server>\n' % s
                       for s in servers)
        return ('<?xml version="1.0" encoding="UTF-8"?>\n<servers>\n%s</servers>\n' % body).encode()

    def account(self, name, password):
        """The account of that name; with --open-accounts an unknown name is made with the
        password it comes with, as a platform's accounts all exist (local play)."""
        account = self.accounts.get(name)
        if account is None and self.args.open_accounts and name:
            account = self.accounts[name] = {"password": password, "email": ""}
        return account

    def change_password(self, form):
        name, old, new = form.get("username"), form.get("password"), form.get("newpassword")
        if name is None or old is None or new is None:
            return CODE_MISSING_FIELD
        with self.lock:
            account = self.account(name, old)
            if account is None:
                return CODE_UNKNOWN_ACCOUNT
            if account["password"] != old:
                return CODE_WRONG_PASSWORD
            if not PASSWORD_RULE.fullmatch(new):
                return CODE_BAD_NEW_PASSWORD
            account["password"] = new
            return CODE_PASSWORD_CHANGED

    def change_email(self, form):
        name, password, email = form.get("username"), form.get("password"), form.get("email")
        if name is None or password is None or email is None:
            return CODE_MISSING_FIELD
        with self.lock:
            account = self.account(name, password)
            if account is None:
                return CODE_UNKNOWN_ACCOUNT
            if account["password"] != password:
                return CODE_WRONG_PASSWORD
            if len(email) > 30 or not EMAIL_RULE.fullmatch(email):
                return CODE_BAD_EMAIL
            if account["email"]:
                return CODE_ACCOUNT_HAS_EMAIL
            if any(other["email"] == email for other in self.accounts.values()):
                return CODE_EMAIL_TAKEN
            account["email"] = email
            return CODE_EMAIL_BOUND


def code_reply(code):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<result><value>%d</value></result>\n' % code).encode()


MALFORMED_XML = b'<?xml version="1.0"?>\n<servers><server id="1" ip="127.0.0.1"'


class Handler(http.server.BaseHTTPRequestHandler):
    server_version = "LocalAccountServer/1"
    state = None  # set in main

    def log_message(self, fmt, *args):
        if self.state.args.verbose:
            sys.stderr.write("httpserver: " + fmt % args + "\n")

    def do_HEAD(self):
        self.handle_request(head=True)

    def do_GET(self):
        self.handle_request(head=False)

    def do_POST(self):
        self.handle_request(head=False)

    def file_name(self, query):
        # The raw value after "fileName=": update names travel unencoded, "%XX" is decoded.
        m = re.search(r"(?:^|&)fileName=(.*)$", query)
        return urllib.parse.unquote(m.group(1)) if m else None

    def handle_request(self, head):
        state = self.state
        body = b""
        length = int(self.headers.get("Content-Length") or 0)
        if 0 < length <= 1 << 20:
            body = self.rfile.read(length)
        path, _, query = self.path.partition("?")
        state.log({"method": self.command, "path": path, "query": query,
                   "body": body.decode("utf-8", "replace")})

        target = self.path
        if state.fault("silent", target):
            state.stop.wait()  # read the request, never answer
            return
        status = state.fault("status", target)
        if status:
            return self.reply(int(status.value or 500), b"error\n", head, "text/plain")

        reply = self.route(path, query, body)
        if reply is None:
            return self.reply(404, b"not found\n", head, "text/plain")
        data, kind = reply
        if state.fault("stall", target):
            return self.stall(data, head, kind)
        self.reply(200, data, head, kind)

    def route(self, path, query, body):
        state = self.state
        malformed = state.fault("malformed-xml", self.path)
        if path == "/VastelServer/getFile":
            name = self.file_name(query)
            if name == SERVER_LIST:
                if malformed:
                    return MALFORMED_XML, "text/xml"
                if state.fault("empty-list", self.path):
                    return b'<?xml version="1.0"?>\n<servers></servers>\n', "text/xml"
                return state.server_list(), "text/xml"
            if name == "list.md5":
                return hashlib.md5(state.update_list()).hexdigest().upper().encode(), "text/plain"
            if name == "netUpdateList.csv":
                return state.update_list(), "text/csv"
            data = state.update_file(name) if name else None
            return (data, "application/octet-stream") if data is not None else None
        if path == "/VastelServer/loadFile":
            name = self.file_name(query)
            if name == CLOSED_NOTICE:
                return state.args.notice_text.encode("utf-8"), "text/plain; charset=utf-8"
            if name:
                page = "<html><body><h1>Notice</h1><p>%s</p></body></html>\n" % name.replace("<", "&lt;")
                return page.encode("utf-8"), "text/html; charset=utf-8"
            return None
        if path in ("/change_password.php", "/change_email.php") and self.command == "POST":
            if malformed:
                return b"<result><value>6</value>", "text/xml"
            form = {k: v[0] for k, v in urllib.parse.parse_qs(body.decode("utf-8", "replace"),
                                                              keep_blank_values=True).items()}
            forced = state.fault("code", self.path)
            if forced:
                code = int(forced.value)
            elif path == "/change_password.php":
                code = state.change_password(form)
            else:
                code = state.change_email(form)
            return code_reply(code), "text/xml"
        return None

    def reply(self, status, data, head, kind):
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if not head:
            self.wfile.write(data)

    def stall(self, data, head, kind):
        """Headers and half of the body, then nothing until the server stops."""
        self.send_response(200)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(data) + 1))
        self.end_headers()
        if not head:
            self.wfile.write(data[: len(data) // 2])
            self.wfile.flush()
            self.state.stop.wait()


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--port", type=int, default=0, help="0 picks a free port")
    p.add_argument("--port-file", help="where to write the port once listening")
    p.add_argument("--lifetime", type=float, default=600, help="seconds before stopping (0: no bound)")
    p.add_argument("--ignore-stdin", action="store_true", help="do not stop at the end of standard input")
    p.add_argument("--game-host", default="127.0.0.1")
    p.add_argument("--game-port", type=int, default=8073)
    p.add_argument("--server-list-file", help="serve this file as the server list")
    p.add_argument("--notice-text", default="The servers are closed for maintenance.")
    p.add_argument("--update-dir", help="resource files offered by the update")
    p.add_argument("--account", action="append", default=[], help="NAME:PASSWORD (repeatable)")
    p.add_argument("--open-accounts", action="store_true",
                   help="an unknown account is made, with the password it comes with, on first use")
    p.add_argument("--fault", action="append", default=[], help="MODE[=VALUE][@PATHPREFIX] (repeatable)")
    p.add_argument("--log-file", help="append one JSON line per request")
    p.add_argument("--verbose", action="store_true")
    args = p.parse_args()
    if not args.account:
        args.account = ["tester:secret1"]

    state = State(args)
    Handler.state = state
    server = Server(("127.0.0.1", args.port), Handler)
    port = server.server_address[1]
    if args.port_file:
        tmp = args.port_file + ".tmp"
        with open(tmp, "w") as f:
            f.write("%d\n" % port)
        os.replace(tmp, args.port_file)
    if args.verbose:
        sys.stderr.write("httpserver: listening on 127.0.0.1:%d\n" % port)

    def stop(*_):
        state.stop.set()

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    if not args.ignore_stdin:
        def watch_stdin():
            while sys.stdin.buffer.read(4096):
                pass
            stop()
        threading.Thread(target=watch_stdin, daemon=True).start()

    threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.1}, daemon=True).start()
    deadline = time.monotonic() + args.lifetime if args.lifetime > 0 else None
    while not state.stop.wait(0.2):
        if deadline is not None and time.monotonic() >= deadline:
            break
    state.stop.set()
    server.shutdown()
    server.server_close()


if __name__ == "__main__":
    main()
