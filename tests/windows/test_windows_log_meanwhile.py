"""The log written meanwhile (test_log_written_meanwhile), for the Windows
build under Wine: a log put in the old one's place while hider rewrites it,
one that keeps being replaced, and hider and colorizer started together.
The board appending per line is not among them: on Windows a board that has
the log open keeps it from being replaced (test_windows_sharing), and under
Wine the appender's opens are the host's, not Windows' own."""
from test_log_written_meanwhile import BothProgramsAtOnceTest, ReplacedLogTest  # noqa: F401

if __name__ == "__main__":
    import unittest
    unittest.main()
