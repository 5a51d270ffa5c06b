#!/usr/bin/python3
"""Bench instruments on loopback: a signal generator, a power meter and a counter.

Each instrument listens on its own TCP port and speaks SCPI text, one command or
query per line (several may be joined with ';'). The meter reads what the
generator puts out through a fixed path loss, so levelling loops see plausible
numbers. Test controls that no real instrument has live under "SIM:":
  SIM:DELay <s>      answer every query <s> seconds late
  SIM:MUTE ON|OFF    never answer queries
  SIM:GARBle ON|OFF  answer every query with text that is no number
  SIM:IDN <text>     identity string returned by *IDN?
  SIM:REFuse "<text>"  refuse (do not execute, queue -221 "Settings conflict") every
                     later command that begins with the text (case ignored, a leading
                     ':' optional); several may be given; "" takes them all back
  SIM:ANSwers "<a>|<b>|..."  (meter, counter) the next reading queries answer these
                     texts as they stand, in order, before any scripted or computed
                     reading: "nan", "+9.9E37", "" (an empty line), or <drop> (the
                     instrument closes the connection instead of answering)
  SIM:FREQ <hz>      frequency at the counter's input
  SIM:LOSS <db>      loss between generator output and meter sensor (path FIXED)
  SIM:INPut "<file>" the meter's sensor sits on another source whose level (dBm)
                     the file holds (the instrument under calibration writes it);
                     "" puts the sensor back behind the bench generator
  SIM:READings <v>,<v>,...  the meter's next readings, in order, before any
                     computed one (a scripted source); SIM:READ? gives how
                     many are left
  SIM:PATH <name>    where the meter's sensor sits: FIXED (behind SIM:LOSS, the
                     default), DIRECT (on the generator's output cable), PAD (on the
                     10 dB pad at one output of the bench's power splitter) or SPLIT
                     (on the splitter's other output); the losses grow with frequency
  SIM:LFERror <db>,<db>,<db>  the working sensor reads this much low at 1, 2 and
                     5 MHz while no sensor table of the meter is on (a reference
                     sensor's table, SENS:CORR:CSET:STAT ON, reads true)
  SIM:INPut "<file>" (counter) the counter's input comes from another source whose
                     frequency (Hz) the file holds (the instrument under
                     calibration writes it); "" goes back to SIM:FREQ
  SIM:READings <v>,<v>,...  (counter) the next readings, in order, before any
                     other (a scripted source)
  SIM:OUTPut "<file>" (generator) the file always holds the level (dBm) and the
                     frequency (Hz) at the power splitter's padded output, where the
                     instrument under calibration's receiver sits while the meter's
                     sensor is on the other output (SIM:PATH SPLIT); "" stops it
With --log FILE every command an instrument executes (SIM: controls excepted)
is appended to FILE as "<instrument> <command>".
"""

import os
import re
import signal
import socket
import socketserver
import sys
import threading
import time

from simcommon import base_arguments, write_port_file

LOCK = threading.Lock()
LOG = {"file": None}


def splitter_loss(path, frequency):
    """Loss in dB from the generator's output to a place on the bench (see SIM:PATH)."""
    ghz = frequency / 1e9
    if path == "DIRECT":
        return 0.05 + 0.15 * ghz ** 0.5
    if path == "PAD":
        return 6.02 + 0.2 * ghz + 10.0 + 0.05 * ghz
    return 6.02 + 0.3 * ghz  # SPLIT


class ScpiError(Exception):
    def __init__(self, code, text):
        super().__init__(text)
        self.code = code
        self.text = text


def compile_pattern(pattern):
    """'[:SOURce]:FREQuency[:CW]?' -> list of (short, long, optional, numbered)."""
    nodes = []
    depth = 0
    for piece in re.findall(r"\[|\]|[^\[\]:]+", pattern.rstrip("?")):
        if piece in "[]":
            depth += 1 if piece == "[" else -1
            continue
        numbered = piece.endswith("#")
        name = piece.rstrip("#")
        short = "".join(c for c in name if c.isupper() or c == "*")
        nodes.append((short, name.upper(), depth > 0, numbered))
    return nodes


