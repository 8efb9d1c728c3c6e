#!/usr/bin/env python3
"""Holds docs/engine-api.md to the engine's public headers.

    engine_api_doc.py SOURCE_DIR

- Every public header (engine/include/eng/..., and the JNI edge engine/jni/eng/jni/Jni.hpp)
  is named in the page, and every header the page names as eng/<module>/<Name>.hpp exists.
- In the page's code (inline spans and blocks, comments left out):
  `Class::member` with a public class names a member that the class's header, or a header
  of one of its bases, declares; `eng::name` is declared in a public header; `Name::...`
  with any other name is a type the page's own examples define; and every name called or
  declared, `name(`, is declared in a public header or defined in the page's examples.

Prints each problem; exit code 1 when there is any.
"""

import os
import re
import sys

WORD = re.compile(r"[A-Za-z_]\w*")
HEADER_NAME = re.compile(r"\beng/(?:(?:base|platform|core|jni)/\w+|Engine)\.hpp\b")
TYPE_DECL = re.compile(r"\b(?:class|struct|enum(?:\s+class)?|namespace|union)\s+(\w+)"
                       r"(?:\s+final)?(?:\s*:\s*(?:public|private|protected)?\s*(\w+))?")
ALIAS = re.compile(r"\busing\s+(\w+)\s*=")
QUALIFIED = re.compile(r"(?<![\w:])([A-Za-z_]\w*)((?:::[A-Za-z_]\w*)+)")
CALL = re.compile(r"(?<![\w:.>])([A-Za-z_]\w*)\s*(?:<[^<>()]*>)?\s*\(")
MEMBER_CALL = re.compile(r"(?:\.|->)\s*([A-Za-z_]\w*)\s*\(")
# Defined by the page's own example code: `class Pen`, `bool init(int owner) {`.
EXAMPLE_TYPE = re.compile(r"\b(?:class|struct)\s+(\w+)")
EXAMPLE_FUNCTION = re.compile(r"(\w+)\s*\([^;{}()]*\)\s*(?:const\s*)?(?:override\s*)?\{")
KEYWORDS = {"if", "for", "while", "switch", "return", "sizeof", "static_cast", "dynamic_cast",
            "reinterpret_cast", "const_cast", "decltype", "alignof", "noexcept", "catch",
            "defined", "main"}
OUTSIDE = {"std", "SDL", "rapidjson"}


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.DOTALL)
    return re.sub(r"//[^\n]*", " ", text)


def public_headers(source):
    found = {}
    for base in (os.path.join(source, "engine", "include"), os.path.join(source, "engine", "jni")):
        for dirpath, _, names in os.walk(base):
            for name in names:
                if name.endswith(".hpp"):
                    path = os.path.join(dirpath, name)
                    with open(path, encoding="utf-8") as f:
                        found[os.path.relpath(path, base)] = strip_comments(f.read())
    return found


def page_code(text):
    """The page's code: fenced blocks and inline spans, their comments left out."""
    blocks = re.findall(r"```[a-z]*\n(.*?)```", text, flags=re.DOTALL)
    prose = re.sub(r"```[a-z]*\n.*?```", " ", text, flags=re.DOTALL)
    spans = re.findall(r"`([^`\n]+)`", prose)
    return [strip_comments(b) for b in blocks] + spans


def main():
    source = os.path.abspath(sys.argv[1])
    with open(os.path.join(source, "docs", "engine-api.md"), encoding="utf-8") as f:
        page = f.read()
    headers = public_headers(source)
    problems = []

    named = set(HEADER_NAME.findall(page))
    for header in sorted(headers):
        if header not in named:
            problems.append(f"{header}: a public header the page does not list")
    for header in sorted(named - set(headers)):
        problems.append(f"{header}: named by the page, but no such public header")

    words = set()
    types = {}  # type -> (its header's words, its bases)
    for text in headers.values():
        header_words = set(WORD.findall(text))
        words |= header_words
        for m in TYPE_DECL.finditer(text):
            known = types.setdefault(m.group(1), (set(), set()))
            known[0].update(header_words)
            if m.group(2):
                known[1].add(m.group(2))
        for m in ALIAS.finditer(text):
            types.setdefault(m.group(1), (set(), set()))[0].update(header_words)

    def members_of(name, seen=()):
        own, bases = types[name]
        found = set(own)
        for base in bases:
            if base in types and base not in seen:
                found |= members_of(base, seen + (name,))
        return found

    code = page_code(page)
    examples = set()
    example_functions = set()
    for piece in code:
        examples |= set(EXAMPLE_TYPE.findall(piece))
        example_functions |= set(EXAMPLE_FUNCTION.findall(piece))

    def report(what):
        if what not in problems:
            problems.append(what)

    for piece in code:
        for m in QUALIFIED.finditer(piece):
            first, rest = m.group(1), m.group(2).split("::")[1:]
            if first in OUTSIDE:
                continue
            if first == "eng":
                if rest[0] not in words:
                    report(f"eng::{rest[0]}: no public header declares it")
                elif rest[0] in types and len(rest) > 1 and rest[1] not in members_of(rest[0]):
                    report(f"eng::{rest[0]}::{rest[1]}: not declared with {rest[0]}")
                continue
            if first in types:
                if rest[0] not in members_of(first):
                    report(f"{first}::{rest[0]}: not declared with {first}")
            elif first not in examples:
                report(f"{first}::{rest[0]}: {first} is no public type")
        for m in list(CALL.finditer(piece)) + list(MEMBER_CALL.finditer(piece)):
            name = m.group(1)
            if name in KEYWORDS or name in words or name in example_functions or \
                    name in examples:
                continue
            report(f"{name}(): no public header declares it")
    for line in problems:
        print(line)
    print(f"{len(headers)} public headers, {len(code)} pieces of code checked")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
