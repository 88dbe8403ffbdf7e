#!/usr/bin/python3
"""A real SMTP server on 127.0.0.1 for the mail tests (aiosmtpd).

Prints "PORT <n>" once it listens on a free port, then serves until its standard
input closes. Each accepted message is written to OUT/<n>.eml (as received) with
OUT/<n>.json beside it: the envelope, the decoded subject, body and attachments
(saved as OUT/<n>-<i>.bin), as a mail program would read them.

  smtp_server.py OUT [--tls plain|starttls|ssl] [--cert C --key K]
                     [--login USER:PASSWORD] [--refuse ADDRESS] [--slow SECONDS]
"""
import argparse
import asyncio
import email
import email.policy
import json
import os
import ssl
import sys
import threading
import logging
import warnings

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


class Handler:
    def __init__(self, out, refuse, slow):
        self.out = out
        self.refuse = {a.lower() for a in refuse}
        self.slow = slow
        self.count = 0

    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        # A server that keeps the client waiting, for the tests that cancel.
        await asyncio.sleep(self.slow)
        session.host_name = hostname
        return responses

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.lower() in self.refuse:
            return "550 5.1.1 <%s>: Recipient address rejected: User unknown" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        base = os.path.join(self.out, str(self.count))
        raw = envelope.original_content or envelope.content
        msg = email.message_from_bytes(raw, policy=email.policy.default)
        parts = []
        body = ""
        for i, part in enumerate(msg.walk()):
            if part.is_multipart():
                continue
            if part.get_content_disposition() == "attachment":
                path = "%s-%d.bin" % (base, i)
                with open(path, "wb") as f:
                    f.write(part.get_payload(decode=True))
                parts.append({"name": part.get_filename(), "type": part.get_content_type(), "file": path})
            elif part.get_content_type() == "text/plain" and not body:
                body = part.get_content()
        info = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "login": session.auth_data.decode() if isinstance(getattr(session, "auth_data", None), bytes) else None,
            "subject": str(msg["subject"]),
            "from": str(msg["from"]),
            "to": str(msg["to"]),
            "cc": str(msg["cc"]) if msg["cc"] else "",
            "bcc_header": msg["bcc"] is not None,
            "body": body,
            "attachments": parts,
        }
        with open(base + ".eml", "wb") as f:
            f.write(raw)
        # The JSON last: a test waiting for it finds the whole message.
        with open(base + ".json.part", "w", encoding="utf-8") as f:
            json.dump(info, f, ensure_ascii=False)
        os.rename(base + ".json.part", base + ".json")
        return "250 2.0.0 Message accepted for delivery"


def main():
    p = argparse.ArgumentParser()
    p.add_argument("out")
    p.add_argument("--tls", default="plain", choices=["plain", "starttls", "ssl"])
    p.add_argument("--cert")
    p.add_argument("--key")
    p.add_argument("--login")
    p.add_argument("--refuse", action="append", default=[])
    p.add_argument("--slow", type=float, default=0)
    a = p.parse_args()
    # The failures the tests cause on purpose are no news.
    logging.getLogger("mail.log").setLevel(logging.CRITICAL)
    warnings.simplefilter("ignore")

    context = None
    if a.tls != "plain":
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(a.cert, a.key)

    def authenticator(server, session, envelope, mechanism, data):
        if not a.login or not isinstance(data, LoginPassword):
            return AuthResult(success=False, handled=False)
        user, _, password = a.login.partition(":")
        ok = data.login.decode() == user and data.password.decode() == password
        return AuthResult(success=ok, handled=False, auth_data=data.login if ok else None)

    handler = Handler(a.out, a.refuse, a.slow)

    def factory():
        kwargs = dict(hostname="velvora-test", enable_SMTPUTF8=True, auth_require_tls=a.tls != "plain",
                      authenticator=authenticator if a.login else None, auth_required=bool(a.login))
        if a.tls == "starttls":
            kwargs.update(tls_context=context, require_starttls=True)
        return SMTP(handler, **kwargs)

    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    server = loop.run_until_complete(loop.create_server(
        factory, host="127.0.0.1", port=0, ssl=context if a.tls == "ssl" else None))
    port = server.sockets[0].getsockname()[1]
    print("PORT %d" % port, flush=True)

    def wait_stdin():
        sys.stdin.read()
        loop.call_soon_threadsafe(loop.stop)

    threading.Thread(target=wait_stdin, daemon=True).start()
    loop.run_forever()
    server.close()


if __name__ == "__main__":
    main()
