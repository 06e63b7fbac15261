/*
 * Holds the one registry, built on the first getInstance call.
 */
#include "host/JavaRegistry.h"

JavaRegistry& JavaRegistry::getInstance() {
    static JavaRegistry instance;
    return instance;
}
