#!/usr/bin/env python3
"""An HTTPS server on 127.0.0.1 for the download tests, on a free port that it prints as its
first line of output; it runs until it is stopped.

    https_server.py [--plain] [--untrusted] <folder> <certificate folder>

It serves the files of the folder. On the first start in a certificate folder it makes, with
openssl, a certificate authority ("ca.pem", the one the tests trust), a certificate for
127.0.0.1 signed by it, and one signed by another authority that nobody trusts (--untrusted
serves that one). --plain serves plain HTTP. Paths starting with "/cut/" announce the length of
the file without the prefix and send half of it; "/redirect/<address>" answers 302 to the
address. A user name and password, when the file ".account" holds "user:password", are asked
for every file.
"""
import argparse
import base64
import http.server
import os
import ssl
import subprocess
import sys


def run(*args):
    subprocess.run(["openssl", *args], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


def make_authority(folder, name):
    key = os.path.join(folder, name + "-key.pem")
    cert = os.path.join(folder, name + ".pem")
    run("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
        "-keyout", key, "-out", cert, "-days", "2", "-subj", "/CN=Test authority " + name,
        "-addext", "basicConstraints=critical,CA:TRUE",
        "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    return key, cert


def make_server_certificate(folder, name, ca_key, ca_cert):
    key = os.path.join(folder, name + "-key.pem")
    request = os.path.join(folder, name + ".csr")
    cert = os.path.join(folder, name + ".pem")
    extensions = os.path.join(folder, name + ".ext")
    with open(extensions, "w") as ext:
        ext.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
                  "extendedKeyUsage=serverAuth\n")
    run("req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
        "-keyout", key, "-out", request, "-subj", "/CN=127.0.0.1")
    run("x509", "-req", "-in", request, "-CA", ca_cert, "-CAkey", ca_key, "-CAcreateserial",
        "-out", cert, "-days", "2", "-extfile", extensions)
    return cert, key


def certificates(folder):
    os.makedirs(folder, exist_ok=True)
    done = os.path.join(folder, "made")
    if not os.path.exists(done):
        ca_key, ca_cert = make_authority(folder, "ca")
        other_key, other_cert = make_authority(folder, "other-ca")
        make_server_certificate(folder, "server", ca_key, ca_cert)
        make_server_certificate(folder, "untrusted", other_key, other_cert)
        open(done, "w").close()
    return folder


class Handler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, fmt, *args):
        sys.stderr.write(fmt % args + "\n")

    def authorised(self):
        account = os.path.join(self.directory, ".account")
        if not os.path.exists(account):
            return True
        with open(account) as f:
            expected = "Basic " + base64.b64encode(f.read().strip().encode()).decode()
        if self.headers.get("Authorization") == expected:
            return True
        self.send_response(401)
        self.send_header("WWW-Authenticate", 'Basic realm="test"')
        self.send_header("Content-Length", "0")
        self.end_headers()
        return False

    def do_GET(self):
        if self.path.startswith("/redirect/"):
            self.send_response(302)
            self.send_header("Location", self.path[len("/redirect/"):])
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if not self.authorised():
            return
        if self.path.startswith("/cut/"):
            local = os.path.join(self.directory, self.path[len("/cut/"):])
            with open(local, "rb") as f:
                data = f.read()
            self.send_response(200)
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data[:len(data) // 2])
            self.wfile.flush()
            self.close_connection = True
            return
        super().do_GET()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--plain", action="store_true")
    parser.add_argument("--untrusted", action="store_true")
    parser.add_argument("folder")
    parser.add_argument("certificates")
    args = parser.parse_args()
    folder = certificates(args.certificates)

    def handler(*a, **k):
        return Handler(*a, directory=args.folder, **k)

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    if not args.plain:
        name = "untrusted" if args.untrusted else "server"
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(os.path.join(folder, name + ".pem"),
                                os.path.join(folder, name + "-key.pem"))
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
