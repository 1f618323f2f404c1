#!/usr/bin/python3
"""The app's native screens as assistive technology sees them, and done by keyboard alone.

Runs the desktop app on an X server (Xvfb) and a session bus of its own (and the
accessibility bus that bus starts), walks each native screen's AT-SPI tree and checks:
every button and check box has GTK's "click" action; every text is readable (Text
interface or name); no name is a class name; images are named, decorative ones absent;
no child repeats its parent's name. Then it completes the screen with Tab, Space, Enter
and Escape only (xdotool key presses):

  consent      Tab to each check row, Space, Tab to Continue, Enter
  permissions  Tab to "Allow and continue", Enter; the prompts: Enter, Enter, Escape;
               Tab to "Not now", Enter
  offline      (in a network namespace of its own, when one can be made) Tab to
               "Try again", Enter: the toast says why nothing happened

  native_screens.py --app BUILD/src/main/veranto --bundle BUILD/bundle.json [--dumps DIR]
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

MAX_DEPTH = 60  # the tree is ours, but a bound all the same
CLASS_NAME = re.compile(r"^(Gtk|Veranto|Gdk|Adw)[A-Z]\w*$")
ACTIVATABLE = {"push button", "check box", "toggle button", "radio button"}


class Failure(Exception):
    pass


def wait_for(what, condition, timeout=20.0):
    from gi.repository import GLib
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            value = condition()
        except GLib.GError:  # an object went while it was read: look again
            value = None
        if value:
            return value
        time.sleep(0.05)
    raise Failure("timed out waiting for " + what)


class Session:
    """A private X server and session bus, and the app on them."""

    def __init__(self, work):
        self.work = work
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
            pass_fds=(write,), stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as display:
            number = display.readline().strip()
        if not number:
            raise Failure("no X server")
        os.environ["DISPLAY"] = ":" + number
        runtime = os.path.join(work, "runtime")
        os.makedirs(runtime, mode=0o700)
        # A socket in the file system (not an abstract one), so that an app in another
        # network namespace reaches the bus too.
        self.bus = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--print-address=1",
             "--address=unix:path=" + os.path.join(work, "bus")],
            stdout=subprocess.PIPE, text=True,
            env=dict(os.environ, XDG_RUNTIME_DIR=runtime))
        self.address = self.bus.stdout.readline().strip()
        if not self.address:
            raise Failure("no session bus")
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = self.address
        os.environ["XDG_RUNTIME_DIR"] = runtime
        os.environ.pop("NO_AT_BRIDGE", None)
        self.app = None
        self.lines = []

    def start(self, command, profile):
        env = dict(os.environ,
                   XDG_CONFIG_HOME=os.path.join(profile, "config"),
                   XDG_DATA_HOME=os.path.join(profile, "data"),
                   XDG_CACHE_HOME=os.path.join(profile, "cache"),
                   XDG_STATE_HOME=os.path.join(profile, "state"),
                   GTK_A11Y="atspi")
        self.app = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                    text=True, env=env)

    def said(self, text, timeout=30.0):
        """Waits for the automation script's line "automation: TEXT"."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            line = self.app.stdout.readline()
            if not line:
                raise Failure("the app ended before saying %r:\n%s" % (text, "".join(self.lines)))
            self.lines.append(line)
            if line.strip() == "automation: " + text:
                return
        raise Failure("the app did not say %r" % text)

    def stop_app(self):
        if self.app and self.app.poll() is None:
            self.app.terminate()
            try:
                self.app.wait(10)
            except subprocess.TimeoutExpired:
                self.app.kill()
                self.app.wait()
        self.app = None

    def close(self):
        self.stop_app()
        self.bus.terminate()
        self.bus.wait()
        self.xvfb.terminate()
        self.xvfb.wait()


# --- the tree ---------------------------------------------------------------------------

def atspi():
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi
    return Atspi


def application(Atspi, pid):
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def children(node):
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            yield child


def text_of(node):
    iface = node.get_text_iface()
    if iface is None:
        return None
    return iface.get_text(0, iface.get_character_count())


def actions_of(node):
    iface = node.get_action_iface()
    if iface is None:
        return []
    return [iface.get_action_name(i) for i in range(iface.get_n_actions())]


def states_of(Atspi, node):
    states = node.get_state_set()
    names = []
    for state in (Atspi.StateType.FOCUSED, Atspi.StateType.CHECKED, Atspi.StateType.SENSITIVE):
        if states.contains(state):
            names.append(state.value_nick)
    return names


def walk(node, depth=0):
    yield node, depth
    if depth >= MAX_DEPTH:
        raise Failure("the tree is deeper than %d" % MAX_DEPTH)
    for child in children(node):
        yield from walk(child, depth + 1)


