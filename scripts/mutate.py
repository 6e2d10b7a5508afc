#!/usr/bin/python3
"""Mutation testing of Kestrin's src/, run by scripts/mutate.sh.

Each mutant in the list (tests/mutation/mutants.txt) names a file, a text
that occurs exactly once in it and the text that replaces it. Workers each
keep a private copy of the tree and a build of it under the workspace; for
every mutant a worker writes the mutated file into its copy, rebuilds
incrementally, runs the suite with a time limit and puts the file back. The
working tree itself is only ever read, so an interrupted run leaves it as it
was; a copy left mutated is mended by the next run's sync.

A mutant is killed when the suite fails (or runs out of time) on it, and
survives when the suite passes. A mutant whose text is no longer found in
its file is stale: it tests nothing until the list is brought up to date.
"""
import argparse
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import threading
import time
from pathlib import Path

KINDS = ("comparison", "constant", "drop", "swap", "text", "guard", "reorder")
SUITES = ("native", "windows")

# How each suite is built and run in a worker's copy. The native suite is
# the ci preset's (warnings are not errors here: a mutant that only warns
# must still be tested), first without memcheck, which runs the same tests
# again far more slowly; a mutant that survives that fast run is then run
# under memcheck too, which alone sees a leak or a read of freed memory.
SUITE_SETUP = {
    "native": {
        "configure": ["cmake", "--preset", "ci", "-DKESTRIN_WERROR=OFF"],
        "build_dir": "build/ci",
        "exclude": r"^memcheck\.",
        "memcheck": r"^memcheck\.",
    },
    "windows": {
        "configure": ["cmake", "--preset", "windows", "-DKESTRIN_WERROR=OFF"],
        "build_dir": "build/windows",
        "exclude": r"^dll\.reproducible$",
        # The suite under Wine is slow on a busy machine: rather than a run
        # of the whole suite before the first mutant, each kill is checked
        # by running the tests that failed again without the mutant.
        "confirm_kills": True,
        # Each test program under Wine starts slowly: with one or two jobs
        # the whole suite takes several minutes.
        "suite_timeout": 1800,
        "test_timeout": 900,
    },
}

# Where the Windows suite can be built and run.
WINDOWS_TOOLS = ("i686-w64-mingw32-g++", "wine")

SKIP_TOP = {".git", "build"}


class ListError(Exception):
    pass


class Mutant:
    def __init__(self, ident, line):
        self.id = ident
        self.line = line
        self.file = None
        self.kind = None
        self.suite = "native"
        self.equivalent = None
        self.minus = []
        self.plus = []
        self.status = None  # killed, survived, stale, ambiguous, unbuildable, skipped, error
        self.detail = ""
        self.seconds = 0.0
        self.by_memcheck = False  # survived the fast run, killed under memcheck

    @property
    def original(self):
        return "\n".join(self.minus)

    @property
    def replacement(self):
        return "\n".join(self.plus)


def parse_list(path):
    """Reads the mutant list; see the head of the list for its form."""
    mutants = []
    current = None
    seen = set()
    for number, raw in enumerate(path.read_text(encoding="utf-8").split("\n"), 1):
        line = raw.rstrip("\r")
        if line.startswith("@@"):
            ident = line[2:].strip()
            if not re.fullmatch(r"[a-z0-9][a-z0-9.-]*", ident):
                raise ListError("%s:%d: a mutant's name is lower-case letters, digits, '.' and '-'" % (path, number))
            if ident in seen:
                raise ListError("%s:%d: mutant %s listed twice" % (path, number, ident))
            seen.add(ident)
            current = Mutant(ident, number)
            mutants.append(current)
            continue
        if line.startswith("#") or not line.strip():
            continue
        if current is None:
            raise ListError("%s:%d: text before the first '@@ name'" % (path, number))
        if line[0] in "-+":
            text = line[1:]
            if text.startswith(" "):
                text = text[1:]
            (current.minus if line[0] == "-" else current.plus).append(text)
            continue
        key, sep, value = line.partition(":")
        key, value = key.strip(), value.strip()
        if not sep or current.minus or current.plus:
            raise ListError("%s:%d: expected 'key: value' before the '-' and '+' lines" % (path, number))
        if key == "file":
            current.file = value
        elif key == "kind":
            if value not in KINDS:
                raise ListError("%s:%d: kind %r is not one of %s" % (path, number, value, ", ".join(KINDS)))
            current.kind = value
        elif key == "suite":
            if value not in SUITES:
                raise ListError("%s:%d: suite %r is not one of %s" % (path, number, value, ", ".join(SUITES)))
            current.suite = value
        elif key == "equivalent":
            if not value:
                raise ListError("%s:%d: an equivalent mutant says why" % (path, number))
            current.equivalent = value
        else:
            raise ListError("%s:%d: unknown key %r" % (path, number, key))
    for m in mutants:
        where = "%s:%d: mutant %s" % (path, m.line, m.id)
        if not m.file or not m.kind:
            raise ListError(where + " needs a file and a kind")
        if not m.minus:
            raise ListError(where + " has no '-' line")
        if m.original == m.replacement:
            raise ListError(where + " changes nothing")
    return mutants


