#!/usr/bin/env python3
"""City life shared by every driving level: AI traffic on ring routes, props that cars knock over,
a turning sign, and the collect game's ground scatter. tools/make_levels.py writes these templates
(TEMPLATES) and the waypoint-chain test scene (SCENES) and places them in every level.

The city's roads run along x and z at multiples of BLOCK (40 m), ROAD (12 m) wide, from -120 to
120. Traffic keeps to the right: a route round a ring of roads clockwise (seen from above) takes
the inner lane and turns right at the corners; anticlockwise it takes the outer lane and turns
left. Rings do not cross one another, so cars only meet the player's car and the cars ahead.
"""
import copy
import math

from scene_kit import comp, instance, mesh, obj

BLOCK = 40.0
ROAD = 12.0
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

GLASS = (0.35, 0.5, 0.62, 1)
TYRE = (0.08, 0.08, 0.09, 1)

# name: body colour, body (w, h, l, y), cabin (w, h, l, y, z), wheel (x, z, radius), physics
CARS = {
    "AICarSedan": dict(colour=(0.2, 0.55, 0.3, 1), body=(1.8, 0.6, 4.2, 0.72), cabin=(1.6, 0.55, 2.1, 1.3, -0.25),
                       wheel=(0.82, 1.35, 0.36), mass=1200, engineForce=4200, brakeForce=9000, topSpeed=14,
                       maxSteerAngle=32, sensorForward=2.3),
    "AICarVan": dict(colour=(0.92, 0.92, 0.9, 1), body=(2.0, 1.0, 4.9, 0.95), cabin=(2.0, 0.9, 3.4, 1.9, -0.6),
                     wheel=(0.92, 1.55, 0.42), mass=1900, engineForce=6500, brakeForce=14000, topSpeed=12,
                     maxSteerAngle=36, sensorForward=2.6),
    "AICarBus": dict(colour=(0.9, 0.55, 0.1, 1), body=(2.5, 1.2, 8.0, 1.1), cabin=(2.5, 1.3, 7.8, 2.35, 0.0),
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
        wheel_objects.append(obj(f"Wheel{i}", [mesh("Cylinder", TYRE, (wr * 2, 0.3, wr * 2))], position=(x, wr, z),
                                 rotation=(0, 0, 90)))
        wheels.append({"position": [x, wr, z], "radius": wr, "steer": front, "drive": not front,
                       "handbrake": not front, "visual": f"@./Wheel{i}"})
    children = [
        box("Body", s["colour"], (bw, bh, bl), (0, by, 0)),
        box("Cabin", s["colour"], (cw * 0.98, ch, cl), (0, cy, cz)),
        # A glass band round the cabin, a little proud of it, below the roof line.
        box("Windows", GLASS, (cw + 0.02, ch * 0.6, cl + 0.02), (0, cy - ch * 0.05, cz)),
        box("LightL", (1, 0.95, 0.7, 1), (0.3, 0.14, 0.04), (-bw / 2 + 0.3, by, bl / 2 + 0.01), unlit=True),
        box("LightR", (1, 0.95, 0.7, 1), (0.3, 0.14, 0.04), (bw / 2 - 0.3, by, bl / 2 + 0.01), unlit=True),
    ] + wheel_objects
    return obj(name, [
        comp("BoxCollider", center=[0, (bottom + top) / 2, 0], size=[bw, top - bottom, bl]),
        comp("VehicleController", mass=s["mass"], centreOfMass=[0, bottom, 0], topSpeed=s["topSpeed"],
             engineForce=s["engineForce"], brakeForce=s["brakeForce"], maxSteerAngle=s["maxSteerAngle"], wheels=wheels),
        comp("WaypointFollower", lookAheadForTargetOffset=2.5, lookAheadForTargetFactor=0.1,
             lookAheadForSpeedOffset=9.0, lookAheadForSpeedFactor=0.6),
        comp("CarAI", speedFactor=0.8, cautiousSpeedFactor=0.35, cautiousMaxAngle=50, steerSensitivity=0.06,
             obstacleDistance=16, stopDistance=3, sensorHeight=SENSOR_HEIGHT,
             sensorForward=s["sensorForward"], sensorAlongRoute=True),
    ], children, tag="AICars")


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


def traffic(debug_markers=False):
    """The Traffic holder with its routes: 24 AI cars on six rings."""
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


ORANGE, WHITE, RED, GREEN, WOOD, GREY = (1, 0.45, 0.05, 1), (0.95, 0.95, 0.95, 1), (0.85, 0.1, 0.1, 1), \
    (0.15, 0.45, 0.2, 1), (0.55, 0.35, 0.2, 1), (0.3, 0.3, 0.32, 1)

# name: (height of the prop's centre above the pavement, definition)
PROPS = {
    "PropCone": (0.38, prop("PropCone", 4, (0.45, 0.76, 0.45), 1.2, [
        box("Base", (0.1, 0.1, 0.1, 1), (0.5, 0.05, 0.5), (0, -0.355, 0)),
        box("Cone", ORANGE, (0.4, 0.7, 0.4), (0, 0.0, 0), kind="Cylinder"),
        box("Band", WHITE, (0.34, 0.12, 0.34), (0, 0.08, 0), kind="Cylinder")])),
    "PropBarrier": (0.5, prop("PropBarrier", 25, (2.0, 1.0, 0.4), 1.6, [
        box("LegL", GREY, (0.1, 1.0, 0.4), (-0.9, 0, 0)), box("LegR", GREY, (0.1, 1.0, 0.4), (0.9, 0, 0)),
        box("Board", RED, (1.9, 0.3, 0.06), (0, 0.25, 0)),
        box("Stripe", WHITE, (0.4, 0.3, 0.07), (0, 0.25, 0))])),
    "PropBin": (0.5, prop("PropBin", 15, (0.6, 1.0, 0.6), 1.2, [
        box("Can", GREEN, (0.6, 1.0, 0.6), kind="Cylinder"), box("Lid", GREY, (0.64, 0.06, 0.64), (0, 0.5, 0), kind="Cylinder")])),
    "PropHydrant": (0.4, prop("PropHydrant", 30, (0.35, 0.8, 0.35), 1.0, [
        box("Post", RED, (0.3, 0.7, 0.3), (0, -0.05, 0), kind="Cylinder"),
        box("Cap", RED, (0.32, 0.2, 0.32), (0, 0.32, 0), kind="Sphere"),
        box("Nozzles", RED, (0.5, 0.1, 0.12), (0, 0.1, 0))])),
    "PropBench": (0.45, prop("PropBench", 40, (1.8, 0.9, 0.6), 1.6, [
        box("Seat", WOOD, (1.8, 0.08, 0.5), (0, -0.02, 0)), box("Back", WOOD, (1.8, 0.4, 0.06), (0, 0.25, -0.25)),
        box("LegL", GREY, (0.08, 0.45, 0.5), (-0.8, -0.25, 0)), box("LegR", GREY, (0.08, 0.45, 0.5), (0.8, -0.25, 0))])),
}
PAVEMENT = 0.15   # pavement top


def placed(kind, index, x, z, yaw):
    return instance(f"${kind}", f"{kind[4:]}{index}", position=r3((x, PAVEMENT + PROPS[kind][0], z)), rotation=(0, yaw, 0))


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


def roof_sign():
    """A sign turning on a tall pole, above the roofs round it."""
    return obj("RoofSign", [comp("Rotateobject", speed=40)], [
        box("Pole", GREY, (0.4, 34, 0.4), (0, 17, 0), kind="Cylinder"),
        box("Board", (0.95, 0.8, 0.1, 1), (8, 2.5, 0.3), (0, 35, 0)),
        box("Face", (0.1, 0.2, 0.6, 1), (7.2, 1.7, 0.34), (0, 35, 0)),
    ])


# ----------------------------------------------------------------------------- pick-up scatter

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


TEMPLATES = {
    **{name: (lambda n=name: ai_car(n)) for name in CAR_TEMPLATES},
    **{name: (lambda d=definition: copy.deepcopy(d)) for name, (_, definition) in PROPS.items()},
    "Traffic": traffic, "Props": props, "RoofSign": roof_sign, "ScatteredPickUp": scattered_pick_up,
}
SCENES = {"WaypointChain": chain_scene}
