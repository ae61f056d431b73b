#!/usr/bin/env python3
"""Runs the content generators into a temporary folder and compares what they write with the
committed files; exits 1 and names every file that differs, is missing or is stale.

Run: python3 tools/check_generated.py --make-sprites build/default/tools/make_sprites
"""
import argparse
import filecmp
import os
import shutil
import subprocess
import sys
import tempfile

TOOLS = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.join(TOOLS, "..", "assets")


def generators(make_sprites, tmp):
    """(command, folder it writes under tmp, committed folder, how to regenerate) for each generator."""
    py = sys.executable
    return [
        ([py, os.path.join(TOOLS, "make_levels.py"), "--out", tmp], ["scenes", "templates"], "python3 tools/make_levels.py"),
        ([py, os.path.join(TOOLS, "synth_sounds.py"), "--out", os.path.join(tmp, "Resources")],
         ["Resources/Sounds", "Resources/HitClips", "Resources/Music"], "python3 tools/synth_sounds.py"),
        ([py, os.path.join(TOOLS, "make_textures.py"), "--out", os.path.join(tmp, "Resources", "Textures")],
         ["Resources/Textures"], "python3 tools/make_textures.py"),
        ([py, os.path.join(TOOLS, "meshes", "make_meshes.py"), "--out", os.path.join(tmp, "Resources")],
         ["Resources/Models"], "python3 tools/meshes/make_meshes.py"),
        ([make_sprites, os.path.join(tmp, "Resources", "Sprites")], ["Resources/Sprites"],
         "build/default/tools/make_sprites assets/Resources/Sprites"),
    ]


def says_generated_by(path, tool):
    with open(path, "rb") as f:
        return ("Written by tools/" + tool).encode() in f.read()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--make-sprites", required=True, help="the built make_sprites program")
    parser.add_argument("--assets", default=ASSETS, help="the committed assets folder")
    args = parser.parse_args()
    problems = []
    tmp = tempfile.mkdtemp(prefix="drivetown-generated-")
    try:
        for command, folders, rerun in generators(args.make_sprites, tmp):
            run = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
            if run.returncode != 0:
                problems.append(f"{' '.join(command)} failed ({run.returncode}): {run.stderr.strip()}")
                continue
            tool = os.path.relpath(command[1] if command[0] == sys.executable else command[0], TOOLS)
            tool = "sprites/make_sprites" if tool.endswith("make_sprites") else tool
            for folder in folders:
                fresh, committed = os.path.join(tmp, folder), os.path.join(args.assets, folder)
                written = sorted(os.listdir(fresh)) if os.path.isdir(fresh) else []
                for name in written:
                    theirs = os.path.join(committed, name)
                    if not os.path.exists(theirs):
                        problems.append(f"assets/{folder}/{name} is not committed (run {rerun})")
                    elif not filecmp.cmp(os.path.join(fresh, name), theirs, shallow=False):
                        problems.append(f"assets/{folder}/{name} differs from what the generator writes (run {rerun})")
                # A file that says this generator wrote it, which it no longer writes, is stale.
                for name in sorted(os.listdir(committed)) if os.path.isdir(committed) else []:
                    path = os.path.join(committed, name)
                    if name not in written and os.path.isfile(path) and says_generated_by(path, tool):
                        problems.append(f"assets/{folder}/{name} is stale: {tool} no longer writes it")
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    for p in problems:
        print(p)
    if problems:
        return 1
    print("generated files match their generators")
    return 0


if __name__ == "__main__":
    sys.exit(main())
