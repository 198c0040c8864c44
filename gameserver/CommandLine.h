#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace amorelle::gameserver {

// The whole of amorelle-server: serving, "init" and "admin". Answers the exit status; one clear
// line on `err` for a bad command line.
int runCommandLine(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

} // namespace amorelle::gameserver
