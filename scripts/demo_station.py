#!/usr/bin/python3
"""Starts the calibration station on a demo station: simulated instruments on this machine.

Starts the simulated instrument under calibration (sim/uut_sim.py) and the simulated bench
(sim/bench_sim.py) on free loopback ports, prepares a fresh demo station home whose ordinary
station settings point at them, adds a demo user of level Developer (name and password are
printed), starts CalStation on that home and stops the simulators when it exits.

While the station runs, this terminal plays the hands on the bench: when a prompt of the
station asks to move the power sensor, type where it goes, then press OK in the station.
With --no-window nothing is started but the simulators; the script prints "ready" and keeps
them running until its standard input closes.
"""

import argparse
import os
import secrets
import shutil
import signal
import socket
import subprocess
import sys
import threading
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
PYTHON = "/usr/bin/python3"  # Debian's, with the FTP server library
SERIAL = "1234567"
DEMO_USER = "1001"
# Waits are scaled so that a complete calibration takes minutes; the instrument simulator still
# answers each log-in line of the connect step before the next is sent.
TIME_SCALE = "0.02"

# Every simulator started, so that each is stopped whatever happens.
STARTED = []

# Where the operator puts the bench's power sensor, as the station's prompts ask.
SENSOR_PLACES = {
    "gen": ("the instrument's GEN port", 'SIM:INP "{gen}"'),
    "tr": ("the instrument's TR port", 'SIM:INP "{tr}"'),
    "direct": ("the bench generator's output cable", 'SIM:INP ""', "SIM:PATH DIRECT"),
    "pad": ("the 10 dB pad at the power splitter", 'SIM:INP ""', "SIM:PATH PAD"),
    "split": ("the other output of the power splitter", 'SIM:INP ""', "SIM:PATH SPLIT"),
}
# The end of each prompt that asks for a sensor move, by the word the move takes here.
SENSOR_PROMPTS = {
    "gen": ["...Sensor Head to the 7351 GEN port"],
    "tr": ["...Sensor Head to the 7351 TR port"],
    "direct": ["...Sensor head to the E4432B Generator output."],
    "pad": ["...Power Sensor to the 10dB pad"],
    "split": ["...place it on the other side of the splitter.", "...power sensor to one port of the splitter"],
}


def start_simulator(script, port_file, args, log):
    if port_file.exists():
        port_file.unlink()
    process = subprocess.Popen([PYTHON, str(ROOT / "sim" / script), "--port", "0",
                                "--port-file", str(port_file)] + args,
                               stdin=subprocess.DEVNULL, stdout=log, stderr=log)
    STARTED.append(process)
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        if process.poll() is not None:
            raise SystemExit(f"{script} ended at start (see {log.name})")
        if port_file.exists():
            lines = port_file.read_text(encoding="ascii").split()
            if "ready" in lines:
                ports = dict(zip(lines[0:-1:2], map(int, lines[1:-1:2])))
                return process, ports
        time.sleep(0.05)
    process.terminate()
    raise SystemExit(f"{script} did not report its ports (see {log.name})")


def scpi(port, *commands):
    """Sends simulator controls to one bench instrument and waits until it has taken them."""
    with socket.create_connection(("127.0.0.1", port), timeout=5) as link:
        for command in commands:
            link.sendall(command.encode("ascii") + b"\n")
        link.sendall(b"*OPC?\n")
        link.recv(64)


def write_settings(home, values):
    groups = {}
    for key, value in values.items():
        group, name = key.split(".", 1)
        groups.setdefault(group, []).append((name, value))
    with open(home / "station.ini", "w", encoding="utf-8") as out:
        out.write("; Demo station: the instruments are simulators on this machine.\n")
        for group, items in groups.items():
            out.write(f"\n[{group}]\n")
            for name, value in items:
                out.write(f'{name} = "{value}"\n' if isinstance(value, str) else f"{name} = {value}\n")
    os.chmod(home / "station.ini", 0o600)


def keep_earlier_home(home):
    """Moves an earlier demo home that holds reports or result files aside, named after the time
    it was prepared, and returns where it went; an earlier home without any is removed."""
    if not home.exists():
        return None
    produced = [home / "Test Report", home / "calibration"]
    if not any(path.is_file() for folder in produced if folder.is_dir() for path in folder.rglob("*")):
        shutil.rmtree(home)
        return None
    prepared = home / "station.ini" if (home / "station.ini").exists() else home
    stamp = time.strftime("%Y-%m-%d_%H%M%S", time.localtime(prepared.stat().st_mtime))
    kept = home.with_name(f"{home.name}-{stamp}")
    number = 1
    while kept.exists():
        number += 1
        kept = home.with_name(f"{home.name}-{stamp}-{number}")
    home.rename(kept)
    return kept


