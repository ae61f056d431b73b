#!/usr/bin/env python3
"""Writes the driving levels (assets/scenes/Drive*.json), the taxi level (assets/scenes/Taxi.json)
and the shared templates they are built from (assets/templates/*.json).

Run: python3 tools/make_levels.py [--out DIR]   (the Python standard library only; DIR defaults to
assets/, and the files go to DIR/scenes and DIR/templates)

A level holds only what makes it that level: its mode (VRGame's data), its car set, its pick-ups
or gates. The city, the traffic, the car rig, the HUD, the selection screen and the end-of-game
panel are templates, placed in a level as instances: {"instance": "$City"}, with overrides
(docs/scene-format.md). Paths that test scripts rely on after expansion: Game, Car,
UI/Select/{Play,Right,Left}, UI/HUD, UI/EndGame, Checkpoints/CheckpointN, PickUps/..., and in
the taxi level Arrow, Orders/OrderN/{Pass,PassZone,Destination}, UI/HUD/{Time,Score},
UI/EndGame/{Coins,Restart,Menu}.

To add a template: write a function that returns its object (the helpers below build objects and
components; use "@./Child" for references inside it) and decorate it with @template("Name"). To
place it in every driving level, add a @level_part function that returns [instance("$Name", ...)];
for one level, add the instance to that level's list in levels(); inside a template (the level's
UI, say), add it to that template's children. Keep each feature's templates and parts in a
section of their own, so that changes by several people merge without conflicts.
"""
import argparse
import copy
import json
import math
import os
import random

import make_textures   # tools/make_textures.py: the façade atlas's layout

ASSETS = os.path.join(os.path.dirname(__file__), "..", "assets")
NOTE = "Written by tools/make_levels.py: change the generator and run it again, not this file."

BLOCK = 40.0      # distance between road centres (m)
ROAD = 12.0       # road width (m)
GRID = 3          # blocks from the centre in each direction


def own_values(o, tag=None, active=None, position=None, rotation=None, scale=None):
    """Adds an object's own values that are set, in the order the scene files write them."""
    if tag:
        o["tag"] = tag
    if active is not None:
        o["active"] = active
    for key, value in (("position", position), ("rotation", rotation), ("scale", scale)):
        if value is not None:
            o[key] = list(value)
    return o


def obj(name, components=(), children=(), position=None, rotation=None, scale=None, tag=None, active=None):
    o = own_values({"name": name}, tag, active, position, rotation, scale)
    if components:
        o["components"] = list(components)
    if children:
        o["children"] = list(children)
    return o


def instance(template, name=None, overrides=None, position=None, rotation=None, active=None, **edits):
    """An instance of a template; `edits` are the instance keys add, insertBefore, insertAfter,
    children and components."""
    o = own_values({"instance": template, **({"name": name} if name else {})}, None, active, position, rotation)
    if overrides:
        o["overrides"] = overrides
    o.update({k: v for k, v in edits.items() if v})
    return o


def comp(kind, **fields):
    c = {"type": kind}
    c.update(fields)
    return c


def mesh(kind="Box", color=(1, 1, 1, 1), size=(1, 1, 1), center=(0, 0, 0), **more):
    return comp("MeshRenderer", mesh=kind, color=list(color), size=list(size), center=list(center), **more)


def model(name, atlas="Vehicles", row=0, **more):
    """A MeshRenderer that draws Models/<name>.obj coloured from an atlas of tools/meshes
    (docs/models.md); `row` picks the atlas's colour row (eight rows)."""
    return comp("MeshRenderer", model=f"Models/{name}.obj", texture=f"Models/{atlas}", uvOffset=[0, row / 8], **more)


def blob_shadow(width, length):
    """A soft shadow on the road under a car, width x length m, far cheaper on the software
    renderer than the sun's shadow map. A car's root settles 0.08 m below the road on its springs,
    so the patch sits 0.14 m above the root: just over the road markings."""
    return obj("Shadow", [comp("MeshRenderer", mesh="Plane", texture="Models/BlobShadow", renderMode="Transparent",
                               unlit=True, size=[round(width / 10, 4), 1, round(length / 10, 4)])],
               position=(0, 0.14, 0))


def call(target, op):
    return {"target": target, "call": op}


TEMPLATES = {}     # name -> function that returns the template's object; each is written to templates/
LEVEL_PARTS = []   # functions (level name, game type) -> objects that every driving level places


def template(name):
    """Registers the decorated function as the template `name` (assets/templates/<name>.json)."""
    def register(make):
        TEMPLATES[name] = make
        return make
    return register


def level_part(make):
    """Registers the decorated function: make(level_name, game_type) returns objects (usually
    instances) that go at the end of every driving level."""
    LEVEL_PARTS.append(make)
    return make


# ----------------------------------------------------------------------------- the city

GRASS = (0.36, 0.55, 0.32, 1)
HARBOUR = (-60.0, 60.0, 150.0, 195.0)   # x from, x to, z from, z to: the harbour basin north of the roads
SEABED = -8.0                           # height of the basin floor (m); the land is at 0
WATER = -1.0                            # height of the water surface in the basin
SEED = 17                               # the city's look (façade styles, roof details, trees) comes from it
PARK_BLOCK = (-1, -1)                   # the block (as in the loops below) that is a park, not buildings
LAND_EDGE = 220.0                       # the land's collider ends here; fields go on beyond, to the fog

# The façade atlas as tools/make_textures.py draws it: bands of floors, one style each.
FACADE_STYLES, FACADE_FLOORS, FLOOR_HEIGHT = make_textures.STYLES, make_textures.FLOORS, make_textures.FLOOR_METRES
TEX = "Textures/"


def textured(kind, texture, size, center=(0, 0, 0), color=(1, 1, 1, 1), tiling=None, uv_offset=None, **more):
    """A MeshRenderer with one of the city's textures (assets/Resources/Textures/<texture>.png)."""
    extra = {"texture": f"{TEX}{texture}"}
    if tiling:
        extra["tiling"] = [round(t, 6) for t in tiling]
    if uv_offset:
        extra["uvOffset"] = [round(t, 6) for t in uv_offset]
    return mesh(kind, color, r3(size), r3(center), **extra, **more)


def facade_uv(style, floors):
    """tiling and uvOffset that show the lowest `floors` floors (shop floor included) of façade
    `style` on a box side. A side's picture runs from its top down (v 0 to 1, times the tiling),
    style k's band ends (k + 1) / STYLES down the atlas, and the renderer counts uvOffset upward,
    so the offset is minus the distance down to where the side's top floor begins."""
    scale = floors / (FACADE_FLOORS * FACADE_STYLES)
    return (1, scale), (0, scale - (style + 1) / FACADE_STYLES)


TILE = 40.0   # land colliders are tiles of at most this size: a ray on a huge box loses precision


def spans(a, b, edges):
    """Splits [a, b] at the given edges."""
    cuts = [a] + [e for e in edges if a < e < b] + [b]
    return list(zip(cuts, cuts[1:]))


def land(name, x0, x1, z0, z1):
    """Land with its top at height 0, down to the seabed: one slab to draw, and collider tiles
    whose edges lie under the blocks (halfway between roads), so that wheels on a road do not run
    along a seam."""
    size = (x1 - x0, -SEABED, z1 - z0)
    cx, cz = (x0 + x1) / 2, (z0 + z1) / 2
    edges = [BLOCK / 2 + k * TILE for k in range(-20, 20)]
    tiles = [obj(f"Tile{i}", [comp("BoxCollider", size=[tx1 - tx0, -SEABED, tz1 - tz0])],
                 position=((tx0 + tx1) / 2 - cx, SEABED / 2, (tz0 + tz1) / 2 - cz))
             for i, ((tx0, tx1), (tz0, tz1)) in enumerate((x, z) for x in spans(x0, x1, edges) for z in spans(z0, z1, edges))]
    return obj(name, [textured("Box", "Grass", size, (0, SEABED / 2, 0), tiling=(size[0] / 10, size[2] / 10))],
               tiles, position=(cx, 0, cz))


ASPHALT_Y = 0.03   # top of the junction patches and crossings, over the two roads that meet there


def roads():
    """Every road is one textured box (edge lines and the dashed centre line are in the picture,
    8 m of road to a repeat); roads along X are the same box turned, so the picture runs along
    them. Each junction is one patch over the crossing lines with a zebra on each arm drawn in
    (tools/make_textures.py draws it JUNCTION_SPAN across)."""
    extent = (GRID + 0.5) * BLOCK * 2
    out, marks = [], []
    for i in range(-GRID, GRID + 1):
        c = i * BLOCK
        out.append(obj(f"RoadZ{i + GRID}", [textured("Box", "Road", (ROAD, 0.02, extent), tiling=(1, extent / 8))],
                       position=(c, 0.01, 0)))
        out.append(obj(f"RoadX{i + GRID}", [textured("Box", "Road", (ROAD, 0.02, extent), tiling=(1, extent / 8))],
                       position=(0, 0.012, c), rotation=(0, 90, 0)))
    # The patch reaches past the zebras; its corners lie under the pavements.
    span = JUNCTION_SPAN
    for i in range(-GRID, GRID + 1):
        for j in range(-GRID, GRID + 1):
            marks.append(obj(f"Junction{i + GRID}_{j + GRID}", [textured("Box", "Junction", (span, 0.02, span))],
                             position=(i * BLOCK, ASPHALT_Y - 0.01, j * BLOCK)))
    return obj("Roads", children=out), obj("Markings", children=marks)


CROSSING = 3.0    # length of a zebra crossing along the road (m), 1 m out from the junction
JUNCTION_SPAN = ROAD + 2 * (CROSSING + 1)   # the junction patch with its zebras (m)
TINTS = [(1, 1, 1, 1), (1, 0.96, 0.9, 1), (0.93, 0.96, 1, 1), (1, 0.93, 0.88, 1), (0.95, 1, 0.95, 1)]
CONCRETE, STEEL, DARK = (0.68, 0.67, 0.64, 1), (0.55, 0.57, 0.6, 1), (0.2, 0.2, 0.22, 1)


def roof_details(rng, style, w, tall):
    """Roof clutter from the seed, as renderers on the roof slab (whose top is 0.25 above its
    centre): a stair hut, an air-conditioning unit, a water tank on the older styles, a railing
    round the edge of the tall ones. Each is an instance to draw, so a roof gets few."""
    top = 0.25
    out = []
    corner = lambda: (rng.choice((-1, 1)) * (w / 2 - 2.2), rng.choice((-1, 1)) * (w / 2 - 2.2))
    if rng.random() < 0.6:
        x, z = corner()
        out.append(mesh("Box", CONCRETE, (2.2, 2.6, 2.6), r3((x, top + 1.3, z))))
    out.append(mesh("Box", (0.8, 0.8, 0.78, 1), (1.2, 0.8, 1.5),
                    r3((rng.uniform(-w / 4, w / 4), top + 0.4, rng.uniform(-w / 4, w / 4)))))
    if style in (0, 1, 4) and rng.random() < 0.7:
        x, z = corner()
        out.append(mesh("Cylinder", (0.5, 0.36, 0.24, 1), (2.2, 1.3, 2.2), r3((-x, top + 1.3, -z))))
    if tall:
        e = w / 2 + 0.1
        out += [mesh("Box", STEEL, (w + 0.3, 0.08, 0.08), (0, top + 1.0, z)) for z in (-e, e)]
        out += [mesh("Box", STEEL, (0.08, 0.08, w + 0.3), (x, top + 1.0, 0)) for x in (-e, e)]
    return out


def building(name, rng, w, h, position, index):
    """A block of flats or offices: a façade style from the seed (glass on the tall ones), its
    shops at street level, a roof with a parapet and roof details. The collider is the box."""
    floors = int(round(h / FLOOR_HEIGHT))
    style = rng.choice((2, 5, 3)) if floors >= 8 else rng.choice((0, 1, 3, 4, 5, 0, 1, 4))
    tiling, offset = facade_uv(style, floors)
    tint = TINTS[index % len(TINTS)]
    roof = obj("Roof", [textured("Box", "Roofs", (w + 0.4, 0.5, w + 0.4), color=tint)] + roof_details(rng, style, w, floors >= 8),
               position=(0, h / 2 + 0.25, 0))
    return obj(name, [textured("Box", "Facades", (w, h, w), color=tint, tiling=tiling, uv_offset=offset),
                      comp("BoxCollider", size=[w, h, w])], [roof], position=r3(position))


@template("City")
def city():
    hx0, hx1, hz0, hz1 = HARBOUR
    e = LAND_EDGE
    children = [
        # The ground is land on a seabed: slabs everywhere but the harbour, whose floor is the seabed.
        obj("Ground", [comp("PlaneCollider"), mesh("Plane", (0.16, 0.3, 0.32, 1), (hx1 - hx0, 1, hz1 - hz0))],
            position=((hx0 + hx1) / 2, SEABED, (hz0 + hz1) / 2)),
        obj("Land", children=[land("South", -e, e, -e, hz0), land("West", -e, hx0, hz0, e),
                              land("East", hx1, e, hz0, e), land("North", hx0, hx1, hz1, e)]),
        instance("$Waterfront"),
        obj("Sun", [comp("Light", color=[1, 0.95, 0.85, 1], intensity=1.1)], rotation=(50, 30, 0)),
    ]
    rng = random.Random(SEED)
    blocks = []
    n = 0
    for bx in range(-GRID, GRID):
        for bz in range(-GRID, GRID):
            cx, cz = (bx + 0.5) * BLOCK, (bz + 0.5) * BLOCK
            inner = BLOCK - ROAD - 4
            # The block's pavement (its kerb is in the picture) and four buildings of varied height.
            blocks.append(obj(f"Pavement{n}", [textured("Box", "Pavement", (BLOCK - ROAD, 0.15, BLOCK - ROAD))],
                              position=(cx, 0.075, cz)))
            if (bx, bz) != PARK_BLOCK:
                for q, (ox, oz) in enumerate(((-1, -1), (1, -1), (-1, 1), (1, 1))):
                    h = 6 + ((bx * 7 + bz * 13 + q * 5) % 9) * 3
                    w = inner / 2 - 4   # alleys between the buildings lead to a small square
                    blocks.append(building(f"Building{n}_{q}", rng, w, h,
                                           (cx + ox * inner / 4, h / 2, cz + oz * inner / 4), bx * 3 + bz * 5 + q))
            n += 1
    children += list(roads())
    children.append(obj("Blocks", children=blocks))
    children += [instance("$Park", position=((PARK_BLOCK[0] + 0.5) * BLOCK, 0, (PARK_BLOCK[1] + 0.5) * BLOCK)),
                 instance("$StreetFurniture"), instance("$TrafficLights"), instance("$ParkedCars"),
                 instance("$Outskirts")]
    return obj("City", [comp("RoadLanes", lanes=lanes())], children)


def lanes():
    """Both lanes of every road, driven on the right: pairs of [from, to] points for RoadLanes."""
    end = GRID * BLOCK + BLOCK / 2 - 4
    out = []
    for i in range(-GRID, GRID + 1):
        c = i * BLOCK
        out += [[c + 3, 0, -end], [c + 3, 0, end], [c - 3, 0, end], [c - 3, 0, -end]]      # +Z, then -Z
        out += [[-end, 0, c - 3], [end, 0, c - 3], [end, 0, c + 3], [-end, 0, c + 3]]      # +X, then -X
    return out


