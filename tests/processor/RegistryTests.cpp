#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

TEST (Registry, FirstCopiesTakeSlotsInOrder)
{
    PriorityProcessor a, b;
    EXPECT_EQ (a.getSlotIndex(), 0);
    EXPECT_EQ (b.getSlotIndex(), 1);
}
