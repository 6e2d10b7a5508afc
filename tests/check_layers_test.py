#!/usr/bin/python3
"""scripts/check_layers.py against copies of src/ with planted breaches:
each plant must make it fail and name the breach; the copy as it is
passes.

  check_layers_test.py ROOT
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
CHECK = os.path.join(ROOT, "scripts", "check_layers.py")


class PlantedBreaches(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="kestrin-layers-")
        shutil.copytree(os.path.join(ROOT, "src"), os.path.join(self.root, "src"))

    def tearDown(self):
        shutil.rmtree(self.root)

    def edit(self, rel, old, new):
        path = os.path.join(self.root, "src", rel)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        self.assertIn(old, text, rel)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text.replace(old, new, 1))

    def write(self, rel, text):
        with open(os.path.join(self.root, "src", rel), "w", encoding="utf-8") as f:
            f.write(text)

    def check(self):
        run = subprocess.run([sys.executable, CHECK, "--root", self.root], capture_output=True, text=True, timeout=60)
        return run.returncode, run.stdout

    def assertBreach(self, *wanted):
        code, out = self.check()
        self.assertEqual(code, 1, out)
        for line in wanted:
            self.assertIn(line, out)

    def test_the_tree_as_it_is_holds(self):
        code, out = self.check()
        self.assertEqual(code, 0, out)

    def test_a_lower_header_declaring_a_function_of_a_higher_floor(self):
        self.edit("settings/always_trade_list.h", "#endif", "void ListTradeNames();\n\n#endif")
        self.assertBreach("src/settings/always_trade_list.h:",
                          "declares ListTradeNames, defined in settings/trade_list_operations above it")

    def test_a_call_upward_through_a_lower_header(self):
        self.edit("settings/always_trade_list.h", "#endif", "void ListTradeNames();\n\n#endif")
        self.edit("settings/settings_session.cpp", "void EndSettingsChange()\n{\n",
                  "void EndSettingsChange()\n{\n    ListTradeNames();\n")
        self.assertBreach("src/settings/settings_session.cpp:",
                          "calls ListTradeNames, defined in settings/trade_list_operations above it")

    def test_a_call_upward_through_a_declaration_of_its_own(self):
        self.edit("settings/load_settings.cpp", "void TellSettingsGone()\n{\n",
                  "void AddTradeName(const char* text);\n\nvoid TellSettingsGone()\n{\n    AddTradeName(\"x\");\n")
        self.assertBreach("calls AddTradeName, defined in settings/trade_list_operations above it")

    def test_a_call_from_a_lower_folder(self):
        self.edit("text/text.cpp", "void LowerAscii(char* text)\n{\n",
                  "void ShowStatus(bool showHelp);\n\nvoid LowerAscii(char* text)\n{\n    ShowStatus(false);\n")
        self.assertBreach("src/text/text.cpp:", "calls ShowStatus, defined in command/status_display above it")

    def test_an_include_of_a_higher_floor(self):
        self.edit("settings/settings_file.h", "#endif", '#include "settings/load_settings.h"\n\n#endif')
        self.assertBreach("includes settings/load_settings.h (floor 6 of settings/ is above floor 3)")

    def test_a_settings_file_on_no_floor(self):
        self.write("settings/name_rules.cpp", "int NameRules() { return 0; }\n")
        self.assertBreach("settings/name_rules.cpp: on no floor of settings/")

    def test_a_static_function_of_the_same_name_is_no_upward_call(self):
        self.edit("settings/always_trade_list.cpp", "void ClearTradeList()",
                  "static void ListTradeNames() {}\n\nvoid ClearTradeList()")
        self.edit("settings/always_trade_list.cpp", "void ClearTradeList()\n{\n",
                  "void ClearTradeList()\n{\n    ListTradeNames();\n")
        code, out = self.check()
        self.assertEqual(code, 0, out)


if __name__ == "__main__":
    unittest.main()