def dump(Atspi, window):
    lines = []
    for node, depth in walk(window):
        parts = [node.get_role_name(), repr(node.get_name() or "")]
        text = text_of(node)
        if text is not None:
            parts.append("text=%r" % text)
        actions = actions_of(node)
        if actions:
            parts.append("actions=%s" % ",".join(actions))
        states = [s for s in states_of(Atspi, node) if s != "sensitive"]
        if "sensitive" not in states_of(Atspi, node):
            states.append("insensitive")
        if states:
            parts.append("[%s]" % ",".join(states))
        lines.append("  " * depth + " ".join(parts))
    return "\n".join(lines) + "\n"


def check_tree(window, texts, screen):
    problems = []
    readable = set()
    for node, _ in walk(window):
        role, name = node.get_role_name(), node.get_name() or ""
        where = "%s: %s %r" % (screen, role, name)
        if CLASS_NAME.match(name):
            problems.append(where + " has a class name")
        if role in ACTIVATABLE and "click" not in actions_of(node):
            problems.append(where + " cannot be clicked (actions %s)" % actions_of(node))
        if role == "image" and not name:
            problems.append(where + " is an image without a name")
        text = text_of(node)
        if role == "label" and not (text or name):
            problems.append(where + " is a text without text or name")
        readable.update(t for t in (text, name) if t)
        # GTK's own push button holds a label of its title (the prompt's buttons): that is
        # how GTK builds them; anything else that repeats its parent is read twice.
        if name and not (role == "push button" and node.get_child_count() == 1):
            for child in children(node):
                if (child.get_name() or "") == name or text_of(child) == name:
                    problems.append(where + " has a child %s that repeats its name" %
                                    child.get_role_name())
    for expected in texts:
        if expected not in readable:
            problems.append("%s: %r is not readable" % (screen, expected))
    if problems:
        raise Failure("\n".join(problems))


def find(window, role=None, name=None, text=None):
    for node, _ in walk(window):
        if role is not None and node.get_role_name() != role:
            continue
        if name is not None and (node.get_name() or "") != name:
            continue
        if text is not None and text_of(node) != text and (node.get_name() or "") != text:
            continue
        return node
    return None


def gone(node):
    from gi.repository import GLib
    try:
        return find(node, role="push button", name="Allow") is None
    except GLib.GError:
        return True


def windows(app):
    return [w for w in children(app)]


# --- the keyboard -----------------------------------------------------------------------

def key(name):
    subprocess.run(["xdotool", "key", name], check=True)


def focus_window(pid):
    # The newest window of the app gets the keyboard (there is no window manager).
    ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                         capture_output=True, text=True).stdout.split()
    if not ids:
        raise Failure("no window of the app to focus")
    subprocess.run(["xdotool", "windowfocus", "--sync", ids[-1]], check=True)


def focused(Atspi, window):
    for node, _ in walk(window):
        if node.get_state_set().contains(Atspi.StateType.FOCUSED) and node.get_role_name() != "frame":
            return node
    return None


def tab_to(Atspi, window, name, presses=40):
    for _ in range(presses):
        key("Tab")
        node = wait_for("focus to move", lambda: focused(Atspi, window), 5.0)
        if (node.get_name() or "") == name:
            return node
    raise Failure("Tab never reached %r" % name)


# --- the screens ------------------------------------------------------------------------

