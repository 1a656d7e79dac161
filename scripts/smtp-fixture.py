#!/usr/bin/python3
"""Starts or stops the loopback SMTP servers of the mail tests.

  smtp-fixture.py start FOLDER   make a test CA, a server certificate and an
                                 account password in FOLDER (nothing of it is
                                 kept in the repository), start smtp-server.py
                                 and wait until it wrote FOLDER/state.ini
  smtp-fixture.py stop FOLDER    stop the server this folder's state names

A server that already runs for FOLDER is reused, so two test runs on the same
build tree share it: FOLDER/users counts the runs, and the last one to stop
stops the server. Runs from other build trees use their own folder and their
own kernel-chosen ports.
"""
import configparser
import contextlib
import fcntl
import os
import signal
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
USER = "formsender"


def running(state_path):
    if not os.path.exists(state_path):
        return None
    state = configparser.ConfigParser()
    state.optionxform = str
    state.read(state_path)
    try:
        pid = int(state["Fixture"]["Pid"])
        os.kill(pid, 0)
        return pid
    except (KeyError, ValueError, ProcessLookupError, PermissionError):
        return None


def openssl(*args):
    subprocess.run(["openssl", *args], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def make_certificates(folder):
    ca_key, ca_cert = os.path.join(folder, "ca.key"), os.path.join(folder, "ca.pem")
    key, csr, cert = (os.path.join(folder, n) for n in ("server.key", "server.csr", "server.pem"))
    ext = os.path.join(folder, "server.ext")
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", ca_key, "-out", ca_cert,
            "-days", "2", "-subj", "/CN=Quorvel Test CA",
            "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", csr,
            "-subj", "/CN=localhost")
    with open(ext, "w") as f:
        f.write("basicConstraints=CA:FALSE\n"
                "keyUsage=digitalSignature,keyEncipherment\n"
                "extendedKeyUsage=serverAuth\n"
                "subjectAltName=DNS:localhost\n")
    openssl("x509", "-req", "-in", csr, "-CA", ca_cert, "-CAkey", ca_key, "-CAcreateserial",
            "-out", cert, "-days", "2", "-extfile", ext)
    return ca_cert, cert, key


@contextlib.contextmanager
def locked(folder):
    with open(os.path.join(folder, "lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        yield


def users(folder, change=None):
    path = os.path.join(folder, "users")
    try:
        with open(path) as f:
            count = int(f.read().strip() or 0)
    except (OSError, ValueError):
        count = 0
    if change is not None:
        count = max(0, count + change) if change else 0
        with open(path, "w") as f:
            f.write("%d\n" % count)
    return count


def start(folder):
    os.makedirs(folder, exist_ok=True)
    with locked(folder):
        return start_locked(folder)


def start_locked(folder):
    state_path = os.path.join(folder, "state.ini")
    if running(state_path):
        users(folder, +1)
        print("smtp fixture: reusing the server of", folder)
        return 0
    users(folder, 0)
    ca_cert, cert, key = make_certificates(folder)
    password_file = os.path.join(folder, "password.txt")
    with open(password_file, "w") as f:
        f.write(os.urandom(9).hex() + "\n")
    os.chmod(password_file, 0o600)
    log = open(os.path.join(folder, "server.log"), "ab")
    process = subprocess.Popen(
        ["/usr/bin/python3", os.path.join(HERE, "smtp-server.py"), "--folder", folder,
         "--state", state_path, "--cert", cert, "--key", key, "--ca", ca_cert,
         "--user", USER, "--password-file", password_file],
        stdin=subprocess.DEVNULL, stdout=log, stderr=log, start_new_session=True)
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        if os.path.exists(state_path):
            users(folder, +1)
            print("smtp fixture: server", process.pid, "ready, state in", state_path)
            return 0
        if process.poll() is not None:
            break
        time.sleep(0.1)
    print("smtp fixture: the server did not start; see", os.path.join(folder, "server.log"),
          file=sys.stderr)
    if process.poll() is None:
        process.terminate()
    return 1


def stop(folder):
    if not os.path.isdir(folder):
        return 0
    with locked(folder):
        return stop_locked(folder)


def stop_locked(folder):
    state_path = os.path.join(folder, "state.ini")
    pid = running(state_path)
    if pid and users(folder, -1) > 0:
        print("smtp fixture: the server of", folder, "stays for another run")
        return 0
    if pid:
        os.kill(pid, signal.SIGTERM)
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            try:
                os.kill(pid, 0)
            except ProcessLookupError:
                break
            time.sleep(0.1)
    return 0


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("start", "stop"):
        print(__doc__, file=sys.stderr)
        return 2
    folder = os.path.abspath(sys.argv[2])
    return start(folder) if sys.argv[1] == "start" else stop(folder)


if __name__ == "__main__":
    sys.exit(main())
