"""meshkit: small building blocks for the game's low-poly models (Python 3 standard library only).

A model is a `Mesh`: a list of faces, each face a list of corners (position, normal, uv). Build
parts with the shape functions, move them with the transforms, add them together, write the
result with `write_obj`. Colours come from an atlas picture (`Atlas`) of square cells; a face
takes its colour from one cell, either as a flat colour (all its uvs on the cell's centre) or
with a picture laid over it (`project`).

World convention (the game's): metres, Y up, +Z forward, +X right. Faces are wound so that
cross(b - a, c - a) points out of the solid. UVs here are picture coordinates: u to the right,
v down from the top of the picture, 0 to 1 across the whole atlas; `write_obj` turns them into
OBJ's convention (v up from the bottom) when it writes `vt`.

API (kept small and stable):
  Mesh()                      .faces; m.add(*meshes) -> m; m.triangles() -> count
  Mesh.moved(dx, dy, dz), .scaled(sx, sy, sz), .turned(axis, degrees)   new meshes (turned:
                              axis "x", "y" or "z", a positive turn by the right-hand rule of the
                              game's frame: about Y, +Z swings toward +X)
  box(size, center=(0,0,0), uv=CELL or {side: CELL}, project=False)
                              sides: "+x" "-x" "+y" "-y" "+z" "-z"; a missing side is left open
  bevel_box(size, bevel, center=(0,0,0), uv=..., project=False)   a box with chamfered edges
  cylinder(radius, length, segments, center=(0,0,0), axis="y", uv=..., cap_uv=None,
           smooth=True, caps=(True, True), radius2=None)           radius2: a cone or frustum
  wheel(radius, width, segments, tyre_uv, rim_uv, hub_uv=None, rim_ratio=0.62)
                              a tyre with a sunk rim and hub on both faces, axle along X
  extrude(profile, width, uv, side_uv=None, bevel=0.0, inset=None, center_x=0.0)
                              a side profile [(z, y), ...] (any simple polygon, either winding)
                              pulled out along X; `uv` is a cell or a function (edge index,
                              outward normal (nz, ny)) -> cell for the strip faces; inset(z, y)
                              -> metres that a cap corner is pulled in toward the middle (a cabin
                              that narrows to its roof)
  lathe(profile, segments, uv, smooth=True, center=(0,0,0))
                              profile [(radius, y), ...] from bottom to top, turned about Y
  polygon(points, normal, uv) one flat face (convex, or any simple polygon: it is triangulated),
                              wound to face `normal`
  facing(points, direction)   the flat normal of the points on the side of `direction`
  shrink(profile, d)          a (z, y) polygon moved in by d metres (either winding)
  sub, cross, dot, unit, face_normal(points)   3-vector helpers
  Atlas(columns, rows, cell_px, rows_up=False)
                              .cell(col, row) -> CELL; .paint(col, row, fn(x, y) -> rgba 0..1,
                              x right and y down across the cell); .fill(col, row, rgba);
                              .write_png(path); .pixels. rows_up: row 0 is the picture's bottom
                              row, so that the renderer's uvOffset [0, k / rows] (y up) moves a
                              model from row 0 to row k
  write_obj(path, mesh, name) the OBJ with the marker comment, fixed number formats
  write_png(path, width, height, rgba_bytes, comment)
  read_obj(path) -> (positions, uvs, normals, faces)    a strict little reader, for checks

A CELL is (u0, v0, u1, v1), in picture coordinates. Every output is byte-identical from run to
run: floats are written with fixed formats and nothing depends on dict or set order.
"""
import math
import struct
import zlib

MARKER = "Written by tools/meshes/make_meshes.py"


# ----------------------------------------------------------------------------- vectors

def _sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def _cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def _dot3(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def _norm(a):
    n = math.sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2])
    return (a[0] / n, a[1] / n, a[2] / n) if n > 1e-12 else (0.0, 1.0, 0.0)


def _face_normal(points):
    """Newell's normal (the sum of p[i] x p[i+1]): robust for any planar polygon, and the same
    direction as cross(b - a, c - a) for a triangle."""
    nx = ny = nz = 0.0
    for i, a in enumerate(points):
        b = points[(i + 1) % len(points)]
        nx += a[1] * b[2] - a[2] * b[1]
        ny += a[2] * b[0] - a[0] * b[2]
        nz += a[0] * b[1] - a[1] * b[0]
    return _norm((nx, ny, nz))


