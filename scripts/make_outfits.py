#!/usr/bin/env python3
"""Writes the outfit models assets/Skin/head1..head18.json and their materials.

Each outfit is a handful of primitives placed on the character's head anchor (the top of a
head sphere of radius 0.21 whose centre is 0.2 below the anchor; +z is the face). Outfits use
their own "Outfit/..." materials, never the crowd's palette material, so a theme recolour
leaves them alone. Run it after editing a part, then `stampede render-icons`.
"""
import json
import math
import pathlib

ROOT = pathlib.Path(__file__).resolve().parent.parent / "assets"

MATERIALS = {
    "Outfit/Black": {"color": "#202226FF"},
    "Outfit/Red": {"color": "#E53935FF"},
    "Outfit/Pink": {"color": "#FF6FB5FF"},
    "Outfit/Yellow": {"color": "#FFD54FFF"},
    "Outfit/Gold": {"color": "#FFC01EFF", "emissive": [0.22, 0.16, 0.02]},
    "Outfit/Ruby": {"color": "#D5003AFF", "emissive": [0.15, 0.0, 0.03]},
    "Outfit/Blue": {"color": "#1E6FE8FF"},
    "Outfit/Green": {"color": "#43C94AFF"},
    "Outfit/Orange": {"color": "#FF8A1EFF"},
    "Outfit/White": {"color": "#F7F7F2FF"},
    "Outfit/Steel": {"color": "#AEB8C4FF"},
    "Outfit/Horn": {"color": "#F1E3C0FF"},
    "Outfit/Purple": {"color": "#7E3FD6FF"},
    "Outfit/Brown": {"color": "#8B5A2BFF"},
    "Outfit/Cyan": {"color": "#35D6F0FF"},
    "Outfit/Glass": {"color": "#B8ECFF66"},
    "Outfit/Halo": {"color": "#FFF19AFF", "emissive": [0.45, 0.4, 0.12]},
}


def part(name, mesh, size, material, pos=(0, 0, 0), rot=None, children=None, extra=None):
    node = {"name": name, "position": list(pos)}
    if rot:
        node["rotation"] = list(rot)
    node["components"] = [{"type": "MeshRenderer", "fields": {"mesh": mesh, "size": list(size), "material": material}}]
    if extra:
        node["components"].append(extra)
    if children:
        node["children"] = children
    return node


def group(name, children, pos=(0, 0, 0), rot=None, components=None):
    node = {"name": name, "position": list(pos)}
    if rot:
        node["rotation"] = list(rot)
    if components:
        node["components"] = components
    node["children"] = children
    return node


def ring(name, count, radius, y, mesh, size, material, phase=0.0):
    out = []
    for i in range(count):
        a = phase + 2 * math.pi * i / count
        out.append(part(f"{name}{i}", mesh, size, material,
                        (round(radius * math.sin(a), 4), y, round(radius * math.cos(a), 4))))
    return out


def cap(material, y=-0.07, h=0.28):
    """A dome that sits over the top of the head."""
    return part("Cap", "Sphere", (0.47, h, 0.47), material, (0, y, 0))