def prepare(home, build, log):
    """Starts the simulators and writes the demo station's home; returns the demo user's password,
    the meter's port and the sensor moves."""
    kept = keep_earlier_home(home)
    if kept:
        print(f"The earlier demo's reports and result files are kept in {kept}", flush=True)
    for folder in ("data", "calibration", "calibration/Prod_Rel", "sim"):  # Prod_Rel: the network share
        (home / folder).mkdir(parents=True)
    simdir = home / "sim"
    files = {name: str(simdir / f"{name}.txt") for name in ("gen", "frequency", "tr", "receiver")}
    _, bench_ports = start_simulator("bench_sim.py", simdir / "bench.ports", [], log)
    _, uut_ports = start_simulator("uut_sim.py", simdir / "uut.ports", [
        "--serial", SERIAL, "--gen-output", files["gen"], "--gen-frequency", files["frequency"],
        "--tr-output", files["tr"], "--rf-input", files["receiver"]], log)

    write_settings(home, {
        "time.scale": float(TIME_SCALE),
        "uut.address": "127.0.0.1",
        "uut.port": uut_ports["shell"],
        "calfiles.ftp_port": uut_ports["ftp"],
        "calfiles.local_folder": str(home / "calibration" / "7351_Cals"),
        "calfiles.network_folder": str(home / "calibration" / "Prod_Rel"),
        "calibration.result_tree": str(home / "calibration" / "KORA Calibration"),
        "calibration.data_folder": str(home / "data"),
        "shell.test_report_folder": str(home / "Test Report"),
        "gpib.0.4": f"127.0.0.1:{bench_ports['meter']}",
        "gpib.0.9": f"127.0.0.1:{bench_ports['generator']}",
        "gpib.0.13": f"127.0.0.1:{bench_ports['counter']}",
        "specdb.connection": f"Driver=SQLite3;Database={home / 'data' / 'testspec.db'}",
    })
    # Offsets of the bench's sensor measured earlier, so the demo need not measure them again.
    (home / "data" / "offset.dat").write_text("0.000000,0.000000,0.000000\n", encoding="ascii")
    (home / "data" / "offdate.dat").write_text(time.strftime("%-m,%-d,%Y\n"), encoding="ascii")
    # The counter always sees the instrument's GEN port; the receiver sits at the splitter's pad.
    scpi(bench_ports["counter"], f'SIM:INP "{files["frequency"]}"')
    scpi(bench_ports["generator"], f'SIM:OUTP "{files["receiver"]}"')

    password = secrets.token_hex(4)
    env = dict(os.environ, CALSTATION_HOME=str(home))
    added = subprocess.run([str(build / "apps" / "CalStation"), "--add-user"], env=env, text=True,
                           input=f"{DEMO_USER}\n1\n{password}\n{password}\n", capture_output=True)
    if added.returncode != 0:
        raise SystemExit("the demo user could not be added: " + added.stdout + added.stderr)
    moves = {word: [c.format(**files) for c in place[1:]] for word, place in SENSOR_PLACES.items()}
    return password, bench_ports["meter"], moves


def bench_hands(meter_port, moves):
    """Reads where the operator puts the sensor and moves it in the bench simulator."""
    for line in sys.stdin:
        word = line.strip().lower()
        if not word:
            continue
        if word not in moves:
            print("Where? " + ", ".join(moves), flush=True)
            continue
        scpi(meter_port, *moves[word])
        print(f"The sensor is on {SENSOR_PLACES[word][0]}.", flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=str(ROOT / "build"), help="build folder with apps/CalStation")
    parser.add_argument("--home", help="demo station home (default: <build>/demo-station)")
    parser.add_argument("--no-window", action="store_true", help="start only the simulators")
    parser.add_argument("sequences", nargs="*", help="sequence files the station opens at start")
    args = parser.parse_args()
    build = Path(args.build).resolve()
    home = Path(args.home).resolve() if args.home else build / "demo-station"

    home.parent.mkdir(parents=True, exist_ok=True)
    log = open(home.parent / "demo-simulators.log", "a", encoding="utf-8")
    station = None
    try:
        password, meter_port, moves = prepare(home, build, log)
        print(f"Demo station home: {home}\n"
              f"Log in as {DEMO_USER}, password {password} (level Developer).\n"
              f"In the connect step, the instrument's address is 127.0.0.1; its serial number is {SERIAL}.",
              flush=True)
        if args.no_window:
            print("ready", flush=True)
            sys.stdin.read()
            return 0
        print("When the station asks to move the power sensor, type the word here, then press OK there:")
        for word, prompts in SENSOR_PROMPTS.items():
            print(f"  {word:7} " + "\n          ".join(f'"{prompt}"' for prompt in prompts))
        print("Every other prompt takes OK alone.", flush=True)
        env = dict(os.environ, CALSTATION_HOME=str(home))
        station = subprocess.Popen([str(build / "apps" / "CalStation")] + args.sequences, env=env)
        threading.Thread(target=bench_hands, args=(meter_port, moves), daemon=True).start()
        return station.wait()
    except KeyboardInterrupt:
        return 130
    finally:
        if station and station.poll() is None:
            station.terminate()
            station.wait()
        for process in STARTED:
            process.terminate()
        for process in STARTED:
            process.wait()


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    sys.exit(main())