# The vector helpers, for the tool's other modules.
sub, cross, dot, unit, face_normal = _sub, _cross, _dot3, _norm, _face_normal


# ----------------------------------------------------------------------------- meshes

class Mesh:
    """Faces of corners (position, normal, uv); positions and normals are 3-tuples, uv a 2-tuple."""

    def __init__(self, faces=None):
        self.faces = list(faces or [])

    def add(self, *meshes):
        for m in meshes:
            self.faces.extend(m.faces)
        return self

    def triangles(self):
        return sum(len(f) - 2 for f in self.faces)

    def _mapped(self, point, normal):
        return Mesh([[(point(p), _norm(normal(n)), uv) for p, n, uv in f] for f in self.faces])

    def moved(self, dx, dy, dz):
        return self._mapped(lambda p: (p[0] + dx, p[1] + dy, p[2] + dz), lambda n: n)

    def scaled(self, sx, sy, sz):
        m = self._mapped(lambda p: (p[0] * sx, p[1] * sy, p[2] * sz), lambda n: (n[0] / sx, n[1] / sy, n[2] / sz))
        if sx * sy * sz < 0:   # a mirror turns the winding inside out
            m.faces = [list(reversed(f)) for f in m.faces]
        return m

    def turned(self, axis, degrees):
        c, s = math.cos(math.radians(degrees)), math.sin(math.radians(degrees))
        if axis == "y":     # +Z toward +X
            f = lambda v: (v[0] * c + v[2] * s, v[1], -v[0] * s + v[2] * c)
        elif axis == "x":   # +Y toward +Z
            f = lambda v: (v[0], v[1] * c - v[2] * s, v[1] * s + v[2] * c)
        elif axis == "z":   # +X toward +Y
            f = lambda v: (v[0] * c - v[1] * s, v[0] * s + v[1] * c, v[2])
        else:
            raise ValueError(f"axis must be x, y or z, not {axis!r}")
        return self._mapped(f, f)


def centre(cell):
    return ((cell[0] + cell[2]) / 2, (cell[1] + cell[3]) / 2)


def _uv_for(cell, points, normal, project):
    """UVs of a face's corners: the cell's centre, or the face laid flat over the cell."""
    if not project:
        c = centre(cell)
        return [c] * len(points)
    # Lay the face out in its own plane: u along the axis most across the normal, v downward.
    ax = max(range(3), key=lambda i: abs(normal[i]))
    if ax == 1:
        us, vs = [p[0] for p in points], [-p[2] for p in points]
    else:
        horiz = 2 if ax == 0 else 0
        sign = 1 if (normal[ax] > 0) == (ax == 0) else -1   # u runs to the viewer's right
        us, vs = [sign * p[horiz] for p in points], [-p[1] for p in points]
    u0, u1, v0, v1 = min(us), max(us), min(vs), max(vs)
    du, dv = (u1 - u0) or 1.0, (v1 - v0) or 1.0
    return [(cell[0] + (u - u0) / du * (cell[2] - cell[0]), cell[1] + (v - v0) / dv * (cell[3] - cell[1]))
            for u, v in zip(us, vs)]


def polygon(points, normal=None, uv=None, project=False, uvs=None):
    """One flat face. Triangles and convex quads stay whole; larger polygons are triangulated."""
    points = [tuple(float(c) for c in p) for p in points]
    if normal is None:
        normal = _face_normal(points)
    else:
        normal = _norm(normal)
        points = _wind(points, normal)
    uvs = uvs or _uv_for(uv, points, normal, project)
    corners = [(p, normal, t) for p, t in zip(points, uvs)]
    if len(corners) <= 4 and _convex(points, normal):
        return Mesh([corners])
    return Mesh([[corners[a], corners[b], corners[c]] for a, b, c in _ear_clip(points, normal)])


