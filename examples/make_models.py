#!/usr/bin/env python3
"""Writes the example's models into examples/input/: the global model R1.VIF (a block of 2 x 2 x 2 solid
elements of size 10 far from the origin, its interior node moved so that the elements are distorted, two
basic result cases and a combination of them) and the sub-model T1.FEM (a block of 2 x 2 x 2 elements of
size 5 inside it, every boundary node a coupling node). The displacements follow linear fields, so the
value at every coupling node is known in closed form: see FIELDS below.

And into examples/forces/: the same sub-model analysed (S1.VIF) with those displacements prescribed at its
coupling nodes and the element nodal forces of the fields' constant stresses, for the FORCES task: the
reaction load at a coupling node is then the stress times its share of the boundary (sigma n A).

Run it again after a change; the files it writes are kept in the repository."""

import os

X0, Y0, Z0 = 100000.0, 50000.0, 0.0
SHIFT = (1.5, -1.0, 0.5)  # the global interior node's move

# Displacement fields u(x) = c + G (x - X0, y - Y0, z - Z0), rotations constant, per basic result case.
FIELDS = {
    1: ((1.0e-3, -5.0e-4, 2.0e-4), ((2.0e-5, 0.0, 0.0), (3.0e-6, 1.0e-5, 0.0), (0.0, 0.0, 4.0e-6)), (1e-4, 2e-4, 3e-4)),
    2: ((-2.0e-3, 1.0e-3, 0.0), ((0.0, 5.0e-6, 0.0), (0.0, 0.0, -2.0e-5), (1.0e-5, 0.0, 0.0)), (0.0, -1e-4, 5e-5)),
}
COMBINATION = ((1, 1.5), (2, -0.5))  # result case 3 = 1.5 x case 1 - 0.5 x case 2

# LHEX corner order in (xi, eta, zeta) signs: 1 (+,+,-), 2 (-,+,-), 3 (-,-,-), 4 (+,-,-), then the same at +zeta.
CORNERS = [(1, 1, 0), (0, 1, 0), (0, 0, 0), (1, 0, 0), (1, 1, 1), (0, 1, 1), (0, 0, 1), (1, 0, 1)]


def e16(v):
    return "%16.8E" % v


def lines(name, words, counted):
    """The formatted lines of a record: WORDS is the record array (word 1 its length)."""
    data = words if counted else words[1:]
    out, cur, n = [], name.ljust(8), 0
    for v in data:
        if n == 4:
            out.append(cur)
            cur, n = " " * 8, 0
        cur += e16(v)
        n += 1
    out.append(cur)
    return out


def rec(*values):
    return [float(len(values) + 1)] + [float(v) for v in values]


def block(origin, size, n, moved=None):
    """Nodes (number -> (x, y, z)) and LHEX elements of an n x n x n block."""
    nodes, number = {}, {}
    k = 0
    for iz in range(n + 1):
        for iy in range(n + 1):
            for ix in range(n + 1):
                k += 1
                p = [origin[0] + size * ix, origin[1] + size * iy, origin[2] + size * iz]
                if moved and (ix, iy, iz) == moved[0]:
                    p = [p[i] + moved[1][i] for i in range(3)]
                nodes[k] = p
                number[(ix, iy, iz)] = k
    elements = []
    for iz in range(n):
        for iy in range(n):
            for ix in range(n):
                elements.append([number[(ix + c[0], iy + c[1], iz + c[2])] for c in CORNERS])
    boundary = [number[(ix, iy, iz)] for (ix, iy, iz) in number if 0 in (ix, iy, iz) or n in (ix, iy, iz)]
    return nodes, elements, sorted(boundary)


def displacement(case, p):
    c, g, r = FIELDS[case]
    d = (p[0] - X0, p[1] - Y0, p[2] - Z0)
    return [c[i] + sum(g[i][j] * d[j] for j in range(3)) for i in range(3)] + list(r)


def stress(case):
    """The constant stress (3 x 3) of a case's field in the isotropic material E 2.1e11, nu 0.3."""
    if case == 3:
        s1, s2 = stress(1), stress(2)
        return [[sum(f * s[i][j] for s, f in zip((s1, s2), (w for _, w in COMBINATION))) for j in range(3)]
                for i in range(3)]
    g = FIELDS[case][1]
    e, nu = 2.1e11, 0.3
    lam, mu = e * nu / ((1 + nu) * (1 - 2 * nu)), e / (2 * (1 + nu))
    eps = [[(g[i][j] + g[j][i]) / 2 for j in range(3)] for i in range(3)]
    tr = eps[0][0] + eps[1][1] + eps[2][2]
    return [[lam * tr * (i == j) + 2 * mu * eps[i][j] for j in range(3)] for i in range(3)]


def nodal_forces(case, size):
    """Per LHEX corner of a cube of SIZE: the force sigma g, g the integral of the shape function's gradient
    over the element, (size^2 / 4) times the corner's signs."""
    s = stress(case)
    out = []
    for c in CORNERS:
        g = [size * size / 4 * (2 * c[j] - 1) for j in range(3)]
        out.append([sum(s[i][j] * g[j] for j in range(3)) for i in range(3)] + [0.0, 0.0, 0.0])
    return out


