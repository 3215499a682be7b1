/*
 * Reports the outcome of an apply verb on stderr, returning exit status 1 for a refusal or an
 * unanswered question and 2 for wrong arguments, and reads a call's tick range and its ticks=
 * value.
 */
#include "functions/track_function/apply_call.h"

#include <cstdio>

int refuse(const char* message) {
    printMessage(message);
    return 1;
}

int unanswered(const char* question, const char* flag) {
    printMessage(question);
    printMessage(std::string("(the window asks this; give ") + flag + " to answer yes)");
    return 1;
}

void printMessage(const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }

int wrongArguments(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    return 2;
}

TickRange rangeOf(const ApplyCall& call) {
    return call.betweenLocators ? TickRange{uint32_t(call.left), uint32_t(call.right)} : TickRange{0, kLastTick};
}

std::optional<int> ticksOf(const ApplyCall& call, int low) {
    const std::string* text = call.value("ticks");
    // A missing ticks= and an unreadable or out-of-range one both give nullopt, so callers cannot
    // tell them apart here.
    return text ? parseNumberArgument(*text, low, int(kLastTick)) : std::nullopt;
}
