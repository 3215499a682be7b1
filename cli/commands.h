#pragma once

// Each command takes the arguments after its name and returns the exit status: 0 done,
// 1 failed (the message has been printed), 2 wrong arguments.
int convertCommand(int argc, char** argv);
int dumpCommand(int argc, char** argv);
int renderCommand(int argc, char** argv);
int playCommand(int argc, char** argv);
int recordCommand(int argc, char** argv);
int applyCommand(int argc, char** argv);
