#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The program's one file buffer: every file format is read and written through it, one
// open file at a time, in blocks of 8192 bytes. Writing goes to a temporary file beside the
// target, which replaces the target only when everything has been written (closeFile), so a
// failed save leaves the old file as it was.

constexpr size_t kFileBufferSize = 8192;

struct FileBuffer {
    uint8_t data[kFileBufferSize];
    uint16_t index;       // next byte to take or fill
    uint32_t totalBytes;  // advanced by every byte put; the MIDI export resets it
    uint32_t chunkBytes;  // advanced by every byte put; the MIDI export resets it per chunk
    int handle = -1;
    bool writing = false;
    bool failed = false;     // a read came short or a write failed
    int error = 0;           // errno of the first failure
    uint32_t validBytes = 0;  // reading: bytes the last refill brought
    uint64_t fileSize = 0;   // reading: size of the file when opened
    uint64_t consumed = 0;   // reading: bytes taken so far
    std::string path;        // the file named by the caller
    std::string tempPath;    // writing: the temporary file
    bool printing = false;   // the bytes put go into print, not into a file
    uint64_t print = 0;
};

FileBuffer& fileBuffer();

// Reading. openFile returns false when the file cannot be opened (nothing is reported).
bool openFile(const char* path);
// Takes count bytes. A read that reaches the end of the file takes what is there, fills the
// rest of address with 0, marks the buffer failed and returns false.
bool getBytes(void* address, uint32_t count);
bool skipBytes(uint32_t count);
// Bytes of the file not yet taken, so that a reader can check a count before trusting it.
uint64_t fileBytesLeft();

// Writing. createFile returns false when the file cannot be created.
bool createFile(const char* path);
void putBytes(const void* address, uint32_t count);
// Writes what the buffer holds; the file stays open for writeAt and closeFile.
bool flushFile();
// Overwrites bytes already flushed (the MIDI export patches chunk lengths this way).
bool writeAt(uint64_t offset, const void* address, uint32_t count);

// Printing: the bytes put are folded into a 64-bit print instead of being written, so a
// writer tells whether its output changed without touching the disk. beginPrint returns
// false while a file is open.
bool beginPrint();
uint64_t endPrint();

// Reading: closes the file; returns false when a read came short.
// Writing: flushes, syncs and puts the written file in place of the named one; on any
// failure the temporary file is removed, the old file is kept and false is returned.
bool closeFile();
// Writing: drops everything written; the old file is kept.
void discardFile();

// The reason of the last failure, for messages ("No space left on device").
std::string fileErrorText();
