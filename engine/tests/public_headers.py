#!/usr/bin/env python3
"""Builds the game against the engine's installed public headers alone.

    public_headers.py BUILD_DIR SOURCE_DIR

1. `cmake --install BUILD_DIR --component eng_headers` into a temporary prefix.
2. Each installed header includes only the standard library and public headers of its own
   module or one below it (base < platform < core; eng/Engine.hpp all of them, the JNI edge
   eng/jni/Jni.hpp also jni.h), declares nothing in a `detail` namespace, and compiles alone.
3. The engine's own sources keep the same order: a file of src/base/ or src/platform/
   includes nothing of a module above its own, public or internal.
4. No source of the game library names a third-party header (SDL, rapidjson, libcurl,
   jni.h...): it reaches them through the engine's API only.
5. Every game source in BUILD_DIR's compile_commands.json (library, main, tests, benchmarks)
   compiles (-fsyntax-only) with the engine's include folders replaced by the prefix's.

Prints each problem; exit code 1 when there is any.
"""

import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile

MODULES = ["base", "platform", "core"]
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.MULTILINE)
DETAIL = re.compile(r"\bnamespace\s+(\w+::)*detail\b")
THIRD_PARTY = re.compile(
    r"^(SDL\w*\.h|rapidjson/.*|curl/.*|jni\.h|pugixml\.hpp|png\.h|jpeglib\.h|zlib\.h|"
    r"sqlite3\.h|emscripten.*)$")


def install(build, prefix):
    subprocess.run(["cmake", "--install", build, "--component", "eng_headers", "--prefix",
                    prefix], check=True, stdout=subprocess.DEVNULL)
    return os.path.join(prefix, "include")


def include_problem(header, module, quote, name, root):
    """Why installed `header` (of `module`: base, platform, core, jni, or None for
    eng/Engine.hpp) may not include `name`, or None."""
    if quote == "<" and "." not in name and "/" not in name:
        return None  # the standard library
    if module == "jni" and name == "jni.h":
        return None  # the JNI edge's reason to be
    words = name.split("/")
    if quote != '"' or len(words) != 3 or words[0] != "eng" or \
            not os.path.exists(os.path.join(root, name)):
        return f"{header}: includes {name}, which is no public header"
    if words[1] == "jni" and module != "jni":
        return f"{header}: includes {name}, the JNI edge, which no public header may"
    if module in MODULES and words[1] in MODULES and \
            MODULES.index(words[1]) > MODULES.index(module):
        return f"{header}: includes {name}, a module above its own"
    return None


def header_problems(root):
    """Include and namespace rules of the installed headers."""
    problems = []
    headers = []
    for dirpath, _, names in os.walk(root):
        for name in sorted(names):
            headers.append(os.path.relpath(os.path.join(dirpath, name), root))
    for header in sorted(headers):
        parts = header.split(os.sep)
        module = parts[1] if len(parts) == 3 else None
        with open(os.path.join(root, header), encoding="utf-8") as f:
            text = f.read()
        if DETAIL.search(text):
            problems.append(f"{header}: declares a detail namespace (it belongs in src/)")
        for m in INCLUDE.finditer(text):
            problem = include_problem(header, module, m.group(1), m.group(2), root)
            if problem:
                problems.append(problem)
    return headers, problems


def engine_source_problems(source):
    """Includes of src/<module>/ files that reach a module above their own."""
    problems = []
    src = os.path.join(source, "engine", "src")
    for module in MODULES:
        folder = os.path.join(src, module)
        for name in sorted(os.listdir(folder)):
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8") as f:
                text = f.read()
            for m in INCLUDE.finditer(text):
                words = m.group(2).split("/")
                used = words[1] if words[0] == "eng" and len(words) == 3 else words[0]
                if used in MODULES and MODULES.index(used) > MODULES.index(module):
                    problems.append(f"engine/src/{module}/{name}: includes {m.group(2)}, "
                                    "a module above its own")
    return problems


# The host's surface edge: it hands a host SDL's frame pixels and adopts the host's window
# for SDL, so it alone of the game's units may name SDL.
SURFACE_EDGE = {os.path.join("game", "app", "HostedEngine.cpp"),
                os.path.join("game", "app", "HostedEngine.hpp")}


