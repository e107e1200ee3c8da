"""What the kernel counts for a running process, for the tests and benchmarks."""

import os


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
