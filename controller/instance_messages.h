#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "controller/command_line.h"
#include "controller/instance_verbs.h"

namespace keydeck {

// A later start's verb on its way to the running instance, and the answer
// back, as bytes on the single-instance channel. Either side rejects a
// message that is cut short, too long, of another kind or has bytes left
// over: the channel is open to any program of the user.
inline constexpr std::size_t kMaxInstanceMessage = 1 << 20;

std::string EncodeVerbRequest(const CommandLine& line);
// Only the verb and its values come across; the result is a kVerb line.
std::optional<CommandLine> DecodeVerbRequest(const std::string& bytes);

std::string EncodeVerbOutcome(const VerbOutcome& outcome);
std::optional<VerbOutcome> DecodeVerbOutcome(const std::string& bytes);

}  // namespace keydeck