def _convex(points, normal):
    n = len(points)
    for i in range(n):
        a, b, c = points[i], points[(i + 1) % n], points[(i + 2) % n]
        cr = _cross(_sub(b, a), _sub(c, a))
        if sum(cr[k] * normal[k] for k in range(3)) < -1e-9:
            return False
    return True


def facing(points, direction):
    """The plane normal of `points`, turned to the side that `direction` points to."""
    n = _face_normal(points)
    return n if _dot3(n, direction) >= 0 else (-n[0], -n[1], -n[2])


def shrink(profile, d):
    """A (z, y) polygon moved inward by d metres, in the winding it came in."""
    pts = [(float(z), float(y)) for z, y in profile]
    if _area(pts) >= 0:
        return _offset(pts, d)
    return list(reversed(_offset(list(reversed(pts)), d)))


def _ear_clip(points, normal):
    """Triangles (index triples) of a simple polygon wound about `normal`."""
    idx = list(range(len(points)))
    out = []

    def turn(a, b, c):
        cr = _cross(_sub(points[b], points[a]), _sub(points[c], points[a]))
        return sum(cr[k] * normal[k] for k in range(3))

    def inside(p, a, b, c):
        return turn(a, b, p) >= -1e-12 and turn(b, c, p) >= -1e-12 and turn(c, a, p) >= -1e-12

    guard = 0
    while len(idx) > 3 and guard < 10000:
        guard += 1
        for k in range(len(idx)):
            a, b, c = idx[k - 1], idx[k], idx[(k + 1) % len(idx)]
            t = turn(a, b, c)
            if abs(t) <= 1e-12 and _dot3(_sub(points[b], points[a]), _sub(points[c], points[b])) > 0:
                idx.pop(k)   # a corner on a straight edge adds no triangle
                break
            if t <= 1e-12:
                continue
            if any(inside(p, a, b, c) for p in idx if p not in (a, b, c)
                   and points[p] not in (points[a], points[b], points[c])):
                continue
            out.append((a, b, c))
            idx.pop(k)
            break
        else:
            raise ValueError("polygon is not simple (no ear left)")
    out.append(tuple(idx))
    return out


SIDES = {"+x": (1, 0, 0), "-x": (-1, 0, 0), "+y": (0, 1, 0), "-y": (0, -1, 0), "+z": (0, 0, 1), "-z": (0, 0, -1)}


def _cell_of(uv, side):
    if isinstance(uv, dict):
        return uv.get(side)
    return uv


def box(size, center=(0, 0, 0), uv=None, project=False):
    """An axis-aligned box; `uv` is one cell or {side: cell} (sides without a cell stay open)."""
    hx, hy, hz = size[0] / 2, size[1] / 2, size[2] / 2
    cx, cy, cz = center
    quads = {
        "+x": [(hx, -hy, -hz), (hx, hy, -hz), (hx, hy, hz), (hx, -hy, hz)],
        "-x": [(-hx, -hy, hz), (-hx, hy, hz), (-hx, hy, -hz), (-hx, -hy, -hz)],
        "+y": [(-hx, hy, -hz), (-hx, hy, hz), (hx, hy, hz), (hx, hy, -hz)],
        "-y": [(-hx, -hy, hz), (-hx, -hy, -hz), (hx, -hy, -hz), (hx, -hy, hz)],
        "+z": [(hx, -hy, hz), (hx, hy, hz), (-hx, hy, hz), (-hx, -hy, hz)],
        "-z": [(-hx, -hy, -hz), (-hx, hy, -hz), (hx, hy, -hz), (hx, -hy, -hz)],
    }
    m = Mesh()
    for side in SIDES:
        cell = _cell_of(uv, side)
        if cell is None:
            continue
        pts = [(x + cx, y + cy, z + cz) for x, y, z in quads[side]]
        m.add(polygon(pts, SIDES[side], cell, project))
    return m


