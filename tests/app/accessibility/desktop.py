"""A private desktop for reading Zuvo as a screen reader does: an X server, a window
manager, the accessibility bus of the D-Bus session this runs in, and the program itself
with a home of its own and every online service on a loopback port nobody listens on.
Run inside `dbus-run-session`."""
import os
import shutil
import signal
import socket
import subprocess
import tempfile
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

SERVICES = ["ZUVO_NEWS_URL", "ZUVO_TVDB_URL", "ZUVO_TVDB_BANNERS_URL", "ZUVO_TMDB_URL",
            "ZUVO_TAGCHIMP_URL", "ZUVO_TVRAGE_URL", "ZUVO_HOMEPAGE_URL", "ZUVO_SOCIAL_URL",
            "ZUVO_TVMAZE_URL", "ZUVO_ITUNES_URL", "ZUVO_TMDB3_URL", "ZUVO_TMDB_IMAGES_URL",
            "ZUVO_TVDB4_URL"]


def port_nobody_listens_on():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_until(condition, seconds=10.0, what="a condition"):
    """Polls `condition` until it gives something true; fails after `seconds`."""
    end = time.monotonic() + seconds
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError("waited %.0f s for %s" % (seconds, what))
        time.sleep(0.05)


class Desktop:
    def __init__(self, program, width=1280, height=800, settings=None, arguments=()):
        self.home = tempfile.mkdtemp(prefix="zuvo-at-")
        self.processes = []
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", "1", "-screen", "0", "%dx%dx24" % (width, height), "-nolisten", "tcp"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.display = ":" + self.xvfb.stdout.readline().decode().strip()
        self.xvfb.stdout.close()
        self.processes.append(self.xvfb)
        env = dict(os.environ, DISPLAY=self.display)
        self.env = env
        self.processes.append(subprocess.Popen(["openbox"], env=env, stdout=subprocess.DEVNULL,
                                               stderr=subprocess.DEVNULL))
        config = os.path.join(self.home, ".config", "Zuvo")
        os.makedirs(config)
        with open(os.path.join(config, "Zuvo.conf"), "w") as conf:
            conf.write("[General]\nEnableLogging=true\n")
            for key, value in (settings or {}).items():
                conf.write("%s=%s\n" % (key, value))
        run = dict(env, HOME=self.home, XDG_CONFIG_HOME=config[: -len("/Zuvo")],
                   XDG_DATA_HOME=os.path.join(self.home, ".local", "share"),
                   XDG_CACHE_HOME=os.path.join(self.home, ".cache"),
                   QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", LANGUAGE="en_GB")
        run.pop("ZUVO_BUILD_DIR", None)
        nobody = "http://127.0.0.1:%d" % port_nobody_listens_on()
        for service in SERVICES:
            run[service] = nobody
        self.program = subprocess.Popen([program, *arguments], env=run, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        self.processes.append(self.program)
        self.app = wait_until(self._application, 15, "zuvo on the accessibility bus")
        # States are read afresh each time, not from what events have told the cache.
        self.app.set_cache_mask(Atspi.Cache.NONE)

    def _application(self):
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_process_id() == self.program.pid:
                return app
        return None

    def window(self, title, seconds=10):
        def find():
            for i in range(self.app.get_child_count()):
                w = self.app.get_child_at_index(i)
                if w is not None and w.get_name() == title and w.get_state_set().contains(Atspi.StateType.SHOWING):
                    return w
            return None
        return wait_until(find, seconds, "the window %r" % title)

    def key(self, *keys):
        subprocess.run(["xdotool", "key", "--clearmodifiers", *keys], env=self.env, check=True)

    def close(self):
        for p in reversed(self.processes):
            if p.poll() is None:
                p.send_signal(signal.SIGTERM)
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()
        shutil.rmtree(self.home, ignore_errors=True)


def descendants(node, depth=0, limit=40, shown_only=False):
    """Every object under `node`, depth first, as the screen reader walks them; with
    `shown_only`, none under a hidden object or inside a combo box's closed list."""
    if node is None or depth > limit:
        return
    yield node
    if shown_only and (not showing(node) or node.get_role() == Atspi.Role.COMBO_BOX):
        return
    for i in range(node.get_child_count()):
        yield from descendants(node.get_child_at_index(i), depth + 1, limit, shown_only)


def showing(node):
    return node.get_state_set().contains(Atspi.StateType.SHOWING)


def has(node, state):
    return node.get_state_set().contains(state)


def label_of(node):
    """The name a screen reader speaks: the object's own, else the labels it is labelled by."""
    name = node.get_name() or ""
    if name.strip():
        return name
    for relation in node.get_relation_set():
        if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY:
            return " ".join(relation.get_target(i).get_name() for i in range(relation.get_n_targets()))
    return ""


def labelled_by(node):
    for relation in node.get_relation_set():
        if relation.get_relation_type() == Atspi.RelationType.LABELLED_BY:
            return [relation.get_target(i).get_name() for i in range(relation.get_n_targets())]
    return []


def actions(node):
    return [node.get_action_name(i) for i in range(node.get_n_actions())] if node.get_action_iface() else []
