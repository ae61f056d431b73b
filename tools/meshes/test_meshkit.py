#!/usr/bin/env python3
"""Checks meshkit's solids: each is closed (every edge met by two faces, in opposite directions),
every face is wound the way its normals point, and a convex solid's faces point outward; the
OBJ writer and reader agree, and the writer's output is the same on every run."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import meshkit as mk  # noqa: E402

CELL = (0.1, 0.1, 0.2, 0.2)
SOLIDS = {  # name: (mesh, convex)
    "box": (mk.box((1, 2, 3), (1, 0, 0), CELL), True),
    "bevel_box": (mk.bevel_box((1, 2, 3), 0.2, (0, 1, 0), CELL), True),
    "cylinder along x": (mk.cylinder(0.5, 2, 12, axis="x", uv=CELL), True),
    "cylinder along z": (mk.cylinder(0.5, 2, 12, axis="z", uv=CELL), True),
    "cone": (mk.cylinder(0.5, 2, 12, uv=CELL, radius2=0.0), True),
    "extrude, bevelled": (mk.extrude([(0, 0), (2, 0), (2, 1), (1.5, 1.5), (0, 1)], 1.0, CELL, bevel=0.1), True),
    "extrude, narrowing": (mk.extrude([(0, 0), (2, 0), (1.6, 1), (0.3, 1)], 1.0, CELL, inset=lambda z, y: 0.2 * y), True),
    "extrude, notched, clockwise": (mk.extrude([(0, 1), (2, 1), (2, 0), (0.9, 0), (0.7, 0.3), (0.5, 0), (0, 0)], 1.0, CELL,
                                               bevel=0.05), False),
    "lathe": (mk.lathe([(0, 0), (0.5, 0.2), (0.4, 1), (0, 1.2)], 10, CELL), True),
    "turned and mirrored": (mk.box((1, 2, 3), (1, 0, 0), CELL).turned("y", 30).turned("x", 20).scaled(-1, 1, 1), True),
}


class Solids(unittest.TestCase):
    def test_closed_and_facing_outward(self):
        for name, (mesh, convex) in SOLIDS.items():
            with self.subTest(name):
                points = [p for f in mesh.faces for p, _, _ in f]
                middle = [sum(p[k] for p in points) / len(points) for k in range(3)]
                edges = {}
                for face in mesh.faces:
                    ps = [p for p, _, _ in face]
                    n = mk.face_normal(ps)
                    for _, vn, _ in face:
                        self.assertGreater(mk.dot(n, vn), 0, "a face wound against its normal")
                    if convex:
                        centre = [sum(p[k] for p in ps) / len(ps) - middle[k] for k in range(3)]
                        self.assertGreaterEqual(mk.dot(centre, n), -1e-6, "a face pointing inward")
                    r = [tuple(round(c, 4) for c in p) for p in ps]
                    for i in range(len(r)):
                        edges[(r[i], r[(i + 1) % len(r)])] = edges.get((r[i], r[(i + 1) % len(r)]), 0) + 1
                unmatched = [e for e, count in edges.items() if edges.get((e[1], e[0]), 0) != count]
                self.assertEqual(unmatched, [], "the solid has holes or doubled faces")

    def test_a_polygon_that_is_not_simple_is_refused(self):
        with self.assertRaises(ValueError):
            mk.extrude([(0, 0), (1, 1), (1, 0), (0, 1)], 1.0, CELL)


class Files(unittest.TestCase):
    def test_written_obj_reads_back_the_same_and_twice_the_same_bytes(self):
        mesh = SOLIDS["bevel_box"][0]
        with tempfile.TemporaryDirectory() as tmp:
            a, b = os.path.join(tmp, "a.obj"), os.path.join(tmp, "b.obj")
            mk.write_obj(a, mesh, "Box")
            mk.write_obj(b, SOLIDS["bevel_box"][0], "Box")
            with open(a, "rb") as fa, open(b, "rb") as fb:
                self.assertEqual(fa.read(), fb.read())
            pos, uvs, nrm, faces = mk.read_obj(a)
            self.assertEqual(len(faces), len(mesh.faces))
            for face, read in zip(mesh.faces, faces):
                for (p, n, t), (v, vt, vn) in zip(face, read):
                    self.assertEqual([round(c, 4) for c in p], list(pos[v]))
                    self.assertAlmostEqual(1 - t[1], uvs[vt][1], places=4)   # OBJ's v runs up

    def test_reader_names_the_file_and_line_of_a_bad_corner(self):
        with tempfile.TemporaryDirectory() as tmp:
            path = os.path.join(tmp, "bad.obj")
            with open(path, "w") as f:
                f.write("v 0 0 0\nvt 0 0\nvn 0 1 0\nf 1/1/1 1/1/1 1//1\n")
            with self.assertRaisesRegex(ValueError, "bad.obj:4"):
                mk.read_obj(path)

    def test_atlas_rows_up_counts_from_the_bottom(self):
        atlas = mk.Atlas(4, 8, 8, rows_up=True)
        self.assertGreater(atlas.cell(0, 0)[1], 7 / 8)
        self.assertLess(atlas.cell(0, 7)[3], 1 / 8)
        with self.assertRaises(IndexError):
            atlas.cell(0, 8)


if __name__ == "__main__":
    unittest.main()
