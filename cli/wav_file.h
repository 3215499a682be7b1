#pragma once
#include <cstdint>
#include <string>

// A 16-bit stereo PCM WAVE file written as it is rendered, through the program's file
// buffer: it goes to a temporary file beside OUT, which replaces OUT only once the header
// holds the sizes, so a failed render leaves an existing OUT as it was.
class WavFile {
public:
    WavFile(const char* path, uint32_t sampleRate);
    ~WavFile();
    WavFile(const WavFile&) = delete;
    WavFile& operator=(const WavFile&) = delete;
    bool ok() const { return open_; }
    void write(const float* left, const float* right, uint32_t frames);
    // Completes the header and puts the file in place. False when anything failed.
    bool finish();
    // The system's reason of the failure.
    std::string errorText() const { return errorText_; }

private:
    bool open_;
    uint32_t sampleRate_;
    uint64_t frames_ = 0;
    std::string errorText_;
};
