#!/usr/bin/env python3
"""Runs clang-tidy over every source file of src/, tests/, bench/ and fuzz/ in a build's compile
commands, one file per core at a time, and fails when it finds anything.

A file whose text, every header it reads, compile command, clang-tidy version and .clang-tidy are all
as they were when clang-tidy last passed it is not checked again: what passed is remembered in
ORDUNE_TIDY_CACHE (by default ~/.cache/ordune-tidy), as a compiler cache remembers objects. The
headers a file reads are those the build's last compile of it read, as Ninja recorded them; where the
build has no record of them, the file's preprocessed text stands in for them.
Usage: tidy.py BUILD_DIR [JOBS]
"""

import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile


def without_pch(command):
    """The compile command without the precompiled headers the build uses: clang-tidy reads every
    header itself, and the preprocessed text that keys the cache then holds them all."""
    words = shlex.split(command)
    kept = []
    i = 0
    while i < len(words):
        if words[i:i + 2] == ["-Xclang", "-include-pch"] or (
                words[i:i + 2] == ["-Xclang", "-include"] and words[i + 3:i + 4] and
                words[i + 3].endswith("cmake_pch.hxx")):
            i += 4
        elif words[i] == "-include" and words[i + 1:i + 2] and words[i + 1].endswith("cmake_pch.hxx"):
            i += 2
        elif words[i] == "-Winvalid-pch":
            i += 1
        else:
            kept.append(words[i])
            i += 1
    return shlex.join(kept)


def read_deps(build):
    """The files each object of a Ninja build was last compiled from, as Ninja recorded them: a
    dictionary from the object's absolute path to the absolute paths of its source and headers, with
    only the objects whose record is up to date. Empty where the build is not Ninja's."""
    run = subprocess.run(["ninja", "-C", build, "-t", "deps"], capture_output=True, text=True)
    deps = {}
    if run.returncode != 0:
        return deps
    current = None
    for line in run.stdout.splitlines():
        if not line.strip():
            current = None
        elif not line[0].isspace():
            target, _, record = line.partition(": #deps ")
            current = None
            if record.endswith("(VALID)"):
                current = deps.setdefault(os.path.normpath(os.path.join(build, target)), [])
        elif current is not None:
            current.append(os.path.normpath(os.path.join(build, line.strip())))
    return deps


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    build = os.path.abspath(sys.argv[1])
    jobs = int(sys.argv[2]) if len(sys.argv) > 2 else os.cpu_count() or 1
    cache = os.environ.get("ORDUNE_TIDY_CACHE") or os.path.join(
        os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"), "ordune-tidy")
    os.makedirs(cache, exist_ok=True)

    ours = re.compile("^" + re.escape(root) + "/(src|tests|bench|fuzz)/")
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
        entries = [e for e in json.load(f) if ours.match(os.path.abspath(os.path.join(e["directory"], e["file"])))]
    deps = read_deps(build)
    for entry in entries:
        entry["command"] = without_pch(entry["command"])
    # clang-tidy reads the commands as changed above.
    commands = tempfile.TemporaryDirectory(prefix="ordune-tidy-")
    with open(os.path.join(commands.name, "compile_commands.json"), "w", encoding="utf-8") as f:
        json.dump(entries, f)
    version = subprocess.run(["clang-tidy", "--version"], capture_output=True, check=True).stdout
    with open(os.path.join(root, ".clang-tidy"), "rb") as f:
        config = f.read()

    digests = {}

    def digest_of(path):
        if path not in digests:
            with open(path, "rb") as f:
                digests[path] = hashlib.sha256(f.read()).digest()
        return digests[path]

    def key(entry):
        # The compile command without its output, and the object it builds.
        words = shlex.split(entry["command"])
        kept = []
        skip = None
        output = None
        for word in words:
            if skip:
                output = word if skip == "-o" else output
                skip = None
            elif word in ("-o", "-MF", "-MT", "-MQ"):
                skip = word
            elif word not in ("-c", "-MD", "-MMD"):
                kept.append(word)
        parts = [version, config, " ".join(kept).encode()]
        try:
            # The build compiled the file with the precompiled headers, whose record names each
            # header in them; the headers themselves stand for the compiled file built from them.
            built_object = os.path.normpath(os.path.join(entry["directory"], output))
            read = [path for path in deps[built_object] if not path.endswith((".pch", ".gch"))]
            # A file changed since the build compiled it may read other headers now.
            built = os.stat(built_object).st_mtime_ns
            if any(os.stat(path).st_mtime_ns > built for path in read):
                raise OSError("changed since the build")
            parts += [part for path in read for part in (path.encode(), digest_of(path))]
        except (TypeError, KeyError, OSError):
            # No record of the headers, or the file or one of them has changed or gone since the
            # build: the preprocessed text instead.
            pre = subprocess.run(kept + ["-E", "-o", "-"], cwd=entry["directory"], capture_output=True)
            if pre.returncode != 0:
                return None
            parts = parts[:3] + [pre.stdout]
        digest = hashlib.sha256()
        for part in parts:
            digest.update(len(part).to_bytes(8, "little"))
            digest.update(part)
        return digest.hexdigest()

    def check(entry):
        path = os.path.abspath(os.path.join(entry["directory"], entry["file"]))
        stamp = key(entry)
        if stamp and os.path.exists(os.path.join(cache, stamp)):
            return path, True, ""
        run = subprocess.run(["clang-tidy", "-quiet", "-p", commands.name, path], capture_output=True, text=True)
        if run.returncode != 0:
            return path, False, run.stdout + run.stderr
        if stamp:
            with open(os.path.join(cache, stamp), "w", encoding="utf-8") as f:
                f.write(path + "\n")
        return path, False, ""

    failed = 0
    remembered = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for path, known, findings in pool.map(check, entries):
            remembered += known
            if findings:
                failed += 1
                print(findings, file=sys.stderr)
    print(f"tidy: {len(entries)} files, {remembered} passed before unchanged, {failed} with findings")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