def node_matches(node, token):
    short, long_name, _, numbered = node
    if numbered:
        token = token.rstrip("0123456789")
    return token in (short, long_name)


def header_matches(nodes, tokens):
    if not nodes:
        return not tokens
    if tokens and node_matches(nodes[0], tokens[0]) and header_matches(nodes[1:], tokens[1:]):
        return True
    return nodes[0][2] and header_matches(nodes[1:], tokens)


UNITS = {"HZ": 1.0, "KHZ": 1e3, "MHZ": 1e6, "GHZ": 1e9, "DBM": 1.0, "DB": 1.0,
         "S": 1.0, "MS": 1e-3, "V": 1.0, "MV": 1e-3, "": 1.0}


def number(text):
    m = re.fullmatch(r"\s*([-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?)\s*([A-Za-z]*)\s*", text)
    if not m or m.group(2).upper() not in UNITS:
        raise ScpiError(-224, "Illegal parameter value")
    return float(m.group(1)) * UNITS[m.group(2).upper()]


def boolean(text):
    value = text.strip().upper()
    if value in ("ON", "1"):
        return True
    if value in ("OFF", "0"):
        return False
    raise ScpiError(-224, "Illegal parameter value")


def quoted(text):
    m = re.fullmatch(r"\s*\"([^\"]*)\"\s*", text)
    if not m:
        raise ScpiError(-224, "Illegal parameter value")
    return m.group(1)


class Instrument:
    def __init__(self, name, idn):
        self.name = name
        self.idn = idn
        self.errors = []
        self.delay = 0.0
        self.mute = False
        self.garble = False
        self.commands = []
        self.refused = []
        self.answers = []
        self.drop = False
        self.command("*IDN?", lambda a: self.idn)
        self.command("*RST", lambda a: self.reset())
        self.command("*CLS", lambda a: self.errors.clear())
        self.command("*OPC?", lambda a: "1")
        self.command("*OPC", lambda a: None)
        self.command("*WAI", lambda a: None)
        self.command(":SYSTem:ERRor[:NEXT]?", lambda a: self.next_error())
        self.command(":SIM:DELay", lambda a: setattr(self, "delay", number(a)))
        self.command(":SIM:MUTE", lambda a: setattr(self, "mute", boolean(a)))
        self.command(":SIM:GARBle", lambda a: setattr(self, "garble", boolean(a)))
        self.command(":SIM:IDN", lambda a: setattr(self, "idn", a.strip()))
        self.command(":SIM:REFuse", lambda a: self.refuse(quoted(a)))
        self.command(":SIM:ANSwers", lambda a: self.answers.extend(quoted(a).split("|")))

    def refuse(self, text):
        if text:
            self.refused.append(text.upper().lstrip(":"))
        else:
            self.refused.clear()

    def is_refused(self, command):
        text = command.upper().lstrip(":")
        return any(text.startswith(prefix) for prefix in self.refused)

    def raw_answer(self):
        """The next SIM:ANSWers text, or None; <drop> makes the connection close."""
        if not self.answers:
            return None
        text = self.answers.pop(0)
        if text == "<drop>":
            self.drop = True
            return ""
        return text

    def command(self, pattern, handler):
        self.commands.append((compile_pattern(pattern), pattern.endswith("?"), handler))

    def reset(self):
        pass

    def next_error(self):
        if not self.errors:
            return '+0,"No error"'
        code, text = self.errors.pop(0)
        return f'{code:+d},"{text}"'

    def execute(self, line):
        """Runs one line; returns the answers of its queries."""
        answers = []
        for part in line.split(";"):
            part = part.strip()
            if not part:
                continue
            header, _, args = part.partition(" ")
            is_query = header.endswith("?")
            tokens = [t for t in header.rstrip("?").upper().split(":") if t]
            if not header.upper().lstrip(":").startswith("SIM"):
                if self.is_refused(part):
                    self.errors.append((-221, "Settings conflict"))
                    continue
                log(self.name, part)
            for nodes, query, handler in self.commands:
                if query == is_query and header_matches(nodes, tokens):
                    try:
                        answer = handler(args)
                    except ScpiError as err:
                        self.errors.append((err.code, err.text))
                        answer = None
                    if is_query and answer is not None:
                        answers.append(str(answer))
                    break
            else:
                self.errors.append((-113, "Undefined header"))
        return answers


