#!/usr/bin/python3
"""Simulated instrument under calibration: its command shell on TCP.

A Telnet-style shell on loopback. It asks for a login name ("Master"), echoes
what it receives until the station sends IAC DONT ECHO, runs one command per
line and answers with the command's output, CR LF and the prompt "% " in one
piece. Errors start with "Error:". The instrument's state (generator settings,
serial number, level, flatness and receiver tables, self-calibration state)
is shared by all connections, like a real instrument's.

Test options: --serial sets the internal serial number, --wire-log appends
every byte received to a file, --reply-delay holds back the output of every
command that has output (a slow or silent instrument), --gen-output names a
file that always holds the level (dBm) at the generator's GEN port, so that
the bench simulator's power meter can read it (bench_sim.py SIM:INPut), and --gen-frequency names
a file that always holds the frequency (Hz) at the generator's GEN port (0 with
the output off), so that the bench simulator's counter can read it (bench_sim.py
SIM:INPut), and --tcxo-error sets how far that frequency lies off at 2000 MHz
with the reference oscillator's DAC at 2175 (Hz; each DAC unit moves it by
TCXO_HZ_PER_UNIT at 2000 MHz, more DAC meaning a higher frequency).

The instrument's FTP server (uut_ftp.py) serves its nine calibration files in
"/system/calibration/", written from the state the calibration stored; its port
goes into the port file as "ftp". --ftp-user and --ftp-password make it take that
one login instead of anonymous ones, --ftp-missing leaves a file out (a fault),
--ftp-empty serves a file with no bytes (a fault), --no-ftp starts no FTP server (a server that is down).

The generator's leveler: a point of the level table puts out
HW_MAX_DBM + 20 log10((DAC + HW_KNEE) / (4095 + HW_KNEE)), so DAC 4095 gives
the top level and DAC 0 a level about 30 dB below it; the factory table was
made for a nominal leveler that this unit differs from. After
"rfgencal_figure_level" the targets of points 1 to 14 lie evenly (in dB)
between the levels the station set for points 0 and 15.

The generator's ports: on a flatness screen ("build_rfgencal_screen") the
chosen port puts out its nominal calibration level (GEN +10, 0, -10 dBm, TR
-31, -41, -51 dBm for 0, 10, 20 dB attenuation) plus a level error that
varies with frequency, port and attenuation (level_error); the other port is
off. In normal use ("Generator ..." commands) both ports carry the set level
(TR 41 dB below GEN) plus that error minus the correction the flatness table
of the port and attenuation gives at that frequency (interpolated), so a
table made of the levels measured on the screens makes the output true.
--tr-output names a file that always holds the TR port's level, like
--gen-output for the GEN port.

The analyzer and receiver: --rf-input names a file holding the level (dBm)
and frequency (Hz) of the signal at the receiver's input (bench_sim.py's
generator writes it, SIM:OUTPut: the bench generator through the power
splitter). "Analyzer trace" gives the point count and the levels of a sweep
of the span around the receiver's frequency, point i at
low + i * span / count. The signal shows through the resolution-bandwidth
filter chosen by the bandwidth setting: a response -6 dB wide as the
bandwidth, displaced by the filter's own offset (FILTER_OFFSET_HZ) plus the
offset written with "anlz_cal bw_sw" (kHz; the offset that cancels the
filter's own centres it). Its peak is the input level plus the input's path
error (rx_error), plus the correction of the receiver table entry nearest the
tuned frequency, plus the filter's gain error (removed, all but a tenth, by
the IF gain self-calibration) and an analyzer error that the normalisation
removes. The self-calibrations ("Analyzer normalize 1|2") step through their
states in time (--selfcal-step seconds each) and end in their final state.

Test controls, commands of the shell that no real instrument has:
  sim::set level_offset <dB>        adds to the generator's level error
  sim::set rx_offset <dB>           adds to the receiver's path error
  sim::set filter_stuck <n>         offsets written to filter n do nothing (0: none)
  sim::set filter_gain <n> <dB>     an extra gain error of filter n
  sim::set selfcal_end <code>       the final state of the next self-calibrations
                                    (-1: they never finish; 0: their own)
  sim::set selfcal_step <s>         seconds per self-calibration state
  sim::set ifgain <value>           the value of ::Analyzer::State(stat_ifgain)
  sim::set trace <numbers...>       the next "Analyzer trace" answers these numbers
  sim::set reply <mode> <words...>  commands starting with these words answer
                                    normally; not at all (silent); with their
                                    first word and "###" for every later word,
                                    or "###" alone for a one-word answer
                                    (garbled); with the first half of their
                                    output at once and the rest SPLIT_DELAY
                                    seconds later (split: a reply that reaches
                                    the station in two pieces); or they are not
                                    run and the instrument closes the connection
                                    (drop); or their answer comes LATE_DELAY
                                    seconds late (late); or they are not run and
                                    answer REFUSED (refuse: a store the
                                    instrument refuses)
  sim::set field <i> <text> <words...>  the next output of commands starting with these
                                    words has its field i (from 0) replaced by text
                                    (such as "nan" or "inf")
  sim::set separator <tab|lf|blank> <words...>  the outputs of these commands separate
                                    their fields by a tab, a line end (CR LF) or a blank
  sim::set split_gap <s>            seconds between the two pieces of a split reply
                                    (SPLIT_DELAY until set)
  sim::set late_delay <s>           seconds a late answer is held back (LATE_DELAY until set)
  sim::get level_error <GEN|TR> <att> <MHz>, rx_error <ANT|TR> <MHz>,
           receiver_table <ANT|TR> <index>, flatness <TR|GEN> <dB0|dB10|dB20> <line>,
           filter_centre <n>, bw_sw <n>, normalized, ifgain_done,
           receiver_error (what the receiver now reads above its input, table aside)
"""

