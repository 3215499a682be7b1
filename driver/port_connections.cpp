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
// Every connection seen during the run: one whose other port has gone by the end (its program
// quit) is kept for a later run too. Device thread, then the closing.
std::vector<midi::PortConnection> seenThisRun;

std::string path(const SequencerState& state) {
    return std::string(state.connectionsPath, strnlen(state.connectionsPath, kConnectionsPathLength));
}

bool same(const midi::PortConnection& a, const midi::PortConnection& b) {
    return a.ownPort == b.ownPort && a.peer == b.peer;
}

bool contains(const std::vector<midi::PortConnection>& connections, const midi::PortConnection& connection) {
    return std::any_of(connections.begin(), connections.end(), [&](const auto& c) { return same(c, connection); });
}

}  // namespace

void restorePortConnections(const SequencerState& state) {
    absentAtStart.clear();
    seenThisRun.clear();
    std::vector<midi::PortConnection> remembered;
    if (path(state).empty() || !readConnections(path(state), remembered)) return;
    absentAtStart = midi::restoreConnections(remembered);
}

void notePortConnections(const SequencerState& state) {
    std::vector<midi::PortConnection> connections;
    if (path(state).empty() || !midi::ownConnections(connections)) return;
    for (const midi::PortConnection& connection : connections)
        if (!contains(seenThisRun, connection)) seenThisRun.push_back(connection);
}

void savePortConnections(const SequencerState& state) {
    std::vector<midi::PortConnection> connections;
    if (path(state).empty() || !midi::ownConnections(connections)) return;
    std::vector<midi::PortConnection> gone;
    for (const midi::PortConnection& seen : seenThisRun)
        if (!contains(connections, seen)) gone.push_back(seen);
    // One broken while its other port is still there was undone on purpose.
    std::vector<midi::PortConnection> kept = midi::absentPeers(gone);
    kept.insert(kept.end(), absentAtStart.begin(), absentAtStart.end());
    for (const midi::PortConnection& connection : kept)
        if (!contains(connections, connection)) connections.push_back(connection);
    writeConnections(path(state), connections);
}
