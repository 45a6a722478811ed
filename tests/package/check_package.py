#!/usr/bin/env python3
"""Checks of the Debian package and of what it installs.

  build      cpack -G DEB makes torixcraft_<version>_<arch>.deb (into --work)
  contents   the files it holds, and dependencies that dpkg-shlibdeps computed
  install    unpacked into a scratch root (dpkg -x), the installed torixcraft-convert
             converts every example to the bytes of the built one, singly and in a batch
  lintian    lintian reports no error (warnings are printed)
  metadata   appstreamcli validate accepts the metainfo, desktop-file-validate the
             desktop entry, man renders both manual pages without a warning
  manpage    the manual page documents every option that --help lists
  python     the Python module unpacked from the package: /usr/bin/python3 imports it
             from dist-packages, reads an example, and ASE reads a crystal through it

Exits 77 (skipped) when a tool it needs is not installed.
"""
import argparse
import glob
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile

SKIPPED = 77
EXAMPLES = ["silica.pdb", "quartz.alc", "rocksalt.crs", "model.in", "run.out"]
LAYOUTS = {"alchemy": ".alc", "pdb": ".pdb", "crystal": ".crs"}


class Failure(Exception):
    pass


def need(*tools):
    missing = [tool for tool in tools if shutil.which(tool) is None]
    if missing:
        print("skipped: not installed: " + ", ".join(missing))
        sys.exit(SKIPPED)


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, **kwargs)


def architecture():
    return run(["dpkg", "--print-architecture"], check=True).stdout.strip()


def package_path(args):
    name = "torixcraft_%s_%s.deb" % (args.version, architecture())
    path = os.path.join(args.work, name)
    if not os.path.isfile(path):
        raise Failure("no %s (the build test makes it): found %s"
                      % (name, os.listdir(args.work) if os.path.isdir(args.work) else "nothing"))
    return path


def check_build(args):
    need("cpack", "dpkg-shlibdeps", "file")
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    result = run(["cpack", "-G", "DEB", "--config", os.path.join(args.build, "CPackConfig.cmake"),
                  "-B", args.work])
    if result.returncode != 0:
        raise Failure("cpack failed:\n" + result.stdout + result.stderr)
    made = sorted(os.path.basename(p) for p in glob.glob(os.path.join(args.work, "*.deb")))
    expected = "torixcraft_%s_%s.deb" % (args.version, architecture())
    if made != [expected]:
        raise Failure("cpack made %s, expected %s" % (made, expected))
    print("made %s, %d bytes" % (expected, os.path.getsize(os.path.join(args.work, expected))))


def check_contents(args):
    need("dpkg-deb")
    deb = package_path(args)
    listing = run(["dpkg-deb", "-c", deb], check=True).stdout
    files = {line.split()[-1].lstrip(".") for line in listing.splitlines()}
    expected = [
        "/usr/bin/torixcraft-convert",
        "/usr/share/man/man1/torixcraft-convert.1.gz",
        "/usr/share/bash-completion/completions/torixcraft-convert",
        "/usr/share/doc/torixcraft/copyright",
        "/usr/share/doc/torixcraft/changelog.gz",
        "/usr/share/doc/torixcraft/batch.md",
    ]
    if args.gui:
        expected += [
            "/usr/bin/torixcraft",
            "/usr/share/man/man1/torixcraft.1.gz",
            "/usr/share/applications/torixcraft.desktop",
            "/usr/share/icons/hicolor/scalable/apps/torixcraft.svg",
            "/usr/share/metainfo/org.torixcraft.torixcraft.metainfo.xml",
        ]
    missing = [path for path in expected if path not in files]
    if missing:
        raise Failure("missing from the package: %s\n%s" % (missing, listing))
    for line in listing.splitlines():
        mode, owner = line.split()[:2]
        if owner != "root/root":
            raise Failure("not owned by root: " + line)
        if mode.startswith("d") and mode != "drwxr-xr-x":
            raise Failure("folder permissions: " + line)
    depends = run(["dpkg-deb", "-f", deb, "Depends"], check=True).stdout.strip()
    print("Depends: " + depends)
    names = {re.split(r"[ (]", item.strip())[0] for item in depends.split(",") if item.strip()}
    wanted = {"libc6", "libstdc++6"} | ({"libqt6widgets6", "libqt6core6"} if args.gui else set())
    if not wanted <= names:
        raise Failure("dependencies not computed from the programs: %s lacks %s"
                      % (depends, sorted(wanted - names)))