import math
import os
import socket
import socketserver
import sys
import threading
import time

from simcommon import base_arguments, write_port_file
from uut_ftp import CalFilesServer

IAC, DONT, DO, WONT, WILL, SB, SE = 255, 254, 253, 252, 251, 250, 240
ECHO, SGA = 1, 3
PROMPT = b"% "
LOGIN_PROMPT = b"login: "
USER = "Master"
LEVEL_POINTS = 16
FLATNESS_POINTS = 61
RECEIVER_POINTS = 60
TRACE_POINTS = 401
SPLIT_DELAY = 1.5  # seconds between the two pieces of a split reply: past any wait of the station
GEN_MAX_DBM = 13.0      # nominal leveler of the factory table
LEVELER_KNEE = 133.6
HW_MAX_DBM = 12.4       # this unit's leveler, which calibration finds
HW_KNEE = 140.0
DAC_TOP = 4095
TCXO_NOMINAL_DAC = 2175
TCXO_HZ_PER_UNIT = 3.05  # at 2000 MHz
TCXO_REFERENCE_HZ = 2000e6
LATE_DELAY = 0.3  # seconds a late answer is held back: past the station's 0.2 s self-calibration poll
REPLY_MODES = ("normal", "silent", "garbled", "split", "drop", "late", "refuse")
REFUSED = "Error: calibration memory is write-protected"
FREQ_UNITS = {"hz": 1.0, "khz": 1e3, "mhz": 1e6, "ghz": 1e9}
NORMALIZE_STEPS = {"1": [1, 2, 4, 5, 6, 7, 8], "2": [20, 21, 22, 23, 25, 24, 26]}
NORMALIZE_PASS = {"1": 8, "2": 26}
PORT_NOMINAL = {("GEN", 0): 10.0, ("GEN", 10): 0.0, ("GEN", 20): -10.0,
                ("TR", 0): -31.0, ("TR", 10): -41.0, ("TR", 20): -51.0}
TR_COUPLING_DB = -41.0
SCREENS = {"tr0": ("TR", 0), "tr10": ("TR", 10), "tr20": ("TR", 20),
           "gen0": ("GEN", 0), "gen10": ("GEN", 10), "gen20": ("GEN", 20)}
# The resolution-bandwidth filters by bandwidth (Hz): number, own centre offset (Hz), gain error (dB).
FILTERS = {300.0: (1, -37.0, 0.9), 3000.0: (2, 420.0, -0.4), 60000.0: (3, -9000.0, 0.6),
           30000.0: (4, 2600.0, -0.7), 300000.0: (5, -31000.0, 0.3), 6e6: (6, 450000.0, -0.5)}
ANALYZER_NORM_ERROR_DB = 0.6
NOISE_FLOOR_DBM = -95.0
ANT_PLAN_MHZ = [1.0, 5.0, 10.0, 25.0, 50.0, 100.0] + [150.0 + 50.0 * i for i in range(54)]
TR_PLAN_MHZ = [1.0, 5.0, 10.0, 50.0, 100.0, 500.0, 750.0, 1000.0, 1500.0, 1700.0, 1800.0, 1900.0,
               2000.0, 2200.0, 2400.0, 2600.0, 2800.0]


def level_error(port, att, mhz):
    """Generator output error (dB) of a port and attenuation at a frequency."""
    x = mhz / 2800.0
    error = -0.4 - 1.6 * x ** 1.3 + 0.3 * math.sin(mhz / 230.0) - 0.3 * math.exp(-mhz / 5.0)
    if port == "TR":
        error += 0.5 * x - 0.25
    return error + att * 0.012 * (1.0 + x)


def rx_error(rf_input, mhz):
    """Receiver path error (dB) of an input at a frequency."""
    x = mhz / 2800.0
    if rf_input == "TR":
        return -0.8 + 1.1 * x + 0.2 * math.cos(mhz / 180.0)
    return 1.2 + 0.9 * x + 0.3 * math.sin(mhz / 200.0)


def interpolate(points, x):
    """Linear interpolation in (x, y) points sorted by x, held at the ends."""
    if not points:
        return 0.0
    if x <= points[0][0]:
        return points[0][1]
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        if x <= x1:
            return y0 if x1 == x0 else y0 + (y1 - y0) * (x - x0) / (x1 - x0)
    return points[-1][1]