# ----------------------------------------------------------------------------- street furniture

STONE, SAND, WOOD, WOOD_DARK = (0.7, 0.69, 0.66, 1), (0.82, 0.75, 0.6, 1), (0.55, 0.35, 0.2, 1), (0.45, 0.3, 0.18, 1)
WHITE, GLASS = (0.95, 0.95, 0.95, 1), (0.35, 0.5, 0.62, 1)
TREES = ["TreeRound", "TreeConifer", "TreePoplar", "TreeRound"]   # models, in turn
AUTUMN = 2   # the props atlas's row with autumn leaves: every fifth tree
# Furniture stands 3.3 m in from the kerb (this far from a block's centre), in line with the
# buildings' fronts: the strip along the kerb stays free for the people waiting for a taxi, and
# for cars that mount the pavement.
FURNITURE_SIDE = BLOCK / 2 - ROAD / 2 - 3.3


def tree(name, position, index, scale=1.0):
    """One of the tree models in turn (every fifth in autumn colours), turned a little
    differently each time; the trunk stops cars."""
    s = round(scale, 3)
    return obj(name, [model(TREES[index % len(TREES)], atlas="Props", row=AUTUMN if index % 5 == 4 else 0, size=[s, s, s]),
                      comp("BoxCollider", center=r3((0, 1.4 * s, 0)), size=r3((0.4 * s, 2.8 * s, 0.4 * s)))],
               position=r3(position), rotation=(0, (index * 37) % 360, 0))


def street_lamp(name, position, yaw, height=6.0):
    """A lamp post whose arm reaches over its +Z, with a glowing lamp; `height` scales the model
    (6 m tall)."""
    k = round(height / 6.0, 3)
    return obj(name, [model("StreetLamp", atlas="Props", size=[k, k, k]),
                      model("StreetLampGlow", atlas="Props", size=[k, k, k], unlit=True),
                      comp("BoxCollider", center=r3((0, height / 2, 0)), size=r3((0.25, height, 0.25)))],
               position=r3(position), rotation=(0, round(yaw % 360, 3), 0))


def bench(name, position, yaw):
    """A bench whose seat faces its +Z, standing on `position`."""
    return obj(name, [model("Bench", atlas="Props", center=[0, 0.45, 0]),
                      comp("BoxCollider", center=[0, 0.45, 0], size=[1.8, 0.9, 0.6])],
               position=r3(position), rotation=(0, yaw % 360, 0))


def litter_bin(name, position):
    return obj(name, [model("Bin", atlas="Props", center=[0, 0.5, 0]),
                      comp("BoxCollider", center=[0, 0.5, 0], size=[0.6, 1.0, 0.6])], position=r3(position))


def signal_positions():
    """(junction, approach, pole position, facing yaw) of every signal head: the junctions on the
    two central roads (which the traffic rings cross without turning), one head on the kerb to
    the right of each approach, just before its zebra, facing the cars that come."""
    out = []
    far = ROAD / 2 + CROSSING + 1.5
    near = ROAD / 2 + 3.0   # in line with the street lamps, clear of the strip along the kerb
    junctions = sorted({(0, j) for j in range(-GRID, GRID + 1)} | {(i, 0) for i in range(-GRID, GRID + 1)})
    park = ((PARK_BLOCK[0] + 0.5) * BLOCK, (PARK_BLOCK[1] + 0.5) * BLOCK)
    for i, j in junctions:
        x, z = i * BLOCK, j * BLOCK
        # Approach from the south (heading +Z), north, west (heading +X), east.
        for name, (di, dj), (sx, sz), yaw in (("S", (0, -1), (1, -1), 180), ("N", (0, 1), (-1, 1), 0),
                                              ("W", (-1, 0), (-1, -1), 270), ("E", (1, 0), (1, 1), 90)):
            if abs(i + di) > GRID or abs(j + dj) > GRID:
                continue
            across = near
            # By the park the pole stands outside the hedge, near the kerb.
            if abs(x + sx * far - park[0]) < BLOCK / 2 and abs(z + sz * far - park[1]) < BLOCK / 2:
                across = ROAD / 2 + 1.0
            px, pz = (sx * across, sz * far) if name in ("S", "N") else (sx * far, sz * across)
            out.append(((i, j), name, (x + px, z + pz), yaw))
    return out


def near_any(p, points, distance):
    return any(math.hypot(p[0] - q[0], p[1] - q[1]) < distance for q in points)


def prop_spots():
    return [(o["position"][0], o["position"][2]) for o in props()["children"]]


@template("StreetFurniture")
def street_furniture():
    """A tree in the alley in the middle of every side of every block, and a street lamp near one
    end, clear of the signal poles and the props."""
    keep_clear = [p for _, _, p, _ in signal_positions()] + prop_spots()
    out = []
    for bx in range(-GRID, GRID):
        for bz in range(-GRID, GRID):
            cx, cz = (bx + 0.5) * BLOCK, (bz + 0.5) * BLOCK
            for side, (dx, dz) in enumerate(((0, -1), (1, 0), (0, 1), (-1, 0))):
                for kind, along in (("Lamp", 11.5 if side % 2 else -11.5), ("Tree", 0.0)):
                    x = cx + dx * FURNITURE_SIDE - dz * along
                    z = cz + dz * FURNITURE_SIDE + dx * along
                    if near_any((x, z), keep_clear, 3.0):
                        continue
                    name = f"{kind}{len(out)}"
                    out.append(street_lamp(name, (x, PAVEMENT, z), yaw_of(dx, dz)) if kind == "Lamp"
                               else tree(name, (x, PAVEMENT, z), len(out)))
    return obj("StreetFurniture", children=out)


@template("SignalHead")
def signal_head():
    """A traffic signal on its post, facing +Z: the post model and its three lamps (red over amber
    over green), which the TrafficLight colours."""
    lamp = lambda name, y: obj(name, [model("TrafficLamp", atlas="Props", unlit=True, color=[0.1, 0.1, 0.11, 1])],
                               position=(0, y, 0.19))
    return obj("SignalHead", [
        model("TrafficLight", atlas="Props"),
        comp("BoxCollider", center=[0, 1.95, 0], size=[0.3, 3.9, 0.3]),
        comp("TrafficLight", greenLamp="@./Green", amberLamp="@./Amber", redLamp="@./Red",
             greenSeconds=SIGNAL_GREEN, amberSeconds=SIGNAL_AMBER, redSeconds=SIGNAL_GREEN + SIGNAL_AMBER),
    ], [lamp("Red", 3.55), lamp("Amber", 3.2), lamp("Green", 2.85)])


SIGNAL_GREEN, SIGNAL_AMBER = 9.0, 3.0


@template("TrafficLights")
def traffic_lights():
    """The signal heads of the junctions on the central roads. A junction's two roads take turns
    (the cross road's heads run half a cycle behind) and each junction starts a little later than
    the one before, so the greens ripple outwards from the centre."""
    half = SIGNAL_GREEN + SIGNAL_AMBER
    heads = []
    for (i, j), name, (x, z), yaw in signal_positions():
        offset = (half if name in ("W", "E") else 0.0) + 2.0 * (abs(i) + abs(j))
        heads.append(instance("$SignalHead", f"Signal{i + GRID}_{j + GRID}{name}", {":TrafficLight.offsetSeconds": offset},
                              position=(x, PAVEMENT, z), rotation=(0, yaw, 0)))
    return obj("TrafficLights", children=heads)


PARKED_PAINTS = ["red", "blue", "white", "black", "silver", "green", "yellow"]


def parked_car(name, position, yaw, paint):
    """A sedan at the kerb: the traffic's model and wheels, a static box collider, no engine."""
    s = CARS["AICarSedan"]
    bw, bh, bl, by = s["body"]
    _, ch, _, cy, _ = s["cabin"]
    wx, wz, wr = s["wheel"]
    wheels = [obj(f"Wheel{k}", [wheel_model(wr)], position=(x, wr, z))
              for k, (x, z) in enumerate(((-wx, wz), (wx, wz), (-wx, -wz), (wx, -wz)))]
    bottom, top = by - bh / 2, cy + ch / 2
    return obj(name, [model(s["model"], row=PAINT_ROWS[paint]),
                      comp("BoxCollider", center=[0, round((bottom + top) / 2, 3), 0], size=[bw, round(top - bottom, 3), bl])],
               wheels, position=r3(position), rotation=(0, yaw, 0))


PARKED_OFFSET = ROAD / 2 - 0.95   # a parked car's centre from the road's centre line: its side at the kerb


@template("ParkedCars")
def parked_cars():
    """Cars at the kerbs of the two central roads, which no traffic ring drives along: halfway
    between junctions, on the side of the road where they face the way of its lane, never near a
    taxi stop, a pick-up, a gate or the player's start."""
    keep_clear = [kerb(s)[0] for order in TAXI_ORDERS for s in order] + [(0, -60)] + \
        [(0, -20), (0, 40), (0, 20), (40, 60), (-40, 80), (-80, 40)] + [(x, z) for x, z, _ in
                                                                       [(0, -30, 0), (0, 10, 0), (0, 50, 0), (-20, 80, 0), (-40, 100, 0)]]
    rng = random.Random(SEED + 3)
    out = []
    for k in range(-GRID, GRID):
        t = (k + 0.5) * BLOCK
        for side in (1, -1):
            shift = rng.uniform(-4, 4)
            # Along Z at x = 0 (heading +Z on the east side), then along X at z = 0 (heading +X on the south side).
            for p, yaw in (((side * PARKED_OFFSET, t + shift), 0 if side > 0 else 180),
                           ((t + shift, -side * PARKED_OFFSET), 90 if side > 0 else 270)):
                if near_any(p, keep_clear, 12.0) or rng.random() < 0.35:
                    continue
                out.append(parked_car(f"Parked{len(out)}", (p[0], 0, p[1]), yaw, PARKED_PAINTS[len(out) % len(PARKED_PAINTS)]))
    return obj("ParkedCars", children=out)


@template("Park")
def park():
    """The park that takes one block's place: a lawn inside a hedge, paths that cross at a
    fountain, a pond, trees from the seed, benches, bins and lamps by the paths."""
    rng = random.Random(SEED + 7)
    lawn, top = 23.0, PAVEMENT + 0.1
    half = lawn / 2
    parts = [
        obj("Lawn", [textured("Box", "Grass", (lawn, 0.1, lawn), (0, PAVEMENT + 0.05, 0), tiling=(3, 3))]),
        obj("PathNS", [mesh("Box", SAND, (2.6, 0.02, lawn), (0, top + 0.01, 0))]),
        obj("PathEW", [mesh("Box", SAND, (lawn, 0.02, 2.6), (0, top + 0.011, 0))]),
        obj("Plaza", [mesh("Cylinder", SAND, (8, 0.012, 8), (0, top + 0.012, 0))]),
        obj("Fountain", [mesh("Cylinder", STONE, (4.2, 0.3, 4.2), (0, top + 0.3, 0)),
                         mesh("Cylinder", (0.3, 0.55, 0.75, 1), (3.8, 0.3, 3.8), (0, top + 0.32, 0)),
                         mesh("Cylinder", STONE, (0.5, 0.8, 0.5), (0, top + 1.0, 0)),
                         comp("BoxCollider", center=[0, top + 0.5, 0], size=[4.2, 1.0, 4.2])]),
        obj("Pond", [mesh("Cylinder", STONE, (7.4, 0.02, 5.4), (6.5, top + 0.014, 6.5)),
                     mesh("Cylinder", (0.22, 0.45, 0.62, 1), (7, 0.022, 5), (6.5, top + 0.016, 6.5))]),
    ]
    # The hedge round the lawn, open where the paths come in.
    hedge = (0.2, 0.4, 0.18, 1)
    piece = half - 1.6
    for k, (sx, sz) in enumerate(((-1, 1), (1, 1), (-1, -1), (1, -1))):
        for n, ((x, z), size) in enumerate((((sx * (half - piece / 2), sz * half), (piece, 0.9, 0.7)),
                                            ((sx * half, sz * (half - piece / 2)), (0.7, 0.9, piece)))):
            parts.append(obj(f"Hedge{2 * k + n}", [mesh("Box", hedge, size, (0, top + 0.45, 0)),
                                                    comp("BoxCollider", center=[0, top + 0.45, 0], size=list(size))],
                             position=r3((x, 0, z))))
    trees, tries = [], 0
    while len(trees) < 14 and tries < 400:
        tries += 1
        x, z = rng.uniform(-half + 1.5, half - 1.5), rng.uniform(-half + 1.5, half - 1.5)
        if abs(x) < 2.8 or abs(z) < 2.8 or math.hypot(x - 6.5, z - 6.5) < 5 or near_any((x, z), trees, 4.0):
            continue
        trees.append((x, z))
    parts += [tree(f"Tree{k}", (x, top, z), k, rng.uniform(0.85, 1.25)) for k, (x, z) in enumerate(trees)]
    for k, (x, z, yaw) in enumerate(((-2.3, -7.5, 90), (2.3, 7.5, 270), (-7.5, 2.3, 180), (7.5, -2.3, 0))):
        parts.append(bench(f"Bench{k}", (x, top, z), yaw))
    parts += [litter_bin("Bin0", (-2.3, top, -9.4)), litter_bin("Bin1", (-9.4, top, 2.3))]
    parts += [street_lamp(f"Lamp{k}", (sx * 4.6, top, sz * 4.6), yaw_of(-sx, -sz), height=4.0)
              for k, (sx, sz) in enumerate(((-1, -1), (1, -1), (-1, 1), (1, 1)))]
    return obj("Park", children=parts)


HILLS = 9     # round the horizon; each is a sphere of 768 triangles
FAR = 900.0   # how far the fields go on past the land's edge (m); the fog has hidden them long before


@template("Outskirts")
def outskirts():
    """Fields from the land's edge to the fog, low hills on the horizon, and a hedge with a
    collider along the edge of the land, so that a car cannot drive off it into the void."""
    e = LAND_EDGE
    rng = random.Random(SEED + 11)
    strips = [("North", (-FAR, FAR, e, FAR)), ("South", (-FAR, FAR, -FAR, -e)), ("West", (-FAR, -e, -e, e)),
              ("East", (e, FAR, -e, e))]
    out = []
    for name, (x0, x1, z0, z1) in strips:
        size = (x1 - x0, 1.0, z1 - z0)
        out.append(obj(f"Fields{name}", [textured("Box", "Fields", size, tiling=(size[0] / 120, size[2] / 120))],
                       position=r3(((x0 + x1) / 2, -0.5, (z0 + z1) / 2))))
    for k in range(HILLS):
        a = 2 * math.pi * k / HILLS + rng.uniform(-0.2, 0.2)
        d = rng.uniform(270, 330)
        w, h = rng.uniform(220, 330), rng.uniform(18, 36)
        out.append(obj(f"Hill{k}", [mesh("Sphere", rng.choice(((0.3, 0.45, 0.28, 1), (0.34, 0.5, 0.3, 1), (0.28, 0.42, 0.3, 1))),
                                         r3((w, h * 2, w * 0.6)))],
                       position=r3((math.sin(a) * d, -h * 0.4, math.cos(a) * d)), rotation=(0, round(math.degrees(a), 2), 0)))
    hedge = (0.22, 0.38, 0.2, 1)
    for name, (x, z, sx, sz) in (("North", (0, e - 0.5, 2 * e, 1)), ("South", (0, -e + 0.5, 2 * e, 1)),
                                 ("West", (-e + 0.5, 0, 1, 2 * e)), ("East", (e - 0.5, 0, 1, 2 * e))):
        out.append(obj(f"Hedge{name}", [mesh("Box", hedge, (sx, 1.4, sz), (0, 0.7, 0)),
                                        comp("BoxCollider", center=[0, 0.7, 0], size=[sx, 1.4, sz])], position=(x, 0, z)))
    return obj("Outskirts", children=out)


