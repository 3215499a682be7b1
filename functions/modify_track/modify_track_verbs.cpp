/*
 * Parses the modify parameters into a fresh ModifyTrackSettings, then applies them to the call's
 * track over its range. A row switches on only when its parameter is given. Errors are collected
 * on the call and checked once, so every parameter is parsed before the call is refused.
 */
#include "functions/modify_track/modify_track_function.h"

#include <cstdio>
#include <optional>
#include <string>

#include "files/pattern_track_files.h"
#include "files/song_values.h"
#include "functions/modify_track/modify_track.h"
#include "functions/track_function/apply_call.h"
#include "transport/quantize.h"

namespace {

// A number parameter that switches its row on when given.
void modifyRow(ApplyCall& a, const char* name, int low, int high, int& value, bool& on, int shownBase = 0) {
    const std::string* text = a.value(name);
    if (!text) return;
    // shownBase shifts both the accepted range and the stored value: channel=10 accepts 1..16 and
    // stores 9.
    const std::optional<int> n = parseNumberArgument(*text, low + shownBase, high + shownBase);
    if (!n) return a.fail(std::string(name) + "= takes a number from " + std::to_string(low + shownBase) + " to " +
                          std::to_string(high + shownBase));
    value = *n - shownBase;
    on = true;
}

}  // namespace

int modifyVerb(ApplyCall& a) {
    ModifyTrackSettings s;
    modifyRow(a, "channel", 0, 15, s.channel, s.channelOn, 1);
    modifyRow(a, "transpose", -kMaxTranspose, kMaxTranspose, s.transpose, s.transposeOn);
    modifyRow(a, "velocity", kMinVelocity, 127, s.velocity, s.velocityOn);
    modifyRow(a, "compress", 0, kMaxCompress, s.compress, s.compressOn);
    if (const std::string* q = a.value("quantize")) {
        const std::optional<int> value =
            *q == "no" ? std::optional<int>(kNoQuantize) : parseNumberArgument(*q, kMinQuantize, kMaxQuantize);
        // A number in 4..48 must also be a quantize value, so 10 fails. The row still switches on,
        // but the collected error returns before the value is used.
        if (!value || (*value != kNoQuantize && !isQuantizeValue(*value))) a.fail("quantize= takes no, 4, 6, 8, 12, 16, 24, 32 or 48");
        s.quantize = value.value_or(kNoQuantize);
        s.quantizeOn = true;
    }
    if (!a.error.empty()) return wrongArguments(a.error);
    if (!a.slot().hasData) return refuse(kNoDataOnTrackMessage);
    const TickRange range = rangeOf(a);
    const SongProgramValues& v = a.values;
    // The verb always quantizes tight, using the strength and swing from the song values.
    const QuantizeSettings quantize{QuantizeMethod::tight, v.quantizeStrength, v.swingFactor};
    modifyTrack(a.state, s, quantize, range.from, range.to, a.pattern, a.track);
    return 0;
}
