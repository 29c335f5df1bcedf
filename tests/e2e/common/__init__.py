"""What both end-to-end harnesses stand on: the stand-in host process with a
private copy of the plug-in (standin), the plug-in's INI files (ini), the
local INN server (inn) and the line connections the tests open themselves
(wire).

tests/e2e/harness.py (POP3 gateway) imports it from its own folder;
tests/e2e_post/posting_harness.py (posting) puts tests/e2e on sys.path first.
"""

TIMEOUT = 30.0  # seconds for any single wait of the tests

# SIGUSR1 prints every thread's stack and lets the tests go on: a run that is
# about to be ended for taking too long (`timeout -s USR1 -k ...`) shows where
# it waits.
import faulthandler as _faulthandler
import signal as _signal

if hasattr(_signal, "SIGUSR1"):
    _faulthandler.register(_signal.SIGUSR1, all_threads=True)
