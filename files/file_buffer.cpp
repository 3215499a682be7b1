/*
 * One shared FileBuffer serves one file at a time in three modes. Reading uses
 * openFile/getBytes/closeFile. Writing goes into a temporary file through
 * createFile/putBytes/writeAt/closeFile. Printing uses beginPrint/putBytes/endPrint, which hashes
 * the bytes instead of writing them. putBytes fills data and passes each full block to
 * writeBuffered, which writes it or folds it into print. A failure sticks: fail keeps the first
 * errno, later refills and writes do nothing, and closeFile and fileErrorText report it. openFile
 * and createFile first discard any file still open.
 */
#include "files/file_buffer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Every function here works on this one buffer, so a read, a write and a print can never overlap.
FileBuffer sharedBuffer;

// Only the first failure's errno is kept. An error of 0 with failed set marks a short read, which
// fileErrorText reports as an early end.
void fail(FileBuffer& b, int error) {
    if (!b.failed) b.error = error;
    b.failed = true;
}

constexpr uint64_t kPrintBasis = 0xcbf29ce484222325ull;
constexpr uint64_t kPrintPrime = 0x100000001b3ull;
constexpr int kPrintRotation = 29;

// failed, error, index, print and the put counters are left alone; each caller sets the ones it
// needs.
void reset(FileBuffer& b) {
    b.handle = -1;
    b.writing = false;
    b.printing = false;
    b.validBytes = 0;
    b.fileSize = 0;
    b.consumed = 0;
    b.path.clear();
    b.tempPath.clear();
}

// Writes all of count bytes, retrying short writes.
bool writeAll(int handle, const uint8_t* bytes, size_t count) {
    while (count > 0) {
        ssize_t n = ::write(handle, bytes, count);
        if (n < 0 && errno == EINTR) continue;
        // A write of 0 bytes counts as failure, so the loop cannot spin.
        if (n <= 0) return false;
        bytes += n;
        count -= size_t(n);
    }
    return true;
}