# ----------------------------------------------------------------------------- cars

WHEELS = [(-0.85, 0.38, 1.35, True, False), (0.85, 0.38, 1.35, True, False),
          (-0.85, 0.38, -1.3, False, True), (0.85, 0.38, -1.3, False, True)]


# The vehicle atlas's colour rows (tools/meshes/make_meshes.py PAINTS).
PAINT_ROWS = {"red": 0, "blue": 1, "yellow": 2, "green": 3, "white": 4, "black": 5, "orange": 6, "silver": 7}
WHEEL_RADIUS = 0.38   # the radius of Models/Wheel.obj


@template("CarBody")
def car_body():
    """A car's body: one model of the vehicle atlas; an instance picks the model and its paint
    with body(name, car_model, paint, active)."""
    return obj("Body", children=[obj("Shell", [model("Roadster")])])


def body(name, car_model, paint, active):
    return instance("$CarBody", name, body_paint(car_model, paint), active=active)


def body_paint(car_model, paint, path="Shell"):
    return {f"{path}:MeshRenderer.model": f"Models/{car_model}.obj",
            f"{path}:MeshRenderer.uvOffset": [0, PAINT_ROWS[paint] / 8]}


def wheel_model(radius=WHEEL_RADIUS):
    """The wheel model scaled to a wheel of `radius`; its axle runs along the object's X, as the
    physics turns a wheel."""
    k = round(radius / WHEEL_RADIUS, 4)
    return model("Wheel", size=[k, k, k])


def wheel_rig():
    """The four wheel objects and the VehicleController's wheel table that turns them."""
    wheels, objects = [], []
    for i, (x, y, z, steer, drive) in enumerate(WHEELS):
        objects.append(obj(f"Wheel{i}", [wheel_model()], position=(x, y, z)))
        wheels.append({"position": [x, y, z], "radius": 0.38, "steer": steer, "drive": drive,
                       "handbrake": drive, "visual": f"@./Wheel{i}"})
    return wheels, objects


IMPACT_CLIPS = ["Sounds/impact_light", "Sounds/impact_medium", "Sounds/impact_heavy"]
# A world sound's fade: full volume within MIN_DISTANCE m, fading as 1/distance out to MAX_DISTANCE.
WORLD_SOUND = dict(spatial=True, minDistance=6, maxDistance=150)


def car_knocks():
    """A car's crash sounds, picked by how hard it hits, played on its Knocks child."""
    return [comp("ImpactSound", source="@./Knocks:AudioSource", clips=IMPACT_CLIPS, lightImpulse=800,
                 heavyImpulse=12000)]


def car_noises(spatial=None):
    """The children that sound for a car: its tyres' squeal and its knocks. An AI car's are heard
    from where it is (`spatial`); the player's car is heard as if from the driver's seat."""
    where = spatial or {}
    return [obj("Tyres", [comp("AudioSource", **where), comp("TyreSound", squealClip="Sounds/tyre_squeal")]),
            obj("Knocks", [comp("AudioSource", **where)])]


@template("PlayerCar")
def player_car():
    """The player's car rig without its bodies: a level inserts those before Wheel0."""
    wheels, wheel_objects = wheel_rig()
    comps = [
        comp("Rigidbody", mass=1200, isKinematic=False, angularDrag=0.1),
        comp("BoxCollider", center=[0, 0.85, 0], size=[1.8, 0.9, 4.1]),
        comp("VehicleController", mass=1200, centreOfMass=[0, 0.35, 0], topSpeed=28, engineForce=5200,
             brakeForce=9000, maxSteerAngle=30, fullLockSpeed=3, steerAtTopSpeed=0.3, wheels=wheels),
        comp("VehicleInput", car="@.", steerTime=0.2),
        comp("EngineSound", car="@.", engineClip="Sounds/engine_small", volume=0.7, lowVolume=0.45),
    ] + car_knocks()
    children = wheel_objects + car_noises() + [
        obj("InsideCamera", [comp("Camera", fieldOfView=70, nearClipPlane=0.1, farClipPlane=600,
                                  backgroundColor=[0.55, 0.75, 0.95, 1])],
            position=(-0.35, 1.3, 0.45), tag="MainCamera", active=False),
        obj("Arrow", [mesh("Box", (0.1, 0.95, 0.35, 1), (0.35, 0.12, 1.6), unlit=True),
                      ], position=(0, 2.6, 0), active=False,
            children=[obj("Head", [mesh("Box", (0.1, 0.95, 0.35, 1), (1.1, 0.12, 0.5), unlit=True)], position=(0, 0, 0.8))]),
        blob_shadow(3.2, 5.7),
    ]
    return obj("Car", comps, children, position=(0, 0.05, -60), tag="Player")


# ----------------------------------------------------------------------------- city life
# AI traffic on ring routes, props that cars knock over, a turning sign, and the collect game's
# ground scatter. Traffic keeps to the right: a route round a ring of roads clockwise (seen from
# above) takes the inner lane and turns right at the corners; anticlockwise it takes the outer
# lane and turns left. Rings do not cross one another, so cars only meet the player's car and the
# cars ahead (docs/laying-traffic.md).

LANE = 3.0              # lane centre from the road's centre line
INNER_RADIUS = 5.0      # right turns (inner lane), clear of the corner buildings
OUTER_RADIUS = 12.0     # left turns (outer lane)
POINT_SPACING = 10.0    # m between circuit points on the straights
ARC_STEP = 15.0         # degrees between points on a corner
SENSOR_HEIGHT = 1.15    # the AI's obstacle ray passes over the props and hits car bodies

CAR_TEMPLATES = ["AICarSedan", "AICarVan", "AICarBus"]
# (ring half size, cars per direction, spawn points per direction)
RINGS = [(40, 4, 2), (80, 5, 3), (120, 6, 4)]
RING_NAMES = {40: "Inner", 80: "Middle", 120: "Outer"}
SPAWN_DELAY = 4.0


def r3(v):
    return [round(x, 3) for x in v]


def box(name, colour, size, position=(0, 0, 0), kind="Box", **more):
    return obj(name, [mesh(kind, colour, size, **more)], position=r3(position))


def yaw_of(dx, dz):
    return math.degrees(math.atan2(dx, dz)) % 360.0


# ----------------------------------------------------------------------------- AI cars

# name: body colour, body (w, h, l, y), cabin (w, h, l, y, z), wheel (x, z, radius), physics
CARS = {
    "AICarSedan": dict(engineClip="Sounds/engine_small", model="Sedan", paints=("green", "silver", "blue", "red", "white"), body=(1.8, 0.6, 4.2, 0.72), cabin=(1.6, 0.55, 2.1, 1.3, -0.25),
                       wheel=(0.82, 1.35, 0.36), mass=1200, engineForce=4200, brakeForce=9000, topSpeed=14,
                       maxSteerAngle=32, sensorForward=2.3),
    "AICarVan": dict(engineClip="Sounds/engine_van", model="Van", paints=("white", "silver", "red"), body=(2.0, 1.0, 4.9, 0.95), cabin=(2.0, 0.9, 3.4, 1.9, -0.6),
                     wheel=(0.92, 1.55, 0.42), mass=1900, engineForce=6500, brakeForce=14000, topSpeed=12,
                     maxSteerAngle=36, sensorForward=2.6),
    "AICarBus": dict(engineClip="Sounds/engine_van", model="Bus", paints=("orange", "red", "green"), body=(2.5, 1.2, 8.0, 1.1), cabin=(2.5, 1.3, 7.8, 2.35, 0.0),
                     wheel=(1.1, 2.6, 0.5), mass=6000, engineForce=19000, brakeForce=42000, topSpeed=10,
                     maxSteerAngle=45, sensorForward=4.2),
}


def ai_car(name):
    s = CARS[name]
    bw, bh, bl, by = s["body"]
    cw, ch, cl, cy, cz = s["cabin"]
    wx, wz, wr = s["wheel"]
    top = cy + ch / 2
    bottom = by - bh / 2
    wheels, wheel_objects = [], []
    for i, (x, z, front) in enumerate(((-wx, wz, True), (wx, wz, True), (-wx, -wz, False), (wx, -wz, False))):
        wheel_objects.append(obj(f"Wheel{i}", [wheel_model(wr)], position=(x, wr, z)))
        wheels.append({"position": [x, wr, z], "radius": wr, "steer": front, "drive": not front,
                       "handbrake": not front, "visual": f"@./Wheel{i}"})
    # The drawn body; the collider below keeps the box measurements of the physics.
    children = [obj("Body", [model(s["model"], row=PAINT_ROWS[s["paints"][0]])])] + wheel_objects
    return obj(name, [
        comp("BoxCollider", center=[0, (bottom + top) / 2, 0], size=[bw, top - bottom, bl]),
        comp("VehicleController", mass=s["mass"], centreOfMass=[0, bottom, 0], topSpeed=s["topSpeed"],
             engineForce=s["engineForce"], brakeForce=s["brakeForce"], maxSteerAngle=s["maxSteerAngle"], wheels=wheels),
        comp("WaypointFollower", lookAheadForTargetOffset=2.5, lookAheadForTargetFactor=0.1,
             lookAheadForSpeedOffset=9.0, lookAheadForSpeedFactor=0.6),
        comp("CarAI", speedFactor=0.8, cautiousSpeedFactor=0.35, cautiousMaxAngle=50, steerSensitivity=0.06,
             obstacleDistance=16, stopDistance=3, sensorHeight=SENSOR_HEIGHT,
             sensorForward=s["sensorForward"], sensorAlongRoute=True),
        # Each copy the traffic makes takes the next of the model's paints.
        comp("CarPaint", body="@./Body:MeshRenderer", rows=[PAINT_ROWS[p] for p in s["paints"]]),
        # The engine is heard from the car; each class has its own note.
        comp("AudioSource", **WORLD_SOUND),
        comp("EngineSound", car="@.", engineClip=s["engineClip"], gearCount=4, volume=0.8, lowVolume=0.5),
        comp("TrafficHorn", source="@./Knocks:AudioSource", hornClip="Sounds/horn"),
    ] + car_knocks(), children + car_noises(WORLD_SOUND) + [blob_shadow(bw + 1.4, bl + 1.6)], tag="AICars")


# ----------------------------------------------------------------------------- routes

def rounded_ring(corners, radius):
    """Points round a closed polygon of right-angled corners, each corner an arc of `radius`."""
    pts = []
    n = len(corners)
    for k in range(n):
        c = corners[k]
        prev, nxt = corners[k - 1], corners[(k + 1) % n]
        up = _unit(prev[0] - c[0], prev[1] - c[1])
        un = _unit(nxt[0] - c[0], nxt[1] - c[1])
        centre = (c[0] + radius * (up[0] + un[0]), c[1] + radius * (up[1] + un[1]))
        steps = int(round(90 / ARC_STEP))
        for s in range(steps + 1):
            t = math.radians(90 * s / steps)
            pts.append((centre[0] - radius * (math.cos(t) * un[0] + math.sin(t) * up[0]),
                        centre[1] - radius * (math.cos(t) * un[1] + math.sin(t) * up[1])))
        # The straight to the next corner's arc.
        end = (nxt[0] - radius * un[0], nxt[1] - radius * un[1])
        start = pts[-1]
        length = math.hypot(end[0] - start[0], end[1] - start[1])
        m = max(1, int(math.ceil(length / POINT_SPACING)))
        pts.extend((start[0] + (end[0] - start[0]) * i / m, start[1] + (end[1] - start[1]) * i / m) for i in range(1, m))
    return [(round(x, 2), round(z, 2)) for x, z in pts]


def _unit(x, z):
    d = math.hypot(x, z)
    return (x / d, z / d)


def ring_corners(half, clockwise):
    if clockwise:
        a = half - LANE   # inner lane, heading north on the west side
        return [(-a, a), (a, a), (a, -a), (-a, -a)], INNER_RADIUS
    a = half + LANE       # outer lane, heading south on the west side
    return [(-a, -a), (a, -a), (a, a), (-a, a)], OUTER_RADIUS


def ring_points(half, clockwise):
    corners, radius = ring_corners(half, clockwise)
    return rounded_ring(corners, radius)


MARKER_COLOURS = [(1, 0.2, 0.2, 1), (0.2, 0.6, 1, 1), (1, 0.8, 0.1, 1), (0.3, 1, 0.4, 1), (1, 0.4, 1, 1), (0.2, 1, 1, 1)]


def route(name, points, corners, per_route, spawns, colour):
    path = f"@Traffic/Routes/{name}"
    markers = [obj(f"P{i}", [mesh("Box", colour, (0.5, 0.5, 0.5), (0, 0.6, 0), unlit=True), comp("Waypoint")],
                   position=(x, 0, z))
               for i, (x, z) in enumerate(points)]
    # Spawn points on the sides (opposite sides first), facing along the route.
    spawn_objects = []
    n = len(points)
    for s, side in enumerate([0, 2, 1, 3][:spawns]):
        (ax, az), (bx, bz) = corners[side], corners[(side + 1) % len(corners)]
        # Half a block on from the middle of the side: between two crossings.
        ux, uz = _unit(bx - ax, bz - az)
        mx, mz = (ax + bx) / 2 + ux * BLOCK / 2, (az + bz) / 2 + uz * BLOCK / 2
        i = min(range(n), key=lambda k: math.hypot(points[k][0] - mx, points[k][1] - mz))
        x, z = points[i]
        x2, z2 = points[(i + 1) % n]
        spawn_objects.append(obj(f"S{s}", position=(x, 0.1, z), rotation=(0, round(yaw_of(x2 - x, z2 - z), 3), 0)))
    return obj(name, [
        comp("WaypointCircuit", smoothRoute=False, waypoints=[f"{path}/Points/P{i}" for i in range(n)]),
        comp("WaypointRoute", spawnPoints=[f"{path}/Spawns/S{s}" for s in range(spawns)], itemPerRoute=per_route,
             itemSpawnDelay=SPAWN_DELAY),
    ], [obj("Points", children=markers), obj("Spawns", children=spawn_objects)])


@template("Traffic")
def traffic(debug_markers=False):
    """The Traffic holder with its routes: 30 AI cars on six rings."""
    routes = []
    for half, per, spawns in RINGS:
        for clockwise in (True, False):
            name = RING_NAMES[half] + ("Clockwise" if clockwise else "Anticlockwise")
            corners, _ = ring_corners(half, clockwise)
            routes.append(route(name, ring_points(half, clockwise), corners, per, spawns, MARKER_COLOURS[len(routes)]))
    return obj("Traffic", [comp("Traffic", isEnable=True, debugModeWaypoint=debug_markers,
                                botsPrefabs=[f"${t}" for t in CAR_TEMPLATES])], [obj("Routes", children=routes)])


