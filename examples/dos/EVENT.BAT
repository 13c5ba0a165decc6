@ECHO OFF
REM The board's nightly event: hider, then colorizer. Call it from the
REM board's event batch with CALL C:\BBS\TOOLS\EVENT.BAT, or copy these
REM lines into it. C:\BBS\TOOLS holds HIDER.COM, COLORIZ.COM, VEZI_ZU.CFG
REM and ZUDAVAZ.CFG (each program reads its configuration from the current
REM directory). Each night's screens are kept in HIDER.TXT and COLORIZ.TXT.
REM
REM colorizer replaces the whole CALLERS.LOG, hider's one too, by a table
REM of the eight last callers: leave out its lines to keep hider's log.
REM
REM ERRORLEVEL 1 or more is a run-time error (its number is the ERRORLEVEL).
REM A missing configuration file, CALLERS.LOG (hider) or LASTON.DAT
REM (colorizer) is no error: the program says "not found" and ends with
REM ERRORLEVEL 0. FIND looks for that message in the output; FIND sets
REM ERRORLEVEL 0 when it finds the text.
C:
CD \BBS\TOOLS
HIDER > HIDER.TXT
IF ERRORLEVEL 1 GOTO FAILED
FIND "not found" HIDER.TXT > NUL
IF NOT ERRORLEVEL 1 GOTO MISSING
REM < NUL: colorizer waits for a key at the end; from NUL it ends at once.
COLORIZ < NUL > COLORIZ.TXT
IF ERRORLEVEL 1 GOTO FAILED
FIND "not found" COLORIZ.TXT > NUL
IF NOT ERRORLEVEL 1 GOTO MISSING
GOTO DONE
:MISSING
ECHO The board tools did not find a file: see HIDER.TXT, COLORIZ.TXT in C:\BBS\TOOLS
GOTO DONE
:FAILED
ECHO The board tools stopped with a run-time error: see HIDER.TXT, COLORIZ.TXT in C:\BBS\TOOLS
:DONE
CD \BBS
