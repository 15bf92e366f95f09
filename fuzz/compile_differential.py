#!/usr/bin/env python3
"""Differential test of tovikc against a clean javac.

Generates a random Java tree (packages, constants used across packages,
interfaces and their implementations, enums switched on in other packages,
nested classes, overloads, generic methods) and applies random edits to it:
body and constant changes, signature changes with and without their callers,
errors then their fixes, deletions, renames, new files, touches, and runs of
tovikc killed part-way. After every step tovikc builds the tree and a clean
`javac -d` compiles every source of it; both must fail or both succeed, and
when both succeed the program must print the same.

  compile_differential.py TOVIKC SEED STEPS

Prints one line per step; ends with status 1 and the seed and step of the
first divergence, 0 when there was none.
"""
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

ENUM_VALUES = ["RED", "GREEN", "BLUE", "CYAN", "MAUVE"]


class Tree:
    """The program as data; every file is rendered from it."""

    def __init__(self, rng):
        self.rng = rng
        self.packages = [f"p{i}" for i in range(rng.randint(2, 4))]
        self.consts = {p: {f"C{j}": rng.randint(1, 99) for j in range(3)} for p in self.packages}
        self.enums = {p: ENUM_VALUES[:3] for p in self.packages}
        # The interface of each package: its method names.
        self.ifaces = {p: ["f"] for p in self.packages}
        self.workers = {}
        self.broken = {}  # files with an error in them: the line that is wrong
        self.ghosts = []  # deleted classes that Main still calls
        self.counter = 0
        for p in self.packages:
            for _ in range(rng.randint(2, 4)):
                self.new_worker(p)

    def new_name(self):
        self.counter += 1
        return f"W{self.counter}"

    def new_worker(self, package):
        rng = self.rng
        key = (package, self.new_name())
        others = list(self.workers)
        callees = rng.sample(others, min(len(others), rng.randint(0, 2)))
        iface = rng.choice(self.packages)
        enum = rng.choice(self.packages)
        cp = rng.choice(self.packages)
        self.workers[key] = {
            "method": "m0",
            "k": rng.randint(0, 9),
            # callee -> the method name as this caller was written
            "calls": {c: self.workers[c]["method"] for c in callees},
            "consts": [(cp, rng.choice(list(self.consts[cp])))],
            "iface": (iface, list(self.ifaces[iface])),
            "switch": (enum, list(self.enums[enum])),
            "int_overload": rng.random() < 0.3,
            "main_knows": "m0",
        }
        return key

    def path(self, key):
        return f"{key[0]}/{key[1]}.java"

    def files(self):
        out = {}
        for p in self.packages:
            consts = "".join(f"  public static final int {n} = {v};\n"
                             for n, v in self.consts[p].items())
            out[f"{p}/K.java"] = f"package {p};\npublic class K {{\n{consts}}}\n"
            methods = "".join(f"  int {m}(int x);\n" for m in self.ifaces[p])
            out[f"{p}/I.java"] = f"package {p};\npublic interface I {{\n{methods}}}\n"
            values = ", ".join(self.enums[p])
            out[f"{p}/E.java"] = f"package {p};\npublic enum E {{ {values} }}\n"
        for key, w in self.workers.items():
            out[self.path(key)] = self.render_worker(key, w)
        out["app/Main.java"] = self.render_main()
        for ghost in self.ghosts:
            out["app/Main.java"] = out["app/Main.java"].replace(
                "  }\n}\n", f"    {ghost[0]}.{ghost[1]}.m0(1);\n  }}\n}}\n")
        for name, line in self.broken.items():
            if name in out:
                out[name] = out[name].replace("{\n", "{\n" + line, 1)
        return out

    def render_worker(self, key, w):
        p, name = key
        ip, imethods = w["iface"]
        ep, evalues = w["switch"]
        body = [f"    int r = x + {w['k']};"]
        for cp, cn in w["consts"]:
            body.append(f"    r += {cp}.K.{cn};")
        for (cp, cn), m in sorted(w["calls"].items()):
            body.append(f"    r += {cp}.{cn}.{m}(x - 1 > 0 ? 0 : 1);")
        cases = "".join(f"      case {v}: r += {i + 1}; break;\n" for i, v in enumerate(evalues))
        body.append(f"    switch ({ep}.E.values()[x % {ep}.E.values().length]) {{\n{cases}"
                    f"      default: r += 100;\n    }}")
        impls = "".join(f"  public int {m}(int x) {{ return x * {i + 2}; }}\n"
                        for i, m in enumerate(imethods))
        overload = ("  public static String g(int x) { return \"int\"; }\n"
                    if w["int_overload"] else "")
        return (f"package {p};\npublic class {name} implements {ip}.I {{\n"
                f"  public static class Nested {{ public static int n() {{ return {w['k']}; }} }}\n"
                f"  public static String g(long x) {{ return \"long\"; }}\n{overload}"
                f"  public static <T> T id(T t) {{ return t; }}\n{impls}"
                f"  public static int {w['method']}(int x) {{\n" + "\n".join(body) +
                "\n    return r;\n  }\n}\n")

    def render_main(self):
        lines = []
        for (p, n), w in sorted(self.workers.items()):
            ip, imethods = w["iface"]
            lines.append(f"    System.out.println(\"{n} \" + {p}.{n}.{w['main_knows']}(2) + "
                         f"{p}.{n}.g(1) + {p}.{n}.id(\"!\") + new {p}.{n}().{imethods[0]}(3) + "
                         f"{p}.{n}.Nested.n());")
        return ("package app;\npublic class Main {\n  public static void main(String[] a) {\n" +
                "\n".join(lines) + "\n  }\n}\n")

    # The edits. Each returns a description.

    def users_of(self, key):
        return [k for k, w in self.workers.items() if key in w["calls"]]

    def body_change(self):
        key = self.rng.choice(list(self.workers))
        self.workers[key]["k"] = self.rng.randint(0, 9)
        return f"body of {key[1]}"

    def constant_change(self):
        p = self.rng.choice(self.packages)
        n = self.rng.choice(list(self.consts[p]))
        self.consts[p][n] = self.rng.randint(1, 99)
        return f"constant {p}.K.{n}"

    def signature_change(self):
        key = self.rng.choice(list(self.workers))
        w = self.workers[key]
        w["method"] = "m" + str(int(w["method"][1:]) + 1)
        with_callers = self.rng.random() < 0.6
        if with_callers:
            for user in self.users_of(key):
                self.workers[user]["calls"][key] = w["method"]
            w["main_knows"] = w["method"]
        return f"signature of {key[1]} {'with' if with_callers else 'without'} callers"

    def overload(self):
        key = self.rng.choice(list(self.workers))
        self.workers[key]["int_overload"] = not self.workers[key]["int_overload"]
        return f"overload g(int) of {key[1]}"

    def interface_change(self):
        p = self.rng.choice(self.packages)
        methods = self.ifaces[p]
        if len(methods) > 1 and self.rng.random() < 0.5:
            methods.pop()
        else:
            methods.append(f"h{len(methods)}")
        with_callers = self.rng.random() < 0.6
        if with_callers:
            for w in self.workers.values():
                if w["iface"][0] == p:
                    w["iface"] = (p, list(methods))
        return f"interface {p}.I {'with' if with_callers else 'without'} implementations"

    def enum_change(self):
        p = self.rng.choice(self.packages)
        values = self.enums[p]
        choice = self.rng.random()
        if choice < 0.4 and len(values) < len(ENUM_VALUES):
            values.append(next(v for v in ENUM_VALUES if v not in values))
            what = "value added"
        elif choice < 0.7 and len(values) > 1:
            values.remove(self.rng.choice(values))
            what = "value removed"
        else:
            self.rng.shuffle(values)
            what = "values reordered"
        if self.rng.random() < 0.5:
            for w in self.workers.values():
                if w["switch"][0] == p:
                    w["switch"] = (p, list(values))
            what += " with its switches"
        return f"enum {p}.E {what}"

    def break_file(self):
        name = self.rng.choice(sorted(self.files()))
        syntax = self.rng.random() < 0.4
        self.broken[name] = "  int broken = ;\n" if syntax else "  int broken = \"text\";\n"
        return f"{'syntax' if syntax else 'type'} error in {name}"

    def mend(self):
        """Every file made to agree with the others again."""
        self.broken.clear()
        self.ghosts.clear()
        for w in self.workers.values():
            w["calls"] = {c: self.workers[c]["method"] for c in w["calls"] if c in self.workers}
            w["iface"] = (w["iface"][0], list(self.ifaces[w["iface"][0]]))
            w["switch"] = (w["switch"][0], list(self.enums[w["switch"][0]]))
            w["main_knows"] = w["method"]
        return "everything mended"

    def delete_worker(self, rename):
        if len(self.workers) < 3:
            return self.new_file()
        key = self.rng.choice(list(self.workers))
        w = self.workers.pop(key)
        with_callers = self.rng.random() < 0.6
        new_key = None
        if rename:
            new_key = (key[0], self.new_name())
            self.workers[new_key] = w
        for user in self.users_of(key):
            calls = self.workers[user]["calls"]
            if with_callers:
                method = calls.pop(key)
                if new_key:
                    calls[new_key] = method
        if not with_callers:
            self.ghosts.append(key)
        return (f"{'renamed' if rename else 'deleted'} {key[1]}"
                f"{' to ' + new_key[1] if new_key else ''} "
                f"{'with' if with_callers else 'without'} callers")

    def new_file(self):
        key = self.new_worker(self.rng.choice(self.packages))
        return f"new {key[1]}"


