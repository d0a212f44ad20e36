"""Quorvin as a screen reader meets it on the accessibility bus (AT-SPI).

Run by test_screenreader.sh inside a session bus of its own, on a virtual X
screen: types "Hi yo" into each of the four fields, asks for the word,
sentence, line and character at the end of each, as Orca does when the caret
gets there, and for the word at the caret after Ctrl+Left. Qt 6.4's own answer
to the word at the end of a text loops for ever; here no answer may take
longer than ANSWER_SECONDS. It then opens the tag, Update and About windows
and checks each is told as a dialog, the main window as a frame, with their
texts as labels. With --dump it prints each window's tree, role and name of
every node.
"""
import os
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402
import pyatspi  # noqa: E402

ANSWER_SECONDS = 10
FIELDS = ["Web Page Title:", "Keywords: ", "Description:", "Author:"]
CONTROL_MASK = 1 << 2
LEFT_KEYSYM = 0xFF51


class Failed(Exception):
    pass


def wait_for(what, probe, seconds):
    deadline = time.monotonic() + seconds
    while True:
        found = probe()
        if found:
            return found
        if time.monotonic() > deadline:
            raise Failed(f"{what}: not within {seconds} s")
        time.sleep(0.1)


def answer_in_time():
    # The same while the program is new to the bus, when libatspi would
    # otherwise wait longer.
    Atspi.set_timeout(ANSWER_SECONDS * 1000, ANSWER_SECONDS * 1000)


def ask(what, question):
    """The answer to a question put to quorvin, which must come in time."""
    started = time.monotonic()
    try:
        return question()
    except GLib.GError as error:
        raise Failed(f"no answer to {what} within {ANSWER_SECONDS} s "
                     f"(after {time.monotonic() - started:.1f} s: {error.message})") from error


def find(node, role, name):
    if node.getRole() == role and node.name == name:
        return node
    for child in node:
        if child is not None:
            found = find(child, role, name)
            if found is not None:
                return found
    return None


def nodes(node):
    yield node
    for child in node:
        if child is not None:
            yield from nodes(child)


def dump(node, depth=0):
    print(f"{'  ' * depth}{node.getRoleName()} \"{node.name}\"")
    for child in node:
        if child is not None:
            dump(child, depth + 1)


