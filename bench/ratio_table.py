#!/usr/bin/env python3
"""Prints one table from the JSON results of the benchmark programs.

Usage: ratio_table.py [--strict] RESULTS_FOLDER

With --strict the exit status is 1 when a benchmark ended with an error.

Benchmarks come in pairs, "<work>/library" and "<work>/raw": the table gives
both rates and the library's rate as a fraction of the raw one, against the
program's goal. Rates are per CPU second of the calling thread, or per wall
second for the pairs measured in real time (names ending "/real_time": those
that wait on another process or the disk). transaction_bench has no pairs: it gives the
library's CPU time per transaction against the wire time of the same
transaction (counter wire_s). With repetitions the medians are used.
"""
import json
import os
import sys

# Least library rate / raw rate each program must reach (None: no goal).
PAIR_GOALS = {
    "primitives_bench": 1 / 1.10,  # within 10 % of raw
    "pcsc_bench": 0.95,
    "smlink_bench": 0.90,
    "engine_bench": None,
    "simport_bench": None,
}
PROGRAM_ORDER = ["transaction_bench", "primitives_bench", "pcsc_bench", "smlink_bench",
                 "simport_bench", "engine_bench"]
WIRE_SHARE_GOAL = 0.0001  # CPU time at most 0.01 % of the wire time

UNIT_SECONDS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def load(path):
    """name -> benchmark entry (medians when repeated)."""
    with open(path) as handle:
        entries = json.load(handle)["benchmarks"]
    medians = {e["run_name"]: e for e in entries
               if e.get("run_type") == "aggregate" and e.get("aggregate_name") == "median"}
    if medians:
        return medians
    return {e["name"]: e for e in entries if e.get("run_type", "iteration") == "iteration"}


def seconds(entry, key):
    return entry[key] * UNIT_SECONDS[entry.get("time_unit", "ns")]


def rate(value):
    for limit, unit in ((1e6, "M/s"), (1e3, "k/s")):
        if value >= limit:
            return f"{value / limit:.3g} {unit}"
    return f"{value:.3g} /s"


def duration(value):
    for limit, unit in ((1, "s"), (1e-3, "ms"), (1e-6, "µs")):
        if value >= limit:
            return f"{value / limit:.3g} {unit}"
    return f"{value * 1e9:.3g} ns"


def transaction_rows(results):
    rows = []
    for name, entry in results.items():
        if entry.get("error_occurred"):
            rows.append([name, "skipped: " + entry.get("error_message", ""), "", "", "", ""])
            continue
        cpu = seconds(entry, "cpu_time")
        real = seconds(entry, "real_time")
        wire = entry["wire_s"]
        share = cpu / wire
        met = "yes" if share <= WIRE_SHARE_GOAL else "NO"
        rows.append([name, f"CPU {duration(cpu)} (real {duration(real)})",
                     f"wire {duration(wire)}", f"{share * 100:.5f} %", "≤ 0.01 %", met])
    return rows


def pair_rows(program, results):
    goal = PAIR_GOALS.get(program)
    rows = []
    for name, library in results.items():
        if "/library" not in name:
            continue
        work = name.replace("/library", "")
        raw_name = name.replace("/library", "/raw")
        raw = results.get(raw_name, results.get(raw_name.replace("/real_time", "")))
        if raw is None:
            continue
        failed = [e for e in (library, raw) if e.get("error_occurred")]
        if failed:
            rows.append([work, "skipped: " + failed[0].get("error_message", ""), "", "", "", ""])
            continue
        clock = "real_time" if name.endswith("/real_time") else "cpu_time"
        library_rate = 1 / seconds(library, clock)
        raw_rate = 1 / seconds(raw, clock)
        ratio = library_rate / raw_rate
        goal_text = f"≥ {goal:.3g}" if goal else "—"
        met = "—" if goal is None else ("yes" if ratio >= goal else "NO")
        rows.append([work, f"library {rate(library_rate)}", f"raw {rate(raw_rate)}",
                     f"{ratio:.3f}", goal_text, met])
    return rows


def main():
    strict = "--strict" in sys.argv[1:]
    folder = [a for a in sys.argv[1:] if a != "--strict"][0]
    errors = 0
    header = ["work", "library", "raw / wire", "library ÷ raw", "goal", "met"]
    print("| program | " + " | ".join(header) + " |")
    print("|---" * (len(header) + 1) + "|")
    for program in PROGRAM_ORDER:
        path = os.path.join(folder, program + ".json")
        if not os.path.exists(path):
            print(f"| {program} | no results (not built, or skipped: see its output) |" +
                  " |" * (len(header) - 1))
            continue
        results = load(path)
        errors += sum(1 for e in results.values() if e.get("error_occurred"))
        rows = (transaction_rows(results) if program == "transaction_bench"
                else pair_rows(program, results))
        for row in rows:
            print(f"| {program} | " + " | ".join(row) + " |")
    if strict and errors:
        print(f"{errors} benchmark(s) ended with an error", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
