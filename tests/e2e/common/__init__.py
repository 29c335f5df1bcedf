"""What both end-to-end harnesses stand on: the stand-in host process with a
private copy of the plug-in (standin), the plug-in's INI files (ini), the
local INN server (inn) and the line connections the tests open themselves
(wire).

tests/e2e/harness.py (POP3 gateway) imports it from its own folder;
tests/e2e_post/posting_harness.py (posting) puts tests/e2e on sys.path first.
"""

TIMEOUT = 30.0  # seconds for any single wait of the tests