def bevel_box(size, bevel, center=(0, 0, 0), uv=None, project=False):
    """A box whose twelve edges are cut at 45 degrees by `bevel` metres (corners cut too)."""
    hx, hy, hz = size[0] / 2, size[1] / 2, size[2] / 2
    b = min(bevel, hx * 0.99, hy * 0.99, hz * 0.99)
    cx, cy, cz = center
    m = Mesh()
    half = (hx, hy, hz)

    def cell_for(n):
        side = max(range(3), key=lambda i: abs(n[i]))
        return _cell_of(uv, ("+" if n[side] > 0 else "-") + "xyz"[side])

    def put(pts, n):
        cell = cell_for(n)
        if cell is not None:
            m.add(polygon([(p[0] + cx, p[1] + cy, p[2] + cz) for p in pts], _norm(n), cell, project))

    def corner(sx, sy, sz, ix, iy, iz):
        """A point near corner (sx, sy, sz), pulled in by the bevel on the axes flagged."""
        return (sx * (hx - b * ix), sy * (hy - b * iy), sz * (hz - b * iz))

    # The six faces, shrunk by the bevel.
    for axis in range(3):
        for s in (1, -1):
            u, v = [(a) for a in range(3) if a != axis]
            pts = []
            for su, sv in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
                p = [0.0, 0.0, 0.0]
                p[axis] = s * half[axis]
                p[u] = su * (half[u] - b)
                p[v] = sv * (half[v] - b)
                pts.append(tuple(p))
            n = [0, 0, 0]
            n[axis] = s
            put(_wind(pts, n), n)
    # The twelve edge strips.
    for axis in range(3):              # the edge runs along this axis
        u, v = [a for a in range(3) if a != axis]
        for su in (1, -1):
            for sv in (1, -1):
                pts = []
                for sa in (-1, 1):
                    for pull in ((0, 1), (1, 0)):
                        p = [0.0, 0.0, 0.0]
                        p[axis] = sa * (half[axis] - b)
                        p[u] = su * (half[u] - b * pull[0])
                        p[v] = sv * (half[v] - b * pull[1])
                        pts.append(tuple(p))
                quad = [pts[0], pts[1], pts[3], pts[2]]
                n = [0.0, 0.0, 0.0]
                n[u], n[v] = su, sv
                put(_wind(quad, n), n)
    # The eight corner triangles.
    for sx in (1, -1):
        for sy in (1, -1):
            for sz in (1, -1):
                tri = [corner(sx, sy, sz, 0, 1, 1), corner(sx, sy, sz, 1, 0, 1), corner(sx, sy, sz, 1, 1, 0)]
                put(_wind(tri, (sx, sy, sz)), (sx, sy, sz))
    return m


def _wind(points, outward):
    """The points in the order whose face normal points along `outward`."""
    n = _face_normal(points)
    return points if sum(n[k] * outward[k] for k in range(3)) >= 0 else list(reversed(points))


def _axis_frame(axis):
    """A turn that takes the Y axis to `axis` (used to lay Y-axis shapes along X or Z)."""
    if axis == "y":
        return lambda p: p
    if axis == "x":
        return lambda p: (p[1], -p[0], p[2])
    if axis == "z":
        return lambda p: (p[0], -p[2], p[1])
    raise ValueError(f"axis must be x, y or z, not {axis!r}")


def cylinder(radius, length, segments, center=(0, 0, 0), axis="y", uv=None, cap_uv=None, smooth=True,
             caps=(True, True), radius2=None, project_caps=False):
    """A cylinder (or with radius2 a frustum/cone) along `axis`, centred on `center`.
    caps: (bottom, top) along the axis."""
    r2 = radius if radius2 is None else radius2
    h = length / 2
    cap_uv = cap_uv or uv
    m = Mesh()
    ring = [(math.cos(2 * math.pi * i / segments), math.sin(2 * math.pi * i / segments)) for i in range(segments)]
    slope = (radius - r2) / length if length else 0.0
    c = centre(uv)
    for i in range(segments):
        (c0, s0), (c1, s1) = ring[i], ring[(i + 1) % segments]
        quad = [(radius * c0, -h, radius * s0), (r2 * c0, h, r2 * s0), (r2 * c1, h, r2 * s1), (radius * c1, -h, radius * s1)]
        if smooth:
            n0, n1 = _norm((c0, slope, s0)), _norm((c1, slope, s1))
            normals = [n0, n0, n1, n1]
        else:
            cm, sm = (c0 + c1) / 2, (s0 + s1) / 2
            normals = [_norm((cm, slope * math.hypot(cm, sm), sm))] * 4
        if r2 < 1e-9:
            m.faces.append([(quad[0], normals[0], c), (quad[1], _norm((c0 + c1, slope, s0 + s1)), c), (quad[3], normals[3], c)])
        else:
            m.faces.append([(p, n, c) for p, n in zip(quad, normals)])
    if caps[1] and r2 > 1e-9:
        m.add(polygon([(r2 * cc, h, r2 * ss) for cc, ss in reversed(ring)], (0, 1, 0), cap_uv, project_caps))
    if caps[0]:
        m.add(polygon([(radius * cc, -h, radius * ss) for cc, ss in ring], (0, -1, 0), cap_uv, project_caps))
    f = _axis_frame(axis)
    out = m._mapped(f, f)
    return out.moved(*center)


