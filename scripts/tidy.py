#!/usr/bin/env python3
"""Runs clang-tidy (checks in .clang-tidy) on every source file the clang preset compiles,
in parallel; any warning fails the run.

A file that passed is remembered by a hash of everything its result depends on: the
clang-tidy version, the .clang-tidy files, its compile command and the contents of the
file and of every header it includes (from the build's dependency records). Unchanged
files are skipped on the next run. The cache lives outside the clone, in
$LUMBRIX_TIDY_CACHE or ~/.cache/lumbrix-tidy.

usage: scripts/tidy.py [BUILD_DIR]   (default build/clang, configured and built)
"""
import concurrent.futures
import hashlib
import json
import os
import pathlib
import shlex
import subprocess
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent
CACHE = pathlib.Path(
    os.environ.get("LUMBRIX_TIDY_CACHE", pathlib.Path.home() / ".cache" / "lumbrix-tidy"))
# Results not used for this long are forgotten.
CACHE_DAYS = 30


def header_deps(build: pathlib.Path) -> dict[str, list[pathlib.Path]]:
    """Object file -> every file its compilation read, from ninja's dependency log."""
    out = subprocess.run(["ninja", "-C", str(build), "-t", "deps"], check=True,
                         capture_output=True, text=True).stdout
    deps: dict[str, list[pathlib.Path]] = {}
    current: list[pathlib.Path] | None = None
    for line in out.splitlines():
        if not line.strip():
            current = None
        elif not line.startswith(" "):
            target, _, status = line.partition(": ")
            # A stale record may miss a header added since; such a file is always checked.
            current = [] if "(VALID)" in status else None
            if current is not None:
                deps[target] = current
        elif current is not None:
            current.append((build / line.strip()).resolve())
    return deps


class FileHashes:
    """Content hashes, each file read once however many sources include it."""

    def __init__(self) -> None:
        self.known: dict[pathlib.Path, bytes] = {}

    def __call__(self, path: pathlib.Path) -> bytes:
        if path not in self.known:
            try:
                self.known[path] = hashlib.sha256(path.read_bytes()).digest()
            except OSError:
                self.known[path] = b"missing"
        return self.known[path]


def tidy_configs(source: pathlib.Path) -> list[pathlib.Path]:
    """The .clang-tidy files clang-tidy may read for a source: its folder's and above."""
    found = []
    for folder in source.parents:
        if (folder / ".clang-tidy").is_file():
            found.append(folder / ".clang-tidy")
        if folder == ROOT:
            break
    return found


def object_file(entry: dict, build: pathlib.Path) -> str | None:
    """The object a compile command writes, as ninja names it (relative to the build)."""
    args = entry.get("arguments") or shlex.split(entry["command"])
    if "-o" not in args[:-1]:
        return None
    path = pathlib.Path(entry["directory"]) / args[args.index("-o") + 1]
    return os.path.relpath(path, build)


def cache_key(version: str, entry: dict, deps: list[pathlib.Path], hashes: FileHashes) -> str:
    h = hashlib.sha256(version.encode())
    source = pathlib.Path(entry["file"])
    # The clone's place does not change a result: paths are hashed relative to it.
    command = entry.get("command") or " ".join(entry["arguments"])
    h.update(command.replace(str(ROOT), "<root>").encode())
    for config in tidy_configs(source):
        h.update(hashes(config))
    for path in sorted({source, *deps}):
        h.update(str(path).replace(str(ROOT), "<root>").encode())
        h.update(hashes(path))
    return h.hexdigest()


def run_tidy(build: pathlib.Path, source: str) -> tuple[int, str]:
    result = subprocess.run(["clang-tidy", "--quiet", "-p", str(build), source],
                            capture_output=True, text=True)
    # clang-tidy reports "N warnings generated" on stderr even when it shows none of them.
    output = result.stdout + "".join(
        line + "\n" for line in result.stderr.splitlines()
        if "warnings generated" not in line and "warning generated" not in line)
    return result.returncode, output


def main() -> int:
    build = (ROOT / (sys.argv[1] if len(sys.argv) > 1 else "build/clang")).resolve()
    entries = json.loads((build / "compile_commands.json").read_text())
    entries = [e for e in entries if pathlib.Path(e["file"]).resolve().is_relative_to(ROOT)]
    version = subprocess.run(["clang-tidy", "--version"], check=True, capture_output=True,
                             text=True).stdout
    deps = header_deps(build)
    hashes = FileHashes()
    CACHE.mkdir(parents=True, exist_ok=True)

    todo = []
    for entry in entries:
        output = object_file(entry, build)
        if output is None or output not in deps:
            todo.append((entry["file"], None))
            continue
        key = cache_key(version, entry, deps[output], hashes)
        marker = CACHE / key
        if marker.exists():
            marker.touch()
        else:
            todo.append((entry["file"], marker))

    print(f"tidy: {len(entries)} files, {len(entries) - len(todo)} unchanged since they passed")
    failed = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=len(os.sched_getaffinity(0))) as pool:
        runs = {pool.submit(run_tidy, build, source): (source, marker)
                for source, marker in todo}
        for run in concurrent.futures.as_completed(runs):
            source, marker = runs[run]
            code, output = run.result()
            if code != 0 or "warning:" in output or "error:" in output:
                failed += 1
                print(f"== {os.path.relpath(source, ROOT)}\n{output}", end="", flush=True)
            elif marker is not None:
                marker.touch()

    cutoff = time.time() - CACHE_DAYS * 86400
    for marker in CACHE.iterdir():
        if marker.stat().st_mtime < cutoff:
            marker.unlink(missing_ok=True)
    if failed:
        print(f"tidy: {failed} of {len(todo)} files have findings")
        return 1
    print(f"tidy: {len(todo)} files checked, clean")
    return 0


if __name__ == "__main__":
    sys.exit(main())
