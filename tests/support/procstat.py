"""What the kernel counts for a running process, for the tests and benchmarks."""

import os
import shutil
import subprocess


def cpuseconds(pid):
    """User and system CPU time so far."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def status(pid, field):
    """A number from /proc/PID/status: VmHWM in kB, voluntary_ctxt_switches..."""
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return 0


def threads(pid):
    """Each of the process's threads, and each of its children, as its name,
    state and the kernel call it waits in: for a failure to say what a
    process that did not end was doing."""
    def one(task):
        try:
            with open(f"{task}/comm") as f:
                name = f.read().strip()
            with open(f"{task}/stat") as f:
                state = f.read().rsplit(")", 1)[1].split()[0]
            with open(f"{task}/wchan") as f:
                wchan = f.read().strip()
            return f"{name} {state} {wchan or '-'}"
        except OSError as e:
            return f"{task}: {e.strerror}"
    seen = []
    try:
        tids = sorted(os.listdir(f"/proc/{pid}/task"), key=int)
    except OSError as e:
        return [f"/proc/{pid}: {e.strerror}"]
    for tid in tids:
        seen.append(one(f"/proc/{pid}/task/{tid}"))
        try:
            with open(f"/proc/{pid}/task/{tid}/children") as f:
                seen += [f"child {child}: " + one(f"/proc/{child}") for child in f.read().split()]
        except OSError:
            pass
    return seen


def stacks(pid):
    """Each thread's calls as gdb finds them, for a failure to say where a
    process that did not end was held."""
    if not shutil.which("gdb"):
        return "(no gdb to look)"
    try:
        done = subprocess.run(["gdb", "-nx", "-batch", "-p", str(pid), "-ex", "thread apply all bt 16"],
                              capture_output=True, text=True, timeout=20)
    except subprocess.TimeoutExpired:
        return "(gdb took over 20 s)"
    return "\n".join(line for line in (done.stdout + done.stderr).splitlines()
                     if line.startswith(("#", "Thread", "ptrace", "warning: process")))
