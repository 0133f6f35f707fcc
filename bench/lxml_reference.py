#!/usr/bin/env python3
"""The Python reference of bench_filler: lxml parses the instrument template
and serialises its root, as bench_filler's libxml2 floor does, timed here.

Reads the template from the file named on the command line and prints
"ready". Then, for each line of standard input holding a count N, it parses
and serialises the template N times and prints the seconds one time took.
"""
import sys
import time

from lxml import etree


def main():
    with open(sys.argv[1], "rb") as f:
        template = f.read()
    parser = etree.XMLParser(remove_blank_text=True, strip_cdata=True, resolve_entities=False, no_network=True)

    def parse_and_serialise():
        return etree.tostring(etree.fromstring(template, parser), encoding="utf-8", pretty_print=True)

    parse_and_serialise()
    print("ready", flush=True)
    for line in sys.stdin:
        count = int(line)
        start = time.perf_counter()
        for _ in range(count):
            parse_and_serialise()
        print((time.perf_counter() - start) / count, flush=True)


main()