def click(node):
    # A click, as a user's, makes the window the one that gets the keys.
    extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    pyatspi.Registry.generateMouseEvent(extents.x + 5, extents.y + extents.height // 2, "b1c")


def ctrl_left():
    pyatspi.Registry.generateKeyboardEvent(CONTROL_MASK, None, pyatspi.KEY_LOCKMODIFIERS)
    pyatspi.Registry.generateKeyboardEvent(LEFT_KEYSYM, None, pyatspi.KEY_SYM)
    pyatspi.Registry.generateKeyboardEvent(CONTROL_MASK, None, pyatspi.KEY_UNLOCKMODIFIERS)


def check_field(main, name):
    field = find(main, pyatspi.ROLE_TEXT, name)
    if field is None:
        raise Failed(f"no text field named {name!r}")
    click(field)
    wait_for(f"the focus in {name!r}", lambda: field.getState().contains(pyatspi.STATE_FOCUSED), 10)
    pyatspi.Registry.generateKeyboardEvent(0, "Hi yo", pyatspi.KEY_STRING)
    text = field.queryText()
    wait_for(f"'Hi yo' typed into {name!r}", lambda: text.getText(0, -1) == "Hi yo", 10)
    end = text.characterCount
    answers = {}
    for boundary, label in [(pyatspi.TEXT_BOUNDARY_WORD_START, "word"),
                            (pyatspi.TEXT_BOUNDARY_WORD_END, "word end"),
                            (pyatspi.TEXT_BOUNDARY_SENTENCE_START, "sentence"),
                            (pyatspi.TEXT_BOUNDARY_LINE_START, "line"),
                            (pyatspi.TEXT_BOUNDARY_CHAR, "character")]:
        answers[label] = tuple(ask(f"the {label} at the end of {name!r}",
                                   lambda b=boundary: text.getTextAtOffset(end, b)))
    if answers["word"] != ("yo", 3, 5):
        raise Failed(f"the word at the end of {name!r} is {answers['word']}, not ('yo', 3, 5)")
    if answers["line"][0] != "Hi yo":
        raise Failed(f"the line at the end of {name!r} is {answers['line']}")
    ctrl_left()
    wait_for(f"the caret at 3 after Ctrl+Left in {name!r}", lambda: text.caretOffset == 3, 10)
    word = tuple(ask(f"the word at the caret in {name!r}",
                     lambda: text.getTextAtOffset(text.caretOffset, pyatspi.TEXT_BOUNDARY_WORD_START)))
    if word != ("yo", 3, 5):
        raise Failed(f"the word at the caret after Ctrl+Left in {name!r} is {word}")
    print(f"{name!r}: typed 'Hi yo'; at the end the word is {answers['word']}, "
          f"the sentence {answers['sentence']}, the line {answers['line']}; after Ctrl+Left the word is {word}")


def window(app, title):
    return wait_for(f"the window {title!r}",
                    lambda: next((w for w in app if w is not None and w.name == title), None), 10)


def press(node, modal=False):
    action = node.queryAction()
    if not modal:
        ask(f"pressing {node.name!r}", lambda: action.doAction(0))
        return
    # A modal window answers the press once it closes; it is not waited for.
    Atspi.set_timeout(500, 500)
    try:
        action.doAction(0)
    except GLib.GError:
        pass
    finally:
        answer_in_time()


def check_windows(app, main, show_trees):
    press(find(main, pyatspi.ROLE_PUSH_BUTTON, "Build Tags"))
    tags = wait_for("the tag window", lambda: next(
        (w for w in app if w is not None and w.name == "Quorvin" and w.getRole() != pyatspi.ROLE_FRAME), None), 10)
    press(find(main, pyatspi.ROLE_MENU_ITEM, "Update..."))
    update = window(app, "Quorvin Update")
    press(find(main, pyatspi.ROLE_MENU_ITEM, "About..."), modal=True)
    about = wait_for("the About window", lambda: next(
        (w for w in app if w is not None and w.name.startswith("About ")), None), 10)
    expected = [(main, pyatspi.ROLE_FRAME, "Web Page Title:"),
                (tags, pyatspi.ROLE_DIALOG, "Here are the tags:"),
                (update, pyatspi.ROLE_DIALOG, "-OR-"),
                (about, pyatspi.ROLE_DIALOG, "Author:")]
    for node, role, label in expected:
        if node.getRole() != role:
            raise Failed(f"the window {node.name!r} is told as {node.getRoleName()!r}")
        if not any(n.getRole() == pyatspi.ROLE_LABEL and n.name == label for n in nodes(node)):
            raise Failed(f"the window {node.name!r} has no label {label!r}")
        print(f"window {node.name!r}: {node.getRoleName()}, with the label {label!r} among its texts")
    if show_trees:
        for node, _, _ in expected:
            print()
            dump(node)
    press(find(about, pyatspi.ROLE_PUSH_BUTTON, "OK"))


def main():
    quorvin = sys.argv[1]
    show_trees = "--dump" in sys.argv[2:]
    answer_in_time()
    runtime = tempfile.mkdtemp()
    environment = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                       XDG_RUNTIME_DIR=runtime)
    program = subprocess.Popen([quorvin], env=environment)
    try:
        desktop = pyatspi.Registry.getDesktop(0)
        app = wait_for("quorvin on the accessibility bus", lambda: next(
            (a for a in desktop if a is not None and a.name == "Quorvin"), None), 30)
        main_window = wait_for("the main window", lambda: next(
            (w for w in app if w is not None and w.getRole() == pyatspi.ROLE_FRAME), None), 10)
        for name in FIELDS:
            check_field(main_window, name)
        check_windows(app, main_window, show_trees)
        if program.poll() is not None:
            raise Failed(f"quorvin ended with status {program.returncode}")
        ask("the main window's name", lambda: main_window.name)
    except Failed as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        return 1
    finally:
        program.kill()
        program.wait()
        os.rmdir(runtime)
    print("quorvin answered every question in time")
    return 0


if __name__ == "__main__":
    sys.exit(main())
