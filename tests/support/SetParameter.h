#pragma once

#include "processor/PluginProcessor.h"

namespace testing_support
{
// Sets a parameter by id to a plain value, as the host would.
inline void setParameter (PriorityProcessor& p, const char* id, float plainValue)
{
    auto* parameter = p.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}
} // namespace testing_support