def wheel(radius, width, segments, tyre_uv, rim_uv, hub_uv=None, rim_ratio=0.62):
    """A wheel about the origin with its axle along X: a tread, a tyre wall on each face with the
    rim sunk into it, and a hub that stands out from the rim."""
    hub_uv = hub_uv or rim_uv
    w = width / 2
    rr = radius * rim_ratio
    m = cylinder(radius, width * 0.86, segments, axis="x", uv=tyre_uv, caps=(False, False))
    for side in (1, -1):
        # The tyre's rounded shoulder from the tread in to the wall.
        m.add(cylinder(radius, w * 0.14, segments, center=(side * w * 0.93, 0, 0), axis="x", uv=tyre_uv,
                       radius2=radius * 0.93, caps=(False, False)).scaled(side, 1, 1))
        # The wall: a ring from the shoulder to the rim's edge.
        m.add(_ring_x(radius * 0.93, rr, side * w, segments, tyre_uv, side))
        # The rim: a dish sunk 3 cm into the wheel, with the hub standing out from it.
        m.add(cylinder(rr, 0.03, segments, center=(side * (w - 0.015), 0, 0), axis="x", uv=rim_uv,
                       caps=(False, False), smooth=False))
        m.add(_disc_x(rr, side * (w - 0.03), segments, rim_uv, side, project=True))
        m.add(cylinder(rr * 0.3, 0.05, 8, center=(side * (w - 0.005), 0, 0), axis="x", uv=hub_uv,
                       caps=(False, False), smooth=False))
        m.add(_disc_x(rr * 0.3, side * (w + 0.02), 8, hub_uv, side))
    return m


def _ring_x(r_out, r_in, x, segments, uv, side):
    m = Mesh()
    c = centre(uv)
    for i in range(segments):
        a0, a1 = 2 * math.pi * i / segments, 2 * math.pi * (i + 1) / segments
        pts = [(x, r_out * math.cos(a0), r_out * math.sin(a0)), (x, r_out * math.cos(a1), r_out * math.sin(a1)),
               (x, r_in * math.cos(a1), r_in * math.sin(a1)), (x, r_in * math.cos(a0), r_in * math.sin(a0))]
        n = (float(side), 0.0, 0.0)
        m.faces.append([(p, n, c) for p in _wind(pts, n)])
    return m


def _disc_x(r, x, segments, uv, side, project=False):
    pts = [(x, r * math.cos(2 * math.pi * i / segments), r * math.sin(2 * math.pi * i / segments))
           for i in range(segments)]
    n = (float(side), 0.0, 0.0)
    pts = _wind(pts, n)
    if not project:
        return polygon(pts, n, uv)
    # A round picture (spokes) laid over the disc: the cell's square maps onto the disc's square.
    uvs = [(uv[0] + (0.5 + side * p[2] / (2 * r)) * (uv[2] - uv[0]), uv[1] + (0.5 - p[1] / (2 * r)) * (uv[3] - uv[1]))
           for p in pts]
    # A fan from the centre keeps the picture's middle at the hub.
    mid = (x, 0.0, 0.0)
    muv = centre(uv)
    m = Mesh()
    for i in range(len(pts)):
        j = (i + 1) % len(pts)
        m.faces.append([(mid, n, muv), (pts[i], n, uvs[i]), (pts[j], n, uvs[j])])
    return m


