"""Zuvo's windows as a screen reader finds them on the live accessibility bus, driven by
real keys: `screen_reader_walk.py <zuvo> Preferences|FilesTable`, one class to a run of
dbus-run-session."""
import os
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import Atspi, Desktop, actions, descendants, has, label_of, labelled_by, showing, wait_until  # noqa: E402

PROGRAM = sys.argv[1] if len(sys.argv) > 1 else ""


def role(node):
    return node.get_role()


class Preferences(unittest.TestCase):
    """The first-run preferences: pane switch as page tabs, every control named by its label."""

    # One desktop for the class: the accessibility bus leaves with the first display.
    @classmethod
    def setUpClass(cls):
        cls.desktop = Desktop(PROGRAM, settings={"FirstRunWithDevices": "true"})
        cls.addClassCleanup(cls.desktop.close)
        cls.window = cls.desktop.window("Preferences", 15)

    def tabs(self):
        lists = [n for n in descendants(self.window) if role(n) == Atspi.Role.PAGE_TAB_LIST]
        self.assertEqual(len(lists), 1)
        return [lists[0].get_child_at_index(i) for i in range(lists[0].get_child_count())]

    def test_every_pane_is_a_page_tab_and_every_control_has_its_labels_name(self):
        tabs = self.tabs()
        self.assertEqual(len(tabs), 10)
        for tab in tabs:
            self.assertEqual(role(tab), Atspi.Role.PAGE_TAB)
            name = tab.get_name()
            tab.do_action(actions(tab).index("Press"))
            wait_until(lambda: has(tab, Atspi.StateType.SELECTED), 5, "%s selected" % name)
            self.assertEqual([t.get_name() for t in tabs if has(t, Atspi.StateType.SELECTED)], [name])
            unnamed, misnamed = [], []
            for node in descendants(self.window, shown_only=True):
                if not (showing(node) and has(node, Atspi.StateType.FOCUSABLE)):
                    continue
                if role(node) in (Atspi.Role.LIST_ITEM, Atspi.Role.TABLE_CELL):
                    continue  # the rows of lists and tables, named by their text
                if not label_of(node).strip():
                    unnamed.append(node.get_role_name())
                labels = labelled_by(node)
                # A box in a group is labelled by the group's title too: it keeps its own name.
                named_by_label = role(node) not in (Atspi.Role.CHECK_BOX, Atspi.Role.RADIO_BUTTON,
                                                    Atspi.Role.PUSH_BUTTON, Atspi.Role.TOGGLE_BUTTON)
                if labels and named_by_label and node.get_name() != labels[0]:
                    misnamed.append("%s %r, not %r" % (node.get_role_name(), node.get_name(), labels[0]))
            self.assertEqual(unnamed, [], "pane " + name)
            self.assertEqual(misnamed, [], "pane " + name)

    def test_a_combo_box_is_named_by_its_label(self):
        conversion = [t for t in self.tabs() if t.get_name() == "Conversion"][0]
        conversion.do_action(actions(conversion).index("Press"))
        combos = wait_until(lambda: [n for n in descendants(self.window, shown_only=True)
                                     if role(n) == Atspi.Role.COMBO_BOX and showing(n)], 5, "the combo boxes")
        names = [c.get_name() for c in combos]
        self.assertIn("HD bitrate (Mb/s)", names)
        self.assertIn("Frame rate type", names)


class FilesTable(unittest.TestCase):
    """A file in the table: its convert box is a check box that Space toggles."""

    def setUp(self):  # one test: the accessibility bus leaves with the first display
        folder = tempfile.mkdtemp(prefix="zuvo-clip-")
        clip = os.path.join(folder, "The Show S02E05.avi")
        subprocess.run(["ffmpeg", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=25",
                        "-t", "1", "-c:v", "mpeg4", clip], check=True)
        self.desktop = Desktop(PROGRAM, settings={"FirstRunWithDevices": "false"}, arguments=[clip])
        self.addCleanup(self.desktop.close)
        self.window = self.desktop.window("Zuvo", 15)

    def test_space_toggles_the_convert_box_of_the_focused_row(self):
        def table():
            for n in descendants(self.window):
                if role(n) == Atspi.Role.TABLE and n.get_name() == "Files" and n.get_child_count() > 0:
                    return n
            return None

        def box():
            t = table()
            cell = t.get_child_at_index(0) if t else None
            return cell if cell is not None and cell.get_name() == "Convert" else None

        # Probed and looked up (nobody answers): the row is final.
        wait_until(lambda: any("Season 2 Episode 5" in (n.get_name() or "")
                               for n in descendants(table() or self.window)), 15, "the looked-up row")
        convert = box()
        self.assertIsNotNone(convert)
        self.assertEqual(role(convert), Atspi.Role.CHECK_BOX)
        self.assertIn("Toggle", actions(convert))
        self.assertEqual(table().get_column_description(0), "Convert")
        before = has(convert, Atspi.StateType.CHECKED)
        files = table()
        files.do_action(actions(files).index("SetFocus"))
        wait_until(lambda: has(table(), Atspi.StateType.FOCUSED), 5, "the table focused")
        self.desktop.key("Down")
        wait_until(lambda: has(box(), Atspi.StateType.SELECTED), 5, "the row selected")
        self.desktop.key("space")
        wait_until(lambda: has(box(), Atspi.StateType.CHECKED) != before, 5, "the box toggled by Space")
        self.desktop.key("space")
        wait_until(lambda: has(box(), Atspi.StateType.CHECKED) == before, 5, "the box toggled back")


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
