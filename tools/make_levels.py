#!/usr/bin/env python3
"""Writes the driving levels (assets/scenes/Drive*.json) and the shared templates they are built
from (assets/templates/*.json).

Run: python3 tools/make_levels.py [--out DIR]   (the Python standard library only; DIR defaults to
assets/, and the files go to DIR/scenes and DIR/templates)

A level holds only what makes it that level: its mode (VRGame's data), its car set, its pick-ups
or gates. The city, the traffic, the car rig, the HUD, the selection screen and the end-of-game
panel are templates, placed in a level as instances: {"instance": "$City"}, with overrides
(docs/scene-format.md). Paths that test scripts rely on after expansion: Game, Car,
UI/Select/{Play,Right,Left}, UI/HUD, UI/EndGame, Checkpoints/CheckpointN, PickUps/...

To add a template: write a function that returns its object (the helpers below build objects and
components; use "@./Child" for references inside it) and decorate it with @template("Name"). To
place it in every driving level, add a @level_part function that returns [instance("$Name", ...)];
for one level, add the instance to that level's list in levels(); inside a template (the level's
UI, say), add it to that template's children. Keep each feature's templates and parts in a
section of their own, so that changes by several people merge without conflicts.
"""
import argparse
import json
import math
import os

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

@template("City")
def city():
    children = [
        obj("Ground", [comp("PlaneCollider"), mesh("Plane", (0.36, 0.55, 0.32, 1), (400, 1, 400))]),
        obj("Sun", [comp("Light", color=[1, 0.95, 0.85, 1], intensity=1.1)], rotation=(50, 30, 0)),
    ]
    roads, marks, blocks = [], [], []
    extent = (GRID + 0.5) * BLOCK * 2
    for i in range(-GRID, GRID + 1):
        c = i * BLOCK
        roads.append(obj(f"RoadZ{i + GRID}", [mesh("Box", (0.22, 0.22, 0.24, 1), (ROAD, 0.02, extent))], position=(c, 0.01, 0)))
        roads.append(obj(f"RoadX{i + GRID}", [mesh("Box", (0.22, 0.22, 0.24, 1), (extent, 0.02, ROAD))], position=(0, 0.012, c)))
        # Dashed centre lines: one object per road with a long row of dashes drawn as boxes.
        dash_z = [obj(f"Dash{k}", [mesh("Box", (0.95, 0.95, 0.9, 1), (0.25, 0.02, 3))], position=(c, 0.03, -extent / 2 + 4 + k * 8))
                  for k in range(int(extent / 8))]
        dash_x = [obj(f"Dash{k}", [mesh("Box", (0.95, 0.95, 0.9, 1), (3, 0.02, 0.25))], position=(-extent / 2 + 4 + k * 8, 0.031, c))
                  for k in range(int(extent / 8))]
        marks.append(obj(f"MarksZ{i + GRID}", children=dash_z))
        marks.append(obj(f"MarksX{i + GRID}", children=dash_x))
    palette = [(0.78, 0.74, 0.68, 1), (0.62, 0.66, 0.74, 1), (0.85, 0.62, 0.45, 1), (0.55, 0.6, 0.55, 1),
               (0.9, 0.86, 0.78, 1), (0.48, 0.52, 0.62, 1)]
    n = 0
    for bx in range(-GRID, GRID):
        for bz in range(-GRID, GRID):
            cx, cz = (bx + 0.5) * BLOCK, (bz + 0.5) * BLOCK
            inner = BLOCK - ROAD - 4
            # The block's pavement and four buildings of varied height.
            blocks.append(obj(f"Pavement{n}", [mesh("Box", (0.7, 0.7, 0.68, 1), (BLOCK - ROAD, 0.15, BLOCK - ROAD))],
                              position=(cx, 0.075, cz)))
            for q, (ox, oz) in enumerate(((-1, -1), (1, -1), (-1, 1), (1, 1))):
                h = 6 + ((bx * 7 + bz * 13 + q * 5) % 9) * 3
                w = inner / 2 - 1.5
                colour = palette[(bx * 3 + bz * 5 + q) % len(palette)]
                px, pz = cx + ox * inner / 4, cz + oz * inner / 4
                blocks.append(obj(f"Building{n}_{q}",
                                  [mesh("Box", colour, (w, h, w)), comp("BoxCollider", size=[w, h, w])],
                                  position=(px, h / 2, pz)))
            n += 1
    children.append(obj("Roads", children=roads))
    children.append(obj("Markings", children=marks))
    children.append(obj("Blocks", children=blocks))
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


