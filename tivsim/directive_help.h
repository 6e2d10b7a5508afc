/*
 * The directives a scenario may give: their help, and the one a mistyped
 * directive was most likely meant to be.
 */
#ifndef TIVSIM_DIRECTIVE_HELP_H
#define TIVSIM_DIRECTIVE_HELP_H

#include <string>

namespace sim {

/* One line for each directive, for --help and -i's help. */
extern const char DirectiveHelp[];

/* The directive word is nearest to, when it is near enough to be a slip
 * of the keyboard (a letter or two wrong, missing, extra or swapped);
 * empty otherwise. */
std::string NearestDirective(const std::string& word);

} /* namespace sim */

#endif
