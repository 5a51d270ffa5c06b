"""FTP server of the simulated instrument: its calibration files in "/system/calibration/".

Each of the nine files is written from the instrument's state just before it is sent, so a
station fetching it gets what the calibration procedures stored in the instrument. Logins:
anonymous, or the one user given. Runs in a thread of its own beside the command shell.
Faults: a file left out (missing), or served with no bytes at all (empty).
"""

import logging
import os
import tempfile
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import ThreadedFTPServer

CAL_FOLDER = "system/calibration"
CAL_FILES = ("rfgen_yig", "rcvr_yig", "tcxo", "rfgen_alc", "rfgen_freq_tr", "rfgen_freq_gen",
             "bb_audio_lvl", "analyzer", "ptcals")


def render(instrument, name):
    """The text of one calibration file from the instrument's state (caller holds its lock)."""
    lines = [f"# {name} of serial {instrument.serial}"]
    if name == "tcxo":
        lines.append(str(instrument.tcxo_stored))
    elif name == "rfgen_alc":
        lines += [f"{i} {dac} {level:.2f}" for i, (dac, level) in enumerate(instrument.level_table_saved)]
    elif name in ("rfgen_freq_tr", "rfgen_freq_gen"):
        port = "TR" if name.endswith("_tr") else "GEN"
        for att in ("dB0", "dB10", "dB20"):
            table = instrument.flatness.get((port, att), {})
            lines += [f"{att} {i} {freq:.2f} {level:.2f}" for i, (freq, level) in sorted(table.items())]
    elif name == "analyzer":
        lines += [f"bw_sw {n} {offset:.3f} {level}" for n, (offset, level) in sorted(instrument.bw_sw.items())]
    elif name == "ptcals":
        for table in ("ant2rec", "tr2rec"):
            lines += [f"{table} {i} {freq:.2f} {corr:.2f}"
                      for i, (freq, corr) in enumerate(instrument.receiver_tables[table])]
    else:  # factory data that no station procedure changes
        lines += [f"{i} {1000 + 7 * i}" for i in range(8)]
    return "\n".join(lines) + "\n"


class CalFilesServer:
    """Serves the instrument's calibration files on host:port (0 binds a free port)."""

    def __init__(self, instrument, host, port, user=None, password="", missing=(), empty=()):
        self.root = tempfile.TemporaryDirectory(prefix="uut_ftp_")
        folder = os.path.join(self.root.name, CAL_FOLDER)
        os.makedirs(folder)
        authorizer = DummyAuthorizer()
        if user:
            authorizer.add_user(user, password, self.root.name, perm="elr")
        else:
            authorizer.add_anonymous(self.root.name, perm="elr")
        missing = set(missing)
        empty = set(empty)

        def refresh(path):
            """Writes a calibration file afresh from the instrument's state."""
            name = os.path.basename(path)
            if os.path.dirname(path) != folder or name not in CAL_FILES or name in missing:
                return
            with instrument.lock:
                text = "" if name in empty else render(instrument, name)
            tmp = path + ".tmp"
            with open(tmp, "w", encoding="ascii") as out:
                out.write(text)
            os.replace(tmp, path)

        for name in CAL_FILES:
            refresh(os.path.join(folder, name))

        class Handler(FTPHandler):
            def ftp_SIZE(self, path):
                refresh(path)
                return super().ftp_SIZE(path)

            def ftp_RETR(self, file):
                refresh(file)
                return super().ftp_RETR(file)

        Handler.authorizer = authorizer
        Handler.banner = "Instrument FTP server ready."
        Handler.passive_ports = None
        Handler.auth_failed_timeout = 0.1  # a refused login answers at once
        quiet = logging.getLogger("pyftpdlib")  # a handler of its own keeps the library from adding one
        quiet.setLevel(logging.WARNING)
        if not quiet.handlers:
            quiet.addHandler(logging.StreamHandler())
        self.server = ThreadedFTPServer((host, port), Handler)
        self.port = self.server.socket.getsockname()[1]
        self.thread = threading.Thread(target=self.server.serve_forever, kwargs={"handle_exit": False},
                                       daemon=True)

    def start(self):
        self.thread.start()

    def close(self):
        self.server.close_all()
        self.root.cleanup()
