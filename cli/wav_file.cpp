/*
 * Writes 16-bit stereo PCM as it is rendered. The constructor reserves a zeroed 44-byte header,
 * write appends interleaved samples, and finish fills the header with sizes from the frame count
 * before closing. A file that was opened but never finished is discarded by the destructor.
 */
#include "cli/wav_file.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "files/file_buffer.h"

namespace {

constexpr uint32_t kHeaderBytes = 44;
constexpr uint16_t kChannels = 2;
constexpr uint16_t kBytesPerSample = 2;

void put16(uint8_t* p, uint32_t v) { p[0] = uint8_t(v), p[1] = uint8_t(v >> 8); }
void put32(uint8_t* p, uint32_t v) { put16(p, v), put16(p + 2, v >> 16); }

int16_t toSample(float value) {
    // Scaled by 32767 and clamped, so 1.0 gives 32767, -1.0 gives -32767, and values past either
    // end saturate instead of wrapping.
    const float scaled = std::round(value * 32767.0f);
    return int16_t(scaled > 32767.0f ? 32767 : scaled < -32768.0f ? -32768 : scaled);
}

}  // namespace

WavFile::WavFile(const char* path, uint32_t sampleRate) : open_(createFile(path)), sampleRate_(sampleRate) {
    const uint8_t blank[kHeaderBytes] = {};
    if (open_) putBytes(blank, kHeaderBytes);
    else errorText_ = fileErrorText();
}

WavFile::~WavFile() {
    if (open_) discardFile();
}

void WavFile::write(const float* left, const float* right, uint32_t frames) {
    if (!open_) return;
    // Four bytes per frame: the left sample, then the right, each little-endian.
    std::vector<uint8_t> bytes(size_t(frames) * kChannels * kBytesPerSample);
    for (uint32_t i = 0; i < frames; ++i) {
        put16(&bytes[i * 4], uint16_t(toSample(left[i])));
        put16(&bytes[i * 4 + 2], uint16_t(toSample(right[i])));
    }
    putBytes(bytes.data(), uint32_t(bytes.size()));
    frames_ += frames;
}

bool WavFile::finish() {
    if (!open_) return false;
    open_ = false;
    const uint32_t dataBytes = uint32_t(frames_ * kChannels * kBytesPerSample);
    uint8_t h[kHeaderBytes];
    std::copy_n("RIFF", 4, h);
    // The RIFF size is the file less its first eight bytes: 36 more header bytes plus the data.
    put32(h + 4, 36 + dataBytes);
    std::copy_n("WAVEfmt ", 8, h + 8);
    put32(h + 16, 16);
    put16(h + 20, 1);  // PCM
    put16(h + 22, kChannels);
    put32(h + 24, sampleRate_);
    put32(h + 28, sampleRate_ * kChannels * kBytesPerSample);
    put16(h + 32, kChannels * kBytesPerSample);
    put16(h + 34, 16);
    std::copy_n("data", 4, h + 36);
    put32(h + 40, dataBytes);
    // Each step runs only if the one before it succeeded; on any failure the reason is kept and
    // the temporary file dropped.
    const bool done = flushFile() && writeAt(0, h, kHeaderBytes) && closeFile();
    if (!done) {
        errorText_ = fileErrorText();
        discardFile();
    }
    return done;
}
