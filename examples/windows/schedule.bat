@echo off
rem Makes a Task Scheduler task "BBS board tools" that runs event.bat every
rem night at 04:00, as the user who runs this file (the task then runs while
rem that user is logged on, as the board does). Add /RU and /RP with a user
rem and password to run it whether anybody is logged on or not.
rem Remove it again with:  schtasks /Delete /TN "BBS board tools" /F
schtasks /Create /TN "BBS board tools" /TR "C:\BBS\TOOLS\event.bat" /SC DAILY /ST 04:00 /F
