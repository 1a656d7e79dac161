#!/usr/bin/python3
"""SMTP servers on loopback for the mail tests (run with /usr/bin/python3).

One process serves several listeners, each on a port the kernel picks:
  starttls    STARTTLS required before AUTH, AUTH required, TLS 1.2 or newer
  plain       no STARTTLS at all, AUTH offered in the clear
  oldtls      STARTTLS, but the server speaks at most TLS 1.1
Every received message is stored as <listener>/<n>.eml with a <n>.json beside
it that Python's own e-mail parser wrote (headers, parts, SHA-256 of each
attachment). Every AUTH attempt is appended to auth.log, so a test can tell
that no password reached a server.

When all listeners run, the ports are written to STATE (an INI file) and the
process keeps serving until it gets SIGTERM.
"""
import argparse
import asyncio
import configparser
import email
import email.policy
import hashlib
import json
import os
import signal
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword

REFUSED_PREFIX = "refused"


def describe(raw: bytes) -> dict:
    message = email.message_from_bytes(raw, policy=email.policy.default)
    result = {
        "subject": str(message.get("Subject", "")),
        "from": str(message.get("From", "")),
        "to": str(message.get("To", "")),
        "sender": str(message.get("Sender", "")),
        "reply_to": str(message.get("Reply-To", "")),
        "organization": str(message.get("Organization", "")),
        "content_type": message.get_content_type(),
        "parts": [],
    }
    for header in ("From", "To", "Sender", "Reply-To"):
        value = message.get(header)
        if value is not None and value.addresses:
            result[header.lower().replace("-", "_") + "_addresses"] = [
                {"name": a.display_name, "address": a.addr_spec} for a in value.addresses]
    parts = message.walk() if message.is_multipart() else [message]
    for part in parts:
        if part.is_multipart():
            continue
        payload = part.get_payload(decode=True) or b""
        result["parts"].append({
            "content_type": part.get_content_type(),
            "charset": part.get_content_charset() or "",
            "transfer_encoding": str(part.get("Content-Transfer-Encoding", "")),
            "disposition": part.get_content_disposition() or "",
            "filename": part.get_filename() or "",
            "size": len(payload),
            "sha256": hashlib.sha256(payload).hexdigest(),
        })
    return result


class Mailbox:
    def __init__(self, folder: str, name: str):
        self.folder = os.path.join(folder, name)
        os.makedirs(self.folder, exist_ok=True)
        self.count = 0
        self.name = name

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.lower().startswith(REFUSED_PREFIX):
            return "550 5.1.1 <%s>: Recipient address rejected: User unknown" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        stem = os.path.join(self.folder, "%d-%d" % (os.getpid(), self.count))
        with open(stem + ".eml", "wb") as f:
            f.write(envelope.original_content or envelope.content)
        info = describe(envelope.original_content or envelope.content)
        ssl_object = server.transport.get_extra_info("ssl_object") if server.transport else None
        info["envelope"] = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "login": session.auth_data.login.decode()
            if isinstance(session.auth_data, LoginPassword) else "",
            "tls": ssl_object.version() if ssl_object else "",
        }
        # Written last and renamed, so a reader never sees half a file.
        with open(stem + ".json.part", "w") as f:
            json.dump(info, f, indent=1)
        os.replace(stem + ".json.part", stem + ".json")
        return "250 Message accepted for delivery"


def make_authenticator(listener: str, log_path: str, user: str, password: str):
    def authenticate(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword)
              and auth_data.login.decode() == user
              and auth_data.password.decode() == password)
        ssl_object = server.transport.get_extra_info("ssl_object") if server.transport else None
        with open(log_path, "a") as f:
            f.write("%s %s tls=%s ok=%s\n" % (listener, mechanism,
                                              ssl_object.version() if ssl_object else "none", ok))
        return AuthResult(success=ok, handled=False, auth_data=auth_data)
    return authenticate


def tls_context(cert: str, key: str, newest: ssl.TLSVersion, oldest: ssl.TLSVersion):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    if oldest < ssl.TLSVersion.TLSv1_2:
        # Old protocol versions need the lowest security level to be offered at all.
        context.set_ciphers("DEFAULT:@SECLEVEL=0")
    context.minimum_version = oldest
    context.maximum_version = newest
    context.load_cert_chain(cert, key)
    return context


async def serve(args):
    loop = asyncio.get_running_loop()
    auth_log = os.path.join(args.folder, "auth.log")
    listeners = {
        "starttls": dict(tls=tls_context(args.cert, args.key, ssl.TLSVersion.MAXIMUM_SUPPORTED,
                                         ssl.TLSVersion.TLSv1_2),
                         require_starttls=True, auth_require_tls=True),
        "plain": dict(tls=None, require_starttls=False, auth_require_tls=False),
        "oldtls": dict(tls=tls_context(args.cert, args.key, ssl.TLSVersion.TLSv1_1,
                                       ssl.TLSVersion.TLSv1),
                       require_starttls=True, auth_require_tls=True),
    }
    state = configparser.ConfigParser()
    state.optionxform = str
    state["Fixture"] = {"Folder": args.folder, "CAFile": args.ca, "User": args.user,
                        "PasswordFile": args.password_file, "Pid": str(os.getpid()),
                        "RefusedPrefix": REFUSED_PREFIX}
    servers = []
    for name, options in listeners.items():
        mailbox = Mailbox(os.path.join(args.folder, "mailbox"), name)

        def factory(mailbox=mailbox, name=name, options=options):
            return SMTP(mailbox, hostname="quorvel-test-" + name, tls_context=options["tls"],
                        require_starttls=options["require_starttls"], auth_required=True,
                        auth_require_tls=options["auth_require_tls"],
                        authenticator=make_authenticator(name, auth_log, args.user, args.password),
                        timeout=60)
        server = await loop.create_server(factory, host="127.0.0.1", port=0)
        servers.append(server)
        state["Fixture"]["Port_" + name] = str(server.sockets[0].getsockname()[1])
        state["Fixture"]["Mailbox_" + name] = mailbox.folder

    with open(args.state + ".part", "w") as f:
        state.write(f)
    os.replace(args.state + ".part", args.state)

    stop = loop.create_future()
    loop.add_signal_handler(signal.SIGTERM, stop.set_result, None)
    loop.add_signal_handler(signal.SIGINT, stop.set_result, None)
    await stop
    for server in servers:
        server.close()
    try:
        os.remove(args.state)
    except OSError:
        pass


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--folder", required=True)
    parser.add_argument("--state", required=True)
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--ca", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password-file", required=True)
    args = parser.parse_args()
    with open(args.password_file) as f:
        args.password = f.read().rstrip("\n")
    asyncio.run(serve(args))


if __name__ == "__main__":
    sys.exit(main())
