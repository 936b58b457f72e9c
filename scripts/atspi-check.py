"""Checks the window through AT-SPI; started by scripts/atspi-check.sh.

Usage: atspi-check.py PROGRAM SCRATCH.  Makes two small folders in SCRATCH,
starts PROGRAM on them and checks, by role and name as a screen reader finds
them: the fields, lists, buttons and status bar; a selection made through
the bus and its summary; a command started from a menu entry, and the box it
raises answered through the bus; the Reverse Functions toggle; a detail
view's headings and rows; the options' checked states; the Exclude dialog;
the folder picker.  Prints PASS or FAIL per check; exits 1 on any failure.
"""
import os
import subprocess
import sys
import time

import pyatspi

program, scratch = sys.argv[1], sys.argv[2]
failures = 0


def check(what, ok, detail=""):
    global failures
    print(("PASS  " if ok else "FAIL  ") + what + ("" if ok or not detail else "  (" + str(detail) + ")"))
    failures += 0 if ok else 1


def wait_for(probe, timeout=10.0):
    """The first true result of probe() within the timeout, else the last one."""
    end = time.monotonic() + timeout
    while True:
        try:
            result = probe()
        except Exception:  # the tree changes under us while the window works
            result = None
        if result or time.monotonic() > end:
            return result
        time.sleep(0.1)


