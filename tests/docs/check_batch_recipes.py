#!/usr/bin/env python3
"""Runs the recipes of docs/batch.md that are marked "<!-- test: NAME -->".

On a scratch set of inputs (every example kind, spread over folders, all named *.out,
plus one that stops at a bad line), with the converter under test first in PATH:

  local  the input list and its clash check, GNU parallel on this machine
         (HOSTS=":") with a shared file system, the job log's status, and the Slurm
         script run once per task with the variables Slurm sets
  ssh    GNU parallel over SSH to localhost (HOSTS=localhost), both with a shared
         file system and with copying; the test starts a private sshd of its own on a
         free port, with a key and a login home in the scratch folder

Every output must be the bytes of converting its input alone; every status 4.
Exits 77 (skipped) when a program it needs is not installed, or, for ssh, when it
cannot start an sshd (it must run as root).
"""
import argparse
import filecmp
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

SKIPPED = 77
INPUTS = {  # scratch path: example whose bytes it holds
    "runs/a/silica.out": "silica.pdb",
    "runs/a/quartz.out": "quartz.alc",
    "runs/b/rocksalt.out": "rocksalt.crs",
    "runs/b/model.out": "model.in",
    "runs/c/run.out": "run.out",
    "runs/c/bad.out": None,  # stops at a bad line
}
BAD = ("COMPND    BAD\r\n"
       "ATOM      1 C    MOL     1       1.000   2.000   3.000\r\n"
       "ATOM      2 C    MOL     1       x\r\n")


class Failure(Exception):
    pass


def recipes(markdown):
    text = open(markdown, encoding="utf-8").read()
    found = dict(re.findall(r"<!-- test: ([\w-]+) -->\n```sh\n(.*?)```", text, re.S))
    wanted = {"list", "parallel-shared", "status", "parallel-copy", "slurm"}
    if set(found) != wanted:
        raise Failure("marked recipes %s, expected %s" % (sorted(found), sorted(wanted)))
    return found


def bash(script, cwd, env, check_status=None):
    result = subprocess.run(["bash", "-c", script], cwd=cwd, env=env, capture_output=True,
                            text=True)
    if check_status is not None and result.returncode != check_status:
        raise Failure("exit %d, expected %d:\n%s\n%s%s"
                      % (result.returncode, check_status, script, result.stdout, result.stderr))
    return result


def make_inputs(scratch, examples):
    for path, example in INPUTS.items():
        full = os.path.join(scratch, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        if example is None:
            open(full, "w", newline="").write(BAD)
        else:
            shutil.copyfile(os.path.join(examples, example), full)
    open(os.path.join(scratch, "runs/c/notes.txt"), "w").write("not an input\n")


def check_outputs(scratch, convert, what):
    """pdb/NAME.pdb of every input is the bytes of converting the input alone."""
    reference = os.path.join(scratch, "reference")
    os.makedirs(reference, exist_ok=True)
    for path in INPUTS:
        name = os.path.splitext(os.path.basename(path))[0] + ".pdb"
        alone = os.path.join(reference, name)
        subprocess.run([convert, "-q", "-d", ".", "-t", "pdb", os.path.join(scratch, path), alone],
                       capture_output=True)
        got = os.path.join(scratch, "pdb", name)
        if not os.path.isfile(got) or not filecmp.cmp(alone, got, shallow=False):
            raise Failure("%s: pdb/%s is not the bytes of converting %s alone" % (what, name, path))
    extra = set(os.listdir(os.path.join(scratch, "pdb"))) - {
        os.path.splitext(os.path.basename(p))[0] + ".pdb" for p in INPUTS}
    if extra:
        raise Failure("%s: unexpected outputs %s" % (what, sorted(extra)))


class Sshd:
    """A private sshd on 127.0.0.1 that logs root in by a key, with HOME set to `home`."""

    def __init__(self, folder, home):
        self.folder = folder
        self.key = os.path.join(folder, "id")
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", 0))
            self.port = probe.getsockname()[1]
        for name in ("host_key", "id"):
            subprocess.run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f",
                            os.path.join(folder, name)], check=True)
        public = open(self.key + ".pub").read().strip()
        open(os.path.join(folder, "authorized_keys"), "w").write(
            'environment="HOME=%s" %s\n' % (home, public))
        config = os.path.join(folder, "sshd_config")
        open(config, "w").write("\n".join([
            "Port %d" % self.port, "ListenAddress 127.0.0.1",
            "HostKey " + os.path.join(folder, "host_key"),
            "AuthorizedKeysFile " + os.path.join(folder, "authorized_keys"),
            "PidFile " + os.path.join(folder, "sshd.pid"),
            "PermitUserEnvironment yes", "StrictModes no", "UsePAM no",
            "PasswordAuthentication no", "KbdInteractiveAuthentication no",
            "PermitRootLogin prohibit-password", "LogLevel ERROR", ""]))
        os.makedirs("/run/sshd", mode=0o755, exist_ok=True)  # sshd's privilege separation
        self.process = subprocess.Popen(["/usr/sbin/sshd", "-D", "-e", "-f", config],
                                        stderr=subprocess.PIPE, text=True)
        self.ssh = ("ssh -p %d -i %s -o StrictHostKeyChecking=no -o UserKnownHostsFile=/dev/null"
                    " -o LogLevel=ERROR -o BatchMode=yes" % (self.port, self.key))
        for _ in range(100):
            if subprocess.run(self.ssh.split() + ["localhost", "true"],
                              capture_output=True).returncode == 0:
                return
            if self.process.poll() is not None:
                break
            time.sleep(0.1)
        self.stop()
        raise OSError("sshd did not start: " + (self.process.stderr.read() or ""))

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            self.process.wait(timeout=10)


