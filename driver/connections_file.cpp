/*
 * Loads and saves remembered port connections as own=peer lines: reading drops invalid lines and
 * stops at the size and entry caps, and writing skips invalid entries and swaps the file in by a
 * rename.
 */
#include "driver/connections_file.h"

#include <cstdio>
#include <fstream>

namespace {

constexpr size_t kMaxFileBytes = 64 * 1024;

bool printable(const std::string& text) {
    // Rejects control bytes and DEL but lets bytes from 0x80 up through, so UTF-8 names pass.
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

bool ownPortName(const std::string& name) {
    // Only 1 to kMaxOwnPortName characters, each a lowercase letter, digit or underscore.
    if (name.empty() || name.size() > kMaxOwnPortName) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

bool valid(const midi::PortConnection& connection) {
    return ownPortName(connection.ownPort) && !connection.peer.empty() &&
           connection.peer.size() < size_t(kProductNameLength) && printable(connection.peer);
}

// One line's connection; false for a line of no known form.
bool parseLine(std::string line, midi::PortConnection& connection) {
    // Drops the carriage return of a CRLF file.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Split at the first '=', so "synth_out=Foo:0" gives own port synth_out and peer Foo:0, and a
    // peer may hold further '='.
    const size_t equals = line.find('=');
    if (equals == std::string::npos) return false;
    connection.ownPort = line.substr(0, equals);
    connection.peer = line.substr(equals + 1);
    return valid(connection);
}

}  // namespace

bool readConnections(const std::string& path, std::vector<midi::PortConnection>& connections) {
    connections.clear();
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::string text(kMaxFileBytes, '\0');
    file.read(text.data(), std::streamsize(text.size()));
    text.resize(size_t(file.gcount()));
    if (text.size() == kMaxFileBytes) text.resize(text.rfind('\n') + 1);  // no line cut short; npos + 1 = 0
    size_t start = 0;
    // Invalid lines take no slot of the cap; a last line with no newline is still parsed.
    while (start < text.size() && connections.size() < kMaxRememberedConnections) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        midi::PortConnection connection;
        if (parseLine(text.substr(start, end - start), connection)) connections.push_back(std::move(connection));
        start = end + 1;
    }
    return true;
}

bool writeConnections(const std::string& path, const std::vector<midi::PortConnection>& connections) {
    const std::string temporary = path + ".new";
    {
        std::ofstream file(temporary, std::ios::trunc);
        if (!file) return false;
        size_t written = 0;
        // written only advances for valid entries, so invalid ones never use up the cap.
        for (const midi::PortConnection& connection : connections)
            if (valid(connection) && written++ < kMaxRememberedConnections)
                file << connection.ownPort << '=' << connection.peer << '\n';
        if (!file.flush()) return false;
    }
    // The stream closed with the block above; on POSIX the rename replaces the old file in one
    // step.
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}