def quota():
    return sum(2 * per for _, per, _ in RINGS)


# ----------------------------------------------------------------------------- props

def prop(name, mass, collider, radius, parts):
    """A prop at rest: kinematic, its own box collider, knocked loose by cars."""
    return obj(name, [comp("Rigidbody", mass=mass, isKinematic=True, angularDrag=0.2),
                      comp("BoxCollider", size=list(collider)),
                      comp("ActivateOnCollision", triggerRadius=radius)], parts)


GREY = (0.3, 0.3, 0.32, 1)


def prop_model(name, **more):
    """A prop's look: its model from the props atlas, centred on the prop like its collider."""
    return obj("Model", [model(name, atlas="Props", **more)])


# name: (height of the prop's centre above the pavement, definition)
PROPS = {
    "PropCone": (0.38, prop("PropCone", 4, (0.45, 0.76, 0.45), 1.2, [prop_model("Cone")])),
    "PropBarrier": (0.5, prop("PropBarrier", 25, (2.0, 1.0, 0.4), 1.6, [
        prop_model("Barrier"), obj("Lamps", [model("BarrierLamps", atlas="Props", unlit=True)])])),
    "PropBin": (0.5, prop("PropBin", 15, (0.6, 1.0, 0.6), 1.2, [prop_model("Bin")])),
    "PropHydrant": (0.4, prop("PropHydrant", 30, (0.35, 0.8, 0.35), 1.0, [prop_model("Hydrant")])),
    "PropBench": (0.45, prop("PropBench", 40, (1.8, 0.9, 0.6), 1.6, [prop_model("Bench")])),
}
PAVEMENT = 0.15   # pavement top


def placed(kind, index, x, z, yaw):
    return instance(f"${kind}", f"{kind[4:]}{index}", position=r3((x, PAVEMENT + PROPS[kind][0], z)), rotation=(0, yaw, 0))


@template("Props")
def props():
    """Props on the pavements: one along a side of every block, and at the four corners of the
    crossings that the rings only pass straight through (never where a ring turns, so that no
    bus cuts across one)."""
    kinds = list(PROPS)
    out = []
    kerb = ROAD / 2 + 1.5            # from a road's centre line
    grid = range(-3, 3)
    for bx in grid:
        for bz in grid:
            cx, cz = (bx + 0.5) * BLOCK, (bz + 0.5) * BLOCK
            side = (bx * 3 + bz) % 4
            dx, dz = [(0, -1), (1, 0), (0, 1), (-1, 0)][side]
            off = BLOCK / 2 - kerb
            x, z = cx + dx * off + dz * 5, cz + dz * off + dx * 5
            out.append(placed(kinds[len(out) % len(kinds)], len(out), x, z, 90 * side))
    for c in [(0, 0), (0, -40), (0, 40), (-40, 0), (40, 0)]:
        for sx, sz in ((-1, -1), (1, -1), (-1, 1), (1, 1)):
            kind = "PropCone" if (sx + sz) == 0 else kinds[len(out) % len(kinds)]
            out.append(placed(kind, len(out), c[0] + sx * kerb, c[1] + sz * kerb, 45))
    return obj("Props", children=out)


ROOF_SIGN = (20, 0, 20)   # the square in the middle of the block north-east of the centre


@template("RoofSign")
def roof_sign():
    """A sign turning on a tall pole, above the roofs round it."""
    return obj("RoofSign", [comp("Rotateobject", speed=40)], [
        box("Pole", GREY, (0.4, 34, 0.4), (0, 17, 0), kind="Cylinder"),
        box("Board", (0.95, 0.8, 0.1, 1), (8, 2.5, 0.3), (0, 35, 0)),
        box("Face", (0.1, 0.2, 0.6, 1), (7.2, 1.7, 0.34), (0, 35, 0)),
    ])


# ----------------------------------------------------------------------------- pick-up scatter

@template("ScatteredPickUp")
def scattered_pick_up():
    """The collect game's pick-up as the scatter drops it, 2 m above the ground: its item bobs
    between 1 and 1.8 m above the ground like a hand-placed one."""
    return instance("$PickUp", "PickUp", {"Item.position": [0, -1.0, 0], "Item:PickUpItem.minHeight": -1.0,
                                          "Item:PickUpItem.maxHeight": -0.2})


def scatter(template="$ScatteredPickUp"):
    """Pick-ups over the ground north-east of the centre: every 20 m from 40 to 100 on x and z
    (crossings, roads between them and the squares in the blocks), under PickUps."""
    return [obj("PickUps"),
            obj("Scatter", [comp("Spawner", parent="@PickUps", prefabPickUpItem=template, sizeX=140, sizeZ=140,
                                 step=20, positionY=60)])]


# ----------------------------------------------------------------------------- files

def chain_scene():
    """A test scene for CustomWaypoints: three groups of points (one taken backwards) that the
    collector joins into a chain; its circuit and route then send a car round it."""
    groups = [
        ("West", [(-17, -30), (-17, -10), (-17, 10), (-17, 30)], False),
        ("North", [(-10, 37), (10, 37)], False),
        ("East", [(17, -30), (17, -10), (17, 10), (17, 30)], True),
        ("South", [(-10, -37), (10, -37)], True),
    ]
    group_objects = [obj(name, [comp("WaypointParent", inverse=inverse,
                                     waypoints=[f"@Groups/{name}/{name}{i}" for i in range(len(pts))])],
                         [obj(f"{name}{i}", [mesh("Box", (1, 0.8, 0.1, 1), (0.6, 0.6, 0.6), (0, 0.6, 0), unlit=True),
                                             comp("Waypoint")], position=(x, 0, z))
                          for i, (x, z) in enumerate(pts)])
                     for name, pts, inverse in groups]
    return {"format": 1, "objects": [
        obj("Ground", [comp("PlaneCollider"), mesh("Plane", (0.3, 0.3, 0.32, 1), (200, 1, 200))]),
        obj("Sun", [comp("Light", color=[1, 0.95, 0.85, 1], intensity=1.1)], rotation=(50, 30, 0)),
        obj("Groups", children=group_objects),
        obj("Traffic", [comp("Traffic", isEnable=False, debugModeWaypoint=True, botsPrefabs=["$AICarSedan"])], [
            obj("Routes", children=[obj("Chain", [
                comp("CustomWaypoints", listWaypointParents=[f"@Groups/{g[0]}" for g in groups]),
                comp("WaypointCircuit", smoothRoute=True),
                comp("WaypointRoute", spawnPoints=["@Traffic/Start"], itemPerRoute=1, itemSpawnDelay=1),
            ])]),
            obj("Start", position=(-17, 0.1, -20)),
        ]),
        obj("Camera", [comp("Camera", fieldOfView=60, backgroundColor=[0.55, 0.75, 0.95, 1])],
            position=(0, 70, -40), rotation=(60, 0, 0), tag="MainCamera"),
    ]}


for _name in CAR_TEMPLATES:
    template(_name)(lambda n=_name: ai_car(n))
for _name, (_, _definition) in PROPS.items():
    template(_name)(lambda d=_definition: copy.deepcopy(d))


@level_part
def city_life(level_name, game_type):
    """Every driving level's props and turning sign (the traffic is in every level already)."""
    return [instance("$Props"), instance("$RoofSign", position=ROOF_SIGN)]


SCENES = {"WaypointChain": chain_scene}   # test scenes written beside the levels


# ----------------------------------------------------------------------------- UI

def rect(anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), pivot=None, anchor_max=None):
    return comp("UIRect", anchorMin=list(anchor), anchorMax=list(anchor_max or anchor), position=list(pos),
                size=list(size), pivot=list(pivot or anchor))


def label(name, text, anchor, pos, size, font=28, color=(1, 1, 1, 1), align="Center", active=None):
    return obj(name, [rect(anchor, pos, size), comp("TextLabel", text=text, fontSize=font, color=list(color),
                                                    alignment=align)], active=active)


def button(name, anchor, pos, size, calls, text=None, sprite="Sprites/button", color=(0.15, 0.45, 0.9, 0.95),
           press=None, release=None, active=None, font=30):
    comps = [rect(anchor, pos, size), comp("SpriteImage", sprite=sprite, color=list(color)),
             comp("Button", onClick=calls, **({"onPress": press} if press else {}),
                  **({"onRelease": release} if release else {}))]
    children = [label("Text", text, (0.5, 0.5), (0, 0), size, font)] if text else []
    return obj(name, comps, children, active=active)


def panel(name, anchor, pos, size, color=(0, 0, 0, 0.55), children=(), active=None, anchor_max=None):
    return obj(name, [rect(anchor, pos, size, anchor_max=anchor_max), comp("Panel", color=list(color))], children,
               active=active)


def group(name, children, active=None):
    return obj(name, [rect((0, 0), (0, 0), (0, 0), anchor_max=(1, 1), pivot=(0.5, 0.5))], children, active=active)


@template("CarCard")
def car_card():
    """A card of the vehicle carousel: the car turning on its showroom stand (the camera that the
    instance sets; the picture stands in where nothing renders), its title and its figures."""
    return obj("Card", [rect((0.5, 0.5), (0, 20), (520, 300)),
                        comp("VehicleCard", car="@Car:VehicleController", figures="@./Figures:TextLabel")],
               [obj("Picture", [rect((0.5, 1), (0, 0), (480, 240)),
                                comp("TextureWidget", placeholder="Models/CardRoadster")]),
                label("Title", "CAR", (0.5, 0), (0, 0), (480, 50), 36),
                label("Figures", "", (0.5, 0), (0, -40), (520, 34), 20, (0.75, 0.8, 0.9, 1))])


# ----------------------------------------------------------------------------- the stands of the vehicle cards

SHOWROOM = (0.0, 500.0, 0.0)    # high above the city, beyond every camera's far plane


@template("ShowroomStand")
def showroom_stand():
    """A turntable with a car body (a level paints it) and the camera whose picture a card shows."""
    wheels = [obj(f"Wheel{i}", [wheel_model()], position=(x, y, z)) for i, (x, y, z, _, _) in enumerate(WHEELS)]
    return obj("Stand", children=[
        obj("Floor", [mesh("Box", (0.16, 0.18, 0.24, 1), (7, 0.1, 7))], position=(0, -0.05, 0)),
        obj("Turntable", [comp("Turntable", degreesPerSecond=25)], [instance("$CarBody", "Body")] + wheels,
            rotation=(0, 150, 0)),
        obj("Camera", [comp("Camera", fieldOfView=30, nearClipPlane=0.5, farClipPlane=60, targetSize=[480, 240],
                            backgroundColor=[0.1, 0.12, 0.19, 1])],
            position=(0, 2.2, -8), rotation=(9, 0, 0)),
    ])


def card_stands(cars):
    """One stand for each car of a level's carousel, side by side."""
    return obj("CardStands", children=[
        instance("$ShowroomStand", f"Stand{i}", body_paint(car_model, paint, "Turntable/Body/Shell"),
                 position=(SHOWROOM[0] + 30 * i, SHOWROOM[1], SHOWROOM[2]))
        for i, (_, _, car_model, paint) in enumerate(cars)])


@template("SelectScreen")
def select_screen():
    """The vehicle carousel without its cards: a level adds them under Cards."""
    return group("Select", [
        panel("Backdrop", (0, 0), (0, 0), (0, 0), (0.08, 0.1, 0.16, 1), anchor_max=(1, 1)),
        label("Heading", "CHOOSE YOUR CAR", (0.5, 1), (0, -15), (760, 56), 42),
        label("Level", "LEVEL", (0.5, 1), (0, -72), (760, 36), 24, (1, 0.85, 0.3, 1)),
        load_button("Back", "MainMenu", (0, 1), (30, -30), (140, 60), "BACK", (0.3, 0.32, 0.4, 0.95), font=24),
        obj("Cards", [rect((0.5, 0.5), (0, 0), (600, 400))]),
        button("Left", (0.5, 0.5), (-380, 40), (110, 110), [call("@Game:VRSelect", "SwitchLeft")],
               sprite="Sprites/arrow_left", color=(1, 1, 1, 1)),
        button("Right", (0.5, 0.5), (380, 40), (110, 110), [call("@Game:VRSelect", "SwitchRight")],
               sprite="Sprites/arrow_right", color=(1, 1, 1, 1)),
        button("Play", (0.5, 0), (0, 20), (320, 90), [call("@Game:VRSelect", "Load")], "PLAY",
               color=(0.15, 0.7, 0.3, 0.95), font=40),
        button("Controls", (1, 0), (-30, 30), (220, 70), [call("@Game:VRSelect", "ShowControlsChooser")],
               "CONTROLS", font=24),
    ])


def touch_button(name, anchor, pos, size, sprite, axis, value):
    """An on-screen pedal or steering button that holds an input axis while pressed."""
    target = f"@./{name}:TouchAxis"
    b = button(name, anchor, pos, size, [], sprite=sprite, color=(1, 1, 1, 1),
               press=[call(target, "Press")], release=[call(target, "Release")])
    b["components"].append(comp("TouchAxis", axis=axis, value=value))
    return b


def centred(anchor, pos, size):
    """A UIRect whose position places the widget's centre relative to its anchor."""
    return rect(anchor, pos, size, pivot=(0.5, 0.5))



def figure(name, text, anchor, pos, size, font, caption, color=(1, 1, 1, 1), caption_size=(120, 36), active=None):
    """A HUD figure with its caption on the left: the value is the object, the caption its child."""
    value = obj(name, [centred(anchor, pos, size), comp("TextLabel", text=text, fontSize=font, color=list(color),
                                                        alignment="Left")],
                [obj("Caption", [rect((0, 0.5), (-10, 0), caption_size, pivot=(1, 0.5)),
                                 comp("TextLabel", text=caption, fontSize=20, color=[0.75, 0.8, 0.9, 1],
                                      alignment="Right")])], active=active)
    return value



def icon_button(name, anchor, pos, size, calls, sprite, active=None):
    b = button(name, anchor, pos, size, calls, sprite=sprite, color=(1, 1, 1, 1), active=active)
    b["components"][0] = centred(anchor, pos, size)
    return b


@template("TouchControls")
def touch_controls():
    """The pedals and steering buttons of simple steering."""
    return group("TouchControls", [
        touch_button("Gas", (1, 0), (-70, 20), (110, 170), "Sprites/pedal_gas", "throttle", 1),
        touch_button("Brake", (1, 0), (-200, 20), (110, 110), "Sprites/pedal_brake", "brake", 1),
        touch_button("SteerLeft", (0, 0), (30, 20), (130, 130), "Sprites/arrow_left", "steer", -1),
        touch_button("SteerRight", (0, 0), (180, 20), (130, 130), "Sprites/arrow_right", "steer", 1),
    ])


@template("TiltControls")
def tilt_controls():
    """The pedals of tilt steering (the device's tilt steers), hidden until chosen."""
    return group("TiltControls", [
        touch_button("Gas", (1, 0), (-70, 20), (110, 170), "Sprites/pedal_gas", "throttle", 1),
        touch_button("Brake", (1, 0), (-200, 20), (110, 110), "Sprites/pedal_brake", "brake", 1),
    ], active=False)