def run(args, work):
    session = Session(work)
    Atspi = atspi()
    dumps = args.dumps
    if dumps:
        os.makedirs(dumps, exist_ok=True)

    def screen_window(pid, check_name):
        def found():
            app = application(Atspi, pid)
            if app is None:
                return None
            for w in windows(app):
                if find(w, text=check_name) is not None:
                    return w
            return None
        return wait_for("the window with %r" % check_name, found)

    def save(name, window):
        if dumps:
            with open(os.path.join(dumps, name + ".txt"), "w") as f:
                f.write(dump(Atspi, window))

    try:
        # Part 1: a first launch, consent and permissions.
        profile = os.path.join(work, "first")
        for sub in ("config", "data", "cache"):
            os.makedirs(os.path.join(profile, sub))
        script = os.path.join(work, "first.txt")
        with open(script, "w") as f:
            # The splash hands over in a tenth of its 2.5 s: nothing here looks at a timer.
            f.write("timeout 120\ntime-scale 0.1\n"
                    "wait-root ConsentViewController\nsay consent\n"
                    "wait-root PermissionsViewController\nsay permissions\n"
                    "wait-root StoreViewController\nsay store\n"
                    "wait-file %s/quit\nquit\n" % work)
        session.start([args.app, "--bundle", args.bundle, "--automation", script], profile)
        pid = session.app.pid

        session.said("consent")
        window = screen_window(pid, "Terms of Service")
        save("consent", window)
        check_tree(window, ["veranto", "Terms of Service", "Privacy Policy",
                            "Welcome! Please review and accept our terms to continue.",
                            "Powered by Halvik Group"], "consent")
        focus_window(pid)
        for row in ("I have read and accept the Terms of Service",
                    "I have read and accept the Privacy Policy"):
            node = tab_to(Atspi, window, row)
            if node.get_role_name() != "check box":
                raise Failure("%r is a %s, not a check box" % (row, node.get_role_name()))
            key("space")
            wait_for(row + " checked",
                     lambda: node.get_state_set().contains(Atspi.StateType.CHECKED), 5.0)
        tab_to(Atspi, window, "Continue")
        key("Return")

        session.said("permissions")
        window = screen_window(pid, "Let's set up your app")
        save("permissions", window)
        check_tree(window, ["Let's set up your app", "0 of 3 permissions granted",
                            "Everything is optional. The app works without them - you only "
                            "get a little less convenience."], "permissions")
        if find(window, role="image", name="veranto") is None:
            raise Failure("permissions: the logo is not named")
        focus_window(pid)
        tab_to(Atspi, window, "Allow and continue")
        key("Return")
        for answer in ("Return", "Return", "Escape"):
            app = application(Atspi, pid)
            prompt = wait_for("a prompt", lambda: next(
                (w for w in windows(app) if find(w, role="push button", name="Allow")), None))
            if answer == "Return":
                save("prompt", prompt)
                check_tree(prompt, ["Allow", "Don't Allow"], "prompt")
            focus_window(pid)
            key(answer)
            wait_for("the prompt to close", lambda: gone(prompt), 10.0)
        wait_for("two of three granted",
                 lambda: find(window, text="2 of 3 permissions granted") is not None)
        focus_window(pid)
        tab_to(Atspi, window, "Not now")
        key("Return")
        session.said("store")
        open(os.path.join(work, "quit"), "w").close()
        session.app.wait(30)
        session.app = None

        # Part 2: the offline screen, in a network namespace without a route.
        if subprocess.run(["unshare", "-n", "true"], capture_output=True).returncode != 0:
            print("offline screen: skipped (no network namespace can be made here)")
            return
        profile = os.path.join(work, "offline")
        os.makedirs(os.path.join(profile, "config", "veranto"))
        for sub in ("data", "cache"):
            os.makedirs(os.path.join(profile, sub))
        with open(os.path.join(profile, "config", "veranto", "defaults.json"), "w") as f:
            json.dump({"consent_given": True, "permissions_done": True}, f)
        script = os.path.join(work, "offline.txt")
        with open(script, "w") as f:
            # A tenth of the splash's time, then the toast's own: it stays up long enough
            # to be read.
            f.write("timeout 120\ntime-scale 0.1\nwait-root OfflineViewController\n"
                    "time-scale 1\nsay offline\nwait-file %s/quit-offline\nquit\n" % work)
        session.start(["unshare", "-n", args.app, "--bundle", args.bundle, "--automation", script],
                      profile)
        session.said("offline")
        pid = wait_for("the app's process", lambda: child_pid(session.app.pid))
        window = screen_window(pid, "You're offline")
        save("offline", window)
        check_tree(window, ["You're offline", "THIS COMPUTER", "Device", "How to get back online",
                            "Powered by Halvik Group"], "offline")
        focus_window(pid)
        tab_to(Atspi, window, "Try again")
        key("Return")
        wait_for("the toast", lambda: find(
            window, text="Still no internet connection. Turn on Wi-Fi or mobile data and try "
                         "again.") is not None)
        open(os.path.join(work, "quit-offline"), "w").close()
        session.app.wait(30)
        session.app = None
    except Failure as failure:
        raise Failure("%s\nthe app said:\n%s" % (failure, "".join(session.lines[-40:])))
    finally:
        session.close()


def child_pid(pid):
    """The app's own process under `unshare` (which execs it: the same pid)."""
    return pid


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--bundle", required=True)
    parser.add_argument("--dumps")
    args = parser.parse_args()
    for tool in ("Xvfb", "dbus-daemon", "xdotool"):
        if shutil.which(tool) is None:
            print("missing %s (scripts/lib/setup.sh installs it)" % tool, file=sys.stderr)
            return 1
    work = tempfile.mkdtemp(prefix="veranto-a11y.", dir=os.environ.get("TMPDIR"))
    try:
        run(args, work)
    except Failure as failure:
        print(failure, file=sys.stderr)
        return 1
    except Exception:
        import traceback
        traceback.print_exc()
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("native screens: accessible and done by keyboard")
    return 0


if __name__ == "__main__":
    sys.exit(main())
