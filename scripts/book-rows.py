#!/usr/bin/env python3
"""Where the address book shows a group or a contact, read from the account's
Address.db as the book reads it, for a script that clicks there from outside.

    book-rows.py DB tree [OPEN...]   the group tree's rows, top to bottom: the
                                     private book above the shared one, each
                                     book's top-level groups open and also the
                                     groups named OPEN
    book-rows.py DB list GROUP       the contact list of a shared group, top to
                                     bottom (ascending sort id)

One name a line. The script finds its row by the line number; a row that is
not where this says makes the recipients differ, which the script checks.
"""

import sqlite3
import sys


def tree_rows(db, opened):
    rows = []
    for table in ("contact_group_self", "contact_group_share"):
        groups = db.execute("select id, parent_id, depth, name from %s order by id asc" % table).fetchall()
        # Inserted by depth (the id order kept within one depth), each below
        # the first group of its parent's id that has been inserted.
        groups.sort(key=lambda g: g[2])
        children, inserted, roots = {}, set(), []
        for gid, parent, _, name in groups:
            if parent == 0:
                roots.append((gid, name))
            elif parent in inserted:
                children.setdefault(parent, []).append((gid, name))
            else:
                continue
            inserted.add(gid)

        def walk(gid, name, top):
            rows.append(name)
            if top or name in opened:
                for child in children.get(gid, []):
                    walk(*child, False)

        for root in roots:
            walk(*root, True)
    return rows


def list_rows(db, group):
    ids = db.execute("select id from contact_group_share where name = ?", (group,)).fetchall()
    if len(ids) != 1:
        sys.exit("book-rows: %d shared groups named %s" % (len(ids), group))
    rows = db.execute("select sortid, name from contact_share where cg_id = ? order by sortid asc",
                      ids[0]).fetchall()
    if len({r[0] for r in rows}) != len(rows):
        sys.exit("book-rows: %s has contacts of one sort id; their order is the book's own" % group)
    return [r[1] for r in rows]


def main(argv):
    if len(argv) < 2 or argv[1] not in ("tree", "list") or (argv[1] == "list" and len(argv) != 3):
        sys.exit(__doc__)
    db = sqlite3.connect("file:%s?mode=ro" % argv[0], uri=True)
    rows = tree_rows(db, set(argv[2:])) if argv[1] == "tree" else list_rows(db, argv[2])
    print("\n".join(rows))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
