#!/usr/bin/python3
"""HTTPS servers on loopback for the version check tests.

    https-fixture.py start WORKDIR   generate the certificates, start the servers
    https-fixture.py stop WORKDIR    stop them (by the recorded process id)

Everything lives in WORKDIR:
  certs/ca.pem          the test CA the client is told to trust
  certs/server.pem/.key certificate for 127.0.0.1 and localhost, signed by it
  certs/rogue-*.pem     a second CA and a server certificate it signed; not trusted
  www/                  the files served (tests put the version history here)
  ports.json            {"trusted": .., "untrusted": .., "legacy": ..}
  requests.log          one JSON line per request: path, User-Agent, Accept

Servers (all on 127.0.0.1, ports chosen by the system):
  trusted    TLS 1.2 or newer with the test CA's certificate
  untrusted  the rogue CA's certificate
  legacy     the test CA's certificate but at most TLS 1.1
GET /moved/<path> answers 302 to /<path>; /slow/<path> sends the headers and
then stalls. Anything else is served from www/.
"""
import json
import os
import signal
import socket
import ssl
import subprocess
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


def openssl(*args, cwd):
    subprocess.run(["openssl", *args], cwd=cwd, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def make_ca(certs, name, subject):
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "30",
            "-keyout", f"{name}.key", "-out", f"{name}.pem", "-subj", subject,
            "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign", cwd=certs)


def make_server_cert(certs, name, ca):
    with open(os.path.join(certs, f"{name}.ext"), "w") as ext:
        ext.write("subjectAltName=IP:127.0.0.1,IP:::1,DNS:localhost\n"
                  "basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n")
    openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", f"{name}.key",
            "-out", f"{name}.csr", "-subj", "/CN=127.0.0.1", cwd=certs)
    openssl("x509", "-req", "-in", f"{name}.csr", "-CA", f"{ca}.pem", "-CAkey", f"{ca}.key",
            "-CAcreateserial", "-days", "30", "-sha256", "-extfile", f"{name}.ext",
            "-out", f"{name}.pem", cwd=certs)


def generate(work):
    certs = os.path.join(work, "certs")
    os.makedirs(certs, exist_ok=True)
    if os.path.exists(os.path.join(certs, "rogue-server.pem")):
        return
    make_ca(certs, "ca", "/CN=Quorvel Test CA")
    make_server_cert(certs, "server", "ca")
    make_ca(certs, "rogue-ca", "/CN=Somebody Else's CA")
    make_server_cert(certs, "rogue-server", "rogue-ca")


class Handler(BaseHTTPRequestHandler):
    work = ""

    def log_message(self, fmt, *args):
        pass

    def do_GET(self):
        with open(os.path.join(self.work, "requests.log"), "a") as log:
            log.write(json.dumps({"server": self.server.name, "path": self.path,
                                  "user_agent": self.headers.get("User-Agent", ""),
                                  "accept": self.headers.get("Accept", "")}) + "\n")
        path = self.path.split("?", 1)[0]
        if path.startswith("/moved/"):
            self.send_response(302)
            self.send_header("Location", path[len("/moved"):])
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        stall = path.startswith("/slow/")
        if stall:
            path = path[len("/slow"):]
        root = os.path.realpath(os.path.join(self.work, "www"))
        file = os.path.realpath(os.path.join(root, path.lstrip("/")))
        if not file.startswith(root + os.sep) or not os.path.isfile(file):
            self.send_error(404)
            return
        with open(file, "rb") as f:
            body = f.read()
        self.send_response(200)
        self.send_header("Content-Type", "application/xml" if file.endswith(".xml") else "application/octet-stream")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if stall:
            time.sleep(120)
            return
        self.wfile.write(body)


def serve(work):
    certs = os.path.join(work, "certs")
    Handler.work = work
    servers = {}
    for name, cert, legacy in (("trusted", "server", False), ("untrusted", "rogue-server", False),
                               ("legacy", "server", True)):
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(os.path.join(certs, f"{cert}.pem"), os.path.join(certs, f"{cert}.key"))
        if legacy:
            context.set_ciphers("DEFAULT:@SECLEVEL=0")
            context.minimum_version = ssl.TLSVersion.TLSv1
            context.maximum_version = ssl.TLSVersion.TLSv1_1
        else:
            context.minimum_version = ssl.TLSVersion.TLSv1_2
        server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        server.daemon_threads = True
        server.name = name
        server.socket = context.wrap_socket(server.socket, server_side=True)
        servers[name] = server
    for server in servers.values():
        threading.Thread(target=server.serve_forever, daemon=True).start()
    ports = {name: server.server_address[1] for name, server in servers.items()}
    tmp = os.path.join(work, "ports.json.tmp")
    with open(tmp, "w") as f:
        json.dump(ports, f)
    os.replace(tmp, os.path.join(work, "ports.json"))
    signal.sigwait([signal.SIGTERM, signal.SIGINT])


def alive(pid):
    try:
        os.kill(pid, 0)
        return True
    except OSError:
        return False


def start(work):
    os.makedirs(os.path.join(work, "www"), exist_ok=True)
    pidfile = os.path.join(work, "server.pid")
    if os.path.exists(pidfile) and alive(int(open(pidfile).read())) and os.path.exists(os.path.join(work, "ports.json")):
        print("https-fixture: servers already running")
        return 0
    generate(work)
    try:
        os.remove(os.path.join(work, "ports.json"))
    except FileNotFoundError:
        pass
    log = open(os.path.join(work, "server.log"), "w")
    signal.pthread_sigmask(signal.SIG_BLOCK, [signal.SIGTERM, signal.SIGINT])
    process = subprocess.Popen([sys.executable, os.path.abspath(__file__), "serve", work],
                               stdin=subprocess.DEVNULL, stdout=log, stderr=log, start_new_session=True)
    signal.pthread_sigmask(signal.SIG_UNBLOCK, [signal.SIGTERM, signal.SIGINT])
    with open(pidfile, "w") as f:
        f.write(str(process.pid))
    for _ in range(100):
        if os.path.exists(os.path.join(work, "ports.json")):
            print("https-fixture: listening on", open(os.path.join(work, "ports.json")).read())
            return 0
        if process.poll() is not None:
            break
        time.sleep(0.1)
    print("https-fixture: the servers did not start:\n" + open(os.path.join(work, "server.log")).read(),
          file=sys.stderr)
    return 1


def stop(work):
    pidfile = os.path.join(work, "server.pid")
    if os.path.exists(pidfile):
        pid = int(open(pidfile).read())
        if alive(pid):
            os.kill(pid, signal.SIGTERM)
            for _ in range(50):
                if not alive(pid):
                    break
                time.sleep(0.1)
        os.remove(pidfile)
    return 0


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("start", "stop", "serve"):
        print(__doc__, file=sys.stderr)
        return 2
    work = os.path.abspath(sys.argv[2])
    if sys.argv[1] == "serve":
        signal.pthread_sigmask(signal.SIG_BLOCK, [signal.SIGTERM, signal.SIGINT])
        serve(work)
        return 0
    return start(work) if sys.argv[1] == "start" else stop(work)


if __name__ == "__main__":
    sys.exit(main())
