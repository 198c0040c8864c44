#pragma once

#include "StoryWalk.h"

#include "server/wire/Result.h"
#include "platform/TextTable.h"
#include "story/DialogueGraph.h"

#include <filesystem>
#include <string>

namespace amorelle::tool {

// The episode as a Graphviz document: nodes by kind, choices with their options on the edges, branches
// with their conditions, paid options marked, and in red what the walk found no way through.
std::string episodeDot(DialogueGraph& graph, const TextTable& texts, const EpisodeWalk& walk);

// The drawing of one episode of a source folder (NOVEL as n1), walked with the parameters the earlier
// episodes leave; what cannot be read is a finding.
std::string episodeDotFromSources(const std::filesystem::path& root, const std::string& novel, int episode,
                                  std::vector<Finding>& findings);

// Draws a Graphviz document into an SVG file with Debian's `dot`.
Result<void> drawSvg(const std::string& dot, const std::filesystem::path& output);

} // namespace amorelle::tool
