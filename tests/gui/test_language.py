#!/usr/bin/python3
"""The window in the user's language: under German and French its labels, a question box (with
the toolkit's own Yes and No) and a warning are translated, and the timer hears the same bytes
as under English. A language without a catalog shows the English window without a word."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import guikit  # noqa: E402

LOCALES = os.environ.get("ZELVORA_TEST_LOCALES", "")

# What each language calls the controls and boxes the test uses, and what the toolkit's own No
# button says in it.
LANGUAGES = {
    "C.UTF-8": dict(connect="Connect", disconnect="Disconnect", lanes="Set Active Lanes",
                    finish="Change Finish Line Mode", no="No", ok="OK",
                    question="Finish line is currently set to detect a finish",
                    warning="Timer not responding on NOPE"),
    "de_DE.UTF-8": dict(connect="Verbinden", disconnect="Trennen", lanes="Aktive Bahnen setzen",
                        finish="Ziellinien-Modus ändern", no="Nein", ok="OK",
                        question="Die Ziellinie erkennt ein Ziel derzeit",
                        warning="Zeitmesser antwortet nicht an NOPE"),
    "fr_FR.UTF-8": dict(connect="Connecter", disconnect="Déconnecter",
                        lanes="Régler les couloirs", finish="Changer le mode d'arrivée", no="Non",
                        ok="Ok",
                        question="La ligne d'arrivée détecte actuellement une arrivée",
                        warning="Le chronomètre ne répond pas sur NOPE"),
}


class Language(guikit.WindowTestCase):
    def setUp(self):
        for locale in ("de_DE.UTF-8", "fr_FR.UTF-8"):
            # Made by the build (tests/CMakeLists.txt) from the package locales.
            self.assertTrue(os.path.isdir(os.path.join(LOCALES, locale)),
                            f"no {locale} locale in {LOCALES!r}: is localedef there?")
        super().setUp()

    def start_in(self, locale, language="", shown=None):
        env = {"LC_ALL": locale, "LANGUAGE": language, "LOCPATH": LOCALES}
        program = guikit.Program(self.display, self.config, env=env)
        self.addCleanup(program.close)
        program.wait_mapped()
        a11y = guikit.Accessibility(program)
        a11y.wait_find("push button", shown or LANGUAGES[locale]["connect"])
        return program, a11y

    def box_labels(self, a11y):
        box = a11y.wait_find("alert")
        return box, [n.name for n in a11y.find_all(
            lambda n: n is not None and n.getRoleName() == "label", box)]

    def press_in_box(self, program, a11y, box, button):
        buttons = [n.name for n in a11y.find_all(
            lambda n: n is not None and n.getRoleName() == "push button", box)]
        self.assertIn(button, buttons)
        program.click_at(*a11y.centre(a11y.find("push button", button, box)))
        guikit.wait_for("the box to close", lambda: a11y.find("alert") is None, timeout=5)

    def walk_through(self, locale):
        """A connect, a question answered No, a warning, and the close; returns the lines the
        timer heard."""
        words = LANGUAGES[locale]
        simulator = guikit.Simulator(self.config)
        self.addCleanup(simulator.close)
        program, a11y = self.start_in(locale)
        self.assertIsNotNone(a11y.find("push button", words["lanes"]))

        program.keys("ctrl+a")
        program.type_text("COM9")
        program.click_at(*a11y.centre(a11y.find("push button", words["connect"])))
        disconnect = a11y.find("push button", words["disconnect"])
        guikit.wait_for("the connection", lambda: a11y.enabled(disconnect))

        program.click_at(*a11y.centre(a11y.find("push button", words["finish"])))
        box, labels = self.box_labels(a11y)
        self.assertTrue(any(label.startswith(words["question"]) for label in labels), labels)
        self.press_in_box(program, a11y, box, words["no"])

        # Let go, then a port with nothing behind it: the warning.
        program.click_at(*a11y.centre(disconnect))
        connect = a11y.find("push button", words["connect"])
        guikit.wait_for("the release", lambda: a11y.enabled(connect))
        program.keys("alt+p", "ctrl+a")
        program.type_text("NOPE")
        program.click_at(*a11y.centre(connect))
        box, labels = self.box_labels(a11y)
        self.assertTrue(any(label.startswith(words["warning"]) for label in labels), labels)
        buttons = a11y.find_all(lambda n: n is not None and n.getRoleName() == "push button", box)
        self.assertEqual([b.name for b in buttons], [words["ok"]])
        program.click_at(*a11y.centre(buttons[0]))
        guikit.wait_for("the box to close", lambda: a11y.find("alert") is None, timeout=5)

        program.xdotool("windowfocus", "--sync", program.find_window("Zelvora"))
        program.keys("Escape")
        self.assertEqual(program.wait_exit(), 0)
        self.assertEqual(guikit.toolkit_warnings(program.stderr()), [])
        heard = simulator.sent_ending(lambda line: line == "X")
        simulator.close()  # its COM9 is published anew for the next language
        return heard

    def test_german_and_french_windows_say_the_same_to_the_timer_as_the_english(self):
        english = self.walk_through("C.UTF-8")
        self.assertEqual(english[-1], "X")
        for locale in ("de_DE.UTF-8", "fr_FR.UTF-8"):
            with self.subTest(locale=locale):
                self.assertEqual(self.walk_through(locale), english)

    def test_a_language_without_a_catalog_or_a_broken_one_shows_english(self):
        # Italian has no catalog; xx_YY is no locale at all.
        for locale, language in (("fr_FR.UTF-8", "it"), ("xx_YY.UTF-8", "")):
            with self.subTest(locale=locale, language=language):
                program, a11y = self.start_in(locale, language, shown="Connect")
                self.assertIsNotNone(a11y.find("push button", "Set Active Lanes"))
                program.keys("Escape")
                self.assertEqual(program.wait_exit(), 0)
                self.assertEqual(program.stderr(), "")


if __name__ == "__main__":
    guikit.run_on_private_bus()
    unittest.main()
