#pragma once
#include <string>

struct Window;

// Under a session manager (NSM_URL set at start) the song and the settings live in the
// instance's folder the manager names, its client id names the program on the sound servers,
// and its save needs no questions. Without NSM_URL nothing here acts.

// Announces the program and waits for the instance's folder, which becomes the working
// folder. False when no session manager is named or none answered in time.
bool joinSession();
// The client id the session manager gave ("" outside a session).
const std::string& sessionClientId();
// True while a session manager is heard: in its session, or after its open failed.
bool sessionListening();
// Hears the session manager and tells it when the song gains or loses unsaved changes
// (window timer).
void sessionTick(Window* window);