def game_source_problems(source):
    """Third-party headers named by the game library's own sources."""
    problems = []
    game = os.path.join(source, "game")
    for dirpath, dirnames, names in os.walk(game):
        rel = os.path.relpath(dirpath, game).split(os.sep)[0]
        if rel in ("tests", "bench", "java", "web"):
            dirnames[:] = []
            continue
        for name in sorted(names):
            if not name.endswith((".cpp", ".hpp", ".h")):
                continue
            path = os.path.join(dirpath, name)
            with open(path, encoding="utf-8") as f:
                text = f.read()
            edge = os.path.relpath(path, source) in SURFACE_EDGE
            for m in INCLUDE.finditer(text):
                if m.group(1) == "<" and THIRD_PARTY.match(m.group(2)) and not (
                        edge and m.group(2).startswith("SDL")):
                    problems.append(f"{os.path.relpath(path, source)}: includes "
                                    f"<{m.group(2)}>; use the engine's API")
    return problems


def syntax_command(entry, source, prefix_include):
    """The entry's compile command, -fsyntax-only, the engine's folders swapped for the
    prefix's."""
    engine_dirs = [os.path.join(source, "engine", d) for d in ("include", "src", "jni")]
    args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    source_file = os.path.abspath(entry["file"])
    out = []
    i = 0
    while i < len(args):
        arg = args[i]
        step = 2 if arg in ("-o", "-MF", "-MT", "-MQ", "-I", "-isystem") else 1
        if arg in ("-I", "-isystem") or arg.startswith("-I"):
            folder = args[i + 1] if step == 2 else arg[2:]
            if not any(os.path.abspath(folder).startswith(d) for d in engine_dirs):
                out.extend(args[i:i + step])
        elif arg not in ("-o", "-MF", "-MT", "-MQ", "-c", "-MD", "-MMD") and \
                os.path.abspath(os.path.join(entry["directory"], arg)) != source_file:
            out.append(arg)
        i += step
    return out + ["-I" + prefix_include, "-fsyntax-only", entry["file"]]


def compile_all(jobs):
    """(what, command, directory) -> problems."""
    def run(job):
        what, command, directory = job
        done = subprocess.run(command, cwd=directory, capture_output=True, text=True)
        if done.returncode != 0:
            first = [line for line in done.stderr.splitlines() if "error" in line][:3]
            return [f"{what}: does not compile with the public headers alone:"] + \
                   ["    " + line for line in first]
        return []

    workers = max(1, min(6, (os.cpu_count() or 2) // 2))
    problems = []
    with concurrent.futures.ThreadPoolExecutor(workers) as pool:
        for found in pool.map(run, jobs):
            problems.extend(found)
    return problems


def main():
    build, source = (os.path.abspath(a) for a in sys.argv[1:3])
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
        entries = json.load(f)
    game = os.path.join(source, "game") + os.sep
    game_entries = [e for e in entries if os.path.abspath(e["file"]).startswith(game)]
    if not game_entries:
        print("no game sources in compile_commands.json")
        return 1
    # The words before the first flag: the compiler, behind its launcher (env ... ccache).
    first = game_entries[0]["arguments"] if "arguments" in game_entries[0] else \
        shlex.split(game_entries[0]["command"])
    compiler = []
    for word in first:
        if word.startswith("-"):
            break
        compiler.append(word)
    with tempfile.TemporaryDirectory(prefix="eng-headers-") as prefix:
        root = install(build, prefix)
        headers, problems = header_problems(root)
        problems += engine_source_problems(source) + game_source_problems(source)
        jobs = []
        for header in headers:
            if header == os.path.join("eng", "jni", "Jni.hpp"):
                continue  # needs the JDK's headers; compiled below with its users
            jobs.append((header, compiler + ["-std=c++20", "-fsyntax-only", "-x", "c++",
                                             "-I" + root, os.path.join(root, header)], prefix))
        for e in game_entries:
            jobs.append((os.path.relpath(e["file"], source),
                         syntax_command(e, source, root), e["directory"]))
        problems += compile_all(jobs)
        print(f"{len(headers)} public headers, {len(game_entries)} game sources")
    for line in problems:
        print(line)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
