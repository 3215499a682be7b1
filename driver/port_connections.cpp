#include "driver/port_connections.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "driver/connections_file.h"
#include "platform/midi/devices.h"

namespace {

// Remembered connections whose other port was absent at start-up: kept for a later run.
std::vector<midi::PortConnection> absentAtStart;

std::string path(const SequencerState& state) {
    return std::string(state.connectionsPath, strnlen(state.connectionsPath, kConnectionsPathLength));
}

bool same(const midi::PortConnection& a, const midi::PortConnection& b) {
    return a.ownPort == b.ownPort && a.peer == b.peer;
}

}  // namespace

void restorePortConnections(const SequencerState& state) {
    absentAtStart.clear();
    std::vector<midi::PortConnection> remembered;
    if (path(state).empty() || !readConnections(path(state), remembered)) return;
    absentAtStart = midi::restoreConnections(remembered);
}

void savePortConnections(const SequencerState& state) {
    std::vector<midi::PortConnection> connections;
    if (path(state).empty() || !midi::ownConnections(connections)) return;
    for (const midi::PortConnection& kept : absentAtStart)
        if (std::none_of(connections.begin(), connections.end(), [&](const auto& c) { return same(c, kept); }))
            connections.push_back(kept);
    writeConnections(path(state), connections);
}
