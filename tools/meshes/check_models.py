#!/usr/bin/env python3
"""Checks the committed models and the scene files that use them; exits 1 naming each problem.

- every Models/*.obj parses (v/vt/vn on every corner, indices in range, triangles or quads),
  its normals are unit length, its uvs lie inside the picture, and each face is wound so that
  it faces the way its normals point (a face wound backwards is culled by the renderer);
- every "Models/..." path that a scene or template names (a MeshRenderer's model or texture, a
  picture) is a file that exists.

Run: python3 tools/meshes/check_models.py [--assets DIR]
"""
import argparse
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import meshkit as mk  # noqa: E402

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")


def model_problems(path):
    try:
        pos, uvs, nrm, faces = mk.read_obj(path)
    except (OSError, ValueError) as e:
        return [str(e)]
    out = []
    for i, n in enumerate(nrm):
        if abs(math.sqrt(sum(c * c for c in n)) - 1) > 0.01:
            out.append(f"{path}: normal {i + 1} is not unit length")
    for i, t in enumerate(uvs):
        if not all(-1e-6 <= c <= 1 + 1e-6 for c in t):
            out.append(f"{path}: uv {i + 1} lies outside the picture")
    backwards = 0
    for face in faces:
        points = [pos[v] for v, _, _ in face]
        wound = mk.face_normal(points)
        if all(abs(c) < 1e-12 for c in wound):
            continue
        shading = [sum(nrm[n][k] for _, _, n in face) for k in range(3)]
        if sum(wound[k] * shading[k] for k in range(3)) <= 0:
            backwards += 1
    if backwards:
        out.append(f"{path}: {backwards} faces are wound against their normals")
    return out


def referenced_paths(value):
    """Every string "Models/..." anywhere in a scene document."""
    if isinstance(value, dict):
        for v in value.values():
            yield from referenced_paths(v)
    elif isinstance(value, list):
        for v in value:
            yield from referenced_paths(v)
    elif isinstance(value, str) and value.startswith("Models/"):
        yield value


def reference_problems(assets):
    out = []
    resources = os.path.join(assets, "Resources")
    for folder in ("scenes", "templates"):
        root = os.path.join(assets, folder)
        for name in sorted(os.listdir(root)):
            if not name.endswith(".json"):
                continue
            with open(os.path.join(root, name)) as f:
                doc = json.load(f)
            for ref in sorted(set(referenced_paths(doc))):
                file = os.path.join(resources, ref if ref.endswith(".obj") else ref + ".png")
                if ".." in ref.split("/") or not os.path.isfile(file):
                    out.append(f"assets/{folder}/{name}: '{ref}' names no file under assets/Resources")
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--assets", default=ASSETS)
    args = parser.parse_args()
    folder = os.path.join(args.assets, "Resources", "Models")
    problems = []
    names = sorted(n for n in os.listdir(folder) if n.endswith(".obj")) if os.path.isdir(folder) else []
    if not names:
        problems.append(f"{folder}: no models")
    for name in names:
        problems += model_problems(os.path.join(folder, name))
    problems += reference_problems(args.assets)
    for p in problems:
        print(p)
    if problems:
        return 1
    print(f"{len(names)} models are well formed and every model a scene names exists")
    return 0


if __name__ == "__main__":
    sys.exit(main())
