#!/usr/bin/env python3
"""Fails on an include that goes up a layer.

Layers, bottom up: engine <- util <- data <- net <- ui <- scenes <- app. A file includes
only headers of its own layer and the layers below; the scene folders (scenes/entry,
scenes/town, ...) are one layer and may include each other. A test folder tests/<layer>
keeps its layer's rule, except tests/scenes and tests/app, whose programs run the whole
application. Lower layers that must open a higher screen do it through a factory that
app registers.

Usage: check_layers.py [ROOT]   (default: the repository this script is in)
Prints one line per upward include (file:line: includes X: rule) and exits 1 if any.
"""
import os
import re
import sys

LAYERS = ["engine", "util", "data", "net", "ui", "scenes", "app"]
# Test programs that link the whole game; their includes are not checked.
INTEGRATION_TESTS = {"scenes", "app"}
# Includes that must stay although they go up: (file, included header) -> reason.
EXCEPTIONS = {}

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".c", ".inc")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def layer_of(rel_path):
    """The layer a repository path belongs to, or None when it is in no layer."""
    parts = rel_path.split("/")
    if parts[0] == "tests" and len(parts) > 1:
        parts = parts[1:]
    return parts[0] if parts[0] in LAYERS else None


def rule_text(layer):
    allowed = LAYERS[: LAYERS.index(layer) + 1]
    return f"{layer} may include only {', '.join(allowed)}"


def resolve(root, including_dir, name):
    """The repository path an include names: next to the including file first, then from the root."""
    beside = os.path.normpath(os.path.join(including_dir, name))
    if os.path.isfile(os.path.join(root, beside)):
        return beside
    return os.path.normpath(name)


def checked_files(root):
    for top in LAYERS + ["tests"]:
        base = os.path.join(root, top)
        for dirpath, dirnames, filenames in os.walk(base):
            dirnames.sort()
            for f in sorted(filenames):
                if f.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(dirpath, f), root).replace(os.sep, "/")


def violations(root):
    found = []
    for rel in checked_files(root):
        layer = layer_of(rel)
        if layer is None:
            continue
        if rel.startswith("tests/") and layer in INTEGRATION_TESTS:
            continue
        limit = LAYERS.index(layer)
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as src:
            for number, line in enumerate(src, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                target = resolve(root, os.path.dirname(rel), m.group(1)).replace(os.sep, "/")
                target_layer = layer_of(target)
                if target_layer is None or LAYERS.index(target_layer) <= limit:
                    continue
                if (rel, target) in EXCEPTIONS:
                    continue
                found.append(f"{rel}:{number}: includes {target}: {rule_text(layer)}")
    return found


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    root = os.path.abspath(root)
    found = violations(root)
    for v in found:
        print(v)
    if found:
        print(f"{len(found)} include(s) go up a layer (bottom up: {' <- '.join(LAYERS)})", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