// Reads up to count bytes; fewer only at the end of the file or on an error.
ssize_t readAll(int handle, uint8_t* bytes, size_t count) {
    size_t got = 0;
    while (got < count) {
        ssize_t n = ::read(handle, bytes + got, count - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        // read returning 0 means end of file, so fewer bytes than asked come back.
        if (n == 0) break;
        got += size_t(n);
    }
    return ssize_t(got);
}

// Eight bytes a step (the buffer is refilled at multiples of eight, so the steps fall on the
// same bytes however the writer splits its puts), bytes one by one at the very end. The
// rotation carries each product's high bits down into the next step.
void foldIntoPrint(FileBuffer& b) {
    uint64_t print = b.print;
    uint16_t i = 0;
    // Only whole words go through the first loop. With index 13 there is one word step and five
    // single-byte steps. memcpy avoids an unaligned load, and the word takes the host's byte
    // order.
    for (; i + 8 <= b.index; i += 8) {
        uint64_t word;
        std::memcpy(&word, b.data + i, sizeof word);
        print = std::rotl((print ^ word) * kPrintPrime, kPrintRotation);
    }
    for (; i < b.index; ++i) print = std::rotl((print ^ b.data[i]) * kPrintPrime, kPrintRotation);
    b.print = print;
}

bool writeBuffered(FileBuffer& b) {
    // Once failed, later blocks are neither written nor folded.
    if (b.failed) return false;
    if (b.printing) {
        foldIntoPrint(b);
        return true;
    }
    if (!writeAll(b.handle, b.data, b.index)) {
        // write can fail without setting errno. EIO is then recorded, so fileErrorText gives a
        // reason instead of the early-end text.
        fail(b, errno ? errno : EIO);
        return false;
    }
    return true;
}

// The folder of path, for syncing the rename.
std::string folderOf(const std::string& path) {
    // "a.mid" gives ".", "/a.mid" gives "/" and "/x/a.mid" gives "/x".
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

FileBuffer& fileBuffer() { return sharedBuffer; }

bool openFile(const char* path) {
    FileBuffer& b = sharedBuffer;
    if (b.handle >= 0) discardFile();
    reset(b);
    b.failed = false;
    b.error = 0;
    int handle = ::open(path, O_RDONLY | O_CLOEXEC);
    // An open failure leaves failed clear, so fileErrorText stays empty.
    if (handle < 0) return false;
    struct stat info {};
    // Folders and other non-regular files are refused, so fileSize holds a real length.
    if (fstat(handle, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(handle);
        return false;
    }
    b.handle = handle;
    b.path = path;
    b.fileSize = uint64_t(info.st_size);
    // Setting the index at the end forces the first getBytes to refill.
    b.index = kFileBufferSize;
    return true;
}

bool getBytes(void* address, uint32_t count) {
    FileBuffer& b = sharedBuffer;
    uint8_t* out = static_cast<uint8_t*>(address);
    while (count > 0) {
        if (b.index >= kFileBufferSize) {
            // A failed or closed buffer refills with 0 bytes, which leads straight to the
            // end-of-file branch.
            ssize_t n = b.failed || b.handle < 0 ? 0 : readAll(b.handle, b.data, kFileBufferSize);
            if (n < 0) {
                fail(b, errno);
                n = 0;
            }
            b.validBytes = uint32_t(n);
            b.index = 0;
        }
        // After a short refill the index stays below kFileBufferSize, so the next read past
        // validBytes ends here without another read. The zeroes cover only the part not yet
        // copied.
        if (b.index >= b.validBytes) {
            std::memset(out, 0, count);
            fail(b, 0);
            return false;
        }
        uint32_t take = std::min<uint32_t>(count, b.validBytes - b.index);
        std::memcpy(out, b.data + b.index, take);
        b.index = uint16_t(b.index + take);
        b.consumed += take;
        out += take;
        count -= take;
    }
    return true;
}

bool skipBytes(uint32_t count) {
    uint8_t scratch[256];
    while (count > 0) {
        uint32_t take = std::min<uint32_t>(count, sizeof scratch);
        if (!getBytes(scratch, take)) return false;
        count -= take;
    }
    return true;
}

uint64_t fileBytesLeft() {
    const FileBuffer& b = sharedBuffer;
    // Guards against a file that grew after opening, where consumed can pass fileSize.
    return b.consumed < b.fileSize ? b.fileSize - b.consumed : 0;
}

bool createFile(const char* path) {
    FileBuffer& b = sharedBuffer;
    if (b.handle >= 0) discardFile();
    reset(b);
    b.failed = false;
    b.error = 0;
    b.path = path;
    // Keep the old file's permissions for its replacement.
    mode_t mode = 0666;
    struct stat old {};
    if (::stat(path, &old) == 0) {
        if (S_ISDIR(old.st_mode)) {
            b.error = EISDIR;
            return false;
        }
        mode = old.st_mode & 07777;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[48];
        // The temporary name is "path.PID-N.tmp". O_EXCL makes open fail on an existing name, so
        // up to 100 numbers are tried. Any error other than EEXIST stops the search.
        std::snprintf(suffix, sizeof suffix, ".%d-%d.tmp", int(::getpid()), attempt);
        std::string temp = std::string(path) + suffix;
        int handle = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (handle >= 0) {
            b.handle = handle;
            b.tempPath = temp;
            b.writing = true;
            b.index = 0;
            return true;
        }
        if (errno != EEXIST) break;
    }
    b.error = errno;
    b.path.clear();
    return false;
}

void putBytes(const void* address, uint32_t count) {
    FileBuffer& b = sharedBuffer;
    const uint8_t* in = static_cast<const uint8_t*>(address);
    // The counters advance even when the buffer has failed or is printing.
    b.totalBytes += count;
    b.chunkBytes += count;
    while (count > 0) {
        if (b.index >= kFileBufferSize) {
            // A write failure is kept in b.failed for closeFile. The index is reset either way so
            // the copy can continue.
            writeBuffered(b);
            b.index = 0;
        }
        uint32_t take = std::min<uint32_t>(count, uint32_t(kFileBufferSize - b.index));
        std::memcpy(b.data + b.index, in, take);
        b.index = uint16_t(b.index + take);
        in += take;
        count -= take;
    }
}

bool flushFile() {
    FileBuffer& b = sharedBuffer;
    if (b.handle < 0 || !b.writing) return false;
    bool ok = writeBuffered(b);
    // The index is reset so the same bytes are not written again by closeFile.
    b.index = 0;
    return ok;
}

bool writeAt(uint64_t offset, const void* address, uint32_t count) {
    FileBuffer& b = sharedBuffer;
    if (b.handle < 0 || !b.writing || b.failed) return false;
    const uint8_t* in = static_cast<const uint8_t*>(address);
    while (count > 0) {
        // pwrite leaves the file offset alone, so later flushed blocks still land at the end. Only
        // bytes already flushed can be patched this way.
        ssize_t n = ::pwrite(b.handle, in, count, off_t(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            fail(b, errno ? errno : EIO);
            return false;
        }
        in += n;
        offset += uint64_t(n);
        count -= uint32_t(n);
    }
    return true;
}

bool closeFile() {
    FileBuffer& b = sharedBuffer;
    if (b.handle < 0) return false;
    // Closing after a read only reports whether a read came short.
    if (!b.writing) {
        ::close(b.handle);
        bool ok = !b.failed;
        reset(b);
        return ok;
    }
    // The order is flush, fsync, close and rename. A failure at any step removes the temporary
    // file and keeps the target. After a rename, the folder is synced so the new name is on disk
    // too.
    bool ok = flushFile();
    if (ok && ::fsync(b.handle) != 0) fail(b, errno), ok = false;
    if (::close(b.handle) != 0 && ok) fail(b, errno), ok = false;
    b.handle = -1;
    if (ok && ::rename(b.tempPath.c_str(), b.path.c_str()) != 0) fail(b, errno), ok = false;
    if (!ok) {
        ::unlink(b.tempPath.c_str());
    } else {
        int folder = ::open(folderOf(b.path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            ::fsync(folder);
            ::close(folder);
        }
    }
    reset(b);
    return ok;
}

bool beginPrint() {
    FileBuffer& b = sharedBuffer;
    // Refused while a file is open or a print is running, so neither corrupts the other.
    if (b.handle >= 0 || b.printing) return false;
    reset(b);
    b.failed = false;
    b.error = 0;
    b.printing = true;
    b.print = kPrintBasis;
    b.index = 0;
    return true;
}

uint64_t endPrint() {
    FileBuffer& b = sharedBuffer;
    // Folds the bytes put since the last full block before the print is read. reset then clears
    // printing.
    foldIntoPrint(b);
    const uint64_t print = b.print;
    reset(b);
    b.index = 0;
    return print;
}

void discardFile() {
    FileBuffer& b = sharedBuffer;
    if (b.handle >= 0) ::close(b.handle);
    // Writing removes only the temporary file, so the target is never touched. Reading just
    // closes.
    if (b.writing && !b.tempPath.empty()) ::unlink(b.tempPath.c_str());
    reset(b);
}

std::string fileErrorText() {
    const FileBuffer& b = sharedBuffer;
    // An error of 0 with failed set means a short read. Neither set gives empty text.
    if (b.error == 0) return b.failed ? "The file ends too early." : "";
    return std::strerror(b.error);
}
