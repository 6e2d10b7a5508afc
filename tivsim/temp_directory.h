#ifndef TIVSIM_TEMP_DIRECTORY_H
#define TIVSIM_TEMP_DIRECTORY_H

#include <string>

namespace sim {

/* Creates a new, empty directory under the system's temporary folder, named
 * prefix and a unique tail; returns its path, or empty text on failure. */
std::string MakeTemporaryDirectory(const std::string& prefix);

} /* namespace sim */

#endif
