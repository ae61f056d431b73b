"""Builders of scene objects for the level generators: objects, components, template instances and
meshes as the JSON that the scene loader reads (docs/scene-format.md)."""


def obj(name, components=(), children=(), position=None, rotation=None, scale=None, tag=None, active=None):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if active is not None:
        o["active"] = active
    if position is not None:
        o["position"] = list(position)
    if rotation is not None:
        o["rotation"] = list(rotation)
    if scale is not None:
        o["scale"] = list(scale)
    if components:
        o["components"] = list(components)
    if children:
        o["children"] = list(children)
    return o


def instance(template, name=None, overrides=None, position=None, rotation=None, active=None, **edits):
    """An instance of a template; `edits` are the instance keys add, insertBefore, insertAfter,
    children and components."""
    o = {"instance": template}
    if name:
        o["name"] = name
    if active is not None:
        o["active"] = active
    if position is not None:
        o["position"] = list(position)
    if rotation is not None:
        o["rotation"] = list(rotation)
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