def run_local(blocks, scratch, env, convert):
    env["HOSTS"] = ":"
    listed = bash(blocks["list"], scratch, env, 0)
    files = open(os.path.join(scratch, "files.txt")).read().split()
    if files != sorted(INPUTS):
        raise Failure("files.txt holds %s" % files)
    if listed.stdout.strip():
        raise Failure("the clash check found clashes: %r" % listed.stdout)

    bash(blocks["parallel-shared"], scratch, env)
    check_outputs(scratch, convert, "parallel, shared")
    status = bash(blocks["status"], scratch, env)
    if status.stdout != "status 4\n":
        raise Failure("the job log's status: %r" % status.stdout)

    shutil.rmtree(os.path.join(scratch, "pdb"))
    open(os.path.join(scratch, "convert.sbatch"), "w").write(blocks["slurm"])
    for tasks in (3, 10):
        statuses = []
        for task in range(tasks):
            slurm = dict(env, SLURM_ARRAY_TASK_COUNT=str(tasks), SLURM_ARRAY_TASK_ID=str(task),
                         SLURM_CPUS_PER_TASK="2")
            statuses.append(bash("bash convert.sbatch", scratch, slurm).returncode)
        # Task k takes lines k+1, k+1+n, ...: the one with bad.out exits 4.
        bad = sorted(INPUTS).index("runs/c/bad.out") % tasks
        if statuses != [4 if task == bad else 0 for task in range(tasks)]:
            raise Failure("Slurm tasks of %d exited %s" % (tasks, statuses))
        check_outputs(scratch, convert, "Slurm, %d tasks" % tasks)
    unset = bash("bash convert.sbatch", scratch, env)
    if unset.returncode == 0 or "run me with sbatch" not in unset.stderr:
        raise Failure("the Slurm script ran outside Slurm: %r" % unset.stderr)

    # The clash check names a file name that two folders share.
    shutil.copyfile(os.path.join(scratch, "runs/a/silica.out"),
                    os.path.join(scratch, "runs/b/silica.out"))
    clash = bash(blocks["list"], scratch, env, 0)
    if clash.stdout != "silica\n":
        raise Failure("the clash check printed %r" % clash.stdout)


def run_ssh(blocks, scratch, env, convert):
    remote_home = os.path.join(scratch, "remote-home")
    os.makedirs(remote_home)
    keys = os.path.join(scratch, "keys")
    os.makedirs(keys)
    try:
        sshd = Sshd(keys, remote_home)
    except OSError as error:
        print("skipped: %s" % error)
        return SKIPPED
    try:
        env["HOSTS"] = "localhost"
        env["PARALLEL_SSH"] = sshd.ssh
        bash(blocks["list"], scratch, env, 0)
        for name, log in (("parallel-shared", "convert.log"), ("parallel-copy", "copy.log")):
            shutil.rmtree(os.path.join(scratch, "pdb"), ignore_errors=True)
            ran = bash(blocks[name], scratch, env)
            check_outputs(scratch, convert, name + " over ssh")
            status = bash(blocks["status"].replace("convert.log", log), scratch, env)
            if status.stdout != "status 4\n":
                raise Failure("%s: the job log's status %r\n%s" % (name, status.stdout, ran.stderr))
            hosts = {line.split("\t")[1] for line in open(os.path.join(scratch, log))
                     .read().splitlines()[1:]}
            if hosts != {"localhost"}:
                raise Failure("%s ran on %s" % (name, hosts))
        for path in INPUTS:
            if not os.path.isfile(os.path.join(scratch, path)):
                raise Failure("--cleanup removed the input %s" % path)
        left = os.path.join(remote_home, ".parallel", "tmp")
        leftovers = [os.path.join(root, name) for root, _, names in os.walk(left)
                     for name in names if "/sshlogin" not in root]
        if leftovers:
            raise Failure("copies left behind on the remote side: %s" % leftovers)
    finally:
        sshd.stop()
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("mode", choices=["local", "ssh"])
    parser.add_argument("--doc", required=True)
    parser.add_argument("--convert", required=True)
    parser.add_argument("--examples", required=True)
    args = parser.parse_args()
    tools = ["parallel"] + (["rsync", "ssh", "ssh-keygen", "/usr/sbin/sshd"]
                            if args.mode == "ssh" else [])
    missing = [tool for tool in tools if shutil.which(tool) is None]
    if missing:
        print("skipped: not installed: %s" % ", ".join(missing))
        return SKIPPED
    if args.mode == "ssh" and os.geteuid() != 0:
        print("skipped: the private sshd needs root")
        return SKIPPED
    convert = os.path.abspath(args.convert)
    try:
        blocks = recipes(args.doc)
        with tempfile.TemporaryDirectory() as scratch:
            make_inputs(scratch, args.examples)
            env = dict(os.environ)
            env["PATH"] = os.path.dirname(convert) + os.pathsep + env["PATH"]
            env["HOME"] = scratch  # parallel keeps its files under ~/.parallel
            env["LC_ALL"] = "C"  # the decimal point of the examples
            # Remote shells find the converter through the same PATH.
            env["PARALLEL"] = "--will-cite --env PATH --env LC_ALL"
            run = run_local if args.mode == "local" else run_ssh
            if run(blocks, scratch, env, convert) == SKIPPED:
                return SKIPPED
    except Failure as failure:
        print("FAILED: %s" % failure)
        return 1
    print("the recipes of %s work (%s)" % (os.path.basename(args.doc), args.mode))
    return 0


if __name__ == "__main__":
    sys.exit(main())