class Run:
    def __init__(self, tovikc, seed, work):
        self.tovikc = tovikc
        self.seed = seed
        self.work = work
        self.rng = random.Random(seed)
        self.tree = Tree(self.rng)
        self.out_dir = self.rng.random() < 0.5  # -d out, or classes beside the sources
        self.src = os.path.join(work, "src")
        self.written = {}

    def write(self):
        files = self.tree.files()
        for name in set(self.written) - set(files):
            os.remove(os.path.join(self.src, name))
            del self.written[name]
        for name, text in files.items():
            if self.written.get(name) == text:
                continue
            path = os.path.join(self.src, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
            self.written[name] = text

    def tovikc_args(self):
        return [self.tovikc] + (["-d", "out"] if self.out_dir else []) + ["src"]

    def classes(self):
        return os.path.join(self.work, "out") if self.out_dir else self.src

    def build(self):
        return subprocess.run(self.tovikc_args(), cwd=self.work, capture_output=True, text=True)

    def killed_build(self):
        process = subprocess.Popen(self.tovikc_args(), cwd=self.work, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        time.sleep(self.rng.uniform(0.2, 2.0))
        process.send_signal(signal.SIGKILL)
        process.wait()

    def full_javac(self):
        full = os.path.join(self.work, "full")
        shutil.rmtree(full, ignore_errors=True)
        sources = [os.path.join(d, f) for d, _, fs in os.walk(self.src) for f in fs
                   if f.endswith(".java")]
        return subprocess.run(["javac", "-d", full] + sources, capture_output=True, text=True)

    def program(self, classes):
        return subprocess.run(["java", "-cp", classes, "app.Main"], capture_output=True,
                              text=True).stdout

    def check(self, step, what):
        ours = self.build()
        full = self.full_javac()
        verdict = "ok"
        if (ours.returncode == 0) != (full.returncode == 0):
            verdict = f"DIVERGES: tovikc exit {ours.returncode}, javac exit {full.returncode}"
        elif ours.returncode == 0:
            if self.program(self.classes()) != self.program(os.path.join(self.work, "full")):
                verdict = "DIVERGES: the programs print differently"
        print(f"seed {self.seed} step {step}: {what}: "
              f"{'compiles' if full.returncode == 0 else 'fails'}: {verdict}", flush=True)
        if verdict != "ok":
            print(ours.stdout + ours.stderr, flush=True)
        return verdict == "ok"

    def step(self):
        t = self.tree
        edits = [
            (10, t.body_change), (8, t.constant_change), (8, t.signature_change),
            (4, t.overload), (4, t.interface_change), (5, t.enum_change), (5, t.break_file),
            (8, t.mend), (3, lambda: t.delete_worker(False)),
            (3, lambda: t.delete_worker(True)), (4, t.new_file), (3, self.touch),
            (4, self.kill),
        ]
        edit = self.rng.choices([e for _, e in edits], [w for w, _ in edits])[0]
        return edit()

    def touch(self):
        name = self.rng.choice(sorted(self.written))
        os.utime(os.path.join(self.src, name))
        return f"touched {name}"

    def kill(self):
        what = self.tree.constant_change()
        self.write()
        self.killed_build()
        return what + ", tovikc killed part-way"

    def run(self, steps):
        self.write()
        if not self.check(0, "new tree"):
            return False
        for step in range(1, steps + 1):
            what = self.step()
            self.write()
            if not self.check(step, what):
                return False
        return True


def main():
    if len(sys.argv) != 4:
        sys.exit(f"usage: {sys.argv[0]} TOVIKC SEED STEPS")
    tovikc, seed, steps = os.path.abspath(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
    os.environ["CLASSPATH"] = ""
    os.environ["JARS_DIR"] = ""
    work = tempfile.mkdtemp(prefix="tovikc_differential_")
    try:
        ok = Run(tovikc, seed, work).run(steps)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if not ok:
        print(f"divergence with seed {seed}", flush=True)
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
