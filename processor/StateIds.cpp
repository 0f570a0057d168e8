/*
 * Makes the names on first call and never frees them.
 */
#include "StateIds.h"

namespace ql
{
const StateIds& stateIds()
{
    static const auto* ids = new StateIds();
    return *ids;
}
} // namespace ql
