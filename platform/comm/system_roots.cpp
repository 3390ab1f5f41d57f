/*
 * Holds one process-wide SystemRoots, made on first use and never freed; UseSystemRoots swaps in
 * new roots and returns the old ones.
 */
#include "platform/comm/system_roots.h"

#include <utility>

namespace comm {
namespace {

SystemRoots& Roots() {
    static auto* roots = new SystemRoots;
    return *roots;
}

}  // namespace

const SystemRoots& CurrentSystemRoots() {
    return Roots();
}

SystemRoots UseSystemRoots(SystemRoots roots) {
    return std::exchange(Roots(), std::move(roots));
}

}  // namespace comm
