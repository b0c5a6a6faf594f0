"""Programs the harness runs: one-shot tools, process groups, the process table."""

import os
import shutil
import signal
import stat
import subprocess


def stop_group(proc, timeout):
    """Ends a process started in a session of its own, with everything it started: asked first,
    killed when it has not gone after `timeout` seconds."""
    if proc.poll() is not None:
        return
    try:
        os.killpg(proc.pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    try:
        proc.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        proc.wait()


def run(*args, check=False, timeout=20, env=None):
    """Runs a tool and returns its stdout as text ('' when it failed)."""
    try:
        p = subprocess.run(list(args), capture_output=True, timeout=timeout, env=env)
    except (OSError, subprocess.TimeoutExpired):
        if check:
            raise
        return ""
    if check and p.returncode != 0:
        raise RuntimeError("%s failed: %s" % (args[0], p.stderr.decode(errors="replace")))
    return p.stdout.decode("utf-8", errors="replace")


def chromium():
    """Path of the chromium the benches compare against, or None."""
    for name in ("chromium", "chromium-browser"):
        path = shutil.which(name)
        if path:
            return path
    return None


def processes():
    """{pid: (parent pid, state, program path)} of every process /proc lists now."""
    out = {}
    for d in os.listdir("/proc"):
        if not d.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % d) as f:
                stat = f.read()
            with open("/proc/%s/cmdline" % d, "rb") as f:
                program = f.read().split(b"\0")[0].decode(errors="replace")
        except OSError:
            continue
        fields = stat[stat.rfind(")") + 2:].split()
        out[int(d)] = (int(fields[1]), fields[0], program)
    return out


def process_tree(root):
    """The process and all its descendants, root first."""
    children = {}
    for pid, (ppid, _, _) in processes().items():
        children.setdefault(ppid, []).append(pid)
    out, todo = [], [root]
    while todo:
        pid = todo.pop()
        out.append(pid)
        todo.extend(children.get(pid, []))
    return out


def write_exec(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR | stat.S_IXGRP | stat.S_IXOTH)


def read_lines(path):
    try:
        return [l.rstrip("\n") for l in open(path, encoding="utf-8", errors="replace")]
    except OSError:
        return []