def extrude(profile, width, uv, side_uv=None, bevel=0.0, inset=None, center_x=0.0):
    """A side profile [(z, y), ...] (any simple polygon, either winding) pulled out along X to
    `width`, centred on center_x.

    `uv` gives the strip faces round the profile their cell: one cell, or a function (edge index,
    outward (nz, ny)) -> cell, edge i running from profile point i to i + 1 (after the profile is
    put counter-clockwise in (z, y)). `side_uv` is the cell of the two caps (default: edge 0's).
    `bevel` chamfers the caps' edges by that many metres; `inset(z, y)` pulls a cap corner that
    many metres in toward the middle (a cabin that narrows to its roof)."""
    pts = [(float(z), float(y)) for z, y in profile]
    _check_simple(pts)
    if _area(pts) < 0:
        pts.reverse()
    n = len(pts)
    edge_cell = uv if callable(uv) else (lambda i, nrm, c=uv: c)
    normals2 = []
    for i in range(n):
        (z0, y0), (z1, y1) = pts[i], pts[(i + 1) % n]
        ln = math.hypot(z1 - z0, y1 - y0) or 1.0
        normals2.append(((y1 - y0) / ln, -(z1 - z0) / ln))   # outward (nz, ny) of a counter-clockwise loop
    side_uv = side_uv or edge_cell(0, normals2[0])
    half = width / 2
    pull = inset or (lambda z, y: 0.0)
    shrunk = _offset(pts, bevel) if bevel > 0 else pts
    tris = _ear_clip([(0.0, y, z) for z, y in shrunk], (-1.0, 0.0, 0.0))   # counter-clockwise (z, y) faces -X
    m = Mesh()

    def ring(points, x_half, s):
        return [(center_x + s * (x_half - pull(z, y)), y, z) for z, y in points]

    for s in (1, -1):
        outer = ring(pts, half - bevel, s) if bevel > 0 else ring(pts, half, s)
        cap = ring(shrunk, half, s) if bevel > 0 else outer
        for a, b, c in tris:
            m.add(_flat([cap[a], cap[b], cap[c]], (float(s), 0.0, 0.0), side_uv))
        if bevel > 0:
            for i in range(n):
                j = (i + 1) % n
                nz, ny = normals2[i]
                m.add(_flat([cap[i], cap[j], outer[j], outer[i]], (s, ny, nz), edge_cell(i, normals2[i])))
    left = ring(pts, half - bevel, -1) if bevel > 0 else ring(pts, half, -1)
    right = ring(pts, half - bevel, 1) if bevel > 0 else ring(pts, half, 1)
    for i in range(n):
        j = (i + 1) % n
        nz, ny = normals2[i]
        m.add(_flat([left[i], left[j], right[j], right[i]], (0.0, ny, nz), edge_cell(i, normals2[i])))
    return m


def _flat(points, outward, cell):
    """A flat-shaded triangle or quad facing `outward`; a quad that is not flat is split in two."""
    points = _wind(points, outward)
    if len(points) == 4:
        n = _face_normal(points)
        d = [sum((p[k] - points[0][k]) * n[k] for k in range(3)) for p in points]
        if max(abs(x) for x in d) > 1e-4:
            return Mesh().add(_flat(points[:3], outward, cell), _flat([points[0], points[2], points[3]], outward, cell))
    if _twice_area(points) < 1e-10:
        return Mesh()
    n = _face_normal(points)
    c = centre(cell)
    return Mesh([[(p, n, c) for p in points]])


def _check_simple(pts):
    """Raises ValueError when two edges of a (z, y) polygon cross."""
    def side(a, b, c):
        return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])
    n = len(pts)
    for i in range(n):
        a, b = pts[i], pts[(i + 1) % n]
        for j in range(i + 2, n):
            if i == 0 and j == n - 1:
                continue   # neighbours through the closing edge
            c, d = pts[j], pts[(j + 1) % n]
            if side(a, b, c) * side(a, b, d) < 0 and side(c, d, a) * side(c, d, b) < 0:
                raise ValueError(f"profile edges {i} and {j} cross")


def _twice_area(points):
    a = (0.0, 0.0, 0.0)
    for i, p in enumerate(points):
        q = points[(i + 1) % len(points)]
        c = _cross(p, q)
        a = (a[0] + c[0], a[1] + c[1], a[2] + c[2])
    return math.sqrt(a[0] ** 2 + a[1] ** 2 + a[2] ** 2)


