"""A small software renderer for the model tool: draws meshes textured from an atlas, with one
sun and an ambient term, into an RGBA picture (used for the menu's car pictures and to look at
models without the game). Pure Python; deterministic (no floating-point order depends on input
order beyond the mesh's own)."""
import math

import meshkit as mk


_sub, _cross, _dot, _unit = mk.sub, mk.cross, mk.dot, mk.unit


class Picture:
    def __init__(self, width, height, background=(0, 0, 0, 0), supersample=2):
        self.ss = supersample
        self.w, self.h = width * supersample, height * supersample
        self.out_w, self.out_h = width, height
        bg = tuple(int(round(c * 255)) for c in background)
        self.color = [bg] * (self.w * self.h)
        self.depth = [math.inf] * (self.w * self.h)

    def camera(self, eye, target, fov_deg=35.0):
        self.eye = eye
        f = _unit(_sub(target, eye))
        r = _unit(_cross((0, 1, 0), f))
        u = _cross(f, r)
        self.basis = (r, u, f)
        self.focal = (self.h / 2) / math.tan(math.radians(fov_deg) / 2)

    def draw(self, mesh, atlas, uv_offset=(0.0, 0.0), sun=(-0.4, -0.8, 0.45), ambient=0.42, unlit=False):
        sun = _unit(sun)
        r, u, f = self.basis
        tw, th, px = atlas.width, atlas.height, atlas.pixels
        for face in mesh.faces:
            for k in range(1, len(face) - 1):
                tri = (face[0], face[k], face[k + 1])
                cam = []
                for p, n, t in tri:
                    d = _sub(p, self.eye)
                    cam.append((_dot(d, r), _dot(d, u), _dot(d, f)))
                if min(c[2] for c in cam) < 0.05:
                    continue
                scr = [(self.w / 2 + c[0] / c[2] * self.focal, self.h / 2 - c[1] / c[2] * self.focal) for c in cam]
                # Back faces: the game's frame is left-handed, so front faces are clockwise on screen.
                area = (scr[1][0] - scr[0][0]) * (scr[2][1] - scr[0][1]) - (scr[2][0] - scr[0][0]) * (scr[1][1] - scr[0][1])
                if area <= 0:
                    continue
                n = _unit(tuple(sum(c[1][i] for c in tri) for i in range(3)))
                light = 1.0 if unlit else ambient + (1 - ambient) * max(0.0, -_dot(n, sun))
                # uv_offset as the game's MeshRenderer.uvOffset: x right, y up the picture.
                uvs = [(t[0] + uv_offset[0], t[1] - uv_offset[1]) for _, _, t in tri]
                self._fill(scr, [c[2] for c in cam], uvs, light, tw, th, px, area)

    def _fill(self, scr, z, uvs, light, tw, th, px, area):
        x0, x1 = max(0, int(min(s[0] for s in scr))), min(self.w - 1, int(max(s[0] for s in scr)) + 1)
        y0, y1 = max(0, int(min(s[1] for s in scr))), min(self.h - 1, int(max(s[1] for s in scr)) + 1)
        (ax, ay), (bx, by), (cx, cy) = scr
        iz = [1 / v for v in z]
        for y in range(y0, y1 + 1):
            py = y + 0.5
            for x in range(x0, x1 + 1):
                pxf = x + 0.5
                w0 = ((bx - pxf) * (cy - py) - (cx - pxf) * (by - py)) / area
                w1 = ((cx - pxf) * (ay - py) - (ax - pxf) * (cy - py)) / area
                w2 = 1 - w0 - w1
                if w0 < 0 or w1 < 0 or w2 < 0:
                    continue
                inv = w0 * iz[0] + w1 * iz[1] + w2 * iz[2]
                depth = 1 / inv
                i = y * self.w + x
                if depth >= self.depth[i]:
                    continue
                tu = (w0 * uvs[0][0] * iz[0] + w1 * uvs[1][0] * iz[1] + w2 * uvs[2][0] * iz[2]) * depth
                tv = (w0 * uvs[0][1] * iz[0] + w1 * uvs[1][1] * iz[1] + w2 * uvs[2][1] * iz[2]) * depth
                sx = min(tw - 1, max(0, int(tu * tw)))
                sy = min(th - 1, max(0, int(tv * th)))
                o = (sy * tw + sx) * 4
                self.depth[i] = depth
                self.color[i] = (min(255, int(px[o] * light)), min(255, int(px[o + 1] * light)),
                                 min(255, int(px[o + 2] * light)), 255)

    def rgba(self):
        """The picture at its own size (supersamples averaged), as RGBA bytes."""
        out = bytearray()
        s = self.ss
        for y in range(self.out_h):
            for x in range(self.out_w):
                acc = [0, 0, 0, 0]
                for dy in range(s):
                    row = (y * s + dy) * self.w + x * s
                    for dx in range(s):
                        c = self.color[row + dx]
                        for k in range(4):
                            acc[k] += c[k]
                out += bytes(a // (s * s) for a in acc)
        return bytes(out)

    def write(self, path):
        mk.write_png(path, self.out_w, self.out_h, self.rgba())