def classify(mutants, root):
    """Marks the mutants whose text is not found exactly once."""
    for m in mutants:
        path = root / m.file
        if not path.is_file():
            m.status, m.detail = "stale", "file not found"
            continue
        count = path.read_bytes().count(m.original.encode("utf-8"))
        if count == 0:
            m.status, m.detail = "stale", "text not found"
        elif count > 1:
            m.status, m.detail = "ambiguous", "text found %d times" % count


def sync_tree(root, tree, workspace):
    """Makes tree hold exactly root's files (build/ and .git aside), writing
    only what differs, so that the copy's build stays incremental."""
    tree.mkdir(parents=True, exist_ok=True)
    wanted = set()
    for dirpath, dirnames, filenames in os.walk(root):
        here = Path(dirpath)
        rel = here.relative_to(root)
        if rel == Path("."):
            dirnames[:] = [d for d in dirnames if d not in SKIP_TOP]
        dirnames[:] = [d for d in dirnames if (here / d).resolve() != workspace]
        for d in dirnames:
            wanted.add(rel / d)
            (tree / rel / d).mkdir(exist_ok=True)
        for f in filenames:
            src = here / f
            dst = tree / rel / f
            wanted.add(rel / f)
            if src.is_symlink() or not src.is_file():
                continue
            data = src.read_bytes()
            if dst.is_symlink() or (dst.exists() and not dst.is_file()):
                remove_path(dst)
            if not dst.exists() or dst.read_bytes() != data:
                write_fresh(dst, data)
            shutil.copymode(src, dst)
    for dirpath, dirnames, filenames in os.walk(tree):
        here = Path(dirpath)
        rel = here.relative_to(tree)
        if rel == Path("."):
            dirnames[:] = [d for d in dirnames if d not in SKIP_TOP]
        for name in list(dirnames) + filenames:
            if rel / name not in wanted:
                remove_path(here / name)
                if name in dirnames:
                    dirnames.remove(name)


def remove_path(path):
    if path.is_dir() and not path.is_symlink():
        shutil.rmtree(path)
    else:
        path.unlink()


def write_fresh(path, data):
    """Writes data with a modification time later than the file had, so that
    the build sees the change even within one tick of the clock."""
    before = path.stat().st_mtime_ns if path.exists() else 0
    path.write_bytes(data)
    stamp = max(time.time_ns(), before + 1_000_000)
    os.utime(path, ns=(stamp, stamp))


class Stopped(Exception):
    pass


class Runner:
    """Runs commands in their own process groups, so that a time limit or an
    interrupt ends a command and everything it started."""

    def __init__(self):
        self.lock = threading.Lock()
        self.running = set()
        self.stopping = False

    def run(self, argv, cwd, log, timeout, env=None):
        with self.lock:
            if self.stopping:
                raise Stopped()
            proc = subprocess.Popen(argv, cwd=cwd, stdout=log, stderr=subprocess.STDOUT,
                                    stdin=subprocess.DEVNULL, start_new_session=True, env=env)
            self.running.add(proc)
        try:
            return proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.kill(proc)
            proc.wait()
            return None
        finally:
            with self.lock:
                self.running.discard(proc)
            if self.stopping:
                raise Stopped()

    def kill(self, proc):
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass

    def stop(self):
        with self.lock:
            self.stopping = True
            for proc in list(self.running):
                self.kill(proc)