def parse_bandwidth(words):
    """Bandwidth text such as "300HZ", "3000 Hz" or "6e6 Hz" -> Hz."""
    text = "".join(words).lower()
    unit = 1.0
    for suffix, factor in (("khz", 1e3), ("mhz", 1e6), ("hz", 1.0)):
        if text.endswith(suffix):
            text, unit = text[:-len(suffix)], factor
            break
    return to_float(text) * unit


class ShellError(Exception):
    """A command the shell refuses; its text follows "Error: "."""


def wrong_args(usage):
    return ShellError(f'wrong # args: should be "{usage}"')


def to_int(text):
    try:
        return int(text)
    except ValueError:
        raise ShellError(f'expected integer but got "{text}"') from None


def to_float(text):
    try:
        return float(text)
    except ValueError:
        raise ShellError(f'expected floating-point number but got "{text}"') from None


class Instrument:
    """State of the simulated instrument and its commands."""

    def __init__(self, serial, gen_output=None, gen_frequency=None, tcxo_error=0.0, tr_output=None,
                 rf_input=None, selfcal_step=0.2):
        self.lock = threading.Lock()
        self.tr_output = tr_output
        self.published = {}  # path -> text last written
        self.rf_input = rf_input
        self.mode = "normal"  # what the generator's ports put out: normal, level (table point), flatness
        self.level_offset = 0.0
        self.rx_offset = 0.0
        self.filter_stuck = 0
        self.filter_gain_extra = {n: 0.0 for n in range(1, 7)}
        self.selfcal = None  # (kind, start time, final code) of the last self-calibration
        self.selfcal_end = 0
        self.selfcal_step = selfcal_step
        self.normalized = False
        self.ifgain_done = False
        self.reply_modes = []  # (words, mode)
        self.trace_scripts = []  # answers of the next traces
        self.field_swaps = []  # (words, field index, text): the next output's field replaced
        self.separators = []  # (words, separator) of outputs
        self.split_gap = SPLIT_DELAY
        self.late_delay = LATE_DELAY
        self.gen_output = gen_output
        self.gen_frequency = gen_frequency
        self.tcxo_error = tcxo_error
        self.serial = serial
        self.generator = {"rfout": 0, "rflev": 0.0, "freq": "100 MHz", "dcpower": 0, "ptt": 0, "modulation": 0}
        self.ref_10mhz = 0
        self.tcxo = 2175
        self.tcxo_stored = 2175
        self.clock = ""
        self.screen = ""
        self.variables = {}
        self.rfgencal = {"started": False, "reference": False, "figured": False, "vlevel": None}
        self.level_table = [self.factory_point(i) for i in range(LEVEL_POINTS)]
        self.level_table_saved = list(self.level_table)
        self.write_gen_output()
        self.flatness = {}
        self.flatness_screen = ""
        self.gencal_freq = 0.0
        self.analyzer = {"tos": "0", "span": "1", "sweep": "0", "rbw": 300.0}
        self.receiver = {"rfinput": "ANT", "freq": 500.0}
        self.bw_sw = {n: (0.0, "0.0") for n in range(1, 7)}
        self.receiver_tables = {
            "ant2rec": [(f, 0.0) for f in ANT_PLAN_MHZ],
            "tr2rec": [(f, 0.0) for f in TR_PLAN_MHZ] + [(0.0, 0.0)] * (RECEIVER_POINTS - len(TR_PLAN_MHZ)),
        }
        self.saved = set()
        self.ifgain_state = 0
        self.commands = {
            "Generator": self.cmd_generator,
            "HW_control": self.cmd_hw_control,
            "HW_control::Set_clock": self.cmd_set_clock,
            "::yigtcxo::write_yigtcxo_cals": self.cmd_write_tcxo,
            "ZUL_options": self.cmd_zul_options,
            "::Ndbefiruuue_Updorv::qupvb_gzp_hkkhyjpy": lambda args: "",
            "::Screens::Show": self.cmd_show_screen,
            "DoNextScreen": self.cmd_next_screen,
            "set": self.cmd_set,
            "rfgencal::start_rfgencal": lambda args: self.rfgencal_flag("started"),
            "rfgencal::set_rfgencal_reference": lambda args: self.rfgencal_flag("reference"),
            "rfgencal_figure_level": self.cmd_figure_level,
            "gencal_send_vlevel": self.cmd_send_vlevel,
            "rfgen_cal_lvl": self.cmd_level_table,
            "build_rfgencal_screen": self.cmd_build_screen,
            "gencal_freq": self.cmd_gencal_freq,
            "rfgen_cal": self.cmd_flatness,
            "Analyzer": self.cmd_analyzer,
            "Receiver": self.cmd_receiver,
            "anlz_cal": self.cmd_anlz_cal,
            "sim::set": self.cmd_sim_set,
            "sim::get": self.cmd_sim_get,
        }

    def execute(self, line):
        """Runs one command line; returns its output text (may be empty)."""
        words = line.split()
        if not words:
            return ""
        handler = self.commands.get(words[0])
        if handler is None:
            raise ShellError(f'invalid command name "{words[0]}"')
        with self.lock:
            result = handler(words[1:])
            if words[0] == "Generator":
                self.mode = "normal"
            self.write_gen_output()
            self.write_gen_frequency()
            return result

    @staticmethod
    def factory_point(index):
        """A level table point as shipped: 2 dB apart from the top level down."""
        level = GEN_MAX_DBM - 2.0 * index
        dac = (DAC_TOP + LEVELER_KNEE) * 10 ** ((level - GEN_MAX_DBM) / 20.0) - LEVELER_KNEE
        return (max(0, round(dac)), round(level, 2))

    # ---- what the GEN port puts out ----------------------------------------------
    @staticmethod
    def leveler_output(dac):
        dac = min(max(dac, 0), DAC_TOP)
        return HW_MAX_DBM + 20.0 * math.log10((dac + HW_KNEE) / (DAC_TOP + HW_KNEE))

    def port_level(self, port):
        """Level (dBm) at the GEN or TR port."""
        if self.mode == "level" and self.rfgencal["vlevel"] is not None:
            if port != "GEN":
                return -100.0
            return self.leveler_output(self.level_table[self.rfgencal["vlevel"]][0])
        if self.mode == "flatness" and self.flatness_screen in SCREENS:
            screen_port, att = SCREENS[self.flatness_screen]
            if port != screen_port:
                return -100.0
            return PORT_NOMINAL[(port, att)] + self.level_error(port, att, self.gencal_freq)
        if not self.generator["rfout"]:
            return -100.0
        level = self.generator["rflev"]
        att = 0 if level >= 5.0 else 10 if level >= -5.0 else 20
        mhz = self.generator_mhz()
        out = level + (TR_COUPLING_DB if port == "TR" else 0.0)
        return out + self.level_error(port, att, mhz) - self.flatness_correction(port, att, mhz)

    def level_error(self, port, att, mhz):
        return level_error(port, att, mhz) + self.level_offset

    def flatness_correction(self, port, att, mhz):
        """The output error that the port's flatness table says the generator has at mhz."""
        table = self.flatness.get((port, f"dB{att}"), {})
        nominal = PORT_NOMINAL[(port, att)]
        return interpolate(sorted((f, level - nominal) for f, level in table.values()), mhz)

    def generator_mhz(self):
        words = str(self.generator["freq"]).split()
        try:
            return float(words[0]) * FREQ_UNITS.get(words[1].lower() if len(words) > 1 else "hz", 1.0) / 1e6
        except (ValueError, IndexError):
            return 0.0

    def gen_port_level(self):
        return self.port_level("GEN")

    def publish(self, path, value):
        """Writes one value to a file atomically for the bench simulator, when it changed."""
        if not path:
            return
        text = f"{value:.4f}\n"
        if self.published.get(path) == text:
            return
        tmp = path + ".tmp"
        with open(tmp, "w", encoding="ascii") as out:
            out.write(text)
        os.replace(tmp, path)
        self.published[path] = text

    def write_gen_output(self):
        """Publishes the GEN and TR ports' levels for the bench meter."""
        self.publish(self.gen_output, self.port_level("GEN"))
        self.publish(self.tr_output, self.port_level("TR"))


    def gen_port_frequency(self):
        """Frequency (Hz) at the GEN port: the set frequency off by the oscillator's error."""
        if not (self.generator["rfout"] and self.generator["dcpower"]):
            return 0.0
        words = str(self.generator["freq"]).split()
        try:
            nominal = float(words[0]) * FREQ_UNITS.get(words[1].lower() if len(words) > 1 else "hz", 1.0)
        except (ValueError, IndexError):
            return 0.0
        error = self.tcxo_error + TCXO_HZ_PER_UNIT * (self.tcxo - TCXO_NOMINAL_DAC)
        return nominal * (1.0 + error / TCXO_REFERENCE_HZ)

    def write_gen_frequency(self):
        """Publishes the GEN port's frequency for the bench counter."""
        self.publish(self.gen_frequency, self.gen_port_frequency())

    # ---- generator and hardware -------------------------------------------------
    def cmd_generator(self, args):
        if len(args) < 2:
            raise wrong_args("Generator setting value")
        name, value = args[0].lower(), " ".join(args[1:])
        for prefix, key in (("rfout", "rfout"), ("rflev", "rflev"), ("freq", "freq"), ("dcpow", "dcpower"),
                            ("ptt", "ptt"), ("mod", "modulation")):
            if name.startswith(prefix):
                if key == "rflev":
                    self.generator[key] = to_float(value)
                elif key == "freq":
                    self.generator[key] = value
                else:
                    self.generator[key] = 1 if value.lower() in ("1", "on") else 0
                return ""
        raise ShellError(f'unknown generator setting "{args[0]}"')

    def cmd_hw_control(self, args):
        if len(args) == 2 and args[0] == "ref_10mhz":
            self.ref_10mhz = to_int(args[1])
            return ""
        if len(args) == 2 and args[0] == "TCXO":
            self.tcxo = to_int(args[1])
            return ""
        raise wrong_args("HW_control ref_10mhz|TCXO value")

    def cmd_set_clock(self, args):
        text = " ".join(args)
        if len(text) < 2 or not (text.startswith('"') and text.endswith('"')):
            raise wrong_args('HW_control::Set_clock "HH:MM MM/DD/YYYY"')
        self.clock = text[1:-1]
        return ""

    def cmd_write_tcxo(self, args):
        if args != ["tcxo"]:
            raise wrong_args("::yigtcxo::write_yigtcxo_cals tcxo")
        self.tcxo_stored = self.tcxo
        return ""

    def cmd_zul_options(self, args):
        if not args or args[0] != "ser" or len(args) > 2:
            raise wrong_args("ZUL_options ser ?number?")
        if len(args) == 1:
            return str(self.serial)
        self.serial = to_int(args[1])
        return ""

    # ---- screens and variables --------------------------------------------------
    def cmd_show_screen(self, args):
        if len(args) != 2 or args[0] != ".":
            raise wrong_args("::Screens::Show . screen")
        self.screen = args[1]
        return ""

    def cmd_next_screen(self, args):
        if len(args) != 2:
            raise wrong_args("DoNextScreen from to")
        self.screen = args[1]
        return ""

    def cmd_set(self, args):
        if args == ["::Analyzer::State(stat_ifgain)"]:
            return f"{self.ifgain_state:g}"
        if len(args) == 1:
            if args[0] not in self.variables:
                raise ShellError(f'can\'t read "{args[0]}": no such variable')
            return self.variables[args[0]]
        if len(args) == 2:
            self.variables[args[0]] = args[1]
            return args[1]
        raise wrong_args("set varName ?newValue?")

    # ---- generator level table (rfgencal) ---------------------------------------
    def rfgencal_flag(self, name):
        self.rfgencal[name] = True
        return ""

    def cmd_figure_level(self, args):
        """Targets of points 1 to 14, evenly spaced in dB between points 0 and 15."""
        self.rfgencal["figured"] = True
        top, bottom = self.level_table[0][1], self.level_table[LEVEL_POINTS - 1][1]
        for i in range(1, LEVEL_POINTS - 1):
            level = top + (bottom - top) * i / (LEVEL_POINTS - 1)
            self.level_table[i] = (self.level_table[i][0], round(level, 2))
        return ""

    def point(self, text, count):
        index = to_int(text)
        if not 0 <= index < count:
            raise ShellError(f"index {index} out of range 0 to {count - 1}")
        return index

    def cmd_send_vlevel(self, args):
        if len(args) != 1:
            raise wrong_args("gencal_send_vlevel point")
        self.rfgencal["vlevel"] = self.point(args[0], LEVEL_POINTS)
        self.mode = "level"
        return ""

    def cmd_level_table(self, args):
        if args == ["save"]:
            self.level_table_saved = list(self.level_table)
            self.saved.add("rfgen_cal_lvl")
            return ""
        if len(args) == 1:
            index = self.point(args[0], LEVEL_POINTS)
            dac, level = self.level_table[index]
            return f"{index} {dac} {level:.2f}"
        if len(args) == 3:
            index = self.point(args[0], LEVEL_POINTS)
            self.level_table[index] = (to_int(args[1]), to_float(args[2]))
            return ""
        raise wrong_args("rfgen_cal_lvl point ?dac level?|save")

    # ---- generator flatness -----------------------------------------------------
    def cmd_build_screen(self, args):
        if len(args) != 2 or args[0] not in ("tr0", "tr10", "tr20", "gen0", "gen10", "gen20"):
            raise wrong_args("build_rfgencal_screen tr0|tr10|tr20|gen0|gen10|gen20 0")
        self.flatness_screen = args[0]
        self.mode = "flatness"
        return ""

    def cmd_gencal_freq(self, args):
        if len(args) != 1:
            raise wrong_args("gencal_freq MHz")
        self.gencal_freq = to_float(args[0])
        return ""

    def cmd_flatness(self, args):
        if len(args) != 5 or args[0] not in ("TR", "GEN") or args[1] not in ("dB0", "dB10", "dB20"):
            raise wrong_args("rfgen_cal TR|GEN dB0|dB10|dB20 index MHz dBm")
        index = self.point(args[2], FLATNESS_POINTS)
        table = self.flatness.setdefault((args[0], args[1]), {})
        table[index] = (to_float(args[3]), to_float(args[4]))
        return ""

    # ---- analyzer and receiver --------------------------------------------------
    def cmd_analyzer(self, args):
        if not args:
            raise wrong_args("Analyzer setting ?value ...?")
        name = args[0].lower()
        if name == "normalize" and len(args) == 2 and args[1] in NORMALIZE_STEPS:
            self.selfcal_state()
            self.selfcal = (args[1], time.monotonic(), self.selfcal_end)
            return ""
        if name == "norm" and len(args) == 1:
            return str(self.selfcal_state())
        if name == "trace" and len(args) == 1:
            return self.trace()
        if name == "resolutionbandwidth" and len(args) >= 2:
            bandwidth = parse_bandwidth(args[1:])
            if bandwidth not in FILTERS:
                raise ShellError(f'no filter of bandwidth "{" ".join(args[1:])}"')
            self.analyzer["rbw"] = bandwidth
            return ""
        settings = {"tos": ("tos", 1), "topofscreen": ("tos", 1), "span": ("span", 2), "sweep": ("sweep", 2)}
        if name in settings and len(args) >= 2:
            key, count = settings[name]
            to_float(args[1])
            self.analyzer[key] = " ".join(args[1:1 + count])
            return ""
        raise ShellError(f'bad analyzer command "{" ".join(args)}"')

    def selfcal_state(self):
        """State code of the running or last self-calibration; its end takes effect once."""
        if self.selfcal is None:
            return 0
        kind, start, end = self.selfcal
        steps = NORMALIZE_STEPS[kind]
        final = steps[-1] if end == 0 else end
        position = int((time.monotonic() - start) / max(self.selfcal_step, 1e-6))
        if end == -1 or position < len(steps) - 1:
            return steps[min(position, len(steps) - 2)]
        if final == NORMALIZE_PASS[kind]:
            if kind == "1":
                self.normalized = True
            else:
                self.ifgain_done = True
        return final

    def rf_input_signal(self):
        """Level (dBm) and frequency (Hz) at the receiver's input."""
        try:
            with open(self.rf_input, encoding="ascii") as source:
                level, frequency = (float(v) for v in source.read().split()[:2])
            return level, frequency
        except (OSError, TypeError, ValueError):
            return -200.0, 0.0

    def filter_centre(self, number):
        """How far (Hz) filter number shows a signal from its frequency."""
        own = next(offset for n, offset, _ in FILTERS.values() if n == number)
        return own + 1000.0 * self.bw_sw[number][0]

    def filter_gain(self, number):
        own = next(gain for n, _, gain in FILTERS.values() if n == number)
        return (own * 0.1 if self.ifgain_done else own) + self.filter_gain_extra[number]

    def receiver_correction(self, mhz):
        table = self.receiver_tables["tr2rec" if self.receiver["rfinput"] == "TR" else "ant2rec"]
        entries = [entry for entry in table if entry[0] > 0.0]
        return min(entries, key=lambda entry: abs(entry[0] - mhz))[1] if entries else 0.0

    def receiver_error(self, number):
        """How much the receiver reads above its input through filter number, its table aside."""
        return (rx_error(self.receiver["rfinput"], self.receiver["freq"]) + self.rx_offset
                + self.filter_gain(number) + (0.0 if self.normalized else ANALYZER_NORM_ERROR_DB))

    def trace(self):
        """Point count, then the levels of a sweep of the span around the receiver's frequency."""
        if self.trace_scripts:
            return self.trace_scripts.pop(0)
        self.selfcal_state()
        number = FILTERS[self.analyzer["rbw"]][0] if self.analyzer["rbw"] in FILTERS else 1
        bandwidth = next(bw for bw, spec in FILTERS.items() if spec[0] == number)
        span = to_float(self.analyzer["span"].split()[0]) * 1e6
        tuned = self.receiver["freq"]
        low = tuned * 1e6 - span / 2.0
        level, frequency = self.rf_input_signal()
        shown = frequency + self.filter_centre(number)
        peak = level + self.receiver_error(number) + self.receiver_correction(tuned)
        levels = []
        for i in range(TRACE_POINTS):
            f = low + i * span / TRACE_POINTS
            response = peak - 6.02 * ((f - shown) / (bandwidth / 2.0)) ** 2
            levels.append(max(response, NOISE_FLOOR_DBM + 0.5 * math.sin(i)))
        return " ".join([str(TRACE_POINTS)] + [f"{v:.2f}" for v in levels])

    def cmd_receiver(self, args):
        if len(args) == 2 and args[0].lower() == "rfinput" and args[1] in ("ANT", "TR"):
            self.receiver["rfinput"] = args[1]
            return ""
        if len(args) == 2 and args[0].lower() == "freq":
            self.receiver["freq"] = to_float(args[1])
            return ""
        raise ShellError(f'bad receiver command "{" ".join(args)}"')

    def cmd_anlz_cal(self, args):
        if args == ["save"]:
            self.saved.add("anlz_cal")
            return ""
        if len(args) == 4 and args[0] == "bw_sw":
            number = to_int(args[1])
            if number not in self.bw_sw:
                raise ShellError(f"filter {number} out of range 1 to 6")
            if number != self.filter_stuck:
                self.bw_sw[number] = (to_float(args[2]), args[3])
            return ""
        if len(args) in (2, 4) and args[0] in self.receiver_tables:
            table = self.receiver_tables[args[0]]
            index = self.point(args[1], RECEIVER_POINTS)
            if len(args) == 2:
                freq, corr = table[index]
                return f"{index} {freq:.2f} {corr:.2f}"
            table[index] = (to_float(args[2]), to_float(args[3]))
            return ""
        raise wrong_args("anlz_cal bw_sw|ant2rec|tr2rec|save ...")


    # ---- test controls ---------------------------------------------------------
    # Reply shapes: faults of an instrument's output.
    SEPARATORS = {"tab": "\t", "lf": "\r\n", "blank": " "}

    def set_reply_shape(self, args):
        """sim::set field|separator|split_gap ...; False when args are none of them."""
        if len(args) >= 4 and args[0] == "field":
            self.field_swaps.append((args[3:], to_int(args[1]), args[2]))
        elif len(args) >= 3 and args[0] == "separator" and args[1] in self.SEPARATORS:
            words = args[2:]
            self.separators = [(w, sep) for w, sep in self.separators if w != words]
            self.separators.append((words, self.SEPARATORS[args[1]]))
        elif len(args) == 2 and args[0] == "split_gap":
            self.split_gap = to_float(args[1])
        else:
            return False
        return True

    def shape_output(self, line, output):
        """The output of a command line as the reply shapes set for it make it."""
        words = line.split()
        matches = lambda prefix: bool(prefix) and words[:len(prefix)] == prefix
        with self.lock:
            swap = next((s for s in self.field_swaps if matches(s[0])), None)
            if swap is not None:
                self.field_swaps.remove(swap)
                fields = output.split()
                if swap[1] < len(fields):
                    fields[swap[1]] = swap[2]
                    output = " ".join(fields)
            separator = next((sep for prefix, sep in reversed(self.separators) if matches(prefix)), None)
        return separator.join(output.split()) if separator is not None else output

    def cmd_sim_set(self, args):
        if self.set_reply_shape(args):
            return ""
        if len(args) >= 2 and args[0] == "reply" and args[1] in REPLY_MODES:
            words = args[2:]
            self.reply_modes = [(w, m) for w, m in self.reply_modes if w != words] + [(words, args[1])]
            return ""
        if len(args) >= 2 and args[0] == "trace":
            self.trace_scripts.append(" ".join(args[1:]))
            return ""
        if len(args) == 3 and args[0] == "filter_gain":
            self.filter_gain_extra[to_int(args[1])] = to_float(args[2])
            return ""
        if len(args) != 2:
            raise wrong_args("sim::set name value")
        name, value = args
        if name in ("level_offset", "rx_offset", "selfcal_step", "ifgain_state", "ifgain", "late_delay"):
            setattr(self, "ifgain_state" if name == "ifgain" else name, to_float(value))
        elif name in ("filter_stuck", "selfcal_end"):
            setattr(self, name, to_int(value))
        else:
            raise ShellError(f'no control "{name}"')
        return ""

    def cmd_sim_get(self, args):
        if len(args) == 4 and args[0] == "level_error":
            return f"{self.level_error(args[1], to_int(args[2]), to_float(args[3])):.4f}"
        if len(args) == 3 and args[0] == "rx_error":
            return f"{rx_error(args[1], to_float(args[2])):.4f}"
        if len(args) == 3 and args[0] == "receiver_table":
            freq, corr = self.receiver_tables["tr2rec" if args[1] == "TR" else "ant2rec"][to_int(args[2])]
            return f"{freq:.2f} {corr:.2f}"
        if len(args) == 4 and args[0] == "flatness":
            freq, level = self.flatness.get((args[1], args[2]), {}).get(to_int(args[3]), (0.0, 0.0))
            return f"{freq:.3f} {level:.2f}"
        if len(args) == 2 and args[0] == "filter_centre":
            return f"{self.filter_centre(to_int(args[1])):.3f}"
        if len(args) == 2 and args[0] == "bw_sw":
            offset, level = self.bw_sw[to_int(args[1])]
            return f"{offset:.3f} {level}"
        if args == ["receiver_error"]:
            self.selfcal_state()
            return f"{self.receiver_error(FILTERS.get(self.analyzer['rbw'], (1,))[0]):.4f}"
        if args == ["normalized"]:
            self.selfcal_state()
            return str(int(self.normalized))
        if args == ["ifgain_done"]:
            self.selfcal_state()
            return str(int(self.ifgain_done))
        raise wrong_args("sim::get what ?args?")

    def reply_mode(self, line):
        words = line.split()
        mode = "normal"
        for prefix, prefix_mode in self.reply_modes:
            if prefix and words[:len(prefix)] == prefix:
                mode = prefix_mode
        return mode


