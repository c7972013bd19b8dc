#!/usr/bin/env python3
"""Prints every goal's figure beside its floor from the benchmark program's JSON output.

    summary.py RESULTS.json [MORE.json ...]   (later files add to or replace earlier ones)"""
import json
import sys


def load(paths):
    runs = {}
    for path in paths:
        with open(path) as f:
            for b in json.load(f).get("benchmarks", []):
                name = b["name"].split("/iterations")[0].replace("/manual_time", "")
                runs[name] = b
    return runs


# (benchmark, label, figure counter, floor counter or fixed floor, floor label, goal ratio or None, unit)
GOALS = [
    ("BM_LoadGameData_warm", "tables, warm", "load_ms", "floor_ms", "read-and-count", 4, "ms"),
    ("BM_LoadGameData_cold", "tables, cold, icons included", "load_ms", "floor_ms", "read-and-count", 6, "ms"),
    ("BM_StartUpToTitle", "start-up to the title's first frame", "startup_ms", "bare_ms", "bare SDL + GLES2", 2, "ms"),
    ("BM_StartUpToTitle", "peak memory at that frame", "peak_mib", "bare_peak_mib", "bare SDL + GLES2", 1.5, "MiB"),
    ("BM_FramePipeline", "frame pipeline, 100,000 frames", "pipeline_ms", "loopback_ms", "loopback read", 2, "ms"),
    ("BM_FrameCutter", "frame cutter alone", "cut_us", "memcpy_us", "memcpy", None, "us"),
    ("BM_DrainFullRing/0", "full ring drained in one pass", "drain_us", 1000.0, "1 ms", 1, "us"),
    ("BM_DrainFullRing/1", "full ring, no friends cache", "drain_us", 1000.0, "1 ms", 1, "us"),
    ("BM_TitleSceneFrame", "title frame, finished", "frame_ms", "floor_ms", "one-pass fill", 3, "ms"),
    ("BM_TitleSceneFrame", "title frame against 1/60 s", "frame_ms", 1000.0 / 60, "1/60 s", 0.5, "ms"),
    ("BM_TitleSceneFrame", "title draw calls", "draw_calls", "textures", "GL textures", 2, ""),
    ("BM_BattleSceneFrame", "battle frame mid-fight, finished", "frame_ms", "floor_ms", "one-pass fill", 3, "ms"),
    ("BM_BattleSceneFrame", "battle frame against 1/60 s", "frame_ms", 1000.0 / 60, "1/60 s", 0.5, "ms"),
    ("BM_BattleSceneFrame", "battle draw calls", "draw_calls", "textures", "GL textures", 2, ""),
    ("BM_Labels/1000", "1,000 labels, finished frame", "frame_ms", "floor_ms", "one-pass fill", None, "ms"),
    ("BM_Labels/1000", "1,000 labels, draw calls", "draw_calls", "textures", "GL textures", 2, ""),
    ("BM_Labels/10000", "10,000 labels, finished frame", "frame_ms", "floor_ms", "one-pass fill", None, "ms"),
    ("BM_Labels/10000", "10,000 labels, draw calls", "draw_calls", "textures", "GL textures", 2, ""),
    ("BM_FramePacing", "longest frame after the title (first launch)", "longest_ms", 100.0, "100 ms", 1, "ms"),
]


def main():
    runs = load(sys.argv[1:])
    rows = [("figure", "value", "floor", "ratio", "goal", "met")]
    for bench, label, figure, floor, floor_label, goal, unit in GOALS:
        b = runs.get(bench)
        if not b or figure not in b:
            rows.append((label, "not run", "", "", "", ""))
            continue
        value = b[figure]
        base = floor if isinstance(floor, float) else b.get(floor, 0)
        ratio = value / base if base else float("nan")
        met = "" if goal is None else ("yes" if ratio <= goal else "no")
        rows.append((label, f"{value:.4g} {unit}".strip(), f"{base:.4g} {unit} ({floor_label})".strip(),
                     f"{ratio:.2f}x", "-" if goal is None else f"<= {goal}x", met))
    widths = [max(len(r[i]) for r in rows) for i in range(len(rows[0]))]
    for r in rows:
        print("  ".join(c.ljust(w) for c, w in zip(r, widths)).rstrip())


if __name__ == "__main__":
    main()
