#!/usr/bin/env python3
"""Writes Resources/Address.plist, the names-only region list of the installer's area picker, from the
committed region database Resources/address.sqlite.

The list is a dictionary from province name to a one-element array holding a dictionary from city name
to the array of its districts' names, every level in ascending code order (the file keeps that order).
A municipality's city "市辖区" carries the province's name (北京市 / 北京市 / 海淀区).

Usage: scripts/make-address-plist.py [address.sqlite [Address.plist]]
"""
import os
import plistlib
import sqlite3
import sys

MUNICIPALITIES = {"北京市", "天津市", "上海市", "重庆市"}


def children(db, parent):
    return db.execute("SELECT code, name FROM region WHERE p_code = ? ORDER BY code", (parent,)).fetchall()


def address_list(db):
    out = {}
    for code, province in db.execute("SELECT code, name FROM region WHERE level = '1' ORDER BY code"):
        cities = {}
        for city_code, city in children(db, code):
            if province in MUNICIPALITIES and city == "市辖区":
                city = province
            cities[city] = [name for _, name in children(db, city_code)]
        out[province] = [cities]
    return out


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    source = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "Resources", "address.sqlite")
    target = sys.argv[2] if len(sys.argv) > 2 else os.path.join(root, "Resources", "Address.plist")
    db = sqlite3.connect("file:%s?mode=ro" % source, uri=True)
    with open(target, "wb") as f:
        plistlib.dump(address_list(db), f, fmt=plistlib.FMT_XML, sort_keys=False)
    db.close()


if __name__ == "__main__":
    main()
