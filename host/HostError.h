#pragma once

#include <stdexcept>

#include <juce_core/juce_core.h>

namespace host
{
// A problem with the user's input or the plug-in: printed as one line, then
// the host exits with a non-zero status.
struct HostError : std::runtime_error
{
    explicit HostError (const juce::String& message) : std::runtime_error (message.toStdString()) {}
};
} // namespace host
