#!/usr/bin/env python3
"""An FTP server on 127.0.0.1 for the FTP tests, on a free port that it prints as its first
line of output; it runs until it is stopped.

    ftp_server.py [--tls] [--commands FILE] <user folder> <anonymous folder> <user> <password>

The account sees the user folder (and may change it), anonymous users read the other one.
A folder that holds a file named ".names" gives that file's bytes, unchanged, as its name
listing: listings no real folder can give. A download of a file named "cut-short.bin" announces
(through SIZE and the transfer's reply) twice the bytes it sends, so that the client sees the
transfer end too early. --commands appends the name of every command received (never its
argument) to FILE. --tls offers TLS with a certificate made up on the spot, signed by nobody.
"""
import argparse
import logging
import os
import tempfile

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, TLS_FTPHandler
from pyftpdlib.servers import FTPServer


class TestBehaviour:
    commands_file = None
    # A wrong password is answered at once, not after the usual pause.
    auth_failed_timeout = 0

    def pre_process_command(self, line, cmd, arg):
        if self.commands_file:
            with open(self.commands_file, "a") as commands:
                commands.write(cmd + "\n")
        return super().pre_process_command(line, cmd, arg)

    def ftp_NLST(self, path):
        names = os.path.join(path, ".names")
        if self.fs.isdir(path) and os.path.isfile(names):
            with open(names, "rb") as listing:
                self.push_dtp_data(listing.read(), cmd="NLST")
            return path
        return super().ftp_NLST(path)

    def ftp_SIZE(self, path):
        if os.path.basename(path) != "cut-short.bin":
            return super().ftp_SIZE(path)
        self.respond("213 %d" % (2 * os.path.getsize(path)))
        return path

    def ftp_RETR(self, file):
        if os.path.basename(file) != "cut-short.bin":
            return super().ftp_RETR(file)
        with open(file, "rb") as source:
            data = source.read()
        announced = "(%d bytes)" % (2 * len(data))
        if self.data_channel is not None:
            self.respond("125 Data connection already open. Transfer starting %s." % announced)
            self.data_channel.push(data)
            self.data_channel.cmd = "RETR"
            self.data_channel.close_when_done()
        else:
            self.respond("150 File status okay. About to open data connection %s." % announced)
            self._out_dtp_queue = (data, False, None, "RETR")
        return file


class PlainHandler(TestBehaviour, FTPHandler):
    pass


class TlsHandler(TestBehaviour, TLS_FTPHandler):
    pass


def self_signed_certificate():
    from OpenSSL import crypto
    key = crypto.PKey()
    key.generate_key(crypto.TYPE_RSA, 2048)
    cert = crypto.X509()
    cert.get_subject().CN = "127.0.0.1"
    cert.set_serial_number(1)
    cert.gmtime_adj_notBefore(0)
    cert.gmtime_adj_notAfter(3600)
    cert.set_issuer(cert.get_subject())
    cert.set_pubkey(key)
    cert.sign(key, "sha256")
    handle, path = tempfile.mkstemp(suffix=".pem")
    with os.fdopen(handle, "wb") as pem:
        pem.write(crypto.dump_privatekey(crypto.FILETYPE_PEM, key))
        pem.write(crypto.dump_certificate(crypto.FILETYPE_PEM, cert))
    return path


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--tls", action="store_true")
    parser.add_argument("--commands")
    parser.add_argument("user_folder")
    parser.add_argument("anonymous_folder")
    parser.add_argument("user")
    parser.add_argument("password")
    args = parser.parse_args()
    logging.basicConfig(level=logging.WARNING)
    handler = PlainHandler
    if args.tls:
        handler = TlsHandler
        handler.certfile = self_signed_certificate()
    handler.commands_file = args.commands
    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.user_folder, perm="elradfmwMT")
    authorizer.add_anonymous(args.anonymous_folder)
    handler.authorizer = authorizer
    server = FTPServer(("127.0.0.1", 0), handler)
    print(server.socket.getsockname()[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
