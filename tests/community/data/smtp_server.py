#!/usr/bin/python3
"""A real SMTP server for the mail tests (aiosmtpd), on a free loopback port.

Prints the port on its first line once it listens. Every message it takes is read back with
Python's own `email` package and written as OUT/<n>.json (envelope, decoded headers, body,
attachments in base64) beside the raw OUT/<n>.eml. Every AUTH attempt is appended to
OUT/auth.jsonl with whether the connection was already under TLS at that moment.

  smtp_server.py OUT [--login L --password P] [--cert CERT --key KEY]
"""
import argparse
import asyncio
import base64
import email
import email.policy
import email.utils
import json
import os
import logging
import ssl

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


def decoded(value):
    return None if value is None else str(value)


class Handler:
    def __init__(self, out):
        self.out = out
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        # A mailbox that does not exist, for the failure after a good connection.
        if address.startswith('inconnu@'):
            return '550 5.1.1 Destinataire inconnu'
        envelope.rcpt_tos.append(address)
        return '250 OK'

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        raw = envelope.original_content or envelope.content
        msg = email.message_from_bytes(raw, policy=email.policy.default)
        body = msg.get_body(preferencelist=('plain',))
        date = msg['date']
        record = {
            'mail_from': envelope.mail_from,
            'rcpt_tos': envelope.rcpt_tos,
            'tls': session.ssl is not None,
            'authenticated': bool(session.authenticated),
            'from': decoded(msg['from']),
            'reply_to': decoded(msg['reply-to']),
            'to': decoded(msg['to']),
            'subject': decoded(msg['subject']),
            'date': decoded(date),
            'date_iso': email.utils.parsedate_to_datetime(str(date)).isoformat() if date else None,
            'message_id': decoded(msg['message-id']),
            'x_priority': decoded(msg['x-priority']),
            'body': body.get_content() if body is not None else None,
            'body_charset': body.get_content_charset() if body is not None else None,
            'attachments': [
                {
                    'filename': part.get_filename(),
                    'content_type': part.get_content_type(),
                    'data': base64.b64encode(part.get_payload(decode=True) or b'').decode('ascii'),
                }
                for part in msg.iter_attachments()
            ],
        }
        base = os.path.join(self.out, str(self.count))
        with open(base + '.eml', 'wb') as f:
            f.write(raw)
        with open(base + '.json.tmp', 'w', encoding='utf-8') as f:
            json.dump(record, f, ensure_ascii=False)
        os.replace(base + '.json.tmp', base + '.json')
        return '250 OK'


def main():
    # aiosmtpd logs a warning about its own use of a deprecated attribute at every login, and the
    # refused handshake of the untrusted-certificate case as an error: both expected here.
    logging.getLogger('mail.log').setLevel(logging.CRITICAL)
    parser = argparse.ArgumentParser()
    parser.add_argument('out')
    parser.add_argument('--login')
    parser.add_argument('--password')
    parser.add_argument('--cert')
    parser.add_argument('--key')
    args = parser.parse_args()

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword) and args.login is not None
              and auth_data.login == args.login.encode('utf-8')
              and auth_data.password == args.password.encode('utf-8'))
        with open(os.path.join(args.out, 'auth.jsonl'), 'a', encoding='utf-8') as f:
            f.write(json.dumps({'mechanism': mechanism, 'tls': session.ssl is not None, 'ok': ok}) + '\n')
        # handled=False: the server itself answers 535 to a refused login.
        return AuthResult(success=ok, handled=False)

    tls = None
    if args.cert:
        tls = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        tls.load_cert_chain(args.cert, args.key)
    handler = Handler(args.out)

    async def serve():
        loop = asyncio.get_running_loop()
        server = await loop.create_server(
            lambda: SMTP(handler, hostname='kerbo-test', tls_context=tls, require_starttls=False,
                         auth_require_tls=tls is not None, authenticator=authenticator, loop=loop),
            '127.0.0.1', 0)
        print(server.sockets[0].getsockname()[1], flush=True)
        await asyncio.Event().wait()

    asyncio.run(serve())


if __name__ == '__main__':
    main()