def check_install(args):
    need("dpkg")
    deb = package_path(args)
    with tempfile.TemporaryDirectory() as scratch:
        root = os.path.join(scratch, "root")
        run(["dpkg", "-x", deb, root], check=True)
        installed = os.path.join(root, "usr", "bin", "torixcraft-convert")
        version = run([installed, "--version"], check=True).stdout
        if version != "torixcraft-convert %s\n" % args.version:
            raise Failure("--version of the installed program: %r" % version)
        single = os.path.join(scratch, "single")
        os.makedirs(single)
        for example in EXAMPLES:
            source = os.path.join(args.examples, example)
            for layout, ext in LAYOUTS.items():
                ours = os.path.join(single, example + ext)
                reference = os.path.join(single, example + ext + ".reference")
                got = run([installed, "-d", ".", "-t", layout, source, ours])
                want = run([args.convert, "-d", ".", "-t", layout, source, reference])
                if got.returncode != 0 or got.stdout != want.stdout:
                    raise Failure("installed %s -t %s: %d %r %r"
                                  % (example, layout, got.returncode, got.stdout, got.stderr))
                if open(ours, "rb").read() != open(reference, "rb").read():
                    raise Failure("installed %s -t %s wrote other bytes" % (example, layout))
        batch = os.path.join(scratch, "batch")
        got = run([installed, "-d", ".", "-t", "pdb", "-j", "2", "-o", batch, args.examples])
        every = len(os.listdir(args.examples))
        summary = got.stdout.splitlines()[-1] if got.stdout else ""
        if got.returncode != 0 or not summary.startswith("%d converted" % every):
            raise Failure("installed batch: %d %r %r" % (got.returncode, got.stdout, got.stderr))
        for example in EXAMPLES:
            name = os.path.splitext(example)[0] + ".pdb"
            if (open(os.path.join(batch, name), "rb").read()
                    != open(os.path.join(single, example + ".pdb.reference"), "rb").read()):
                raise Failure("installed batch: %s differs from the single run" % name)
    print("the installed torixcraft-convert converts every example like the built one")


def check_lintian(args):
    need("lintian")
    deb = package_path(args)
    result = run(["lintian", "--fail-on", "error", "--display-info", deb])
    tags = [line for line in result.stdout.splitlines() if re.match(r"^[EWIPX]: ", line)]
    for line in tags:
        print(line)
    errors = [line for line in tags if line.startswith("E: ")]
    if errors or result.returncode != 0:
        raise Failure("lintian: %d errors\n%s" % (len(errors), result.stdout + result.stderr))
    print("lintian: no error, %d warnings"
          % len([line for line in tags if line.startswith("W: ")]))


def check_metadata(args):
    need("appstreamcli", "desktop-file-validate", "man", "dpkg")
    deb = package_path(args)
    with tempfile.TemporaryDirectory() as root:
        run(["dpkg", "-x", deb, root], check=True)
        if args.gui:
            metainfo = os.path.join(root, "usr/share/metainfo/org.torixcraft.torixcraft.metainfo.xml")
            result = run(["appstreamcli", "validate", "--no-net", "--pedantic", metainfo])
            print(result.stdout.strip())
            if result.returncode != 0 or "P: " in result.stdout:
                raise Failure("appstreamcli validate:\n" + result.stdout + result.stderr)
            desktop = os.path.join(root, "usr/share/applications/torixcraft.desktop")
            result = run(["desktop-file-validate", desktop])
            if result.returncode != 0 or result.stdout.strip():
                raise Failure("desktop-file-validate:\n" + result.stdout + result.stderr)
        pages = glob.glob(os.path.join(root, "usr/share/man/man1/*.1.gz"))
        if len(pages) != (2 if args.gui else 1):
            raise Failure("manual pages: %s" % pages)
        for page in pages:
            result = run(["man", "--warnings", "-l", page], env=dict(os.environ, MANWIDTH="80"))
            if result.returncode != 0 or result.stderr.strip():
                raise Failure("man %s:\n%s" % (page, result.stderr))
            if "@PROJECT_VERSION@" in result.stdout or args.version not in result.stdout:
                raise Failure("%s does not carry the version %s" % (page, args.version))
    print("metainfo, desktop entry and manual pages are valid")


