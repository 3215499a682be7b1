/*
 * Checks the lookups that turn controller numbers, manufacturer bytes, General MIDI program
 * numbers and note numbers into fixed-width display text. Each lookup returns nullptr outside its
 * named set. The tests sample chosen entries, count how many entries carry a name, and check that
 * every named entry has the width the display expects.
 */
#include "song/name_tables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

// Negative numbers -5 to -1 have names too, so the controller lookup reaches below 0. The padding
// blanks are part of each expected name, so STREQ checks where the text sits within the twelve
// characters as well as its spelling.
TEST(NameTables, ControllerNamesAtTheirNumbers) {
    const struct {
        int number;
        const char* name;
    } cases[] = {
        {-5, "Velocity"},      {-4, "P-Press"},       {-3, "Program"},       {-2, "C-Press"},
        {-1, "PitchWh"},       {0, "Bank Sel MSB"},   {1, " Modulation "},   {7, "  Volume    "},
        {10, "   Panning  "},  {16, " Gen.Purp.1 "},  {19, " Gen.Purp.4 "},  {32, "Bank Sel LSB"},
        {39, "Main Vol LSB"},  {51, " Gen.P.4 LSB"},  {64, " Sustain Ped"},  {69, "    Hold 2  "},
        {70, "Sound Ctlr 1"},  {78, "Sound Ctlr 9"},  {79, "Sound Ctlr10"},  {80, " Gen.Purp.5 "},
        {83, " Gen.Purp.8 "},  {84, " Portam Ctlr"},  {91, "  Effect 1  "},  {95, "  Effect 5  "},
        {98, " Non-Reg LSB"},  {101, "   Reg MSB  "}, {121, " Reset Ctrl "}, {127, " PolyModeOn "},
    };
    for (const auto& c : cases) {
        // The ASSERT ends this case before EXPECT_STREQ could be handed a null pointer.
        ASSERT_NE(controllerName(c.number), nullptr) << c.number;
        EXPECT_STREQ(controllerName(c.number), c.name) << c.number;
    }
}

TEST(NameTables, UnnamedAndOutOfRangeNumbersHaveNoName) {
    for (int number : {-200, -6, 3, 9, 12, 15, 20, 31, 35, 41, 44, 47, 52, 63, 85, 90, 102, 120, 128, 1000}) {
        EXPECT_EQ(controllerName(number), nullptr) << number;
        // Manufacturer bytes are checked only where this list surely has no manufacturer name:
        // outside 0..127, and bytes 3 and 9. Other numbers in the list, such as 47, are named
        // manufacturers.
        if (number < 0 || number > 127 || number == 3 || number == 9) {
            EXPECT_EQ(manufacturerName(number), nullptr) << number;
        }
    }
    // Program numbers run 0..127 only, so -1 and 128 sit just past each end.
    for (int program : {-1, 128, 255}) EXPECT_EQ(generalMidiProgramName(program), nullptr) << program;
}

TEST(NameTables, EveryNamedControllerAndManufacturerFillsTwelveCharacters) {
    int controllers = 0;
    for (int number = 0; number <= 127; ++number) {
        if (const char* name = controllerName(number)) {
            EXPECT_EQ(std::strlen(name), 12u) << number;
            ++controllers;
        }
    }
    // The loop counts only 0..127, so the negative entries are not in this total of 67 named
    // controllers.
    EXPECT_EQ(controllers, 67);
    int manufacturers = 0;
    for (int number = 0; number <= 127; ++number) {
        if (const char* name = manufacturerName(number)) {
            EXPECT_EQ(std::strlen(name), 12u) << number;
            ++manufacturers;
        }
    }
    // Sixteen of the 128 manufacturer bytes have a name, each twelve characters wide.
    EXPECT_EQ(manufacturers, 16);
}

TEST(NameTables, ManufacturerNamesAtTheirBytes) {
    const struct {
        int number;
        const char* name;
    } cases[] = {
        {0, "   Unknown  "},  {1, " Sequential "},  {24, " Emu Systems"}, {47, "  Elka/GEM  "},
        {65, "   Roland   "}, {67, "   Yamaha   "}, {71, "    Akai    "}, {126, " NonRealTime"},
        {127, "  RealTime  "},
    };
    for (const auto& c : cases) {
        ASSERT_NE(manufacturerName(c.number), nullptr) << c.number;
        EXPECT_STREQ(manufacturerName(c.number), c.name) << c.number;
    }
    // Byte 2 lies between the named bytes 1 and 24 and has no name of its own.
    EXPECT_EQ(manufacturerName(2), nullptr);
    EXPECT_EQ(manufacturerName(66 + 3), nullptr);
}

TEST(NameTables, GeneralMidiProgramsInListOrder) {
    const struct {
        int program;
        const char* name;
    } cases[] = {
        {0, "Ac Gr Piano"},     {3, "Honky Piano"},      {23, "Tango Acordion"}, {31, "Guit Harmonics"},
        {32, "Ac Bass"},        {55, "Orch Hit"},        {62, "SynthBrass 1"},   {87, "Lead 8 bass+lead"},
        {102, "FX 7 echoes"},   {101, "FX 6 golblins"},  {109, "Bag pipe"},      {119, "Reverse Cymbal"},
        {126, "Applause"},      {127, "Gunshot"},
    };
    for (const auto& c : cases) {
        ASSERT_NE(generalMidiProgramName(c.program), nullptr) << c.program;
        EXPECT_STREQ(generalMidiProgramName(c.program), c.name) << c.program;
    }
    // All 128 named, none twice: a missing name would shift every later program.
    std::set<std::string> names;
    for (int program = 0; program <= 127; ++program) {
        ASSERT_NE(generalMidiProgramName(program), nullptr) << program;
        names.insert(generalMidiProgramName(program));
    }
    // A set keeps each distinct string once, so a size of 128 means no two programs share a name.
    EXPECT_EQ(names.size(), 128u);
}

TEST(NameTables, NotesShowInFourCharacters) {
    const struct {
        int note;
        const char* text;
    } cases[] = {{60, "  C4"}, {61, " C#4"}, {0, " C-1"}, {11, " B-1"}, {6, "F#-1"}, {12, "  C0"}, {127, "  G9"}};
    // The text is right-aligned in four characters and the octave is note / 12 - 1. So note 0 is
    // C-1, note 60 is C4, and note 127 = 10 * 12 + 7 is G9.
    for (const auto& c : cases) EXPECT_EQ(noteText(c.note), c.text) << c.note;
}

}  // namespace