class Generator(Instrument):
    def __init__(self):
        super().__init__("generator", "BENCHSIM,E4432B,SIM00009,B.03.86")
        self.reset()
        self.command("[:SOURce]:FREQuency[:CW]", lambda a: setattr(self, "frequency", self.check_freq(a)))
        self.command("[:SOURce]:FREQuency:FIXed", lambda a: setattr(self, "frequency", self.check_freq(a)))
        self.command("[:SOURce]:FREQuency[:CW]?", lambda a: f"{self.frequency:+.10E}")
        self.command("[:SOURce]:FREQuency:MODE", lambda a: None)
        self.command("[:SOURce]:POWer[:LEVel][:IMMediate][:AMPLitude]",
                     lambda a: setattr(self, "level", self.check_level(a)))
        self.command("[:SOURce]:POWer[:LEVel][:IMMediate][:AMPLitude]?", lambda a: f"{self.level:+.2f}")
        self.command(":UNIT:POWer", lambda a: None)
        self.command(":OUTPut[:STATe]", lambda a: setattr(self, "rf_on", boolean(a)))
        self.command(":OUTPut[:STATe]?", lambda a: "1" if self.rf_on else "0")
        self.command(":OUTPut:MODulation[:STATe]", lambda a: setattr(self, "mod_on", boolean(a)))
        self.command(":OUTPut:MODulation[:STATe]?", lambda a: "1" if self.mod_on else "0")
        self.command(":SIM:OUTPut", lambda a: setattr(self, "output_file", quoted(a)))
        self.output_file = ""
        self.published = None

    def execute(self, line):
        answers = super().execute(line)
        self.publish()
        return answers

    def publish(self):
        """Writes the padded splitter output's level and frequency (atomically)."""
        if not self.output_file:
            return
        level = self.level - splitter_loss("PAD", self.frequency) if self.rf_on else -200.0
        text = f"{level:.4f} {self.frequency:.1f}\n"
        if (self.output_file, text) == self.published:
            return
        tmp = self.output_file + ".tmp"
        with open(tmp, "w", encoding="ascii") as out:
            out.write(text)
        os.replace(tmp, self.output_file)
        self.published = (self.output_file, text)

    def reset(self):
        self.frequency = 1.0e9
        self.level = -135.0
        self.rf_on = False
        self.mod_on = True

    @staticmethod
    def check_freq(text):
        value = number(text)
        if not 250e3 <= value <= 4e9:
            raise ScpiError(-222, "Data out of range")
        return value

    @staticmethod
    def check_level(text):
        value = number(text)
        if not -136.0 <= value <= 20.0:
            raise ScpiError(-222, "Data out of range")
        return value