@template("HUD")
def hud():
    """The in-game HUD; a level inserts its cars' interior views (Inside0, ...) after TopBar.
    The bottom corners hold the on-screen controls (steering left, pedals right) with the
    speedometer above the pedals; the top bar holds pause, camera and reset on the left, the
    mode's figures in the middle and the coins on the right, each with its caption."""
    speedo = obj("Speedo", [centred((1, 0), (-150, 330), (200, 200)), comp("SpriteImage", sprite="Sprites/speedometer")], [
        obj("Needle", [rect((0.5, 0.5), (0, 0), (16, 166)), comp("SpriteImage", sprite="Sprites/needle")],
            rotation=(0, 0, 132)),
        label("Gear", "P", (0.5, 0.5), (0, -46), (70, 44), 32, (1, 0.85, 0.3, 1)),
    ])
    touch = instance("$TouchControls")
    tilt = instance("$TiltControls")
    # Touch buttons sit by their bottom corner: pivots at their anchors.
    return group("HUD", [
        panel("TopBar", (0, 1), (0, 0), (0, 80), (0, 0, 0, 0.35), anchor_max=(1, 1)),
        icon_button("Pause", (0, 1), (45, -40), (60, 60), [call("@Game:PauseMenu", "Pause")], "Sprites/pause"),
        icon_button("Camera", (0, 1), (115, -40), (60, 60), [call("@Game:VRGame", "ChengeCameraState")], "Sprites/camera"),
        icon_button("Reset", (0, 1), (185, -40), (60, 60), [call("@Game:VRGame", "ResetCar")], "Sprites/reset",
                    active=False),
        figure("Score", "0", (1, 1), (-370, -40), (120, 50), 32, "ITEMS", caption_size=(100, 36)),
        group("CollectContainer", [figure("Clock", "00:00", (0.5, 1), (10, -40), (160, 60), 44, "TIME", caption_size=(80, 36))],
              active=False),
        group("DistanceContainer", [
            figure("Distance", "0", (0.5, 1), (60, -40), (160, 60), 44, "METRES", caption_size=(100, 36)),
            obj("Fuel", [rect((0, 1), (110, -120), (240, 26), pivot=(0, 0.5)),
                         comp("Slider", value=1, fillColor=[1, 0.6, 0.1, 1])]),
            obj("FuelTitle", [rect((0, 1), (20, -120), (80, 30), pivot=(0, 0.5)),
                              comp("TextLabel", text="FUEL", fontSize=22, alignment="Left")]),
        ], active=False),
        group("CheckpointContainer", [
            figure("Clock", "00:00", (0.5, 1), (10, -40), (160, 60), 44, "TIME", caption_size=(80, 36)),
            figure("NextDistance", "0 m", (0.5, 1), (60, -115), (160, 40), 28, "NEXT GATE", (0.6, 1, 0.6, 1),
                   (130, 36)),
        ], active=False),
        speedo,
        touch,
        tilt,
        obj("Countdown", [rect((0.5, 0.5), (0, 60), (300, 200)), comp("SpriteImage"),
                          comp("ScaleTween", **{"from": [0.4, 0.4, 0.4]}, to=[1, 1, 1], duration=0.35)], active=False),
    ], active=False)


@template("PausePanel")
def pause_panel():
    """The pause panel: resume, restart (a level sets the scene) and menu; a level adds the
    steering switch (pause_steering)."""
    return panel("Pause", (0.5, 0.5), (0, 0), (560, 440), (0.05, 0.07, 0.12, 0.94), [
        label("Title", "PAUSED", (0.5, 1), (0, -20), (500, 60), 44, (1, 0.85, 0.3, 1)),
        button("Resume", (0.5, 1), (0, -100), (280, 70), [call("@Game:PauseMenu", "Resume")], "RESUME",
               color=(0.15, 0.7, 0.3, 0.95), font=28),
        load_button("Restart", "MainMenu", (0.5, 1), (-110, -190), (200, 64), "RESTART", (0.15, 0.45, 0.9, 0.95), 24),
        load_button("Menu", "MainMenu", (0.5, 1), (110, -190), (200, 64), "MENU", (0.15, 0.45, 0.9, 0.95), 24),
    ], active=False)


def ghost(level):
    """The best run's ghost car: the Ghost behaviour records each run and, in later runs, drives a
    see-through copy of the player's car along the kept one."""
    return obj("Ghost", [comp("Ghost", Key=f"ghost_{level}")])


def finish_button():
    """Free driving has no clock or goal: the pause panel's finish button closes the panel, ends
    the drive and shows the end-of-game panel."""
    return button("Finish", (0.5, 1), (0, -280), (280, 64),
                  [call("@Game:PauseMenu", "Resume"), call("@Game:VRGame", "GameOver")], "FINISH",
                  color=(0.75, 0.2, 0.2, 0.95), font=26)


def pause_steering(controller):
    """The pause panel's steering switch (a level adds it as the panel's last child), calling the
    level's own controls operations on `controller` (e.g. "@Game:GameUIController")."""
    return group("Steering", [
        label("Title", "STEERING", (0.5, 0), (0, 110), (300, 36), 22, (0.75, 0.8, 0.9, 1)),
        button("Touch", (0.5, 0), (-85, 30), (150, 60), [call(controller, "SelectSimpleControls")], "TOUCH", font=22),
        button("Tilt", (0.5, 0), (85, 30), (150, 60), [call(controller, "SelectAcceleration")], "TILT", font=22),
    ])



@template("Dashboard")
def dashboard():
    """The interior view of a car: a dashboard strip with the steering wheel, between the steering
    buttons and the pedals."""
    return group("Inside", [
        panel("Dash", (0, 0), (0, 0), (0, 200), (0.12, 0.1, 0.1, 0.92), anchor_max=(1, 0)),
        obj("Wheel", [centred((0.5, 0), (-190, 115), (210, 210)), comp("SpriteImage", sprite="Sprites/wheel"),
                      comp("Rudder", rudder="@./Wheel:SpriteImage", smooth=8)]),
    ], active=False)


@template("DashboardWithKey")
def dashboard_with_key():
    """The interior view with the ignition key, for levels that start the engine by hand; the
    hint shows until the key is turned."""
    key = obj("Key", [centred((0.5, 0), (20, 75), (110, 110)), comp("SpriteImage", sprite="Sprites/key_off"),
                      comp("Lever", hint="@./Key/Hint"), comp("Button", onClick=[call("@Game:VRGame", "Engine")])],
              [label("Hint", "Turn the key", (0.5, 1), (0, 40), (220, 36), 24, (1, 0.85, 0.3, 1))])
    return instance("$Dashboard", children=[key])


def load_button(name, level_name, anchor, pos, size, text, color, font=30):
    b = button(name, anchor, pos, size, [call(f"@./{name}:LoadLevelOnClickAsync", "OnClick")], text,
               color=color, font=font)
    b["components"].insert(2, comp("LoadLevelOnClickAsync", levelName=level_name))
    return b


@template("EndGame")
def end_game():
    """The end-of-game panel; a level sets its title and the scene that RESTART loads."""
    return panel("EndGame", (0.5, 0.5), (0, 0), (640, 430), (0.05, 0.07, 0.12, 0.94), [
        label("Title", "GAME OVER", (0.5, 1), (0, -50), (600, 60), 44, (1, 0.85, 0.3, 1)),
        label("Score", "", (0.5, 1), (0, -130), (600, 56), 36),
        label("BestCaption", "BEST", (0.5, 1), (-70, -190), (120, 50), 26, (0.7, 0.85, 1, 1)),
        label("Best", "", (0.5, 1), (60, -190), (140, 50), 30, (0.7, 0.85, 1, 1)),
        load_button("Restart", "MainMenu", (0.5, 0), (-140, 70), (240, 80), "RESTART", (0.15, 0.7, 0.3, 0.95)),
        load_button("Menu", "MainMenu", (0.5, 0), (140, 70), (240, 80), "MENU", (0.15, 0.45, 0.9, 0.95)),
        obj("Celebrate", [comp("CallOnStart", onStart=[call("@VehicleCamera/Confetti:ParticleSystem", "Play")])]),
    ], active=False)


@template("ControlsDialog")
def controls_dialog():
    return panel("Controls", (0.5, 0.5), (0, 0), (560, 280), (0.05, 0.07, 0.12, 0.95), [
        label("Title", "STEERING", (0.5, 1), (0, -40), (500, 50), 32),
        button("Simple", (0.5, 0.5), (-130, -10), (220, 70), [call("@Game:ControlsChooser", "SelectSimpleControls")], "BUTTONS", font=24),
        button("Tilt", (0.5, 0.5), (130, -10), (220, 70), [call("@Game:ControlsChooser", "SelectAcceleration")], "TILT", font=24),
        button("Close", (0.5, 0), (0, 20), (160, 56), [call("@Game:ControlsChooser", "CloseControlsChooser")], "OK", font=24),
    ], active=False)


@template("LevelUI")
def level_ui():
    """A level's canvas: selection screen with the vehicle locks, HUD, end-of-game panel, the
    steering dialog, the balance and the pause panel, above the advert banner's strip."""
    return obj("UI", [comp("Canvas", referenceResolution=[1280, 720], bannerSpace=90)], [
        instance("$SelectScreen", add={"": [instance("$VehicleLocks")]}), instance("$HUD"), instance("$EndGame"),
        instance("$ControlsDialog"), instance("$Coins"),
        instance("$PausePanel", add={"": [pause_steering("@Game:GameUIController")]}),
    ])


# ----------------------------------------------------------------------------- the economy pieces
# Any level with a vehicle carousel under UI/Select can lock its cars: a LockItem on each card
# (card_lock), the $VehicleLocks group as the last child of UI/Select (the shared lock overlays,
# which cover the card shown and the play button, the multiplier panel and the dialogs), $Coins
# on the canvas, and a RewardedVideoController with locks_economy() and the level's lock table
# (lock_table) on Game.

def card_lock(index):
    """Card 0 is free; card 1 is sold in the shop at a generated price; the others are unlocked by a video."""
    if index == 0:
        return comp("LockItem", typeLock="Simple", lockOnStart=False)
    return comp("LockItem", typeLock="Shop" if index == 1 else "Simple", lockOnStart=True)


def lock_table(cards):
    return [{"listItems": [{"lockItem": f"@UI/Select/Cards/Card{i}:LockItem"} for i in range(cards)]}]


def full_screen(name, children, color=(0, 0, 0, 0.6), active=False):
    """A modal layer: it covers the screen and takes every pointer that misses its buttons."""
    return obj(name, [rect((0, 0), (0, 0), (0, 0), anchor_max=(1, 1), pivot=(0.5, 0.5)),
                      comp("Panel", color=list(color)), comp("PointerBlocker")], children, active=active)


def dialog(name, question, amount, yes, no):
    return full_screen(name, [panel("Box", (0.5, 0.5), (0, 0), (640, 360), (0.1, 0.14, 0.24, 0.97), children=[
        label("Question", question, (0.5, 1), (0, -40), (600, 60), 34),
        label("Amount", amount, (0.5, 0.5), (0, 20), (420, 80), 56, (1, 0.85, 0.3, 1)),
        button("Yes", (0.5, 0), (-150, 30), (240, 80), yes, "YES", color=(0.15, 0.7, 0.3, 0.95)),
        button("No", (0.5, 0), (150, 30), (240, 80), no, "NO", color=(0.75, 0.2, 0.2, 0.95)),
    ])])


def lock_overlay(name, text, action, action_text, calls, price=False):
    """Stands over the card shown and the play button, from near the bottom of the screen to the
    card's top edge, so that a locked vehicle cannot be played."""
    children = [obj("Lock", [rect((0.5, 1), (0, -30), (110, 110)), comp("SpriteImage", sprite="Sprites/lock")]),
                label("Text", text, (0.5, 1), (0, -150), (520, 50), 32)]
    if price:
        children.append(label("Price", "", (0.5, 1), (0, -205), (520, 60), 46, (1, 0.85, 0.3, 1)))
    children.append(button(action, (0.5, 0), (0, 10), (320, 90), calls, action_text, color=(0.95, 0.6, 0.1, 0.97),
                           font=34))
    return obj(name, [rect((0.5, 0), (0, 80), (560, 110), pivot=(0.5, 0), anchor_max=(0.5, 0.5)),
                      comp("Panel", color=[0.02, 0.03, 0.06, 0.72]), comp("PointerBlocker")], children, active=False)


ECONOMY = "@Game:RewardedVideoController"


def reward_dialog(economy=ECONOMY):
    return dialog("RewardDialog", "COLLECT YOUR REWARD?", "+0", [call(economy, "RewardDialogYes")],
                  [call(economy, "CloseRewardDialog")])


@template("VehicleLocks")
def vehicle_locks():
    return group("Locks", [
        lock_overlay("SimpleLock", "WATCH A VIDEO TO UNLOCK", "Watch", "WATCH VIDEO",
                     [call(ECONOMY, "ShowSimpleLockDialog")]),
        lock_overlay("ShopLock", "BUY THIS CAR", "Buy", "BUY", [call(ECONOMY, "ShowShopLockDialog")], price=True),
        panel("Multiplier", (0.5, 0.5), (215, 170), (150, 56), (0.95, 0.6, 0.1, 0.95), active=False, children=[
            label("Value", "1", (0.5, 0.5), (0, 0), (150, 56), 32)]),
        dialog("VideoDialog", "WATCH A VIDEO TO UNLOCK THIS CAR?", "FREE", [call(ECONOMY, "SimpleLockDialogYes")],
               [call(ECONOMY, "CloseSimpleLockDialog")]),
        dialog("BuyDialog", "BUY THIS CAR?", "", [call(ECONOMY, "ShopLockDialogYes")],
               [call(ECONOMY, "CloseShopLockDialog")]),
        reward_dialog(),
    ])


@template("Coins")
def coins():
    """The balance, top right, over whichever screen shows."""
    return obj("Coins", [rect((1, 1), (-20, -20), (260, 56)), comp("Panel", color=[0, 0, 0, 0.45])], [
        obj("Icon", [rect((0, 0.5), (28, 0), (40, 40)), comp("SpriteImage", sprite="Sprites/coin")]),
        label("Value", "0", (1, 0.5), (-14, 0), (190, 50), 32, (1, 0.85, 0.2, 1), "Right")])


def locks_economy(locks="UI/Select/Locks"):
    return dict(currencyLabel="@UI/Coins/Value:TextLabel", autogenerateShopPrices=True,
                multiplierLabel=f"@{locks}/Multiplier/Value:TextLabel",
                currentLockItemPriceLabel=f"@{locks}/ShopLock/Price:TextLabel",
                buyPriceLabel=f"@{locks}/BuyDialog/Box/Amount:TextLabel",
                simpleLockUI=f"@{locks}/SimpleLock", simpleLockDialogUI=f"@{locks}/VideoDialog",
                shopLockUI=f"@{locks}/ShopLock", shopLockDialogUI=f"@{locks}/BuyDialog",
                rewardDialogUI=f"@{locks}/RewardDialog", rewardAmountLabel=f"@{locks}/RewardDialog/Box/Amount:TextLabel",
                successSound="Sounds/success", denySound="Sounds/deny")