def model_records(nodes, elements, level_type, external_node, external_element):
    out = lines("IDENT", rec(1, level_type, 0, 0), False)
    for n in sorted(nodes):
        out += lines("GNODE", rec(external_node(n), n, 6, 123456), False)
    for n in sorted(nodes):
        out += lines("GCOORD", rec(n, *nodes[n]), False)
    out += lines("MISOSEL", rec(1, 2.1e11, 0.3, 7850.0, 0.0), False)
    for e, conn in enumerate(elements, 1):
        out += lines("GELMNT1", rec(external_element(e), e, 21, 0, *conn), False)
    for e in range(1, len(elements) + 1):
        out += lines("GELREF1", rec(e, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0), False)
    return out


def main():
    here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "input")
    os.makedirs(here, exist_ok=True)
    end = "IEND                0.00            0.00            0.00            0.00"

    # The global model: one top-level superelement of type 1.
    gnodes, gelements, _ = block((X0, Y0, Z0), 10.0, 2, ((1, 1, 1), SHIFT))
    out = lines("HIERARCH", rec(1, 1, 1, 1, 1, 1, 0), True)
    out += model_records(gnodes, gelements, 1, lambda n: 100 + n, lambda e: 1000 + e)
    out += lines("RDNODRES", rec(1, 6, 1, 2, 3, 4, 5, 6), True)
    for case in (1, 2):
        out += lines("RDRESREF", rec(case, 1, case, 0, 0), True)
    out += lines("RDRESREF", rec(3, 1, 3, 100, 0), True)
    out += lines("RDRESCMB", rec(3, 0, 2, *[w for b, f in COMBINATION for w in (b, f, 0.0)]), True)
    out += lines("RVNODDIS", [-4.0, 2.0, 2.0, float(len(gnodes))], True)  # the table: 2 cases x the nodes
    for case in (1, 2):
        for n in sorted(gnodes):
            out += lines("RVNODDIS", rec(case, n, 1, 0, *displacement(case, gnodes[n])), True)
    with open(os.path.join(here, "R1.VIF"), "w") as f:
        f.write("\n".join(out + [end]) + "\n")

    # The sub-model: a finer block inside the global one; every boundary node is a coupling node.
    snodes, selements, boundary = block((X0 + 5.0, Y0 + 5.0, Z0), 5.0, 2)
    out = model_records(snodes, selements, 1, lambda n: 500 + n, lambda e: 5000 + e)
    for n in boundary:
        out += lines("BNBCD", rec(n, 6, 2, 2, 2, 2, 2, 2), False)
    with open(os.path.join(here, "T1.FEM"), "w") as f:
        f.write("\n".join(out + [end]) + "\n")

    with open(os.path.join(here, "KELDAR.INP"), "w") as f:
        f.write("% The example: displacements of a global block of solids onto a finer sub-model\n"
                "KDTASKSW 1 1\nKDSUBNAM 1 T1\nKDGLONAM 1 R1\nKDCOOTOL 1 0.01\nKDMATELN 1 1\n")

    # The analysed sub-model for FORCES: prescribed displacements of the three cases at the coupling nodes
    # and every element's nodal forces.
    forces = os.path.join(os.path.dirname(here), "forces")
    os.makedirs(forces, exist_ok=True)
    out = model_records(snodes, selements, 1, lambda n: 500 + n, lambda e: 5000 + e)
    for n in boundary:
        out += lines("BNBCD", rec(n, 6, 2, 2, 2, 2, 2, 2), False)
    for case in (1, 2, 3):
        for n in boundary:
            if case < 3:
                u = displacement(case, snodes[n])
            else:
                u = [sum(f * displacement(b, snodes[n])[i] for b, f in COMBINATION) for i in range(6)]
            out += lines("BNDISPL", rec(case, 1, 0, 0, n, 6, *u), False)
    out += lines("RDELNFOR", rec(1, 6, 1, 2, 3, 4, 5, 6), True)
    out += lines("RVELNFOR", [-4.0, 2.0, 3.0, float(len(selements))], True)  # the table: 3 cases x the elements
    for case in (1, 2, 3):
        f = nodal_forces(case, 5.0)
        for e in range(1, len(selements) + 1):
            out += lines("RVELNFOR", rec(case, e, 0, 1, *[v for corner in f for v in corner]), True)
    with open(os.path.join(forces, "S1.VIF"), "w") as f:
        f.write("\n".join(out + [end]) + "\n")
    with open(os.path.join(forces, "KELDAR.INP"), "w") as f:
        f.write("% The example: the analysed sub-model's coupling nodes get reaction loads in place of their\n"
                "% prescribed displacements; its lower corner is held\n"
                "KDTASKSW 1 2\nKDSRENAM 1 S1\nKDNEWBCS 2 1 6\n" + "%.1f %.1f %.1f 111111\n" % (X0 + 5.0, Y0 + 5.0, Z0))


if __name__ == "__main__":
    main()
