#!/usr/bin/env python3
"""Writes a P 1 CIF of random atom sites, for timing the CIF reader.

The file has one data block: a triclinic cell, the one symmetry operation of P 1 and
an _atom_site_ loop (label, type symbol, fractional x, y, z with uncertainties, and
occupancy), lines ending in LF, as crystallographic programs write them.

Usage: generate_cif.py [--seed N] OUTPUT SITES
"""

import argparse
import random

ELEMENTS = [("Si", 3), ("O", 6), ("Al", 1), ("Na", 1), ("Ca", 1), ("H", 2)]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seed", type=int, default=16)
    parser.add_argument("output")
    parser.add_argument("sites", type=int)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    symbols = [s for s, weight in ELEMENTS for _ in range(weight)]
    counts = {}
    lines = [
        "data_bench",
        "_cell_length_a 48.123(2)",
        "_cell_length_b 51.456(3)",
        "_cell_length_c 47.789(2)",
        "_cell_angle_alpha 88.5",
        "_cell_angle_beta 91.25",
        "_cell_angle_gamma 95.0",
        "_space_group_name_H-M_alt 'P 1'",
        "loop_",
        "_space_group_symop_operation_xyz",
        "'x, y, z'",
        "loop_",
        "_atom_site_label",
        "_atom_site_type_symbol",
        "_atom_site_fract_x",
        "_atom_site_fract_y",
        "_atom_site_fract_z",
        "_atom_site_occupancy",
    ]
    with open(args.output, "w", newline="\n") as out:
        out.write("\n".join(lines) + "\n")
        chunk = []
        for _ in range(args.sites):
            symbol = rng.choice(symbols)
            counts[symbol] = counts.get(symbol, 0) + 1
            x, y, z = (rng.random() for _ in range(3))
            chunk.append(f"{symbol}{counts[symbol]} {symbol} {x:.5f}(3) {y:.5f}(4) {z:.5f}(3) 1\n")
            if len(chunk) == 20000:
                out.write("".join(chunk))
                chunk = []
        out.write("".join(chunk))


if __name__ == "__main__":
    main()
