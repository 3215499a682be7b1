#pragma once

// Icon of a message the program shows: refusals use error, warnings exclamation,
// questions question; none shows nothing.
enum class MessageIcon { none, error, exclamation, information, question };