def _area(pts):
    return sum(pts[i][0] * pts[(i + 1) % len(pts)][1] - pts[(i + 1) % len(pts)][0] * pts[i][1]
               for i in range(len(pts))) / 2


def _offset(pts, d):
    """A counter-clockwise polygon moved inward by d (mitred corners, limited at sharp ones)."""
    n = len(pts)
    out = []
    for i in range(n):
        p0, p1, p2 = pts[i - 1], pts[i], pts[(i + 1) % n]
        def inward(a, b):
            dz, dy = b[0] - a[0], b[1] - a[1]
            ln = math.hypot(dz, dy) or 1.0
            return (-dy / ln, dz / ln)
        n0, n1 = inward(p0, p1), inward(p1, p2)
        bis = (n0[0] + n1[0], n0[1] + n1[1])
        bl = math.hypot(*bis)
        if bl < 1e-9:
            out.append(p1)
            continue
        cos_half = (bis[0] * n0[0] + bis[1] * n0[1]) / bl
        k = d / max(cos_half, 0.35)
        out.append((p1[0] + bis[0] / bl * k, p1[1] + bis[1] / bl * k))
    return out


def lathe(profile, segments, uv, smooth=True, center=(0, 0, 0)):
    """A surface of revolution: profile [(radius, y), ...] from bottom to top, turned about Y.
    `uv` is one cell or a list with a cell for each profile span. A radius of 0 closes the end."""
    cells = uv if isinstance(uv, list) else [uv] * (len(profile) - 1)
    m = Mesh()
    ring = [(math.cos(2 * math.pi * i / segments), math.sin(2 * math.pi * i / segments)) for i in range(segments)]
    for k in range(len(profile) - 1):
        (r0, y0), (r1, y1) = profile[k], profile[k + 1]
        c = centre(cells[k])
        dr, dy = r1 - r0, y1 - y0
        for i in range(segments):
            (c0, s0), (c1, s1) = ring[i], ring[(i + 1) % segments]
            if smooth:
                ns = [_norm((ca * dy, -dr, sa * dy)) for ca, sa in ((c0, s0), (c0, s0), (c1, s1), (c1, s1))]
            else:
                cm, sm = (c0 + c1) / 2, (s0 + s1) / 2
                ns = [_norm((cm * dy, -dr * math.hypot(cm, sm), sm * dy))] * 4
            quad = [(r0 * c0, y0, r0 * s0), (r1 * c0, y1, r1 * s0), (r1 * c1, y1, r1 * s1), (r0 * c1, y0, r0 * s1)]
            corners = [(p, n, c) for p, n in zip(quad, ns)]
            if r0 < 1e-9:
                corners = corners[1:]
            elif r1 < 1e-9:
                corners = [corners[0], corners[1], corners[3]]
            m.faces.append(corners)
    return m.moved(*center)


# ----------------------------------------------------------------------------- the atlas

class Atlas:
    """A picture of columns x rows square cells of cell_px pixels, RGBA, painted cell by cell."""

    def __init__(self, columns, rows, cell_px, rows_up=False):
        self.columns, self.rows, self.cell_px = columns, rows, cell_px
        self.rows_up = rows_up     # row 0 is the bottom row (a positive uvOffset y reaches row k)
        self.width, self.height = columns * cell_px, rows * cell_px
        self.pixels = bytearray(self.width * self.height * 4)

    def cell(self, col, row, inset_px=1):
        """The cell's uv rectangle (u0, v0, u1, v1), kept inset_px from its border so that
        filtering never reaches into the next cell."""
        if not (0 <= col < self.columns and 0 <= row < self.rows):
            raise IndexError(f"cell ({col}, {row}) is outside the {self.columns} x {self.rows} atlas")
        px = self.cell_px
        row = self._picture_row(row)
        return ((col * px + inset_px) / self.width, (row * px + inset_px) / self.height,
                ((col + 1) * px - inset_px) / self.width, ((row + 1) * px - inset_px) / self.height)

    def paint(self, col, row, shade):
        """shade(x, y) -> (r, g, b, a) in 0..1, x and y in 0..1 across the cell (y down)."""
        px = self.cell_px
        row = self._picture_row(row)
        for y in range(px):
            for x in range(px):
                r, g, b, a = shade((x + 0.5) / px, (y + 0.5) / px)
                o = ((row * px + y) * self.width + col * px + x) * 4
                self.pixels[o:o + 4] = bytes(_byte(v) for v in (r, g, b, a))

    def _picture_row(self, row):
        if not (0 <= row < self.rows):
            raise IndexError(f"row {row} is outside the atlas's {self.rows} rows")
        return self.rows - 1 - row if self.rows_up else row

    def fill(self, col, row, rgba):
        self.paint(col, row, lambda x, y: rgba)

    def write_png(self, path):
        write_png(path, self.width, self.height, bytes(self.pixels), MARKER)


