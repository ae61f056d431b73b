#!/usr/bin/env python3
"""Writes the game's models: the vehicles, the street furniture and the pick-ups, as OBJ files
under Resources/Models, with the two atlas pictures that colour them (Vehicles.png, Props.png).

Run: python3 tools/meshes/make_meshes.py [--out ASSETS_RESOURCES_DIR]   (default assets/Resources)
Every file is the same byte for byte on every run. See docs/models.md for the atlas layout.
"""
import argparse
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import meshkit as mk  # noqa: E402

# ----------------------------------------------------------------------------- the vehicle atlas
# 16 columns of materials; each of the 8 rows is one paint colour, row 0 at the bottom of the
# picture (the models use row 0; a MeshRenderer's uvOffset [0, row / 8] moves them up to another
# row). Only the two paint columns differ from row to row.

V_COLS, V_ROWS, CELL_PX = 16, 8, 32
PAINT, PAINT_DARK, GLASS, CHROME, PLASTIC, TYRE, RIM, HEADLIGHT, TAILLIGHT, INDICATOR, GRILLE, PLATE, \
    UNDER, INTERIOR, SIGN, ACCENT = range(16)
PAINTS = [  # row: name, paint
    ("red", (0.80, 0.10, 0.09)), ("blue", (0.10, 0.32, 0.78)), ("yellow", (0.97, 0.76, 0.08)),
    ("green", (0.13, 0.50, 0.27)), ("white", (0.92, 0.92, 0.90)), ("black", (0.10, 0.11, 0.13)),
    ("orange", (0.95, 0.48, 0.08)), ("silver", (0.62, 0.65, 0.68)),
]
ROW = {name: i for i, (name, _) in enumerate(PAINTS)}


def vehicle_atlas():
    a = mk.Atlas(V_COLS, V_ROWS, CELL_PX, rows_up=True)
    for row, (_, (r, g, b)) in enumerate(PAINTS):
        # Paint with a soft top light, so that flat faces under a projected cell read as metal.
        a.paint(PAINT, row, lambda x, y: (r * (1.08 - 0.16 * y), g * (1.08 - 0.16 * y), b * (1.08 - 0.16 * y), 1))
        a.fill(PAINT_DARK, row, (r * 0.55, g * 0.55, b * 0.55, 1))
        a.paint(GLASS, row, lambda x, y: _glass(x, y))
        a.paint(CHROME, row, lambda x, y: (0.78 - 0.2 * y, 0.8 - 0.2 * y, 0.83 - 0.18 * y, 1))
        a.fill(PLASTIC, row, (0.12, 0.12, 0.13, 1))
        a.paint(TYRE, row, lambda x, y: (0.07, 0.07, 0.08, 1) if int(y * 8) % 2 else (0.1, 0.1, 0.11, 1))
        a.paint(RIM, row, _rim)
        a.paint(HEADLIGHT, row, lambda x, y: _lamp(x, y, (1.0, 0.97, 0.85), (0.75, 0.78, 0.82)))
        a.paint(TAILLIGHT, row, lambda x, y: _lamp(x, y, (1.0, 0.18, 0.12), (0.55, 0.05, 0.04)))
        a.fill(INDICATOR, row, (1.0, 0.62, 0.1, 1))
        a.paint(GRILLE, row, lambda x, y: (0.06, 0.06, 0.07, 1) if int(y * 6) % 2 else (0.3, 0.31, 0.33, 1))
        a.paint(PLATE, row, lambda x, y: (0.15, 0.15, 0.2, 1) if 0.3 < y < 0.7 and int(x * 10) % 2 and 0.1 < x < 0.9
                else (0.95, 0.95, 0.92, 1))
        a.fill(UNDER, row, (0.05, 0.05, 0.06, 1))
        a.fill(INTERIOR, row, (0.16, 0.14, 0.13, 1))
        a.paint(SIGN, row, _taxi_sign)
        a.fill(ACCENT, row, (0.95, 0.95, 0.93, 1))
    return a


def _glass(x, y):
    # Dark blue glass with a pale diagonal reflection.
    streak = 0.18 if 0.25 < (x + y * 0.6) % 1.0 < 0.42 else 0.0
    return (0.16 + streak, 0.24 + streak, 0.32 + streak, 1)


def _rim(x, y):
    dx, dy = x - 0.5, y - 0.5
    r = math.hypot(dx, dy) * 2
    a = math.atan2(dy, dx)
    if r > 0.92:
        return (0.55, 0.57, 0.6, 1)
    if r < 0.3:
        return (0.82, 0.83, 0.86, 1)
    spoke = math.cos(5 * a) > 0.35   # five spokes
    return (0.8, 0.81, 0.84, 1) if spoke else (0.16, 0.16, 0.18, 1)


def _lamp(x, y, lit, rim):
    r = math.hypot(x - 0.5, (y - 0.5) * 1.6) * 2
    k = max(0.0, 1 - r)
    return (rim[0] + (lit[0] - rim[0]) * min(1, k * 2.5), rim[1] + (lit[1] - rim[1]) * min(1, k * 2.5),
            rim[2] + (lit[2] - rim[2]) * min(1, k * 2.5), 1)


# "TAXI" in a 3 x 5 pixel font, for the cab's roof sign.
GLYPHS = {"T": ["111", "010", "010", "010", "010"], "A": ["010", "101", "111", "101", "101"],
          "X": ["101", "101", "010", "101", "101"], "I": ["111", "010", "010", "010", "111"]}