@template("LoadingOverlay")
def loading_overlay():
    return obj("Loading", [comp("Canvas", referenceResolution=[1280, 720], sortingOrder=100),
                           comp("LoadingScreen", dontDestroy=True, loadingScreen="@./Overlay",
                                loadingLabel="@./Overlay/Label:TextLabel", labelPerfix="Loading")], [
        obj("Overlay", [rect((0, 0), (0, 0), (0, 0), anchor_max=(1, 1), pivot=(0.5, 0.5)),
                        comp("Panel", color=[0.05, 0.06, 0.1, 1])],
            [obj("Label", [rect((0.5, 0.5), (0, 0), (600, 80)),
                           comp("TextLabel", text="Loading", fontSize=48, alignment="Left")])], active=False),
    ])


# ----------------------------------------------------------------------------- the level's managers

@template("Game")
def game():
    """The level's managers on Game; a level overrides VRGame's mode and what depends on its cars."""
    vr = dict(
        isOneCarController=True, is2dMode=False, gameType="None",
        distanceContainer="@UI/HUD/DistanceContainer", collectedItemContainer="@UI/HUD/CollectContainer",
        checkpointContainer="@UI/HUD/CheckpointContainer", checkpoints=[], ArrowPointer="@Car/Arrow",
        distanceLabel="@UI/HUD/CheckpointContainer/NextDistance:TextLabel",
        timerIncreaseLabel="@UI/HUD/CheckpointContainer/Clock:TextLabel",
        scene3D="@City", carDummy="@Car",
        viewsCarInside=["@UI/HUD/Inside0"], carInside="@UI/HUD/Inside0", bodies=[],
        vehicleCamera="@VehicleCamera", insideCamera="@Car/InsideCamera", resetButton="@UI/HUD/Reset",
        isInside=False, roads="@City:RoadLanes",
        fuelSlider="@UI/HUD/DistanceContainer/Fuel:Slider", fuelValue=1.0, factorFuelDecrease=0.25,
        jerrycanValue=0.3, jerrycanValueRandom=0.05, helpFactorFuelSlider=0.04,
        isIncraseTimer=False, timerDecreaseLabel="@UI/HUD/CollectContainer/Clock:TextLabel",
        timeToGameOver=60, isCountdown=True, timerCountdown=3.5,
        countdownSprite="@UI/HUD/Countdown:SpriteImage", countdownScale="@UI/HUD/Countdown:ScaleTween",
        countdown=["Sprites/three", "Sprites/two", "Sprites/one", "Sprites/go"],
        countDownSounds=["Sounds/countdown_go", "Sounds/countdown_tick"],
        pickUpItemSound="Sounds/pickup", startEngine="Sounds/engine_start", cityNoise="Sounds/city",
    )
    return obj("Game", [
        comp("VRGame", **vr),
        comp("VRSelect", selectContainer="@UI/Select", gameContainer="@UI/HUD", endGameContainer="@UI/EndGame",
             ControlsChooser="@UI/Controls", selectItems=["@UI/Select/Cards/Card0"]),
        comp("ControlsChooser", controlsContainer="@UI/Controls"),
        comp("GameUIController", controlsContainer="@UI/Pause/Steering",
             accelerometerControls="@UI/HUD/TiltControls", simpleControls="@UI/HUD/TouchControls",
             gearLabel="@UI/HUD/Speedo/Gear:TextLabel", distanceLabel="@UI/HUD/DistanceContainer/Distance:TextLabel",
             speedometerSprite="@UI/HUD/Speedo/Needle", speedometerAngles=[132, -132], nStep=0.5,
             vehicleInput="@Car:VehicleInput"),
        comp("BestScore", scoreType="BestScore", Key="record", bestScoreLabel="@UI/EndGame/Best:TextLabel",
             currentScoreLabel="@UI/HUD/Score:TextLabel", endGameScoreLabel="@UI/EndGame/Score:TextLabel"),
        comp("RewardedVideoController", **locks_economy()),
        comp("PauseMenu", panel="@UI/Pause", pauseButton="@UI/HUD/Pause", hideWhilePaused="@UI/HUD",
             showWhilePaused="@VehicleCamera/PauseSnow"),
    ] + shortcuts())


def shortcuts(camera=call("@Game:VRGame", "ChengeCameraState"), camera_shown="@UI/HUD/Camera",
              reset=call("@Game:VRGame", "ResetCar"), reset_shown="@UI/HUD/Reset",
              ignition=call("@Game:VRGame", "Engine")):
    """Keys and controller buttons, each working only on the screen whose button it stands for
    (camera and reset only while their HUD buttons show); a level without an ignition passes None."""
    modal = ["@UI/Pause", "@UI/EndGame", "@UI/Controls"]
    playing = ["@UI/Select", "@UI/EndGame", "@UI/Controls"]
    keys = [
        comp("InputShortcut", button="camera", onPressed=[camera], onlyWhileActive=camera_shown, notWhileActive=modal),
        comp("InputShortcut", button="reset", onPressed=[reset], onlyWhileActive=reset_shown, notWhileActive=modal),
    ]
    if ignition:
        keys.append(comp("InputShortcut", button="ignition", onPressed=[ignition], onlyWhileActive="@UI/HUD",
                         notWhileActive=modal))
    return keys + [
        comp("InputShortcut", button="back", onPressed=[call("@Game:PauseMenu", "TogglePause")], notWhileActive=playing),
        comp("InputShortcut", button="pause", onPressed=[call("@Game:PauseMenu", "TogglePause")], notWhileActive=playing),
        comp("InputShortcut", button="focus", onPressed=[call("@Game:PauseMenu", "Pause")], notWhileActive=playing),
        comp("InputShortcut", button="back", onPressed=[call("@UI/Select/Back:LoadLevelOnClickAsync", "OnClick")],
             onlyWhileActive="@UI/Select", notWhileActive=["@UI/Controls"]),
        comp("InputShortcut", button="back", onPressed=[call("@Game:ControlsChooser", "CloseControlsChooser")],
             onlyWhileActive="@UI/Controls"),
        comp("InputShortcut", button="back", onPressed=[call("@UI/EndGame/Menu:LoadLevelOnClickAsync", "OnClick")],
             onlyWhileActive="@UI/EndGame"),
    ]


@template("Audio")
def audio():
    return obj("Audio", [comp("VRAudioPlayer", oneShotSoundsSource="@./OneShot:AudioSource",
                              loopSoundSource="@./Loop:AudioSource",
                              sources=["@./OneShot:AudioSource", "@./Loop:AudioSource"])], [
        obj("OneShot", [comp("AudioSource")]),
        # The city's noise is a sound of the world, under the sound volume; the music has its own.
        obj("Loop", [comp("AudioSource", loop=True, volume=0.5)]),
        obj("Music", [comp("AudioSource", clip="Music/drive", loop=True, playOnAwake=True, music=True, volume=0.5)]),
    ])


@template("VehicleCamera")
def vehicle_camera():
    """The chase camera rig. It picks its set-up by the screen's shape: HD for 16:10 and wider,
    Tablet (a taller view from higher and further back) for 4:3 and portrait screens. Under the
    harbour's water the view goes blue and foggy. Confetti in front of the lens waits for the
    end-of-game panel and keeps falling while the game stands still; flakes drift behind the pause panel."""
    sky = [0.55, 0.75, 0.95, 1]
    return obj("VehicleCamera", [
        comp("FollowCamera", target="@Car", distance=7.5, height=3.2, lookHeight=1.2, smoothing=5),
        comp("CheckAspectRatio", CameraHD="@./HD", CameraTablet="@./Tablet"),
        comp("Underwater", underwaterLevel=int(WATER), fogDensityMyValue=0.06),
    ], [
        obj("HD", [comp("Camera", fieldOfView=60, nearClipPlane=0.3, farClipPlane=700, backgroundColor=sky)],
            tag="MainCamera"),
        obj("Tablet", [comp("Camera", fieldOfView=78, nearClipPlane=0.3, farClipPlane=700, backgroundColor=sky)],
            position=(0, 1.6, -3.0), rotation=(8, 0, 0), tag="MainCamera", active=False),
        obj("Confetti", [comp("ParticleSystem", playOnAwake=False, looping=True, duration=2, rateOverTime=120, burst=80,
                              maxParticles=600, startLifetime=3, startSpeed=4.5, startSize=0.16, endSize=0.12,
                              startColor=[1, 0.85, 0.2, 1], endColor=[0.95, 0.2, 0.55, 1], gravityModifier=0.3,
                              coneAngle=55, radius=1.6, spin=240, seed=7),
                         comp("ParticleNoTimeScale")],
            position=(0, 1.2, 3.5), rotation=(-90, 0, 0)),
        # Slow flakes behind the pause panel; they drift on unscaled time while the world stands still.
        obj("PauseSnow", [comp("ParticleSystem", playOnAwake=True, looping=True, duration=4, rateOverTime=40,
                               maxParticles=300, startLifetime=4, startSpeed=0.8, startSize=0.08, endSize=0.05,
                               startColor=[0.85, 0.92, 1, 0.9], endColor=[0.6, 0.75, 1, 0.2], gravityModifier=0.05,
                               coneAngle=70, radius=2.5, spin=90, seed=11),
                          comp("ParticleNoTimeScale")],
            position=(0, 2.4, 3.5), rotation=(90, 0, 0), active=False),
    ], position=(0, 3.2, -67.5))


PIER_X = -35.0   # the pier runs out into the basin from the quay here