def help_options(convert):
    """Every option --help lists: the short and long forms in its option column."""
    text = run([convert, "--help"], check=True).stdout
    options = set()
    for line in text.split("Options:\n", 1)[1].splitlines():
        if not re.match(r"^ +-", line):
            continue
        column = re.split(r"\s{2,}", line.strip())[0]
        options.update(re.findall(r"(?<![\w-])(--?[A-Za-z][-A-Za-z]*)", column))
    return options


def manual_page_options(path):
    """The options the manual page documents: those in the tags of its .TP paragraphs."""
    lines = open(path, encoding="utf-8").read().splitlines()
    options = set()
    for previous, line in zip(lines, lines[1:]):
        if previous.strip() != ".TP":
            continue
        plain = re.sub(r"\\f[BIRP]", "", line).replace("\\-", "-").replace('"', " ")
        options.update(re.findall(r"(?<![\w-])(--?[A-Za-z][-A-Za-z]*)", plain))
    return options


def check_manpage(args):
    listed = help_options(args.convert)
    if len(listed) < 10:
        raise Failure("--help lists only %s" % sorted(listed))
    documented = manual_page_options(args.manpage)
    undocumented = sorted(listed - documented)
    if undocumented:
        raise Failure("--help lists options the manual page does not document: %s"
                      % undocumented)
    print("the manual page documents all %d options of --help" % len(listed))


PYTHON_DIR = "usr/lib/python3/dist-packages"
PYTHON_CHECK = """
import sys, torixcraft as tc
assert tc.__file__.startswith(sys.argv[1]), tc.__file__
s = tc.read(sys.argv[2] + "/run.out")
assert (s.kind, len(s), s.positions.shape) == ("TORIX output", 8, (8, 3)), s
assert tc.convert(sys.argv[2] + "/model.in", sys.argv[3], to="crystal").atoms == 6
try:
    import ase.io, torixcraft.ase
except ImportError:
    print("ASE is not installed: only the module was checked")
else:
    atoms = ase.io.read(sys.argv[2] + "/rocksalt.crs")
    assert len(atoms) == 8 and list(atoms.cell.lengths()[:2]) == [5.64, 5.64], atoms
print("imported from", tc.__file__)
"""


def check_python(args):
    need("dpkg-deb", "/usr/bin/python3")
    deb = package_path(args)
    listing = run(["dpkg-deb", "-c", deb], check=True).stdout
    files = {line.split()[-1].lstrip("./") for line in listing.splitlines()}
    wanted = ["torixcraft/__init__.py", "torixcraft/__init__.pyi", "torixcraft/ase.py",
              "torixcraft/ase.pyi", "torixcraft/py.typed",
              "torixcraft-%s.dist-info/entry_points.txt" % args.version]
    missing = [name for name in wanted if PYTHON_DIR + "/" + name not in files]
    modules = [name for name in files
               if re.match(PYTHON_DIR + r"/torixcraft/_torixcraft\.cpython-.*\.so$", name)]
    if missing or len(modules) != 1:
        raise Failure("the module is not all in %s: missing %s, compiled %s"
                      % (PYTHON_DIR, missing, modules))
    depends = run(["dpkg-deb", "-f", deb, "Depends"], check=True).stdout
    if "python3-numpy" not in depends or "python3 (" not in depends:
        raise Failure("the module's interpreter and NumPy are not in Depends: " + depends)
    with tempfile.TemporaryDirectory() as scratch:
        root = os.path.join(scratch, "root")
        run(["dpkg", "-x", deb, root], check=True)
        installed = os.path.join(root, PYTHON_DIR)
        env = dict(os.environ, PYTHONPATH=installed, PYTHONDONTWRITEBYTECODE="1")
        result = run(["/usr/bin/python3", "-c", PYTHON_CHECK, installed,
                      os.path.abspath(args.examples),
                      os.path.join(scratch, "model.crs")], env=env, cwd=scratch)
        print(result.stdout.strip())
        if result.returncode != 0:
            raise Failure("the packaged module:\n" + result.stdout + result.stderr)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("check", choices=["build", "contents", "install", "lintian", "metadata",
                                          "manpage", "python"])
    parser.add_argument("--build", help="the CMake build folder")
    parser.add_argument("--work", help="where the package is made")
    parser.add_argument("--version")
    parser.add_argument("--convert", help="the built torixcraft-convert")
    parser.add_argument("--examples")
    parser.add_argument("--manpage", help="the manual page's source")
    parser.add_argument("--gui", action="store_true", help="the window is built and packaged")
    args = parser.parse_args()
    try:
        globals()["check_" + args.check](args)
    except Failure as failure:
        print("FAILED: %s" % failure)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