class Meter(Instrument):
    def __init__(self, generator):
        super().__init__("meter", "BENCHSIM,E4418B,SIM00004,A2.09.00")
        self.generator = generator
        self.loss = 10.0
        self.reset()
        self.command(":SENSe#:AVERage:COUNt:AUTO", lambda a: setattr(self, "aver_auto", boolean(a)))
        self.command(":SENSe#:AVERage:COUNt", lambda a: setattr(self, "aver_count", int(number(a))))
        self.command(":SENSe#:FREQuency[:CW]", lambda a: setattr(self, "sensor_freq", number(a)))
        self.command(":SENSe#:FREQuency[:CW]?", lambda a: f"{self.sensor_freq:+.6E}")
        self.command(":SENSe#:CORRection:CSET#[:SELect]", lambda a: quoted(a))
        self.command(":SENSe#:CORRection:CSET#:STATe", lambda a: setattr(self, "table_on", boolean(a)))
        self.command(":MEMory:TABle:SELect", lambda a: quoted(a))
        self.command(":MEMory:TABle:FREQuency", lambda a: [number(x) for x in a.split(",")])
        self.command(":MEMory:TABle:GAIN[:MAGNitude]", lambda a: [number(x) for x in a.split(",")])
        self.command(":CONFigure#[:SCALar][:POWer:AC]", lambda a: self.configure(a))
        self.command(":UNIT#:POWer", lambda a: None)
        self.command(":CALCulate#:RELative[:MAGNitude]:STATe", lambda a: boolean(a))
        self.command(":CALibration#:ZERO:AUTO", lambda a: self.calibrate("zeroed", a))
        self.command(":CALibration#:AUTO", lambda a: self.calibrate("calibrated", a))
        self.command(":MEASure#[:SCALar][:POWer:AC]?", lambda a: self.reading(a))
        self.command(":MEASure#[:SCALar][:POWer:AC]:RELative?", lambda a: self.reading(a))
        self.command(":READ#[:SCALar][:POWer:AC]?", lambda a: self.reading(a))
        self.command(":FETCh#[:SCALar][:POWer:AC]?", lambda a: self.reading(a))
        self.command(":SIM:LOSS", lambda a: setattr(self, "loss", number(a)))
        self.command(":SIM:INPut", lambda a: setattr(self, "input_file", quoted(a)))
        self.command(":SIM:READings?", lambda a: str(len(self.scripted)))
        self.command(":SIM:READings", lambda a: self.scripted.extend(number(x) for x in a.split(",") if x.strip()))
        self.input_file = ""
        self.scripted = []
        self.command(":SIM:PATH", lambda a: setattr(self, "path", self.check_path(a)))
        self.command(":SIM:LFERror", lambda a: setattr(self, "lf_error", self.check_lf_error(a)))
        self.path = "FIXED"
        self.lf_error = [0.0, 0.0, 0.0]

    @staticmethod
    def check_path(text):
        name = text.strip().upper()
        if name not in ("FIXED", "DIRECT", "PAD", "SPLIT"):
            raise ScpiError(-224, "Illegal parameter value")
        return name

    @staticmethod
    def check_lf_error(text):
        values = [number(x) for x in text.split(",")]
        if len(values) != 3:
            raise ScpiError(-109, "Missing parameter")
        return values

    def path_loss(self, frequency):
        """Loss in dB from the generator's output to the sensor on the current path."""
        if self.path == "FIXED":
            return self.loss
        return splitter_loss(self.path, frequency)

    def sensor_error(self):
        """How much the working sensor reads low below 10 MHz."""
        if self.table_on or self.sensor_freq >= 10e6:
            return 0.0
        index = min(range(3), key=lambda i: abs(self.sensor_freq - (1e6, 2e6, 5e6)[i]))
        return self.lf_error[index]

    def reset(self):
        self.table_on = False
        self.aver_auto = True
        self.aver_count = 4
        self.sensor_freq = 50e6
        self.zeroed = False
        self.calibrated = False

    def configure(self, args):
        fields = [f.strip() for f in args.split(",") if f.strip()]
        if len(fields) > 1 and fields[1] not in ("1", "2", "3", "4"):
            raise ScpiError(-224, "Illegal parameter value")

    def calibrate(self, what, args):
        if args.strip().upper() not in ("ONCE", "ON", "1"):
            raise ScpiError(-224, "Illegal parameter value")
        setattr(self, what, True)

    def reading(self, _args):
        raw = self.raw_answer()
        if raw is not None:
            return raw
        if self.scripted:
            level = self.scripted.pop(0)
        elif self.input_file:
            level = self.outside_level() - self.sensor_error()
        else:
            gen = self.generator
            level = gen.level - self.path_loss(gen.frequency) - self.sensor_error() if gen.rf_on else -90.0
        return f"{round(level, 2):+.8E}"

    def outside_level(self):
        try:
            with open(self.input_file, encoding="ascii") as source:
                return float(source.read().split()[0])
        except (OSError, ValueError, IndexError):
            return -90.0


