#pragma once

// The song `record` loads and saves, with the program values it carries, in the library's
// state. Apart from the transport's code: the file layer has a message type of its own.

// Loads IN; false after printing the message.
bool loadRecordSong(const char* path);
// The fixed tempo in hundredths of beats per minute, as loaded or as set.
int recordSongTempo();
void setRecordSongTempo(int tempoHundredths);
// The song's quantize strength in percent and its swing factor.
int recordSongQuantizeStrength();
int recordSongSwing();
// Whether OUT can be written, tried before recording; false after printing why not.
bool recordSongWritable(const char* path);
// Saves OUT; false after printing the message. When OUT cannot be written the take goes to
// a file of its own in the current folder, and the message says where.
bool saveRecordSong(const char* path);
