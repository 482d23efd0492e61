#!/usr/bin/python3
"""FTP server for the sync tests and the FTP benchmark.

Serves one folder on 127.0.0.1 to one named account, prints the chosen port on the first line of
standard output and runs until killed. --throttle slows the data connections so that a test can
interrupt a transfer while it is running. --command-log appends the verb of every command the
client sends to a file, one per line, so that a test can see what went over the wire.
"""
import argparse
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


class RecordingHandler(FTPHandler):
    command_log = None

    def pre_process_command(self, line, cmd, arg):
        if self.command_log:
            with open(self.command_log, "a") as log:
                log.write(cmd + "\n")
        return super().pre_process_command(line, cmd, arg)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--user", default="agent")
    parser.add_argument("--password", default="secret")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--throttle", type=int, default=0, help="bytes per second on data connections")
    parser.add_argument("--command-log", default=None, help="file that receives the verb of every command")
    args = parser.parse_args()

    logging.basicConfig(level=logging.CRITICAL)
    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm="elradfmwMT")

    handler = RecordingHandler
    handler.command_log = args.command_log
    handler.authorizer = authorizer
    handler.banner = "test server ready"
    handler.permit_privileged_ports = False
    if args.throttle > 0:
        dtp = ThrottledDTPHandler
        dtp.read_limit = args.throttle
        dtp.write_limit = args.throttle
        # Pieces of a quarter of a second, so that a slow server is slow from its first byte.
        dtp.ac_out_buffer_size = min(65536, max(1, args.throttle // 4))
        handler.dtp_handler = dtp

    server = FTPServer(("127.0.0.1", args.port), handler)
    print(server.socket.getsockname()[1], flush=True)
    server.serve_forever(handle_exit=True)


if __name__ == "__main__":
    sys.exit(main())