def _byte(v):
    return max(0, min(255, int(round(v * 255))))


def write_png(path, width, height, rgba, comment=MARKER):
    """An 8-bit RGBA PNG with a tEXt Comment chunk; no filtering, fixed zlib level."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    stride = width * 4
    raw = b"".join(b"\x00" + rgba[y * stride:(y + 1) * stride] for y in range(height))
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) \
        + chunk(b"tEXt", b"Comment\x00" + comment.encode()) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


# ----------------------------------------------------------------------------- OBJ files

def _f(x):
    s = f"{x:.4f}"
    return "0.0000" if s == "-0.0000" else s


def write_obj(path, mesh, name):
    """The mesh as a Wavefront OBJ: shared v/vt/vn lists, faces v/vt/vn, the marker on line 1."""
    index = {"v": {}, "vt": {}, "vn": {}}
    lines = {"v": [], "vt": [], "vn": []}

    def ref(kind, text):
        table = index[kind]
        if text not in table:
            table[text] = len(table) + 1
            lines[kind].append(f"{kind} {text}")
        return table[text]

    faces = []
    for face in mesh.faces:
        refs = []
        for p, n, t in face:
            refs.append("%d/%d/%d" % (ref("v", " ".join(_f(c) for c in p)),
                                      ref("vt", f"{_f(t[0])} {_f(1.0 - t[1])}"),
                                      ref("vn", " ".join(_f(c) for c in n))))
        faces.append("f " + " ".join(refs))
    out = [f"# {MARKER}", f"# {name}: {mesh.triangles()} triangles", f"o {name}"]
    out += lines["v"] + lines["vt"] + lines["vn"] + faces
    with open(path, "w", newline="\n") as f:
        f.write("\n".join(out) + "\n")


def read_obj(path):
    """(positions, uvs, normals, faces) of an OBJ that uses v/vt/vn on every face corner; faces
    are lists of (v, vt, vn) 0-based. Raises ValueError naming the path and line on anything else."""
    pos, uvs, nrm, faces = [], [], [], []
    with open(path) as f:
        for no, line in enumerate(f, 1):
            parts = line.split()
            if not parts or parts[0].startswith("#") or parts[0] in ("o", "g", "s"):
                continue
            where = f"{path}:{no}"
            try:
                if parts[0] == "v":
                    pos.append(tuple(float(x) for x in parts[1:4]))
                elif parts[0] == "vt":
                    uvs.append(tuple(float(x) for x in parts[1:3]))
                elif parts[0] == "vn":
                    nrm.append(tuple(float(x) for x in parts[1:4]))
                elif parts[0] == "f":
                    if len(parts) not in (4, 5):
                        raise ValueError("a face must have 3 or 4 corners")
                    face = []
                    for c in parts[1:]:
                        v, t, n = (int(x) - 1 for x in c.split("/"))
                        if not (0 <= v < len(pos) and 0 <= t < len(uvs) and 0 <= n < len(nrm)):
                            raise ValueError(f"corner {c} refers past the lists")
                        face.append((v, t, n))
                    faces.append(face)
                else:
                    raise ValueError(f"unknown statement {parts[0]!r}")
            except ValueError as e:
                raise ValueError(f"{where}: {e}") from None
    if not faces:
        raise ValueError(f"{path}: no faces")
    return pos, uvs, nrm, faces