class Session:
    """One connection: Telnet options, echo, log-in and the command loop."""

    def __init__(self, server, sock):
        self.server = server
        self.sock = sock
        self.echo = True
        self.logged_in = False
        self.line = bytearray()
        self.pending = bytearray()
        self.dropped = False  # the connection is to be closed (reply mode drop)

    def send(self, data):
        self.sock.sendall(data)

    def run(self):
        self.send(bytes([IAC, WILL, ECHO, IAC, WILL, SGA]) + b"\r\n" + LOGIN_PROMPT)
        while True:
            data = self.sock.recv(4096)
            if not data:
                return
            self.pending += data
            self.consume()
            # Logged once executed, so a line in the log has taken effect.
            self.server.log_wire(data)
            if self.dropped:
                self.sock.shutdown(socket.SHUT_RDWR)
                return

    def consume(self):
        """Takes Telnet commands and whole lines out of the received bytes."""
        i = 0
        buf = self.pending
        while i < len(buf):
            byte = buf[i]
            if byte == IAC:
                used = self.telnet_command(buf, i)
                if used == 0:
                    break  # incomplete sequence: wait for the rest
                i += used
                continue
            i += 1
            if byte == ord("\n"):
                self.end_of_line()
                if self.dropped:
                    break
            elif byte != ord("\r"):
                self.line.append(byte)
        del buf[:i]

    def telnet_command(self, buf, i):
        """Handles the command at buf[i]; returns the bytes used, 0 when incomplete."""
        if i + 1 >= len(buf):
            return 0
        verb = buf[i + 1]
        if verb == IAC:
            self.line.append(IAC)
            return 2
        if verb in (DO, DONT, WILL, WONT):
            if i + 2 >= len(buf):
                return 0
            self.negotiate(verb, buf[i + 2])
            return 3
        if verb == SB:
            end = buf.find(bytes([IAC, SE]), i + 2)
            return 0 if end < 0 else end + 2 - i
        return 2

    def negotiate(self, verb, option):
        if option == ECHO and verb == DONT:
            self.echo = False
            self.send(bytes([IAC, WONT, ECHO]))
        elif option == ECHO and verb == DO:
            self.echo = True
            self.send(bytes([IAC, WILL, ECHO]))
        elif verb in (DO, WILL) and option != SGA:
            self.send(bytes([IAC, WONT if verb == DO else DONT, option]))

    def end_of_line(self):
        text = self.line.decode("latin-1")
        self.line.clear()
        out = bytearray()
        if self.echo:
            out += text.encode("latin-1") + b"\r\n"
        if not self.logged_in:
            if text == USER:
                self.logged_in = True
                out += b"Welcome to the instrument command shell\r\n" + PROMPT
            elif text:
                out += b"Login incorrect\r\n" + LOGIN_PROMPT
            else:
                out += LOGIN_PROMPT
            self.send(bytes(out))
            return
        mode = self.server.instrument.reply_mode(text)
        if mode == "drop":
            self.dropped = True
            return
        try:
            result = REFUSED if mode == "refuse" else self.server.instrument.execute(text)
        except ShellError as error:
            result = f"Error: {error}"
        if mode == "late":
            time.sleep(self.server.instrument.late_delay)
        if mode == "silent":
            if out:
                self.send(bytes(out))
            return
        result = self.server.instrument.shape_output(text, result)
        if mode == "garbled" and result:
            words = result.split()
            result = " ".join(words[:1] + ["###"] * (len(words) - 1)) if len(words) > 1 else "###"
        if result:
            if self.server.reply_delay > 0:
                if out:
                    self.send(bytes(out))
                    out.clear()
                time.sleep(self.server.reply_delay)
            if mode == "split":
                half = len(result) // 2
                self.send(bytes(out) + result[:half].encode("latin-1"))
                out.clear()
                time.sleep(self.server.instrument.split_gap)
                result = result[half:]
            out += result.encode("latin-1") + b"\r\n"
        out += PROMPT
        self.send(bytes(out))


