#!/usr/bin/env python3
"""Where the instructions of callgrind profiles go, against a baseline.

    cgdiff.py BASE.out OTHER.out [OTHER.out...]

Prints each profile's total, then for the first OTHER against BASE the
self instructions by library that differ by at least 0.3 million and the
inclusive instructions of the functions a start spends most in (both from
callgrind_annotate), and the calls of fontconfig's fallback sort and match.
"""
import collections
import re
import subprocess
import sys

LINE = re.compile(r"^\s*([\d,]+) \(\s*[\d.]+%\)\s+(.*?)(?: \[(.*)\])?$")
COUNTED = ("FcFontSort", "FcFontMatch", "FcConfigSubstitute", "FcInitLoadConfigAndFonts")
THRESHOLD = 300_000
# Where a start of these windows spends its time; the largest overload of each.
FUNCTIONS = (
    "main",
    "_dl_relocate_object",  # before main: relocations of all libraries
    "QApplication::QApplication",
    "FcInitLoadConfigAndFonts",  # fontconfig reads its configuration and cache
    "FcFontSort",  # fallback families
    "FcFontMatch",
    "FcConfigSubstitute",
    "QFontconfigDatabase::fontEngine",  # one font engine per family, size and weight
    "QFontEngineFT::loadGlyph",  # rasterizing glyphs
    "hb_shape_full",  # shaping text
    "QWidget::show",
    "QWidgetRepaintManager::paintAndFlush",  # the first paint
)


def annotate(path, inclusive):
    out = subprocess.run(
        ["callgrind_annotate", "--threshold=100", f"--inclusive={'yes' if inclusive else 'no'}", path],
        check=True, capture_output=True, text=True).stdout
    total, rows = 0, []
    for line in out.splitlines():
        m = LINE.match(line)
        if not m:
            continue
        ir = int(m.group(1).replace(",", ""))
        if m.group(2) == "PROGRAM TOTALS":
            total = ir
            continue
        # The function table names each function's object; lines of the
        # annotated sources after it name none and would count twice.
        if not m.group(3):
            continue
        name = m.group(2).split(":", 1)[-1] if m.group(2).startswith(("???:", ".", "/")) else m.group(2)
        rows.append((name, m.group(3), ir))
    return total, rows


def calls(path):
    """Calls to each function, summed over its callers, from the profile itself."""
    names, counts, target = {}, collections.Counter(), None
    with open(path, errors="replace") as f:
        for line in f:
            if line.startswith("cfn="):
                m = re.match(r"cfn=\((\d+)\)(?: (.*))?", line.rstrip("\n"))
                if m.group(2):
                    names[m.group(1)] = m.group(2)
                target = names.get(m.group(1))
            elif line.startswith("fn="):
                m = re.match(r"fn=\((\d+)\)(?: (.*))?", line.rstrip("\n"))
                if m and m.group(2):
                    names[m.group(1)] = m.group(2)
            elif line.startswith("calls=") and target:
                counts[target] += int(line.split("=")[1].split()[0])
                target = None
    return counts


def first(rows, wanted):
    """Instructions of the costliest function named wanted (any overload)."""
    for name, _, ir in rows:
        if name == wanted or name.startswith(wanted + "("):
            return ir
    return 0


def label(path):
    return path.rsplit("/", 1)[-1].removesuffix(".out")


def short(obj):
    return obj.rsplit("/", 1)[-1]


def main():
    base, others = sys.argv[1], sys.argv[2:]
    base_total, base_self = annotate(base, False)
    _, base_incl = annotate(base, True)
    base_calls = calls(base)
    against = "vs " + label(base)
    width = max(22, len(against) + 2)
    print(f"{'':24}{'M instr.':>10}{against:>{width}}   " + "   ".join(f"{c} calls" for c in COUNTED[:2]))
    for path in [base] + others:
        total, _ = annotate(path, False)
        c = calls(path)
        print(f"{label(path):24}{total / 1e6:10.1f}{(total - base_total) / 1e6:+{width}.1f}   "
              + "   ".join(f"{c[name]:>{len(name) + 6}}" for name in COUNTED[:2]))

    other = others[0]
    _, self_rows = annotate(other, False)
    _, incl_rows = annotate(other, True)
    by_lib = collections.Counter()
    for _, obj, ir in self_rows:
        by_lib[short(obj)] += ir
    for _, obj, ir in base_self:
        by_lib[short(obj)] -= ir
    print(f"\n{label(other)} against {label(base)}, self instructions by library (M, |difference| >= 0.3 M):")
    for obj, d in sorted(by_lib.items(), key=lambda kv: -abs(kv[1])):
        if abs(d) >= THRESHOLD:
            print(f"  {d / 1e6:+7.1f}  {obj}")

    print(f"\n{label(other)} against {label(base)}, inclusive, selected functions (M; a caller includes its callees):")
    print(f"  {label(base):>20} {label(other):>20} {'difference':>11}")
    for wanted in FUNCTIONS:
        a, b = first(base_incl, wanted), first(incl_rows, wanted)
        print(f"  {a / 1e6:20.1f} {b / 1e6:20.1f} {(b - a) / 1e6:+11.1f}  {wanted}")
    print()


if __name__ == "__main__":
    main()
