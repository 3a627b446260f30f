#!/usr/bin/env python3
"""Writes the linker script that lays out together the code of libqwutils that a fresh
process's first restore of a stored job runs (cmake/RestoreLayout.ld).

The library is compiled with one section per function; the script gathers the sections of the
functions named here into one output section in front of the rest of the text, so that the
first restore maps a few pages of code instead of faulting in pages all over the library.
A name that no longer matches a function is ignored by the linker: the layout then only helps
less, nothing breaks. Remake the list after changes to the restore's path:

  valgrind --tool=callgrind --demangle=no --compress-strings=no \\
      --callgrind-out-file=restore.out \\
      '--toggle-collect=*JobSettingsCacheUtility*CreateJobSettings*' \\
      build-release/bench/bench_job_settings_cache_bench --qw_first_call sample-restore BUNDLE
  cmake/restore-layout.py restore.out [more.out ...] > cmake/RestoreLayout.ld

(BUNDLE: a bundle holding the stored jobs, as the bench makes them; the bench's children
name it.) The sections are listed by name, so that a list made anew differs from the last one
only by the functions that came or went.
"""
import re
import sys

LIBRARY = "libqwutils"


def functions(path):
    """The mangled names of the library's functions that ran, in the order first met."""
    names = []
    in_library = False
    for line in open(path, encoding="utf-8", errors="replace"):
        if line.startswith("ob="):
            # A library laid out by this script is named "???" by valgrind: names of other
            # objects among them match no section of the library and are ignored.
            in_library = LIBRARY in line or line.strip() == "ob=???"
        elif line.startswith("fn=") and in_library:
            # "fn=(id) name" when strings are compressed, "fn=name" otherwise; a recursion
            # depth comes as "'2".
            name = re.sub(r"^\(\d+\)\s*", "", line[3:].strip())
            name = re.sub(r"'\d+$", "", name)
            if name and not name.startswith("0x"):
                names.append(name)
    return names


def sections(name):
    """The section names GCC gives a function: a complete-object constructor or destructor
    (C1, D1) is an alias of the base-object one (C2, D2), whose section it shares."""
    found = [name]
    for whole, base in (("C1E", "C2E"), ("D1E", "D2E")):
        if whole in name:
            found.append(name.replace(whole, base, 1))
    return [".text." + n for n in found]


def main(paths):
    found = set()
    for path in paths:
        for name in functions(path):
            for section in sections(name):
                if "'" not in section and '"' not in section:
                    found.add(section)
    lines = ["    *(%s)" % section for section in sorted(found)]
    print("/* The code of libqwutils that a fresh process's first restore of a stored job runs,")
    print("   laid out together in front of the rest of the text. Made by")
    print("   cmake/restore-layout.py (see there how); a name that matches nothing is ignored. */")
    print("SECTIONS")
    print("{")
    print("  .text.firstrestore :")
    print("  {")
    print("\n".join(lines))
    print("  }")
    print("}")
    print("INSERT BEFORE .text;")


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: restore-layout.py CALLGRIND_OUT [CALLGRIND_OUT ...]")
    main(sys.argv[1:])
