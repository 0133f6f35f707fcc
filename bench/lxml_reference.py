#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The Python reference of bench_filler: the same instrument document written
by a straightforward Python + lxml program, which parses the template, fills
it with a record and serialises it on every call, timed here.

    lxml_reference.py TEMPLATE RECORD.json DOCUMENT_OUT

Writes the document of the record to DOCUMENT_OUT (so that the caller can
check it is byte for byte the one it writes itself) and prints "ready". Then,
for each line of standard input holding a count N, it makes the document N
times and prints the seconds one took.
"""
import json
import sys
import time

from lxml import etree

NS = "{http://korvel.example.org/schema/import}"
REVIEW = " %%% TO VERIFY "
DECLARATION = b"<?xml version='1.0' encoding='utf-8'?>\n"

# Accented Latin letters U+00C0..U+00FF and the six removed characters.
TRANSLITERATION = {}
for letters, plain in [("ÀÁÂÃÄÅ", "A"), ("Æ", "Ae"), ("Ç", "C"), ("ÈÉÊË", "E"), ("ÌÍÎÏ", "I"),
                       ("Ð", "D"), ("Ñ", "N"), ("ÒÓÔÕÖØ", "O"), ("ÙÚÛÜ", "U"), ("Ý", "Y"), ("Þ", "th"),
                       ("ß", "ss"), ("àáâãäå", "a"), ("æ", "ae"), ("ç", "c"), ("èéêë", "e"), ("ìíîï", "i"),
                       ("ð", "d"), ("ñ", "n"), ("òóôõöø", "o"), ("ùúûü", "u"), ("ýÿ", "y"), ("þ", "th"),
                       ("><\\/'\"", "")]:
    for letter in letters:
        TRANSLITERATION[ord(letter)] = plain


def transliterate(text):
    return text.translate(TRANSLITERATION)


def is_cased(c):
    return c.lower() != c or c.upper() != c


def title_case(text):
    out = []
    previous_cased = False
    for c in text:
        out.append(c.lower() if previous_cased else c.title())
        previous_cased = is_cased(c)
    return "".join(out)


def underscores(text):
    return text.replace("-", "_").replace(" ", "_")


def instrument_uid(r):
    def part(value):
        return underscores(transliterate(value.strip()).upper())
    return "INSTRU_" + part(r["name"]) + "_" + part(r["technique"]) + "_" + part(r["lab_current_acronym"])


def set_value(element, value):
    for child in list(element):
        element.remove(child)
    element.attrib.clear()
    element.text = etree.CDATA(value) if value and transliterate(value) != value else value


def set_reviewed(element, uid):
    set_value(element, uid)
    comment = etree.Comment(REVIEW)
    element.append(comment)


def append(parent, name, value):
    set_value(etree.SubElement(parent, name), value)


def fill(template, parser, r):
    root = etree.fromstring(template, parser)
    instrument = root.find(NS + "instrument")
    power_needed = r["technique"] in ("Raman scattering", "fluorescence emission")
    for child in list(instrument):
        if not isinstance(child.tag, str):
            continue
        name = child.tag[len(NS):]
        if name == "uid":
            set_reviewed(child, instrument_uid(r))
        elif name in ("type", "name", "technique", "technique_name", "optical_accessory", "comments"):
            set_value(child, r["instrument_type" if name == "type" else name])
        elif name in ("microscopy_imaging", "source", "source_wavelength"):
            set_value(child, r[name] or "NULL")
        elif name == "source_power":
            set_value(child, r[name] or ("NULL" if power_needed else ""))
        elif name == "laboratories":
            for laboratory in child.findall(NS + "laboratory"):
                acronym = r["lab_current_acronym"].strip().upper()
                set_reviewed(laboratory.find(NS + "uid"), "LAB_" + transliterate(underscores(acronym)))
                set_value(laboratory.find(NS + "comments"), r["lab_current_comment"])
            for n in (1, 2):
                acronym = r["lab_previous_%d_acronym" % n]
                if acronym:
                    laboratory = etree.SubElement(child, "laboratory", current="false")
                    uid = etree.SubElement(laboratory, "uid")
                    uid.text = "LAB_" + transliterate(acronym.strip())
                    uid.append(etree.Comment(REVIEW))
                    append(laboratory, "comments", r["lab_previous_%d_comment" % n])
        elif name in ("spectral_analyzers", "detectors"):
            item, count = ("spectral_analyzer", 4) if name == "spectral_analyzers" else ("detector", 3)
            given = [r["%s_%d" % (item, n)] for n in range(1, count + 1) if r["%s_%d" % (item, n)]]
            set_value(child.find(NS + item), given[0] if given else "NULL")
            for value in given[1:]:
                append(child, item, value)
        elif name in ("documentations", "links"):
            item, first, second = (("documentation", "name", "filename") if name == "documentations"
                                   else ("link", "name", "url"))
            keys = ("documentation_name_%d", "documentation_file_%d") if item == "documentation" \
                else ("link_name_%d", "link_url_%d")
            given = [(r[keys[0] % n], r[keys[1] % n]) for n in (1, 2, 3) if r[keys[0] % n]]
            for index, (a, b) in enumerate(given):
                block = child.find(NS + item) if index == 0 else etree.SubElement(child, item)
                if index == 0:
                    set_value(block.find(NS + first), a)
                    set_value(block.find(NS + second), b)
                else:
                    append(block, first, a)
                    append(block, second, b)
        elif name == "publications":
            given = [(r["pub_name_%d" % n], str(r["pub_year_%d" % n])) for n in (1, 2, 3) if r["pub_name_%d" % n]]
            element = child.find(NS + "publication_uid")
            if not given:
                set_value(element, "")
            for index, (author, year) in enumerate(given):
                if index == 0:
                    set_reviewed(element, "PUBLI_" + title_case(transliterate(author)).replace(" ", "-") + "_" + year)
                else:
                    uid = etree.SubElement(child, "publication_uid")
                    uid.text = "PUBLI_" + transliterate(author) + "_" + year
                    uid.append(etree.Comment(REVIEW))
    return DECLARATION + etree.tostring(root, encoding="utf-8", pretty_print=True)


def main():
    with open(sys.argv[1], "rb") as f:
        template = f.read()
    with open(sys.argv[2], encoding="utf-8") as f:
        record = {key: str(value) for key, value in json.load(f).items()}
    parser = etree.XMLParser(remove_blank_text=True, strip_cdata=True, resolve_entities=False, no_network=True)
    with open(sys.argv[3], "wb") as f:
        f.write(fill(template, parser, record))
    print("ready", flush=True)
    for line in sys.stdin:
        count = int(line)
        start = time.perf_counter()
        for _ in range(count):
            fill(template, parser, record)
        print((time.perf_counter() - start) / count, flush=True)


main()
