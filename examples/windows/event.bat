@echo off
rem The board's nightly job on Windows: hider, then colorizer, with their
rem screens kept in hider.txt and colorizer.txt. C:\BBS\TOOLS holds
rem hider.exe, colorizer.exe, vezi_zu.cfg and zudavaz.cfg (each program
rem reads its configuration from the current directory). schedule.bat
rem makes a Task Scheduler task that runs this file every night.
rem
rem colorizer replaces the whole CALLERS.LOG, hider's one too, by a table
rem of the eight last callers: leave out its lines to keep hider's log.
rem
rem ERRORLEVEL 1 or more is a run-time error (its number is the ERRORLEVEL).
rem A missing configuration file, CALLERS.LOG (hider) or LASTON.DAT
rem (colorizer) is no error: the program says "not found" and ends with
rem ERRORLEVEL 0, so find looks for that message in the output.
cd /d C:\BBS\TOOLS
hider.exe > hider.txt
if errorlevel 1 goto failed
find "not found" hider.txt > nul
if not errorlevel 1 goto missing
rem < nul: colorizer waits for a key at the end; from nul it ends at once.
colorizer.exe < nul > colorizer.txt
if errorlevel 1 goto failed
find "not found" colorizer.txt > nul
if not errorlevel 1 goto missing
exit /b 0
:missing
echo The board tools did not find a file: see hider.txt, colorizer.txt in C:\BBS\TOOLS
exit /b 2
:failed
echo The board tools stopped with a run-time error: see hider.txt, colorizer.txt in C:\BBS\TOOLS
exit /b 1