class Handler(socketserver.BaseRequestHandler):
    def handle(self):
        try:
            Session(self.server, self.request).run()
        except (ConnectionError, OSError):
            pass


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, address, instrument, wire_log, reply_delay):
        super().__init__(address, Handler)
        self.instrument = instrument
        self.wire_log_path = wire_log
        self.wire_lock = threading.Lock()
        self.reply_delay = reply_delay

    def log_wire(self, data):
        if not self.wire_log_path:
            return
        with self.wire_lock, open(self.wire_log_path, "ab") as log:
            log.write(data)


def main():
    parser = base_arguments("Simulated command shell of the instrument under calibration")
    parser.add_argument("--serial", type=int, default=1234567, help="internal serial number")
    parser.add_argument("--wire-log", help="file that receives every byte the station sends")
    parser.add_argument("--reply-delay", type=float, default=0.0, help="seconds before a command's output")
    parser.add_argument("--gen-output", help="file that holds the level at the GEN port (dBm)")
    parser.add_argument("--gen-frequency", help="file that holds the frequency at the GEN port (Hz)")
    parser.add_argument("--tr-output", help="file that holds the level at the TR port (dBm)")
    parser.add_argument("--rf-input", help="file that holds the level (dBm) and frequency (Hz) at the receiver")
    parser.add_argument("--selfcal-step", type=float, default=0.2, help="seconds per self-calibration state")
    parser.add_argument("--tcxo-error", type=float, default=180.0,
                        help="GEN port frequency error at 2000 MHz with the oscillator's DAC at 2175 (Hz)")
    parser.add_argument("--ftp-user", help="the FTP server's one user (default: anonymous logins)")
    parser.add_argument("--ftp-password", default="", help="that user's password")
    parser.add_argument("--ftp-missing", action="append", default=[], help="calibration file not served")
    parser.add_argument("--ftp-empty", action="append", default=[], help="calibration file served empty")
    parser.add_argument("--no-ftp", action="store_true", help="start no FTP server")
    args = parser.parse_args()

    instrument = Instrument(args.serial, args.gen_output, args.gen_frequency, args.tcxo_error, args.tr_output,
                            args.rf_input, args.selfcal_step)
    instrument.write_gen_frequency()
    server = Server((args.host, args.port), instrument, args.wire_log, args.reply_delay)
    ports = {"shell": server.server_address[1]}
    ftp = None
    if not args.no_ftp:
        ftp = CalFilesServer(instrument, args.host, 0, args.ftp_user, args.ftp_password, args.ftp_missing,
                             args.ftp_empty)
        ftp.start()
        ports["ftp"] = ftp.port
    write_port_file(args.port_file, ports)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
        if ftp:
            ftp.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
