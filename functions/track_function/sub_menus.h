#pragma once

// A sub-menu that items of several functions share.
constexpr const char* kTwelveToneTechnics = "T&welve Tone Technics";
