"""Helpers shared by the simulators: argument parsing and the port file."""

import argparse
import os


def base_arguments(description):
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=0, help="first port; 0 binds free ports")
    parser.add_argument("--port-file", help="file that receives '<name> <port>' lines, then 'ready'")
    return parser


def write_port_file(path, ports):
    """Writes the bound ports atomically so a reader never sees half a file."""
    if not path:
        return
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="ascii") as out:
        for name, port in ports.items():
            out.write(f"{name} {port}\n")
        out.write("ready\n")
    os.replace(tmp, path)