def walk(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def find(root, role, name=None, only_showing=False):
    return [n for n in walk(root)
            if n.getRoleName() == role and (name is None or n.name == name)
            and (not only_showing or showing(n))]


def one(root, role, name):
    found = find(root, role, name)
    return found[0] if len(found) == 1 else None


def press(node, action=None):
    """Runs an action (the first, or the one named); False when the call fails or gets no reply."""
    try:
        actions = node.queryAction()
        names = [actions.getName(i) for i in range(actions.nActions)]
        return actions.doAction(0 if action is None else names.index(action))
    except Exception:
        return False


def children(node):
    return [node.getChildAtIndex(i) for i in range(node.childCount)]


def entry(app, path):
    """A menu entry by its path of names, such as ["Config", "Delete Options", "Wipe"]."""
    node = one(app, "menu bar", "") or find(app, "menu bar")[0]
    for name in path:
        kids = children(node)
        if node.getRoleName() == "menu item":
            kids = children(kids[0])
        node = next(k for k in kids if k.name == name)
    return node


def status(app):
    bar = find(app, "status bar")[0]
    return {c.description: c.name for c in children(bar) if c.description}


def dialog(app):
    for w in children(app):
        if w.getRoleName() in ("dialog", "alert") and showing(w):
            return w
    return None


def list_names(app, name):
    node = one(app, "list", name)
    return [c.name for c in children(node)] if node else None


# Two folders: two files only in folder 1, one only in folder 2, one newer in 1.
one_dir, two_dir = os.path.join(scratch, "one"), os.path.join(scratch, "two")
for d in (one_dir, two_dir):
    os.makedirs(d)
for folder, name, data, stamp in [(one_dir, "a.txt", b"x" * 1500, 1e9), (one_dir, "b.txt", b"x" * 2500, 1e9),
                                  (two_dir, "c.txt", b"c", 1e9), (one_dir, "n.txt", b"new", 1.1e9),
                                  (two_dir, "n.txt", b"old", 1e9)]:
    path = os.path.join(folder, name)
    with open(path, "wb") as f:
        f.write(data)
    os.utime(path, (stamp, stamp))

window = subprocess.Popen([program, one_dir, two_dir], cwd=scratch,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
try:
    app = wait_for(lambda: next(a for a in pyatspi.Registry.getDesktop(0)
                                if a and a.name == "Zelvaran" and find(a, "list", "Files Only in Folder 1")), 20)
    check("the window is on the bus", app is not None)
    if app is None:
        sys.exit(1)

    # Controls by role and name.
    for role, name in [("text", "Folder 1"), ("text", "Folder 2"), ("check box", "Reverse Functions")] + \
            [("list", n) for n in ("Files Only in Folder 1", "Files Only in Folder 2", "Files Newer in 1",
                                   "Files Newer in 2", "Files Identical in Both")] + \
            [("push button", "Details of " + n) for n in ("Files Only in Folder 1", "Files Only in Folder 2",
                                                          "Files Newer in 1", "Files Newer in 2",
                                                          "Files Identical in Both")]:
        check("%s %r found once" % (role, name), one(app, role, name) is not None)
    field = one(app, "text", "Folder 1").queryText()
    check("Folder 1 reads its pattern", field.getText(0, -1) == one_dir + "/*.*", field.getText(0, -1))
    check("list items read their names", list_names(app, "Files Only in Folder 1") == ["a.txt", "b.txt"],
          list_names(app, "Files Only in Folder 1"))
    free = [n for n in walk(app) if n.getRoleName() == "label" and n.description.startswith("Free space of")]
    check("free space labels read their value", len(free) == 2 and all(n.name for n in free))
    check("status bar panels found by description",
          {"Hint", "Selection", "Notices"} <= set(status(app)), status(app))

    # A selection through the bus, and the summary it gives.
    table = one(app, "list", "Files Only in Folder 1").queryTable()
    table.addRowSelection(0)
    table.addRowSelection(1)
    summary = wait_for(lambda: status(app)["Selection"].startswith("2 selected") and status(app)["Selection"])
    check("a selection through the bus updates the summary", bool(summary) and "4,000" in summary,
          status(app)["Selection"])

    # The Action menu opened through the bus names the commands for that list.
    action_menu = entry(app, ["Action"])
    press(action_menu, "ShowMenu")
    names = wait_for(lambda: [c.name for c in children(children(action_menu)[0]) if showing(c)]
                     if showing(children(action_menu)[0]) else None)
    check("Action menu names the commands", names and names[0] == "Copy to Folder 2", names)

    # A command started from the entry; a file edited since the pass is left
    # alone and the box that says so is read and answered through the bus.
    with open(os.path.join(one_dir, "b.txt"), "ab") as f:
        f.write(b"edited")
    started = time.monotonic()
    press(entry(app, ["Action", "Copy to Folder 2"]))
    check("the press returns before the command's box is answered", time.monotonic() - started < 5)
    box = wait_for(lambda: dialog(app))
    text = " ".join(n.name for n in walk(box) if n.getRoleName() == "label") if box else ""
    check("the box is an alert with its text", box is not None and box.getRoleName() == "alert"
          and "Changed since the comparison, left alone:" in text and "b.txt" in text, text)
    if box:
        press(find(box, "push button", "OK")[0])
    check("the box closes from the bus", wait_for(lambda: dialog(app) is None))
    check("the command copied the unchanged file", wait_for(lambda: os.path.exists(os.path.join(two_dir, "a.txt")))
          and not os.path.exists(os.path.join(two_dir, "b.txt")))

    # The Reverse Functions toggle.
    toggle = one(app, "check box", "Reverse Functions")
    press(toggle, "Toggle")
    check("the toggle reverses the functions", wait_for(lambda: find(app, "check box", "Functions Reversed")))
    press(find(app, "check box")[0], "Toggle")
    wait_for(lambda: find(app, "check box", "Reverse Functions"))

    # A detail view: headings that name their folder, rows readable.
    wait_for(lambda: list_names(app, "Files Newer in 1") == ["n.txt"])
    press(one(app, "push button", "Details of Files Newer in 1"))
    view = wait_for(lambda: [t for t in find(app, "table", "Files in both folders") if showing(t)])
    if view:
        grid = view[0].queryTable()
        headings = [grid.getColumnHeader(c).name for c in range(grid.nColumns)]
        check("detail view headings name their folder", headings ==
              ["Filename", "Folder 1 Size", "Folder 1 Modified", "Folder 2 Size", "Folder 2 Modified"], headings)
        row = [grid.getAccessibleAt(0, c).name for c in range(grid.nColumns)]
        check("detail view rows read their cells", row[:2] == ["n.txt", "3"] and row[3] == "3", row)
        grid.addRowSelection(0)
        check("a row selected through the bus gives the summary",
              wait_for(lambda: status(app)["Selection"] == "1 selected  (3 bytes)"), status(app)["Selection"])
        press(find(app, "push button", "Back", only_showing=True)[0])
    else:
        check("detail view opens", False)

    # Options and their checked states.
    checked = lambda path: entry(app, path).getState().contains(pyatspi.STATE_CHECKED)
    check("Move to Trash is checked", checked(["Config", "Delete Options", "Move to Trash"]))
    check("Keep Replaced Files in Trash is checked", checked(["Config", "Safety Options",
                                                              "Keep Replaced Files in Trash"]))
    check("Verify Copies is not checked", not checked(["Config", "Safety Options", "Verify Copies"]))
    press(entry(app, ["Config", "Delete Options", "Delete"]))
    check("an option chosen through the bus is checked", wait_for(lambda: checked(["Config", "Delete Options",
                                                                                   "Delete"])))
    press(entry(app, ["Config", "Delete Options", "Move to Trash"]))
    check("Select > Refresh is there", entry(app, ["Select", "Refresh"]) is not None)

    # The Exclude dialog.
    press(entry(app, ["Config", "Comparison Options", "Exclude..."]))
    box = wait_for(lambda: dialog(app))
    if box and find(box, "text"):
        find(box, "text")[0].queryEditableText().setTextContents("a*")
        press(find(box, "push button", "OK")[0])
        check("the Exclude dialog leaves names out",
              wait_for(lambda: list_names(app, "Files Only in Folder 1") == ["b.txt"]),
              list_names(app, "Files Only in Folder 1"))
    else:
        check("the Exclude dialog opens with a field", False)

    # The folder picker: a folder chosen in its tree, its files read.
    press(one(app, "push button", "Select 1"))
    box = wait_for(lambda: dialog(app))
    tree = find(box, "tree")[0].queryTable() if box and find(box, "tree") else None
    rows = wait_for(lambda: [r for r in range(tree.nRows) if tree.getAccessibleAt(r, 0).name == "two"]) \
        if tree else None
    if rows:
        tree.addRowSelection(rows[0])
        files = wait_for(lambda: [c.name for c in children(find(box, "list", "Files")[0])] ==
                         ["a.txt", "c.txt", "n.txt"])
        check("the picker follows a folder selected through the bus and reads its files", files,
              [c.name for c in children(find(box, "list", "Files")[0])])
        press(find(box, "push button", "Cancel")[0])
    else:
        check("the picker shows its tree", False)
    check("the window is still running", window.poll() is None, window.poll())
finally:
    window.terminate()
    window.wait(10)

print("%d failed" % failures if failures else "all passed")
sys.exit(1 if failures else 0)
