#pragma once
#include <cstdint>
#include <cstdio>

// A 16-bit stereo PCM WAVE file written as it is rendered; the sizes go into the header
// when it is finished.
class WavFile {
public:
    WavFile(const char* path, uint32_t sampleRate);
    ~WavFile();
    bool ok() const { return file_ != nullptr && !failed_; }
    void write(const float* left, const float* right, uint32_t frames);
    // Completes the header and closes the file. False when anything failed.
    bool finish();

private:
    std::FILE* file_;
    uint32_t sampleRate_;
    uint64_t frames_ = 0;
    bool failed_ = false;
};
