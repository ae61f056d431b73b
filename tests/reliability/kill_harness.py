#!/usr/bin/env python3
"""Kills a save writer at random moments and at chosen write system calls, injects read and
write errors with strace, and checks after each run that the save is intact and that no value
the writer acknowledged was lost or went backwards.

    kill_harness.py --tool build/default/tests/reliability/save_torture \
                    --drivetown build/default/app/drivetown --kills 40 [--seed N] [--keep DIR]

Prints one line per group with its figures; exit 1 on the first broken promise.
"""
import argparse
import hashlib
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# The write system calls SQLite makes while saving, checkpointing and closing.
WRITE_CALLS = ["pwrite64", "fdatasync", "ftruncate", "unlink"]
IN_USE = "1"        # KeyValueStore::OpenFailure::InUse
UNREADABLE = "2"    # KeyValueStore::OpenFailure::Unreadable


class Broken(Exception):
    pass


class Run:
    def __init__(self, code, acks, pending, told, err):
        self.code, self.acks, self.pending, self.told, self.err = code, acks, pending, told, err

    def highest(self):
        return max(self.acks + self.pending, default=0)


class Harness:
    def __init__(self, tool, drivetown, work, rng):
        self.tool, self.drivetown, self.work, self.rng = tool, drivetown, work, rng
        self.strace = shutil.which("strace")

    # ---- running the writer -------------------------------------------------------------

    def traced(self, path, calls, inject=None, trace_file=None):
        """strace options that trace (and inject into) only the calls on the save's own files,
        not those of the loader or the terminal."""
        files = []
        for suffix in ["", "-wal"]:
            files += ["-P", os.path.abspath(path + suffix)]
        return [self.strace, "-f", "-qq", "-o", trace_file or os.devnull] + files + ["-e", "trace=" + calls] + \
               (["-e", "inject=" + inject] if inject else [])

    def writer(self, path, rounds, kill_after=None, inject=None, durable=False, trace_file=None):
        cmd = [self.tool, "write", path, str(rounds)] + (["--durable"] if durable else [])
        if inject or trace_file:
            call = inject.split(":")[0] if inject else "fdatasync,fsync"
            cmd = self.traced(path, call, inject, trace_file) + cmd
        with tempfile.TemporaryFile(mode="w+") as err:
            p = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=err, text=True)
            acks, pending, told = [], [], []
            for line in p.stdout:
                word, _, rest = line.strip().partition(" ")
                if word == "ack":
                    acks.append(int(rest))
                    if kill_after is not None and len(acks) >= kill_after:
                        p.send_signal(signal.SIGKILL)
                elif word == "pending":
                    pending.append(int(rest))
                elif word == "told:":
                    told.append(rest)
                elif word == "open":
                    told.append("open " + rest)
            code = p.wait()
            err.seek(0)
            return Run(code, acks, pending, told, err.read())

    def check(self, path, inject=None):
        cmd = [self.tool, "check", path]
        if inject:
            cmd = self.traced(path, inject.split(":")[0], inject) + cmd
        p = subprocess.run(cmd, capture_output=True, text=True)
        self.last_err = p.stderr
        words = p.stdout.split(maxsplit=7)
        if p.returncode != 0 or len(words) < 8 or words[0] != "counter":
            return p.returncode, p.stdout.strip(), None
        values = {"counter": int(words[1]), "last": int(words[3]), "note": int(words[5]), "integrity": words[7].strip()}
        return 0, p.stdout.strip(), values

    # ---- the promises -------------------------------------------------------------------

    def expect_intact(self, path, acked, highest, previous, what):
        code, text, v = self.check(path)
        if code != 0 or v is None:
            raise Broken(f"{what}: the save cannot be opened after the run: {text}")
        if v["integrity"] != "ok":
            raise Broken(f"{what}: integrity check says {v['integrity']}")
        if v["counter"] < acked or v["last"] < acked or v["note"] < acked:
            raise Broken(f"{what}: acknowledged {acked} but the save holds {v}")
        if v["counter"] < previous:
            raise Broken(f"{what}: the counter went back from {previous} to {v['counter']}")
        if v["counter"] > max(highest, previous) + 1 or v["last"] > v["counter"] or v["note"] > v["counter"]:
            raise Broken(f"{what}: the save holds values never written: {v} (highest written {highest})")
        aside = [f for f in os.listdir(os.path.dirname(path)) if ".corrupt-" in f or ".stale-" in f]
        if aside:
            raise Broken(f"{what}: the save was taken for broken: {aside}")
        return v["counter"]

    def kills(self, count):
        """Random kills (after a random number of acknowledged rounds) and kills at the K-th
        call of each write system call, on a few saves that live across many kills."""
        stats = {"random": 0, "syscall": 0, "fired": 0}
        path, previous, acked = None, 0, 0
        for i in range(count):
            if i % 50 == 0:
                path = os.path.join(self.work, f"kills{i}", "save.db")
                os.makedirs(os.path.dirname(path))
                previous = acked = 0
            what = f"kill {i + 1}"
            if i % 2 == 0:
                run = self.writer(path, 10 ** 9, kill_after=self.rng.randint(1, 300))
                stats["random"] += 1
                if run.code != -signal.SIGKILL:
                    raise Broken(f"{what}: the writer was not killed (exit {run.code}): {run.err}")
            else:
                call = WRITE_CALLS[(i // 2) % len(WRITE_CALLS)]
                # Enough rounds for checkpoints (every 1000 log pages) now and then.
                rounds = self.rng.choice([5, 20, 60, 400])
                k = self.rng.randint(1, rounds * 6 if call == "pwrite64" else 4)
                run = self.writer(path, rounds, inject=f"{call}:signal=KILL:when={k}")
                stats["syscall"] += 1
                stats["fired"] += run.code != 0
                what += f" ({call} #{k} of {rounds} rounds)"
            if run.acks:
                acked = max(acked, max(run.acks))
            previous = self.expect_intact(path, acked, run.highest(), previous, what)
        return stats

    def save_with_values(self, name, rounds, crash):
        """A save of `rounds` rounds; with `crash` its last writes are still in the log."""
        path = os.path.join(self.work, name, "save.db")
        os.makedirs(os.path.dirname(path))
        run = self.writer(path, rounds if not crash else 10 ** 9, kill_after=rounds if crash else None)
        return path, max(run.acks)

    @staticmethod
    def digest(path):
        h = hashlib.sha256()
        for suffix in ["", "-wal"]:
            if os.path.exists(path + suffix):
                with open(path + suffix, "rb") as f:
                    h.update(f.read())
        return h.hexdigest()

    def read_errors(self, ks):
        """A read error while the save opens: the game opens the save (retrying) or refuses to
        start with the file untouched; it never moves a valid save aside."""
        stats = {"opened": 0, "refused": 0}
        for crash in (False, True):
            base, acked = self.save_with_values(f"reads{int(crash)}", 30, crash)
            # What the save holds (a crashed writer may have saved a little past its last ack);
            # read from a copy, so the base keeps its log.
            probe = os.path.join(self.work, f"reads{int(crash)}-probe")
            shutil.copytree(os.path.dirname(base), probe)
            held = self.check(os.path.join(probe, "save.db"))[2]
            for k in ks:
                for persistent in (False, True):
                    case = os.path.join(self.work, f"read-{int(crash)}-{k}-{int(persistent)}")
                    shutil.copytree(os.path.dirname(base), case)
                    path = os.path.join(case, "save.db")
                    before = self.digest(path)
                    what = f"read error at pread64 #{k}{'+' if persistent else ''}{' (log)' if crash else ''}"
                    code, text, v = self.check(path, inject=f"pread64:error=EIO:when={k}{'+' if persistent else ''}")
                    if code == 2:
                        if "open failed " + UNREADABLE not in text:
                            raise Broken(f"{what}: refused for another reason: {text}")
                        if self.digest(path) != before:
                            raise Broken(f"{what}: the refused save was changed")
                        stats["refused"] += 1
                    elif v is None or any(v[key] not in (held[key], -1) for key in ("counter", "last", "note")):
                        raise Broken(f"{what}: opened with wrong values: {text}, the save holds {held}")
                    else:
                        stats["opened"] += 1
                    self.expect_intact(path, acked, held["counter"], acked, what)
        return stats

    def write_errors(self):
        """Writes that fail: the player is told once, the run goes on, and what was acknowledged
        before the failure is kept."""
        stats = {}
        for call, error, durable, words in [("pwrite64", "ENOSPC", False, "disk full"),
                                            ("pwrite64", "EIO", False, "disk error"),
                                            ("fdatasync", "EIO", True, "disk error")]:
            for k in (1, 7, 40):
                path, acked = self.save_with_values(f"writes-{call}-{error}-{k}", 10, False)
                run = self.writer(path, 30, inject=f"{call}:error={error}:when={k}+", durable=durable)
                what = f"{call} {error} from call #{k}"
                if run.code != 0:
                    raise Broken(f"{what}: the writer stopped (exit {run.code}): {run.err}")
                if run.pending:
                    if run.told != [f"progress cannot be saved: {words}"]:
                        raise Broken(f"{what}: the player was told {run.told}")
                    stats[words] = stats.get(words, 0) + 1
                acked = max(run.acks + [acked])
                self.expect_intact(path, acked, run.highest(), acked, what)
                # Space again: the next run goes on from the saved value.
                after = self.writer(path, 3)
                if not after.acks or min(after.acks) != self.check(path)[2]["counter"] - 2:
                    raise Broken(f"{what}: the next run did not continue from the save: {after.acks}")
        return stats

    def durable(self):
        """With --durable every commit reaches the disk (a flush per write); without, only
        checkpoints flush."""
        counts = []
        for durable in (False, True):
            path = os.path.join(self.work, f"durable{int(durable)}", "save.db")
            os.makedirs(os.path.dirname(path))
            trace = path + ".trace"
            self.writer(path, 20, durable=durable, trace_file=trace)
            with open(trace) as f:
                counts.append(sum(1 for line in f if " fdatasync(" in line or " fsync(" in line))
        if counts[1] < 60 or counts[0] >= 20:
            raise Broken(f"flushes for 60 writes: {counts[0]} normal, {counts[1]} durable")
        return {"normal": counts[0], "durable": counts[1]}

    def one_copy(self):
        """A second copy of the game on a held save stops with the message and exit 2."""
        path = os.path.join(self.work, "locked", "save.db")
        os.makedirs(os.path.dirname(path))
        first = subprocess.Popen([self.tool, "write", path, str(10 ** 9)], stdout=subprocess.PIPE, text=True)
        try:
            first.stdout.readline()   # the first round is saved: the save is held
            second = self.writer(path, 1)
            if second.told != ["open failed " + IN_USE]:
                raise Broken(f"a second writer on a held save: {second.told} {second.err}")
            sim = subprocess.run([self.drivetown, "sim", "--scene", "Sandbox", "--save", path],
                                 capture_output=True, text=True)
            if sim.returncode != 2 or "the save is in use by another copy of the game" not in sim.stderr:
                raise Broken(f"drivetown sim on a held save: exit {sim.returncode}: {sim.stderr}")
        finally:
            first.send_signal(signal.SIGKILL)
            first.wait()
        return {"refused": 2}

    def game_disk_full(self):
        """The game itself on a full disk: the sim's reads see the values, one warning."""
        path = os.path.join(self.work, "gamefull", "save.db")
        os.makedirs(os.path.dirname(path))
        subprocess.run([self.drivetown, "sim", "--scene", "Sandbox", "--save", path], check=True, capture_output=True)
        script = os.path.join(self.work, "gamefull", "full.json")
        with open(script, "w") as f:
            f.write('[{"store": "shopcurrency", "value": 5}, {"store": "shopcurrency", "value": 6},'
                    ' {"expect": "store:shopcurrency", "equals": 6},'
                    ' {"expect": "log:progress cannot be saved: disk full", "equals": 1}]')
        sim = subprocess.run(self.traced(path, "pwrite64", "pwrite64:error=ENOSPC:when=1+") + [self.drivetown, "sim", "--scene",
                              "Sandbox", "--save", path, "--script", script], capture_output=True, text=True)
        if sim.returncode != 0:
            raise Broken(f"drivetown sim on a full disk: exit {sim.returncode}: {sim.stderr}")
        return {"ok": 1}


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--tool", required=True)
    ap.add_argument("--drivetown", required=True)
    ap.add_argument("--kills", type=int, default=40)
    ap.add_argument("--seed", type=int, default=None)
    ap.add_argument("--keep", help="work in this folder and keep it")
    a = ap.parse_args()
    seed = a.seed if a.seed is not None else random.randrange(1 << 30)
    if not shutil.which("strace"):
        print("kill_harness: strace is missing (scripts/install-deps installs it)", file=sys.stderr)
        return 1
    work = a.keep or tempfile.mkdtemp(prefix="dt-kills-")
    os.makedirs(work, exist_ok=True)
    h = Harness(os.path.abspath(a.tool), os.path.abspath(a.drivetown), work, random.Random(seed))
    long_run = a.kills >= 200
    groups = [
        ("kills", lambda: h.kills(a.kills)),
        ("read errors", lambda: h.read_errors(range(1, 41) if long_run else [1, 5, 16, 30])),
        ("write errors", h.write_errors),
        ("durable", h.durable),
        ("one copy", h.one_copy),
        ("game on a full disk", h.game_disk_full),
    ]
    try:
        for name, group in groups:
            start = time.monotonic()
            stats = group()
            print(f"{name}: {stats} in {time.monotonic() - start:.1f} s", flush=True)
    except Broken as e:
        print(f"kill_harness (seed {seed}): {e}", file=sys.stderr)
        print(f"kill_harness: files kept in {work}", file=sys.stderr)
        return 1
    if not a.keep:
        shutil.rmtree(work)
    print(f"kill_harness: every promise held (seed {seed})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