class Counter(Instrument):
    def __init__(self):
        super().__init__("counter", "BENCHSIM,53131A,SIM00013,3703")
        self.input_frequency = 2.0e9
        self.reset()
        self.command(":FUNCtion", lambda a: setattr(self, "function", quoted(a)))
        self.command(":FUNCtion?", lambda a: f'"{self.function}"')
        self.command(":FREQuency:ARM:STARt:SOURce", lambda a: None)
        self.command(":FREQuency:ARM:STOP:SOURce", lambda a: self.arm_source(a))
        self.command(":FREQuency:ARM:STOP:DIGits", lambda a: self.digits(a))
        self.command(":FREQuency:ARM:STOP:TIMer", lambda a: number(a))
        self.command(":EVENt#:LEVel[:ABSolute]:AUTO", lambda a: boolean(a))
        self.command(":INITiate[:IMMediate]", lambda a: setattr(self, "measured", True))
        self.command(":INITiate:CONTinuous", lambda a: boolean(a))
        self.command(":ABORt", lambda a: setattr(self, "measured", False))
        self.command(":FETCh[:SCALar][:FREQuency]?", lambda a: self.fetch())
        self.command(":READ[:SCALar][:FREQuency]?", lambda a: self.value())
        self.command(":SIM:FREQ", lambda a: setattr(self, "input_frequency", number(a)))
        self.command(":SIM:INPut", lambda a: setattr(self, "input_file", quoted(a)))
        self.command(":SIM:READings", lambda a: self.scripted.extend(number(x) for x in a.split(",") if x.strip()))
        self.command(":SIM:READings?", lambda a: str(len(self.scripted)))
        self.input_file = ""
        self.scripted = []

    def reset(self):
        self.function = "FREQ 1"
        self.measured = False

    @staticmethod
    def arm_source(args):
        if args.strip().upper() not in ("IMM", "IMMEDIATE", "DIG", "DIGITS", "TIM", "TIMER"):
            raise ScpiError(-224, "Illegal parameter value")

    @staticmethod
    def digits(args):
        if not 3 <= number(args) <= 15:
            raise ScpiError(-222, "Data out of range")

    def value(self):
        raw = self.raw_answer()
        if raw is not None:
            return raw
        if self.scripted:
            return f"{self.scripted.pop(0):+.11E}"
        frequency = self.input_frequency
        if self.input_file:
            try:
                with open(self.input_file, encoding="ascii") as source:
                    frequency = float(source.read().split()[0])
            except (OSError, ValueError, IndexError):
                frequency = 0.0
        return f"{frequency:+.11E}"

    def fetch(self):
        if not self.measured:
            raise ScpiError(-230, "Data corrupt or stale")
        return self.value()


def log(name, command):
    out = LOG["file"]
    if out:
        out.write(f"{name} {command}\n")
        out.flush()


def handler_for(instrument):
    class Handler(socketserver.StreamRequestHandler):
        def handle(self):
            self.connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            for raw in self.rfile:
                line = raw.decode("ascii", "replace").strip("\r\n")
                with LOCK:
                    answers = instrument.execute(line)
                    delay, mute, garble = instrument.delay, instrument.mute, instrument.garble
                    drop, instrument.drop = instrument.drop, False
                if drop:
                    return
                if not answers or mute:
                    continue
                if delay:
                    time.sleep(delay)
                text = "#!garbled" if garble else ";".join(answers)
                try:
                    self.wfile.write((text + "\n").encode("ascii"))
                    self.wfile.flush()
                except OSError:
                    return

    return Handler


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    parser = base_arguments(__doc__.splitlines()[0])
    parser.add_argument("--log", help="file that receives every executed command")
    args = parser.parse_args()
    if args.log:
        LOG["file"] = open(args.log, "a", encoding="ascii")

    generator = Generator()
    instruments = {"generator": generator, "meter": Meter(generator), "counter": Counter()}
    ports = {}
    servers = []
    for offset, (name, instrument) in enumerate(instruments.items()):
        port = args.port + offset if args.port else 0
        server = Server((args.host, port), handler_for(instrument))
        ports[name] = server.server_address[1]
        servers.append(server)
        threading.Thread(target=server.serve_forever, daemon=True).start()

    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    write_port_file(args.port_file, ports)
    if not args.port_file:
        for name, port in ports.items():
            print(f"{name} {port}", flush=True)
    try:
        while True:
            time.sleep(3600)
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
