@ECHO OFF
REM EVENT.BAT, the board's nightly event: HIDER, then COLORIZ.
REM
REM Unpack the archive into C:\BBS\TOOLS, set VEZI_ZU.CFG and ZUDAVAZ.CFG
REM there to your board (as shipped they name C:\BBS), and add this line
REM to the board's nightly event batch, where no caller is online:
REM     CALL C:\BBS\TOOLS\EVENT.BAT
REM Each program reads its configuration from the current directory, so
REM the batch changes to C:\BBS\TOOLS first; it changes back to C:\BBS at
REM the end. Each night's screens are kept in HIDER.TXT and COLORIZ.TXT.
REM
REM The batch ends with a line on the screen about the night, and leaves
REM ERRORLEVEL
REM     0   both programs are done ("All done with CALLERS.LOG")
REM     1   a program did not find a file (its screen is shown above)
REM   2-255 a run-time error, its number (its screen and report above)
REM A missing configuration file, CALLERS.LOG (HIDER) or LASTON.DAT
REM (COLORIZ) is no run-time error: the program says "not found" and ends
REM with ERRORLEVEL 0, so FIND looks in its screen for "All done". This
REM needs a FIND that sets ERRORLEVEL 1 when it finds nothing, as those of
REM MS-DOS 6 and FreeDOS do. DOSBox has no FIND: there both programs run
REM unchecked (ERRORLEVEL 0 unless a run-time error), HIDER's screen is
REM shown and the last lines ask you to read it; without VEZI_ZU.CFG,
REM COLORIZ is not run, as it would then show the people HIDER hides.
REM
REM COLORIZ after HIDER replaces the whole CALLERS.LOG by a table of the
REM eight last callers: leave out its lines to keep HIDER's log.
C:
CD \BBS\TOOLS
HIDER > HIDER.TXT
IF ERRORLEVEL 1 GOTO HFAILED
REM ERRORLEVEL is 0 here. A FIND that finds nothing in NUL sets it to 1;
REM where FIND is missing or sets no ERRORLEVEL, it stays 0.
FIND "All done" NUL > NUL
IF NOT ERRORLEVEL 1 GOTO NOFIND
FIND "All done with CALLERS.LOG" HIDER.TXT > NUL
IF ERRORLEVEL 1 GOTO HMISSING
REM From NUL, COLORIZ ends at once instead of waiting for a key.
COLORIZ < NUL > COLORIZ.TXT
IF ERRORLEVEL 1 GOTO CFAILED
FIND "All done with CALLERS.LOG" COLORIZ.TXT > NUL
IF ERRORLEVEL 1 GOTO CMISSING
ECHO EVENT.BAT: HIDER and COLORIZ are done; their screens are in C:\BBS\TOOLS.
GOTO DONE
:NOFIND
IF NOT EXIST VEZI_ZU.CFG GOTO HMISSING
COLORIZ < NUL > COLORIZ.TXT
IF ERRORLEVEL 1 GOTO CFAILED
TYPE HIDER.TXT
ECHO EVENT.BAT: HIDER (its last lines above) and COLORIZ ran. With no FIND
ECHO here, look for "not found" above and in C:\BBS\TOOLS\COLORIZ.TXT.
GOTO DONE
:HMISSING
TYPE HIDER.TXT
ECHO EVENT.BAT: HIDER did not find a file (above); COLORIZ was not run.
GOTO DONE
:CMISSING
TYPE COLORIZ.TXT
ECHO EVENT.BAT: COLORIZ did not find a file (above).
GOTO DONE
:HFAILED
TYPE HIDER.TXT
ECHO EVENT.BAT: HIDER stopped with a run-time error (above); no COLORIZ run.
GOTO DONE
:CFAILED
TYPE COLORIZ.TXT
ECHO EVENT.BAT: COLORIZ stopped with a run-time error (above).
:DONE
CD \BBS