def railing(name, x0, z0, x1, z1):
    """Posts every 6 m with two rails along a straight quay edge; its collider keeps cars off the
    edge (the slipway is the way into the water)."""
    length = math.hypot(x1 - x0, z1 - z0)
    along_x = abs(x1 - x0) > abs(z1 - z0)
    posts = int(length // 6)
    parts = [mesh("Box", STEEL, (length, 0.07, 0.07) if along_x else (0.07, 0.07, length), (0, y, 0)) for y in (1.1, 0.65)]
    for k in range(posts + 1):
        t = -length / 2 + length * k / max(posts, 1)
        parts.append(mesh("Box", STEEL, (0.08, 1.1, 0.08), r3((t, 0.55, 0) if along_x else (0, 0.55, t))))
    size = [length, 1.2, 0.2] if along_x else [0.2, 1.2, length]
    return obj(name, parts + [comp("BoxCollider", center=[0, 0.6, 0], size=size)],
               position=r3(((x0 + x1) / 2, 0.3, (z0 + z1) / 2)))


def boat(name, position, yaw, colour):
    return obj(name, [mesh("Box", colour, (2.4, 1.0, 6.5), (0, 0.1, 0)), mesh("Box", WHITE, (2.0, 1.0, 2.4), (0, 1.0, -0.8)),
                      mesh("Box", GLASS, (2.04, 0.4, 2.44), (0, 1.15, -0.8)), mesh("Box", (0.5, 0.32, 0.2, 1), (2.2, 0.1, 6.0), (0, 0.62, 0))],
               position=r3(position), rotation=(0, yaw, 0))


def quay(concrete):
    """The quay walls down to the seabed, railings round the basin (open at the slipway and the
    pier), a wooden pier with two boats moored at it, and lamps, benches and bins on the
    promenade."""
    hx0, hx1, hz0, hz1 = HARBOUR
    wall = (0.5, 0.5, 0.48, 1)
    depth = -SEABED
    y = SEABED / 2
    edge = hz0 + 0.3
    out = [obj("Walls", [mesh("Box", wall, (hx1 - hx0, depth, 0.4), (0, y, hz0 + 0.2 - (hz0 + hz1) / 2)),
                         mesh("Box", wall, (hx1 - hx0, depth, 0.4), (0, y, hz1 - 0.2 - (hz0 + hz1) / 2)),
                         mesh("Box", wall, (0.4, depth, hz1 - hz0), (hx0 + 0.2 - (hx0 + hx1) / 2, y, 0)),
                         mesh("Box", wall, (0.4, depth, hz1 - hz0), (hx1 - 0.2 - (hx0 + hx1) / 2, y, 0))],
               position=((hx0 + hx1) / 2, 0, (hz0 + hz1) / 2))]
    out += [railing("RailingA", hx0, edge, PIER_X - 2.4, edge), railing("RailingB", PIER_X + 2.4, edge, -6.0, edge),
            railing("RailingC", 6.0, edge, hx1, edge), railing("RailingWest", hx0 + 0.3, hz0 + 0.6, hx0 + 0.3, hz1),
            railing("RailingEast", hx1 - 0.3, hz0 + 0.6, hx1 - 0.3, hz1), railing("RailingNorth", hx0, hz1 - 0.3, hx1, hz1 - 0.3)]
    pier_len = 20.0
    posts = [mesh("Cylinder", WOOD_DARK, (0.35, (0.3 - SEABED) / 2, 0.35), r3((sx * 1.8, (SEABED + 0.3) / 2, z)))
             for sx in (-1, 1) for z in (-8, -2, 4, 9)]
    out.append(obj("Pier", [mesh("Box", WOOD, (4, 0.3, pier_len), (0, 0.15, 0))] + posts +
                   [comp("BoxCollider", center=[0, 0.15, 0], size=[4, 0.3, pier_len])],
                   position=(PIER_X, 0, hz0 + pier_len / 2)))
    out += [boat("BoatA", (PIER_X + 4.2, WATER + 0.1, hz0 + 9), 4, (0.15, 0.3, 0.6, 1)),
            boat("BoatB", (PIER_X - 4.4, WATER + 0.1, hz0 + 13), -6, (0.75, 0.15, 0.12, 1)),
            boat("BoatC", (25, WATER + 0.1, hz0 + 30), 80, (0.9, 0.9, 0.88, 1))]
    promenade = hz0 - 1.2
    paving = (0.6, 0.59, 0.56, 1)
    out += [obj(f"Promenade{k}", [mesh("Box", paving, (hx1 - 6, 0.15, 10), (0, 0.075, 0))],
                position=(sx * (hx1 + 6) / 2, 0, hz0 - 5)) for k, sx in enumerate((-1, 1))]
    out += [street_lamp(f"Lamp{k}", (x, 0.15, promenade), 0, height=5.0) for k, x in enumerate((-50, -22, 18, 32, 50))]
    out += [bench(f"Bench{k}", (x, 0.15, promenade + 0.4), 0) for k, x in enumerate((-44, -28, 24, 42))]
    out += [litter_bin(f"Bin{k}", (x, 0.15, promenade + 0.4)) for k, x in enumerate((-46, 26))]
    return out


@template("Waterfront")
def waterfront():
    """The harbour: a slipway from the end of the middle road down into the basin, the water, and
    the rescue that puts a car left under water back on the road, facing the city."""
    hx0, hx1, hz0, hz1 = HARBOUR
    depth, run = -SEABED, 26.0
    pitch = math.degrees(math.atan2(depth, run))
    length = math.hypot(depth, run)
    thick = 0.6
    # The slab's top face runs from (z0, 0) down to (z0 + run, SEABED).
    nx, ny = math.sin(math.radians(pitch)), math.cos(math.radians(pitch))
    cz, cy = hz0 + run / 2 - nx * thick / 2, SEABED / 2 - ny * thick / 2
    concrete = (0.62, 0.62, 0.6, 1)
    return obj("Waterfront", [
        comp("SubmergedCarReset", car="@Car:VehicleController", resetPoint="@./ResetPoint",
             waterLevel=WATER - 1.5, secondsUnderwater=3),
    ], [
        obj("Access", [mesh("Box", (0.22, 0.22, 0.24, 1), (ROAD, 0.02, hz0 - 140.0))], position=(0, 0.01, (140.0 + hz0) / 2)),
        obj("Slipway", [comp("BoxCollider", size=[10, thick, length]), mesh("Box", concrete, (10, thick, length))],
            position=(0, cy, cz), rotation=(pitch, 0, 0)),
        obj("Water", [textured("Box", "Water", (hx1 - hx0, 0.05, hz1 - hz0), color=(0.55, 0.8, 1, 0.6),
                               tiling=((hx1 - hx0) / 10, (hz1 - hz0) / 10), renderMode="Transparent", doubleSided=True)],
            position=((hx0 + hx1) / 2, WATER, (hz0 + hz1) / 2)),
        obj("QuayEdge", [mesh("Box", concrete, (hx1 - hx0, 0.3, 0.6))], position=((hx0 + hx1) / 2, 0.15, hz0 + 0.3)),
    ] + quay(concrete) + [
        obj("ResetPoint", position=(0, 0.05, 132.0), rotation=(0, 180, 0)),
    ])


# ----------------------------------------------------------------------------- pick-ups and gates

COLLECT_VIEWS = ["Sprites/coin", "Sprites/star", "Sprites/gift"]


@template("PickUp")
def pick_up():
    """A pick-up spawn point with its item, which comes back timeToRespawn seconds after it is taken."""
    item = obj("Item", [
        comp("WorldSprite", sprite=COLLECT_VIEWS[0], size=[1.6, 1.6], billboard=False, renderMode="Cutout"),
        comp("SphereCollider", radius=1.6, isTrigger=True),
        comp("PickUpItem", ItemSpawn="@.:PickUpItemsSpawn", itemSprite="@./Item:WorldSprite",
             pickUpItemViews=COLLECT_VIEWS, isBillBoard=False, isRotate=True, isMoved=True, speedRotation=1.2,
             speedMove=0.6, minHeight=1.0, maxHeight=1.8),
    ], [obj("Ring", [model("CoinRing", atlas="Props", unlit=True)]), glow_beam()], position=(0, 1.0, 0))
    return obj("PickUp", [comp("PickUpItemsSpawn", itemModel="@./Item", timeToRespawn=8)], [item])


def glow_beam(colour=(1, 0.85, 0.3, 1)):
    """A column of light from the ground up through a pick-up, seen from across the city; it
    goes with its item when the item is taken."""
    return obj("Beam", [model("GlowBeam", atlas="Props", unlit=True, renderMode="Transparent", doubleSided=True,
                              color=list(colour))], position=(0, -1.0, 0))


@template("Jerrycan")
def jerrycan():
    """A fuel can: the can's model in place of the pick-up's picture (whose choice of one view
    stays), with a green beam."""
    return instance("$PickUp", "Jerrycan", {":PickUpItemsSpawn.timeToRespawn": 10,
                                            "Item:WorldSprite.sprite": "Sprites/jerrycan",
                                            "Item:WorldSprite.enabled": False,
                                            "Item:PickUpItem.pickUpItemViews": ["Sprites/jerrycan"],
                                            "Item/Ring.active": False,
                                            "Item/Beam:MeshRenderer.color": [0.4, 1, 0.45, 1]},
                    add={"Item": [obj("Can", [model("Jerrycan", atlas="Props")], position=(0, -0.45, 0))]})


@template("Checkpoint")
def checkpoint():
    """A gate of a checkpoint race; VRGame activates the next one."""
    return obj("Checkpoint", [
        comp("BoxCollider", center=[0, 2, 0], size=[ROAD, 4, 1.5], isTrigger=True),
        comp("Checkpoint", billBoardObject="@./Sign"),
    ], [
        obj("PostL", [model("GatePost", atlas="Props")], position=(-ROAD / 2, 0, 0)),
        obj("PostR", [model("GatePost", atlas="Props")], position=(ROAD / 2, 0, 0)),
        # The banner and glow models are built for a gate across a road of ROAD metres.
        obj("Banner", [model("GateBanner", atlas="Props")], position=(0, 5, 0)),
        obj("Glow", [model("GateGlow", atlas="Props", unlit=True)]),
        obj("Sign", [comp("WorldSprite", sprite="Sprites/checkpoint_sign", size=[3, 1.5], renderMode="Cutout")],
            position=(0, 6.4, 0)),
    ], active=False)


def pickups(template, prefix, points, overrides=None):
    return obj("PickUps", children=[instance(template, f"{prefix}{i + 1}", overrides, position=(x, 0, z))
                                    for i, (x, z) in enumerate(points)])


def gates(points):
    return obj("Checkpoints", children=[instance("$Checkpoint", f"Checkpoint{i + 1}", position=(x, 0, z),
                                                 rotation=(0, yaw, 0)) for i, (x, z, yaw) in enumerate(points)])


@template("Settings")
def settings():
    return obj("Settings", [comp("GameSettings")])


@template("Environment")
def environment():
    # A gradient sky with the sun and fog that melts into its horizon. The sun's shadow map stays
    # off: on the software renderer it costs three quarters more a frame (bench/render.cpp).
    return obj("Environment", [comp("RenderSettings", fog=True, fogColor=[0.72, 0.8, 0.9, 1], fogDensity=0.006,
                                    sky=True, skyColor=[0.3, 0.52, 0.86, 1])])


# ----------------------------------------------------------------------------- the taxi level

# Kerb spots: ("z", c, t) is the right-hand kerb of the road along Z at x = c, t metres along it;
# ("x", c, t) the kerb of the road along X at z = c, at x = t. A spot gives the place on the road
# (where the order stands and the taxi stops), the place on the pavement, and the turn that lines
# a bay up with the road.
def kerb(spot):
    kind, c, t = spot
    if kind == "z":
        return (c + 3.0, t), (c + 7.3, t), 0
    return (t, c - 3.0), (t, c - 7.3), 90


# (pick-up spot, drop-off spot) of each order; every drop-off lies at least 80 m from its pick-up.
TAXI_ORDERS = [
    (("z", 0, -20), ("z", 0, 60)),
    (("x", 40, -60), ("z", 80, -100)),
    (("z", -80, 20), ("x", -80, 100)),
    (("x", -40, 60), ("z", -40, -100)),
    (("z", 40, 100), ("x", -80, -60)),
    (("x", 80, 20), ("z", -80, -60)),
    (("z", 80, -20), ("x", 0, -100)),
    (("x", -80, -100), ("z", 40, 20)),
    (("z", -40, -60), ("x", 80, 100)),
    (("x", 0, 100), ("z", -80, 60)),
]

# Shirt, trousers and skin of the waiting passengers.
PASSENGER_LOOKS = [
    ((0.85, 0.15, 0.15, 1), (0.15, 0.18, 0.3, 1), (0.96, 0.8, 0.66, 1)),
    ((0.2, 0.55, 0.9, 1), (0.3, 0.25, 0.2, 1), (0.55, 0.38, 0.26, 1)),
    ((0.95, 0.75, 0.1, 1), (0.12, 0.12, 0.14, 1), (0.85, 0.65, 0.5, 1)),
    ((0.3, 0.7, 0.35, 1), (0.45, 0.45, 0.5, 1), (0.4, 0.27, 0.18, 1)),
    ((0.6, 0.3, 0.75, 1), (0.2, 0.3, 0.5, 1), (0.98, 0.85, 0.72, 1)),
]
# title, card picture (tools/meshes draws it), paint row, trim colour
TAXI_CABS = [("CITY CAB", "Models/CardTaxiYellow", "yellow", (0.25, 0.2, 0.16, 1)),
             ("NIGHT CAB", "Models/CardTaxiBlack", "black", (0.5, 0.5, 0.55, 1)),
             ("RED CAB", "Models/CardTaxiRed", "red", (0.3, 0.12, 0.1, 1))]
GOLD = (1, 0.8, 0.1, 1)


@template("Passenger")
def passenger():
    """A person standing on the pavement, one arm up to hail the taxi; running into them is a
    run-over (trigger enter). An instance sets the colours of Body, the legs and Head."""
    shirt, trousers, skin = PASSENGER_LOOKS[0]
    return obj("Pass", [comp("SphereCollider", radius=0.7, center=[0, 0.9, 0], isTrigger=True), comp("Passenger")], [
        obj("LegL", [mesh("Box", trousers, (0.2, 0.85, 0.24))], position=(-0.13, 0.43, 0)),
        obj("LegR", [mesh("Box", trousers, (0.2, 0.85, 0.24))], position=(0.13, 0.43, 0)),
        obj("Body", [mesh("Box", shirt, (0.52, 0.68, 0.3))], position=(0, 1.19, 0)),
        obj("ArmL", [mesh("Box", shirt, (0.15, 0.62, 0.17))], position=(-0.35, 1.2, 0)),
        obj("ArmR", [mesh("Box", shirt, (0.15, 0.62, 0.17))], position=(0.42, 1.68, 0), rotation=(0, 0, 150)),
        obj("Head", [mesh("Sphere", skin, (0.34, 0.36, 0.34))], position=(0, 1.74, 0)),
        obj("Hair", [mesh("Box", trousers, (0.34, 0.1, 0.34))], position=(0, 1.9, -0.02)),
    ], scale=(1.3, 1.3, 1.3))


@template("PickUpBay")
def pick_up_bay():
    """The pick-up zone: a painted yellow bay on the road with a glowing fill; stopping in it
    (trigger stay) picks the passenger up."""
    glow = (1, 0.85, 0.1, 0.28)
    return obj("PassZone", [comp("BoxCollider", size=[6, 3, 10], center=[0, 1.5, 0], isTrigger=True), comp("PassZone")], [
        obj("Fill", [mesh("Box", glow, (6, 0.02, 10), unlit=True, renderMode="Transparent")], position=(0, 0.04, 0)),
        obj("EdgeL", [mesh("Box", GOLD, (0.3, 0.03, 10), unlit=True)], position=(-2.85, 0.05, 0)),
        obj("EdgeR", [mesh("Box", GOLD, (0.3, 0.03, 10), unlit=True)], position=(2.85, 0.05, 0)),
        obj("EdgeFront", [mesh("Box", GOLD, (6, 0.03, 0.3), unlit=True)], position=(0, 0.05, 4.85)),
        obj("EdgeBack", [mesh("Box", GOLD, (6, 0.03, 0.3), unlit=True)], position=(0, 0.05, -4.85)),
        obj("Sign", [mesh("Box", (1, 1, 1, 1), (0.12, 2.6, 0.12))], position=(4.0, 1.3, 4.6),
            children=[obj("Plate", [mesh("Box", GOLD, (0.9, 0.6, 0.08), unlit=True)], position=(0, 1.3, 0))]),
    ])


@template("DropOff")
def drop_off():
    """The drop-off point: a green ring on the road beside a tall beacon that shows from across the
    city; stopping on it (trigger stay) delivers the passenger."""
    green = (0.2, 1, 0.45, 1)
    return obj("Destination", [comp("BoxCollider", size=[6, 3, 10], center=[0, 1.5, 0], isTrigger=True),
                               comp("Destination")], [
        obj("Ring", [mesh("Cylinder", green, (7, 0.03, 7), unlit=True)], position=(0, 0.04, 0)),
        obj("Inner", [mesh("Cylinder", (0.22, 0.22, 0.24, 1), (5.6, 0.03, 5.6))], position=(0, 0.05, 0)),
        obj("Beacon", [mesh("Cylinder", green, (0.9, 30, 0.9), unlit=True)], position=(3.8, 15, 0)),
        obj("Top", [mesh("Sphere", green, (3, 3, 3), unlit=True)], position=(3.8, 30, 0)),
    ], active=False)


@template("TaxiOrder")
def taxi_order():
    """An order, hidden until offered: its object stands at the pick-up place; a level sets its id
    and where the passenger, the bay and the drop-off point go."""
    return obj("Order", [comp("Order", id=0, Pass="@./Pass", PassZone="@./PassZone", Destination="@./Destination")],
               [instance("$Passenger"), instance("$PickUpBay"), instance("$DropOff")], active=False)


def order_at(i, pick, drop):
    (px, pz), (wx, wz), yaw = kerb(pick)
    (dx, dz), _, dyaw = kerb(drop)
    assert math.hypot(dx - px, dz - pz) >= 80, f"order {i}: drop-off too close"
    shirt, trousers, skin = PASSENGER_LOOKS[i % len(PASSENGER_LOOKS)]
    looks = {f"Pass/{part}:MeshRenderer.color": list(colour) for part, colour in (
        ("Body", shirt), ("ArmL", shirt), ("ArmR", shirt), ("LegL", trousers), ("LegR", trousers), ("Head", skin),
        ("Hair", trousers))}
    return instance("$TaxiOrder", f"Order{i}", {
        ":Order.id": i,
        # The passenger faces the road: toward -X from a Z kerb, toward +Z from an X kerb.
        "Pass.position": [wx - px, 0.15, wz - pz], "Pass.rotation": [0, 270 if yaw == 0 else 0, 0],
        "PassZone.rotation": [0, yaw, 0],
        "Destination.position": [dx - px, 0, dz - pz], "Destination.rotation": [0, dyaw, 0], **looks,
    }, position=(px, 0, pz))


@template("TaxiBody")
def taxi_body():
    """A cab: the taxi model (chequered band included) with its lit roof sign; an instance paints it."""
    return instance("$CarBody", "Cab", body_paint("Taxi", "yellow"), children=[
        obj("RoofSign", [model("TaxiSign", unlit=True)], position=(0, 1.46, -0.35)),
    ])


def cab(name, paint, active):
    return instance("$TaxiBody", name, body_paint("Taxi", paint), active=active)


@template("TaxiInterior")
def taxi_interior():
    """What the driver sees of a cab from the in-car camera: dashboard, wheel and seats; an
    instance sets the trim colour of Dashboard and the seats."""
    trim = TAXI_CABS[0][3]
    return obj("Interior", children=[
        obj("Dashboard", [mesh("Box", trim, (1.5, 0.22, 0.45))], position=(0, 1.02, 0.95)),
        obj("Wheel", [mesh("Cylinder", (0.08, 0.08, 0.08, 1), (0.38, 0.04, 0.38))], position=(-0.35, 1.12, 0.72),
            rotation=(-60, 0, 0)),
        obj("Meter", [mesh("Box", (1, 0.4, 0.1, 1), (0.25, 0.1, 0.04), unlit=True)], position=(0.25, 1.16, 0.8)),
        obj("SeatL", [mesh("Box", trim, (0.5, 0.7, 0.12))], position=(-0.38, 1.05, -0.2)),
        obj("SeatR", [mesh("Box", trim, (0.5, 0.7, 0.12))], position=(0.38, 1.05, -0.2)),
    ], active=False)


@template("TaxiArrow")
def taxi_arrow():
    """The guiding arrow: it floats above the cab and the taxi game turns it toward the passenger
    or the drop-off point."""
    return obj("Arrow", [comp("FollowPosition", target="@Car", offset=[0, 2.7, 0])], [
        obj("Shaft", [mesh("Box", GOLD, (0.5, 0.25, 1.2), unlit=True)], position=(0, 0, -0.5)),
        obj("Head", [mesh("Box", GOLD, (1.6, 0.25, 0.4), unlit=True)], position=(0, 0, 0.3)),
        obj("Neck", [mesh("Box", GOLD, (1.0, 0.25, 0.4), unlit=True)], position=(0, 0, 0.7)),
        obj("Tip", [mesh("Box", GOLD, (0.4, 0.25, 0.4), unlit=True)], position=(0, 0, 1.1)),
    ], position=(0, 2.75, -60), active=False)


@template("TaxiGame")
def taxi_game():
    """The taxi level's managers on Game; the level sets the orders and the cabs."""
    return obj("Game", [
        comp("TaxiGame", Car="@Car:VehicleController", Bodies=["@Car/Body0"], InsideViews=["@Car/Interior0"],
             Select3D="@Showroom", GameTime=120, InsideCamera="@Car/InsideCamera", outsideCamera="@VehicleCamera",
             InsideView="@UI/HUD/Dash", Orders=[], Arrow="@Arrow", simpleControls="@UI/HUD/TouchControls",
             accelerometerControls="@UI/HUD/TiltControls", endGameScoreLabel="@UI/EndGame/Coins:TextLabel",
             CoinsForPass=100),
        comp("VRSelect", New=True, selectContainer="@UI/Select", gameContainer="@UI/HUD",
             endGameContainer="@UI/EndGame", ControlsChooser="@UI/Controls", selectItems=["@UI/Select/Cards/Card0"]),
        comp("ControlsChooser", controlsContainer="@UI/Controls"),
        # The record keeps the best coin tally of a game; the taxi game only ever saves it.
        comp("BestScore", scoreType="BestScore", Key="record_Taxi", bestScoreLabel="@UI/EndGame/Best:TextLabel",
             currentScoreLabel="@UI/HUD/Score:TextLabel", endGameScoreLabel="@UI/EndGame/Score:TextLabel"),
        # The default multiplier table: the second cab earns 1.25 times the currency.
        comp("RewardedVideoController", **locks_economy()),
        comp("PauseMenu", panel="@UI/Pause", pauseButton="@UI/HUD/Pause", hideWhilePaused="@UI/HUD",
             showWhilePaused="@VehicleCamera/PauseSnow"),
    ] + shortcuts(camera=call("@Game:TaxiGame", "SwitchCamera"), camera_shown="@UI/HUD",
                  reset=call("@Car:VehicleController", "ResetVehicle"), reset_shown="@UI/HUD", ignition=None))


@template("TaxiHUD")
def taxi_hud():
    """The taxi HUD: rides, the time bar, the controls and the in-car dashboard ($Coins shows the
    balance)."""
    return group("HUD", [
        panel("TopBar", (0, 1), (0, -40), (0, 80), (0, 0, 0, 0.35), anchor_max=(1, 1)),
        instance("$Dashboard", "Dash", {"Wheel:Rudder.Car": "@Car:VehicleController"}),
        label("TimeTitle", "TIME", (0.5, 1), (-200, -40), (100, 40), 24),
        obj("Time", [rect((0.5, 1), (40, -40), (340, 30)), comp("Slider", value=1, fillColor=list(GOLD)),
                     comp("TimeUI")]),
        label("RidesTitle", "RIDES", (0, 1), (80, -40), (110, 40), 24, (0.8, 0.9, 1, 1)),
        obj("Score", [rect((0, 1), (190, -40), (100, 50)),
                      comp("TextLabel", text="0", fontSize=36, color=[1, 1, 1, 1], alignment="Left"), comp("GameScore")]),
        instance("$TouchControls"),
        instance("$TiltControls"),
        icon_button("Pause", (0, 1), (50, -130), (70, 70), [call("@Game:PauseMenu", "Pause")], "Sprites/pause"),
        button("Camera", (0, 1), (140, -130), (80, 80), [call("@Game:TaxiGame", "SwitchCamera")], sprite="Sprites/camera",
               color=(1, 1, 1, 1)),
    ], active=False)


@template("Showroom")
def showroom():
    """The podium the taxi stands on behind the selection screen, with a cab body on the taxi's
    wheels until the chosen body replaces it."""
    return obj("Showroom", children=[
        cab("Display", TAXI_CABS[0][2], True),
        obj("Podium", [mesh("Cylinder", (0.85, 0.85, 0.9, 1), (7, 0.1, 7))], position=(0, 0.05, 0)),
        obj("Rim", [mesh("Cylinder", GOLD, (7.4, 0.06, 7.4), unlit=True)], position=(0, 0.03, 0)),
    ], position=(0, 0.05, -60))


def taxi_level():
    """The taxi level in the same city: two cabs, the orders spread over the streets."""
    n = len(TAXI_CABS)
    cabs = [cab(f"Body{i}", paint, False) for i, (_, _, paint, _) in enumerate(TAXI_CABS)]
    interiors = [instance("$TaxiInterior", f"Interior{i}", {f"{part}:MeshRenderer.color": list(trim)
                                                            for part in ("Dashboard", "SeatL", "SeatR")})
                 for i, (_, _, _, trim) in enumerate(TAXI_CABS)]
    cards = [instance("$CarCard", f"Card{i}", {"Picture:TextureWidget.placeholder": sprite, "Title:TextLabel.text": title},
                      active=i == 0, components=[card_lock(i)]) for i, (title, sprite, _, _) in enumerate(TAXI_CABS)]
    end_panel = instance("$EndGame", overrides={
        "Title:TextLabel.text": "TIME UP!", "Restart:LoadLevelOnClickAsync.levelName": "Taxi",
        "Score:TextLabel.text": "COINS", "Score:UIRect.position": [-95, -130], "Score:UIRect.size": [160, 56],
    }, insertAfter={"Score": [
        obj("Coins", [rect((0.5, 1), (125, -130), (160, 56)),
                      comp("TextLabel", text="0", fontSize=40, color=[1, 0.85, 0.2, 1], alignment="Left")]),
        obj("CoinIcon", [rect((0.5, 1), (20, -133), (50, 50)), comp("SpriteImage", sprite="Sprites/coin")]),
    ]})
    objects = [
        instance("$TaxiGame", overrides={
            ":TaxiGame.Bodies": [f"@Car/Body{i}" for i in range(n)],
            ":TaxiGame.InsideViews": [f"@Car/Interior{i}" for i in range(n)],
            ":TaxiGame.Orders": [f"@Orders/Order{i}" for i in range(len(TAXI_ORDERS))],
            ":VRSelect.selectItems": [f"@UI/Select/Cards/Card{i}" for i in range(n)],
            ":RewardedVideoController.lockItems": lock_table(n),
        }),
        instance("$Settings"),
        # The taxi game starts no sound of its own: the city noise plays from the start.
        instance("$Audio", overrides={"Loop:AudioSource.clip": "Sounds/city", "Loop:AudioSource.playOnAwake": True}),
        instance("$Environment", overrides={":RenderSettings.fogDensity": 0.004}),
        instance("$City"),
        instance("$Traffic"),
        instance("$Showroom"),
        instance("$PlayerCar", overrides={".tag": "Car", ":EngineSound.engineClip": "Sounds/engine_taxi"},
                 insertBefore={"Wheel0": cabs + interiors}),
        instance("$TaxiArrow"),
        obj("Orders", children=[order_at(i, pick, drop) for i, (pick, drop) in enumerate(TAXI_ORDERS)]),
        instance("$VehicleCamera", overrides={":FollowCamera.distance": 9, ":FollowCamera.height": 5.5,
                                              ":FollowCamera.lookHeight": 0.8, ".position": [0, 5.5, -69]}),
        obj("UI", [comp("Canvas", referenceResolution=[1280, 720], bannerSpace=90)], [
            instance("$SelectScreen", add={"Cards": cards, "": [instance("$VehicleLocks")]}), instance("$TaxiHUD"),
            end_panel, instance("$ControlsDialog"), instance("$Coins"),
            # The pause panel, whose steering switch serves the taxi game's control sets.
            instance("$PausePanel", overrides={"Restart:LoadLevelOnClickAsync.levelName": "Taxi"},
                     add={"": [pause_steering("@Game:TaxiGame")]}),
        ]),
        instance("$LoadingOverlay"),
    ]
    for part in LEVEL_PARTS:   # the city's props and signs, as in every driving level
        objects += part("Taxi", None)
    return {"generated": NOTE, "format": 1, "objects": objects}


# ----------------------------------------------------------------------------- a level

MODE_NAMES = {"CollectedItem": "COLLECT", "LimitedFuel": "FUEL", "Checkpoints": "CHECKPOINTS", "None": "FREE DRIVE"}


def level(name, kind, shared, two_d, cars, score_type, extra, title, vr=None, shown_name=None):
    """A driving level: its mode on VRGame, its cars (title, card picture, colour), its pick-ups or gates."""
    n = len(cars)
    game_overrides = {
        ":VRGame.gameType": kind, ":VRGame.isOneCarController": shared, ":VRGame.is2dMode": two_d,
        ":VRGame.isInside": two_d, ":VRGame.isIncraseTimer": kind == "Checkpoints",
        ":VRGame.viewsCarInside": [f"@UI/HUD/Inside{i}" for i in range(n)],
        ":VRGame.bodies": [f"@Car/Body{i}" for i in range(n)] if shared else [],
        ":VRSelect.selectItems": [f"@UI/Select/Cards/Card{i}" for i in range(n)],
        ":BestScore.scoreType": score_type, ":BestScore.Key": f"record_{name}",
        ":RewardedVideoController.lockItems": lock_table(n),
    }
    if not shared:
        game_overrides[":VRGame.car"] = "@Car"
    if two_d:
        game_overrides[":VRGame.leverOn"] = "Sprites/key_on"
    game_overrides.update({f":VRGame.{k}": v for k, v in (vr or {}).items()})
    bodies = [body(f"Body{i}", car_model, paint, False) for i, (_, _, car_model, paint) in enumerate(cars)] if shared \
        else [body("Body", cars[0][2], cars[0][3], True)]
    cards = [instance("$CarCard", f"Card{i}", {"Picture:TextureWidget.placeholder": sprite,
                                               "Picture:TextureWidget.camera": f"@CardStands/Stand{i}/Camera:Camera",
                                               "Title:TextLabel.text": title},
                      active=i == 0, components=[card_lock(i)]) for i, (title, sprite, _, _) in enumerate(cars)]
    views = [instance("$DashboardWithKey" if two_d else "$Dashboard", f"Inside{i}") for i in range(n)]
    car_overrides = {":Rigidbody.isKinematic": True} if kind == "LimitedFuel" and shared else {}
    if shared:
        car_overrides.update({":EngineSound.bodies": [f"@Car/Body{i}" for i in range(n)],
                              ":EngineSound.bodyClips": [ENGINE_NOTES[title] for title, *_ in cars]})
    else:
        car_overrides[":EngineSound.engineClip"] = ENGINE_NOTES[cars[0][0]]
    objects = [
        instance("$Game", overrides=game_overrides),
        instance("$Settings"),
        instance("$Audio"),
        instance("$Environment"),
        instance("$City"),
        instance("$Traffic"),
        instance("$PlayerCar", overrides=car_overrides, insertBefore={"Wheel0": bodies}),
        instance("$VehicleCamera"),
        instance("$LevelUI", overrides={"EndGame/Title:TextLabel.text": title,
                                        "EndGame/Restart:LoadLevelOnClickAsync.levelName": name,
                                        "Pause/Restart:LoadLevelOnClickAsync.levelName": name,
                                        "Select/Level:TextLabel.text": f"{shown_name or name}  -  {MODE_NAMES[kind]}",
                                        # The running score is its own figure only when it counts items.
                                        "HUD/Score.active": kind == "CollectedItem"},
                 add=dict({"Select/Cards": cards}, **({"Pause": [finish_button()]} if kind == "None" else {})),
                 insertAfter={"HUD/TopBar": views}),
        instance("$LoadingOverlay"),
        card_stands(cars),
    ] + extra
    for part in LEVEL_PARTS:
        objects += part(name, kind)
    return {"generated": NOTE, "format": 1, "objects": objects}


# title, card picture (tools/meshes draws it), model, paint row
CARS3 = [("ROADSTER", "Models/CardRoadster", "Roadster", "red"), ("CRUISER", "Models/CardCruiser", "Cruiser", "blue"),
         ("HATCHBACK", "Models/CardHatchback", "Hatchback", "yellow")]
# The engine note of each of the player's cars.
ENGINE_NOTES = {"ROADSTER": "Sounds/engine_sports", "CRUISER": "Sounds/engine_small", "HATCHBACK": "Sounds/engine_taxi"}


def levels():
    fuel_points = [(0, -20), (0, 40), (40, 60), (-40, 80), (-80, 40)]
    gate_points = [(0, -30, 0), (0, 10, 0), (0, 50, 0), (-20, 80, 270), (-40, 100, 0)]
    return {
        "DriveCollect": level("DriveCollect", "CollectedItem", True, False, CARS3, "BestScore",
                              scatter(), "TIME UP!", shown_name="CITY COLLECT"),
        "DriveFuel": level("DriveFuel", "LimitedFuel", True, True, CARS3, "BestScore",
                           [pickups("$Jerrycan", "Jerrycan", fuel_points)], "OUT OF FUEL", shown_name="LONG HAUL"),
        "DriveCheckpoints": level("DriveCheckpoints", "Checkpoints", False, False, CARS3, "BestTime",
                                  [gates(gate_points), ghost("DriveCheckpoints")], "FINISH!",
                                  {"checkpoints": [f"@Checkpoints/Checkpoint{i + 1}" for i in range(len(gate_points))]},
                                  shown_name="GATE RUN"),
        "DriveFree": level("DriveFree", "None", True, False, CARS3, "TotalScore",
                           [pickups("$Jerrycan", "Jerrycan", [(0, -20), (0, 20)], {":PickUpItemsSpawn.timeToRespawn": 5})],
                           "GAME OVER", shown_name="FREE ROAM"),
        "Taxi": taxi_level(),
    }


# ----------------------------------------------------------------------------- writing

def compact(value, indent=0, lead=0, width=110):
    """JSON with one line for whatever fits in `width` (after `lead` characters already on the
    line), so that a file reads like a hand-written one."""
    flat = json.dumps(value)
    if indent + lead + len(flat) <= width or not isinstance(value, (dict, list)) or not value:
        return flat
    pad = " " * (indent + 2)
    if isinstance(value, dict):
        items = [f"{pad}{json.dumps(k)}: {compact(v, indent + 2, len(json.dumps(k)) + 2, width)}" for k, v in value.items()]
        return "{\n" + ",\n".join(items) + "\n" + " " * indent + "}"
    items = [pad + compact(v, indent + 2, 0, width) for v in value]
    return "[\n" + ",\n".join(items) + "\n" + " " * indent + "]"


def write(path, doc):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(compact(doc) + "\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=ASSETS, help="folder that receives scenes/ and templates/")
    out = parser.parse_args().out
    for name, make in TEMPLATES.items():
        write(os.path.join(out, "templates", name + ".json"), {"generated": NOTE, **make()})
    for name, doc in levels().items():
        write(os.path.join(out, "scenes", name + ".json"), doc)
    for name, make in SCENES.items():
        write(os.path.join(out, "scenes", name + ".json"), {"generated": NOTE, **make()})


if __name__ == "__main__":
    main()