OUTFITS = {
    "TopHat": [
        part("Brim", "Cylinder", (0.52, 0.03, 0.52), "Outfit/Black", (0, -0.01, 0)),
        part("Crown", "Cylinder", (0.3, 0.34, 0.3), "Outfit/Black", (0, 0.17, 0)),
        part("Band", "Cylinder", (0.31, 0.06, 0.31), "Outfit/Red", (0, 0.04, 0)),
    ],
    "PartyHat": [
        part("Cone", "Cone", (0.26, 0.44, 0.26), "Outfit/Pink", (0, 0.19, 0)),
        part("Stripe", "Cylinder", (0.2, 0.04, 0.2), "Outfit/Yellow", (0, 0.1, 0)),
        part("Pompom", "Sphere", (0.12, 0.12, 0.12), "Outfit/Yellow", (0, 0.42, 0)),
    ],
    "Crown": [part("Band", "Cylinder", (0.4, 0.12, 0.4), "Outfit/Gold", (0, 0.01, 0))]
    + ring("Spike", 5, 0.16, 0.13, "Cone", (0.1, 0.16, 0.1), "Outfit/Gold")
    + [part("Gem", "Sphere", (0.08, 0.08, 0.05), "Outfit/Ruby", (0, 0.01, 0.2))],
    "PropellerCap": [
        cap("Outfit/Blue"),
        part("Visor", "Box", (0.26, 0.03, 0.16), "Outfit/Yellow", (0, -0.06, 0.25)),
        part("Stem", "Cylinder", (0.03, 0.12, 0.03), "Outfit/Yellow", (0, 0.11, 0)),
        group("Propeller", [
            part("BladeA", "Box", (0.5, 0.015, 0.07), "Outfit/Red"),
            part("BladeB", "Box", (0.07, 0.016, 0.5), "Outfit/Green"),
            part("Hub", "Sphere", (0.06, 0.06, 0.06), "Outfit/Yellow"),
        ], pos=(0, 0.18, 0), components=[{"type": "PropellerHat"}]),
    ],
    "CatEars": [
        part("EarL", "Cone", (0.14, 0.2, 0.08), "Outfit/Orange", (-0.12, 0.02, 0), (0, 0, 20),
             [part("Inner", "Cone", (0.08, 0.12, 0.04), "Outfit/Pink", (0, -0.02, 0.03))]),
        part("EarR", "Cone", (0.14, 0.2, 0.08), "Outfit/Orange", (0.12, 0.02, 0), (0, 0, -20),
             [part("Inner", "Cone", (0.08, 0.12, 0.04), "Outfit/Pink", (0, -0.02, 0.03))]),
    ],
    "BunnyEars": [
        part("EarL", "Capsule", (0.08, 0.38, 0.05), "Outfit/White", (-0.07, 0.17, 0), (0, 0, 8),
             [part("Inner", "Capsule", (0.04, 0.26, 0.02), "Outfit/Pink", (0, 0, 0.02))]),
        part("EarR", "Capsule", (0.08, 0.38, 0.05), "Outfit/White", (0.07, 0.17, 0), (0, 0, -8),
             [part("Inner", "Capsule", (0.04, 0.26, 0.02), "Outfit/Pink", (0, 0, 0.02))]),
    ],
    "VikingHelmet": [
        cap("Outfit/Steel", -0.05, 0.3),
        part("Rim", "Cylinder", (0.46, 0.05, 0.46), "Outfit/Brown", (0, -0.09, 0)),
        part("HornL", "Cone", (0.09, 0.28, 0.09), "Outfit/Horn", (-0.25, 0.03, 0), (0, 0, 55)),
        part("HornR", "Cone", (0.09, 0.28, 0.09), "Outfit/Horn", (0.25, 0.03, 0), (0, 0, -55)),
    ],
    "KnightHelmet": [
        part("Shell", "Cylinder", (0.48, 0.46, 0.48), "Outfit/Steel", (0, -0.17, 0)),
        part("Top", "Sphere", (0.48, 0.16, 0.48), "Outfit/Steel", (0, 0.06, 0)),
        part("Slit", "Box", (0.3, 0.04, 0.04), "Outfit/Black", (0, -0.17, 0.235)),
        part("Plume", "Sphere", (0.08, 0.22, 0.3), "Outfit/Red", (0, 0.2, -0.04)),
    ],
    "Bandana": [
        part("Band", "Cylinder", (0.45, 0.08, 0.45), "Outfit/Red", (0, -0.1, 0)),
        part("Knot", "Sphere", (0.08, 0.08, 0.08), "Outfit/Red", (0, -0.1, -0.23)),
        part("TailL", "Box", (0.05, 0.2, 0.03), "Outfit/Red", (-0.04, -0.2, -0.25), (0, 0, 15)),
        part("TailR", "Box", (0.05, 0.2, 0.03), "Outfit/Red", (0.04, -0.2, -0.25), (0, 0, -15)),
        part("Mask", "Box", (0.34, 0.07, 0.06), "Outfit/Black", (0, -0.19, 0.19)),
    ],
    "ChefHat": [
        part("Band", "Cylinder", (0.38, 0.16, 0.38), "Outfit/White", (0, 0.05, 0)),
        part("Puff", "Sphere", (0.46, 0.26, 0.46), "Outfit/White", (0, 0.22, 0)),
    ],
    "CowboyHat": [
        part("Brim", "Cylinder", (0.7, 0.03, 0.62), "Outfit/Brown", (0, -0.02, 0)),
        part("Crown", "Cylinder", (0.3, 0.2, 0.3), "Outfit/Brown", (0, 0.09, 0)),
        part("Dent", "Sphere", (0.3, 0.1, 0.3), "Outfit/Brown", (0, 0.19, 0)),
        part("Band", "Cylinder", (0.31, 0.04, 0.31), "Outfit/Black", (0, 0.02, 0)),
    ],
    "WizardHat": [
        part("Brim", "Cylinder", (0.56, 0.03, 0.56), "Outfit/Purple", (0, -0.01, 0)),
        part("Cone", "Cone", (0.34, 0.62, 0.34), "Outfit/Purple", (0, 0.3, -0.02), (-8, 0, 0)),
        part("Star", "Sphere", (0.08, 0.08, 0.04), "Outfit/Yellow", (0, 0.18, 0.14)),
        part("StarB", "Sphere", (0.05, 0.05, 0.03), "Outfit/Yellow", (-0.07, 0.33, 0.09)),
    ],
    "BaseballCap": [
        cap("Outfit/Red", -0.06, 0.24),
        part("Visor", "Box", (0.3, 0.03, 0.26), "Outfit/Red", (0, -0.06, 0.27), (-6, 0, 0)),
        part("Button", "Sphere", (0.05, 0.05, 0.05), "Outfit/White", (0, 0.06, 0)),
    ],
    "Halo": ring("Bead", 14, 0.17, 0.17, "Sphere", (0.07, 0.07, 0.07), "Outfit/Halo")
    + [part("WingL", "Sphere", (0.04, 0.14, 0.2), "Outfit/White", (-0.22, -0.22, -0.1), (0, 0, 20)),
       part("WingR", "Sphere", (0.04, 0.14, 0.2), "Outfit/White", (0.22, -0.22, -0.1), (0, 0, -20))],
    "DevilHorns": [
        part("HornL", "Cone", (0.09, 0.2, 0.09), "Outfit/Ruby", (-0.1, 0.04, 0.04), (0, 0, 25)),
        part("HornR", "Cone", (0.09, 0.2, 0.09), "Outfit/Ruby", (0.1, 0.04, 0.04), (0, 0, -25)),
        part("Tail", "Cone", (0.06, 0.12, 0.06), "Outfit/Ruby", (0, -0.2, -0.27), (-120, 0, 0)),
    ],
    "FrogHat": [
        cap("Outfit/Green", -0.06, 0.28),
        part("EyeL", "Sphere", (0.14, 0.14, 0.14), "Outfit/White", (-0.1, 0.07, 0.08),
             children=[part("Pupil", "Sphere", (0.06, 0.06, 0.04), "Outfit/Black", (0, 0.01, 0.06))]),
        part("EyeR", "Sphere", (0.14, 0.14, 0.14), "Outfit/White", (0.1, 0.07, 0.08),
             children=[part("Pupil", "Sphere", (0.06, 0.06, 0.04), "Outfit/Black", (0, 0.01, 0.06))]),
    ],
    "Goggles": [
        part("Strap", "Cylinder", (0.45, 0.06, 0.45), "Outfit/Black", (0, -0.14, 0)),
        part("LensL", "Cylinder", (0.13, 0.05, 0.13), "Outfit/Cyan", (-0.08, -0.14, 0.2), (90, 0, 0)),
        part("LensR", "Cylinder", (0.13, 0.05, 0.13), "Outfit/Cyan", (0.08, -0.14, 0.2), (90, 0, 0)),
        part("Snorkel", "Cylinder", (0.04, 0.34, 0.04), "Outfit/Orange", (0.23, -0.1, 0.05)),
    ],
    "SpaceHelmet": [
        part("Collar", "Cylinder", (0.42, 0.07, 0.42), "Outfit/White", (0, -0.43, 0)),
        part("Antenna", "Cylinder", (0.02, 0.16, 0.02), "Outfit/White", (0.1, 0.13, 0)),
        part("Tip", "Sphere", (0.05, 0.05, 0.05), "Outfit/Red", (0.1, 0.22, 0)),
        part("Dome", "Sphere", (0.56, 0.56, 0.56), "Outfit/Glass", (0, -0.2, 0)),
    ],
}


def main():
    skin = ROOT / "Skin"
    skin.mkdir(exist_ok=True)
    for i, (name, parts) in enumerate(OUTFITS.items(), start=1):
        doc = {"name": name, "children": parts}
        (skin / f"head{i}.json").write_text(json.dumps(doc, indent=1) + "\n")
    mats_path = ROOT / "Materials" / "Materials.json"
    mats = json.loads(mats_path.read_text())
    keep = [m for m in mats["materials"] if not m["name"].startswith("Outfit/")]
    keep += [{"name": n, **v} for n, v in MATERIALS.items()]
    mats["materials"] = keep
    mats_path.write_text(json.dumps(mats, indent=1) + "\n")
    print(f"wrote {len(OUTFITS)} outfits")


if __name__ == "__main__":
    main()
