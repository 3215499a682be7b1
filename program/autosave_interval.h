#pragma once

// How often a song with unsaved changes is written for recovery, in seconds; 0 = never.
// Read from and kept in the device names file; set in "Overall Settings".
int& autosaveSeconds();