# ----------------------------------------------------------------------------- cars

WHEELS = [(-0.85, 0.38, 1.35, True, False), (0.85, 0.38, 1.35, True, False),
          (-0.85, 0.38, -1.3, False, True), (0.85, 0.38, -1.3, False, True)]
RED = (0.85, 0.12, 0.1, 1)


@template("CarBody")
def car_body():
    """A car's body; an instance paints it with body(name, colour, active)."""
    dark = (0.08, 0.08, 0.1, 1)
    glass = (0.55, 0.75, 0.9, 1)
    parts = [
        obj("Chassis", [mesh("Box", RED, (1.8, 0.55, 4.1))], position=(0, 0.75, 0)),
        obj("Cabin", [mesh("Box", glass, (1.55, 0.5, 2.0))], position=(0, 1.27, -0.25)),
        obj("Roof", [mesh("Box", RED, (1.6, 0.08, 1.9))], position=(0, 1.55, -0.25)),
        obj("Bumper", [mesh("Box", dark, (1.85, 0.25, 0.2))], position=(0, 0.55, 2.08)),
        obj("LightL", [mesh("Box", (1, 0.95, 0.7, 1), (0.35, 0.15, 0.05), unlit=True)], position=(-0.6, 0.8, 2.06)),
        obj("LightR", [mesh("Box", (1, 0.95, 0.7, 1), (0.35, 0.15, 0.05), unlit=True)], position=(0.6, 0.8, 2.06)),
    ]
    return obj("Body", children=parts)


def body(name, colour, active):
    return instance("$CarBody", name, {"Chassis:MeshRenderer.color": list(colour), "Roof:MeshRenderer.color": list(colour)},
                    active=active)


def wheel_rig():
    """The four wheel objects and the VehicleController's wheel table that turns them."""
    wheels, objects = [], []
    for i, (x, y, z, steer, drive) in enumerate(WHEELS):
        objects.append(obj(f"Wheel{i}", [mesh("Cylinder", (0.1, 0.1, 0.1, 1), (0.7, 0.3, 0.7))],
                           position=(x, y, z), rotation=(0, 0, 90)))
        wheels.append({"position": [x, y, z], "radius": 0.38, "steer": steer, "drive": drive,
                       "handbrake": drive, "visual": f"@./Wheel{i}"})
    return wheels, objects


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
        comp("EngineSound", car="@.", engineClip="Sounds/engine"),
    ]
    children = wheel_objects + [
        obj("InsideCamera", [comp("Camera", fieldOfView=70, nearClipPlane=0.1, farClipPlane=600,
                                  backgroundColor=[0.55, 0.75, 0.95, 1])],
            position=(-0.35, 1.3, 0.45), tag="MainCamera", active=False),
        obj("Arrow", [mesh("Box", (0.1, 0.95, 0.35, 1), (0.35, 0.12, 1.6), unlit=True),
                      ], position=(0, 2.6, 0), active=False,
            children=[obj("Head", [mesh("Box", (0.1, 0.95, 0.35, 1), (1.1, 0.12, 0.5), unlit=True)], position=(0, 0, 0.8))]),
    ]
    return obj("Car", comps, children, position=(0, 0.05, -60), tag="Player")


@template("AICar")
def ai_car():
    """An AI car that follows a waypoint circuit (set its WaypointFollower.circuit)."""
    wheels, wheel_objects = wheel_rig()
    return obj("AICar", [
        comp("BoxCollider", center=[0, 0.85, 0], size=[1.8, 0.9, 4.1]),
        comp("VehicleController", mass=1200, centreOfMass=[0, 0.35, 0], topSpeed=14, engineForce=4000,
             brakeForce=9000, maxSteerAngle=30, wheels=wheels),
        comp("WaypointFollower"),
        comp("CarAI", car="@.:VehicleController", follower="@.:WaypointFollower"),
    ], [instance("$CarBody")] + wheel_objects, tag="AICars")


