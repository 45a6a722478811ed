"""Ctrl+C during a long read or conversion: SIGINT sent to a process that is inside
tc.read (or tc.convert) of a large file ends it with KeyboardInterrupt, long before
the file could have been read to its end."""
import os
import signal
import subprocess
import sys
import textwrap
import time

import pytest

ATOMS = 4_000_000  # about 140 MB: a read of several tenths of a second even when fast

CHILD = textwrap.dedent("""
    import sys, time
    import torixcraft as tc
    path, call = sys.argv[1], sys.argv[2]
    try:
        print("reading", flush=True)
        if call == "read":
            s = tc.read(path)
        else:
            tc.convert(path, path + ".pdb", to="pdb")
        print("finished", flush=True)
    except KeyboardInterrupt:
        print("interrupted", flush=True)
""")


@pytest.fixture(scope="module")
def large_input(tmp_path_factory):
    path = tmp_path_factory.mktemp("large") / "large.in"
    line = b"   1.250    -2.500      3.750  Si\r\n"
    with open(path, "wb") as out:
        out.write(b"%d\r\n" % ATOMS)
        for _ in range(ATOMS // 100_000):
            out.write(line * 100_000)
        out.write(b"  10.000  10.000\r\n")
    return path


@pytest.mark.parametrize("call", ["read", "convert"])
def test_sigint_stops_a_long_call(call, large_input):
    child = subprocess.Popen([sys.executable, "-c", CHILD, str(large_input), call],
                             stdout=subprocess.PIPE, text=True)
    try:
        assert child.stdout.readline() == "reading\n"
        time.sleep(0.1)  # well inside the call, which takes several times as long
        os.kill(child.pid, signal.SIGINT)
        rest = child.stdout.read()
        child.wait(timeout=60)
    finally:
        child.kill()
    assert rest == "interrupted\n"
    if call == "convert":  # it stopped part of the way: the output holds some of the atoms
        written = os.path.getsize(str(large_input) + ".pdb")
        assert 0 < written < 0.9 * ATOMS * 66