def _taxi_sign(x, y):
    word = "TAXI"
    gx = int((x - 0.06) / 0.88 * 16)        # 4 letters of 3 columns with one space: 16 columns
    gy = int((y - 0.25) / 0.5 * 5)
    if 0 <= gx < 16 and 0 <= gy < 5 and gx % 4 < 3 and GLYPHS[word[gx // 4]][gy][gx % 4] == "1":
        return (0.1, 0.08, 0.05, 1)
    return (1.0, 0.86, 0.25, 1)


VA = vehicle_atlas()


def vc(col):
    """A vehicle atlas cell (row 0: the MeshRenderer's uvOffset moves it to another paint)."""
    return VA.cell(col, 0)


# ----------------------------------------------------------------------------- vehicles

def body_profile(length, sill, points, wheels_z, arch_r, arch_y):
    """A side profile from the sill round the top `points` [(z, y), ...] (front to back), with a
    wheel arch cut round each wheel; returns (profile, set of arch edge indices)."""
    rear, front = -length / 2, length / 2
    bottom = [(rear + 0.12, sill)]
    arches = set()
    for wz in sorted(wheels_z):
        # The arch: a half-octagon over the wheel, from the sill up and down again.
        start = len(bottom)
        steps = 7
        for k in range(steps + 1):
            a = math.pi - math.pi * k / steps
            z, y = wz + arch_r * math.cos(a), arch_y + arch_r * math.sin(a)
            bottom.append((z, max(y, sill) if k in (0, steps) else y))
        bottom[start] = (bottom[start][0], sill)
        bottom[-1] = (bottom[-1][0], sill)
        arches.update(range(start, start + steps))
    bottom.append((front - 0.12, sill))
    profile = bottom + points
    return profile, arches


def car(look):
    """A car body (no wheels) from its measurements, in metres:
    length, width; sill (the body's lowest edge); arch (wheel arch radius), wheel_y (axle height),
    wheels_z (axle positions); top (the body's side outline above the sill, front to back);
    cabin (front base, front roof, rear roof, rear base of the glasshouse); tumble (how much the
    cabin narrows to its roof); pillars ((z, half width) cuts in the side glass); headlight_y,
    taillight_y, lamp_w; mirror (z, y); seams (z of door seams) over seam_h (from, to); and
    optionally bumper (from, to), bevel, window_inset, grille_w, extras (meshes added)."""
    L, W = look["length"], look["width"]
    sill, arch_r, arch_y = look["sill"], look["arch"], look["wheel_y"]
    profile, arches = body_profile(L, sill, look["top"], look["wheels_z"], arch_r, arch_y)
    nose, tail = L / 2, -L / 2

    def edge(i, n):
        if i in arches:
            return vc(UNDER)
        if n[1] < -0.7:   # the floor
            return vc(UNDER)
        return vc(PAINT)

    m = mk.extrude(profile, W, edge, side_uv=vc(PAINT), bevel=look.get("bevel", 0.06))
    # The glasshouse: a cabin narrowing to its roof, its windscreen and rear window in glass.
    cab = look["cabin"]            # [(z, y)] front base, front roof, rear roof, rear base
    belt = min(y for _, y in cab)
    roof = max(y for _, y in cab)
    tumble = look.get("tumble", 0.12)
    inset = lambda z, y: tumble * (y - belt) / max(roof - belt, 1e-6)
    cw = W - 0.1

    def cab_edge(i, n):
        if n[1] > 0.9:
            return vc(PAINT)
        return vc(GLASS)

    m.add(mk.extrude(cab, cw, cab_edge, side_uv=vc(PAINT), inset=inset))
    # Side windows on the cabin's sides, split by the pillars.
    m.add(side_windows(cab, cw / 2, inset, look.get("pillars", []), look.get("window_inset", 0.06)))
    # Bumpers, lights, grille and plates on the nose and the tail.
    bh = look.get("bumper", (sill - 0.02, sill + 0.2))
    bumper_uv = vc(look.get("bumper_col", PLASTIC))
    m.add(mk.bevel_box((W + 0.04, bh[1] - bh[0], 0.22), 0.05, (0, (bh[0] + bh[1]) / 2, nose - 0.07), bumper_uv))
    m.add(mk.bevel_box((W + 0.04, bh[1] - bh[0], 0.22), 0.05, (0, (bh[0] + bh[1]) / 2, tail + 0.07), bumper_uv))
    hy = look["headlight_y"]
    lamp_w = look.get("lamp_w", 0.34)
    for s in (1, -1):
        x = s * (W / 2 - 0.08 - lamp_w / 2)
        m.add(mk.box((lamp_w, 0.13, 0.04), (x, hy, nose + 0.01), {"+z": vc(HEADLIGHT), "+x": vc(CHROME), "-x": vc(CHROME),
                                                                    "+y": vc(CHROME)}, project=True))
        m.add(mk.box((0.09, 0.08, 0.03), (s * (W / 2 - 0.06), hy - 0.12, nose + 0.005), {"+z": vc(INDICATOR)}))
        m.add(mk.box((lamp_w * 0.9, 0.14, 0.04), (s * (W / 2 - 0.08 - lamp_w * 0.45), look["taillight_y"], tail - 0.01),
                     {"-z": vc(TAILLIGHT), "+x": vc(PLASTIC), "-x": vc(PLASTIC), "+y": vc(PLASTIC)}, project=True))
        # Door mirrors.
        mz, my = look["mirror"]
        m.add(mk.bevel_box((0.14, 0.11, 0.16), 0.03, (s * (cw / 2 + 0.06), my, mz), vc(PAINT_DARK)))
    gw = look.get("grille_w", W * 0.42)
    m.add(mk.box((gw, 0.16, 0.04), (0, hy - 0.04, nose + 0.005), {"+z": vc(GRILLE)}, project=True))
    m.add(mk.box((0.5, 0.12, 0.02), (0, (bh[0] + bh[1]) / 2, nose + 0.045), {"+z": vc(PLATE)}, project=True))
    m.add(mk.box((0.5, 0.12, 0.02), (0, look["taillight_y"] - 0.16, tail - 0.01), {"-z": vc(PLATE)}, project=True))
    # Door seams and sills: dark lines on the flanks.
    for z in look.get("seams", []):
        for s in (1, -1):
            m.add(mk.box((0.01, look["seam_h"][1] - look["seam_h"][0], 0.015),
                         (s * (W / 2 + 0.001), sum(look["seam_h"]) / 2, z), {"+x" if s > 0 else "-x": vc(PLASTIC)}))
    for extra in look.get("extras", []):
        m.add(extra)
    return m


def side_windows(cab, half, inset, pillars, margin):
    """The cabin's side glass, a little proud of both sides: the cabin profile shrunk by `margin`
    and cut at each pillar (z, half width)."""
    pieces = [mk.shrink(cab, margin)]
    for pz, pw in pillars:
        cut = []
        for poly in pieces:
            cut += [p for p in (_clip(poly, pz - pw, -1), _clip(poly, pz + pw, 1)) if len(p) >= 3]
        pieces = cut
    m = mk.Mesh()
    for poly in pieces:
        for s in (1, -1):
            pts3 = [(s * (half - inset(z, y) + 0.006), y, z) for z, y in poly]
            m.add(mk.polygon(pts3, mk.facing(pts3, (s, 0, 0)), vc(GLASS), project=True))
    return m


def _clip(poly, z0, keep):
    """The part of a convex (z, y) polygon with keep * (z - z0) >= 0."""
    out = []
    for i in range(len(poly)):
        a, b = poly[i], poly[(i + 1) % len(poly)]
        ina, inb = keep * (a[0] - z0) >= 0, keep * (b[0] - z0) >= 0
        if ina:
            out.append(a)
        if ina != inb:
            t = (z0 - a[0]) / (b[0] - a[0])
            out.append((z0, a[1] + t * (b[1] - a[1])))
    return out


def wheel_mesh():
    return mk.wheel(0.38, 0.26, 12, vc(TYRE), vc(RIM), vc(CHROME))


PLAYER_WHEELS = (1.35, -1.3)  # z of the axles; x 0.85, radius 0.38 (the physics' wheel table)

CAR_SPECS = {
    # A low two-seater: long bonnet, short cabin well back, a ducktail.
    "Roadster": dict(length=4.05, width=1.78, sill=0.3, arch=0.44, wheel_y=0.38, wheels_z=PLAYER_WHEELS,
                     top=[(2.03, 0.45), (2.03, 0.72), (1.92, 0.87), (0.55, 0.99), (-1.45, 1.01), (-1.92, 1.05),
                          (-2.03, 0.96), (-2.03, 0.45)],
                     cabin=[(0.55, 0.97), (-0.15, 1.31), (-0.85, 1.31), (-1.45, 0.99)], tumble=0.16,
                     pillars=[], headlight_y=0.72, taillight_y=0.88, mirror=(0.35, 1.06), seams=[0.45, -0.95],
                     seam_h=(0.35, 0.95), lamp_w=0.36),
    # A big estate with a high roof running to the tail.
    "Cruiser": dict(length=4.1, width=1.82, sill=0.36, arch=0.45, wheel_y=0.38, wheels_z=PLAYER_WHEELS,
                    top=[(2.05, 0.5), (2.05, 0.82), (1.85, 0.95), (0.8, 1.02), (-2.0, 1.05), (-2.05, 0.95),
                         (-2.05, 0.5)],
                    cabin=[(0.8, 1.0), (0.05, 1.62), (-1.85, 1.62), (-2.0, 1.04)], tumble=0.1,
                    pillars=[(-0.6, 0.05), (-1.45, 0.04)], headlight_y=0.78, taillight_y=0.92, mirror=(0.65, 1.12),
                    seams=[0.7, -0.55], seam_h=(0.42, 1.0), lamp_w=0.32),
    # A small hatchback: short bonnet, tall cabin and an upright tailgate.
    "Hatchback": dict(length=4.0, width=1.76, sill=0.32, arch=0.44, wheel_y=0.38, wheels_z=PLAYER_WHEELS,
                      top=[(2.0, 0.48), (2.0, 0.74), (1.85, 0.86), (1.0, 0.97), (-1.9, 1.0), (-2.0, 0.9),
                           (-2.0, 0.48)],
                      cabin=[(1.0, 0.95), (0.2, 1.52), (-1.65, 1.5), (-1.9, 0.98)], tumble=0.12,
                      pillars=[(-0.55, 0.05)], headlight_y=0.72, taillight_y=0.88, mirror=(0.85, 1.05),
                      seams=[0.9, -0.5], seam_h=(0.38, 0.95)),
    # The cab: a three-box saloon with a chequered band.
    "Taxi": dict(length=4.1, width=1.8, sill=0.32, arch=0.44, wheel_y=0.38, wheels_z=PLAYER_WHEELS,
                 top=[(2.05, 0.48), (2.05, 0.76), (1.9, 0.9), (0.75, 0.98), (-1.2, 1.0), (-1.95, 0.99),
                      (-2.05, 0.86), (-2.05, 0.48)],
                 cabin=[(0.75, 0.96), (0.1, 1.45), (-0.85, 1.45), (-1.25, 0.98)], tumble=0.12,
                 pillars=[(-0.35, 0.05)], headlight_y=0.68, taillight_y=0.84, mirror=(0.6, 1.0),
                 seams=[0.7, -0.35], seam_h=(0.38, 0.92)),
}

AI_SPECS = {
    # name: look, wheel (x, z, radius) as the AI car's physics has it
    "Sedan": dict(length=4.2, width=1.8, sill=0.32, arch=0.42, wheel_y=0.36, wheels_z=(1.35, -1.35),
                  top=[(2.1, 0.46), (2.1, 0.76), (1.95, 0.88), (0.8, 0.97), (-1.25, 1.0), (-2.0, 0.99),
                       (-2.1, 0.86), (-2.1, 0.46)],
                  cabin=[(0.8, 0.93), (0.15, 1.52), (-0.85, 1.52), (-1.3, 0.96)], tumble=0.12,
                  pillars=[(-0.3, 0.05)], headlight_y=0.68, taillight_y=0.84, mirror=(0.65, 1.02),
                  seams=[0.75, -0.3], seam_h=(0.38, 0.93)),
    "Van": dict(length=4.9, width=2.0, sill=0.4, arch=0.5, wheel_y=0.42, wheels_z=(1.55, -1.55),
                top=[(2.45, 0.55), (2.45, 1.0), (2.3, 1.15), (1.7, 1.3), (-2.45, 1.35), (-2.45, 0.55)],
                cabin=[(1.7, 1.28), (1.05, 2.3), (-2.4, 2.35), (-2.45, 1.33)], tumble=0.06,
                pillars=[(-1.0, 1.45)], headlight_y=0.95, taillight_y=1.1,
                mirror=(1.5, 1.5), seams=[1.6, 0.3], seam_h=(0.45, 1.3), lamp_w=0.3, bumper=(0.36, 0.62)),
    "Bus": dict(length=8.0, width=2.5, sill=0.45, arch=0.62, wheel_y=0.5, wheels_z=(2.6, -2.6),
                top=[(4.0, 0.6), (4.0, 1.3), (3.9, 1.5), (-4.0, 1.5), (-4.0, 0.6)],
                cabin=[(3.98, 1.48), (3.9, 2.98), (-3.95, 3.0), (-3.98, 1.48)], tumble=0.05,
                pillars=[(3.0, 0.07), (2.0, 0.07), (1.0, 0.07), (0.0, 0.07), (-1.0, 0.07), (-2.0, 0.07), (-3.0, 0.07)],
                headlight_y=0.95, taillight_y=1.2, mirror=(3.85, 2.2), seams=[3.2, 2.2], seam_h=(0.55, 1.45),
                lamp_w=0.32, bumper=(0.42, 0.7), bevel=0.08, window_inset=0.12),
}


def roof_sign():
    """The cab's lit roof sign, its own model (drawn unlit)."""
    return mk.bevel_box((0.7, 0.24, 0.3), 0.04, (0, 0.12, 0), {"+z": vc(SIGN), "-z": vc(SIGN), "+y": vc(ACCENT),
                                                               "-y": vc(PLASTIC), "+x": vc(ACCENT), "-x": vc(ACCENT)},
                        project=True)


def taxi_extras():
    """The chequered band along both flanks and the sign's foot on the roof."""
    m = mk.Mesh()
    for s in (1, -1):
        for k in range(16):
            z0 = -1.6 + k * 0.2
            col = PLASTIC if k % 2 else ACCENT
            m.add(mk.box((0.012, 0.08, 0.2), (s * (0.9 + 0.004), 0.74, z0 + 0.1), {"+x" if s > 0 else "-x": vc(col)}))
    m.add(mk.box((0.5, 0.04, 0.2), (0, 1.44, -0.35), vc(PLASTIC)))
    return m


def roof_rails(roof_y, x, z_front, z_rear):
    """Two rails along the roof on short feet."""
    m = mk.Mesh()
    for s in (1, -1):
        m.add(mk.box((0.05, 0.05, z_front - z_rear), (s * x, roof_y + 0.09, (z_front + z_rear) / 2), vc(CHROME)))
        for z in (z_front - 0.05, z_rear + 0.05):
            m.add(mk.box((0.06, 0.08, 0.08), (s * x, roof_y + 0.03, z), vc(PLASTIC)))
    return m


def van_extras():
    m = mk.Mesh()
    for s in (1, -1):   # a pale band along the flanks
        m.add(mk.box((0.012, 0.12, 3.8), (s * (1.0 + 0.004), 1.05, -0.5), {"+x" if s > 0 else "-x": vc(ACCENT)}))
    return m


def bus_extras():
    m = mk.Mesh()
    for s in (1, -1):   # the livery band under the windows and a door on the kerb side
        m.add(mk.box((0.012, 0.14, 7.7), (s * (1.25 + 0.004), 1.38, 0), {"+x" if s > 0 else "-x": vc(ACCENT)}))
    m.add(mk.box((0.012, 2.2, 1.0), (1.25 + 0.006, 1.6, 3.2), {"+x": vc(GLASS)}, project=True))
    # A destination board over the windscreen and a roof unit.
    m.add(mk.box((1.6, 0.28, 0.03), (0, 2.75, 4.0), {"+z": vc(INDICATOR)}))
    m.add(mk.bevel_box((1.4, 0.25, 2.0), 0.06, (0, 3.1, -1.5), vc(CHROME)))
    return m


def vehicles():
    out = {}
    specs = dict(CAR_SPECS)
    specs["Taxi"] = dict(specs["Taxi"], extras=[taxi_extras()])
    specs["Cruiser"] = dict(specs["Cruiser"], extras=[roof_rails(1.62, 0.62, 0.05, -1.75)])
    for name, look in specs.items():
        out[name] = car(look)
    for name, look in AI_SPECS.items():
        extra = {"Van": van_extras, "Bus": bus_extras}.get(name)
        out[name] = car(dict(look, extras=[extra()] if extra else []))
    out["TaxiSign"] = roof_sign()
    out["Wheel"] = wheel_mesh()
    return out


# ----------------------------------------------------------------------------- the props atlas
# One row of colours (row 0, at the bottom) and a row of glowing colours for unlit parts (row 1);
# rows 2 and 3 are row 0 with the tree leaves in autumn and in blossom (uvOffset [0, 2 / 8] and
# [0, 3 / 8] on a tree).

P_COLS, P_ROWS = 16, 8
BARK, LEAF, CONIFER, LEAF_LIGHT, METAL, LAMP_GLOW, LAMP_RED, LAMP_AMBER, LAMP_GREEN, WOOD, BIN, HYDRANT, \
    CONE, WHITE, CONCRETE, BLACK = range(16)
GOLD, GOLD_GLOW, CAN_RED, CAN_DARK, GATE_WHITE, GATE_RED, CHEQUER, GLOW_CYAN, GLOW_GREEN, STRIPES, LAMP_OFF, \
    SILVER, GLOW_WHITE, GLOW_ORANGE, BEAM, GLOW_GOLD = range(16)   # row 1


def props_atlas():
    a = mk.Atlas(P_COLS, P_ROWS, CELL_PX, rows_up=True)
    leaves = {0: ((0.22, 0.52, 0.2), (0.1, 0.34, 0.16), (0.45, 0.68, 0.25)),
              2: ((0.85, 0.45, 0.1), (0.55, 0.25, 0.08), (0.95, 0.7, 0.2)),
              3: ((0.95, 0.68, 0.78), (0.3, 0.48, 0.25), (1.0, 0.85, 0.9))}
    for row in range(P_ROWS):
        leaf, conifer, light = leaves.get(row, leaves[0])
        a.paint(BARK, row, lambda x, y: (0.36, 0.25, 0.16, 1) if int(x * 6) % 2 else (0.3, 0.2, 0.13, 1))
        a.paint(LEAF, row, lambda x, y, c=leaf: _speckle(c, x, y))
        a.paint(CONIFER, row, lambda x, y, c=conifer: _speckle(c, x, y))
        a.paint(LEAF_LIGHT, row, lambda x, y, c=light: _speckle(c, x, y))
        a.fill(METAL, row, (0.2, 0.22, 0.24, 1))
        a.fill(LAMP_GLOW, row, (1.0, 0.95, 0.78, 1))
        a.fill(LAMP_RED, row, (1.0, 0.12, 0.08, 1))
        a.fill(LAMP_AMBER, row, (1.0, 0.68, 0.08, 1))
        a.fill(LAMP_GREEN, row, (0.15, 1.0, 0.45, 1))
        a.paint(WOOD, row, lambda x, y: (0.58, 0.38, 0.2, 1) if int(y * 5) % 2 == 0 else (0.5, 0.32, 0.17, 1))
        a.fill(BIN, row, (0.16, 0.4, 0.24, 1))
        a.fill(HYDRANT, row, (0.82, 0.12, 0.1, 1))
        a.fill(CONE, row, (1.0, 0.45, 0.05, 1))
        a.fill(WHITE, row, (0.95, 0.95, 0.95, 1))
        a.fill(CONCRETE, row, (0.6, 0.6, 0.58, 1))
        a.fill(BLACK, row, (0.06, 0.06, 0.07, 1))
    r1 = 1
    a.paint(GOLD, r1, lambda x, y: (1.0, 0.78 - 0.2 * y, 0.15, 1))
    a.fill(GOLD_GLOW, r1, (1.0, 0.9, 0.35, 1))
    a.fill(CAN_RED, r1, (0.85, 0.1, 0.08, 1))
    a.fill(CAN_DARK, r1, (0.25, 0.05, 0.04, 1))
    a.fill(GATE_WHITE, r1, (0.96, 0.96, 0.96, 1))
    a.fill(GATE_RED, r1, (0.9, 0.12, 0.12, 1))
    a.paint(CHEQUER, r1, lambda x, y: (0.05, 0.05, 0.05, 1) if (int(x * 4) + int(y * 2)) % 2 else (1, 1, 1, 1))
    a.fill(GLOW_CYAN, r1, (0.35, 0.95, 1.0, 1))
    a.fill(GLOW_GREEN, r1, (0.3, 1.0, 0.4, 1))
    a.paint(STRIPES, r1, lambda x, y: (0.9, 0.1, 0.1, 1) if int((x + y) * 4) % 2 else (0.96, 0.96, 0.96, 1))
    a.fill(LAMP_OFF, r1, (0.12, 0.12, 0.13, 1))
    a.fill(SILVER, r1, (0.7, 0.72, 0.75, 1))
    a.fill(GLOW_WHITE, r1, (1, 1, 1, 1))
    a.fill(GLOW_ORANGE, r1, (1.0, 0.55, 0.1, 1))
    # A beam of light: bright at its foot, fading upward (drawn transparent).
    a.paint(BEAM, r1, lambda x, y: (1, 1, 1, 0.05 + 0.55 * y))
    a.fill(GLOW_GOLD, r1, (1.0, 0.82, 0.2, 1))
    return a


def _speckle(c, x, y):
    k = 0.88 + 0.24 * ((int(x * 8) * 7 + int(y * 8) * 3) % 5) / 4
    return (c[0] * k, c[1] * k, c[2] * k, 1)


PA = props_atlas()


def pc(col, row=0):
    return PA.cell(col, row)


# ----------------------------------------------------------------------------- street furniture

def blob(radius, center, uv, squash=1.0, seed=0):
    """A low-poly ball of foliage (an octahedron split once, its corners pushed in and out)."""
    verts = [(1, 0, 0), (-1, 0, 0), (0, 1, 0), (0, -1, 0), (0, 0, 1), (0, 0, -1)]
    faces = [(0, 2, 4), (4, 2, 1), (1, 2, 5), (5, 2, 0), (4, 3, 0), (1, 3, 4), (5, 3, 1), (0, 3, 5)]
    mids = {}

    def mid(a, b):
        key = (min(a, b), max(a, b))
        if key not in mids:
            p = [(verts[a][k] + verts[b][k]) / 2 for k in range(3)]
            n = math.sqrt(sum(c * c for c in p))
            verts.append(tuple(c / n for c in p))
            mids[key] = len(verts) - 1
        return mids[key]

    split = []
    for a, b, c in faces:
        ab, bc, ca = mid(a, b), mid(b, c), mid(c, a)
        split += [(a, ab, ca), (ab, b, bc), (ca, bc, c), (ab, bc, ca)]
    pts = []
    for i, v in enumerate(verts):
        k = 1.0 + 0.12 * math.sin(i * 2.7 + seed * 1.3)
        pts.append((center[0] + v[0] * radius * k, center[1] + v[1] * radius * squash * k, center[2] + v[2] * radius * k))
    m = mk.Mesh()
    for a, b, c in split:
        tri = [pts[a], pts[b], pts[c]]
        out = [sum(p[k] for p in tri) / 3 - center[k] for k in range(3)]
        m.add(mk.polygon(tri, mk.facing(tri, out), uv))
    return m


def tree_round():
    m = mk.cylinder(0.14, 2.6, 7, center=(0, 1.3, 0), uv=pc(BARK), radius2=0.1, caps=(False, True))
    m.add(blob(1.5, (0, 3.4, 0), pc(LEAF), 0.85, 1), blob(1.0, (0.9, 3.0, 0.3), pc(LEAF_LIGHT), 0.9, 2),
          blob(1.0, (-0.7, 3.2, -0.6), pc(LEAF), 0.9, 3), blob(0.9, (0.1, 4.3, -0.2), pc(LEAF_LIGHT), 0.9, 4))
    return m


def tree_conifer():
    m = mk.cylinder(0.16, 1.4, 7, center=(0, 0.7, 0), uv=pc(BARK), caps=(False, True))
    for k, (r, y0, h) in enumerate([(1.6, 1.0, 2.2), (1.25, 2.2, 2.0), (0.9, 3.4, 1.8), (0.55, 4.5, 1.5)]):
        m.add(mk.cylinder(r, h, 9, center=(0, y0 + h / 2, 0), uv=pc(CONIFER), radius2=0.0, smooth=False,
                          caps=(True, False)).turned("y", k * 20))
    return m


def tree_poplar():
    m = mk.cylinder(0.12, 1.6, 6, center=(0, 0.8, 0), uv=pc(BARK), caps=(False, True))
    m.add(mk.lathe([(0.0, 1.2), (0.7, 1.7), (1.0, 2.8), (0.95, 4.2), (0.6, 5.4), (0.0, 6.2)], 9, pc(LEAF), smooth=False))
    return m


def street_lamp():
    """A pole 6 m tall with an arm reaching 1.4 m over the road (+Z); the glass is StreetLampGlow."""
    m = mk.cylinder(0.2, 0.5, 8, center=(0, 0.25, 0), uv=pc(METAL), radius2=0.12)
    m.add(mk.cylinder(0.08, 5.6, 8, center=(0, 3.3, 0), uv=pc(METAL), radius2=0.06, caps=(False, True)))
    m.add(mk.box((0.08, 0.08, 1.5), (0, 6.0, 0.7), pc(METAL)))
    m.add(mk.bevel_box((0.36, 0.16, 0.6), 0.05, (0, 5.98, 1.45), pc(METAL)))
    return m


def street_lamp_glow():
    return mk.box((0.28, 0.04, 0.5), (0, 5.88, 1.45), pc(LAMP_GLOW))


TRAFFIC_LAMPS = [("Red", 3.55), ("Amber", 3.2), ("Green", 2.85)]   # lamp centre heights


def traffic_light():
    """A post with a head of three lamps facing +Z (the lamps themselves are TrafficLamp)."""
    m = mk.cylinder(0.09, 3.0, 8, center=(0, 1.5, 0), uv=pc(METAL), caps=(False, True))
    m.add(mk.cylinder(0.16, 0.2, 8, center=(0, 0.1, 0), uv=pc(METAL)))
    m.add(mk.bevel_box((0.4, 1.15, 0.26), 0.04, (0, 3.2, 0.05), pc(METAL)))
    m.add(mk.box((0.56, 1.3, 0.02), (0, 3.2, -0.1), pc(BLACK)))   # the backing board
    for _, y in TRAFFIC_LAMPS:   # visors over each lamp
        m.add(mk.box((0.3, 0.03, 0.16), (0, y + 0.15, 0.26), {"+y": pc(METAL), "-y": pc(BLACK), "+z": pc(METAL)}))
    return m


def traffic_lamp():
    """One lamp lens, centred on its object and facing +Z; the light's three lamps stand at
    (0, 3.55 / 3.2 / 2.85, 0.19) from the post's foot. White: the renderer's colour tints it."""
    return mk.cylinder(0.12, 0.03, 10, axis="z", uv=pc(GLOW_WHITE, 1))


def bench():
    m = mk.Mesh()
    for k in range(3):   # seat slats and back slats
        m.add(mk.box((1.8, 0.04, 0.14), (0, 0.03, -0.17 + k * 0.17), pc(WOOD)))
        m.add(mk.box((1.8, 0.11, 0.04), (0, 0.12 + k * 0.13, -0.27), pc(WOOD)))
    for x in (-0.8, 0.8):
        m.add(mk.box((0.06, 0.45, 0.06), (x, -0.24, 0.18), pc(METAL)), mk.box((0.06, 0.85, 0.06), (x, -0.03, -0.25), pc(METAL)),
              mk.box((0.06, 0.04, 0.5), (x, 0.0, -0.02), pc(METAL)))
    return m


def bin_():
    m = mk.cylinder(0.28, 0.9, 10, center=(0, -0.05, 0), uv=pc(BIN), caps=(True, False))
    m.add(mk.cylinder(0.31, 0.1, 10, center=(0, 0.45, 0), uv=pc(METAL), radius2=0.25))
    m.add(mk.cylinder(0.295, 0.06, 10, center=(0, 0.2, 0), uv=pc(METAL), caps=(False, False)))
    return m


def hydrant():
    m = mk.lathe([(0.0, -0.4), (0.2, -0.4), (0.2, -0.33), (0.14, -0.3), (0.14, 0.18), (0.17, 0.2), (0.17, 0.26),
                  (0.12, 0.3), (0.06, 0.4), (0.0, 0.42)], 10, pc(HYDRANT), smooth=False)
    m.add(mk.cylinder(0.06, 0.46, 8, center=(0, 0.08, 0), axis="x", uv=pc(HYDRANT)))
    m.add(mk.cylinder(0.07, 0.12, 8, center=(0, 0.08, 0.17), axis="z", uv=pc(SILVER, 1)))
    return m


def cone():
    m = mk.box((0.5, 0.05, 0.5), (0, -0.355, 0), pc(BLACK))
    m.add(mk.cylinder(0.2, 0.32, 12, center=(0, -0.17, 0), uv=pc(CONE), radius2=0.14, caps=(False, False)))
    m.add(mk.cylinder(0.14, 0.1, 12, center=(0, 0.04, 0), uv=pc(WHITE), radius2=0.115, caps=(False, False)))
    m.add(mk.cylinder(0.115, 0.28, 12, center=(0, 0.23, 0), uv=pc(CONE), radius2=0.03, caps=(False, True)))
    return m


def barrier():
    m = mk.Mesh()
    for x in (-0.9, 0.9):
        m.add(mk.box((0.08, 1.0, 0.08), (x, 0, 0), pc(METAL)), mk.box((0.12, 0.05, 0.4), (x, -0.475, 0), pc(METAL)))
    m.add(mk.box((1.9, 0.3, 0.05), (0, 0.25, 0), {"+z": pc(STRIPES, 1), "-z": pc(STRIPES, 1), "+y": pc(WHITE),
                                                 "-y": pc(WHITE), "+x": pc(WHITE), "-x": pc(WHITE)}, project=True))
    m.add(mk.box((1.9, 0.16, 0.05), (0, -0.15, 0), {"+z": pc(STRIPES, 1), "-z": pc(STRIPES, 1), "+y": pc(WHITE),
                                                   "-y": pc(WHITE), "+x": pc(WHITE), "-x": pc(WHITE)}, project=True))
    return m


def barrier_lamps():
    """The barrier's two amber lamps on top of the legs (drawn unlit)."""
    return mk.Mesh().add(*[mk.cylinder(0.07, 0.1, 8, center=(x, 0.55, 0), uv=pc(GLOW_ORANGE, 1)) for x in (-0.9, 0.9)])


# ----------------------------------------------------------------------------- pick-ups and gates

def coin_ring():
    """A gold ring round the pick-up's picture (the picture fills its 1.6 m middle), axle along Z."""
    m = mk.Mesh()
    seg, r_out, r_in, d = 20, 1.0, 0.82, 0.08
    for i in range(seg):
        a0, a1 = 2 * math.pi * i / seg, 2 * math.pi * (i + 1) / seg
        c0, s0, c1, s1 = math.cos(a0), math.sin(a0), math.cos(a1), math.sin(a1)
        for z in (d, -d):
            m.add(mk.polygon([(r_out * c0, r_out * s0, z), (r_out * c1, r_out * s1, z), (r_in * c1, r_in * s1, z),
                              (r_in * c0, r_in * s0, z)], (0, 0, 1 if z > 0 else -1), pc(GOLD, 1)))
        for r, sgn in ((r_out, 1), (r_in, -1)):
            nrm = (sgn * math.cos((a0 + a1) / 2), sgn * math.sin((a0 + a1) / 2), 0)
            m.add(mk.polygon([(r * c0, r * s0, -d), (r * c1, r * s1, -d), (r * c1, r * s1, d), (r * c0, r * s0, d)],
                             nrm, pc(GOLD, 1)))
    return m


def glow_beam(height=7.0, radius=0.6):
    """A column of light that marks a pick-up from afar (drawn transparent, unlit, both sides)."""
    seg = 10
    m = mk.Mesh()
    cell = pc(BEAM, 1)
    for i in range(seg):
        a0, a1 = 2 * math.pi * i / seg, 2 * math.pi * (i + 1) / seg
        quad = [(radius * math.cos(a0), 0, radius * math.sin(a0)), (radius * math.cos(a1), 0, radius * math.sin(a1)),
                (radius * 0.5 * math.cos(a1), height, radius * 0.5 * math.sin(a1)),
                (radius * 0.5 * math.cos(a0), height, radius * 0.5 * math.sin(a0))]
        # The beam fades upward: bottom corners at the cell's bright foot, top corners at its clear top.
        uvs = [(cell[0] + 0.5 * (cell[2] - cell[0]), cell[3])] * 2 + [(cell[0] + 0.5 * (cell[2] - cell[0]), cell[1])] * 2
        n = (math.cos((a0 + a1) / 2), 0.0, math.sin((a0 + a1) / 2))
        m.add(mk.polygon(quad, n, None, uvs=uvs))
    return m


def glow_ring(radius=1.3, width=0.18):
    """A glowing ring lying on the ground round a pick-up."""
    seg = 24
    m = mk.Mesh()
    for i in range(seg):
        a0, a1 = 2 * math.pi * i / seg, 2 * math.pi * (i + 1) / seg
        m.add(mk.polygon([(radius * math.cos(a0), 0.03, radius * math.sin(a0)), (radius * math.cos(a1), 0.03, radius * math.sin(a1)),
                          ((radius - width) * math.cos(a1), 0.03, (radius - width) * math.sin(a1)),
                          ((radius - width) * math.cos(a0), 0.03, (radius - width) * math.sin(a0))], (0, 1, 0), pc(GLOW_GOLD, 1)))
    return m


def jerrycan_mesh():
    """A 20-litre can, 0.9 m tall so that it reads from the road, standing on its object's origin."""
    m = mk.bevel_box((0.36, 0.9, 0.7), 0.07, (0, 0.45, 0), pc(CAN_RED, 1))
    for z in (-0.12, 0.12):   # the pressed ribs on the sides
        m.add(mk.box((0.38, 0.5, 0.04), (0, 0.45, z), {"+x": pc(CAN_DARK, 1), "-x": pc(CAN_DARK, 1)}))
    m.add(mk.bevel_box((0.12, 0.1, 0.42), 0.03, (0, 0.98, -0.08), pc(CAN_RED, 1)))          # the handle
    m.add(mk.box((0.08, 0.1, 0.3), (0, 0.92, -0.08), pc(CAN_DARK, 1)))
    m.add(mk.cylinder(0.06, 0.16, 8, uv=pc(CAN_DARK, 1)).turned("x", 35).moved(0, 0.95, 0.27))   # the spout
    return m


def gate_post():
    """A checkpoint post 4.6 m tall, standing on its object's origin: red and white bands on a
    red foot."""
    m = mk.box((0.7, 0.2, 0.7), (0, 0.1, 0), pc(GATE_RED, 1))
    bands = 6
    for k in range(bands):
        h = 4.4 / bands
        m.add(mk.bevel_box((0.45, h, 0.45), 0.04, (0, 0.2 + h * (k + 0.5), 0), pc(GATE_WHITE if k % 2 else GATE_RED, 1)))
    return m


def gate_banner(span):
    """The banner between the posts, span metres wide, centred on its object."""
    m = mk.bevel_box((span, 0.8, 0.2), 0.05, (0, 0, 0), {"+z": pc(GATE_RED, 1), "-z": pc(GATE_RED, 1), "+y": pc(GATE_WHITE, 1),
                                                      "-y": pc(GATE_WHITE, 1), "+x": pc(GATE_WHITE, 1), "-x": pc(GATE_WHITE, 1)})
    for k in range(int(span // 1.0)):   # a chequered band along both faces
        x = -span / 2 + 0.5 + k
        for z, side in ((0.105, "+z"), (-0.105, "-z")):
            m.add(mk.box((0.5, 0.2, 0.01), (x - 0.25 + 0.5 * (k % 2), -0.22, z), {side: pc(GATE_WHITE, 1)}))
    return m


def gate_glow(span):
    """Glowing strips along the top of the banner and up the posts' inner faces (drawn unlit)."""
    m = mk.box((span - 0.45, 0.1, 0.24), (0, 4.55, 0), pc(GLOW_CYAN, 1))
    for x in (-span / 2 + 0.24, span / 2 - 0.24):
        m.add(mk.box((0.05, 4.2, 0.24), (x, 2.2, 0), pc(GLOW_CYAN, 1)))
    return m


ROAD_SPAN = 12.0   # the width of the road a checkpoint gate spans (the level generator's ROAD)


def furniture():
    return {
        "TreeRound": tree_round(), "TreeConifer": tree_conifer(), "TreePoplar": tree_poplar(),
        "StreetLamp": street_lamp(), "StreetLampGlow": street_lamp_glow(),
        "TrafficLight": traffic_light(), "TrafficLamp": traffic_lamp(),
        "Bench": bench(), "Bin": bin_(), "Hydrant": hydrant(), "Cone": cone(), "Barrier": barrier(),
        "BarrierLamps": barrier_lamps(),
        "CoinRing": coin_ring(), "GlowBeam": glow_beam(), "GlowRing": glow_ring(), "Jerrycan": jerrycan_mesh(),
        "GatePost": gate_post(), "GateBanner": gate_banner(ROAD_SPAN), "GateGlow": gate_glow(ROAD_SPAN),
    }


# ----------------------------------------------------------------------------- pictures
# The cards' pictures of the cars, drawn from the models by tools/meshes/picture.py: the vehicle
# cards show one where no showroom camera draws, and the menu's mode cards show two.

AXLES = {"Roadster": (0.85, 0.38), "Cruiser": (0.85, 0.38), "Hatchback": (0.85, 0.38), "Taxi": (0.85, 0.38)}
CARDS = [  # picture, model, paint, width, height
    ("CardRoadster", "Roadster", "red", 480, 240), ("CardCruiser", "Cruiser", "blue", 480, 240),
    ("CardHatchback", "Hatchback", "yellow", 480, 240), ("CardTaxiYellow", "Taxi", "yellow", 480, 240),
    ("CardTaxiBlack", "Taxi", "black", 480, 240), ("CardTaxiRed", "Taxi", "red", 480, 240),
    ("ModeCruiser", "Cruiser", "blue", 256, 256), ("ModeTaxi", "Taxi", "yellow", 256, 256),
]


def card_picture(models, car_model, paint, width, height):
    import picture
    pic = picture.Picture(width, height)
    wide = width / height
    distance = 6.4 if wide > 1.5 else 7.3
    pic.camera((-distance * 0.62, distance * 0.3, distance * 0.78), (0, 0.72, 0.05), 34)
    offset = (0.0, ROW[paint] / V_ROWS)
    pic.draw(models[car_model], VA, offset)
    x, r = AXLES[car_model]
    for sx in (-1, 1):
        for z in PLAYER_WHEELS:
            pic.draw(models["Wheel"].moved(sx * x, r, z), VA)
    if car_model == "Taxi":
        pic.draw(models["TaxiSign"].moved(*TAXI_SIGN_AT), VA, unlit=True)
    return pic


TAXI_SIGN_AT = (0, 1.46, -0.35)   # where the cab's RoofSign object stands (tools/make_levels.py)


# ----------------------------------------------------------------------------- writing

def write_blob_shadow(path, size=64, darkness=0.7):
    """The soft dark patch drawn under cars: black, its opacity falling off smoothly from the
    middle to nothing at a rounded-rectangle edge, so one picture stretches to any footprint."""
    pixels = bytearray()
    for y in range(size):
        for x in range(size):
            u, v = (x + 0.5) / size * 2 - 1, (y + 0.5) / size * 2 - 1
            r = (abs(u) ** 4 + abs(v) ** 4) ** 0.25    # 0 in the middle, 1 at the edge
            t = min(max((1.0 - r) / 0.5, 0.0), 1.0)
            alpha = darkness * t * t * (3 - 2 * t)
            pixels += bytes((0, 0, 0, int(round(alpha * 255))))
    mk.write_png(path, size, size, bytes(pixels))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=os.path.join(here, "..", "..", "assets", "Resources"),
                        help="the Resources folder to write Models/ into")
    args = parser.parse_args()
    folder = os.path.join(args.out, "Models")
    os.makedirs(folder, exist_ok=True)
    models = dict(vehicles())
    models.update(furniture())
    for name in sorted(models):
        mk.write_obj(os.path.join(folder, name + ".obj"), models[name], name)
        print(f"{name}.obj: {models[name].triangles()} triangles")
    for name, car_model, paint, width, height in CARDS:
        card_picture(models, car_model, paint, width, height).write(os.path.join(folder, name + ".png"))
    write_blob_shadow(os.path.join(folder, "BlobShadow.png"))
    VA.write_png(os.path.join(folder, "Vehicles.png"))
    PA.write_png(os.path.join(folder, "Props.png"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