# ----------------------------------------------------------------------------- AI traffic

def ring_points(half, radius=12.0, step=20.0):
    """A closed loop around the square of roads at +-half, corners rounded, counter-clockwise."""
    corners = [(half, -half), (half, half), (-half, half), (-half, -half)]
    arcs = []
    for k, (cx, cz) in enumerate(corners):
        sx, sz = (1 if cx > 0 else -1), (1 if cz > 0 else -1)
        ox, oz = cx - sx * radius, cz - sz * radius
        start = {0: -90, 1: 0, 2: 90, 3: 180}[k]
        arcs.append([(round(ox + radius * math.cos(math.radians(start + a)), 2),
                      round(oz + radius * math.sin(math.radians(start + a)), 2)) for a in (0, 45, 90)])
    pts = []
    for k, arc in enumerate(arcs):
        pts.extend(arc)
        (bx, bz), (ex, ez) = arc[-1], arcs[(k + 1) % 4][0]
        n = max(1, int(math.hypot(ex - bx, ez - bz) // step))
        pts.extend((round(bx + (ex - bx) * i / n, 2), round(bz + (ez - bz) * i / n, 2)) for i in range(1, n))
    return pts


AI_COLOURS = [(0.2, 0.6, 0.3, 1), (0.9, 0.9, 0.92, 1), (0.35, 0.2, 0.55, 1), (0.95, 0.5, 0.1, 1)]


@template("Traffic")
def traffic():
    half = GRID * BLOCK - 3.0
    pts = ring_points(half)
    circuit = obj("Circuit", [comp("WaypointCircuit")],
                  [obj(f"P{i}", position=(x, 0, z)) for i, (x, z) in enumerate(pts)])
    cars = []
    count = len(AI_COLOURS)
    for n, colour in enumerate(AI_COLOURS):
        x, z = pts[(n * len(pts)) // count]
        x2, z2 = pts[((n * len(pts)) // count + 1) % len(pts)]
        yaw = math.degrees(math.atan2(x2 - x, z2 - z))
        cars.append(instance("$AICar", f"AI{n + 1}", {
            ":WaypointFollower.circuit": "@./Circuit:WaypointCircuit",
            "Body/Chassis:MeshRenderer.color": list(colour), "Body/Roof:MeshRenderer.color": list(colour),
        }, position=(x, 0.05, z), rotation=(0, yaw, 0)))
    return obj("Traffic", children=[circuit, obj("AICars", children=cars)])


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
                                comp("TextureWidget", placeholder="Sprites/car_red")]),
                label("Title", "CAR", (0.5, 0), (0, 0), (480, 50), 36),
                label("Figures", "", (0.5, 0), (0, -40), (520, 34), 20, (0.75, 0.8, 0.9, 1))])


# ----------------------------------------------------------------------------- the showroom of the vehicle cards

SHOWROOM = (0.0, 500.0, 0.0)    # high above the city, beyond every camera's far plane


@template("ShowroomStand")
def showroom_stand():
    """A turntable with a car body (a level paints it) and the camera whose picture a card shows."""
    wheels = [obj(f"Wheel{i}", [mesh("Cylinder", (0.1, 0.1, 0.1, 1), (0.7, 0.3, 0.7))], position=(x, y, z),
                  rotation=(0, 0, 90)) for i, (x, y, z, _, _) in enumerate(WHEELS)]
    return obj("Stand", children=[
        obj("Floor", [mesh("Box", (0.16, 0.18, 0.24, 1), (7, 0.1, 7))], position=(0, -0.05, 0)),
        obj("Turntable", [comp("Turntable", degreesPerSecond=25)], [instance("$CarBody", "Body")] + wheels,
            rotation=(0, 150, 0)),
        obj("Camera", [comp("Camera", fieldOfView=30, nearClipPlane=0.5, farClipPlane=60, targetSize=[480, 240],
                            backgroundColor=[0.1, 0.12, 0.19, 1])],
            position=(0, 2.2, -8), rotation=(9, 0, 0)),
    ])


def showroom(cars):
    """One stand for each car of a level's carousel, side by side."""
    return obj("Showroom", children=[
        instance("$ShowroomStand", f"Stand{i}", {"Turntable/Body/Chassis:MeshRenderer.color": list(colour),
                                                 "Turntable/Body/Roof:MeshRenderer.color": list(colour)},
                 position=(SHOWROOM[0] + 30 * i, SHOWROOM[1], SHOWROOM[2]))
        for i, (_, _, colour) in enumerate(cars)])


@template("SelectScreen")
def select_screen():
    """The vehicle carousel without its cards: a level adds them under Cards."""
    return group("Select", [
        panel("Backdrop", (0, 0), (0, 0), (0, 0), (0.08, 0.1, 0.16, 1), anchor_max=(1, 1)),
        label("Heading", "CHOOSE YOUR CAR", (0.5, 1), (0, -50), (760, 60), 44),
        label("Level", "LEVEL", (0.5, 1), (0, -112), (760, 40), 26, (1, 0.85, 0.3, 1)),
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


def touch_button(group_name, name, anchor, pos, size, sprite, axis, value):
    """An on-screen pedal or steering button that holds an input axis while pressed."""
    target = f"@./{group_name}/{name}:TouchAxis"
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
    touch = group("TouchControls", [
        touch_button("TouchControls", "Gas", (1, 0), (-70, 20), (110, 170), "Sprites/pedal_gas", "throttle", 1),
        touch_button("TouchControls", "Brake", (1, 0), (-200, 20), (110, 110), "Sprites/pedal_brake", "brake", 1),
        touch_button("TouchControls", "SteerLeft", (0, 0), (30, 20), (130, 130), "Sprites/arrow_left", "steer", -1),
        touch_button("TouchControls", "SteerRight", (0, 0), (180, 20), (130, 130), "Sprites/arrow_right", "steer", 1),
    ])
    tilt = group("TiltControls", [
        touch_button("TiltControls", "Gas", (1, 0), (-70, 20), (110, 170), "Sprites/pedal_gas", "throttle", 1),
        touch_button("TiltControls", "Brake", (1, 0), (-200, 20), (110, 110), "Sprites/pedal_brake", "brake", 1),
    ], active=False)
    # Touch buttons sit by their bottom corner: pivots at their anchors.
    return group("HUD", [
        panel("TopBar", (0, 1), (0, 0), (0, 80), (0, 0, 0, 0.35), anchor_max=(1, 1)),
        icon_button("Pause", (0, 1), (45, -40), (60, 60), [call("@Game:PauseMenu", "Pause")], "Sprites/pause"),
        icon_button("Camera", (0, 1), (115, -40), (60, 60), [call("@Game:VRGame", "ChengeCameraState")], "Sprites/camera"),
        icon_button("Reset", (0, 1), (185, -40), (60, 60), [call("@Game:VRGame", "ResetCar")], "Sprites/reset",
                    active=False),
        figure("Currency", "0", (1, 1), (-90, -40), (140, 50), 32, "COINS", (1, 0.85, 0.2, 1), (90, 36)),
        figure("Score", "0", (1, 1), (-330, -40), (120, 50), 32, "ITEMS", caption_size=(100, 36)),
        group("CollectContainer", [figure("Clock", "00:00", (0.5, 1), (40, -40), (160, 60), 44, "TIME", caption_size=(80, 36))],
              active=False),
        group("DistanceContainer", [
            figure("Distance", "0", (0.5, 1), (60, -40), (160, 60), 44, "METRES", caption_size=(100, 36)),
            obj("Fuel", [rect((0, 1), (110, -120), (240, 26), pivot=(0, 0.5)),
                         comp("Slider", value=1, fillColor=[1, 0.6, 0.1, 1])]),
            obj("FuelTitle", [rect((0, 1), (20, -120), (80, 30), pivot=(0, 0.5)),
                              comp("TextLabel", text="FUEL", fontSize=22, alignment="Left")]),
        ], active=False),
        group("CheckpointContainer", [
            figure("Clock", "00:00", (0.5, 1), (40, -40), (160, 60), 44, "TIME", caption_size=(80, 36)),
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
    """The pause panel: resume, restart (a level sets the scene), menu, and the on-screen steering set."""
    return panel("Pause", (0.5, 0.5), (0, 0), (560, 440), (0.05, 0.07, 0.12, 0.94), [
        label("Title", "PAUSED", (0.5, 1), (0, -20), (500, 60), 44, (1, 0.85, 0.3, 1)),
        button("Resume", (0.5, 1), (0, -100), (280, 70), [call("@Game:PauseMenu", "Resume")], "RESUME",
               color=(0.15, 0.7, 0.3, 0.95), font=28),
        load_button("Restart", "MainMenu", (0.5, 1), (-110, -190), (200, 64), "RESTART", (0.15, 0.45, 0.9, 0.95), 24),
        load_button("Menu", "MainMenu", (0.5, 1), (110, -190), (200, 64), "MENU", (0.15, 0.45, 0.9, 0.95), 24),
        group("Steering", [
            label("Title", "STEERING", (0.5, 0), (0, 110), (300, 36), 22, (0.75, 0.8, 0.9, 1)),
            button("Touch", (0.5, 0), (-85, 30), (150, 60), [call("@Game:GameUIController", "SelectSimpleControls")],
                   "TOUCH", font=22),
            button("Tilt", (0.5, 0), (85, 30), (150, 60), [call("@Game:GameUIController", "SelectAcceleration")],
                   "TILT", font=22),
        ]),
    ], active=False)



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
    """A level's canvas: selection screen, HUD, end-of-game panel, the steering dialog and the
    pause panel, above the advert banner's strip."""
    return obj("UI", [comp("Canvas", referenceResolution=[1280, 720], bannerSpace=90)], [
        instance("$SelectScreen"), instance("$HUD"), instance("$EndGame"), instance("$ControlsDialog"),
        instance("$PausePanel"),
    ])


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
        comp("RewardedVideoController", currencyLabel="@UI/HUD/Currency:TextLabel", itemsRewardMultiplier=[1, 2]),
        comp("PauseMenu", panel="@UI/Pause", pauseButton="@UI/HUD/Pause", hideWhilePaused="@UI/HUD"),
    ] + shortcuts())


def shortcuts():
    """Keys and controller buttons, each working only on the screen whose button it stands for."""
    modal = ["@UI/Pause", "@UI/EndGame", "@UI/Controls"]
    playing = ["@UI/Select", "@UI/EndGame", "@UI/Controls"]
    return [
        comp("InputShortcut", button="camera", onPressed=[call("@Game:VRGame", "ChengeCameraState")],
             onlyWhileActive="@UI/HUD/Camera", notWhileActive=modal),
        comp("InputShortcut", button="reset", onPressed=[call("@Game:VRGame", "ResetCar")],
             onlyWhileActive="@UI/HUD/Reset", notWhileActive=modal),
        comp("InputShortcut", button="ignition", onPressed=[call("@Game:VRGame", "Engine")],
             onlyWhileActive="@UI/HUD", notWhileActive=modal),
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
        obj("Loop", [comp("AudioSource", loop=True, volume=0.5, music=True)]),
    ])


@template("VehicleCamera")
def vehicle_camera():
    return obj("VehicleCamera", [comp("Camera", fieldOfView=60, nearClipPlane=0.3, farClipPlane=700,
                                      backgroundColor=[0.55, 0.75, 0.95, 1]),
                                 comp("FollowCamera", target="@Car", distance=7.5, height=3.2, lookHeight=1.2, smoothing=5)],
               position=(0, 3.2, -67.5), tag="MainCamera")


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
    ], position=(0, 1.0, 0))
    return obj("PickUp", [comp("PickUpItemsSpawn", itemModel="@./Item", timeToRespawn=8)], [item])


@template("Jerrycan")
def jerrycan():
    return instance("$PickUp", "Jerrycan", {":PickUpItemsSpawn.timeToRespawn": 10,
                                            "Item:WorldSprite.sprite": "Sprites/jerrycan",
                                            "Item:PickUpItem.pickUpItemViews": ["Sprites/jerrycan"]})


@template("Checkpoint")
def checkpoint():
    """A gate of a checkpoint race; VRGame activates the next one."""
    return obj("Checkpoint", [
        comp("BoxCollider", center=[0, 2, 0], size=[ROAD, 4, 1.5], isTrigger=True),
        comp("Checkpoint", billBoardObject="@./Sign"),
    ], [
        obj("PostL", [mesh("Box", (1, 1, 1, 1), (0.4, 5, 0.4))], position=(-ROAD / 2, 2.5, 0)),
        obj("PostR", [mesh("Box", (1, 1, 1, 1), (0.4, 5, 0.4))], position=(ROAD / 2, 2.5, 0)),
        obj("Banner", [mesh("Box", (0.9, 0.15, 0.15, 1), (ROAD, 0.8, 0.2))], position=(0, 5, 0)),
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
    return obj("Environment", [comp("RenderSettings", fog=True, fogColor=[0.72, 0.8, 0.9, 1], fogDensity=0.006)])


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
    }
    if not shared:
        game_overrides[":VRGame.car"] = "@Car"
    if two_d:
        game_overrides[":VRGame.leverOn"] = "Sprites/key_on"
    game_overrides.update({f":VRGame.{k}": v for k, v in (vr or {}).items()})
    bodies = [body(f"Body{i}", colour, False) for i, (_, _, colour) in enumerate(cars)] if shared else \
        [body("Body", cars[0][2], True)]
    cards = [instance("$CarCard", f"Card{i}", {"Picture:TextureWidget.placeholder": sprite,
                                               "Picture:TextureWidget.camera": f"@Showroom/Stand{i}/Camera:Camera",
                                               "Title:TextLabel.text": title},
                      active=i == 0) for i, (title, sprite, _) in enumerate(cars)]
    views = [instance("$DashboardWithKey" if two_d else "$Dashboard", f"Inside{i}") for i in range(n)]
    car_overrides = {":Rigidbody.isKinematic": True} if kind == "LimitedFuel" and shared else None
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
                 add={"Select/Cards": cards}, insertAfter={"HUD/TopBar": views}),
        instance("$LoadingOverlay"),
        showroom(cars),
    ] + extra
    for part in LEVEL_PARTS:
        objects += part(name, kind)
    return {"generated": NOTE, "format": 1, "objects": objects}


CARS2 = [("ROADSTER", "Sprites/car_red", (0.85, 0.12, 0.1, 1)), ("CRUISER", "Sprites/car_blue", (0.12, 0.4, 0.85, 1))]
CARS3 = CARS2 + [("TAXI", "Sprites/car_yellow", (0.95, 0.78, 0.1, 1))]
CAR1 = [("TAXI", "Sprites/car_yellow", (0.95, 0.78, 0.1, 1))]


def levels():
    collect_points = [(0, -30), (0, 0), (0, 30), (-20, 40), (-40, 20), (-40, -20), (20, 40), (40, 0)]
    fuel_points = [(0, -20), (0, 40), (40, 60), (-40, 80), (-80, 40)]
    gate_points = [(0, -30, 0), (0, 10, 0), (0, 50, 0), (-20, 80, 270), (-40, 100, 0)]
    return {
        "DriveCollect": level("DriveCollect", "CollectedItem", True, False, CARS2, "BestScore",
                              [pickups("$PickUp", "Item", collect_points)], "TIME UP!", shown_name="CITY COLLECT"),
        "DriveFuel": level("DriveFuel", "LimitedFuel", True, True, CARS2, "BestScore",
                           [pickups("$Jerrycan", "Jerrycan", fuel_points)], "OUT OF FUEL", shown_name="LONG HAUL"),
        "DriveCheckpoints": level("DriveCheckpoints", "Checkpoints", False, False, CAR1, "BestTime",
                                  [gates(gate_points)], "FINISH!",
                                  {"checkpoints": [f"@Checkpoints/Checkpoint{i + 1}" for i in range(len(gate_points))]},
                                  shown_name="GATE RUN"),
        "DriveFree": level("DriveFree", "None", True, False, CARS3, "TotalScore",
                           [pickups("$Jerrycan", "Jerrycan", [(0, -20), (0, 20)], {":PickUpItemsSpawn.timeToRespawn": 5})],
                           "GAME OVER", shown_name="FREE ROAM"),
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


if __name__ == "__main__":
    main()
