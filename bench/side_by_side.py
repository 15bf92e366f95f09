#!/usr/bin/env python3
"""Times whole processes side by side and compares them in pairs.

Each round runs every command once, in an order shuffled with a fixed seed,
so that the commands of a pair see the same load on a shared machine and no
command always follows the same other one. Per run it takes the wall time,
the CPU time (user + system) and the peak resident memory of the process;
the peak is never below this script's own size, which the child has before
it executes its program. A command that exits with an error stops the run
with its standard error. Standard output goes to /dev/null.

An argv ends at the argument ';' (as with find -exec); its words go to the
program as they are, without a shell.
"""
import argparse
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time

USAGE = """side_by_side.py [--runs N] [--warmup N] [--seed N]
           --command NAME ARGV... ';' [--command ...]
           --pair NAME NAME [--pair ...]"""


def split_commands(args):
    """Takes the --command NAME ARGV... ';' groups out of args: returns the
    commands by name, in order, and the remaining arguments."""
    commands, rest = {}, []
    while args:
        word, args = args[0], args[1:]
        if word != "--command":
            rest.append(word)
            continue
        if ";" not in args:
            sys.exit("side_by_side.py: --command without its closing ';'")
        end = args.index(";")
        if end < 2:
            sys.exit("side_by_side.py: --command needs a name and a program")
        commands[args[0]] = args[1:end]
        args = args[end + 1:]
    return commands, rest


def parse_arguments():
    commands, rest = split_commands(sys.argv[1:])
    parser = argparse.ArgumentParser(usage=USAGE, description=__doc__)
    parser.formatter_class = argparse.RawDescriptionHelpFormatter
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--warmup", type=int, default=2)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--pair", nargs=2, action="append", required=True,
                        metavar="NAME")
    options = parser.parse_args(rest)
    if options.runs < 1 or options.warmup < 0:
        parser.error("--runs must be at least 1 and --warmup at least 0")
    for name in (name for pair in options.pair for name in pair):
        if name not in commands:
            parser.error(f"the pair names {name!r}, which no --command defines")
    return commands, options


def run_once(name, argv):
    """Runs argv once; returns its wall and CPU seconds and peak MiB."""
    with tempfile.TemporaryFile() as stderr:
        start = time.perf_counter()
        try:
            child = subprocess.Popen(argv, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.DEVNULL, stderr=stderr)
        except OSError as error:
            sys.exit(f"side_by_side.py: {name}: cannot run {argv[0]}: {error}")
        _, status, usage = os.wait4(child.pid, 0)
        wall = time.perf_counter() - start
        # Popen did not reap the child itself: tell it the child is gone.
        child.returncode = code = os.waitstatus_to_exitcode(status)
        if code != 0:
            stderr.seek(0)
            how = f"exit code {code}" if code > 0 else f"signal {-code}"
            sys.stderr.write(f"side_by_side.py: {name} failed with {how}: "
                             f"{subprocess.list2cmdline(argv)}\n")
            sys.stderr.buffer.write(stderr.read())
            sys.exit(1)
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024


def measure(commands, options):
    """Runs the rounds; returns the list of (wall, cpu, peak) per name."""
    order = list(commands)
    shuffle = random.Random(options.seed).shuffle
    runs = {name: [] for name in order}
    for round_number in range(options.warmup + options.runs):
        shuffle(order)
        for name in order:
            result = run_once(name, commands[name])
            if round_number >= options.warmup:
                runs[name].append(result)
    return runs


def report(runs, options):
    print(f"{options.runs} rounds after {options.warmup} of warm-up; wall time: "
          f"median, CPU time (user + system): mean, peak memory: median")
    for ours, theirs in options.pair:
        wall, cpu, peak = {}, {}, {}
        for name in (ours, theirs):
            walls, cpus, peaks = zip(*runs[name])
            wall[name] = statistics.median(walls)
            cpu[name] = statistics.mean(cpus)
            peak[name] = statistics.median(peaks)
            print(f"  {name:24} wall {wall[name] * 1000:7.1f} ms   "
                  f"cpu {cpu[name] * 1000:7.1f} ms   peak {peak[name]:6.1f} MiB")
        print(f"  {'':24} ratio wall {wall[ours] / wall[theirs]:.2f}   "
              f"cpu {cpu[ours] / cpu[theirs]:.2f}   "
              f"peak difference {peak[ours] - peak[theirs]:+.1f} MiB")


def main():
    commands, options = parse_arguments()
    report(measure(commands, options), options)


if __name__ == "__main__":
    main()
