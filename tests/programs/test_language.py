#!/usr/bin/env python3
"""zelvora-cli and zelvora-sim in the user's language: messages and `show` in German, while
what scripts read (`show --json`, exit statuses, setting words) is the same in every language;
a language without a catalog, or a locale the system does not have, gives English without a
word about it."""
import os
import shutil
import subprocess
import tempfile
import unittest

CLI = os.environ["ZELVORA_CLI_BIN"]
SIM = os.environ["ZELVORA_SIM_BIN"]
LOCALES = os.environ.get("ZELVORA_TEST_LOCALES", "")
GERMAN = {"LC_ALL": "de_DE.UTF-8"}
FRENCH = {"LC_ALL": "fr_FR.UTF-8"}
ENGLISH = {"LC_ALL": "C.UTF-8"}


class Language(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        for locale in ("de_DE.UTF-8", "fr_FR.UTF-8"):
            assert os.path.isdir(os.path.join(LOCALES, locale)), \
                f"no {locale} locale in {LOCALES!r}: is localedef there?"
        cls.home = tempfile.mkdtemp(prefix="zelvora-language-")
        cls.sim = subprocess.Popen([SIM, "--port", "COM9", "--fast"], env=cls.env(ENGLISH),
                                   stdout=subprocess.PIPE, text=True)
        ready = cls.sim.stdout.readline()
        assert ready.startswith("COM9 "), ready

    @classmethod
    def tearDownClass(cls):
        cls.sim.terminate()
        cls.sim.wait(timeout=10)
        shutil.rmtree(cls.home, ignore_errors=True)

    @classmethod
    def env(cls, language):
        env = {k: v for k, v in os.environ.items()
               if not k.startswith("LC_") and k not in ("LANG", "LANGUAGE")}
        env.update(XDG_CONFIG_HOME=cls.home, LOCPATH=LOCALES, **language)
        return env

    def run_program(self, program, *args, language=ENGLISH):
        return subprocess.run([program, *args], env=self.env(language), capture_output=True,
                              text=True, timeout=60)

    def test_show_speaks_german_and_fits_80_columns(self):
        result = self.run_program(CLI, "--port", "COM9", "show", language=GERMAN)
        self.assertEqual(result.returncode, 0, result.stderr)
        lines = result.stdout.splitlines()
        labels = [line.split(":")[0] for line in lines if line[:1] != " "]
        self.assertEqual(labels, ["Port", "Version", "Einstellmodus", "Rennzeitlimit", "Ziellinie",
                                  "Startklappe", "Segmente", "Ziffern", "Aktive Bahnen"])
        self.assertIn("Einstellmodus:  bestätigt", lines)
        self.assertIn("Rennzeitlimit:  30 Sekunden", lines)
        finish = next(line for line in lines if line.startswith("Ziellinie:"))
        self.assertRegex(finish, r"^Ziellinie: +Ziel bei Pin (high|low) ")
        self.assertTrue(all(len(line) <= 80 for line in lines), lines)

    def test_what_scripts_read_is_the_same_in_every_language(self):
        json = {name: self.run_program(CLI, "--port", "COM9", "--json", "show", language=language)
                for name, language in (("en", ENGLISH), ("de", GERMAN), ("fr", FRENCH))}
        for name, result in json.items():
            with self.subTest(language=name):
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout, json["en"].stdout)
        # The setting words and their values are the command line's in every language.
        for language in (GERMAN, FRENCH, ENGLISH):
            with self.subTest(language=language):
                result = self.run_program(CLI, "--port", "COM9", "set", "finish", "high",
                                          language=language)
                self.assertEqual(result.returncode, 0, result.stderr)

    def test_an_error_in_german_has_the_english_status(self):
        cases = [
            ((CLI, "--port", "NOPE", "show"), 3,
             "zelvora-cli: Zeitmesser antwortet nicht an NOPE\n"
             "zelvora-cli: COM-Namen und /dev-Pfade werden angenommen; 'NOPE' ist keins von "
             "beiden.\n"),
            ((CLI, "bogus"), 2,
             "zelvora-cli: unbekannter Befehl 'bogus'\n'zelvora-cli --help' gibt weitere Hinweise.\n"),
            ((SIM, "--bogus"), 2,
             "zelvora-sim: unbekannte Option '--bogus'\n'zelvora-sim --help' gibt weitere "
             "Hinweise.\n"),
        ]
        for args, status, german in cases:
            with self.subTest(args=args):
                english = self.run_program(*args)
                result = self.run_program(*args, language=GERMAN)
                self.assertEqual(result.stderr, german)
                self.assertEqual((result.returncode, english.returncode), (status, status))
                self.assertNotEqual(english.stderr, german)

    def test_no_catalog_or_no_such_locale_is_english_without_a_word(self):
        english = self.run_program(CLI, "--port", "NOPE", "show")
        self.assertTrue(english.stderr.startswith("zelvora-cli: Timer not responding on NOPE\n"))
        for language in ({"LC_ALL": "fr_FR.UTF-8", "LANGUAGE": "it"},  # no Italian catalog
                         {"LC_ALL": "xx_YY.UTF-8"}, {"LANG": "de_DE.nosuch"}):
            with self.subTest(language=language):
                result = self.run_program(CLI, "--port", "NOPE", "show", language=language)
                self.assertEqual((result.returncode, result.stderr),
                                 (english.returncode, english.stderr))


if __name__ == "__main__":
    unittest.main()
