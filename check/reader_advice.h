#pragma once

#include "check/problem.h"
#include "check/texture_text.h"

class Torvelle;

namespace check {

// Turns the reader's records into messages that say what to write: a
// shader's cascade of "Expecting:" records becomes one error for each
// control that is missing, misspelt or out of its place; a link refused for
// its kind names both kinds; a loop names its whole cycle; a missing root
// says where the root stands; an unknown kind word lists the kind words; a
// file that ends inside its tree says where. Records it cannot explain stay
// as the reader made them.
void AdviseReaderProblems(Torvelle& document, const TextureText& text, Problems* problems);

}  // namespace check