def failed_tests(log_path):
    """The names ctest lists under "The following tests FAILED"."""
    names = []
    collecting = False
    for line in log_path.read_text(errors="replace").splitlines():
        if line.startswith("The following tests FAILED"):
            collecting = True
            continue
        if collecting:
            m = re.match(r"\s*\d+ - (\S+)", line)
            if not m:
                break
            names.append(m.group(1))
    return names


class Worker(threading.Thread):
    def __init__(self, index, options, mutants, report, runner):
        super().__init__(daemon=True)
        self.index = index
        self.options = options
        self.mutants = mutants
        self.report = report
        self.runner = runner
        self.home = options.workspace / ("worker%d" % index)
        self.tree = self.home / "tree"
        self.logs = self.home / "logs"
        self.ready = {}
        self.failure = None

    def log(self, name):
        self.logs.mkdir(parents=True, exist_ok=True)
        return self.logs / name

    def step(self, argv, log_path, timeout, cwd=None, env=None):
        with open(log_path, "ab") as log:
            log.write(("\n$ %s\n" % " ".join(argv)).encode())
            log.flush()
            return self.runner.run(argv, cwd or self.tree, log, timeout, env)

    def test_env(self):
        """The suite's temporary folders in memory where the machine has
        one: the other workers' builds keep the disk busy, and a settings
        rewrite that waits on the disk past the 100 ms that a client waits
        for another's lock would make the two-client tests race, which is
        a fault of the machine and not of a mutant."""
        shm = Path("/dev/shm")
        if not (shm.is_dir() and os.access(shm, os.W_OK)):
            env = dict(os.environ)
            env["KESTRIN_WINEPREFIX"] = str(self.wine_prefix())
            return env
        folder = shm / ("kestrin-mutate-%d-%d" % (os.getpid(), self.index))
        folder.mkdir(exist_ok=True)
        env = dict(os.environ)
        env["TMPDIR"] = str(folder)
        env["KESTRIN_WINEPREFIX"] = str(self.wine_prefix())
        return env

    def wine_prefix(self):
        """The worker's Wine prefix, made by the first Windows test run and
        kept for the worker's later ones: making one takes Wine a minute on
        a busy machine. In memory where the machine has it, as the tests'
        folders are, and removed when the worker ends."""
        shm = Path("/dev/shm")
        if shm.is_dir() and os.access(shm, os.W_OK):
            return shm / ("kestrin-mutate-wine-%d-%d" % (os.getpid(), self.index))
        return self.home / "wine"

    def drop_wine_prefix(self):
        prefix = self.wine_prefix()
        if not str(prefix).startswith("/dev/shm/") or not prefix.exists():
            return
        env = dict(os.environ)
        env["WINEPREFIX"] = str(prefix)
        if shutil.which("wineserver"):
            subprocess.run(["wineserver", "-k"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shutil.rmtree(prefix, ignore_errors=True)
        Path(str(prefix) + ".lock").unlink(missing_ok=True)

    def build(self, suite, log_path):
        setup = SUITE_SETUP[suite]
        if not (self.tree / setup["build_dir"] / "build.ninja").exists():
            if self.step(setup["configure"], log_path, self.options.build_timeout) != 0:
                return False
        argv = ["cmake", "--build", setup["build_dir"], "-j", str(self.options.build_jobs)]
        return self.step(argv, log_path, self.options.build_timeout) == 0

    def test(self, suite, log_path):
        setup = SUITE_SETUP[suite]
        argv = ["ctest", "--test-dir", setup["build_dir"], "-E", setup["exclude"], "-j", str(self.options.build_jobs),
                "--timeout", str(self.test_timeout(suite)), "--no-tests=error", "--stop-on-failure"]
        env = self.test_env()
        try:
            return self.step(argv, log_path, self.suite_timeout(suite), env=env)
        finally:
            if env.get("TMPDIR", "").startswith("/dev/shm/kestrin-mutate-"):
                shutil.rmtree(env["TMPDIR"], ignore_errors=True)

    def suite_timeout(self, suite):
        return max(self.options.suite_timeout, SUITE_SETUP[suite].get("suite_timeout", 0))

    def test_timeout(self, suite):
        return max(self.options.test_timeout, SUITE_SETUP[suite].get("test_timeout", 0))

    def memcheck(self, suite, log_path):
        """Runs the memcheck tests alone: False when they pass (or there
        are none: a build without valgrind has no such tests), else what
        killed the mutant."""
        setup = SUITE_SETUP[suite]
        if "memcheck" not in setup or not self.options.memcheck:
            return False
        argv = ["ctest", "--test-dir", setup["build_dir"], "-R", setup["memcheck"], "-j",
                str(self.options.build_jobs), "--no-tests=ignore"]
        env = self.test_env()
        try:
            code = self.step(argv, log_path, self.options.memcheck_timeout, env=env)
        finally:
            if env.get("TMPDIR", "").startswith("/dev/shm/kestrin-mutate-"):
                shutil.rmtree(env["TMPDIR"], ignore_errors=True)
        if code is None:
            return "memcheck out of time"
        if code != 0:
            return "memcheck: " + (", ".join(failed_tests(log_path)) or "failed")
        return False

    def prepare(self, suite):
        """Builds the unmutated copy and runs its suite once: a suite that
        fails by itself would kill every mutant. (A suite that confirms
        its kills instead is only built here.)"""
        if suite in self.ready:
            return self.ready[suite]
        log_path = self.log("baseline-%s.log" % suite)
        log_path.write_bytes(b"")
        ok = self.build(suite, log_path)
        if not ok:
            self.failure = "the unmutated %s build failed (see %s)" % (suite, log_path)
        elif not SUITE_SETUP[suite].get("confirm_kills") and self.test(suite, log_path) != 0:
            ok = False
            self.failure = "the %s suite fails without any mutant (see %s)" % (suite, log_path)
        self.ready[suite] = ok
        return ok

    def fails_unmutated(self, suite, names, log_path):
        """After a kill, with the copy put back: True when the tests that
        failed (the whole suite where none could be named) fail without
        the mutant too, so that the kill says nothing of the mutant."""
        if not self.build(suite, log_path):
            return True
        setup = SUITE_SETUP[suite]
        argv = ["ctest", "--test-dir", setup["build_dir"], "-j", str(self.options.build_jobs),
                "--timeout", str(self.test_timeout(suite)), "--no-tests=error"]
        if names:
            argv += ["-R", "^(%s)$" % "|".join(re.escape(n) for n in names)]
        else:
            argv += ["-E", setup["exclude"]]
        env = self.test_env()
        try:
            return self.step(argv, log_path, self.suite_timeout(suite), env=env) != 0
        finally:
            if env.get("TMPDIR", "").startswith("/dev/shm/kestrin-mutate-"):
                shutil.rmtree(env["TMPDIR"], ignore_errors=True)

    def run(self):
        try:
            sync_tree(self.options.root, self.tree, self.options.workspace)
            for m in self.mutants:
                if not self.prepare(m.suite):
                    self.report.abort(self.failure)
                    return
                self.try_mutant(m)
                self.report.done(m)
                if m.status == "error":
                    self.report.abort(self.failure)
                    return
        except Stopped:
            pass
        except Exception as e:  # reported, and the run ends
            self.report.abort("worker %d: %s: %s" % (self.index, type(e).__name__, e))
        finally:
            self.drop_wine_prefix()

    def try_mutant(self, m):
        path = self.tree / m.file
        pristine = path.read_bytes()
        mutated = pristine.replace(m.original.encode("utf-8"), m.replacement.encode("utf-8"), 1)
        log_path = self.log(m.id + ".log")
        log_path.write_bytes(b"")
        started = time.monotonic()
        write_fresh(path, mutated)
        try:
            if not self.build(m.suite, log_path):
                m.status, m.detail = "unbuildable", "see " + str(log_path)
                return
            code = self.test(m.suite, log_path)
            names = []
            if code is None:
                m.status, m.detail = "killed", "suite out of time"
            elif code != 0:
                names = failed_tests(log_path)
                shown = ", ".join(names[:3]) + (", ..." if len(names) > 3 else "")
                m.status, m.detail = "killed", (shown or "suite failed")
            else:
                m.status, m.detail = "survived", ""
                caught = self.memcheck(m.suite, log_path)
                if caught:
                    m.status, m.detail, m.by_memcheck = "killed", caught, True
        finally:
            write_fresh(path, pristine)
            m.seconds = time.monotonic() - started
        try:
            if m.status == "killed" and SUITE_SETUP[m.suite].get("confirm_kills"):
                if self.fails_unmutated(m.suite, names, log_path):
                    self.failure = "the %s suite fails (or runs out of time) without the mutant %s too (see %s)" % (
                        m.suite, m.id, log_path)
                    m.status, m.detail = "error", "fails unmutated"
        finally:
            m.seconds = time.monotonic() - started


class Report:
    def __init__(self, total, stream):
        self.lock = threading.Lock()
        self.total = total
        self.count = 0
        self.stream = stream
        self.aborted = None
        self.started = time.monotonic()
        self.last_line = self.started

    def heartbeat(self, every):
        """A line when nothing was printed for a while: the unmutated builds
        and their suites come before the first mutant's outcome."""
        with self.lock:
            now = time.monotonic()
            if now - self.last_line < every:
                return
            self.last_line = now
            what = "building and testing the unmutated copies" if self.count == 0 else "running"
            print("mutate: %d of %d mutants done, %.0fs (%s)" % (self.count, self.total, now - self.started, what),
                  file=self.stream, flush=True)

    def done(self, m):
        with self.lock:
            self.count += 1
            width = len(str(self.total))
            label = {"killed": "killed", "survived": "SURVIVED", "unbuildable": "UNBUILDABLE"}.get(m.status, m.status)
            if m.equivalent:
                label = {"killed": "KILLED", "survived": "equivalent"}.get(m.status, label)
            line = "[%*d/%d] %-11s %s (%s, %s) %.1fs" % (width, self.count, self.total, label, m.id, m.file, m.kind,
                                                       m.seconds)
            if m.detail:
                line += ": " + m.detail
            print(line, file=self.stream, flush=True)
            self.last_line = time.monotonic()
            if m.status == "survived" and not m.equivalent:
                print(show_change(m, "      "), file=self.stream, flush=True)

    def abort(self, why):
        with self.lock:
            if not self.aborted:
                self.aborted = why


def show_change(m, indent):
    lines = [indent + "- " + t for t in m.minus] + [indent + "+ " + t for t in m.plus]
    if not m.plus:
        lines.append(indent + "+ (nothing)")
    return "\n".join(lines)


def split_work(mutants, jobs):
    """Contiguous runs of the list sorted by file: a worker then mostly
    rebuilds one object file per mutant. Each suite is shared out on its
    own, so that the slow Windows mutants do not all fall to one worker."""
    jobs = max(1, min(jobs, len(mutants)))
    chunks = [[] for _ in range(jobs)]
    for suite in SUITES:
        ordered = sorted((m for m in mutants if m.suite == suite), key=lambda m: (m.file, m.line))
        start = 0
        for i in range(jobs):
            end = start + (len(ordered) - start) // (jobs - i)
            chunks[i].extend(ordered[start:end])
            start = end
    return [c for c in chunks if c]


def main():
    parser = argparse.ArgumentParser(prog="scripts/mutate.sh",
                                     description="Plants the listed faults in src/ one at a time and runs the suite.")
    parser.add_argument("--root", type=Path, required=True, help=argparse.SUPPRESS)
    parser.add_argument("--list-file", type=Path, help="the mutant list (default tests/mutation/mutants.txt)")
    parser.add_argument("--workspace", type=Path, help="where the workers keep their copies (default build/mutation)")
    parser.add_argument("--sample", type=int, metavar="N",
                        help="run N mutants picked at random, --sample-windows of them among those that only the "
                             "Windows build compiles (tested under Wine) where its cross-compiler and Wine are here")
    parser.add_argument("--sample-windows", type=int, default=1, metavar="K",
                        help="how many of the sample are Windows-only mutants (default 1)")
    parser.add_argument("--seed", type=int, help="the seed of --sample (printed by every sampled run)")
    parser.add_argument("--only", nargs="+", metavar="ID", default=[], help="run only these mutants")
    parser.add_argument("--file", metavar="TEXT", help="run only the mutants of files whose name holds TEXT")
    parser.add_argument("--windows", action="store_true",
                        help="also run the mutants that only the Windows build compiles (MinGW-w64, tests under Wine)")
    parser.add_argument("--equivalent", action="store_true",
                        help="also run the mutants marked equivalent, to see that they still survive")
    parser.add_argument("--list", action="store_true", help="print the mutants and what is stale, run nothing")
    parser.add_argument("--jobs", type=int, help="workers, each with its own copy (default: 4, 2 with --sample)")
    parser.add_argument("--cpus", type=int, default=min(8, os.cpu_count() or 1),
                        help="compile and test jobs shared by all workers (default %(default)s)")
    parser.add_argument("--test-timeout", type=int, default=120, help="seconds one test may take (default 120; under Wine at least 900)")
    parser.add_argument("--suite-timeout", type=int, default=300, help="seconds the suite may take (default 300; the Windows suite under Wine at least 1800)")
    parser.add_argument("--memcheck-timeout", type=int, default=1800,
                        help="seconds the memcheck run of a mutant that survived the suite may take (default 1800)")
    parser.add_argument("--no-memcheck", dest="memcheck", action="store_false",
                        help="do not run memcheck for mutants that survive the suite (a leak then survives)")
    parser.add_argument("--build-timeout", type=int, default=900, help="seconds one build may take (default 900)")
    parser.add_argument("--min-score", type=float,
                        help="lowest passing score in percent (default 95; 100 with --sample)")
    options = parser.parse_args()

    root = options.root.resolve()
    options.root = root
    list_file = options.list_file or root / "tests" / "mutation" / "mutants.txt"
    options.workspace = (options.workspace or root / "build" / "mutation").resolve()
    try:
        mutants = parse_list(list_file)
    except (ListError, OSError) as e:
        print("mutate: %s" % e, file=sys.stderr)
        return 2
    classify(mutants, root)
    by_id = {m.id: m for m in mutants}
    unknown = [i for i in options.only if i not in by_id]
    if unknown:
        print("mutate: no mutant named %s" % ", ".join(unknown), file=sys.stderr)
        return 2

    if options.list:
        for m in mutants:
            flags = [m.kind, m.suite] + (["equivalent"] if m.equivalent else []) + ([m.status] if m.status else [])
            print("%-40s %-42s %s" % (m.id, m.file, ", ".join(flags)))
        return 0

    chosen = [m for m in mutants if not options.only or m.id in options.only]
    if options.file:
        chosen = [m for m in chosen if options.file in m.file]
    sampled = options.sample is not None
    # A sample takes Windows-only mutants too, so that what only the DLL
    # promises is checked on every run; not where it cannot be built.
    windows_here = (root / "cmake" / "i686-w64-mingw32.cmake").is_file()
    if sampled and windows_here and options.sample_windows > 0:
        missing = [t for t in WINDOWS_TOOLS if not shutil.which(t)]
        if missing:
            print("mutate: the sample takes Windows-only mutants, but %s is not installed (bash scripts/setup.sh)"
                  % " and ".join(missing), file=sys.stderr)
            return 2
    windows_in_sample = sampled and windows_here and options.sample_windows > 0
    for m in chosen:
        if m.status:
            continue
        if m.equivalent and not options.equivalent and not options.only:
            m.status = "skipped"
        elif m.suite == "windows" and not options.windows and not options.only and not windows_in_sample:
            m.status = "skipped"
    runnable = [m for m in chosen if not m.status]
    if sampled:
        seed = options.seed if options.seed is not None else random.SystemRandom().randrange(1 << 30)
        pool = [m for m in runnable if not m.equivalent]
        rng = random.Random(seed)
        windows_pool = [m for m in pool if m.suite == "windows"]
        native_pool = [m for m in pool if m.suite != "windows"]
        if options.windows:
            runnable = rng.sample(pool, min(options.sample, len(pool)))
            windows_count = len([m for m in runnable if m.suite == "windows"])
            if windows_in_sample and windows_pool and windows_count < min(options.sample_windows, options.sample):
                extra = [m for m in windows_pool if m not in runnable]
                runnable += rng.sample(extra, min(len(extra), options.sample_windows - windows_count))
        else:
            windows_count = min(options.sample_windows, len(windows_pool), options.sample) if windows_in_sample else 0
            runnable = rng.sample(windows_pool, windows_count) + \
                rng.sample(native_pool, min(options.sample - windows_count, len(native_pool)))
        shown_windows = len([m for m in runnable if m.suite == "windows"])
        print("mutate: a sample of %d of %d mutants (%d of them Windows-only, under Wine), seed %d "
              "(--sample %d --seed %d repeats it)"
              % (len(runnable), len(pool), shown_windows, seed, options.sample, seed), flush=True)
    jobs = options.jobs or (2 if sampled else 4)
    chunks = split_work(runnable, jobs)
    options.build_jobs = max(1, options.cpus // max(1, len(chunks)))
    print("mutate: %d mutants, %d workers in %s" % (len(runnable), len(chunks), options.workspace), flush=True)

    report = Report(len(runnable), sys.stdout)
    runner = Runner()
    workers = [Worker(i, options, chunk, report, runner) for i, chunk in enumerate(chunks)]

    def on_term(signum, frame):
        raise KeyboardInterrupt()

    signal.signal(signal.SIGTERM, on_term)
    signal.signal(signal.SIGHUP, on_term)
    started = time.monotonic()
    try:
        for w in workers:
            w.start()
        while any(w.is_alive() for w in workers):
            for w in workers:
                w.join(timeout=0.2)
            report.heartbeat(15)
            if report.aborted:
                runner.stop()
    except KeyboardInterrupt:
        runner.stop()
        for w in workers:
            w.join(timeout=30)
        print("\nmutate: interrupted; the working tree was not touched", file=sys.stderr)
        return 130
    if report.aborted:
        print("mutate: stopped: %s" % report.aborted, file=sys.stderr)
        return 2
    return summarise(mutants if not sampled else runnable, chosen, sampled, options, time.monotonic() - started)


def summarise(ran_set, chosen, sampled, options, seconds):
    ran = [m for m in ran_set if m.status in ("killed", "survived")]
    survivors = [m for m in ran if m.status == "survived" and not m.equivalent]
    stale = [m for m in chosen if m.status == "stale"]
    broken = [m for m in chosen if m.status in ("ambiguous", "unbuildable")]
    equivalent = [m for m in chosen if m.equivalent]
    skipped_windows = [m for m in chosen if m.status == "skipped" and m.suite == "windows" and not m.equivalent]

    print()
    if survivors:
        print("Survivors (%d): the suite passed with these faults planted" % len(survivors))
        for m in survivors:
            print("  %s (%s, %s)" % (m.id, m.file, m.kind))
            print(show_change(m, "    "))
    for title, group in (("Stale: the text is no longer in the file; bring the list up to date", stale),
                         ("Not usable: fix these entries of the list", broken)):
        if group:
            print("%s (%d)" % (title, len(group)))
            for m in group:
                print("  %s (%s): %s" % (m.id, m.file, m.status + (", " + m.detail if m.detail else "")))
    if equivalent and not sampled:
        print("Equivalent mutants (%d), not counted:" % len(equivalent))
        for m in equivalent:
            ran_note = ""
            if m.status == "killed":
                ran_note = " [run: KILLED, so not equivalent after all]"
            elif m.status == "survived":
                ran_note = " [run: survived]"
            print("  %s (%s): %s%s" % (m.id, m.file, m.equivalent, ran_note))
    if skipped_windows:
        print("Not run (%d): mutants that only the Windows build compiles; add --windows" % len(skipped_windows))

    counted = [m for m in ran if not m.equivalent]
    kills = len([m for m in counted if m.status == "killed"])
    score = 100.0 * kills / len(counted) if counted else 100.0
    kinds = sorted({m.kind for m in counted})
    what = "sample" if sampled else "run"
    print("Kinds run: %s" % (", ".join(kinds) or "none"))
    by_memcheck = len([m for m in counted if m.status == "killed" and m.by_memcheck])
    print("Score: %d of %d non-equivalent mutants killed (%.1f%%, %d of them only by memcheck) in %.0fs; "
          "%s survived; %d stale"
          % (kills, len(counted), score, by_memcheck, seconds, len([m for m in counted if m.status == "survived"]),
             len(stale)))
    minimum = options.min_score if options.min_score is not None else (100.0 if sampled else 95.0)
    status = 0
    if score < minimum:
        print("mutate: the %s scores below %.0f%%" % (what, minimum))
        status = 1
    if broken:
        status = 1
    if stale and not sampled:
        status = 1
    elif stale:
        print("mutate: warning: %d stale mutants" % len(stale))
    return status


if __name__ == "__main__":
    sys.exit(main())
