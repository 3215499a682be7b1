/*
 * Holds the name tables for controllers, system-exclusive manufacturers and General MIDI programs,
 * and formats note numbers as text. The sparse controller and manufacturer lists are expanded at
 * compile time into arrays indexed by number, with nullptr for every number left unnamed. One
 * range-checked lookup serves all three tables.
 */
#include "song/name_tables.h"

#include <array>
#include <cstddef>

namespace {

struct NamedNumber {
    int number;
    const char* name;
};

// Places each name at index number - First; any slot that no entry names stays nullptr, so
// controller 3, absent from the list, reads as nullptr.
template <int First, int Count, std::size_t N>
constexpr std::array<const char*, Count> buildTable(const NamedNumber (&named)[N]) {
    std::array<const char*, Count> table{};
    for (const NamedNumber& entry : named) table[std::size_t(entry.number - First)] = entry.name;
    return table;
}

// Negative numbers are the pseudo controllers that come before controller 0. Names from controller
// 0 on are padded to twelve characters for the display.
constexpr NamedNumber kControllers[] = {
    {-5, "Velocity"},      {-4, "P-Press"},       {-3, "Program"},       {-2, "C-Press"},
    {-1, "PitchWh"},       {0, "Bank Sel MSB"},   {1, " Modulation "},   {2, " Breath Ctrl"},
    {4, " Foot Ctrl  "},   {5, " Porta. Time"},   {6, "Data Ent MSB"},   {7, "  Volume    "},
    {8, "  Balance   "},   {10, "   Panning  "},  {11, " Expression "},  {16, " Gen.Purp.1 "},
    {17, " Gen.Purp.2 "},  {18, " Gen.Purp.3 "},  {19, " Gen.Purp.4 "},  {32, "Bank Sel LSB"},
    {33, " Modul. LSB "},  {34, " Breath LSB "},  {36, " FootCt LSB "},  {37, " Port T LSB "},
    {38, "Data Ent LSB"},  {39, "Main Vol LSB"},  {40, " Balance LSB"},  {42, "   Pan LSB  "},
    {43, " Expres. LSB"},  {48, " Gen.P.1 LSB"},  {49, " Gen.P.2 LSB"},  {50, " Gen.P.3 LSB"},
    {51, " Gen.P.4 LSB"},  {64, " Sustain Ped"},  {65, " Porta Ped  "},  {66, " Sostenuto  "},
    {67, " Soft Pedal "},  {68, " Legato Foot"},  {69, "    Hold 2  "},  {70, "Sound Ctlr 1"},
    {71, "Sound Ctlr 2"},  {72, "Sound Ctlr 3"},  {73, "Sound Ctlr 4"},  {74, "Sound Ctlr 5"},
    {75, "Sound Ctlr 6"},  {76, "Sound Ctlr 7"},  {77, "Sound Ctlr 8"},  {78, "Sound Ctlr 9"},
    {79, "Sound Ctlr10"},  {80, " Gen.Purp.5 "},  {81, " Gen.Purp.6 "},  {82, " Gen.Purp.7 "},
    {83, " Gen.Purp.8 "},  {84, " Portam Ctlr"},  {91, "  Effect 1  "},  {92, "  Effect 2  "},
    {93, "  Effect 3  "},  {94, "  Effect 4  "},  {95, "  Effect 5  "},  {96, " Data Incr  "},
    {97, " Data Decr  "},  {98, " Non-Reg LSB"},  {99, " Non-Reg MSB"},  {100, "   Reg LSB  "},
    {101, "   Reg MSB  "}, {121, " Reset Ctrl "}, {122, " Local Ctrl "}, {123, " AllNotesOff"},
    {124, " OmniModeOff"}, {125, " OmniModeOn "}, {126, " MonoModeOn "}, {127, " PolyModeOn "},
};

// Numbers not listed, such as 2, have no name.
constexpr NamedNumber kManufacturers[] = {
    {0, "   Unknown  "},  {1, " Sequential "},  {6, "  Lexicon   "},  {7, "  Kurzweil  "},
    {15, "   Ensoniq  "}, {16, "  Oberheim  "}, {24, " Emu Systems"}, {47, "  Elka/GEM  "},
    {64, "   Kawai    "}, {65, "   Roland   "}, {66, "    Korg    "}, {67, "   Yamaha   "},
    {68, "   Casio    "}, {71, "    Akai    "}, {126, " NonRealTime"}, {127, "  RealTime  "},
};

// The 133 slots cover -5 to 127: controller number n sits at index n + 5, so -5 is index 0 and 127
// is index 132.
constexpr std::array<const char*, 133> kControllerTable = buildTable<kFirstPseudoController, 133>(kControllers);
constexpr std::array<const char*, 128> kManufacturerTable = buildTable<0, 128>(kManufacturers);

// Listed in program order, so index 0 is program 0 of the General MIDI numbering, which runs 0 to
// 127 here.
constexpr std::array<const char*, 128> kGeneralMidiPrograms = {
    "Ac Gr Piano",     "Br Ac Piano",     "El Gr Piano",     "Honky Piano",     "El Piano 1",
    "El Piano 2",      "Harpsichord",     "Clavinet",        "Celesta",         "Glockenspiel",
    "Music Box",       "Vibraphone",      "Marimba",         "Xylophone",       "Tubular Bells",
    "Dulcimer",        "Draw Organ",      "Perc Organ",      "Rock Organ",      "Church Organ",
    "Reed Organ",      "Accordion",       "Harmonica",       "Tango Acordion",  "Ac Guit Nyl",
    "Ac Guit Steel",   "El Guit Jazz",    "El Guit Clean",   "El Guit Mute",    "Overdr Guit",
    "Dist Guit",       "Guit Harmonics",  "Ac Bass",         "El Bass Fing",    "El Bass Pick",
    "Fretless Bass",   "Slap Bass 1",     "Slap Bass 2",     "Synth Bass 1",    "Synth Bass 2",
    "Violin",          "Viola",           "Cello",           "Contrabass",      "Trem Strings",
    "Pizz Strings",    "Orch Harp",       "Timpani",         "String Ens 1",    "String Ens 2",
    "Syn String 1",    "Syn String 2",    "Choir Aahs",      "Voice Oohs",      "Synth Voice",
    "Orch Hit",        "Trumpet",         "Trombone",        "Tuba",            "Muted Trpt",
    "French Horn",     "Brass Section",   "SynthBrass 1",    "SynthBrass 2",    "Soprano Sax",
    "Alto Sax",        "Tenor Sax",       "Baritone Sax",    "Oboe",            "English Horn",
    "Bassoon",         "Clarinet",        "Piccolo",         "Flute",           "Recorder",
    "Pan Flute",       "Blown Bottle",    "Shakuhachi",      "Whistle",         "Ocarina",
    "Lead 1 square",   "Lead 2 sawtooth", "Lead 3 calliope", "Lead 4 chiff",    "Lead 5 charang",
    "Lead 6 voice",    "Lead 7 fifths",   "Lead 8 bass+lead", "Pad 1 new age",  "Pad 2 warm",
    "Pad 3 polysynth", "Pad 4 choir",     "Pad 5 bowed",     "Pad 6 metallic",  "Pad 7 halo",
    "Pad 8 sweep",     "FX 1 rain",       "FX 2 soundtrack", "FX 3 crystal",    "FX 4 atmosphere",
    "FX 5 brightness", "FX 6 golblins",   "FX 7 echoes",     "FX 8 sci-fi",     "Sitar",
    "Banjo",           "Shamisen",        "Koto",            "Kalimba",         "Bag pipe",
    "Fiddle",          "Shanai",          "Tinkle Bell",     "Agogo",           "Steel Drums",
    "Woodblock",       "Taiko Drum",      "Melodic Tom",     "Synth Drum",      "Reverse Cymbal",
    "Guit Fret Noise", "Breath Noise",    "Seashore",        "Bird Tweet",      "Telephone Ring",
    "Helicopter",      "Applause",        "Gunshot",
};

// first is the number held at index 0. Anything outside first to first + N - 1 gives nullptr, and
// so does an unnamed slot inside that range.
template <std::size_t N>
const char* lookUp(const std::array<const char*, N>& table, int first, int number) {
    if (number < first || number >= first + int(N)) return nullptr;
    return table[std::size_t(number - first)];
}

}  // namespace

const char* controllerName(int number) { return lookUp(kControllerTable, kFirstPseudoController, number); }

const char* manufacturerName(int number) { return lookUp(kManufacturerTable, 0, number); }

const char* generalMidiProgramName(int program) { return lookUp(kGeneralMidiPrograms, 0, program); }

std::string noteText(int note) {
    // Each name is two characters, with a leading blank for natural notes.
    static const char* const names[12] = {" C", "C#", " D", "D#", " E", " F", "F#", " G", "G#", " A", "A#", " B"};
    const std::string name = names[note % 12];
    // Notes 0 to 11 are in octave -1, and the two-character suffix keeps the text at four
    // characters: 1 gives "C#-1".
    if (note < 12) return name + "-1";
    // From 12 on, the octave is note / 12 - 1, written as one digit after a leading blank: for 61,
    // 61 % 12 = 1 picks "C#" and 61 / 12 - 1 = 4, so the text is " C#4".
    return " " + name + char('0' + note / 12 - 1);
}
