@echo off
rem event.bat, the board's nightly job on Windows: hider, then colorizer.
rem
rem It runs the hider.exe and colorizer.exe that lie beside it, in the
rem folder the zip was unpacked to (such as C:\BBS\TOOLS), and changes to
rem that folder first: each program reads its configuration (vezi_zu.cfg,
rem zudavaz.cfg) from the current folder. Their screens are kept there in
rem hider.txt and colorizer.txt. Run it by hand, call it from the board's
rem event batch, or let schedule.bat make a Task Scheduler task for it.
rem
rem It ends with a line about the night and the exit code (ERRORLEVEL)
rem     0  both programs are done ("All done with CALLERS.LOG")
rem     1  a run-time error (the program's screen and report shown above)
rem     2  a program did not find a file (its screen shown above)
rem     3  a program is missing or could not be started
rem A missing configuration file, CALLERS.LOG (hider) or LASTON.DAT
rem (colorizer) is no run-time error: the program says "not found" and
rem ends with exit code 0, so find looks in its screen for "All done".
rem
rem colorizer replaces the whole CALLERS.LOG, hider's one too, by a table
rem of the eight last callers: leave out its lines to keep hider's log.
setlocal
cd /d "%~dp0"
if not exist hider.exe goto absent
if not exist colorizer.exe goto absent
set program=hider
hider.exe > hider.txt
set code=%errorlevel%
if not "%code%"=="0" goto stopped
find "All done with CALLERS.LOG" hider.txt > nul
if errorlevel 1 goto missing
set program=colorizer
rem From nul, colorizer ends at once instead of waiting for a key.
colorizer.exe < nul > colorizer.txt
set code=%errorlevel%
if not "%code%"=="0" goto stopped
find "All done with CALLERS.LOG" colorizer.txt > nul
if errorlevel 1 goto missing
echo event.bat: hider and colorizer are done; their screens are in %~dp0
exit /b 0
:absent
echo event.bat: hider.exe and colorizer.exe must lie beside event.bat, in %~dp0
exit /b 3
:missing
type %program%.txt
echo event.bat: %program% did not find a file (above).
exit /b 2
:stopped
rem The programs end with 1 to 255; any other code is Windows' own.
if %code% lss 1 goto unstarted
if %code% gtr 255 goto unstarted
type %program%.txt
echo event.bat: %program% stopped with run-time error %code% (above).
exit /b 1
:unstarted
echo event.bat: %program%.exe could not be started or did not end normally (code %code%).
exit /b 3
