@echo off
rem schedule.bat makes a Task Scheduler task "BBS board tools" that runs
rem the event.bat beside it every night at 04:00, as the user who runs this
rem file (the task then runs while that user is logged on, as the board
rem does). Add /RU and /RP with a user and password to run it whether
rem anybody is logged on or not. Keep both batches beside the programs,
rem in the folder the zip was unpacked to (such as C:\BBS\TOOLS).
rem Remove the task again with:  schtasks /Delete /TN "BBS board tools" /F
if exist "%~dp0event.bat" goto make
echo schedule.bat: event.bat must lie beside schedule.bat, in %~dp0
exit /b 3
:make
schtasks /Create /TN "BBS board tools" /TR "\"%~dp0event.bat\"" /SC DAILY /ST 04:00 /F
